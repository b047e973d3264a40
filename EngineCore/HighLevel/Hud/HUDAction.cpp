// An action's state, the writing and reading of its code, its call arguments and registers, and
// the easing curves. The interpreter and the commands are in HUDAction_Run.cpp.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

HUDAction &HUDAction::operator=( const HUDAction &o )
{
    // Assigning an action to itself stops here, before its code and slot buffers would be copied
    // onto themselves.
    if (this == &o) return *this;
    oCode = o.oCode;
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        aCallArguments[i] = o.aCallArguments[i];
        aRegisters[i] = o.aRegisters[i];
    }
    iCallArgumentCount = o.iCallArgumentCount;
    fStepTime = o.fStepTime;
    // bBusy and bEndRequested are not copied: they describe a run in progress on this object, not
    // the code being taken over.
    bWaiting = o.bWaiting;
    bOpen = o.bOpen;
    // The owner and the running list stay this action's own; the paused count follows the flag.
    SetPaused(o.bPaused);
    return *this;
}

// Run state

void HUDAction::SetPaused( bool b )
{
    // Setting the same state twice must not reach the tree, which would then count one paused
    // action two times.
    if (b == bPaused) return;
    bPaused = b;
    if (bRunning && pTree) pTree->OnRunningActionPaused(b);
}

// Call arguments and registers are left as they stand, so arguments pushed before the call are
// still there when the code runs.
void HUDAction::PrepareCall( )
{
    oCode.SetReadCursorPosition(0);
    // A failed read ends an action, so an error left from the previous run must not carry over
    // into this one.
    oCode.ClearReadError();
    fStepTime = 0.0f;
    bWaiting = false;
    bEndRequested = false;
    SetPaused(false);
}

namespace {
uint32_t iFinishDepth = 0;                                          // finishes in progress (main thread only)
uint64_t iMaxFinishSteps = 0;                                       // set by tests only; 0: the code's bound alone
}

void HUDAction::SetMaxFinishStepsForTests( uint64_t n )
{
    iMaxFinishSteps = n;
}

void HUDAction::Finish( )
{
    // Finishing an action that is already being stepped or finished would re-enter it from the
    // start and never end: it ends after its current command instead.
    if (bBusy) { bEndRequested = true; return; }
    // RunOneFrame returns at once on a paused action without finishing it, so the loop below would
    // use up its steps and run nothing.
    SetPaused(false);
    // Each timed command completes in two steps of 9999 s; Restart, a wait on a running action and
    // a duration beyond reach never complete, so the number of steps is bounded. Actions that finish
    // each other in a long chain nest on the stack: past a depth the next one is given up.
    uint64_t iMaxSteps = iFinishDepth < kMaxFinishDepth ? 2 * uint64_t(oCode.GetDataSize()) + 2 : 0;
    // Ten bytes of code allow 22 steps unless this lower limit applies. At the nesting limit the
    // count is already 0, so the loop is skipped and the action goes straight to the warning.
    if (iMaxFinishSteps && iMaxSteps > iMaxFinishSteps) iMaxSteps = iMaxFinishSteps;
    bool bFinished = false;
    // Set before the first step, so that a command that comes back to finish this same action
    // takes the early return above.
    bBusy = true;
    ++iFinishDepth;
    for (uint64_t i = 0; i < iMaxSteps && !bFinished; ++i) RunOneFrame(kFinishStepTime, bFinished);
    --iFinishDepth;
    bBusy = false;
    // A request made during this run has been served and must not cut short the next one.
    bEndRequested = false;
    if (bFinished) return;
    const char *pTag = pTree ? pTree->GetActionTag(this) : nullptr;
    Log::WarningF(0, "HUD : Could not finish action '%s'", pTag ? pTag : "");
    // The action that was given up goes back to its first command with no step time and no wait,
    // instead of staying halfway through a command.
    oCode.SetReadCursorPosition(0);
    fStepTime = 0.0f;
    bWaiting = false;
}

// Writing code

