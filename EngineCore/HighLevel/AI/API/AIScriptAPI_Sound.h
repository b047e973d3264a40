#pragma once
// Package "sound": the sounds of an object's sound controller, by their index in its bank, and the
// controller's distance attenuation ("spatialization").
//
// The operations take the object resolved (null: a handle that did not resolve); nothing happens
// without a sound controller. Sound functions also need a bank: setters an index below the bank's
// ID limit, getters one below the controller's slot count; otherwise getters give their defaults.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class SoundController;
class String;

class AIScriptAPI_Sound : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Sound)

    static SoundController *GetController( const Object *p );              // null without one
    static SoundController *GetSettable ( const Object *p, uint32_t iID );  // with a bank covering the ID
    static SoundController *GetReadable ( const Object *p, uint32_t iID );  // with a bank and a slot for the ID

    static void         Play            ( Object *p, uint32_t iID, float fVolume, bool bLoop, float fPriority );
    static void         PlaySound       ( Object *p, uint32_t iID )         { Play(p, iID, 1.0f, false, 1.0f); }
    static void         Pause           ( Object *p, uint32_t iID );
    static void         Resume          ( Object *p, uint32_t iID );
    static void         Stop            ( Object *p, uint32_t iID );
    static void         SetVolume       ( Object *p, uint32_t iID, float f );
    static void         SetPitch        ( Object *p, uint32_t iID, float f );
    static bool         IsPlaying       ( const Object *p, uint32_t iID );
    static bool         IsPaused        ( const Object *p, uint32_t iID );
    static float        GetPlaybackProgress( const Object *p, uint32_t iID );
    static void         SetPlaybackProgress( Object *p, uint32_t iID, float f );
    static const String *GetName        ( const Object *p, uint32_t iID );  // null: "" for the script
    static void         EnableSpatialization( Object *p, bool b );
    static bool         IsSpatializationEnabled( const Object *p );
    static void         SetSpatializationRolloffFactor( Object *p, float f );
    static float        GetSpatializationRolloffFactor( const Object *p );
    static void         SetSpatializationReferenceDistance( Object *p, float f );
    static float        GetSpatializationReferenceDistance( const Object *p );
};

}} // namespace Corvane::EngineCore
