#include "EngineCore/Network/Http/HTTPCookies.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

} // namespace

TEST(HTTPCookiesTest, MergeReplacesByExactName)
{
    struct Case { const char *pSession, *pCookies, *pExpected; };
    const Case aCases[] = {
        { "ba=1;",          "a=9; ",                "ba=1; a=9;" },          // a substring of another name is not that name
        { "",               "a=1; b=2; ",           "a=1; b=2;" },
        { "",               "",                     "" },
        { "a=1; b=2;",      "a=5; ",                "b=2; a=5;" },
        { "a=1;",           "b=2; Path=/; ",        "a=1; b=2;" },          // attributes are not cookies
        { "a=1;",           "Domain=x.org; Secure; ", "a=1;" },
        { "a=1; b=2;",      "b=; ",                 "a=1; b=;" },
        { "x=1;",           "=v; ; junk; ",         "x=1;" },
        { "s=1; t=2;",      "t=3; s=4; ",           "t=3; s=4;" },
        { "a=1; x\r\ny=2;",  "b=\x01; c=3; ",        "a=1; c=3;" },     // nothing that could end a header line
    };
    for (const Case &c : aCases)
    {
        String s(c.pSession);
        HTTPCookies::Merge(s, String(c.pCookies));
        EXPECT_EQ(Str(s), c.pExpected) << c.pSession << " + " << c.pCookies;
    }
}

TEST(HTTPCookiesTest, MergedTextStaysBounded)
{
    String s;
    std::string sBig;
    for (int i = 0; i < 4000; ++i) sBig += "k" + std::to_string(i) + "=vvvvvvvv; ";
    HTTPCookies::Merge(s, String(sBig.c_str()));
    EXPECT_LE(s.GetLength(), HTTPCookies::kMaxCookieText);
    EXPECT_EQ(Str(s).substr(0, 12), "k0=vvvvvvvv;");
}

TEST(HTTPCookiesTest, HostScopeByRegistrableDomain)
{
    struct Case { const char *pA, *pB; bool bShare; };
    const Case aCases[] = {
        { "www.example.com",    "api.example.com",      true  },
        { "WWW.Example.com",    "example.com",          true  },
        { "a.example.co.uk",    "b.other.co.uk",        false },
        { "a.example.co.uk",    "b.example.co.uk",      true  },
        { "example.com",        "example.org",          false },
        { "co.uk",              "co.uk",                false },         // a public suffix is no site
        { "127.0.0.1",          "127.0.0.1",            false },         // address literals share nothing
        { "[::1]",              "[::1]",                false },
        { "localhost",          "localhost",            false },
        { "",                   "",                     false },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(HTTPCookies::ShareRegistrableDomain(String(c.pA), String(c.pB)), c.bShare) << c.pA << " / " << c.pB;
    EXPECT_EQ(Str(HTTPCookies::GetRegistrableDomain(String("a.b.example.co.uk"))), "example.co.uk");
}

TEST(HTTPCookiesTest, HostOfHostTextsAndURLs)
{
    struct Case { const char *pText, *pHost; };
    const Case aCases[] = {
        { "www.Example.com",                        "www.example.com" },
        { "http://h.org:8080/a/b?c",                "h.org" },
        { "https://user:pw@h.org/x",                "h.org" },
        { "http://[::1]:81/",                       "[::1]" },
        { "http://h.org",                           "h.org" },
        { "",                                       "" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Str(HTTPCookies::GetHostOf(String(c.pText))), c.pHost) << c.pText;
}

TEST(HTTPCookiesTest, RedirectLocations)
{
    struct Case { const char *pBase, *pLocation; bool bOk; const char *pOut; };
    const Case aCases[] = {
        { "http://h.org:81/a/b.php?x=/y",   "http://o.org/z",       true,  "http://o.org/z" },
        { "http://h.org:81/a/b.php?x=/y",   "HTTPS://o.org/z",      true,  "HTTPS://o.org/z" },
        { "http://h.org:81/a/b.php?x=/y",   "/z",                   true,  "http://h.org:81/z" },
        { "http://h.org:81/a/b.php?x=/y",   "z.php",                true,  "http://h.org:81/a/z.php" },
        { "https://h.org/a/",               "../c",                 true,  "https://h.org/a/../c" },
        { "http://h.org",                   "z",                    true,  "http://h.org/z" },
        { "https://h.org/a",                "//o.org/p",            true,  "https://o.org/p" },
        { "http://h.org/a",                 "ftp://o.org/p",        false, "" },
        { "http://h.org/a",                 "javascript:alert(1)",  false, "" },
        { "http://h.org/a",                 "",                     false, "" },
        { "h.org/a",                        "z",                    false, "" },
        { "ftp://h.org/a",                  "z",                    false, "" },
    };
    for (const Case &c : aCases)
    {
        String sOut;
        EXPECT_EQ(HTTPCookies::ResolveLocation(String(c.pBase), String(c.pLocation), sOut), c.bOk) << c.pBase << " + " << c.pLocation;
        EXPECT_EQ(Str(sOut), c.pOut) << c.pBase << " + " << c.pLocation;
    }
}

TEST(HTTPCookiesTest, LocationOfAResponseHead)
{
    String s;
    EXPECT_TRUE(HTTPCookies::FindLocation(String("HTTP/1.0 302 Found\r\nLocation: \"/next\";\r\n\r\n"), s));
    EXPECT_EQ(Str(s), "/next");
    // The status line is never a field, even when it starts like one
    EXPECT_FALSE(HTTPCookies::FindLocation(String("Location: /x 301 Moved Permanently\r\nA: b\r\n\r\n"), s));
    EXPECT_FALSE(HTTPCookies::FindLocation(String("HTTP/1.0 301 Moved Permanently\r\nLocation:  \r\n\r\n"), s));
}
