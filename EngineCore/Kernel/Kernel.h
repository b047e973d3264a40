#pragma once
// The one engine object of the process: creates, owns and destroys the engine's services, holds the
// work paths, the mode and the pack-name stack, and answers for the host's services through hooks
// the host installs. Most code reads the services as plain fields of the one instance.
//
// The instance is a static of the engine library, constructed when the library is loaded: load the
// library (or start the program that links it) on the thread that will drive the engine, since
// that thread becomes the main thread.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>
#include <mutex>

namespace VLMX { struct AIFunction; }

namespace Corvane { namespace EngineCore {

class AIInstance;
class AINativeAPI;
class AIScriptAPI;
class Buffer;
class FileManager;
class GFXDevice;
class GFXIndexBuffer;
class GFXParticleSystemUpdater;
class GFXRenderTarget;
class GFXTexture;
class GFXVertexBuffer;
class Game;
class GameFactory;
class HUDAction;
class INPDevice;
class LocationManager;
class Localization;
class MOVPlayer;
class ObjectFactory;
class ObjectModelFactory;
class Renderer;
class Resource;
class ResourceFactory;
class Scene;
class SceneFactory;
class SceneOceanUpdater;
class Script;
class ScriptAPI;
class SNDDevice;
class Timer;
class VIDDevice;

class Kernel
{
public:
    enum Mode : uint32_t { kModeAuthoring = 0, kModeClient = 1 };
    enum ClientType : uint32_t { kClientTypeStandalone = 0, kClientTypeEmbedded = 1 };
    enum FileProperty : uint32_t { kPropertyWidth = 1, kPropertyHeight = 2, kPropertySize = 6 };

    // Network state shared by the networking code and the network, server and session packages
    struct SessionInfos;
    struct ServerInfos;
    struct NetworkInfos;

    // Host hooks: the user data comes back as the last argument
    typedef void  (*CacheAddFileCallback)           ( const String &sName, const String &sURI, const String &sHeader, bool bStream, void *pUserData );
    typedef float (*CacheGetFileStatusCallback)     ( const String &sName, void *pUserData );
    typedef void  (*CacheFileCallback)              ( const String &sName, void *pUserData );
    typedef bool  (*CacheCreateFileCallback)        ( const String &sName, const Buffer &oContents, void *pUserData );
    typedef bool  (*CacheDeleteFileCallback)        ( const String &sName, void *pUserData );
    typedef bool  (*CacheSendFileCallback)          ( const String &sName, const String &sURI, void *pUserData );
    typedef void  (*CacheClearCallback)             ( void *pUserData );
    typedef bool  (*PackLaunchCallback)             ( const String &sPackURI, const String &sConfigURI, void *pUserData );
    typedef void  (*OpenURLCallback)                ( const String &sURL, const String &sTarget, void *pUserData );
    typedef void  (*NetworkPortCallback)            ( uint16_t iPort, void *pUserData );
    typedef void  (*NetworkAuthenticateCallback)    ( const String &sURL, const String &sLogin, const String &sPassword, void *pUserData );
    typedef void  (*NetworkDisconnectCallback)      ( void *pUserData );
    typedef String (*DataProfileGetUIDCallback)     ( const String &sProfileName );
    typedef void  (*RefreshEditorUICallback)        ( );
    typedef void  (*SetEditorProgressCallback)      ( float fProgress );
    typedef void  (*DebugAIScriptCallback)          ( const char *pText, AIInstance *pInstance, void *pUserData );
    typedef bool  (*BreakAIScriptCallback)          ( const char *pText, AIInstance *pInstance, void *pUserData );
    typedef bool  (*HUDActionSendMessageCallback)   ( const char *pMessage, HUDAction *pAction, void *pUserData );
    typedef bool  (*DisplayBindCallback)            ( uint8_t iDisplay, void *pUserData );

    // Lifetime
                Kernel                  ( );
               ~Kernel                  ( );                        // Shutdown first
    static Kernel *GetInstance          ( )                         { return &oTheKernel; }

    // Start-up and shutdown
    bool        Init                    ( Mode eNewMode );          // true; a second call changes nothing
    void        Shutdown                ( );                        // nothing when not initialised
    void        SetWillShutdown         ( )                         { bWillShutdown = true; }
    bool        WillShutdown            ( ) const                   { return bWillShutdown; }

    // Frame: every running game advanced and drawn
    bool        RunOneFrame             ( );                        // false when not initialised, shutting down or a game failed
    void        Render                  ( bool bSwapFirst );        // the current game, else the scene to render
    bool        GetLastRenderingError   ( ) const                   { return bLastRenderingError; }