// Actions are written a value at a time: the code doubles, or grows to the size needed when
// doubling finds no memory; the code stays below 4 GiB
bool HUDAction::Room( uint64_t n )
{
    // Sizes are held in 64 bits so that the sums and the doubling below cannot wrap before they
    // are compared with the 32-bit limit.
    const uint64_t iSize = oCode.GetDataSize();
    if (oCode.GetCapacity() - iSize >= n) return true;
    if (iSize + n > 0xFFFFFFFFull) return false;
    const uint64_t iDoubled = 2 * iSize < 0xFFFFFFFFull ? 2 * iSize : 0xFFFFFFFFull;
    // With 100 bytes full and 5 wanted, 200 are reserved. With 2 full and 5 wanted, doubling gives
    // only 4, so exactly 7 are reserved.
    if (iDoubled < iSize + n || !oCode.Reserve(uint32_t(iDoubled))) oCode.Reserve(uint32_t(iSize + n));
    // The capacity decides the answer, whichever of the two reservations was made and whether or
    // not it succeeded.
    return oCode.GetCapacity() - iSize >= n;
}

bool HUDAction::BeginCommand( CommandType e )
{
    if (Room(1)) oCode.Write_uint8(e);
    bOpen = true;                                                   // also when the byte found no room
    return true;
}

// Guards the PushCommand methods, which write nothing when it returns false. The CommandWrite
// methods do not ask it and append whatever the state.
bool HUDAction::PushAllowed( )
{
    if (bOpen) return true;
    Log::Message(5, "HUD : Trying to push an argument into a locked action...");
    return false;
}

bool HUDAction::PushCommandArgument( ArgumentType e, uintptr_t iValue )
{
    if (!PushAllowed()) return false;
    switch (e)
    {
    case kArgumentTypeBoolean: CommandWrite_Boolean(iValue != 0); break;
    case kArgumentTypeNumber:
    {
        // The float travels as its bit pattern, not as a converted integer: 0x3F800000 arrives as
        // 1.0. Copying the bytes avoids reading an integer through a float pointer.
        const uint32_t iBits = uint32_t(iValue);
        float f;
        std::memcpy(&f, &iBits, 4);
        CommandWrite_Number(f);
        break;
    }
    case kArgumentTypeString:  CommandWrite_String(reinterpret_cast<const char *>(iValue)); break;
    case kArgumentTypePointer: CommandWrite_Pointer(reinterpret_cast<const void *>(iValue)); break;
    // Kind 0 writes no record and the method still returns true: the result only tells whether a
    // command was open.
    default: break;
    }
    return true;
}

bool HUDAction::PushCommandArgumentBoolean( bool b )
{
    if (!PushAllowed()) return false;
    CommandWrite_Boolean(b);
    return true;
}

bool HUDAction::PushCommandArgumentNumber( float f )
{
    if (!PushAllowed()) return false;
    CommandWrite_Number(f);
    return true;
}

bool HUDAction::PushCommandArgumentString( const char *p )
{
    if (!PushAllowed()) return false;
    CommandWrite_String(p);
    return true;
}

bool HUDAction::PushCommandArgumentPointer( const void *p )
{
    if (!PushAllowed()) return false;
    CommandWrite_Pointer(p);
    return true;
}

bool HUDAction::PushCommandRuntimeArgument( RuntimeValue e )
{
    if (!PushAllowed()) return false;
    CommandWrite_Runtime(e);
    return true;
}

void HUDAction::EndCommand( )
{
    CommandWrite_EndMark();
    bOpen = false;
}

// Reading code

const char *HUDAction::ReadText( )
{
    const uint32_t iAt = oCode.GetReadCursorPosition();
    // A length of 0 means no text, and its four bytes are then all there is to consume. Otherwise
    // the cursor goes back, because the string reader takes the length itself.
    if (oCode.Read_uint32() == 0) return nullptr;
    // The text must fit in the code and end with its terminator; the reader checks both.
    oCode.SetReadCursorPosition(iAt);
    const char *p = oCode.Read_string();
    // A broken text gives null just as an absent one does; the read error stays set, which is how
    // ReadEnd tells them apart.
    return oCode.HasReadError() ? nullptr : p;
}

// Expects the tag to be consumed already. Skipping exactly its payload keeps the following
// arguments aligned when a reader meets a kind it cannot use: a number reader that finds the text
// "hi" passes 4 length bytes and 3 text bytes, then returns 0.
void HUDAction::SkipPayload( uint8_t iTag )
{
    switch (iTag)
    {
    case kTagBoolean: case kTagInt8: case kTagUInt8: case kTagRuntime: oCode.Read_uint8(); break;
    case kTagInt16: case kTagUInt16: oCode.Read_uint16(); break;
    case kTagInt32: case kTagUInt32: case kTagFloat: oCode.Read_uint32(); break;
    case kTagString: ReadText(); break;
    case kTagPointer: oCode.Read_pointer(); break;
    // Tag 0, the end mark and unknown tags have no payload to pass.
    default: break;
    }
}

