// Package "network" through the Lua harness: the host's callbacks are recorders registered here
// (or none), the Kernel's network state is emptied before each case; __calls() gives the calls
// recorded since the last time, "|"-separated, with the status each callback saw.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// The Kernel is one instance for the whole test program, so what a case leaves here is seen by the
// next one unless Reset clears it.
Kernel::NetworkInfos &Infos( ) { return *Kernel::GetInstance()->GetNetworkInfos(); }

// The callbacks are plain functions without access to the fixture, so what they record has to live
// at file level.
std::string sCalls;
// Only the address counts: a callback writes " data" when it gets this pointer back and " ?" for
// another one.
int iUserData = 0;
// The status is read inside the callback, so the text shows whether it was changed before the
// call. Authenticate followed by disconnect gives "... @1|disconnect data @0".
void Add( const std::string &s ) { sCalls += (sCalls.empty() ? "" : "|") + s + " @" + std::to_string(Infos().iStatus); }

void OnAuthenticate( const String &u, const String &l, const String &p, void *d )
{
    Add(std::string("auth ") + u.GetSafeBuffer() + " " + l.GetSafeBuffer() + " " + p.GetSafeBuffer() + (d == &iUserData ? " data" : " ?"));
}
void OnDisconnect( void *d )                { Add(std::string("disconnect") + (d == &iUserData ? " data" : " ?")); }
// The port arrives as 16 bits: 70000 is recorded as 70000 - 65536 = 4464, and -1 as 65535.
void OnCreateHost( uint16_t i, void *d )    { Add("host " + std::to_string(i) + (d == &iUserData ? " data" : " ?")); }
void OnSearch( uint16_t i, void *d )        { Add("search " + std::to_string(i) + (d == &iUserData ? " data" : " ?")); }

// Lua makes its own copy of the pushed string, so the record can be emptied straight afterwards.
// The returned 1 is the number of Lua results.
int TakeCalls( lua_State *L )               { lua_pushstring(L, sCalls.c_str()); sCalls.clear(); return 1; }

void Reset( )
{
    Kernel::NetworkInfos &n = Infos();
    n.aServers.RemoveAll();
    // Status 0 is what the scripts see as kStatusNone, and a current server of 0 reads as nil
    // there.
    n.iStatus = n.iCurrentServer = n.iCurrentServerStatus = 0;
    sCalls.clear();
}

// Passing false registers null functions but keeps the user data, so the function alone is what is
// missing. The search callback's data is a separate parameter because one test needs that function
// registered with null data.
void SetCallbacks( bool b, void *pSearchData = &iUserData )
{
    Kernel &k = *Kernel::GetInstance();
    k.SetNetworkAuthenticateCallback(b ? OnAuthenticate : nullptr, &iUserData);
    k.SetNetworkDisconnectCallback(b ? OnDisconnect : nullptr, &iUserData);
    k.SetNetworkCreateHostCallback(b ? OnCreateHost : nullptr, &iUserData);
    k.SetNetworkSearchLANServerCallback(b ? OnSearch : nullptr, pSearchData);
}

class NetworkCaseTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        // State is cleared before the script runs, so server counts and recorded calls start from
        // zero.
        Reset();
        SetCallbacks(WithCallbacks());
        lua_register(w.L(), "__calls", TakeCalls);
    }
    // The callbacks and the network state sit in the Kernel and outlive this case's world, so they
    // are taken back here.
    void Finish( VelmoTest::ScriptWorld & ) override { SetCallbacks(false); Reset(); }
    // Asked from Prepare, after construction, so the derived fixture's answer is the one used.
    virtual bool WithCallbacks( ) const     { return true; }
};

class NetworkWithoutHostTest : public NetworkCaseTest
{
protected:
    bool WithCallbacks( ) const override    { return false; }
};

const char kWarning[] = "warning 0 Networking system not available...";

