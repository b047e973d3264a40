/*
 * Checks how a scheme is split off the front of a text and classified as web, network or file. One
 * table drives all the queries on the same string, and a few extra calls cover comparison with a
 * given name.
 */
#include "EngineCore/LowLevel/Core/URLScheme.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;

// The scheme is the name before "://" at the very start, taken in any case; a path, a name that
// only holds "://" further on, or one with a character no scheme has, has none
TEST(URLScheme, NameBeforeTheSlashesInAnyCase)
{
    // A network scheme in this table is any valid one except file, known or not: the misspelt htp
    // counts as network but not as web. Without a scheme all three answers are false.
    struct Case { const char *pText, *pScheme; bool bWeb, bNetwork, bFile; } aCases[] = {
        { "http://h/a.zvk",         "http",     true,  true,  false },
        { "HTTP://h/a.zvk",         "HTTP",     true,  true,  false },
        { "hTtPs://h:1/a?b=c",      "hTtPs",    true,  true,  false },
        { "ftp://h/a.zvk",          "ftp",      false, true,  false },
        { "htp://h/a.zvk",          "htp",      false, true,  false },
        { "svn+ssh://h/r",          "svn+ssh",  false, true,  false },
        { "file:///tmp/a.zvk",      "file",     false, false, true  },
        { "File://a.zvk",           "File",     false, false, true  },
        { "https:/h/a",             "",         false, false, false },      // one slash: no scheme
        { "http:",                  "",         false, false, false },
        { "://h/a",                 "",         false, false, false },
        { "1http://h/a",            "",         false, false, false },
        { "my games://a.zvk",       "",         false, false, false },
        { "games/a://b.zvk",        "",         false, false, false },
        { "/tmp/http://a",          "",         false, false, false },
        { "httpss://h/a",           "httpss",   false, true,  false },
        { "",                       "",         false, false, false },
    };
    for (const Case &c : aCases)
    {
        const String s(c.pText);
        // The scheme comes back in the case it was written, so HTTP stays HTTP, although the
        // classification ignores case.
        EXPECT_EQ(std::string(URLScheme::Of(s).GetSafeBuffer()), c.pScheme) << c.pText;
        EXPECT_EQ(URLScheme::IsWeb(s), c.bWeb) << c.pText;
        EXPECT_EQ(URLScheme::IsNetwork(s), c.bNetwork) << c.pText;
        EXPECT_EQ(URLScheme::Is(s, "file"), c.bFile) << c.pText;
    }
    // Names must match over their whole length: a shorter name on either side is no match, and a
    // null name matches nothing.
    EXPECT_FALSE(URLScheme::Is(String("http://h/"), "htt"));
    EXPECT_FALSE(URLScheme::Is(String("htt://h/"), "http"));
    EXPECT_FALSE(URLScheme::Is(String("http://h/"), nullptr));
}
