#pragma once
// The client's options record: the user's display, sound, log and cache choices read from
// "VLMClient.cfg", the values the host sets through the exported option entries, the display modes
// and desktop size found at start, and the game options the host sets before a game exists. The
// client engine owns it; the display operations, the options screen and the window menu read and
// write its fields directly.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class ClientEngine;

class ClientOptions
{
public:
    static constexpr uint32_t kStickyKeysFlags = 506;               // the accessibility value the client wants

    // Lifetime
                ClientOptions           ( );
               ~ClientOptions           ( );                        // closes the log file it opened
                ClientOptions           ( const ClientOptions & ) = delete;
    ClientOptions &operator=            ( const ClientOptions & ) = delete;

    // Start-up and reading "VLMClient.cfg" (an empty path reads the configuration path)
    void        EnumerateDisplayModes   ( );                        // client texts, display modes, desktop size
    bool        Load                    ( const String &sPath );    // false only when nothing was read from the configuration path
    void        ForwardExtraKeys        ( const String &sPath );    // keys the client and the shell do not use, to the Kernel

    // Game options stored for games to come (ascending ids)
    void        SetGameOption           ( uint32_t iId, uint32_t iValue );
    bool        GetGameOption           ( uint32_t iId, uint32_t &iValue ) const;   // false when absent

    // Full-screen request, also recorded in the Kernel's game
    void        SetFullscreen           ( bool bFullscreen );
    void        SetClearColor           ( uint8_t r, uint8_t g, uint8_t b );        // alpha kept

    // Derived values
    bool        IsFullscreen            ( ) const                   { return bFullscreenAllowed && bFullscreenRequested; }
    uint16_t    GetFullscreenWidth      ( ) const;                  // the desktop width unless a smaller width is set
    uint16_t    GetFullscreenHeight     ( ) const;
    int32_t     GetEffectiveRenderLevel ( ) const;
    int32_t     GetEffectiveAALevel     ( ) const;                  // logs when the application needs depth-based effects
    int32_t     GetEffectiveShadowLevel ( ) const                   { return iShadowLevel != 0 ? int32_t(iShadowLevel) : int32_t(iAppShadowLevel); }
    int32_t     GetEffectivePostRELevel ( ) const                   { return iPostRELevel != 0 ? int32_t(iPostRELevel) : int32_t(iAppPostRELevel); }
    int32_t     GetEffectiveReflectLevel( ) const                   { return iReflectLevel != 0 ? int32_t(iReflectLevel) : int32_t(iAppReflectLevel); }

    // Fields
    ClientEngine       *pOwner                  = nullptr;
    uint16_t            iWindowX                = 0;                // windowed render target (host option kinds 1, 2, 4, 8)
    uint16_t            iWindowY                = 0;
    uint16_t            iWindowWidth            = 0;
    uint16_t            iWindowHeight           = 0;
    uint16_t            iFullscreenWidth        = 0;                // "ResWidth"; 0: the desktop size
    uint16_t            iFullscreenHeight       = 0;                // "ResHeight"
    uint32_t            iScreenOrientation      = 0;                // 0, -90, 180, 90 degrees
    bool                bFullscreenRequested    = false;
    bool                bFullscreenAllowed      = true;             // host option kind 16
    bool                bForcedFailSafe         = false;            // host option kind 32: a render level above 1 counts as 1
    bool                bFailSafeInEffect       = false;            // the render level counts as 0
    int32_t             iRenderLevel            = 2;                // "RenderLevel", 0 to 2
    uint32_t            iAALevel                = 0;                // "AALevel": 0 application, 1 none, 2 two samples, 3 four
    uint32_t            iShadowLevel            = 0;                // "ShadowLevel": 0 application, 1 none
    uint32_t            iPostRELevel            = 0;                // "PostRELevel": 0 application, 1 none
    uint32_t            iReflectLevel           = 0;                // "ReflectLevel": 0 application, 1 none
    int16_t             iAppAALevel             = 1;                // host option kind 256; -1: depth-based effects needed
    uint32_t            iAppShadowLevel         = 0;                // host option kind 512
    uint32_t            iAppPostRELevel         = 0;                // host option kind 1024
    uint32_t            iAppReflectLevel        = 0;                // host option kind 2048
    EngineCore::GFXColor oClearColor;                               // opaque black
    EngineCore::Array<EngineCore::GFXDevice::DisplayMode, 0> aDisplayModes;   // valid full-screen modes, ascending
    uint16_t            iDesktopWidth           = 0;
    uint16_t            iDesktopHeight          = 0;
    int32_t             iMusicLevel             = 100;              // "MusicLevel", negated while muted
    int32_t             iSoundLevel             = 100;              // "SoundLevel", negated while muted
    String              sLogFilePath;                               // the work path + "VLMClient.log"
    String              sUpdatePath;                                // "UpdatePath"
    bool                bShowLog                = false;            // "ShowLog"
    FILE               *pLogFile                = nullptr;          // owned
    bool                bEmptyCacheOnQuit       = false;            // "EmptyCacheOnQuit"
    int16_t             iNetworkStreams         = 1;                // simultaneous requests and the cache reuse switch
    String              sConfigPath;                                // the "VLMClient.cfg" read by default
    EngineCore::IntegerHashTable<uint32_t, 0> oStoredGameOptions;
    uint32_t            iSavedStickyKeysFlags   = 0;                // read by Load

private:
    void        CloseLogFile            ( );
};

}} // namespace Corvane::ClientCore
