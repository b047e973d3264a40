#pragma once
// A scene's music and reverb: the musics the scene references (identifier -> music), one music
// playing at a time with a crossfade when it changes, a music volume fading towards its target,
// and the global reverb level and preset. Runs at the end of every scene frame. Every sound device
// call is skipped while the device is uninitialised, suspended or without back-end; the manager's
// own state moves on regardless.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Scene;
class SNDDevice;
class SNDMusic;

class SceneSoundManager
{
public:
    // Lifetime
                SceneSoundManager   ( );
               ~SceneSoundManager   ( );                            // Reinit, then every music released
                SceneSoundManager   ( const SceneSoundManager & )   = delete;
    SceneSoundManager &operator=    ( const SceneSoundManager & )   = delete;
    void        SetScene            ( Scene *p )                    { pScene = p; }
    void        Clear               ( );                            // Reinit, then forgets the referenced musics
    void        Reinit              ( );                            // no music; reverb and references stay
    void        RunOneFrame         ( float fElapsed );

    // Reverb
    void        SetSoundReverbLevel ( float f )                     { fSoundReverbLevel = f; }  // applied every frame
    float       GetSoundReverbLevel ( ) const                       { return fSoundReverbLevel; }
    bool        SetSoundReverbPreset( uint32_t iPreset );           // false, old one kept, when the device refuses
    uint32_t    GetSoundReverbPreset( ) const                       { return iSoundReverbPreset; }

    // Music
    void        SetNextMusic        ( uint32_t iMusicID, float fCrossfadeTime, float fStartPosition );
    void        SetNextMusicAdditional( SNDMusic *pMusic, float fCrossfadeTime, float fStartPosition );
    SNDMusic   *GetCurrentMusic     ( ) const                       { return pCurrentMusic; }
    float       GetCurrentMusicLength( ) const;                     // 0 without one
    float       GetCurrentMusicPlaybackProgress( ) const;           // 0 .. 1
    void        SetMusicPaused      ( bool bPaused, float fUnused );
    void        SetMusicVolume      ( float fVolume, float fFadeTime ) { fTargetMusicVolume = fVolume; fVolumeFadeTime = fFadeTime; }
    float       GetMusicVolume      ( ) const                       { return fMusicVolume; }
    void        EnableMusicSpectrumAnalyzer( bool )                 { }
    float       GetMusicSpectrumAnalyzerValue( uint32_t ) const     { return 0.0f; }

    // Referenced musics, by identifier in ascending order; the table holds one reference on each
    uint32_t    GetReferencedMusicCount( ) const                    { return aReferencedMusics.GetCount(); }
    uint32_t    GetReferencedMusicIDAt( uint32_t i ) const;         // 0xFFFFFFFF past the end
    SNDMusic   *GetReferencedMusicAt( uint32_t i ) const;           // null past the end
    SNDMusic   *GetReferencedMusic  ( uint32_t iMusicID ) const;    // null when absent
    void        SetReferencedMusic  ( uint32_t iMusicID, SNDMusic *pMusic );    // not null
    void        RemoveReferencedMusic( uint32_t iMusicID );
    void        RemoveReferencedMusicAt( uint32_t i );
    void        RemoveAllReferencedMusics( );                       // playing channels are not stopped
    void        RemoveReferencedMusicHoles( );                      // identifiers become 0, 1, 2 ... in order

    // Scene file section, copies and references
    bool        Load                ( File &oFile );                // musics renumbered 0 .. n - 1
    bool        Save                ( File &oFile ) const;
    bool        Copy                ( const SceneSoundManager &o );
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const;

private:
    static SNDDevice *GetUsableDevice( );                           // null unless initialised, awake, with a back-end
    void        StopChannel         ( int iChannel );
    void        SetChannelVolume    ( int iChannel, float fVolume );

    Scene      *pScene              = nullptr;
    IntegerHashTable<SNDMusic *, kMemDefault> aReferencedMusics;
    SNDMusic   *pPreviousMusic      = nullptr;                      // playing, or fading out during a change
    int         iPreviousChannel    = -1;
    SNDMusic   *pCurrentMusic       = nullptr;                      // last asked for
    int         iCurrentChannel     = -1;                           // while it fades in
    float       fCrossfadeTime      = 0.5f;
    float       fCrossfadeElapsed   = 0.0f;
    float       fMusicVolume        = 0.0f;
    float       fTargetMusicVolume  = 1.0f;
    float       fVolumeFadeTime     = 0.5f;
    float       fSoundReverbLevel   = 0.0f;
    uint32_t    iSoundReverbPreset  = 0;
};

}} // namespace Corvane::EngineCore