// The slower way behind CommandRead_Number, taken when the next argument is not a complete float
// record. Large 32-bit integers are rounded to the nearest float: 16777217 is read as 16777216.
float HUDAction::ReadNumberTagged( )
{
    const uint8_t iTag = oCode.Read_uint8();
    switch (iTag)
    {
    case kTagBoolean: case kTagUInt8: return float(oCode.Read_uint8());
    case kTagInt8:    return float(oCode.Read_int8());
    case kTagInt16:   return float(oCode.Read_int16());
    case kTagUInt16:  return float(oCode.Read_uint16());
    case kTagInt32:   return float(oCode.Read_int32());
    case kTagUInt32:  return float(oCode.Read_uint32());
    case kTagFloat:   return oCode.Read_float();
    case kTagRuntime: return EvalRuntime_Number();
    default: SkipPayload(iTag); return 0.0f;
    }
}

bool HUDAction::CommandRead_Boolean( )
{
    const uint8_t iTag = oCode.Read_uint8();
    switch (iTag)
    {
    // Only zero or not zero matters, so signed values are read through the unsigned readers.
    case kTagBoolean: case kTagUInt8: case kTagInt8: return oCode.Read_uint8() != 0;
    case kTagInt16: case kTagUInt16: return oCode.Read_uint16() != 0;
    case kTagInt32: case kTagUInt32: return oCode.Read_uint32() != 0;
    // Floats count as true only above zero: -1.0 gives false, while an integer -1 gives true. NaN
    // gives false.
    case kTagFloat:   return oCode.Read_float() > 0.0f;
    case kTagRuntime: return EvalRuntime_Boolean();
    default: SkipPayload(iTag); return false;
    }
}

void *HUDAction::ReadPointerTagged( )
{
    const uint8_t iTag = oCode.Read_uint8();
    // Numbers are never turned into addresses: apart from this tag and run-time values, an
    // argument is skipped and read as null.
    if (iTag == kTagPointer) return oCode.Read_pointer();
    if (iTag == kTagRuntime) return EvalRuntime_Pointer();
    SkipPayload(iTag);
    return nullptr;
}

const char *HUDAction::CommandRead_String( )
{
    const uint8_t iTag = oCode.Read_uint8();
    if (iTag == kTagString)  return ReadText();
    if (iTag == kTagRuntime) return EvalRuntime_String();
    SkipPayload(iTag);
    return nullptr;
}

// Discards one argument of whatever kind. At the end mark it consumes the mark itself, so callers
// that skip a list must check for the mark first.
void HUDAction::CommandRead_Unknown( )
{
    SkipPayload(oCode.Read_uint8());
}

uint8_t HUDAction::CommandCheck_Type( )
{
    const uint32_t iAt = oCode.GetReadCursorPosition();
    const uint32_t iSize = oCode.GetDataSize();
    // The bytes are inspected directly instead of through the reader, so looking past the end of
    // the code sets no read error.
    if (iAt >= iSize) return kKindNone;
    const uint8_t *p = oCode.GetData(iAt);
    switch (p[0])
    {
    case kTagBoolean: return kArgumentTypeBoolean;
    case kTagInt8: case kTagUInt8: case kTagInt16: case kTagUInt16: case kTagInt32: case kTagUInt32: case kTagFloat:
        return kArgumentTypeNumber;
    case kTagString:  return kArgumentTypeString;
    case kTagPointer: return kArgumentTypePointer;
    case kEndMark:    return kKindEndMark;
    case kTagRuntime:
    {
        // The tag may be the last byte of damaged code; the value byte after it is read only when
        // it is there.
        if (iAt + 1 >= iSize) return kKindNone;
        const uint8_t e = p[1];
        // These lists must match what EvalRuntime_Number and EvalRuntime_Pointer handle: a value
        // added there but not here would be reported as having no kind.
        if (e == kRuntimeValueLastClickedScreenPointX || e == kRuntimeValueLastClickedScreenPointY ||
            e == kRuntimeValueCurrentCursorScreenPointX || e == kRuntimeValueCurrentCursorScreenPointY) return kArgumentTypeNumber;
        if (e == kRuntimeValueCurrentUserMainObject || e == kRuntimeValueCurrentUserMainCamera ||
            e == kRuntimeValueCurrentUser) return kArgumentTypePointer;
        const Slot *s = RuntimeSlot(e);
        // An empty slot has kind 0, which is the same number as kKindNone.
        return s ? s->iType : kKindNone;
    }
    default: return kKindNone;
    }
}

