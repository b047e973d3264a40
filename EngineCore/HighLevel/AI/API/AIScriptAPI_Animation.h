#pragma once
// Package "animation": the animation controller of an object: the clip, speed, level, key-frame
// range, mode and cursor of each of its eight blend layers, the object channel and its tracks, and
// the clips of the controller's animation bank.
//
// Each function's work is a static operation below on a resolved object (null: no object); the
// Lua binding and the native callbacks only read arguments, call it and push results. Without a
// controller the setters do nothing and the getters give their defaults (0, 1 for the skeleton
// scale, false, ""). A layer of 8 or more is outside the controller: setters ignore it, getters
// give their default. Modes, blend modes and track types are the low byte the script gave.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;

class AIScriptAPI_Animation : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Animation)

    // Layers
    static void         SetCurrentClip          ( Object *p, uint8_t iLayer, uint32_t iClip );
    static uint32_t     GetCurrentClip          ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackSpeed        ( Object *p, uint8_t iLayer, float f );
    static float        GetPlaybackSpeed        ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackLevel        ( Object *p, uint8_t iLayer, float f );     // kept within [0, 1]
    static float        GetPlaybackLevel        ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackKeyFrameBegin( Object *p, uint8_t iLayer, uint32_t i );  // raises the cursor to it
    static uint32_t     GetPlaybackKeyFrameBegin( const Object *p, uint8_t iLayer );
    static void         SetPlaybackKeyFrameEnd  ( Object *p, uint8_t iLayer, uint32_t i );  // lowers the cursor to it
    static uint32_t     GetPlaybackKeyFrameEnd  ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackMode         ( Object *p, uint8_t iLayer, uint8_t iMode );
    static uint32_t     GetPlaybackMode         ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackBlendMode    ( Object *p, uint8_t iLayer, uint8_t iMode );
    static uint32_t     GetPlaybackBlendMode    ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackCursor       ( Object *p, uint8_t iLayer, float f );     // not clamped to the range
    static float        GetPlaybackCursor       ( const Object *p, uint8_t iLayer );
    static void         MatchPlaybackCursor     ( Object *p, uint8_t iLayer, uint8_t iOtherLayer );
    static void         SetSkeletonScale        ( Object *p, uint8_t iLayer, float f );
    static float        GetSkeletonScale        ( const Object *p, uint8_t iLayer );
    static void         SetPlaybackIgnoreNotAnimatedChannels( Object *p, uint8_t iLayer, bool b );
    static bool         GetPlaybackIgnoreNotAnimatedChannels( const Object *p, uint8_t iLayer );
    static void         SetPlaybackIgnoreIfCursorOutOfRange ( Object *p, uint8_t iLayer, bool b );
    static bool         GetPlaybackIgnoreIfCursorOutOfRange ( const Object *p, uint8_t iLayer );

    // Controller-wide settings and the object channel (track types 1 to 3)
    static void         SetObjectChannel        ( Object *p, const String &sName );        // empty: none
    static void         SetObjectChannelUseTrack( Object *p, uint8_t iTrackType, bool b );
    static bool         GetObjectChannelUseTrack( const Object *p, uint8_t iTrackType );
    static void         SetObjectChannelUseTrackIncrementalUpdates( Object *p, uint8_t iTrackType, bool b );   // translation only
    static bool         GetObjectChannelUseTrackIncrementalUpdates( const Object *p, uint8_t iTrackType );
    static void         SetObjectChannelUseTrackFullPlaybackLevels( Object *p, uint8_t iTrackType, bool b );   // translation only
    static bool         GetObjectChannelUseTrackFullPlaybackLevels( const Object *p, uint8_t iTrackType );
    static void         SetPlaybackIgnoreJointsScaleTracks( Object *p, bool b );
    static bool         GetPlaybackIgnoreJointsScaleTracks( const Object *p );
    static void         EnablePlayback          ( Object *p, bool b );

    // Clips of the controller's bank, by key 0 to 255; channels by index below the clip's count
    static uint32_t     GetClipKeyFrameRangeMin ( const Object *p, uint8_t iClip );
    static uint32_t     GetClipKeyFrameRangeMax ( const Object *p, uint8_t iClip );
    static uint32_t     GetClipChannelCount     ( const Object *p, uint8_t iClip );
    static const String &GetClipChannelName    ( const Object *p, uint8_t iClip, uint32_t iChannel );   // "" for none
    static bool         GetClipChannelHasTrack  ( const Object *p, uint8_t iClip, uint32_t iChannel, uint8_t iTrackType );
    static const String &GetClipName           ( const Object *p, uint8_t iClip );      // "" for none
};

}} // namespace Corvane::EngineCore
