/*
 * Gives scripts the multi-user connection in two forms, Lua functions and native callbacks, both
 * thin layers over one set of static operations. Requests are handed on to the Kernel, while the
 * state lives in the Kernel's shared NetworkInfos record. That record may be null, so each
 * operation that touches it tests it first and falls back to 0, an empty text or no change. A
 * current server is kept as the CRC32 of its name, with 0 for none.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/LowLevel/Core/Crc32.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

Kernel::NetworkInfos *AIScriptAPI_Network::GetNetworkInfos( )   { return Kernel::GetInstance()->GetNetworkInfos(); }

// Each request: with its callback the Kernel sets the status and calls it; else its warning
void AIScriptAPI_Network::Authenticate( const String &sURL, const String &sLogin, const String &sPassword )
{
    Kernel::GetInstance()->NetworkAuthenticate(sURL, sLogin, sPassword);
}

void AIScriptAPI_Network::Disconnect( )                         { Kernel::GetInstance()->NetworkDisconnect(); }

uint32_t AIScriptAPI_Network::GetStatus( )
{
    const Kernel::NetworkInfos *n = GetNetworkInfos();
    return n ? n->iStatus : 0u;
}

uint32_t AIScriptAPI_Network::GetServerCount( )
{
    const Kernel::NetworkInfos *n = GetNetworkInfos();
    return n ? n->aServers.GetCount() : 0u;
}

const char *AIScriptAPI_Network::GetServerNameAt( uint32_t i )
{
    const Kernel::NetworkInfos *n = GetNetworkInfos();
    // The index runs from 0, so with two known servers 0 and 1 give names and 2 gives the empty
    // text. The name is not copied here: use it before the server list changes.
    if (n == nullptr || i >= n->aServers.GetCount()) return "";
    return n->aServers.GetAt(i)->sName.GetSafeBuffer();
}

// Makes the named server current and enters it in the known list when it is new. The key is
// computed from the text alone, so the same name leads back to the same entry. A null or empty
// name gives 0, which selects no server and adds none.
void AIScriptAPI_Network::SetCurrentServer( const char *pName )
{
    Kernel::NetworkInfos *n = GetNetworkInfos();
    if (n == nullptr) return;
    const char *pText = pName ? pName : "";
    const uint32_t iServer = pText[0] ? Crc32::Compute(pText, 0) : 0u;
    n->iCurrentServer = iServer;
    // The Contains test keeps the entry of a known server as it is; the name is written only into
    // an entry that was added just now.
    if (iServer != 0 && !n->aServers.Contains(iServer) && n->aServers.AddEmpty(iServer))
        n->aServers.Get(iServer)->sName = String(pText);
    n->iCurrentServerStatus = 1;                                    // pending, for the empty name too
}

uint32_t AIScriptAPI_Network::GetCurrentServer( )
{
    const Kernel::NetworkInfos *n = GetNetworkInfos();
    return n ? n->iCurrentServer : 0u;
}

void AIScriptAPI_Network::CreateServer( uint16_t iPort )
{
    // Cleared before the request goes out: done afterwards, it would overwrite a status set while
    // the Kernel handles the request.
    if (Kernel::NetworkInfos *n = GetNetworkInfos()) n->iCurrentServerStatus = 0;
    Kernel::GetInstance()->NetworkCreateHost(iPort);
}

// A search callback without user data counts as missing (the Kernel's rule)
void AIScriptAPI_Network::SearchForServers( uint16_t iPort )    { Kernel::GetInstance()->NetworkSearchLANServer(iPort); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The Lua functions carry the names of the operations, so P:: is needed to reach the operation and
// not the binding itself.
typedef AIScriptAPI_Network P;

String TextAt( lua_State *L, int i )        { const char *p = ReadText(L, i); return String(p ? p : ""); }

int Authenticate( lua_State *L )            { P::Authenticate(TextAt(L, 1), TextAt(L, 2), TextAt(L, 3)); return 0; }
int Disconnect( lua_State * )               { P::Disconnect(); return 0; }
int GetStatus( lua_State *L )               { PushUnsigned(L, P::GetStatus()); return 1; }
int GetServerCount( lua_State *L )          { PushUnsigned(L, P::GetServerCount()); return 1; }
int GetServerNameAt( lua_State *L )         { PushText(L, P::GetServerNameAt(ReadIndex(L, 1))); return 1; }
int SetCurrentServer( lua_State *L )        { P::SetCurrentServer(ReadText(L, 1)); return 0; }
int CreateServer( lua_State *L )            { P::CreateServer(ReadShort(L, 1)); return 0; }
int SearchForServers( lua_State *L )        { P::SearchForServers(ReadShort(L, 1)); return 0; }

// A server handle holds the identifier itself, never an address
int GetCurrentServer( lua_State *L )
{
    const uint32_t i = P::GetCurrentServer();
    // The 32-bit identifier is widened through uintptr_t to fit the pointer-sized handle value,
    // and must never be dereferenced. Identifier 0 becomes nil.
    if (i) PushHandle(L, AIStack::kHandleServer, reinterpret_cast<void *>(uintptr_t(i))); else PushNil(L);
    return 1;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position.

namespace {

String NString( const NativeArgs &a, uint32_t k )       { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Native positions are one lower than the Lua ones: URL, login and password are 0, 1 and 2 here
// and 1, 2 and 3 there.
VELMO_NATIVE(Authenticate,      P::Authenticate(NString(A, 0), NString(A, 1), NString(A, 2)))
VELMO_NATIVE(Disconnect,        P::Disconnect())
VELMO_NATIVE(GetStatus,         R.PushUnsigned(P::GetStatus()))
VELMO_NATIVE(GetServerCount,    R.PushUnsigned(P::GetServerCount()))
VELMO_NATIVE(GetServerNameAt,   R.PushText(P::GetServerNameAt(A.ReadIndex(0))))
VELMO_NATIVE(SetCurrentServer,  P::SetCurrentServer(A.ReadText(0).GetBuffer()))
VELMO_NATIVE(GetCurrentServer,  R.PushIdentifier(AIStack::kHandleServer, P::GetCurrentServer()))
VELMO_NATIVE(CreateServer,      P::CreateServer(A.ReadShort(0)))
VELMO_NATIVE(SearchForServers,  P::SearchForServers(A.ReadShort(0)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
