#pragma once
// Drives an object's animation from an animation bank: eight playback levels, each playing one
// clip of the bank with its own cursor, speed, weight and key-frame range, blended together, and an
// optional object channel that moves the object itself. The object creates and destroys it. The
// level changes, the per-frame run and the file section come with the controller's behaviour.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AnimBank;
class File;
class Object;

class AnimController
{
public:
    static constexpr uint8_t  kLevelCount = 8;

    enum PlaybackMode : uint32_t { kPlaybackOnce = 0, kPlaybackOnceReversed = 1, kPlaybackLoop = 2, kPlaybackLoopReversed = 3, kPlaybackLoopMirrored = 4 };
    enum BlendMode : uint32_t { kBlendModeDefault = 0 };

    // Controller flags
    static constexpr uint32_t kFlagUpdateJointsEvenIfNotVisible             = 0x1;
    static constexpr uint32_t kFlagIgnoreJointsScaleTracks                  = 0x2;
    static constexpr uint32_t kFlagPlaybackEnabled                          = 0x4;
    static constexpr uint32_t kFlagObjectChannelIgnoreTranslationTrack      = 0x8;
    static constexpr uint32_t kFlagObjectChannelIgnoreRotationTrack         = 0x10;
    static constexpr uint32_t kFlagObjectChannelIgnoreScaleTrack            = 0x20;
    static constexpr uint32_t kFlagObjectChannelTranslationIncremental      = 0x40;
    static constexpr uint32_t kFlagObjectChannelTranslationFullLevels       = 0x80;
    static constexpr uint32_t kPendingClipChanged                           = 0x1;

    // Level flags
    static constexpr uint8_t  kLevelClipAssigned                = 0x1;
    static constexpr uint8_t  kLevelPlaybackFinished            = 0x2;
    static constexpr uint8_t  kLevelIgnoreNotAnimatedChannels   = 0x4;
    static constexpr uint8_t  kLevelIgnoreIfCursorOutOfRange    = 0x8;

    // One playback level
    struct Level
    {
        uint8_t     iFlags              = kLevelClipAssigned | kLevelIgnoreNotAnimatedChannels | kLevelIgnoreIfCursorOutOfRange;
        uint32_t    iPlaybackMode       = kPlaybackLoop;
        uint32_t    iBlendMode          = kBlendModeDefault;
        uint32_t    iCurrentClip        = 0;                        // clip index in the bank
        float       fCursor             = 1.0f;                     // key frames
        float       fSpeed              = 60.0f;                    // key frames per second
        float       fLevel              = 0.0f;                     // blend weight in [0, 1]
        uint32_t    iKeyFrameBegin      = 0;
        uint32_t    iKeyFrameEnd        = 1;
        float       fSkeletonScale      = 1.0f;
        Vector3     vLastObjectChannelTranslation = Vector3(0.0f, 0.0f, 0.0f);
        Vector3     vObjectChannelTranslationDelta = Vector3(0.0f, 0.0f, 0.0f);
    };

                AnimController  ( );                                // level 0 at full weight, playback on
               ~AnimController  ( );                                // releases the bank
                AnimController  ( const AnimController & )          = delete;
    AnimController &operator=   ( const AnimController & )          = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner
    AnimBank   *GetAnimBank     ( ) const                           { return pAnimBank; } // null when none
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    uint32_t    GetPendingUpdate( ) const                           { return iPendingUpdate; }

    // Controller flags
    bool        GetUpdateJointsEvenIfNotVisible( ) const            { return Has(kFlagUpdateJointsEvenIfNotVisible); }
    void        SetUpdateJointsEvenIfNotVisible( bool b )           { SetFlag(kFlagUpdateJointsEvenIfNotVisible, b); }
    bool        GetIgnoreJointsScaleTracks( ) const                 { return Has(kFlagIgnoreJointsScaleTracks); }
    void        SetIgnoreJointsScaleTracks( bool b )                { SetFlag(kFlagIgnoreJointsScaleTracks, b); }
    bool        GetPlaybackEnabled( ) const                         { return Has(kFlagPlaybackEnabled); }
    void        SetPlaybackEnabled( bool b )                        { SetFlag(kFlagPlaybackEnabled, b); }
    bool        GetObjectChannelIgnoreTranslationTrack( ) const     { return Has(kFlagObjectChannelIgnoreTranslationTrack); }
    void        SetObjectChannelIgnoreTranslationTrack( bool b )    { SetFlag(kFlagObjectChannelIgnoreTranslationTrack, b); }
    bool        GetObjectChannelIgnoreRotationTrack( ) const        { return Has(kFlagObjectChannelIgnoreRotationTrack); }
    void        SetObjectChannelIgnoreRotationTrack( bool b )       { SetFlag(kFlagObjectChannelIgnoreRotationTrack, b); }
    bool        GetObjectChannelIgnoreScaleTrack( ) const           { return Has(kFlagObjectChannelIgnoreScaleTrack); }
    void        SetObjectChannelIgnoreScaleTrack( bool b )          { SetFlag(kFlagObjectChannelIgnoreScaleTrack, b); }
    bool        GetObjectChannelUseTranslationTrackIncrementalUpdates( ) const { return Has(kFlagObjectChannelTranslationIncremental); }
    void        SetObjectChannelUseTranslationTrackIncrementalUpdates( bool b ) { SetFlag(kFlagObjectChannelTranslationIncremental, b); }
    bool        GetObjectChannelUseTranslationTrackFullPlaybackLevels( ) const { return Has(kFlagObjectChannelTranslationFullLevels); }
    void        SetObjectChannelUseTranslationTrackFullPlaybackLevels( bool b ) { SetFlag(kFlagObjectChannelTranslationFullLevels, b); }

