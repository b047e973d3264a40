#include "EngineCore/Network/ServerTables.h"

#include "EngineCore/LowLevel/Core/Crc32.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

} // namespace

TEST(ServerTablesTest, HostsAreKeyedByTheCRCOfTheirText)
{
    ServerTables t;
    EXPECT_EQ(t.FindHost(String("h.org")), nullptr);
    ServerInfos *p = t.AddHost(String("h.org"), String("a=1;"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iKey, Crc32::Compute(5, "h.org", 0));
    EXPECT_EQ(t.FindHost(String("h.org")), p);
    EXPECT_EQ(p->iPort, -1);
    // Adding again replaces the session text
    EXPECT_EQ(t.AddHost(String("h.org"), String("b=2;")), t.FindHost(String("h.org")));
    EXPECT_EQ(Str(t.FindHost(String("h.org"))->sSession), "b=2;");
    EXPECT_EQ(t.aHosts.GetCount(), 1u);
}

TEST(ServerTablesTest, NewHostInheritsOnlyFromItsOwnSite)
{
    struct Case { const char *pKnown, *pNew; bool bInherits; };
    const Case aCases[] = {
        { "www.example.com",                "api.example.com",      true  },
        { "http://www.example.com/env.xml", "cdn.example.com",      true  },
        { "a.example.co.uk",                "b.other.co.uk",        false },
        { "www.example.com",                "www.example.org",      false },
        { "127.0.0.1",                      "127.0.0.2",            false },
        { "com",                            "evil.com",             false },
    };
    for (const Case &c : aCases)
    {
        ServerTables t;
        t.AddHost(String(c.pKnown), String("sid=7;"));
        ServerInfos *p = t.AddHost(String(c.pNew), String());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Str(p->sSession), c.bInherits ? "sid=7;" : "") << c.pKnown << " -> " << c.pNew;
    }
}
