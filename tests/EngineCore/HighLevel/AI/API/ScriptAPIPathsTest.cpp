// The verdicts of the script path and URI checks on fixed roots: the work folder first, then a
// home folder and a pack folder (listings), the work and pack folders (reads), the work folder
// alone (writes).
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/LowLevel/Core/ConstString.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using P = ScriptAPIPaths;

namespace {

const String aList[] = { String("/r/work/"), String("/r/home/"), String("/r/pack/") };
const String aRead[] = { String("/r/work/"), String("/r/pack/") };
const String aWrite[] = { String("/r/work/") };

String Bytes( const std::string &s ) { return s.empty() ? String() : String(ConstString(s.c_str(), uint32_t(s.size()) + 1)); }

bool Local( const std::string &s, P::Direction e, std::string *pOut = nullptr )
{
    String sOut;
    const bool b = e == P::kList ? P::CheckLocalPath(Bytes(s), aList, 3, true, sOut)
                 : e == P::kRead ? P::CheckLocalPath(Bytes(s), aRead, 2, false, sOut)
                 :                 P::CheckLocalPath(Bytes(s), aWrite, 1, false, sOut);
    if (pOut) *pOut = b ? sOut.GetSafeBuffer() : "";
    return b;
}

bool URI( const std::string &s, P::Direction e )
{
    return e == P::kRead ? P::CheckURI(Bytes(s), aRead, 2) : P::CheckURI(Bytes(s), aWrite, 1);
}

} // namespace

TEST(ScriptAPIPaths, LocalPathsStayUnderTheirRoots)
{
    struct Case { std::string sPath; bool bList, bRead, bWrite; const char *pJoined; };
    const Case aCases[] = {
        { "a.txt",                  true,  true,  true,  "/r/work/a.txt" },
        { "sub/b.txt",              true,  true,  true,  "/r/work/sub/b.txt" },
        { "sub\\c.txt",             true,  true,  true,  "/r/work/sub/c.txt" },
        { "with space.txt",         true,  true,  true,  "/r/work/with space.txt" },
        { "./a",                    true,  true,  true,  "/r/work/./a" },
        { "../x",                   false, false, false, "" },
        { "a/../../x",              false, false, false, "" },
        { "sub\\..\\..\\x",         false, false, false, "" },
        { "..",                     false, false, false, "" },
        { "/r/work/a",              true,  true,  true,  "/r/work/a" },
        { "\\r\\work\\a",           true,  true,  true,  "/r/work/a" },
        { "/r/home/docs",           true,  false, false, "/r/home/docs" },
        { "/r/pack/data.xml",       true,  true,  false, "/r/pack/data.xml" },
        { "/r/work",                true,  false, false, "/r/work/" },       // the root itself: listings only
        { "/r/work/",               true,  false, false, "/r/work/" },
        { "/r/workx/a",             false, false, false, "" },
        { "/r/work/../home/x",      false, false, false, "" },
        { "/etc/passwd",            false, false, false, "" },
        { "/",                      false, false, false, "" },
        { "C:/x",                   false, false, false, "" },
        { "c:\\x",                  false, false, false, "" },
        { std::string("a\0b", 3),   false, false, false, "" },
        { std::string("\0a", 2),    false, false, false, "" },
        { "/r/work/" + std::string("\0", 1) + "../x", false, false, false, "" },
        { "a\rb",                   false, false, false, "" },
        { "a\nb",                   false, false, false, "" },
        { "",                       false, false, false, "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sPath);
        std::string s;
        EXPECT_EQ(Local(c.sPath, P::kList, &s), c.bList);
        if (c.bList) { EXPECT_EQ(s, c.pJoined); }
        EXPECT_EQ(Local(c.sPath, P::kRead), c.bRead);
        EXPECT_EQ(Local(c.sPath, P::kWrite), c.bWrite);
    }
    String sOut;
    EXPECT_FALSE(P::CheckLocalPath(String("a.txt"), aList, 0, true, sOut)) << "no root, nothing passes";
}

TEST(ScriptAPIPaths, URIsByScheme)
{
    const std::string sLong = "http://h/" + std::string(2048 - 9, 'a');
    struct Case { std::string sURI; bool bRead, bWrite; };
    const Case aCases[] = {
        { "http://h/a",             true,  true  },
        { "HTTP://h/a",             true,  true  },
        { "HtTpS://h/a?b=c&d=%20",  true,  true  },
        { sLong,                    true,  true  },                 // 2,048 bytes
        { sLong + "a",              false, false },                 // 2,049 bytes
        { "http://",                false, false },
        { "https://",               false, false },
        { "http://h/a b",           false, false },
        { "http://h/\n",            false, false },
        { "http://h/\r\n",          false, false },
        { "http://h/\x7f",          false, false },
        { "http://h/\xc3\xa9",      false, false },
        { std::string("http://h/\0x", 11), false, false },
        { "ftp://h/a",              false, false },
        { "javascript:x",           false, false },
        { "data:text/plain,x",      false, false },
        { "C:\\x",                  false, false },
        { "a.xml",                  true,  true  },
        { "../a.xml",               false, false },
        { "%2e%2e/a.xml",           false, false },                 // escapes decoded first
        { "%2E%2E%2Fa.xml",         false, false },
        { "sub%2fa.xml",            true,  true  },
        { "a%00b",                  false, false },
        { "a%20b.xml",              true,  true  },
        { "a b.xml",                false, false },
        { "/etc/passwd",            false, false },
        { "file:///etc/passwd",     false, false },
        { "FILE:///r/work/a.xml",   true,  true  },
        { "file:///r/pack/a.xml",   true,  false },
        { "file:///r/home/a.xml",   false, false },
        { "file:///r/work/%2e%2e/home/a.xml", false, false },
        { "file://a.xml",           true,  true  },
        { "file://",                false, false },
        { "/r/work",                false, false },                 // a folder is no file
        { "",                       false, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sURI.substr(0, 64));
        EXPECT_EQ(URI(c.sURI, P::kRead), c.bRead);
        EXPECT_EQ(URI(c.sURI, P::kWrite), c.bWrite);
    }
}

TEST(ScriptAPIPaths, OpenURLTextsOnlyLoseControlsAndSpaces)
{
    struct Case { std::string sURL; bool b; };
    const Case aCases[] = {
        { "http://h/a",             true  },
        { "mailto:a@b",             true  },                        // schemes are the opener's to judge
        { "file:///etc/passwd",     true  },
        { "http://h/a b",           false },
        { "http://h/\t",            false },
        { std::string("a\0b", 3),   false },
        { "a\x7f",                  false },
        { "",                       false },
    };
    for (const Case &c : aCases) EXPECT_EQ(P::CheckOpenURL(Bytes(c.sURL)), c.b) << c.sURL;
}
