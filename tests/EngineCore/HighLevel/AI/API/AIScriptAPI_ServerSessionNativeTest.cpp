// Native callbacks of packages "server" and "session": server and session handles carry
// identifiers compared with the current ones of the network record; server.sendEvent takes a user.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
typedef NativeCallHarness::Arg Arg;

namespace {

// Returns a reference into the kernel singleton, not a copy: whatever a test writes here is what
// the native callbacks read, and it outlives the test. That is why the fixture both fills and
// clears the record.
Kernel::NetworkInfos &Infos( ) { return *Kernel::GetInstance()->GetNetworkInfos(); }

// Connects the record to server 7 and its session 5 before each test and empties it afterwards.
// Server 8 is not in the list, so a handle holding 8 stands for a server that is not the current
// one.
class ServerSessionNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel::NetworkInfos &n = Infos();
        n.aServers.RemoveAll();
        n.aServers.AddEmpty(7);
        n.aServers.Get(7)->sName = String("Main");
        // The pointer stays in use while sessions are added to the server, but no further server
        // is added meanwhile, so growth of aServers cannot disturb it.
        Kernel::ServerInfos *s = n.aServers.Get(7);
        // Session 9 goes in before session 5 on purpose: position 0 must still give "Lobby", which
        // shows that positions follow the identifiers and not the order of insertion.
        s->aSessions.AddEmpty(9);
        s->aSessions.Get(9)->sName = String("Late");
        s->aSessions.AddEmpty(5);
        s->aSessions.Get(5)->sName = String("Lobby");
        s->aSessions.Get(5)->iValue = 3;
        n.iCurrentServer = 7;
        n.iCurrentServerStatus = 2;
        // Both delays are exact in binary floating point, so they print as 40.5 and 38.25 without
        // rounding digits.
        n.fCurrentPingDelay = 40.5f;
        n.fAveragePingDelay = 38.25f;
        n.iCurrentSession = 5;
        n.iCurrentSessionStatus = 2;
    }
    void TearDown( ) override
    {
        Kernel::NetworkInfos &n = Infos();
        n.aServers.RemoveAll();
        n.iCurrentServer = n.iCurrentServerStatus = n.iCurrentSession = n.iCurrentSessionStatus = 0;
        n.fCurrentPingDelay = n.fAveragePingDelay = 0.0f;
    }
    // The identifier itself is stored as the handle's pointer value; it is not an address and must
    // not be dereferenced.
    static Arg Server( uintptr_t i )    { return Arg::Target(AIStack::kHandleServer, reinterpret_cast<void *>(i)); }
    static Arg Session( uintptr_t i )   { return Arg::Target(AIStack::kHandleSession, reinterpret_cast<void *>(i)); }
    // Gives the call's results as text, where strings keep their quotes and a missing value reads
    // nil. An empty name is therefore "\"\"" and differs from no result.
    std::string Run( const char *pName, const std::vector<Arg> &a ) { return w.CallNative(pName, a).sResults; }
    NativeCallHarness w;
};

