#pragma once
// Package "application": the running game as a whole, its users and the current user (the game's
// default user): that user's scene and its preloading, AI variables, cameras and viewport,
// environment; the game's frame timing, options, overlay movie, audio listener, native plug-ins,
// restart and quit.
//
// Each operation works on plain values and finds the game and the current user itself; without a
// game or a current user it does nothing and gives the defaults noted beside it.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariable;
class Game;
class GamePlayer;
class Object;
class Scene;
class String;
template <typename T, unsigned char C> class Array;

class AIScriptAPI_Application : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Application)

    static Game        *GetGame         ( );                        // the kernel's current game, or null
    static GamePlayer  *GetCurrentUser  ( );                        // the game's default user, or null

    // Game and users
    static String       GetGameName     ( );                        // "" without a game
    static String       GetGameIdentifier( );                       // "" without a game
    static String       GetPackDirectory( );                        // "/" separators, no trailing "/"
    static void         FlushAIEvents   ( );
    static uint32_t     GetUserCount    ( );
    static GamePlayer  *GetUserAt       ( uint32_t i );             // ascending identifiers
    static GamePlayer  *GetUser         ( uint32_t iID );
    static GamePlayer  *CreateUser      ( );
    static bool         DestroyUser     ( GamePlayer *p );          // false: refused (distant, current or running)
    static Scene       *GetCurrentUserScene( );
    static String       GetCurrentUserSceneName( );                 // "" without a scene
    static bool         SetCurrentUserScene( const String &sName, const String *pStreamingURL );  // null: no URL given
    static Object      *GetCurrentUserSceneTaggedObject( const String &sTag );
    static AIVariable  *GetCurrentUserAIVariable( const String &sModel, const String &sVariable );  // null: none
    static const char  *GetCurrentUserAIState( const String &sModel );  // "" for none
    static Object      *GetCurrentUserMainObject( );
    static Object      *GetCurrentUserMainCamera( );
    static void         Restart         ( );                        // at the next frame
    static void         Quit            ( );

    // Preloading, models and resources
    static uint8_t      ClampFilesPerFrame( bool bGiven, float f );     // 1 to 255: above 1 truncated, else 1
    static bool         StartCurrentUserScenePreloading( const String &sName, const Array<String, 0> &aModels, uint8_t iFilesPerFrame );
    // The models: the text elements of the table (null: none), each once, in table order
    static bool         StartCurrentUserScenePreloading( const String &sName, const Array<AIVariable, 0> *pModels, uint8_t iFilesPerFrame );
    static float        GetCurrentUserScenePreloadingStatus( );     // -1 without preloading
    static void         ForceModelToStayLoaded( const String &sName, bool bForce );
    static void         ForceResourceToStayLoaded( const String &sName, uint32_t iType, bool bForce );  // types above 255 ignored
    static bool         IsModelLoaded   ( const String &sName );
    static bool         IsResourceLoaded( const String &sName, uint32_t iType );
    static bool         IsModelReferenced( const String &sName );
    static bool         IsResourceReferenced( const String &sName, uint32_t iType );
    static uint32_t     GetLoadedResourceCount( uint32_t iType );   // 0 outside 1 to 24
    static uint32_t     GetLoadedModelCount( );

    // Camera and viewport
    static Object      *GetCurrentUserActiveCamera( );              // the main camera without an active one
    static void         SetCurrentUserActiveCamera( Object *p );    // cameras only
    static void         ResetCurrentUserActiveCamera( );
    static float        GetCurrentUserViewportAspectRatio( );       // 1 without a device or a size
    static bool         GetCurrentUserViewportSize( float &fWidth, float &fHeight );  // false: no device or target
    static bool         SaveCurrentUserViewport( const String &sName, bool bToTexture, uint32_t iWidth, uint32_t iHeight );

    // Frame time: the readings (defaults 0, 0, 0 and 1 without a game) and the settings, which the
    // game clamps (minimum at least 0.0001, maximum at most 1, total and factor at least 0)
    enum FrameTime { kLastFrameTime, kAverageFrameTime, kTotalFrameTime, kFrameTimeFactor, kMinFrameTime, kMaxFrameTime };
    static float        GetFrameTime    ( FrameTime e );            // the first four
    static void         SetFrameTime    ( FrameTime e, float f );   // total, factor, minimum, maximum
    static void         ResetAverageFrameTime( uint32_t iSampleCount );
    static void         SetUseAverageFrameTime( bool b );
    static bool         GetUseAverageFrameTime( );

    // Environment
    static uint32_t     GetCurrentUserEnvironmentVariableCount( );
    static String       GetCurrentUserEnvironmentVariableNameAt( uint32_t i );   // "" past the count
    static bool         SetCurrentUserEnvironmentVariable( const String &sName, int iKind, bool b, float f, const String &s );
    static const AIVariable *GetCurrentUserEnvironmentVariable( const String &sName );  // numbers, texts and booleans; null otherwise
    static void         UnsetCurrentUserEnvironmentVariable( const String &sName );  // "*" patterns, case-sensitive
    static void         ClearCurrentUserEnvironment( );
    static bool         SaveCurrentUserEnvironment( );
    static bool         LoadCurrentUserEnvironment( const String &sName );
    enum EnvironmentText { kEnvironmentName, kEnvironmentTitle, kEnvironmentDescription };
    static void         SetCurrentUserEnvironmentText( EnvironmentText e, const String &s );
    static String       GetCurrentUserEnvironmentName( );           // "" without a user
    static uint16_t     GetCurrentUserEnvironmentVariableStatus( const String &sName );  // 1 unknown
    static void         SaveCurrentUserEnvironmentVariable( const String &sName );
    static void         LoadCurrentUserEnvironmentVariable( const String &sName );
    static void         SetCurrentUserEnvironmentURL( const String &sURL );         // kept in the Kernel's network state
    static String       GetCurrentUserEnvironmentURL( );
    static bool         CheckCurrentUserEnvironmentLocalStorage( ); // the storage checks always pass
    static void         CloseCurrentUserEnvironmentLocalStorageDevice( );

    // Options: the raw entry a script value becomes, and the number an entry reads as. Scripts
    // read option 10 signed, native callbacks unsigned like every other integer option
    static uint32_t     OptionEntryFromNumber( uint32_t iOption, double d );
    static double       NumberFromOptionEntry( uint32_t iOption, uint32_t iEntry, bool bAllUnsigned = false );
    static void         SetOption       ( uint32_t iOption, double d ); // ignored outside 0 to 63
    static double       GetOption       ( uint32_t iOption, bool bAllUnsigned = false );  // 0 outside 0 to 63

    // Overlay movies, listener and plug-ins
    static bool         PlayOverlayMovie( const String &sName, bool bExternal );
    static void         StopOverlayMovie( );
    static bool         IsOverlayMoviePlaying( );
    static void         SetAudioListenerObject( Object *p );        // null clears it
    static Object      *GetAudioListenerObject( );
    static bool         IsPluginRegistered( const String &sName );
    static bool         RegisterNativePlugin( const String &sPath );
};

}} // namespace Corvane::EngineCore
