#pragma once
// Drives an object's animation from an animation bank: eight playback layers, each playing one clip
// of the bank with its own cursor, speed, weight, key-frame range, playback mode and blend mode.
// Every frame it decides whether to evaluate (throttled by the owner's size on screen), blends the
// layers onto the owner's own transform (the object channel) and onto the joints of the owner's
// skinned mesh, then advances the cursors. The object creates and destroys it.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AnimBank;
class AnimChannel;
class AnimClip;
class File;
class Object;

class AnimController
{
public:
    static constexpr uint8_t  kLayerCount = 8;

    enum PlaybackMode : uint32_t
    {
        kPlaybackModeOnce           = 0,
        kPlaybackModeOnceReversed   = 1,
        kPlaybackModeLoop           = 2,
        kPlaybackModeLoopReversed   = 3,
        kPlaybackModeLoopMirrored   = 4,
    };
    enum BlendMode : uint32_t { kPlaybackBlendModeDefault = 0, kPlaybackBlendModeAdditive = 1 };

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

    // Layer flags
    static constexpr uint8_t  kLayerMirroredForward             = 0x1;  // a mirrored loop runs forward
    static constexpr uint8_t  kLayerPlaybackFinished            = 0x2;
    static constexpr uint8_t  kLayerIgnoreNotAnimatedChannels   = 0x4;
    static constexpr uint8_t  kLayerIgnoreIfCursorOutOfRange    = 0x8;

    // One playback layer
    struct Layer
    {
        uint8_t     iFlags              = kLayerMirroredForward | kLayerIgnoreNotAnimatedChannels | kLayerIgnoreIfCursorOutOfRange;
        uint32_t    iPlaybackMode       = kPlaybackModeLoop;
        uint32_t    iBlendMode          = kPlaybackBlendModeDefault;
        uint32_t    iCurrentClip        = 0;                        // clip identifier in the bank
        float       fCursor             = 1.0f;                     // key frames
        float       fSpeed              = 60.0f;                    // key frames per second
        float       fLevel              = 0.0f;                     // blend weight in [0, 1]
        uint32_t    iKeyFrameBegin      = 0;
        uint32_t    iKeyFrameEnd        = 1;
        float       fSkeletonScale      = 1.0f;                     // multiplies animated joint translations
        Vector3     vLastObjectChannelTranslation = Vector3(0.0f, 0.0f, 0.0f);  // at the last evaluated cursor
        Vector3     vObjectChannelTranslationDelta = Vector3(0.0f, 0.0f, 0.0f); // owed from cursor wraps
    };

    // Blend keys: one per contributing layer, on the stack
    struct JointTBlendKey { float fLevel; Vector3 vTranslation; };
    struct JointRBlendKey { float fLevel; Quaternion qRotation; };
    struct JointSBlendKey { float fLevel; Vector3 vScale; };

                AnimController  ( );                                // layer 0 at full weight, playback on
               ~AnimController  ( );                                // releases the bank
                AnimController  ( const AnimController & )          = delete;
    AnimController &operator=   ( const AnimController & )          = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    Object     *GetObjectA      ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner
    AnimBank   *GetAnimBank     ( ) const                           { return pAnimBank; } // null when none
    void        SetAnimBank     ( AnimBank *p );                    // counted; layer 0 takes the first clip's range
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
    float       ComputeUpdateInterval( float fScreenSize ) const;   // from the owner's size on screen

    // Playback layers, read by index 0 to 7 (a larger index reads a layer of defaults at weight 0)
    const Layer &GetLayer       ( uint8_t i ) const                 { return i < kLayerCount ? aLayers[i] : oNoLayer; }
    bool        IsPlaybackFinished( uint8_t i ) const               { return (GetLayer(i).iFlags & kLayerPlaybackFinished) != 0; }
    bool        DoPlaybackIgnoreNotAnimatedChannels( uint8_t i ) const { return (GetLayer(i).iFlags & kLayerIgnoreNotAnimatedChannels) != 0; }
    bool        DoPlaybackIgnoreIfCursorOutOfRange( uint8_t i ) const { return (GetLayer(i).iFlags & kLayerIgnoreIfCursorOutOfRange) != 0; }
    uint32_t    GetPlaybackMode ( uint8_t i ) const                 { return GetLayer(i).iPlaybackMode; }
    uint32_t    GetBlendMode    ( uint8_t i ) const                 { return GetLayer(i).iBlendMode; }
    uint32_t    GetCurrentClip  ( uint8_t i ) const                 { return GetLayer(i).iCurrentClip; }
    float       GetPlaybackCursor( uint8_t i ) const                { return GetLayer(i).fCursor; }
    float       GetPlaybackSpeed( uint8_t i ) const                 { return GetLayer(i).fSpeed; }
    float       GetPlaybackLevel( uint8_t i ) const                 { return GetLayer(i).fLevel; }
    uint32_t    GetPlaybackKeyFrameBegin( uint8_t i ) const         { return GetLayer(i).iKeyFrameBegin; }
    uint32_t    GetPlaybackKeyFrameEnd( uint8_t i ) const           { return GetLayer(i).iKeyFrameEnd; }
    float       GetSkeletonScale( uint8_t i ) const                 { return GetLayer(i).fSkeletonScale; }

