#pragma once
// Package "user": users (one GamePlayer each): identity, AI events, the local sound source, the
// main camera and object, the AI models and variables of the user's AI controller, the view
// (viewport, clear mode, rendering, priority, display), the active camera, the scene and its
// preloading, and the user's environment.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: users come resolved (null: a handle that did not resolve to a user entry, which every
// operation takes). Functions that serve local users only take a distant user as null.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Array.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariable;
class GamePlayer;
class Object;
class Scene;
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

    // View (local users only): negative or NaN viewport sizes refused, the viewport kept; the
    // bytes as given; a change of priority or display rebuilds the game's local user list
    static void         SetDisplay      ( GamePlayer *p, uint8_t i );
    static bool         SetViewport     ( GamePlayer *p, float fLeft, float fBottom, float fWidth, float fHeight );
    static void         GetViewport     ( GamePlayer *p, float (&aOut)[4] );    // zeros: none
    static void         SetClearMode    ( GamePlayer *p, uint8_t i );
    static uint8_t      GetClearMode    ( const GamePlayer *p );
    static void         EnableRendering ( GamePlayer *p, bool b );
    static bool         IsRenderingEnabled( const GamePlayer *p );
    static void         SetRenderPriority( GamePlayer *p, uint8_t i );
    static uint8_t      GetRenderPriority( const GamePlayer *p );

    // Camera and scene
    static Object      *GetActiveCamera ( const GamePlayer *p );                // the main camera without an active one
    static bool         SetActiveCamera ( GamePlayer *p, Object *pCamera );     // false: no camera attribute
    static Scene       *GetScene        ( const GamePlayer *p );                // by the user's scene ID
    // Any user (a distant one keeps its scene); pURL: the terrain's data URL when given and the
    // URI check passes. Gives the user's scene afterwards
    static Scene       *SetScene        ( GamePlayer *p, const char *pName, const char *pURL );
    // Preloading (local users only): the text elements of the table, each once; files per frame
    // from FilesPerFrame (1..255, truncated)
    static uint8_t      FilesPerFrame   ( float f );
    static void         CollectModelNames( const Array<AIVariable, 0> *pModels, Array<String, 0> &aNames );  // texts, each once
    static bool         StartScenePreloading( GamePlayer *p, const char *pName, const Array<AIVariable, 0> *pModels, uint8_t iFilesPerFrame );
    static float        GetScenePreloadingStatus( const GamePlayer *p );        // -1: none

    // Environment (local users only). The value kinds of SetEnvironmentVariable are those of
    // ScriptAPICall::LuaArgumentKind; other kinds warn and leave a new variable nil
    static bool         ClearEnvironment( GamePlayer *p );
    static bool         SaveEnvironment ( GamePlayer *p, bool bFailIfExists );
    static bool         LoadEnvironment ( GamePlayer *p, const String &sName );
    static bool         DeleteEnvironment( GamePlayer *p, const String &sName );
    static uint32_t     GetEnvironmentStatus( const GamePlayer *p );            // 1 unresolved
    static int32_t      GetEnvironmentSaveResult( const GamePlayer *p );
    static int32_t      GetEnvironmentLoadResult( const GamePlayer *p );
    static int32_t      GetEnvironmentDeleteResult( const GamePlayer *p );
    static bool         SetEnvironmentName( GamePlayer *p, const String &s );
    static bool         SetEnvironmentTitle( GamePlayer *p, const String &s );
    static bool         SetEnvironmentDescription( GamePlayer *p, const String &s );
    static const String *GetEnvironmentName( const GamePlayer *p );            // null: unresolved
    static const String *GetEnvironmentTitle( const GamePlayer *p );
    static const String *GetEnvironmentDescription( const GamePlayer *p );
    static uint32_t     GetEnvironmentVariableCount( const GamePlayer *p );
    static const String *GetEnvironmentVariableNameAt( const GamePlayer *p, uint32_t i );   // null: none
    static bool         SetEnvironmentVariable( GamePlayer *p, const String &sName, int iKind, bool b, float f, const String &s, const char *pWarning );
    static const AIVariable *GetEnvironmentVariable( GamePlayer *p, const String &sName );   // null: none
    static bool         UnsetEnvironmentVariable( GamePlayer *p, const String &sName );        // "*" patterns, case-sensitive
    static bool         SaveEnvironmentVariable( GamePlayer *p, const String &sName );
    static bool         LoadEnvironmentVariable( GamePlayer *p, const String &sName );
    static uint16_t     GetEnvironmentVariableStatus( const GamePlayer *p, const String &sName );  // 1 unresolved or missing
    // The system user identifier holds the float's 32 bits unconverted (native callbacks only)
    static void         SetEnvironmentSystemUserID( GamePlayer *p, float f );
    static float        GetEnvironmentSystemUserID( const GamePlayer *p );      // 0 unresolved
};

}} // namespace Corvane::EngineCore