    // Device objects rebuilt when the graphics context is lost (not owned)
    void        RegisterAsSensibleToGraphicContextLoss  ( GFXVertexBuffer *p );
    void        RegisterAsSensibleToGraphicContextLoss  ( GFXIndexBuffer *p );
    void        RegisterAsSensibleToGraphicContextLoss  ( GFXTexture *p );
    void        UnregisterAsSensibleToGraphicContextLoss( GFXVertexBuffer *p );
    void        UnregisterAsSensibleToGraphicContextLoss( GFXIndexBuffer *p );
    void        UnregisterAsSensibleToGraphicContextLoss( GFXTexture *p );
    bool        HandleGraphicContextLoss( );                        // always true

    // Mode, client type and main thread
    Mode        GetMode                 ( ) const                   { return eMode; }
    ClientType  GetClientType           ( ) const                   { return eClientType; }
    uint64_t    GetMainThreadID         ( ) const                   { return iMainThreadID; }

    // Services (null before Init and after Shutdown)
    Timer      *GetMainTimer            ( ) const                   { return pMainTimer; }
    ObjectFactory *GetObjectFactory     ( ) const                   { return pObjectFactory; }
    ObjectModelFactory *GetObjectModelFactory( ) const              { return pObjectModelFactory; }
    SceneFactory *GetSceneFactory       ( ) const                   { return pSceneFactory; }
    MOVPlayer  *GetMoviePlayer          ( ) const                   { return pMoviePlayer; }
    VIDDevice  *GetVideoDevice          ( ) const                   { return pVideoDevice; }
    GFXParticleSystemUpdater *GetParticleSystemUpdater( ) const     { return pParticleSystemUpdater; }
    SceneOceanUpdater *GetSceneOceanUpdater( ) const                { return pSceneOceanUpdater; }
    ScriptAPI  *GetAIScriptAPI          ( ) const;                  // the script API table, as its base
    AINativeAPI *GetAINativeAPI         ( ) const                   { return pAINativeAPI; }
    LocationManager *GetLocationManager ( ) const                   { return pLocationManager; }
    NetworkInfos *GetNetworkInfos       ( ) const                   { return pNetworkInfos; }
    Game       *GetCurrentGame          ( ) const                   { return pCurrentGame; }
    Renderer   *GetMainRenderer         ( );                        // made on first use once the device is initialised
    Scene      *GetSceneToRenderOnMainRenderTarget( ) const         { return pSceneToRenderOnMainRenderTarget; }

    // What the devices ask of the games
    uint32_t    GetMaxDynamicFontSize   ( ) const;                  // the current game's option; 0 without a game
    bool        LeaveFullScreenOption   ( );                        // the first game's full-screen option goes to 0; false without a game
    void        SetSceneToRenderOnMainRenderTarget( Scene *p )      { if (bInitialized) pSceneToRenderOnMainRenderTarget = p; }

    // Work paths
    void        SetWorkPath             ( const String &sPath );    // "/" appended unless it ends with a separator
    const String &GetWorkPath           ( ) const                   { return sWorkPath; }       // main thread
    void        SetAlternativeWorkPath  ( const String &sPath );
    const String &GetAlternativeWorkPath( ) const                   { return sAlternativeWorkPath; }
    // For other threads (the file manager's worker): copies taken while the main thread cannot
    // change them, as it does when a game's pack sets its work folder
    void        CopyWorkPaths           ( String &sWork, String &sAlternative ) const;
    bool        HasAlternativeWorkPath  ( ) const                   { return !sAlternativeWorkPath.IsEmpty(); }

    // Pack names of the resources being loaded, innermost last
    void        PushPackName            ( const String &sName )     { aPackNames.Add(sName); }
    void        PopPackName             ( )                         { aPackNames.RemoveLast(); }
    const String &GetPackName           ( ) const;                  // empty when the stack is empty

    // Last script error (the script and model are held with one reference each)
    void        SetLastAIErrorScriptLine( uint32_t i )              { iLastAIErrorScriptLine = i; }
    uint32_t    GetLastAIErrorScriptLine( ) const                   { return iLastAIErrorScriptLine; }
    void        SetLastAIErrorScript    ( Script *pScript );
    Script     *GetLastAIErrorScript    ( ) const                   { return pLastAIErrorScript; }
    void        SetLastAIErrorModel     ( Resource *pModel );       // the AI model resource
    Resource   *GetLastAIErrorModel     ( ) const                   { return pLastAIErrorModel; }

