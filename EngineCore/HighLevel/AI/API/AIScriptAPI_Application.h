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
    static String       GetPackDirectory( );                        // "/" separators, no trailing "/"
    static void         FlushAIEvents   ( );
    static uint32_t     GetUserCount    ( );
    static GamePlayer  *GetUserAt       ( uint32_t i );             // ascending identifiers
    static GamePlayer  *GetUser         ( uint32_t iID );
    static GamePlayer  *CreateUser      ( );
    static bool         DestroyUser     ( GamePlayer *p );          // false: refused (distant, current or running)
    static bool         SetCurrentUserScene( const String &sName, const String *pStreamingURL );  // null: no URL given
    static Object      *GetCurrentUserSceneTaggedObject( const String &sTag );
    static AIVariable  *GetCurrentUserAIVariable( const String &sModel, const String &sVariable );  // null: none
    static const char  *GetCurrentUserAIState( const String &sModel );  // "" for none

    // Preloading, models and resources
    static uint8_t      ClampFilesPerFrame( bool bGiven, float f );     // 1 to 255: above 1 truncated, else 1
    static bool         StartCurrentUserScenePreloading( const String &sName, const Array<String, 0> &aModels, uint8_t iFilesPerFrame );
    static float        GetCurrentUserScenePreloadingStatus( );     // -1 without preloading
    static bool         IsResourceLoaded( const String &sName, uint32_t iType );
    static bool         IsModelReferenced( const String &sName );
    static bool         IsResourceReferenced( const String &sName, uint32_t iType );
    static uint32_t     GetLoadedResourceCount( uint32_t iType );   // 0 outside 1 to 24
    static uint32_t     GetLoadedModelCount( );

    // Camera and viewport
    static void         SetCurrentUserActiveCamera( Object *p );    // cameras only
    static float        GetCurrentUserViewportAspectRatio( );       // 1 without a device or a size
    static bool         GetCurrentUserViewportSize( float &fWidth, float &fHeight );  // false: no device or target
    static bool         SaveCurrentUserViewport( const String &sName, bool bToTexture, uint32_t iWidth, uint32_t iHeight );

    // Environment
    static bool         SetCurrentUserEnvironmentVariable( const String &sName, int iKind, bool b, float f, const String &s );
    static void         UnsetCurrentUserEnvironmentVariable( const String &sName );  // "*" patterns, case-sensitive
    static uint16_t     GetCurrentUserEnvironmentVariableStatus( const String &sName );  // 1 unknown

    // Options: the raw entry a script value becomes, and the number an entry reads as
    static uint32_t     OptionEntryFromNumber( uint32_t iOption, double d );
    static double       NumberFromOptionEntry( uint32_t iOption, uint32_t iEntry );
    static void         SetOption       ( uint32_t iOption, double d ); // ignored outside 0 to 63
    static double       GetOption       ( uint32_t iOption );           // 0 outside 0 to 63

    // Overlay movies and listener
    static bool         PlayOverlayMovie( const String &sName, bool bExternal );
    static void         SetAudioListenerObject( Object *p );        // null clears it
};

}} // namespace Corvane::EngineCore