TEST_F(ServerSessionNativeTest, GettersOnTheCurrentOtherAndBadHandles)
{
    // aTail holds the arguments after the handle. pOther is expected twice: for a server that is
    // not current and for a handle of the wrong kind.
    struct Row { const char *pName; std::vector<Arg> aTail; const char *pCurrent, *pOther; };
    const Row aRows[] = {
        { "server.getStatus",             { },                  "2", "0" },
        { "server.getName",               { },                  "\"Main\"", "\"\"" },
        { "server.getCurrentPingDelay",   { },                  "40.5", "0" },
        { "server.getAveragePingDelay",   { },                  "38.25", "0" },
        { "server.getSessionCount",       { },                  "2", "0" },
        { "server.getSessionNameAt",      { Arg::Number(0) },   "\"Lobby\"", "\"\"" },     // ascending identifiers
        { "server.getSessionNameAt",      { Arg::Number(-1) },  "\"\"", "\"\"" },
        { "server.getSessionUserCountAt", { Arg::Number(0) },   "3", "0" },
        { "server.getCurrentSession",     { },                  "<h:10>", "nil" },
    };
    for (const Row &r : aRows)
    {
        // The three argument lists differ in their first element only, so a different result can
        // come only from the handle.
        std::vector<Arg> a { Server(7) }, o { Server(8) }, b { Arg::Live(AIStack::kHandleUser) };
        a.insert(a.end(), r.aTail.begin(), r.aTail.end());
        o.insert(o.end(), r.aTail.begin(), r.aTail.end());
        b.insert(b.end(), r.aTail.begin(), r.aTail.end());
        EXPECT_EQ(Run(r.pName, a), r.pCurrent) << r.pName;
        EXPECT_EQ(Run(r.pName, o), r.pOther) << r.pName;
        EXPECT_EQ(Run(r.pName, b), r.pOther) << r.pName << " bad";
    }
    EXPECT_EQ(Run("session.getStatus", { Session(5) }), "2");
    EXPECT_EQ(Run("session.getName", { Session(5) }), "\"Lobby\"");
    // Session 9 is in the current server's list but is not the current session, so being listed is
    // not enough to get a status.
    EXPECT_EQ(Run("session.getStatus", { Session(9) }), "0");
    // The handle holds 5, the current session's identifier, but has the server kind: the kind must
    // match as well as the number.
    EXPECT_EQ(Run("session.getName", { Server(5) }), "\"\"");
}

TEST_F(ServerSessionNativeTest, SetCurrentSession)
{
    // Empties the log first, so that the comparison below sees only the warning of the next call.
    w.TakeLog();
    Run("server.setCurrentSession", { Server(8), Arg::Text("Room") });
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>{ "warning 5 You must connect to a server in order to create or connect to a session" });
    EXPECT_EQ(Infos().iCurrentSession, 5u);
    // A session handle made before the change no longer names the current one
    const uint32_t iRoom = Crc32::Compute("Room", 0);
    // The identifier is computed from the name, so the second call finds the entry made by the
    // first: two sessions plus "Room" make three, not four.
    for (int i = 0; i < 2; ++i) Run("server.setCurrentSession", { Server(7), Arg::Text("Room") });
    EXPECT_EQ(Infos().iCurrentSession, iRoom);
    // The status drops from 2 to 1, since choosing a session is not yet being connected to it.
    EXPECT_EQ(Infos().iCurrentSessionStatus, 1u);
    EXPECT_EQ(Infos().aServers.Get(7)->aSessions.GetCount(), 3u);
    EXPECT_EQ(Run("session.getStatus", { Session(5) }), "0");
    EXPECT_EQ(Run("session.getName", { Session(iRoom) }), "\"Room\"");
    // An empty name clears the current session but removes nothing from the list, which stays at
    // three.
    Run("server.setCurrentSession", { Server(7), Arg::Text("") });
    EXPECT_EQ(Infos().iCurrentSession, 0u);
    EXPECT_EQ(Infos().aServers.Get(7)->aSessions.GetCount(), 3u);
}

// server.sendEvent: a user handle only, then as user.sendEvent
TEST_F(ServerSessionNativeTest, SendEventTakesAUser)
{
    AIModel *p = w.Model("Walker");
    // The handler stores how many arguments it received, so __last tells whether it ran at all
    // (nil if not) and with which call's arguments.
    w.Handler(p, "onCount", "...", "__last = select('#', ...)");
    w.Call("user.addAIModel(application.getCurrentUser(), 'Walker')");
    Run("server.sendEvent", { Server(7), Arg::Text("Walker"), Arg::Text("onCount"), Arg::Number(1) });
    // A frame runs before the check, so that an event waiting in a queue would have had its chance
    // to reach the handler.
    w.Frames(1);
    EXPECT_EQ(w.Call("return __last"), "nil");
    // The two calls pass one and two extra arguments, so the 2 read back belongs to the live
    // user's event, whose user holds the model.
    Run("server.sendEvent", { Arg::Target(AIStack::kHandleUser, w.pDistantUser), Arg::Text("Walker"), Arg::Text("onCount"), Arg::Number(1) });
    Run("server.sendEvent", { Arg::Live(AIStack::kHandleUser), Arg::Text("Walker"), Arg::Text("onCount"), Arg::Number(1), Arg::Number(2) });
    w.Frames(1);
    EXPECT_EQ(w.Call("return __last"), "2");
}

} // namespace