    // Requests the player does not act on
    void        HandleCorruptPakFile    ( )                         { }
    void        HandleNotEnoughSpace    ( uint32_t )                { }
    void        HaltAndStopAllGames     ( )                         { }
    void        HaltAndRestartAllGames  ( )                         { }

    // Host hooks
    void        SetCacheAddFileCallback             ( CacheAddFileCallback p, void *pData )         { oCacheAddFile.Set(p, pData); }
    void        SetCacheGetFileStatusCallback       ( CacheGetFileStatusCallback p, void *pData )   { oCacheGetFileStatus.Set(p, pData); }
    void        SetCachePauseFileReceiveCallback    ( CacheFileCallback p, void *pData )            { oCachePauseFileReceive.Set(p, pData); }
    void        SetCacheResumeFileReceiveCallback   ( CacheFileCallback p, void *pData )            { oCacheResumeFileReceive.Set(p, pData); }
    void        SetCacheGetFileSendStatusCallback   ( CacheGetFileStatusCallback p, void *pData )   { oCacheGetFileSendStatus.Set(p, pData); }
    void        SetCacheCreateFileCallback          ( CacheCreateFileCallback p, void *pData )      { oCacheCreateFile.Set(p, pData); }
    void        SetCacheDeleteFileCallback          ( CacheDeleteFileCallback p, void *pData )      { oCacheDeleteFile.Set(p, pData); }
    void        SetCacheSendFileCallback            ( CacheSendFileCallback p, void *pData )        { oCacheSendFile.Set(p, pData); }
    void        SetCacheClearCallback               ( CacheClearCallback p, void *pData )           { oCacheClear.Set(p, pData); }
    void        SetPackLaunchCallback               ( PackLaunchCallback p, void *pData )           { oPackLaunch.Set(p, pData); }
    void        SetOpenURLCallback                  ( OpenURLCallback p, void *pData )              { oOpenURL.Set(p, pData); }
    void        SetNetworkCreateHostCallback        ( NetworkPortCallback p, void *pData )          { oNetworkCreateHost.Set(p, pData); }
    void        SetNetworkSearchLANServerCallback   ( NetworkPortCallback p, void *pData )          { oNetworkSearchLANServer.Set(p, pData); }
    void        SetNetworkAuthenticateCallback      ( NetworkAuthenticateCallback p, void *pData )  { oNetworkAuthenticate.Set(p, pData); }
    void        SetNetworkDisconnectCallback        ( NetworkDisconnectCallback p, void *pData )    { oNetworkDisconnect.Set(p, pData); }
    void        SetDataProfileGetUIDCallback        ( DataProfileGetUIDCallback p )                 { pDataProfileGetUID = p; }
    void        SetRefreshEditorUICallback          ( RefreshEditorUICallback p )                   { pRefreshEditorUI = p; }
    void        SetSetEditorProgressCallback        ( SetEditorProgressCallback p )                 { pSetEditorProgress = p; }
    void        SetDebugAIScriptCallback            ( DebugAIScriptCallback pDebug, BreakAIScriptCallback pBreak, void *pData );
    void        SetHUDActionSendMessageCallback     ( HUDActionSendMessageCallback p, void *pData ) { oHUDActionSendMessage.Set(p, pData); }
    void        SetDisplayBindCallback              ( DisplayBindCallback p, void *pData )          { oDisplayBind.Set(p, pData); }
    RefreshEditorUICallback GetRefreshEditorUICallback( ) const     { return pRefreshEditorUI; }
    DisplayBindCallback GetDisplayBindCallback( ) const             { return oDisplayBind.pFunction; }
    void       *GetDisplayBindCallbackUserData( ) const             { return oDisplayBind.pUserData; }

    // Cache (names are "filename.ext" as scripts and loaders use them)
    static String BuildCompleteFileNameForCaching( const String &sName ); // empty when refused
    void        AddCacheFile            ( const String &sName, const String &sURI, const String &sHeader, bool bStream );
    void        PauseCacheFileReceive   ( const String &sName );
    void        ResumeCacheFileReceive  ( const String &sName );
    void        CancelCacheFileReceive  ( const String &sName );
    float       GetCacheFileStatus      ( const String &sName );    // -1: unknown
    float       GetCacheFileSendStatus  ( const String &sName );    // -1: unknown
    bool        GetCacheFileProperty    ( const String &sName, FileProperty eProperty, float &fValue ); // sizes from the texture folder's image headers
    bool        CreateCacheFile         ( const String &sName, const Buffer &oContents );
    bool        DeleteCacheFile         ( const String &sName );
    bool        SendCacheFile           ( const String &sName, const String &sURI );
    void        ClearCache              ( );

