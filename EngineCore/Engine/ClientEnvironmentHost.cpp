/*
 * Implements the calls a host makes on the environment: player lookups, HUD actions, event hooks
 * and events sent to the game's message manager. HUD actions and events are only queued, and
 * Update takes them from there, so a true result means accepted and not yet carried out. Host
 * events alternate between two buffers, with bAlternate choosing the one being filled. Hooks and
 * their user data live in two tables under one key, which must change together.
 */
#include "EngineCore/Engine/ClientEnvironment.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// CallHook finds a hook by this joined name, so installing and removing must both build it here.
// Null counts as an empty name.
String HookKey( const char *pModel, const char *pHandler )
{
    String s(pModel ? pModel : "");
    s += pHandler ? pHandler : "";
    return s;
}

} // namespace

GamePlayer *ClientEnvironment::GetPlayer( uint32_t iPlayerID ) const
{
    return pGame ? pGame->GetPlayer(iPlayerID) : nullptr;
}

uint32_t ClientEnvironment::GetPlayerCount( ) const
{
    return pGame ? pGame->GetPlayerCount() : 0;
}

GamePlayer *ClientEnvironment::GetPlayerAt( uint32_t i ) const
{
    return pGame ? pGame->GetPlayerAt(i) : nullptr;
}

bool ClientEnvironment::IsLocalPlayer( uint32_t iPlayerID ) const
{
    if (pGame == nullptr || iPlayerID == 0xFFFFFFFFu) return false;
    // The game's list of its local players (a few, usually one) is walked rather than all its
    // players searched: every message the game sends out asks this
    for (uint32_t i = 0, n = pGame->GetLocalPlayerCount(); i < n; ++i)
    {
        const GamePlayer *p = pGame->GetLocalPlayerAt(i);
        if (p && p->GetID() == iPlayerID) return true;
    }
    return false;
}

// Copies the tag and up to four arguments, so the caller's strings may go away afterwards. A null
// array or entry becomes an empty text, which is still passed on as an argument.
bool ClientEnvironment::CallHUDAction( const char *pTag, uint32_t iArgumentCount, const char *const *pArguments )
{
    if (pTag == nullptr || pTag[0] == 0) return false;
    PendingHUDActionCall oCall;
    oCall.sTag = pTag;
    oCall.iArgumentCount = iArgumentCount;
    for (uint32_t i = 0; i < iArgumentCount && i < 4; ++i)
        oCall.aArguments[i] = (pArguments && pArguments[i]) ? pArguments[i] : "";
    return aPendingCalls.Add(oCall) != aPendingCalls.kInvalidIndex;
}

// The argument count is not checked here; RunPendingHUDActionCommands drops a command with five or
// more.
bool ClientEnvironment::AddPendingHUDActionCommand( const String &sTag, uint16_t iArgumentCount, const String &sArguments )
{
    if (sTag.IsEmpty()) return false;
    PendingHUDActionCommand oCommand;
    oCommand.sTag = sTag;
    oCommand.iArgumentCount = iArgumentCount;
    oCommand.sArguments = sArguments;
    return aPendingCommands.Add(oCommand) != aPendingCommands.kInvalidIndex;
}

// A key holds one hook: a second install returns false and leaves the first in place. pUserData is
// only stored and handed back to the hook.
bool ClientEnvironment::InstallCurrentUserEventHook( const char *pModel, const char *pHandler, EventHook pHook, void *pUserData )
{
    const String sKey = HookKey(pModel, pHandler);
    if (aHooks.Contains(sKey) || !aHooks.Add(sKey, pHook)) return false;
    // Any older entry is removed first, so the new hook cannot be given another's pointer.
    aHookUserData.Remove(sKey);
    aHookUserData.Add(sKey, pUserData);
    return true;
}

void ClientEnvironment::UninstallCurrentUserEventHook( const char *pModel, const char *pHandler )
{
    const String sKey = HookKey(pModel, pHandler);
    aHooks.Remove(sKey);
    aHookUserData.Remove(sKey);
}

// The arguments are built in a buffer of their own because the record's length has to be written
// before them. A record that is too long is refused before the outgoing buffer is touched, so no
// partial record is left behind.
bool ClientEnvironment::QueueHostEvent( uint32_t iUserID, const char *pModel, const char *pHandler,
                                        uint32_t iArgumentCount, const VLMX::AIVariable *pArguments )
{
    // Argument 0 is the handler name; then each argument by its type (other types write nothing)
    oHostEventArguments.Empty(false);
    oHostEventArguments.Write_uint8(9);
    oHostEventArguments.Write_string(pHandler ? pHandler : "");
    for (uint32_t i = 0; pArguments && i < iArgumentCount; ++i)
    {
        const VLMX::AIVariable &v = pArguments[i];
        if (v.IsNumber())       { oHostEventArguments.Write_uint8(8); oHostEventArguments.Write_float(v.GetNumberValue()); }
        else if (v.IsString())  { oHostEventArguments.Write_uint8(9); oHostEventArguments.Write_string(v.GetStringValue() ? v.GetStringValue() : ""); }
        else if (v.IsBoolean()) { oHostEventArguments.Write_uint8(1); oHostEventArguments.Write_uint8(v.GetBooleanValue() ? 1 : 0); }
    }

    const uint32_t iModelLength = pModel ? uint32_t(std::strlen(pModel)) : 0;
    // The 11 covers the type byte, the four-byte user ID, the count byte and the five bytes a
    // string takes beyond its characters. Model "AI" and handler "onGo" without arguments give 11
    // + 2 + 10 = 23.
    const uint64_t iRecord = 11ull + iModelLength + oHostEventArguments.GetDataSize();
    if (iRecord > 0xFFFF) return false;                             // more than one record can hold
    CommandBuffer &oOut = bAlternate ? oHostEventsB : oHostEventsA;
    oOut.Write_uint16(uint32_t(iRecord));
    oOut.Write_uint8(17);
    oOut.Write_uint32(iUserID);
    oOut.Write_string(pModel ? pModel : "");
    // Counts the handler name too: two arguments write 3, and CallHook takes the 1 off again.
    oOut.Write_uint8((iArgumentCount + 1) & 0xFF);
    oOut.AddData(oHostEventArguments.GetDataSize(), oHostEventArguments.GetData());
    return true;
}

// Sends at most one buffer per call, then switches. An event queued while bAlternate is false goes
// into A; this flush looks only at B, and the next one sends A. Events are dropped if there is no
// message manager.
bool ClientEnvironment::FlushHostEvents( )
{
    if (pGame == nullptr) return false;
    MessageManager *pMessages = pGame->GetMessageManager();
    if (bAlternate && oHostEventsA.GetDataSize())
    {
        if (pMessages) pMessages->SendAIMessageBuffer(oHostEventsA);
        oHostEventsA.Empty(false);
    }
    else if (oHostEventsB.GetDataSize())
    {
        if (pMessages) pMessages->SendAIMessageBuffer(oHostEventsB);
        oHostEventsB.Empty(false);
    }
    bAlternate = !bAlternate;
    return true;
}

}} // namespace Corvane::ClientCore