// Relies on the four values of each group being consecutive in RuntimeValue: 15 is
// kRuntimeValueRegister1 and gives aRegisters[1]. Values outside both groups give null.
const HUDAction::Slot *HUDAction::RuntimeSlot( uint8_t e ) const
{
    if (e >= kRuntimeValueCallArgument0 && e <= kRuntimeValueCallArgument3) return &aCallArguments[e - kRuntimeValueCallArgument0];
    if (e >= kRuntimeValueRegister0 && e <= kRuntimeValueRegister3) return &aRegisters[e - kRuntimeValueRegister0];
    return nullptr;
}

bool HUDAction::EvalRuntime_Boolean( )
{
    const Slot *s = RuntimeSlot(oCode.Read_uint8());
    // The kind is tested before the bytes, because a slot whose kind was reset can still hold its
    // former value.
    return s && s->iType == kArgumentTypeBoolean && s->GetBoolean();
}

float HUDAction::EvalRuntime_Number( )
{
    const uint8_t e = oCode.Read_uint8();
    switch (e)
    {
    // The cursor at the last press of the first mouse button
    case kRuntimeValueLastClickedScreenPointX: return (pTree ? pTree->GetPressPosition(0).x : 0.0f) * 1000.0f;
    case kRuntimeValueLastClickedScreenPointY: return (pTree ? pTree->GetPressPosition(0).y : 0.0f) * 1000.0f;
    case kRuntimeValueCurrentCursorScreenPointX: return pTree ? pTree->GetCursorPosition().x : 0.0f;
    case kRuntimeValueCurrentCursorScreenPointY: return pTree ? pTree->GetCursorPosition().y : 0.0f;
    default: break;
    }
    const Slot *s = RuntimeSlot(e);
    return (s && s->iType == kArgumentTypeNumber) ? s->GetNumber() : 0.0f;
}

void *HUDAction::EvalRuntime_Pointer( )
{
    // The value byte is consumed before the player is looked up, so the cursor moves on equally
    // when there is no tree or player.
    const uint8_t e = oCode.Read_uint8();
    GamePlayer *pPlayer = pTree ? pTree->GetPlayer() : nullptr;
    if (pPlayer == nullptr) return nullptr;
    switch (e)
    {
    case kRuntimeValueCurrentUserMainObject: return pPlayer->GetMainObject();
    case kRuntimeValueCurrentUserMainCamera: return pPlayer->GetMainCamera();
    case kRuntimeValueCurrentUser:           return pPlayer;
    default:                                 return nullptr;        // pointer slots read as null
    }
}

const char *HUDAction::EvalRuntime_String( )
{
    const Slot *s = RuntimeSlot(oCode.Read_uint8());
    return (s && s->iType == kArgumentTypeString) ? s->GetString() : nullptr;
}

// Slots

float HUDAction::Slot::GetNumber( ) const
{
    float f = 0.0f;
    // A slot with fewer than four bytes, such as a boolean, reads as 0. The copy also spares the
    // buffer any alignment requirement.
    if (oValue.GetDataSize() >= 4) std::memcpy(&f, oValue.GetData(), 4);
    return f;
}

// The old value is dropped before the new one is copied in, so p must not point into this slot's
// own buffer.
void HUDAction::Slot::Set( uint8_t iKind, const void *p, uint32_t n )
{
    oValue.Empty(false);
    // If the bytes cannot be stored, the slot becomes empty instead of keeping a kind without its
    // value.
    iType = oValue.AddData(n, p) ? iKind : 0;
}

void HUDAction::Slot::SetString( const char *p )
{
    if (p == nullptr) p = "";
    // A text read from this very slot is copied out first: writing it in place would move it.
    if (oValue.IsOwnStorage(p))
    {
        Buffer oCopy;
        if (!oCopy.AddData(uint32_t(std::strlen(p)) + 1, p)) { iType = 0; return; }
        Set(kArgumentTypeString, oCopy.GetData(), oCopy.GetDataSize());
        return;
    }
    // The terminator is stored with the text, since GetString hands out the bytes as a C string.
    Set(kArgumentTypeString, p, uint32_t(std::strlen(p)) + 1);
}