    // Packs
    void        Install                 ( const String &sPackURI );
    bool        IsInstalled             ( const String &sPackURI );
    float       GetInstallationStatus   ( const String &sPackURI );
    bool        Launch                  ( const String &sPackURI, const String &sConfigURI );

    // Other host services
    void        OpenURL                 ( const String &sURL, const String &sTarget );
    float       GetConnectionPing       ( ) const                   { return 0.0f; }
    float       GetConnectionAveragePing( ) const                   { return 0.0f; }
    void        NetworkAuthenticate     ( const String &sURL, const String &sLogin, const String &sPassword );
    void        NetworkCreateHost       ( uint16_t iPort );
    void        NetworkSearchLANServer  ( uint16_t iPort );
    void        NetworkDisconnect       ( );
    void        RefreshEditorUI         ( )                         { if (pRefreshEditorUI) pRefreshEditorUI(); }
    void        SetEditorProgress       ( float f )                 { if (pSetEditorProgress) pSetEditorProgress(f); }
    bool        IsDebugAIScriptActive   ( ) const                   { return pDebugAIScript && pBreakAIScript; }
    void        DebugAIScript           ( const char *pText, AIInstance *pInstance );
    bool        BreakAIScript           ( const char *pText, AIInstance *pInstance );
    bool        HUDActionSendMessage    ( const char *pMessage, HUDAction *pAction );

    // Client options and functions
    void        SetClientOption         ( String sKey, String sValue ); // ignored before any game; the first value stays
    const String *GetClientOption       ( const String &sKey ) const;
    bool        RegisterClientFunction  ( const String &sName, VLMX::AIFunction *pFunction ); // the first one stays
    void        UnregisterClientFunction( const String &sName )     { aClientFunctions.Remove(sName); }
    VLMX::AIFunction *GetClientFunction ( const String &sName ) const;

    // Data profiles
    void        SetCurrentDataProfileName( const String &s )        { sCurrentDataProfileName = s; }
    const String &GetCurrentDataProfileName( ) const                { return sCurrentDataProfileName; }
    void        SetStartupDataProfileName( const String &s )        { sStartupDataProfileName = s; }
    const String &GetStartupDataProfileName( ) const                { return sStartupDataProfileName; }
    String      GetCurrentDataProfileUID( ) const;
    String      GetStartupDataProfileUID( ) const;

    // Fields read directly by the rest of the engine
    bool                bInitialized            = false;
    bool                bWillShutdown           = false;
    bool                bLastRenderingError     = false;
    Mode                eMode                   = kModeClient;
    ClientType          eClientType             = kClientTypeStandalone;    // written by the client
    uint64_t            iMainThreadID           = 0;                // a thread id of the platform, full width
    Timer              *pMainTimer              = nullptr;          // owned
    ObjectFactory      *pObjectFactory          = nullptr;          // owned
    ObjectModelFactory *pObjectModelFactory     = nullptr;          // owned
    ResourceFactory    *pResourceFactory        = nullptr;          // owned
    SceneFactory       *pSceneFactory           = nullptr;          // owned
    GameFactory        *pGameFactory            = nullptr;          // owned
    GFXDevice          *pGFXDevice              = nullptr;          // owned
    INPDevice          *pINPDevice              = nullptr;          // owned
    SNDDevice          *pSNDDevice              = nullptr;          // owned
    MOVPlayer          *pMoviePlayer            = nullptr;          // owned
    VIDDevice          *pVideoDevice            = nullptr;          // owned
    GFXParticleSystemUpdater *pParticleSystemUpdater = nullptr;     // owned
    SceneOceanUpdater  *pSceneOceanUpdater      = nullptr;          // owned
    AIScriptAPI        *pAIScriptAPI            = nullptr;          // owned
    AINativeAPI        *pAINativeAPI            = nullptr;          // owned
    Game               *pCurrentGame            = nullptr;          // one reference
    Scene              *pSceneToRenderOnMainRenderTarget = nullptr; // not counted
    Renderer           *pMainRenderer           = nullptr;          // owned
    GFXRenderTarget    *pMainRenderTarget       = nullptr;          // one reference
    FileManager        *pFileManager            = nullptr;          // owned
    Localization       *pLocalization           = nullptr;          // owned
    NetworkInfos       *pNetworkInfos           = nullptr;          // owned
    LocationManager    *pLocationManager        = nullptr;          // owned
    Array<GFXTexture *, 0> aContextLossTextures;                    // not owned: every live texture
    Array<GFXVertexBuffer *, 0> aContextLossVertexBuffers;          // not owned: every live vertex buffer
    Array<GFXIndexBuffer *, 0> aContextLossIndexBuffers;            // not owned: every live index buffer

protected:
    static void         RegisterLogCategories   ( );                // names 1-9 and 116, each only when unnamed
    void                RegisterCounters        ( )                 { }
    void                RegisterTimers          ( )                 { }
    void                RegisterAllocCategories ( )                 { }
    bool                CreateMainRenderer      ( );
    void                RenderGame              ( Game &oGame, bool bSwapFirst );  // may throw through host hooks

