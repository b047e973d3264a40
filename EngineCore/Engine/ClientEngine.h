#pragma once
// The one client object of the process behind the exported client interface: ties the Kernel to
// the services a player needs around it (network manager, download cache, client environment,
// client options, context menu), sets up the work folder and the log, turns a pack address into a
// running game and stops and releases it again. Its frame step moves through the pack states:
// 0 idle, 1 pack downloading, 2 pack from the pending reference running, 3 launched pack pending,
// 4 environment loading, 5 launched pack running. Main thread only.

#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {
class Cursor;
class GFXDevice;
class Game;
class Kernel;
}} // namespace Corvane::EngineCore

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class CacheManager;
class ClientContextMenu;
class ClientEnvironment;
class ClientOptions;
class NetworkManager;

class ClientEngine
{
public:
    enum State : int32_t
    {
        kStateIdle = 0, kStateDownloading = 1, kStatePackRunning = 2, kStateLaunchPending = 3,
        kStateEnvironmentLoading = 4, kStateLaunchedRunning = 5,
    };
    enum ClientType : int32_t { kClientTypeEmbedded = 0, kClientTypeGame = 1, kClientTypeOptions = 2, kClientTypeAbout = 3 };
    enum CursorIndex : uint32_t { kCursorArrow = 0, kCursorHand, kCursorIBeam, kCursorCross, kCursorWait, kCursorCount };

    typedef bool (*PlayOverlayMovieCallback)( const char *pMovie, void *pUserData );
    typedef void (*StopOverlayMovieCallback)( void *pUserData );

    // Lifetime
                ClientEngine            ( );
               ~ClientEngine            ( );
                ClientEngine            ( const ClientEngine & ) = delete;
    ClientEngine &operator=             ( const ClientEngine & ) = delete;

    static ClientEngine *GetInstance    ( )                         { return pInstance; }  // the exported interface's client
    static ClientEngine *pInstance;                                 // set by VLMClient_Init, cleared by VLMClient_Shutdown

    void        SetWorkFolder           ( const char *pFolder );    // a copy; none when empty
    bool        Init                    ( );
    void        Shutdown                ( );

    // Packs and the game
    bool        StartPendingPack        ( );
    // bChecked: a local pack that a game launched, whose reference holds the path its check
    // resolved; it and its further parts beside it are opened as they are, without following links
    bool        LoadPack                ( const String &sReference, bool bChecked = false );
    bool        StopGame                ( bool bReset );            // always true
    bool        RunOneFrame             ( );
    bool        GetPackDownload         ( uint32_t &iReceived, uint32_t &iExpected );   // true while the awaited pack downloads (connected)
    bool        UpdateCursor            ( );                        // true when it set a cursor or its visibility
    void        HandleRightButton       ( );                        // a host's right click: leave full screen or open the menu
    void        PublishOptionVariables  ( );                        // "VLMOption." variables of the default player
    void        HandleOptionVariables   ( );                        // the two triggers

    // The host's pack request (start-up form or direct form)
    void        LoadPackFromHost        ( const char *pStartupPack, const char *pDataPack, const char *pConfig );
    static String BuildStartupDocument  ( const char *pDataPack, const char *pConfig );   // XML-escaped values
    static uint32_t MapClientTypeToKernel( int32_t iEngineType, uint32_t iKernelType );  // 1 -> 0, 0 -> 1, others keep

    // Display, sound and download settings
    EngineCore::GFXDevice *CreateGraphicsDevice( void *pWindow );
    EngineCore::GFXDevice *StartGraphicsDevice( int32_t iAALevel, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                            int32_t iShadowLevel, int32_t iPostRELevel, void *pWindow );
    void        ApplyDisplaySettings    ( );
    bool        SetFullscreen           ( bool bFullscreen );
    void        ToggleFullscreen        ( );
    void        SetScreenOrientation    ( uint32_t iOrientation );
    void        ApplyVolumes            ( );
    void        ApplyCacheOptions       ( );
    void        ApplyStoredGameOptions  ( );
    void        LoadCursors             ( );
    static bool IsNullDeviceRequested   ( );                        // VLM_GFX_NULL=1

    // Hooks installed in the game and the Kernel, the engine as user data
    static void OnGameQuit              ( EngineCore::Game *pGame, void *pEngine );
    static bool OnPlayOverlayMovie      ( EngineCore::Game *pGame, const String &sMovie, void *pEngine );
    static void OnStopOverlayMovie      ( EngineCore::Game *pGame, void *pEngine );
    static void OnGameOptionChanged     ( EngineCore::Game *pGame, uint32_t iOption, uint32_t iValue, void *pEngine );
    static bool OnPackLaunch            ( const String &sPack, const String &sEnvironment, void *pEngine );

    // Fields
    int32_t                 iState                  = kStateIdle;
    String                  sLaunchedPack;
    String                  sLaunchedEnvironment;
    bool                    bLaunchedByGame         = false;        // the launched references came through the Kernel's hook
    EngineCore::Kernel     *pKernel                 = nullptr;
    EngineCore::Game       *pGame                   = nullptr;      // one reference
    NetworkManager         *pNetworkManager         = nullptr;      // owned
    ClientEnvironment      *pClientEnvironment      = nullptr;      // owned
    CacheManager           *pCacheManager           = nullptr;      // owned
    ClientOptions          *pOptions                = nullptr;      // owned
    ClientContextMenu      *pContextMenu            = nullptr;      // owned
    void                   *pInputContainer         = nullptr;      // a platform window
    void                   *pGraphicContainer       = nullptr;
    int32_t                 aInputRect[4]           = { 0, 0, 0, 0 };   // left, top, right, bottom
    String                  sPendingPack;
    String                  sStartupDocument;
    String                  sMenuLabels;
    String                  sFailure;                               // why a failed download or load stopped the client
    char                   *pWorkFolder             = nullptr;      // owned copy
    bool                    bStopRequested          = false;
    bool                    bGameEnded              = false;
    bool                    bStartPending           = true;
    bool                    bContextMenuEnabled     = true;
    int32_t                 iClientType             = kClientTypeGame;
    int32_t                 iRenderFailures         = 0;
    PlayOverlayMovieCallback pPlayOverlayMovie      = nullptr;
    void                   *pPlayOverlayMovieUserData = nullptr;
    StopOverlayMovieCallback pStopOverlayMovie      = nullptr;
    void                   *pStopOverlayMovieUserData = nullptr;
    bool                    bCursorWanted           = true;
    bool                    bCursorShown            = true;
    EngineCore::Cursor     *aCursors[kCursorCount]  = { };          // owned
    EngineCore::Timer       oStartTimer;

private:
    bool        SwitchDisplay           ( bool bFullscreen );       // the device to the record's full-screen or window state
    void        SetRotationFromOrientation( );
    void        EnableShadows           ( );
    void        FreeCursors             ( );
    void        SelectCursor            ( uint32_t iIndex );
    void        PollOptionsTool         ( );
    String      PluginFolderFor         ( const String &sLocalFile ) const;
    void        TakeLaunch              ( const String &sPack, const String &sEnvironment, bool bByGame );
    void        RequestLaunchedPack     ( );                        // a network address into the cache, once
    bool        FailLoad                ( const String &sWhy );     // stop requested; always false
    const String &AwaitedPack           ( ) const;                  // the reference of state 1 or 3, else empty
};

}} // namespace Corvane::ClientCore
