/*
 * Gives scripts the status and name of the current session, for Lua and native callers. Each query
 * first checks that the identifier in the handle is the Kernel's current session on a current
 * server, reached through AIScriptAPI_Server, and yields 0 or "" otherwise. The bindings only
 * unpack the handle and push the result.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

// A value of 0 is an unresolved handle, never a session
bool AIScriptAPI_Session::NamesCurrentSession( uintptr_t iSession )
{
    const Kernel::NetworkInfos *n = AIScriptAPI_Server::GetNetworkInfos();
    // A matching session identifier is not enough: it counts only while a server is current.
    return n && n->iCurrentServer != 0 && iSession != 0 && iSession == n->iCurrentSession;
}

uint32_t AIScriptAPI_Session::GetStatus( uintptr_t iSession )
{
    // NamesCurrentSession has already established that the network state exists, so the pointer is
    // used without another test.
    return NamesCurrentSession(iSession) ? AIScriptAPI_Server::GetNetworkInfos()->iCurrentSessionStatus : 0u;
}

const char *AIScriptAPI_Session::GetName( uintptr_t iSession )
{
    if (!NamesCurrentSession(iSession)) return "";
    Kernel::ServerInfos *s = AIScriptAPI_Server::GetCurrentServerEntry();
    // The cast loses nothing that matters, as the value has just matched iCurrentSession. The
    // entry can be missing although the session is current, since SetCurrentSession selects a
    // session before it adds the entry.
    const Kernel::SessionInfos *p = s ? s->aSessions.Get(uint32_t(iSession)) : nullptr;
    return p ? p->sName.GetSafeBuffer() : "";
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Session P;

// The handle's pointer value is the session identifier, not an address.
uintptr_t SessionAt( lua_State *L, int i )  { return reinterpret_cast<uintptr_t>(ReadHandle(L, i, AIStack::kHandleSession)); }

int GetStatus( lua_State *L )               { PushUnsigned(L, P::GetStatus(SessionAt(L, 1))); return 1; }
int GetName( lua_State *L )                 { PushText(L, P::GetName(SessionAt(L, 1))); return 1; }

} // namespace

// Native binding: the session as an identifier of kind 10

namespace {

// Position 0 here is argument 1 of the Lua binding; both end in the same operation.
int NativeGetStatus( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(AIScriptAPI_Session::GetStatus(a.ReadIdentifier(0, AIStack::kHandleSession)));
    return r.GetCount();
}

int NativeGetName( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushText(AIScriptAPI_Session::GetName(a.ReadIdentifier(0, AIStack::kHandleSession)));
    return r.GetCount();
}

} // namespace

}} // namespace Corvane::EngineCore

// Defined ahead of the include that reads it, and placed after the bindings so that their names
// are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
