#pragma once
// One loaded application: its users, runtime objects, referenced scenes, options, AI message queue
// and Lua state. Games are made by the GameFactory and destroyed by their last Release.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIStack;
class Buffer;
class GameFactory;
class GamePlayer;
class MessageManager;
class Object;
class Scene;

class Game : public RefCounter
{
public:
    static constexpr uint32_t kOptionCount = 64;

    // A scene the game holds a reference to, keyed by its identifier
    struct SceneRef
    {
        Scene      *pScene      = nullptr;                          // one reference
        uint32_t    iFlags      = 0;                                // bit 0 external, bit 1 runtime
    };

    static constexpr uint8_t kFlagModified          = 0x01;         // since the last load or save
    static constexpr uint8_t kFlagUseAverageFrameTime = 0x02;

    // Host callbacks; the user data comes back as the last argument
    typedef void (*PlayerSceneChangedCallback)      ( GamePlayer *pPlayer, void *pUserData );
    typedef bool (*PlayerEnvironmentCallback)       ( GamePlayer *pPlayer, const String &sName, void *pUserData );
    typedef bool (*PlayerEnvironmentFindCallback)   ( GamePlayer *pPlayer, Array<String, 0> &aNames, void *pUserData );
    typedef bool (*PlayerEnvironmentVariableCallback)( GamePlayer *pPlayer, const String &sEnvironment, const String &sVariable, void *pUserData );
    typedef bool (*PlayerFileSaveCallback)          ( GamePlayer *pPlayer, const String &sFileName, const Buffer &oContents, void *pUserData );
    typedef void (*StopCallback)                    ( Game *pGame, void *pUserData );
    typedef bool (*PlayOverlayExternalMovieCallback)( Game *pGame, const String &sMovie, void *pUserData );
    typedef void (*StopOverlayExternalMovieCallback)( Game *pGame, void *pUserData );
    typedef void (*OptionCallback)                  ( Game *pGame, uint32_t iOption, uint32_t iValue, void *pUserData );

    // References and identity
    void        Release         ( ) override;                       // destroyed when the last one goes
    static GameFactory *GetFactory( );
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const String &s )                 { sName = s; SetModified(true); }
    uint32_t    GetNetworkID    ( ) const                           { return iNetworkID; }
    void        SetNetworkID    ( uint32_t i )                      { iNetworkID = i; SetModified(true); }
    String      GetGUID         ( ) const;                          // MD5 hex of the decimal network ID
    const String &GetProductID  ( ) const                           { return sProductID; }
    void        SetProductID    ( const String &s )                 { sProductID = s; SetModified(true); }
    const String &GetProductName( ) const                           { return sProductName.IsEmpty() ? sName : sProductName; }
    void        SetProductName  ( const String &s )                 { sProductName = s; }
    uint8_t     GetParentalLevel( ) const                           { return iParentalLevel; }
    void        SetParentalLevel( uint8_t i )                       { iParentalLevel = i; SetModified(true); }
    bool        HasBeenModified ( ) const                           { return (iFlags & kFlagModified) != 0; }
    void        SetModified     ( bool b )                          { iFlags = uint8_t(b ? (iFlags | kFlagModified) : (iFlags & ~kFlagModified)); }

    // Pack the game came from
    void        SetPackPath     ( const String &sPath );            // "/" separators; the directory follows
    const String &GetPackPath   ( ) const                           { return sPackPath; }
    const String &GetPackDirectory( ) const                         { return sPackDirectory; }
    const String &GetNativePluginsDirectory( ) const                { return sNativePluginsDirectory; }

    // Lookups
    Object     *GetObjectA      ( uint32_t iObjectID, uint32_t iSceneID ) const; // scene 0: runtime objects
    GamePlayer *GetPlayer       ( uint32_t iUserID ) const;         // null when absent
    GamePlayer *GetDefaultPlayer( ) const                           { return GetPlayer(iDefaultPlayerID); }
    uint32_t    GetDefaultPlayerID( ) const                         { return iDefaultPlayerID; }
    uint32_t    GetOption       ( uint32_t iOption ) const          { return iOption < kOptionCount ? aOptions[iOption] : 0; }
    AIStack    *GetAIStack      ( ) const                           { return pAIStack; }
    MessageManager *GetMessageManager( ) const                      { return pMessageManager; }

    // Host callback setters (a null function empties the callback)
    void        SetPlayerSceneChangedCallback           ( PlayerSceneChangedCallback p, void *pData )       { oPlayerSceneChanged.Set(p, pData); }
    PlayerSceneChangedCallback GetPlayerSceneChangedCallback( ) const                                       { return oPlayerSceneChanged.pFunction; }
    void       *GetPlayerSceneChangedCallbackOwner      ( ) const                                           { return oPlayerSceneChanged.pUserData; }
    void        SetPlayerEnvironmentSaveCallback        ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentSave.Set(p, pData); }
    void        SetPlayerEnvironmentLoadCallback        ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentLoad.Set(p, pData); }
    void        SetPlayerEnvironmentExistsCallback      ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentExists.Set(p, pData); }
    void        SetPlayerEnvironmentDeleteCallback      ( PlayerEnvironmentCallback p, void *pData )        { oPlayerEnvironmentDelete.Set(p, pData); }
    void        SetPlayerEnvironmentFindCallback        ( PlayerEnvironmentFindCallback p, void *pData )    { oPlayerEnvironmentFind.Set(p, pData); }
    void        SetPlayerEnvironmentVariableSaveCallback( PlayerEnvironmentVariableCallback p, void *pData ) { oPlayerEnvironmentVariableSave.Set(p, pData); }
    void        SetPlayerEnvironmentVariableLoadCallback( PlayerEnvironmentVariableCallback p, void *pData ) { oPlayerEnvironmentVariableLoad.Set(p, pData); }
    void        SetPlayerFileSaveCallback               ( PlayerFileSaveCallback p, void *pData )           { oPlayerFileSave.Set(p, pData); }
    void        SetStopCallback                         ( StopCallback p, void *pData )                     { oStop.Set(p, pData); }
    void        SetPlayOverlayExternalMovieCallback     ( PlayOverlayExternalMovieCallback p, void *pData ) { oPlayOverlayExternalMovie.Set(p, pData); }
    void        SetStopOverlayExternalMovieCallback     ( StopOverlayExternalMovieCallback p, void *pData ) { oStopOverlayExternalMovie.Set(p, pData); }
    void        SetOptionCallback                       ( OptionCallback p, void *pData )                   { oOption.Set(p, pData); }

