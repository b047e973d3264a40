// Packages "server" and "session" through the Lua harness over the Kernel's network state, filled
// here: server 7 ("Main", sessions 5 "Lobby" with 3 users and 9 unnamed) and server 8 ("Other").
// __server(n) and __session(n) give handles of those kinds holding n; __net() reads the current
// session back as "id status" and the current server's sessions as "id:name:users".
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

Kernel::NetworkInfos &Infos( ) { return *Kernel::GetInstance()->GetNetworkInfos(); }

// Lua function __server(n). lua_tonumber gives 0 for a missing or non-numeric argument, so such a
// call makes a handle holding 0. The number must not be negative, because converting a negative
// double to uintptr_t is undefined.
int MakeServer( lua_State *L )
{
    ScriptAPICall::PushHandle(L, AIStack::kHandleServer, reinterpret_cast<void *>(uintptr_t(lua_tonumber(L, 1))));
    return 1;
}

int MakeSession( lua_State *L )
{
    ScriptAPICall::PushHandle(L, AIStack::kHandleSession, reinterpret_cast<void *>(uintptr_t(lua_tonumber(L, 1))));
    return 1;
}

// Reads the record directly instead of through the package, so a case can check what a setter
// stored without relying on the getters under test.
int Net( lua_State *L )
{
    const Kernel::NetworkInfos &n = Infos();
    std::string s = std::to_string(n.iCurrentSession) + " " + std::to_string(n.iCurrentSessionStatus);
    // With no current server the lookup finds nothing and the text stops after the two numbers, as
    // in "0 0". Otherwise the sessions follow in container order, and one without a name leaves
    // its middle part empty, as in "9::0".
    if (const Kernel::ServerInfos *p = n.aServers.Get(n.iCurrentServer))
        for (uint32_t i = 0; i < p->aSessions.GetCount(); ++i)
            s += " " + std::to_string(*p->aSessions.GetKeyAt(i)) + ":" + p->aSessions.GetAt(i)->sName.GetSafeBuffer()
               + ":" + std::to_string(p->aSessions.GetAt(i)->iValue);
    // Lua copies the string, so the local buffer may go away when the function returns.
    lua_pushstring(L, s.c_str());
    return 1;
}

// Clears every field that Prepare sets. It runs both before and after a case, because the record
// belongs to the kernel and not to the case's Lua world.
void Reset( )
{
    Kernel::NetworkInfos &n = Infos();
    n.aServers.RemoveAll();
    n.iCurrentServer = n.iCurrentServerStatus = n.iCurrentSession = n.iCurrentSessionStatus = 0;
    n.fCurrentPingDelay = n.fAveragePingDelay = 0.0f;
}

void AddServer( uint32_t iID, const char *pName )
{
    Infos().aServers.AddEmpty(iID);
    Infos().aServers.Get(iID)->sName = String(pName);
}

// The server must have been added before, as the pointer is used without a check. The user count
// goes into iValue: AddSession(7, 5, "Lobby", 3) appears in __net() as "5:Lobby:3".
void AddSession( uint32_t iServer, uint32_t iID, const char *pName, uint32_t iUsers )
{
    Kernel::ServerInfos *p = Infos().aServers.Get(iServer);
    p->aSessions.AddEmpty(iID);
    p->aSessions.Get(iID)->sName = String(pName);
    p->aSessions.Get(iID)->iValue = iUsers;
}

// Rebuilds the network state for each case, so a case may change the current session or add one
// without affecting the next.
class NetworkStateTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // Starts from an empty record even if an earlier test in the process left something
        // behind.
        Reset();
        AddServer(7, "Main");
        AddSession(7, 5, "Lobby", 3);
        AddSession(7, 9, "", 0);
        AddServer(8, "Other");
        Kernel::NetworkInfos &n = Infos();
        // The servers and sessions are listed in both fixtures; only the choice of the current
        // ones depends on Connected(). The cases without a connection thus also show that a listed
        // server is not a current one.
        if (Connected())
        {
            n.iCurrentServer = 7;
            n.iCurrentServerStatus = 2;
            n.fCurrentPingDelay = 40.5f;
            n.fAveragePingDelay = 38.25f;
            n.iCurrentSession = 5;
            n.iCurrentSessionStatus = 2;
        }
        // The helpers are registered as globals of this world's Lua state, so this must happen
        // before the case's script runs.
        lua_register(w.L(), "__server", MakeServer);
        lua_register(w.L(), "__session", MakeSession);
        lua_register(w.L(), "__net", Net);
    }
    void Finish( VelmoTest::ScriptWorld & ) override { Reset(); }
    // Called from Prepare, after construction is complete, so the override of a derived fixture
    // takes effect.
    virtual bool Connected( ) const { return true; }
};

// The same servers and sessions with nothing current: all current identifiers and statuses stay at
// the 0 that Reset wrote.
class NoServerTest : public NetworkStateTest
{
protected:
    bool Connected( ) const override { return false; }
};

// The expected log line, spelled as the harness reports it, with the kind of message and its
// number in front of the text.
const char kNoServer[] = "warning 5 You must connect to a server in order to create or connect to a session";
// These strings must stay above the tables. Objects of one source file are initialised in the
// order of their definitions, and the tables keep the c_str() pointers, so the strings must exist
// first and last as long as the tables.
const std::string sArena = std::to_string(Crc32::Compute("Arena", 0));
// Three sessions, the new name, status 1, then the text of __net(). "Arena" is listed last because
// the list is ascending and its checksum is greater than 9; it starts with 0 users.
const std::string sAdded = "3, \"Arena\", 1, \"" + sArena + " 1 5:Lobby:3 9::0 " + sArena + ":Arena:0\"";
// The expectation after setting the same name twice: still three sessions and a single "Arena"
// entry.
const std::string sKept = "3, \"" + sArena + " 1 5:Lobby:3 9::0 " + sArena + ":Arena:0\"";
// One warning for each of two refused calls, joined by a line break as in the harness's log text.
const std::string sTwoWarnings = std::string(kNoServer) + "\n" + kNoServer;

