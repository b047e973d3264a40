/*
 * Carries out the script functions of the input package: a set of operations does the work, and
 * Lua and native callbacks only decode arguments, call those operations and push their results. An
 * operation that takes a user fetches the device anew on each call and acts just when the device
 * exists and the user is local; otherwise a setter changes nothing and a query gives a neutral
 * value. Rescanning needs a device but no user, and event binding goes by way of the current
 * game's default player to its HUD tree. No state is kept here between calls.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

INPDevice *AIScriptAPI_Input::GetDevice( )                      { return Kernel::GetInstance()->pINPDevice; }
// The null test comes first so that a handle that did not resolve counts as not local. The
// operations pass their user straight in and depend on this.
bool AIScriptAPI_Input::IsLocalUser( const GamePlayer *p )      { return p != nullptr && p->IsLocal(); }

float AIScriptAPI_Input::ClampMagnitude( float f )
{
    // The test is negated because a comparison with NaN is false. Written as f <= -1, it would let
    // NaN pass on to the next line, which would turn it into 1 instead of -1. For ordinary
    // numbers, -3 gives -1, 0.25 passes both tests unchanged and 7 gives 1.
    if (!(f > -1.0f)) return -1.0f;                                 // NaN included
    if (!(f < 1.0f)) return 1.0f;
    return f;
}

void AIScriptAPI_Input::SetJoypadVibrationsMagnitude( const GamePlayer *p, uint8_t j, float fMagnitude )
{
    INPDevice *d = GetDevice();
    // Clamping happens here and not in the callbacks, so both bindings hand the device the same
    // range. The joypad number goes through unchecked.
    if (d && IsLocalUser(p)) d->SetForceFeedbackMagnitude(j, ClampMagnitude(fMagnitude));   // ignores joypads from 8
}

uint8_t AIScriptAPI_Input::GetJoypadType( const GamePlayer *p, uint8_t j )
{
    const INPDevice *d = GetDevice();
    // A missing device and a distant user both give kTypeNone, so the result does not tell one
    // from the other.
    return (d && IsLocalUser(p)) ? d->GetJoypadType(j) : uint8_t(INPDevice::Joypad::kTypeNone);
}

bool AIScriptAPI_Input::IsJoypadExtensionAttached( const GamePlayer *p, uint8_t j )
{
    const INPDevice *d = GetDevice();
    // The order matters: the device is only asked once the pointer and the user have passed.
    return d && IsLocalUser(p) && d->IsJoypadExtensionAttached(j);
}

float AIScriptAPI_Input::GetJoypadBatteryLevel( const GamePlayer *p, uint8_t j )
{
    const INPDevice *d = GetDevice();
    // 0.0f is also the answer without a device or a local user, so a script cannot take it as
    // proof of an empty battery.
    return (d && IsLocalUser(p)) ? d->GetJoypadBatteryLevel(j) : 0.0f;
}

void AIScriptAPI_Input::EnableJoypadMotionSensors( const GamePlayer *p, uint8_t j, bool b )
{
    INPDevice *d = GetDevice();
    if (d && IsLocalUser(p)) d->EnableJoypadMotionSensors(j, b);
}

void AIScriptAPI_Input::EnableJoypadIRMotionSensors( const GamePlayer *p, uint8_t j, bool b )
{
    INPDevice *d = GetDevice();
    if (d && IsLocalUser(p)) d->EnableJoypadIRMotionSensors(j, b);
}

bool AIScriptAPI_Input::EnableMultiTouch( const GamePlayer *p, bool b )
{
    INPDevice *d = GetDevice();
    // False from here means that the request was refused before it reached the device.
    if (d == nullptr || !IsLocalUser(p)) return false;
    // Switching on returns the device's own answer, while switching off gives true as soon as the
    // guard above is passed.
    if (b) return d->EnableMultiTouchHandling();
    d->DisableMultiTouchHandling();
    return true;
}

bool AIScriptAPI_Input::EnableVirtualMouse( const GamePlayer *p, bool b )
{
    INPDevice *d = GetDevice();
    if (d == nullptr || !IsLocalUser(p)) return false;
    // Both directions lead to true: the result says that the request reached the device, not that
    // the state differed before.
    if (b) d->EnableVirtualMouseHandling(); else d->DisableVirtualMouseHandling();
    return true;
}

void AIScriptAPI_Input::SetVirtualMousePosition( const GamePlayer *p, float x, float y )
{
    INPDevice *d = GetDevice();
    // The coordinates are passed on as they came, with no scaling or clamping at this level.
    if (d && IsLocalUser(p)) d->SetVirtualMousePos(Vector2(x, y));
}

void AIScriptAPI_Input::SetVirtualMouseButtonDown( const GamePlayer *p, uint8_t iButton, bool b )
{
    INPDevice *d = GetDevice();
    if (d && IsLocalUser(p)) d->SetVirtualMouseButtonState(iButton, b);   // ignores buttons from 8
}

void AIScriptAPI_Input::ScanDevices( )
{
    // No user is asked for, so the local user test that gates the other device calls does not
    // apply.
    if (INPDevice *d = GetDevice()) d->ScanDevices();
}

void AIScriptAPI_Input::BindEvent( uint32_t iType, uint32_t iFilter, uint32_t iDestination, const String &sModel )
{
    // The kernel instance must exist. Game, default player and HUD tree may each be absent; every
    // link is tested before the next is followed, and a gap drops the mapping without any report
    // to the caller. The type is cut to its low byte on the way, so 0x102 arrives as 2.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    const GamePlayer *pUser = pGame ? pGame->GetDefaultPlayer() : nullptr;
    HUDTree *pTree = pUser ? pUser->GetHUDTree() : nullptr;
    // The type's low byte is all that the top 8 bits of the key can hold
    if (pTree) pTree->ForwardInputEvent(HUDTree::InputEventType(uint8_t(iType)), iFilter, iDestination, sModel);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The callbacks below bear the names of the operations they call. The P:: prefix selects the
// operation; without it, lookup would stop at the callback itself.
typedef AIScriptAPI_Input P;

// The cast from the untyped handle pointer relies on asking for kHandleUser; another kind here
// would make it wrong. Null is passed on for IsLocalUser to reject.
const GamePlayer *UserAt( lua_State *L, int i )     { return static_cast<const GamePlayer *>(ReadHandle(L, i, AIStack::kHandleUser)); }

// Lua counts arguments from 1: user, joypad, value. The int returned is the number of results
// pushed, so it must change along with the pushes: 0 here, 1 for the queries.
int SetJoypadVibrationsMagnitude( lua_State *L )    { P::SetJoypadVibrationsMagnitude(UserAt(L, 1), ReadByte(L, 2), ReadNumber(L, 3)); return 0; }
int GetJoypadType( lua_State *L )                   { PushUnsigned(L, P::GetJoypadType(UserAt(L, 1), ReadByte(L, 2))); return 1; }
int IsJoypadExtensionAttached( lua_State *L )       { PushBoolean(L, P::IsJoypadExtensionAttached(UserAt(L, 1), ReadByte(L, 2))); return 1; }
int GetJoypadBatteryLevel( lua_State *L )           { PushNumber(L, P::GetJoypadBatteryLevel(UserAt(L, 1), ReadByte(L, 2))); return 1; }
int EnableJoypadMotionSensors( lua_State *L )       { P::EnableJoypadMotionSensors(UserAt(L, 1), ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int EnableJoypadIRMotionSensors( lua_State *L )     { P::EnableJoypadIRMotionSensors(UserAt(L, 1), ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int EnableMultiTouch( lua_State *L )                { PushBoolean(L, P::EnableMultiTouch(UserAt(L, 1), ReadBoolean(L, 2))); return 1; }
int EnableVirtualMouse( lua_State *L )              { PushBoolean(L, P::EnableVirtualMouse(UserAt(L, 1), ReadBoolean(L, 2))); return 1; }
int SetVirtualMousePosition( lua_State *L )         { P::SetVirtualMousePosition(UserAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)); return 0; }
int SetVirtualMouseButtonDown( lua_State *L )       { P::SetVirtualMouseButtonDown(UserAt(L, 1), ReadByte(L, 2), ReadBoolean(L, 3)); return 0; }
int ScanDevices( lua_State * )                      { P::ScanDevices(); return 0; }

// hUser is not read
int BindEvent( lua_State *L )
{
    // A null text becomes an empty model name, so String is not built from a null pointer. The
    // temporary String lives until BindEvent has returned.
    const char *pModel = ReadText(L, 5);
    P::BindEvent(ReadInteger(L, 2), ReadInteger(L, 3), ReadInteger(L, 4), String(pModel ? pModel : ""));
    return 0;
}

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Native arguments count from 0, so each index is one lower than in the Lua callback of the same
// function. The parameter types keep this overload apart from the Lua one.
const GamePlayer *UserAt( const NativeArgs &a, uint32_t k ) { return static_cast<const GamePlayer *>(a.ReadHandle(k, AIStack::kHandleUser)); }
// Only the low 8 bits survive, so 257 addresses joypad 1.
uint8_t ByteAt( const NativeArgs &a, uint32_t k )           { return uint8_t(a.ReadIndex(k)); }     // as the Lua binding reads it

// Body is pasted in where it can use the names a and r, and the result count is taken after it has
// run, so its pushes are included. A comma in Body must stand inside parentheses, or the
// preprocessor would take it for a further macro argument. The Native prefix keeps the generated
// names apart from the Lua callbacks.
#define VELMO_NATIVE_CALLBACK_OF( Name, Body )                                                  \
    int Native##Name( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )     \
    {                                                                                           \
        const NativeArgs a(argc, args);                                                         \
        NativeResults r(results);                                                               \
        Body;                                                                                   \
        return r.GetCount();                                                                    \
    }

VELMO_NATIVE_CALLBACK_OF(SetJoypadVibrationsMagnitude,  P::SetJoypadVibrationsMagnitude(UserAt(a, 0), ByteAt(a, 1), a.ReadNumber(2)))
VELMO_NATIVE_CALLBACK_OF(GetJoypadType,                 r.PushUnsigned(P::GetJoypadType(UserAt(a, 0), ByteAt(a, 1))))
VELMO_NATIVE_CALLBACK_OF(IsJoypadExtensionAttached,     r.PushBoolean(P::IsJoypadExtensionAttached(UserAt(a, 0), ByteAt(a, 1))))
VELMO_NATIVE_CALLBACK_OF(GetJoypadBatteryLevel,         r.PushNumber(P::GetJoypadBatteryLevel(UserAt(a, 0), ByteAt(a, 1))))
VELMO_NATIVE_CALLBACK_OF(EnableJoypadMotionSensors,     P::EnableJoypadMotionSensors(UserAt(a, 0), ByteAt(a, 1), a.ReadBoolean(2)))
VELMO_NATIVE_CALLBACK_OF(EnableJoypadIRMotionSensors,   P::EnableJoypadIRMotionSensors(UserAt(a, 0), ByteAt(a, 1), a.ReadBoolean(2)))
VELMO_NATIVE_CALLBACK_OF(EnableMultiTouch,              r.PushBoolean(P::EnableMultiTouch(UserAt(a, 0), a.ReadBoolean(1))))
VELMO_NATIVE_CALLBACK_OF(EnableVirtualMouse,            r.PushBoolean(P::EnableVirtualMouse(UserAt(a, 0), a.ReadBoolean(1))))
VELMO_NATIVE_CALLBACK_OF(SetVirtualMousePosition,       P::SetVirtualMousePosition(UserAt(a, 0), a.ReadNumber(1), a.ReadNumber(2)))
VELMO_NATIVE_CALLBACK_OF(SetVirtualMouseButtonDown,     P::SetVirtualMouseButtonDown(UserAt(a, 0), ByteAt(a, 1), a.ReadBoolean(2)))
VELMO_NATIVE_CALLBACK_OF(ScanDevices,                   P::ScanDevices(); (void)a)

#undef VELMO_NATIVE_CALLBACK_OF

} // namespace

}} // namespace Corvane::EngineCore

// Must stay ahead of the include that follows, as a macro reaches only later text, and below both
// bindings, so that their callbacks are already declared at that point.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