protected:
    friend class GameFactory;
    friend class Memory;

                Game            ( );
               ~Game            ( ) override;                       // releases what the game holds, leaves the factory
                Game            ( const Game & )                    = delete;
    Game       &operator=       ( const Game & )                    = delete;

    String      sName;
    MessageManager *pMessageManager = nullptr;                      // owned
    AIStack    *pAIStack        = nullptr;                          // owned
    uint32_t    iDefaultPlayerID = 0;
    IntegerHashTable<SceneRef, kMemGame>     aReferencedScenes;     // by scene identifier
    IntegerHashTable<GamePlayer *, kMemGame> aPlayers;              // by user identifier, owned
    IntegerHashTable<Object *, kMemGame>     aRuntimeObjects;       // by runtime identifier, one reference each
    uint32_t    aOptions        [kOptionCount] = { };
    String      sPackPath;
    String      sPackDirectory;
    String      sNativePluginsDirectory;                            // the work path + "Plugins/" at creation
    uint32_t    iNetworkID      = 0;
    String      sProductID;
    String      sProductName;                                       // set by the host
    uint8_t     iParentalLevel  = 0;
    uint8_t     iFlags          = 0;

    // The current-game scope: the game becomes the Kernel's current game (one reference) for the
    // length of a piece of work, and the scope's end releases it.
    void        BeginCurrentGameScope( );
    static void EndCurrentGameScope( );

    template<class F> struct Callback
    {
        F       pFunction       = nullptr;
        void   *pUserData       = nullptr;
        void    Set             ( F p, void *pData )                { pFunction = p; pUserData = pData; }
    };
    Callback<PlayerSceneChangedCallback>        oPlayerSceneChanged;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentSave;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentLoad;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentExists;
    Callback<PlayerEnvironmentCallback>         oPlayerEnvironmentDelete;
    Callback<PlayerEnvironmentFindCallback>     oPlayerEnvironmentFind;
    Callback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableSave;
    Callback<PlayerEnvironmentVariableCallback> oPlayerEnvironmentVariableLoad;
    Callback<PlayerFileSaveCallback>            oPlayerFileSave;
    Callback<StopCallback>                      oStop;
    Callback<PlayOverlayExternalMovieCallback>  oPlayOverlayExternalMovie;
    Callback<StopOverlayExternalMovieCallback>  oStopOverlayExternalMovie;
    Callback<OptionCallback>                    oOption;
};

}} // namespace Corvane::EngineCore