void HUDAction::ClearCallArguments( )
{
    // Resets only the slots counted as pushed, and only their kind; the value bytes stay until the
    // slot is next set.
    for (uint32_t i = 0; i < iCallArgumentCount && i < kSlotCount; ++i) aCallArguments[i].iType = 0;
    iCallArgumentCount = 0;
}

bool HUDAction::PushCallArgumentBoolean( bool b )
{
    // The count is also the index of the next free slot, so arguments fill slots 0 to 3 in push
    // order and a fifth is refused.
    if (iCallArgumentCount >= kSlotCount) return false;
    aCallArguments[iCallArgumentCount++].SetBoolean(b);
    return true;
}

bool HUDAction::PushCallArgumentNumber( float f )
{
    if (iCallArgumentCount >= kSlotCount) return false;
    aCallArguments[iCallArgumentCount++].SetNumber(f);
    return true;
}

bool HUDAction::PushCallArgumentString( const char *p )
{
    if (iCallArgumentCount >= kSlotCount) return false;
    aCallArguments[iCallArgumentCount++].SetString(p);
    return true;
}

bool HUDAction::PushCallArgumentPointer( const void *p )
{
    if (iCallArgumentCount >= kSlotCount) return false;
    aCallArguments[iCallArgumentCount++].SetPointer(p);
    return true;
}

// Numbers

int32_t HUDAction::ToInteger( float f )
{
    // The float-to-integer conversion is undefined for NaN and values outside the range.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return 0;
    // The test above is negated so that NaN, which fails both comparisons, gives 0 as well. Its
    // upper bound is strict because 2147483648 is one more than the largest result.
    return int32_t(f);
}

namespace {

// Gives 0 instead of a huge or infinite value near zero, so a division by a zero duration or a
// zero remainder becomes no change at all.
float Inverse( float v )
{
    return std::fabs(v) < 0.000001f ? 0.0f : 1.0f / v;
}

// Maps the elapsed share of the duration to progress. The linear, power and root curves run from 0
// to 1; the springs start at 0, swing around 1 and settle close to it.
float Curve( uint32_t iInterpolator, float x )
{
    switch (iInterpolator)
    {
    case HUDAction::kInterpolatorTypeLinear: return x;
    case HUDAction::kInterpolatorTypePower2: return std::pow(x, 2.0f);
    case HUDAction::kInterpolatorTypePower3: return std::pow(x, 3.0f);
    case HUDAction::kInterpolatorTypePower4: return std::pow(x, 4.0f);
    case HUDAction::kInterpolatorTypeRoot2:  return std::pow(x, 0.5f);
    case HUDAction::kInterpolatorTypeRoot3:  return std::pow(x, 0.33333334f);
    case HUDAction::kInterpolatorTypeRoot4:  return std::pow(x, 0.25f);
    default: break;
    }
    if (iInterpolator >= HUDAction::kInterpolatorTypeSpring1 && iInterpolator <= HUDAction::kInterpolatorTypeSpring6)
    {
        // The six springs differ only in frequency, from 10 for the first to 60 for the last; the
        // damping is the same for all.
        const float k = 10.0f * float(iInterpolator - HUDAction::kInterpolatorTypeSpring1 + 1);
        const float v = std::pow(10.0f, -5.0f * x) * (std::cos(k * x) + std::sin(k * x));
        // At x = 0 the swing v is 1, so progress starts at 0. The clamp keeps progress between 0
        // and 2.
        return 1.0f - (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
    }
    // An unknown interpolator has no progress at any time, so ComputeDeltaFactor returns 0 for it.
    return 0.0f;
}

} // namespace

// Returns the share of the remaining way to cover between t0 and t1, so a caller needs the current
// and target values but not the starting one. Linear over 2 s, from 0.5 s to 1 s: progress goes
// from 0.25 to 0.5, and 0.25 / 0.75 is one third. A value on its way from 0 to 100 stands at 25
// and gains a third of 75, reaching 50.
float HUDAction::ComputeDeltaFactor( uint32_t iInterpolator, float t0, float t1, float fDuration ) const
{
    const float fInv = Inverse(fDuration);
    const float g0 = Curve(iInterpolator, t0 * fInv);
    const float g1 = Curve(iInterpolator, t1 * fInv);
    // Once progress at t0 has reached 1 nothing remains, and Inverse turns the division by zero
    // into a factor of 0.
    return (g1 - g0) * Inverse(1.0f - g0);
}

}} // namespace Corvane::EngineCore