    // Layer operations: a layer above 7 changes nothing
    void        ChangeClip      ( uint8_t i, uint32_t iClipID );    // the same identifier changes nothing
    void        SetPlaybackCursor( uint8_t i, float f );            // clears the finished flag
    void        ChangePlaybackSpeed( uint8_t i, float f );
    void        ChangeBlendMode ( uint8_t i, BlendMode e );
    void        ChangeSkeletonScale( uint8_t i, float f );
    void        ChangePlaybackLevel( uint8_t i, float f );          // clamped to [0, 1]
    void        ChangePlaybackKeyFrameBegin( uint8_t i, uint32_t iFrame ); // raises the cursor to it
    void        ChangePlaybackKeyFrameEnd( uint8_t i, uint32_t iFrame );   // lowers the cursor to it
    void        ChangePlaybackMode( uint8_t i, PlaybackMode e );    // clears the finished flag
    void        ChangePlaybackIgnoreNotAnimatedChannels( uint8_t i, bool b );
    void        ChangePlaybackIgnoreIfCursorOutOfRange( uint8_t i, bool b );

    // Behaviour the object calls
    bool        RunOneFrame     ( float fTime, const Object *pCamera, bool bForce );// evaluates when due, then moves the cursors
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const;// the bank and its clips
    bool        Reinit          ( );
    bool        Copy            ( const AnimController *pSource );  // bank, object channel, flags, intervals; not the layers
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section of the object record
    bool        Save            ( File &oFile ) const;

    // Blend formulas over n keys (n >= 1; the weights are the keys' levels)
    static Vector3    ComputeFinalTranslation           ( const JointTBlendKey *pKeys, uint32_t n );  // level-weighted mean
    static Vector3    ComputeFinalTranslationFullLevels ( const JointTBlendKey *pKeys, uint32_t n );  // plain sum
    static Quaternion ComputeFinalRotation              ( const JointRBlendKey *pKeys, uint32_t n );  // sequential slerp
    static Vector3    ComputeFinalScale                 ( const JointSBlendKey *pKeys, uint32_t n );  // level-weighted mean

private:
    friend struct AnimControllerTestAccess;
    bool        Has             ( uint32_t i ) const                { return (iFlags & i) != 0; }
    void        SetFlag         ( uint32_t i, bool b )              { iFlags = b ? (iFlags | i) : (iFlags & ~i); }

    // Evaluation (after which the cursors move)
    void        UpdateCursors   ( float fTime );
    bool        RunOneFrame_Object( float fTime, bool bForce );
    bool        RunOneFrame_Joints( float fTime, bool bForce );
    uint32_t    CollectContributingLayers( const AnimClip **apClips ) const; // one past the last contributing layer

    // Object-channel translation bookkeeping (incremental mode)
    const AnimChannel *GetObjectLayerChannel( uint8_t i ) const;    // with a translation track, else null
    void        ComputeObjectLayerLastTranslationDelta( uint8_t i, float a, float b, bool bAccumulate );
    void        ResetObjectLayerLastTranslation( uint8_t i );
    void        ResetObjectLayerLastTranslationDelta( uint8_t i );

    static const Layer oNoLayer;

    Object     *pObject         = nullptr;
    AnimBank   *pAnimBank       = nullptr;                          // counted
    uint32_t    iFlags          = kFlagPlaybackEnabled;
    uint32_t    iPendingUpdate  = 0;
    Layer       aLayers[kLayerCount];
    uint32_t    iObjectChannelID = 0;
    String      sObjectChannelName;
    float       fTimeSinceLastUpdate = 9999.0f;
    float       fMinUpdateInterval = 0.0f;
    float       fMaxUpdateInterval = 0.1f;
    float       fMinUpdateIntervalScreenSize = 0.0f;
    float       fMaxUpdateIntervalScreenSize = 0.0f;
};

}} // namespace Corvane::EngineCore