// Each entry gives a name, a script to run first, a number of frames, the script whose results are
// compared, those results as text, and the expected log. Where two refused calls are made, the log
// must hold both warnings. A table passed as the session name acts like an empty name: the current
// session becomes 0 and the count stays 2. sendEvent still checks its arguments when the handle is
// nil, hence its second warning.
const ScriptCase aServerCases[] = {
    { "CurrentServerGetters", "", 0,
      "local h = __server(7) return server.getStatus(h), server.getName(h), server.getCurrentPingDelay(h), "
      "server.getAveragePingDelay(h), server.getSessionCount(h), server.kStatusConnected, server.kStatusPending, server.kStatusNone",
      "2, \"Main\", 40.5, 38.25, 2, 2, 1, 0", "" },
    { "OtherServersAndOtherKindsNameNothing", "", 0,
      "local a, b, c = __server(8), __session(7), __handle(2) "
      "return server.getStatus(a), server.getName(a), server.getSessionCount(a), server.getCurrentPingDelay(b), "
      "server.getName(c), server.getStatus(nil), server.getCurrentSession(a), server.getCurrentSession(b)",
      "0, \"\", 0, 0, \"\", 0, nil, nil", "" },
    { "SessionsByPositionInIdentifierOrder", "", 0,
      "local h = __server(7) return server.getSessionNameAt(h, 0), server.getSessionUserCountAt(h, 0), "
      "server.getSessionNameAt(h, 1.9), server.getSessionUserCountAt(h, 1), server.getSessionNameAt(h, 2), "
      "server.getSessionUserCountAt(h, 2), server.getSessionNameAt(h, -1), server.getSessionUserCountAt(__server(8), 0)",
      "\"Lobby\", 3, \"\", 0, \"\", 0, \"\", 0", "" },
    { "CurrentSessionHandle", "", 0,
      "local s = server.getCurrentSession(__server(7)) return session.getStatus(s), session.getName(s), "
      "session.getStatus(__session(9)), session.getName(__session(9)), session.getStatus(__server(5)), session.getName(nil), "
      "session.kStatusConnected, session.kStatusPending, session.kStatusNone",
      "2, \"Lobby\", 0, \"\", 0, \"\", 2, 1, 0", "" },
    { "SetCurrentSessionAddsANewName", "", 0,
      "local h = __server(7) server.setCurrentSession(h, 'Arena') local s = server.getCurrentSession(h) "
      "return server.getSessionCount(h), session.getName(s), session.getStatus(s), __net()",
      sAdded.c_str(), "" },
    { "SetCurrentSessionKeepsAnExistingEntry", "", 0,
      "local h = __server(7) server.setCurrentSession(h, 'Arena') server.setCurrentSession(h, 'Arena') "
      "return server.getSessionCount(h), __net()",
      sKept.c_str(), "" },
    { "SetCurrentSessionWithAnEmptyNameAddsNothing", "", 0,
      "local h = __server(7) server.setCurrentSession(h, '') local a = __net() server.setCurrentSession(h, { }) "
      "return a, __net(), server.getCurrentSession(h), server.getSessionCount(h)",
      "\"0 1 5:Lobby:3 9::0\", \"0 1 5:Lobby:3 9::0\", nil, 2", "" },
    { "SetCurrentSessionOnAnotherServerWarns", "", 0,
      "server.setCurrentSession(__server(8), 'Arena') server.setCurrentSession(__session(7), 'Arena') return __net()",
      "\"5 2 5:Lobby:3 9::0\"", sTwoWarnings.c_str() },
    { "SendEventChecksItsArgumentsAndSendsNothing", "", 0,
      "server.sendEvent(__server(7), 'M', 'onX', 1, 'a', true, nil, { }, __handle(3), __handle(2)) "
      "server.sendEvent(nil, 'M', 'onX', { }) return __net()",
      "\"5 2 5:Lobby:3 9::0\"",
      "warning 5 Unsupported argument : please contact support (because it should be)\n"
      "warning 5 Unsupported handle argument type : only use object handles" },
};

// Here the current identifiers are 0, so handles holding 0 do equal them. The results must be
// neutral all the same, because no server or session has that identifier. Server 7 is listed yet
// still refused, since it is not current.
const ScriptCase aNoServerCases[] = {
    { "NothingIsCurrent", "", 0,
      "local h = __server(0) return server.getStatus(h), server.getName(h), server.getSessionCount(h), "
      "server.getCurrentSession(h), session.getStatus(__session(0)), session.getName(__session(0))",
      "0, \"\", 0, nil, 0, \"\"", "" },
    { "SetCurrentSessionWithoutAServerWarns", "", 0,
      "server.setCurrentSession(nil, 'Arena') server.setCurrentSession(__server(7), 'Arena') return __net()",
      "\"0 0\"", sTwoWarnings.c_str() },
};

} // namespace

// Ties each table to its fixture; the second table relies on the one whose Connected() returns
// false.
VELMO_SCRIPT_CASES(NetworkStateTest, Server, aServerCases)
VELMO_SCRIPT_CASES(NoServerTest, NoServer, aNoServerCases)
