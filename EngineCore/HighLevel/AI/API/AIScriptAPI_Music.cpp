/*
 * Drives a scene's background music on behalf of scripts. A scene handle is resolved by the Lua or
 * native binding, the operation finds that scene's sound manager, and the manager is told what to
 * play next, so no playback state is kept here. Musics the scene knows are requested by index,
 * while PlayAdditional loads one by name through the resource factory and hands it over. Stopping
 * is expressed as a change to no music, so it follows the same path as starting.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ---------------------------------------------------------------------------------------

SceneSoundManager *AIScriptAPI_Music::GetManager( const Scene *p )  { return p ? p->GetSoundManager() : nullptr; }

// The index is passed on unchecked, and kNoMusic is a valid value for it: playing that index is
// exactly what Stop does.
void AIScriptAPI_Music::Play( const Scene *p, uint32_t iMusic, float fFadeTime, float fInitialProgress )
{
    if (SceneSoundManager *m = GetManager(p)) m->SetNextMusic(iMusic, fFadeTime, fInitialProgress);
}

// Pause and Resume are one manager call with opposite flags, so a change to one usually concerns
// the other.
void AIScriptAPI_Music::Pause( const Scene *p, float fFadeTime )    { if (SceneSoundManager *m = GetManager(p)) m->SetMusicPaused(true, fFadeTime); }
void AIScriptAPI_Music::Resume( const Scene *p, float fFadeTime )   { if (SceneSoundManager *m = GetManager(p)) m->SetMusicPaused(false, fFadeTime); }
void AIScriptAPI_Music::Stop( const Scene *p, float fFadeTime )     { Play(p, kNoMusic, fFadeTime, 0.0f); }

void AIScriptAPI_Music::SetVolume( const Scene *p, float fVolume, float fFadeTime )
{
    if (SceneSoundManager *m = GetManager(p)) m->SetMusicVolume(fVolume, fFadeTime);
}

// A result of 0 also stands for a missing scene or manager, so it does not prove that a music is
// at its start.
float AIScriptAPI_Music::GetPlaybackProgress( const Scene *p )
{
    const SceneSoundManager *m = GetManager(p);
    return m ? m->GetCurrentMusicPlaybackProgress() : 0.0f;
}

// The manager is looked up before the resource, so no music is loaded or referenced when there is
// nothing to play it.
bool AIScriptAPI_Music::PlayAdditional( const Scene *p, const String &sName, float fFadeTime )
{
    SceneSoundManager *m = GetManager(p);
    if (m == nullptr) return false;
    if (sName.IsEmpty())
    {
        // Same request as Stop. It needs no resource, so an empty name succeeds even without a
        // resource factory.
        m->SetNextMusic(kNoMusic, fFadeTime, 0.0f);
        return true;
    }
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // The cast depends on kTypeMusic being the type asked for; the two must be changed together. A
    // missing factory and an unknown name both end as null and give false.
    SNDMusic *pMusic = f ? static_cast<SNDMusic *>(f->GetResource(Resource::kTypeMusic, sName)) : nullptr;
    if (pMusic == nullptr) return false;
    m->SetNextMusicAdditional(pMusic, fFadeTime, 0.0f);             // the manager takes its own reference
    // Gives back the reference obtained from GetResource. It has to follow the call above:
    // released earlier, the music could be destroyed before the manager holds it.
    pMusic->Release();
    return true;
}

void AIScriptAPI_Music::EnableSpectrumAnalyzer( const Scene *p, bool b )
{
    if (SceneSoundManager *m = GetManager(p)) m->EnableMusicSpectrumAnalyzer(b);
}

float AIScriptAPI_Music::GetSpectrumLevel( const Scene *, float )   { return 0.0f; }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Music P;

// A handle that gives no scene comes out as null and is passed on, since GetManager turns a null
// scene into a null manager.
const Scene *SceneAt( lua_State *L, int i ) { return static_cast<const Scene *>(ReadHandle(L, i, AIStack::kHandleScene)); }

// The initial progress counts only when exactly four arguments are passed
int Play( lua_State *L )                    { P::Play(SceneAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3), lua_gettop(L) == 4 ? ReadNumber(L, 4) : 0.0f); return 0; }
int Pause( lua_State *L )                   { P::Pause(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int Resume( lua_State *L )                  { P::Resume(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int Stop( lua_State *L )                    { P::Stop(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int SetVolume( lua_State *L )               { P::SetVolume(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)); return 0; }
// The value is pushed even when there is no scene, so a script receives a number in every case.
int GetPlaybackProgress( lua_State *L )     { PushNumber(L, P::GetPlaybackProgress(SceneAt(L, 1))); return 1; }
int EnableSpectrumAnalyzer( lua_State *L )  { P::EnableSpectrumAnalyzer(SceneAt(L, 1), ReadBoolean(L, 2)); return 0; }
int GetSpectrumLevel( lua_State *L )        { PushNumber(L, P::GetSpectrumLevel(SceneAt(L, 1), ReadNumber(L, 2))); return 1; }

int PlayAdditional( lua_State *L )
{
    const Scene *p = SceneAt(L, 1);
    // Answers before the name is read or a String built. The result matches what PlayAdditional
    // gives for a null scene.
    if (p == nullptr) { PushBoolean(L, false); return 1; }
    const char *pName = ReadText(L, 2);
    // A null text turns into an empty name, which PlayAdditional treats as a request to fade out
    // and reports as true, not as a failure.
    PushBoolean(L, P::PlayAdditional(p, String(pName ? pName : ""), ReadNumber(L, 3)));
    return 1;
}

} // namespace

// Native binding: the seven visible functions (the spectrum pair is hidden: no callback) ---------

namespace {

// The scene is the first argument of every callback below, so the position is fixed here and the
// other arguments start at 1.
const Scene *NScene( const NativeArgs &a )  { return static_cast<const Scene *>(a.ReadHandle(0, AIStack::kHandleScene)); }

#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// The initial progress counts only when exactly four arguments are passed
VELMO_NATIVE(Play,                  P::Play(NScene(A), A.ReadIndex(1), A.ReadNumber(2), A.GetCount() == 4 ? A.ReadNumber(3) : 0.0f))
VELMO_NATIVE(Pause,                 P::Pause(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(Resume,                P::Resume(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(Stop,                  P::Stop(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(SetVolume,             P::SetVolume(NScene(A), A.ReadNumber(1), A.ReadNumber(2)))
VELMO_NATIVE(GetPlaybackProgress,   R.PushNumber(P::GetPlaybackProgress(NScene(A))))
VELMO_NATIVE(PlayAdditional,
             const char *pName = A.ReadText(1).GetBuffer();
             R.PushBoolean(P::PlayAdditional(NScene(A), String(pName ? pName : ""), A.ReadNumber(2))))
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Read by the include that follows, so the define has to come first; both stay below the bindings,
// which have internal linkage and cannot be named from another source file.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