    // Object channel
    uint32_t    GetObjectChannelID( ) const                         { return iObjectChannelID; }
    const String &GetObjectChannelName( ) const                     { return sObjectChannelName; }
    void        SetObjectChannel( const String &sName );            // the identifier is the name's CRC-32

    // Update intervals
    float       GetMinUpdateInterval( ) const                       { return fMinUpdateInterval; }
    void        SetMinUpdateInterval( float f )                     { fMinUpdateInterval = f; }
    float       GetMaxUpdateInterval( ) const                       { return fMaxUpdateInterval; }
    void        SetMaxUpdateInterval( float f )                     { fMaxUpdateInterval = f; }
    float       GetMinUpdateIntervalScreenSize( ) const             { return fMinUpdateIntervalScreenSize; }
    void        SetMinUpdateIntervalScreenSize( float f )           { fMinUpdateIntervalScreenSize = f; }
    float       GetMaxUpdateIntervalScreenSize( ) const             { return fMaxUpdateIntervalScreenSize; }
    void        SetMaxUpdateIntervalScreenSize( float f )           { fMaxUpdateIntervalScreenSize = f; }
    float       GetTimeSinceLastUpdate( ) const                     { return fTimeSinceLastUpdate; }

    // Playback levels, by index 0 to 7 (a larger index reads a level of defaults at weight 0)
    const Level &GetLevel       ( uint8_t i ) const                 { return i < kLevelCount ? aLevels[i] : oNoLevel; }
    bool        IsPlaybackFinished( uint8_t i ) const               { return (GetLevel(i).iFlags & kLevelPlaybackFinished) != 0; }
    bool        DoPlaybackIgnoreNotAnimatedChannels( uint8_t i ) const { return (GetLevel(i).iFlags & kLevelIgnoreNotAnimatedChannels) != 0; }
    bool        DoPlaybackIgnoreIfCursorOutOfRange( uint8_t i ) const { return (GetLevel(i).iFlags & kLevelIgnoreIfCursorOutOfRange) != 0; }
    uint32_t    GetPlaybackMode ( uint8_t i ) const                 { return GetLevel(i).iPlaybackMode; }
    uint32_t    GetBlendMode    ( uint8_t i ) const                 { return GetLevel(i).iBlendMode; }
    uint32_t    GetCurrentClip  ( uint8_t i ) const                 { return GetLevel(i).iCurrentClip; }
    float       GetPlaybackCursor( uint8_t i ) const                { return GetLevel(i).fCursor; }
    float       GetPlaybackSpeed( uint8_t i ) const                 { return GetLevel(i).fSpeed; }
    float       GetPlaybackLevel( uint8_t i ) const                 { return GetLevel(i).fLevel; }
    uint32_t    GetPlaybackKeyFrameBegin( uint8_t i ) const         { return GetLevel(i).iKeyFrameBegin; }
    uint32_t    GetPlaybackKeyFrameEnd( uint8_t i ) const           { return GetLevel(i).iKeyFrameEnd; }
    float       GetSkeletonScale( uint8_t i ) const                 { return GetLevel(i).fSkeletonScale; }

    // Behaviour the object calls
    bool        RunOneFrame     ( float fTime, const Object *pCamera, bool bForce );// advances the animation
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its clips
    bool        Reinit          ( );
    bool        Copy            ( const AnimController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    friend struct AnimControllerTestAccess;
    bool        Has             ( uint32_t i ) const                { return (iFlags & i) != 0; }
    void        SetFlag         ( uint32_t i, bool b )              { iFlags = b ? (iFlags | i) : (iFlags & ~i); }

    static const Level oNoLevel;

    Object     *pObject         = nullptr;
    AnimBank   *pAnimBank       = nullptr;                          // counted
    uint32_t    iFlags          = kFlagPlaybackEnabled;
    uint32_t    iPendingUpdate  = 0;
    Level       aLevels[kLevelCount];
    uint32_t    iObjectChannelID = 0;
    String      sObjectChannelName;
    float       fTimeSinceLastUpdate = 9999.0f;
    float       fMinUpdateInterval = 0.0f;
    float       fMaxUpdateInterval = 0.1f;
    float       fMinUpdateIntervalScreenSize = 0.0f;
    float       fMaxUpdateIntervalScreenSize = 0.0f;
};

}} // namespace Corvane::EngineCore