// Servers are listed by the CRC of their name, which is why "Other" comes before "Main" although
// it was added later. Clearing the current server leaves its record in the table, so the count
// stays 1. Port texts are converted: '12' gives 12, while 'x' and NaN give 0. A table or nil
// passed as text arrives empty, hence the three spaces in "auth   5".
const ScriptCase aCases[] = {
    { "AuthenticateSetsPendingBeforeCallingBack", "", 0,
      "local N = network N.authenticate('https://host/a', 'me', 's3cret') return N.getStatus(), __calls()",
      "1, \"auth https://host/a me s3cret data @1\"", "" },
    { "DisconnectSetsNoneBeforeCallingBack", "", 0,
      "local N = network N.authenticate('u', 'l', 'p') N.disconnect() return N.getStatus(), __calls()",
      "0, \"auth u l p data @1|disconnect data @0\"", "" },
    { "CreateServerPassesThePortsLowBits", "", 0,
      "local N = network N.setCurrentServer('Main') local a = server.getStatus(N.getCurrentServer()) N.createServer(70000) "
      "N.createServer(-1) N.createServer(N.kDefaultServerPort) return a, server.getStatus(N.getCurrentServer()), N.getStatus(), __calls()",
      "1, 0, 1, \"host 4464 data @1|host 65535 data @1|host 5354 data @1\"", "" },
    { "SearchLeavesTheStatus", "", 0,
      "local N = network N.searchForServers(70001) N.searchForServers('12') return N.getStatus(), __calls()",
      "0, \"search 4465 data @0|search 12 data @0\"", "" },
    { "SetCurrentServerAddsAnUnknownServer", "", 0,
      "local N = network N.setCurrentServer('Main') N.setCurrentServer('Other') N.setCurrentServer('Main') "
      "return N.getServerCount(), N.getServerNameAt(0), N.getServerNameAt(1), N.getServerNameAt(2), N.getServerNameAt(-1), "
      "server.getName(N.getCurrentServer()), server.getStatus(N.getCurrentServer())",
      "2, \"Other\", \"Main\", \"\", \"\", \"Main\", 1", "" },          // the table is in identifier order
    { "EmptyNameClearsTheCurrentServer", "", 0,
      "local N = network N.setCurrentServer('Main') N.setCurrentServer('') local a = N.getCurrentServer() "
      "N.setCurrentServer(nil) return a, N.getServerCount(), N.getCurrentServer()",
      "nil, 1, nil", "" },
    { "ConstantsInRecordOrder", "", 0,
      "local N = network return N.kStatusAuthenticated, N.kStatusPending, N.kStatusNone, N.kStatusSearchFinished, "
      "N.kDefaultServerPort, N.kBluetoothServerPort",
      "2, 1, 0, 3, 5354, 0", "" },
    { "HostileArgumentsAreQuiet", "", 0,
      "local N = network N.authenticate({}, nil, 5) N.setCurrentServer({}) N.createServer('x') N.searchForServers(0/0) "
      "return N.getServerNameAt({}), N.getServerCount(), __calls()",
      "\"\", 0, \"auth   5 data @1|host 0 data @1|search 0 data @1\"", "" },
};

// The rows expect user data in each recorded call, so they need the fixture that registers the
// callbacks.
VELMO_SCRIPT_CASES(NetworkCaseTest, Network, aCases)

// Without the host's callbacks each request logs the warning once per call and changes nothing
const ScriptCase aWithoutHost[] = {
    { "EachRequestWarnsOnce", "", 0,
      "local N = network N.authenticate('u', 'me', 'pw') N.authenticate('u', 'me', 'pw') N.disconnect() N.createServer(1) "
      "N.searchForServers(1) return N.getStatus(), __calls()",
      "0, \"\"", "warning 0 Networking system not available...\nwarning 0 Networking system not available...\n"
                 "warning 0 Networking system not available...\nwarning 0 Networking system not available...\n"
                 "warning 0 Networking system not available..." },
    { "GettersNeverFail", "", 0,
      "local N = network return N.getStatus(), N.getServerCount(), N.getServerNameAt(0), N.getCurrentServer()",
      "0, 0, \"\", nil", "" },
};

// The same requests run on the fixture with null callbacks. Five requests give five warning lines,
// authenticate being called twice, and the status stays 0 because nothing is set to pending.
VELMO_SCRIPT_CASES(NetworkWithoutHostTest, NetworkWithoutHost, aWithoutHost)

// The identifier is the CRC-32 of the name, held by the handle; the password never reaches the log
TEST_F(NetworkCaseTest, ServerHandleHoldsTheNamesCrcAndThePasswordStaysOut)
{
    EXPECT_EQ(w->Call("network.setCurrentServer('Main')"), "");
    // The test computes the identifier itself, so a change in how names are hashed shows up here
    // and not just as a changed table order.
    const uint32_t iID = Crc32::Compute("Main", 0);
    EXPECT_EQ(Infos().iCurrentServer, iID);
    ASSERT_NE(Infos().aServers.Get(iID), nullptr);
    EXPECT_EQ(w->Call("return network.getCurrentServer()"), "<h:9>");
    // The handle resolves to its server through the identifier, while the harness's own handle of
    // that type matches no server and gives an empty name.
    EXPECT_EQ(w->Call("local h = network.getCurrentServer() return server.getName(h), server.getName(__handle(9))"), "\"Main\", \"\"");

    // A server known before keeps its record
    Infos().aServers.Get(iID)->sName = String("Kept");
    // The record was renamed under the same identifier. "Kept" with a count of 1 shows that the
    // second call found it by CRC and neither wrote the name again nor added an entry.
    EXPECT_EQ(w->Call("network.setCurrentServer('Main') return network.getServerNameAt(0), network.getServerCount()"), "\"Kept\", 1");

    // Drops earlier lines, so that the loop below sees just what authenticate logs without
    // callbacks.
    w->TakeLog();
    SetCallbacks(false);
    EXPECT_EQ(w->Call("network.authenticate('https://h', 'login-x', 'pass-y') return __calls()"), "\"\"");
    for (const std::string &s : w->TakeLog())
    {
        EXPECT_EQ(s.find("pass-y"), std::string::npos) << s;
        EXPECT_EQ(s.find("login-x"), std::string::npos) << s;
        // Comparing the whole line also rules out the address or other arguments being added to
        // the warning.
        EXPECT_EQ(s, kWarning);
    }
}

TEST_F(NetworkCaseTest, SearchWithoutUserDataCountsAsMissing)
{
    // The search function itself is registered; only its data pointer is null. The call is then
    // treated as if no host were there: nothing is recorded and the warning appears once.
    SetCallbacks(true, nullptr);
    w->TakeLog();
    EXPECT_EQ(w->Call("network.searchForServers(5354) return __calls()"), "\"\"");
    EXPECT_EQ(w->TakeLog(), std::vector<std::string>{ kWarning });
}

} // namespace