    // Shutdown waits this long for background resource loads before it gives their references back.
    static float        fPendingLoadWaitLimit;

private:
    template<class F> struct Hook
    {
        F       pFunction   = nullptr;
        void   *pUserData   = nullptr;
        void    Set         ( F p, void *pData )                    { pFunction = p; pUserData = pData; }
    };

    void                WaitForPendingLoads     ( );
    template<class T> static void Create        ( T *&p );
    template<class T> static void Destroy       ( T *&p );

    String              sWorkPath;
    String              sAlternativeWorkPath;
    mutable std::mutex  oWorkPathLock;                          // taken to change the two paths and by other threads' copies
    String              sCurrentDataProfileName;
    String              sStartupDataProfileName;
    Array<String, 0>    aPackNames;
    uint32_t            iLastAIErrorScriptLine  = 0;
    Script             *pLastAIErrorScript      = nullptr;          // one reference
    Resource           *pLastAIErrorModel       = nullptr;          // one reference

    Hook<CacheAddFileCallback>          oCacheAddFile;
    Hook<CacheGetFileStatusCallback>    oCacheGetFileStatus;
    Hook<CacheFileCallback>             oCachePauseFileReceive;
    Hook<CacheFileCallback>             oCacheResumeFileReceive;
    Hook<CacheGetFileStatusCallback>    oCacheGetFileSendStatus;
    Hook<CacheCreateFileCallback>       oCacheCreateFile;
    Hook<CacheDeleteFileCallback>       oCacheDeleteFile;
    Hook<CacheSendFileCallback>         oCacheSendFile;
    Hook<CacheClearCallback>            oCacheClear;
    Hook<PackLaunchCallback>            oPackLaunch;
    Hook<OpenURLCallback>               oOpenURL;
    Hook<NetworkPortCallback>           oNetworkCreateHost;
    Hook<NetworkPortCallback>           oNetworkSearchLANServer;
    Hook<NetworkAuthenticateCallback>   oNetworkAuthenticate;
    Hook<NetworkDisconnectCallback>     oNetworkDisconnect;
    DataProfileGetUIDCallback           pDataProfileGetUID      = nullptr;
    RefreshEditorUICallback             pRefreshEditorUI        = nullptr;
    SetEditorProgressCallback           pSetEditorProgress      = nullptr;
    DebugAIScriptCallback               pDebugAIScript          = nullptr;
    BreakAIScriptCallback               pBreakAIScript          = nullptr;
    void                               *pDebugAIScriptUserData  = nullptr;
    Hook<HUDActionSendMessageCallback>  oHUDActionSendMessage;
    Hook<DisplayBindCallback>           oDisplayBind;

    StringHashTable<String, 0>              aClientOptions;
    StringHashTable<VLMX::AIFunction *, 0>  aClientFunctions;       // not owned

    static Kernel       oTheKernel;
};

struct Kernel::SessionInfos
{
    String      sName;
    uint32_t    iValue                  = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Kernel::SessionInfos);

namespace Corvane { namespace EngineCore {

struct Kernel::ServerInfos
{
    String      sName;
    IntegerHashTable<SessionInfos, 0> aSessions;                    // by session identifier
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Kernel::ServerInfos);

namespace Corvane { namespace EngineCore {

struct Kernel::NetworkInfos
{
    enum Status : uint32_t { kStatusIdle = 0, kStatusPending = 1, kStatusAuthenticated = 2, kStatusSearchFinished = 3 };

    IntegerHashTable<ServerInfos, 0> aServers;                      // by server identifier
    uint32_t    iStatus                 = 0;
    uint32_t    iCurrentServer          = 0;                        // 0: none
    uint32_t    iCurrentServerStatus    = 0;
    float       fCurrentPingDelay       = 0.0f;
    float       fAveragePingDelay       = 0.0f;
    uint32_t    iCurrentSession         = 0;
    uint32_t    iCurrentSessionStatus   = 0;
    String      sCurrentPlayerEnvironmentURL;
};

}} // namespace Corvane::EngineCore
