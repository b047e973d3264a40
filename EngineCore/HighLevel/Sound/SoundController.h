#pragma once
// Plays an object's sounds from a sound bank: one slot per sound index (made when the sound is
// first played) holding its device channel and playback settings, and the distance attenuation of
// the object's sounds. The object creates and destroys it, runs it every frame, tells it of moves
// and of (de)activation, which stops its sounds and restarts them where they were.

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
    void        SetAttenuationReferenceDistance( float f );         // pushed to the playing channels with attenuation on
    float       GetAttenuationRolloffFactor( ) const                { return fAttenuationRolloffFactor; }
    void        SetAttenuationRolloffFactor( float f );             // at least 1e-6; pushed likewise
    void        EnableDistanceAttenuation( bool b );                // for sounds started afterwards
    void        SetSoundBank    ( SoundBank *p );                   // counted; null allowed
    uint32_t    GetSoundSlotCount( ) const                          { return aSounds.GetCount(); }
    const SoundInfo &GetSoundSlotAt( uint32_t i ) const             { return aSounds[i]; }     // not checked

    // Sounds by identifier in the bank: an identifier without bank or not below the bank's limit
    // does nothing (false or 0)
    void        PlaySoundA      ( uint32_t iID, float fVolume, bool bLoop, float fPriority ); // a playing sound is left alone, a paused one resumed
    void        PauseSound      ( uint32_t iID );
    void        ResumeSound     ( uint32_t iID );
    void        StopSound       ( uint32_t iID );                   // an automatically paused sound will not restart
    void        SetSoundVolume  ( uint32_t iID, float fVolume );
    void        SetSoundPitch   ( uint32_t iID, float fPitch );
    void        SetSoundPlaybackProgress( uint32_t iID, float fProgress );
    float       GetSoundPlaybackProgress( uint32_t iID ) const;
    bool        IsSoundPlaying  ( uint32_t iID ) const;             // true while automatically paused
    bool        IsSoundPaused   ( uint32_t iID ) const;

    // Behaviour the object calls
    bool        RunOneFrame     ( float fTime );                    // frees the channels whose sound ended
    void        OnObjectUpdate  ( );                                // positions follow the object
    void        AutoPauseAllSounds( bool bPause );                  // stops (true) or restarts (false) every sound
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its sounds
    bool        Reinit          ( );                                // stops every sound, resets its slot
    bool        Copy            ( const SoundController *pSource ); // bank, attenuation; false without a source
    bool        Load            ( File &oFile, uint8_t iVersion );  // bank name; flags and attenuation from version 42
    bool        Save            ( File &oFile ) const;

private:
    friend struct SoundControllerTestAccess;

    SoundInfo  *GrowTo          ( uint32_t iID );                   // null for an invalid identifier
    const SoundInfo *Find       ( uint32_t iID ) const;             // null without bank or beyond the slots
    int         StartSound      ( uint32_t iID, const SoundInfo &o, float fStartProgress, bool bPositioned ) const;

    Object     *pObject         = nullptr;
    SoundBank  *pSoundBank      = nullptr;                          // counted
    uint32_t    iFlags          = 0;
    Array<SoundInfo, kMemDefault> aSounds;
    float       fAttenuationReferenceDistance = 1.0f;
    float       fAttenuationRolloffFactor = 1.0f;
};

}} // namespace Corvane::EngineCore
