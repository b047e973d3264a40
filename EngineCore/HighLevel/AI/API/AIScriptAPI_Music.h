#pragma once
// Package "music": the background music of a scene, played by the scene's sound manager: its
// referenced musics by index or any music resource by name, with a crossfade; pause, resume,
// stop, volume and playback progress.
//
// The operations take the scene resolved (null: a handle that did not resolve): setters then do
// nothing and getters give their neutral result. Music index 0xFFFFFFFF means no music.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Scene;
class SceneSoundManager;
class String;

class AIScriptAPI_Music : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Music)

    static constexpr uint32_t kNoMusic = 0xFFFFFFFFu;

    static SceneSoundManager *GetManager        ( const Scene *p ); // null without a scene or manager
    static void         Play                    ( const Scene *p, uint32_t iMusic, float fFadeTime, float fInitialProgress );
    static void         Pause                   ( const Scene *p, float fFadeTime );       // at once: the fade time has no effect
    static void         Resume                  ( const Scene *p, float fFadeTime );
    static void         Stop                    ( const Scene *p, float fFadeTime );       // the next music is none
    static void         SetVolume               ( const Scene *p, float fVolume, float fFadeTime );
    static float        GetPlaybackProgress     ( const Scene *p );
    // A music resource by its name, unchanged; "" fades out (true); false: no scene or no such music
    static bool         PlayAdditional          ( const Scene *p, const String &sName, float fFadeTime );
    static void         EnableSpectrumAnalyzer  ( const Scene *p, bool b );               // no effect
    static float        GetSpectrumLevel        ( const Scene *p, float fFrequency );     // always 0
};

}} // namespace Corvane::EngineCore
