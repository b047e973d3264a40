#pragma once
// Package "user": users (one GamePlayer each): identity, AI events, the local sound source, the
// main camera and object, and the AI models and variables of the user's AI controller.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: users come resolved (null: a handle that did not resolve to a user entry, which every
// operation takes). Functions that serve local users only take a distant user as null.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariable;
class GamePlayer;
class Object;
class ScriptEventArguments;
class String;

class AIScriptAPI_User : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_User)

    static GamePlayer  *LocalOnly       ( GamePlayer *p );              // null for a distant user

    // Identity (local and distant users)
    static const char  *GetSceneName    ( const GamePlayer *p );        // "" without a named referenced scene
    static bool         IsLocal         ( const GamePlayer *p );
    static uint32_t     GetID           ( const GamePlayer *p );        // 0 unresolved

    // Events: sendEvent and postEvent reach distant users too (type 17, the model name cut after
    // its last "/" by the message manager); a NaN delay counts as 0. sendEventImmediate: local
    // users only, at most kMaxImmediateValues values, further ones dropped with one warning
    static constexpr uint32_t kMaxImmediateValues = 64;
    static void         SendEvent       ( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );
    static void         PostEvent       ( const GamePlayer *p, float fDelay, const char *pModel, const char *pEvent, const ScriptEventArguments &a );
    static void         SendEventImmediate( const GamePlayer *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );

    // Local sound source: one reference on the object; negative and NaN numbers stored as 0
    static void         SetLocalSoundSourceObject( GamePlayer *p, Object *pObject );
    static Object      *GetLocalSoundSourceObject( const GamePlayer *p );
    static void         SetLocalSoundSourceRolloffFactor( GamePlayer *p, float f );
    static float        GetLocalSoundSourceRolloffFactor( const GamePlayer *p );
    static void         SetLocalSoundSourceReferenceDistance( GamePlayer *p, float f );
    static float        GetLocalSoundSourceReferenceDistance( const GamePlayer *p );

    // Main camera and object (local users only; null: none)
    static Object      *GetMainCamera   ( const GamePlayer *p );
    static Object      *GetMainObject   ( const GamePlayer *p );

    // AI models (local users only): found by Lua name, listed and removed by resource name, added
    // by resource name completed against the running model's namespaces
    static uint32_t     GetAIModelCount ( const GamePlayer *p );
    static const String *GetAIModelNameAt( const GamePlayer *p, uint32_t i );     // null: none
    static bool         HasAIModel      ( const GamePlayer *p, const String &sModel );
    static bool         HasAIEventHandler( const GamePlayer *p, const String &sModel, const String &sHandler );
    static AIVariable  *GetAIVariable   ( const GamePlayer *p, const String &sModel, const String &sVariable );  // null: none
    static const char  *GetAIState      ( const GamePlayer *p, const String &sModel );  // null: none
    static bool         AddAIModel      ( GamePlayer *p, const String &sModel );        // true also when already run
    static void         RemoveAIModel   ( GamePlayer *p, const String &sModel );        // never a running instance
};

}} // namespace Corvane::EngineCore
