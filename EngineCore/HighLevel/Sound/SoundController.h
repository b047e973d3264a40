#pragma once
// Plays an object's sounds from a sound bank: one slot per sound index (made when the sound is
// first played) holding its device channel and playback settings, and the distance attenuation of
// the object's sounds. The object creates and destroys it. Playing, the per-frame run, the
// reaction to activation and the file section come with the controller's behaviour.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class SoundBank;

class SoundController
{
public:
    static constexpr uint32_t kFlagDistanceAttenuation = 0x2;

    // The slot of one sound index
    struct SoundInfo
    {
        int32_t     iChannel        = -1;                           // device channel, -1 when none
        float       fVolume         = 1.0f;
        float       fPitch          = 1.0f;
        float       fPriority       = 1.0f;
        float       fPausedProgress = 0.0f;                         // saved while paused automatically
        bool        bLoop           = false;
        bool        bUserPaused     = false;
        bool        bAutoPaused     = false;                        // stopped with the object's deactivation
    };

                SoundController ( )                                 { }
    virtual    ~SoundController ( );                                // releases the bank, frees the slots
                SoundController ( const SoundController & )         = delete;
    SoundController &operator=  ( const SoundController & )         = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner
    SoundBank  *GetSoundBank    ( ) const                           { return pSoundBank; } // null when none
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        UseDistanceAttenuation( ) const                     { return (iFlags & kFlagDistanceAttenuation) != 0; }
    float       GetAttenuationReferenceDistance( ) const            { return fAttenuationReferenceDistance; }
    void        SetAttenuationReferenceDistance( float f )          { fAttenuationReferenceDistance = f; }
    float       GetAttenuationRolloffFactor( ) const                { return fAttenuationRolloffFactor; }
    void        SetAttenuationRolloffFactor( float f )              { fAttenuationRolloffFactor = f; }
    uint32_t    GetSoundSlotCount( ) const                          { return aSounds.GetCount(); }
    const SoundInfo &GetSoundSlotAt( uint32_t i ) const             { return aSounds[i]; }     // not checked

    // Behaviour the object calls
    bool        RunOneFrame     ( float fTime );                    // the playing sounds follow the object
    void        OnObjectUpdate  ( );                               // positions follow the object
    void        AutoPauseAllSounds( bool bPause );                  // pauses (true) or resumes (false) the automatic sounds
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its sounds
    bool        Reinit          ( );
    bool        Copy            ( const SoundController *pSource ); // bank, attenuation; false without a source
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    friend struct SoundControllerTestAccess;

    Object     *pObject         = nullptr;
    SoundBank  *pSoundBank      = nullptr;                          // counted
    uint32_t    iFlags          = 0;
    Array<SoundInfo, kMemDefault> aSounds;
    float       fAttenuationReferenceDistance = 1.0f;
    float       fAttenuationRolloffFactor = 1.0f;
};

}} // namespace Corvane::EngineCore
