// The verdicts of the script path and URI checks, on real folders: the work folder (its cache
// folder inside), the pack's folder beside it and a folder outside. Local paths and "file://"
// addresses pass the one confinement of local names (whose own table is in FileConfinementTest);
// these cases pin what each direction lets through and the URI rules around it.
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;
using P = ScriptAPIPaths;
using VelmoTest::TempTree;

namespace {

String Bytes( const std::string &s ) { return s.empty() ? String() : String(ConstString(s.c_str(), uint32_t(s.size()) + 1)); }

class ScriptAPIPathsTest : public ::testing::Test
{
protected:
    TempTree t;
    std::string W, K, A, O;                                         // work, pack, cache, outside

    void SetUp( ) override
    {
        W = t.AddFolder("work");
        A = t.AddFolder("work/Cache");
        K = t.AddFolder("pack");
        O = t.AddFolder("outside");
        t.AddFile("work/a.txt", "a");
        t.AddFile("pack/data.xml", "<d/>");
        Kernel::GetInstance()->SetWorkPath(String((W + "/").c_str()));
        FileConfinement::SetCacheFolder(String((A + "/").c_str()));
        FileConfinement::SetPackFolder(String((K + "/").c_str()));
        Log::Enable(false);
    }
    void TearDown( ) override
    {
        Log::Enable(true);
        FileConfinement::SetCacheFolder(String());
        FileConfinement::SetPackFolder(String());
        Kernel::GetInstance()->SetWorkPath(String());
    }
    bool Local( const std::string &s, P::Direction e, std::string *pOut = nullptr )
    {
        String sOut;
        const bool b = P::CheckLocalPath(Bytes(s), e, sOut);
        if (pOut) *pOut = b ? sOut.GetSafeBuffer() : "";
        return b;
    }
};

} // namespace

TEST_F(ScriptAPIPathsTest, LocalPathsStayUnderTheirRoots)
{
    struct Case { std::string sPath; bool bList, bRead, bWrite; std::string sJoined; };
    const Case aCases[] = {
        { "a.txt",                  false, true,  true,  W + "/a.txt" },        // a file is no folder to list
        { "sub/b.txt",              true,  true,  true,  W + "/sub/b.txt" },
        { "sub\\c.txt",             true,  true,  true,  W + "/sub/c.txt" },
        { "with space.txt",         true,  true,  true,  W + "/with space.txt" },
        { "./a.txt",                false, true,  true,  W + "/a.txt" },
        { "data.xml",               false, true,  true,  K + "/data.xml" },     // beside the pack: read; written in the work folder
        { "../x",                   false, false, false, "" },
        { "a/../../x",              false, false, false, "" },
        { "sub\\..\\..\\x",         false, false, false, "" },
        { "..",                     false, false, false, "" },
        { W + "/a.txt",             false, true,  true,  W + "/a.txt" },
        { A + "/c.bin",             true,  true,  true,  A + "/c.bin" },
        { K + "/data.xml",          false, false, false, "" },                  // the pack's folder by relative names only
        { O + "/x",                 false, false, false, "" },
        { W,                        true,  false, false, W },                   // the root itself: listings only
        { W + "/",                  true,  false, false, W },
        { W + "x/a",                false, false, false, "" },
        { W + "/../outside/x",      false, false, false, "" },
        { "/etc/passwd",            false, false, false, "" },
        { "/",                      false, false, false, "" },
        { "C:/x",                   false, false, false, "" },
        { "c:\\x",                  false, false, false, "" },
        { "file://a.txt",           false, false, false, "" },                  // an address is no path
        { std::string("a\0b", 3),   false, false, false, "" },
        { std::string("\0a", 2),    false, false, false, "" },
        { W + "/" + std::string("\0", 1) + "../x", false, false, false, "" },
        { "a\rb",                   false, false, false, "" },
        { "a\nb",                   false, false, false, "" },
        { "",                       false, false, false, "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sPath);
        std::string s;
        EXPECT_EQ(Local(c.sPath, P::kList, &s), c.bList);
        if (c.bList) { EXPECT_EQ(s, c.sJoined); }
        EXPECT_EQ(Local(c.sPath, P::kRead, &s), c.bRead);
        if (c.bRead) { EXPECT_EQ(s, c.sJoined); }
        EXPECT_EQ(Local(c.sPath, P::kWrite, &s), c.bWrite);
        if (c.bWrite && c.sJoined.compare(0, K.size(), K) != 0) { EXPECT_EQ(s, c.sJoined); }
    }
}

TEST_F(ScriptAPIPathsTest, URIsByScheme)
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
        { "sub%2fa.xml",            true,  true  },                 // a plain path is taken as it is, as the cache reads it
        { "a%20b.xml",              true,  true  },
        { "a b.xml",                false, false },
        { "/etc/passwd",            false, false },
        { "file:///etc/passwd",     false, false },
        { "FILE://" + W + "/a.xml", true,  true  },
        { "file://" + W + "/%2e%2e/outside/a.xml", false, false },  // escapes of an address decoded first
        { "file://" + W + "%2F%2E%2E%2Foutside/a.xml", false, false },
        { "file://" + W + "/a%00b", false, false },
        { "file://" + K + "/data.xml", false, false },
        { "file://" + O + "/a.xml", false, false },
        { "file://a.xml",           true,  true  },
        { "file://",                false, false },
        { W,                        false, false },                 // a folder is no file
        { "",                       false, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sURI.substr(0, 64));
        EXPECT_EQ(P::CheckURI(Bytes(c.sURI), P::kRead), c.bRead);
        EXPECT_EQ(P::CheckURI(Bytes(c.sURI), P::kWrite), c.bWrite);
    }
}

// What a host that opens the file later receives: a web URI as given, a local name as the address
// of its resolved path (taken as it is), only when a file opens there
TEST_F(ScriptAPIPathsTest, HostedURIsGiveTheResolvedPath)
{
    t.AddFile("work/a%41.txt", "escaped");
    t.AddFolder("work/folder.zvk");
    const std::string R = "file://" + std::filesystem::canonical(W).string();
    struct Case { std::string sURI; bool bPasses; std::string sOut; } aCases[] = {
        { "HTTPS://h/p.zvk",            true,  "HTTPS://h/p.zvk" },
        { "a.txt",                      true,  R + "/a.txt" },
        { "file://a.txt",               true,  R + "/a.txt" },
        { "file://sub/../a.txt",        true,  R + "/a.txt" },
        { "file://a%2541.txt",          true,  R + "/a%41.txt" },     // the address decoded once, the path then as it is
        { "a%41.txt",                   true,  R + "/a%41.txt" },
        { "missing.zvk",                false, "" },
        { "folder.zvk",                 false, "" },
        { "file://" + O + "/a.txt",     false, "" },
        { "ftp://h/p.zvk",              false, "" },
        { "",                           false, "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sURI);
        String sOut("x");
        EXPECT_EQ(P::CheckHostedURI(Bytes(c.sURI), sOut), c.bPasses);
        if (c.bPasses) { EXPECT_EQ(std::string(sOut.GetSafeBuffer()), c.sOut); }
    }
}

TEST_F(ScriptAPIPathsTest, OpenURLTextsOnlyLoseControlsAndSpaces)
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
