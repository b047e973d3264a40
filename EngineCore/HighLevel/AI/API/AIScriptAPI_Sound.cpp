/*
 * Lets scripts drive an object's sounds in three layers. Static operations resolve the object to
 * its sound controller, check the sound ID, then forward the call or fall back to a default. Two
 * sets of thin wrappers sit on top of them, one reading its arguments from the Lua stack and one
 * from native arguments, and both call the same operations, so the checks live in one place. The
 * wrappers keep no state of their own. The record tables are pulled in at the end, after the
 * wrappers are defined.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

SoundController *AIScriptAPI_Sound::GetController( const Object *p )
{
    // The null test comes first, so short-circuiting keeps the calls off a null object. The other
    // operations all get their controller through here, directly or through the two gates below,
    // and none of them repeats the test.
    return (p && p->HasSoundController()) ? p->GetSoundController() : nullptr;
}

// Gate for the operations that act on one sound. The ID must lie below the bank's limit: with a
// limit of 10, IDs 0 to 9 pass and 10 gives null, and with a limit of 0 nothing passes. A missing
// bank gives null as well.
SoundController *AIScriptAPI_Sound::GetSettable( const Object *p, uint32_t iID )
{
    SoundController *c = GetController(p);
    const SoundBank *b = c ? c->GetSoundBank() : nullptr;
    return (b && iID < b->GetSoundIDLimit()) ? c : nullptr;
}

// Gate for the state queries, bounded by the controller's slots instead of the bank's limit. The
// two ranges can differ: with a limit of 10 and 4 slots, ID 6 passes GetSettable, so Pause reaches
// the controller, but it fails here, so IsPlaying answers false without asking the controller.
SoundController *AIScriptAPI_Sound::GetReadable( const Object *p, uint32_t iID )
{
    SoundController *c = GetController(p);
    return (c && c->GetSoundBank() && iID < c->GetSoundSlotCount()) ? c : nullptr;
}

// Volume and priority are handed on as given, with no clamping here. A rejected ID is dropped
// silently, and the void result gives the caller no sign of it.
void AIScriptAPI_Sound::Play( Object *p, uint32_t iID, float fVolume, bool bLoop, float fPriority )
{
    if (SoundController *c = GetSettable(p, iID)) c->PlaySoundA(iID, fVolume, bLoop, fPriority);
}

// The setters share one pattern: the controller is declared in the condition, so the call runs
// only when the gate returned one. Calling GetController instead would hand the controller IDs
// that its bank does not cover.
void AIScriptAPI_Sound::Pause( Object *p, uint32_t iID )                    { if (SoundController *c = GetSettable(p, iID)) c->PauseSound(iID); }
void AIScriptAPI_Sound::Resume( Object *p, uint32_t iID )                   { if (SoundController *c = GetSettable(p, iID)) c->ResumeSound(iID); }
void AIScriptAPI_Sound::Stop( Object *p, uint32_t iID )                     { if (SoundController *c = GetSettable(p, iID)) c->StopSound(iID); }
void AIScriptAPI_Sound::SetVolume( Object *p, uint32_t iID, float f )       { if (SoundController *c = GetSettable(p, iID)) c->SetSoundVolume(iID, f); }
void AIScriptAPI_Sound::SetPitch( Object *p, uint32_t iID, float f )        { if (SoundController *c = GetSettable(p, iID)) c->SetSoundPitch(iID, f); }
void AIScriptAPI_Sound::SetPlaybackProgress( Object *p, uint32_t iID, float f ) { if (SoundController *c = GetSettable(p, iID)) c->SetSoundPlaybackProgress(iID, f); }
// The && turns a null controller into false, so false means either "not playing" or "no readable
// sound under this ID".
bool AIScriptAPI_Sound::IsPlaying( const Object *p, uint32_t iID )          { const SoundController *c = GetReadable(p, iID); return c && c->IsSoundPlaying(iID); }
bool AIScriptAPI_Sound::IsPaused( const Object *p, uint32_t iID )           { const SoundController *c = GetReadable(p, iID); return c && c->IsSoundPaused(iID); }
// 0 is also the answer when the gate fails, so it does not prove that the sound exists.
float AIScriptAPI_Sound::GetPlaybackProgress( const Object *p, uint32_t iID ) { const SoundController *c = GetReadable(p, iID); return c ? c->GetSoundPlaybackProgress(iID) : 0.0f; }

// Uses neither gate: the sound is looked up in the bank, so a name can be found for an ID that has
// no slot in the controller. A null at one step is carried through the following ones to the
// result.
const String *AIScriptAPI_Sound::GetName( const Object *p, uint32_t iID )
{
    const SoundController *c = GetController(p);
    const SoundBank *b = c ? c->GetSoundBank() : nullptr;
    const SNDSound *s = b ? b->GetSound(iID) : nullptr;
    // Hands out the address of the String that GetName refers to, without copying it here. The
    // wrappers push it at once and do not keep the pointer.
    return s ? &s->GetName() : nullptr;
}

// Attenuation is set for the controller as a whole, so there is no ID to check and a controller
// without a bank is accepted too.
void AIScriptAPI_Sound::EnableSpatialization( Object *p, bool b )           { if (SoundController *c = GetController(p)) c->EnableDistanceAttenuation(b); }
void AIScriptAPI_Sound::SetSpatializationRolloffFactor( Object *p, float f ) { if (SoundController *c = GetController(p)) c->SetAttenuationRolloffFactor(f); }
void AIScriptAPI_Sound::SetSpatializationReferenceDistance( Object *p, float f ) { if (SoundController *c = GetController(p)) c->SetAttenuationReferenceDistance(f); }
bool AIScriptAPI_Sound::IsSpatializationEnabled( const Object *p )          { const SoundController *c = GetController(p); return c && c->UseDistanceAttenuation(); }
float AIScriptAPI_Sound::GetSpatializationRolloffFactor( const Object *p )  { const SoundController *c = GetController(p); return c ? c->GetAttenuationRolloffFactor() : 0.0f; }
float AIScriptAPI_Sound::GetSpatializationReferenceDistance( const Object *p ) { const SoundController *c = GetController(p); return c ? c->GetAttenuationReferenceDistance() : 0.0f; }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The wrappers below reuse the names of the operations, so the P:: prefix is what reaches the
// class. An unqualified Play would be looked up among the wrappers themselves.
typedef AIScriptAPI_Sound P;

// The cast relies on the handle kind asked for, so kHandleObject and Object must change together.
// A null result may be passed on, since the operations test for it.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

int Play( lua_State *L )
{
    // Lua positions start at 1. Each argument is read by its explicit position, so the unspecified
    // order in which C++ evaluates call arguments does not change which value lands where.
    P::Play(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3), ReadBoolean(L, 4), ReadNumber(L, 5));
    // The returned int tells Lua how many results were pushed: 0 for the setters, 1 for the
    // getters.
    return 0;
}

int GetName( lua_State *L )
{
    const String *s = P::GetName(ObjectAt(L, 1), ReadIndex(L, 2));
    // Both branches must push, because the return of 1 promises Lua a value. With nothing pushed,
    // Lua would take whatever lies on top of the stack, here one of the arguments.
    if (s) PushString(L, *s); else PushText(L, "");
    return 1;
}

// Goes through the two-argument form in the class, which calls Play with volume 1, no loop and
// priority 1, so the same ID check applies.
int PlaySound( lua_State *L )                           { P::PlaySound(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int Pause( lua_State *L )                               { P::Pause(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int Resume( lua_State *L )                              { P::Resume(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int Stop( lua_State *L )                                { P::Stop(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int SetVolume( lua_State *L )                           { P::SetVolume(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int SetPitch( lua_State *L )                            { P::SetPitch(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int IsPlaying( lua_State *L )                           { PushBoolean(L, P::IsPlaying(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int IsPaused( lua_State *L )                            { PushBoolean(L, P::IsPaused(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetPlaybackProgress( lua_State *L )                 { PushNumber(L, P::GetPlaybackProgress(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetPlaybackProgress( lua_State *L )                 { P::SetPlaybackProgress(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int EnableSpatialization( lua_State *L )                { P::EnableSpatialization(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsSpatializationEnabled( lua_State *L )             { PushBoolean(L, P::IsSpatializationEnabled(ObjectAt(L, 1))); return 1; }
int SetSpatializationRolloffFactor( lua_State *L )      { P::SetSpatializationRolloffFactor(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetSpatializationRolloffFactor( lua_State *L )      { PushNumber(L, P::GetSpatializationRolloffFactor(ObjectAt(L, 1))); return 1; }
int SetSpatializationReferenceDistance( lua_State *L )  { P::SetSpatializationReferenceDistance(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetSpatializationReferenceDistance( lua_State *L )  { PushNumber(L, P::GetSpatializationReferenceDistance(ObjectAt(L, 1))); return 1; }

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Native arguments count from 0, one below the Lua position: the priority of Play is 5 there and 4
// here. The name is shared with the Lua helper, and the parameter types pick the overload.
Object *ObjectAt( const NativeArgs &a, uint32_t k ) { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }

// The results parameter stays unnamed in wrappers that push nothing.
void Play( const NativeArgs &a, NativeResults & )
{
    P::Play(ObjectAt(a, 0), a.ReadIndex(1), a.ReadNumber(2), a.ReadBoolean(3), a.ReadNumber(4));
}

void GetName( const NativeArgs &a, NativeResults &r )
{
    const String *s = P::GetName(ObjectAt(a, 0), a.ReadIndex(1));
    if (s) r.PushString(*s); else r.PushText("");
}

void Pause( const NativeArgs &a, NativeResults & )                                  { P::Pause(ObjectAt(a, 0), a.ReadIndex(1)); }
void Resume( const NativeArgs &a, NativeResults & )                                 { P::Resume(ObjectAt(a, 0), a.ReadIndex(1)); }
void Stop( const NativeArgs &a, NativeResults & )                                   { P::Stop(ObjectAt(a, 0), a.ReadIndex(1)); }
void SetVolume( const NativeArgs &a, NativeResults & )                              { P::SetVolume(ObjectAt(a, 0), a.ReadIndex(1), a.ReadNumber(2)); }
void SetPitch( const NativeArgs &a, NativeResults & )                               { P::SetPitch(ObjectAt(a, 0), a.ReadIndex(1), a.ReadNumber(2)); }
void IsPlaying( const NativeArgs &a, NativeResults &r )                             { r.PushBoolean(P::IsPlaying(ObjectAt(a, 0), a.ReadIndex(1))); }
void IsPaused( const NativeArgs &a, NativeResults &r )                              { r.PushBoolean(P::IsPaused(ObjectAt(a, 0), a.ReadIndex(1))); }
void GetPlaybackProgress( const NativeArgs &a, NativeResults &r )                   { r.PushNumber(P::GetPlaybackProgress(ObjectAt(a, 0), a.ReadIndex(1))); }
void SetPlaybackProgress( const NativeArgs &a, NativeResults & )                    { P::SetPlaybackProgress(ObjectAt(a, 0), a.ReadIndex(1), a.ReadNumber(2)); }
void EnableSpatialization( const NativeArgs &a, NativeResults & )                   { P::EnableSpatialization(ObjectAt(a, 0), a.ReadBoolean(1)); }
void IsSpatializationEnabled( const NativeArgs &a, NativeResults &r )               { r.PushBoolean(P::IsSpatializationEnabled(ObjectAt(a, 0))); }
void SetSpatializationRolloffFactor( const NativeArgs &a, NativeResults & )         { P::SetSpatializationRolloffFactor(ObjectAt(a, 0), a.ReadNumber(1)); }
void GetSpatializationRolloffFactor( const NativeArgs &a, NativeResults &r )        { r.PushNumber(P::GetSpatializationRolloffFactor(ObjectAt(a, 0))); }
void SetSpatializationReferenceDistance( const NativeArgs &a, NativeResults & )     { P::SetSpatializationReferenceDistance(ObjectAt(a, 0), a.ReadNumber(1)); }
void GetSpatializationReferenceDistance( const NativeArgs &a, NativeResults &r )    { r.PushNumber(P::GetSpatializationReferenceDistance(ObjectAt(a, 0))); }

// Each name listed has a native wrapper above. It also names a Lua wrapper, so the two are told
// apart by signature alone.
VELMO_NATIVE_CALLBACK_OF(Play)
VELMO_NATIVE_CALLBACK_OF(Pause)
VELMO_NATIVE_CALLBACK_OF(Resume)
VELMO_NATIVE_CALLBACK_OF(Stop)
VELMO_NATIVE_CALLBACK_OF(SetVolume)
VELMO_NATIVE_CALLBACK_OF(SetPitch)
VELMO_NATIVE_CALLBACK_OF(IsPlaying)
VELMO_NATIVE_CALLBACK_OF(IsPaused)
VELMO_NATIVE_CALLBACK_OF(GetPlaybackProgress)
VELMO_NATIVE_CALLBACK_OF(SetPlaybackProgress)
VELMO_NATIVE_CALLBACK_OF(GetName)
VELMO_NATIVE_CALLBACK_OF(EnableSpatialization)
VELMO_NATIVE_CALLBACK_OF(IsSpatializationEnabled)
VELMO_NATIVE_CALLBACK_OF(SetSpatializationRolloffFactor)
VELMO_NATIVE_CALLBACK_OF(GetSpatializationRolloffFactor)
VELMO_NATIVE_CALLBACK_OF(SetSpatializationReferenceDistance)
VELMO_NATIVE_CALLBACK_OF(GetSpatializationReferenceDistance)

} // namespace

}} // namespace Corvane::EngineCore

// Must be defined before the include below, so that the name of this package's record file is
// known while that header is processed.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
