/*
 * Answers script calls about the network server the Kernel currently has, its sessions and the
 * session to join, for Lua and for native scripts. The bindings read arguments, call a static
 * operation and push its result. A server handle carries an identifier, so each query first
 * compares it with the current server and falls back to 0 or "" when they differ. Status, ping
 * delays and the current session come from the network state itself, while the name and the
 * session list come from the server's entry there, which may be absent. SetCurrentSession is the
 * operation that writes to that state.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

Kernel::NetworkInfos *AIScriptAPI_Server::GetNetworkInfos( )
{
    // Without a Kernel instance the result is null, which the other operations treat like having
    // no current server.
    Kernel *k = Kernel::GetInstance();
    return k ? k->GetNetworkInfos() : nullptr;
}

bool AIScriptAPI_Server::NamesCurrentServer( uintptr_t iServer )
{
    const Kernel::NetworkInfos *n = GetNetworkInfos();
    // The test against 0 matters when no server is current: an unresolved handle is also 0 and
    // would otherwise compare equal.
    return n && n->iCurrentServer != 0 && iServer == n->iCurrentServer;
}

Kernel::ServerInfos *AIScriptAPI_Server::GetCurrentServerEntry( )
{
    Kernel::NetworkInfos *n = GetNetworkInfos();
    if (n == nullptr || n->iCurrentServer == 0) return nullptr;
    // The lookup is by identifier and may find nothing even while a server is current, so callers
    // test the result.
    return n->aServers.Get(n->iCurrentServer);
}

// Finds a session by position, from 0 to count - 1, whereas SetCurrentSession finds it by
// identifier. With 3 sessions, 2 is the last index accepted and 3 gives null.
Kernel::SessionInfos *AIScriptAPI_Server::GetSessionAt( uintptr_t iServer, uint32_t i )
{
    Kernel::ServerInfos *s = NamesCurrentServer(iServer) ? GetCurrentServerEntry() : nullptr;
    return (s && i < s->aSessions.GetCount()) ? s->aSessions.GetAt(i) : nullptr;
}

uint32_t AIScriptAPI_Server::GetStatus( uintptr_t iServer )
{
    // The second GetNetworkInfos() is dereferenced untested because NamesCurrentServer is true
    // only when that pointer is not null. The ping getters and GetCurrentSession rely on the same
    // order.
    return NamesCurrentServer(iServer) ? GetNetworkInfos()->iCurrentServerStatus : 0u;
}

const char *AIScriptAPI_Server::GetName( uintptr_t iServer )
{
    const Kernel::ServerInfos *s = NamesCurrentServer(iServer) ? GetCurrentServerEntry() : nullptr;
    // The text belongs to the server entry; the caller neither owns nor frees it.
    return s ? s->sName.GetSafeBuffer() : "";
}

float AIScriptAPI_Server::GetCurrentPingDelay( uintptr_t iServer )
{
    return NamesCurrentServer(iServer) ? GetNetworkInfos()->fCurrentPingDelay : 0.0f;
}

float AIScriptAPI_Server::GetAveragePingDelay( uintptr_t iServer )
{
    return NamesCurrentServer(iServer) ? GetNetworkInfos()->fAveragePingDelay : 0.0f;
}

uint32_t AIScriptAPI_Server::GetSessionCount( uintptr_t iServer )
{
    const Kernel::ServerInfos *s = NamesCurrentServer(iServer) ? GetCurrentServerEntry() : nullptr;
    return s ? s->aSessions.GetCount() : 0u;
}

const char *AIScriptAPI_Server::GetSessionNameAt( uintptr_t iServer, uint32_t i )
{
    const Kernel::SessionInfos *p = GetSessionAt(iServer, i);
    return p ? p->sName.GetSafeBuffer() : "";
}

uint32_t AIScriptAPI_Server::GetSessionUserCountAt( uintptr_t iServer, uint32_t i )
{
    const Kernel::SessionInfos *p = GetSessionAt(iServer, i);
    // iValue holds the user count of a session; an entry just created by SetCurrentSession reads 0
    // here.
    return p ? p->iValue : 0u;
}

// Makes the named session current and adds an entry for it if the server's list has none. An empty
// name selects session 0, meaning none, and leaves the list alone.
void AIScriptAPI_Server::SetCurrentSession( uintptr_t iServer, const char *pName )
{
    const char *pText = pName ? pName : "";
    const uint32_t iSession = pText[0] ? Crc32::Compute(pText, 0) : 0u;
    // Leaves before anything is written, so a stale or unresolved handle cannot change the session
    // of the current server.
    if (!NamesCurrentServer(iServer)) { Log::Warning(5, kNoServerWarning); return; }

    Kernel::NetworkInfos *n = GetNetworkInfos();
    // Selection and status are written before the entry is looked at, so they hold even if one of
    // the returns below is taken. A session can therefore be current without having an entry.
    n->iCurrentSession = iSession;
    n->iCurrentSessionStatus = 1;

    Kernel::ServerInfos *s = GetCurrentServerEntry();
    // An entry already listed keeps its name and user count.
    if (pText[0] == 0 || s == nullptr || s->aSessions.Contains(iSession)) return;
    if (!s->aSessions.AddEmpty(iSession)) return;
    // The new entry starts empty, so it is fetched again by its identifier to be filled in.
    Kernel::SessionInfos *p = s->aSessions.Get(iSession);
    p->iValue = 0;
    p->sName = String(pText);
}

uint32_t AIScriptAPI_Server::GetCurrentSession( uintptr_t iServer )
{
    return NamesCurrentServer(iServer) ? GetNetworkInfos()->iCurrentSession : 0u;
}

bool AIScriptAPI_Server::SendEvent( uintptr_t, const char *, const char *, const ScriptEventArguments & )
{
    return false;
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Server P;

// The pointer stored in the handle is the identifier itself: it is cast back to a number and must
// not be dereferenced.
uintptr_t ServerAt( lua_State *L, int i )   { return reinterpret_cast<uintptr_t>(ReadHandle(L, i, AIStack::kHandleServer)); }

int GetStatus( lua_State *L )               { PushUnsigned(L, P::GetStatus(ServerAt(L, 1))); return 1; }
int GetName( lua_State *L )                 { PushText(L, P::GetName(ServerAt(L, 1))); return 1; }
int GetCurrentPingDelay( lua_State *L )     { PushNumber(L, P::GetCurrentPingDelay(ServerAt(L, 1))); return 1; }
int GetAveragePingDelay( lua_State *L )     { PushNumber(L, P::GetAveragePingDelay(ServerAt(L, 1))); return 1; }
int GetSessionCount( lua_State *L )         { PushUnsigned(L, P::GetSessionCount(ServerAt(L, 1))); return 1; }
int GetSessionNameAt( lua_State *L )        { PushText(L, P::GetSessionNameAt(ServerAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetSessionUserCountAt( lua_State *L )   { PushUnsigned(L, P::GetSessionUserCountAt(ServerAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetCurrentSession( lua_State *L )       { P::SetCurrentSession(ServerAt(L, 1), ReadText(L, 2)); return 0; }

int GetCurrentSession( lua_State *L )
{
    const uint32_t i = P::GetCurrentSession(ServerAt(L, 1));
    // The reverse of reading a handle: the 32-bit identifier is widened and stored as the pointer
    // value. No session becomes nil, which a script can test directly.
    if (i) PushHandle(L, AIStack::kHandleSession, reinterpret_cast<void *>(uintptr_t(i))); else PushNil(L);
    return 1;
}

int SendEvent( lua_State *L )
{
    const uintptr_t iServer = ServerAt(L, 1);
    // An unresolved server ends the call before the event arguments are read, so they log no
    // warnings in that case.
    if (iServer == 0) return 0;
    const char *pModel = ReadText(L, 2);
    const char *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    // Positions 1 to 3 are the server, the model and the event; the event's own arguments start at
    // 4.
    a.Read(L, 4, false, nullptr);
    P::SendEvent(iServer, pModel, pEvent, a);
    return 0;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations, read from (argc, args): servers and sessions as identifiers of their kinds.

namespace {

typedef AIScriptAPI_Server P;
typedef VLMX::AIVariable V;

// Native counterpart of ServerAt; positions count from 0 here, so Lua argument 1 is k = 0.
uintptr_t NServer( const NativeArgs &a, uint32_t k )   { return a.ReadIdentifier(k, AIStack::kHandleServer); }

// Each body sees its arguments as A and its results as R. The count returned is whatever the body
// pushed, so a setter returns 0. The Native prefix keeps these functions apart from the Lua ones,
// which share the unnamed namespace.
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

VELMO_NATIVE(GetStatus,             R.PushUnsigned(P::GetStatus(NServer(A, 0))))
VELMO_NATIVE(GetName,               R.PushText(P::GetName(NServer(A, 0))))
VELMO_NATIVE(GetCurrentPingDelay,   R.PushNumber(P::GetCurrentPingDelay(NServer(A, 0))))
VELMO_NATIVE(GetAveragePingDelay,   R.PushNumber(P::GetAveragePingDelay(NServer(A, 0))))
VELMO_NATIVE(GetSessionCount,       R.PushUnsigned(P::GetSessionCount(NServer(A, 0))))
VELMO_NATIVE(GetSessionNameAt,      R.PushText(P::GetSessionNameAt(NServer(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetSessionUserCountAt, R.PushUnsigned(P::GetSessionUserCountAt(NServer(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetCurrentSession,     P::SetCurrentSession(NServer(A, 0), A.ReadText(1).GetBuffer()))
VELMO_NATIVE(GetCurrentSession,     R.PushIdentifier(AIStack::kHandleSession, P::GetCurrentSession(NServer(A, 0))))
// The native twin takes a user (kind 3 only) and sends as user.sendEvent does
VELMO_NATIVE(SendEvent,
             const GamePlayer *p = static_cast<const GamePlayer *>(A.ReadHandle(0, AIStack::kHandleUser)); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, false, "");
             AIScriptAPI_User::SendEvent(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The macro must be defined before the include that uses it, and both stay at the end because the
// bindings above are visible only in this translation unit.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
