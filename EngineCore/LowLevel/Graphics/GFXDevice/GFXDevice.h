#pragma once
// The engine's one graphics device. The Kernel creates it at start-up; the application initialises
// it once the game pack is there and shuts it down at exit. It chooses a back-end (OpenGL,
// Direct3D 9, Direct3D 11 or null), creates the window render target through that back-end and turns
// every frame, resource and draw operation into the back-end's variant (suffixes _GL, _DX9, _DX11,
// _NULL). A back-end without a variant answers false or does nothing. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXRenderTarget;

class GFXDevice
{
public:
    enum Driver : uint8_t
    {
        kDriverNone         = 0,                            // before Init chose one
        kDriverOpenGL       = 1,
        kDriverDirect3D9    = 4,
        kDriverDirect3D11   = 5,
        kDriverNULL         = 12,
    };

    struct DisplayMode
    {
        uint16_t    iWidth  = 0;
        uint16_t    iHeight = 0;
        bool        operator==  ( const DisplayMode &o ) const  { return iWidth == o.iWidth && iHeight == o.iHeight; }
        bool        operator<   ( const DisplayMode &o ) const  { return iWidth != o.iWidth ? iWidth < o.iWidth : iHeight < o.iHeight; }
    };

    // Capability record, filled by the back-end at initialisation and only read afterwards
    struct Caps
    {
        int32_t     iMaxTextureSize                 = 0;    // largest 2D texture side
        uint32_t    eColorFormat24                  = 0;    // texture format of 24-bit colour
        uint32_t    eColorFormat32                  = 0;    // texture format of 32-bit colour and colour render textures
        bool        bFullScreenChangesDisplayMode   = false;
        bool        bSuspend                        = false;
    };

    // Lifetime
                        GFXDevice                   ( );
                       ~GFXDevice                   ( );            // shuts down first when still initialised
                        GFXDevice                   ( const GFXDevice & ) = delete;
    GFXDevice          &operator=                   ( const GFXDevice & ) = delete;

    bool                Init                        ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL, bool bForceNullDriver );
    Driver              DetectBestDriver            ( bool bPreferDirect3D9, bool bForceOpenGL ) const;
    bool                Shutdown                    ( );            // true at once when not initialised
    bool                IsInitialized               ( ) const       { return bInitialized; }
    bool                IsSuspended                 ( ) const       { return bSuspended; }
    void                Suspend                     ( bool b );     // only where the back-end can suspend
    bool                Reset                       ( );
    Driver              GetDriver                   ( ) const       { return eDriver; }
    const Caps         *GetCaps                     ( ) const       { return &oCaps; }

    // Frame
    bool                Swap                        ( );            // nothing while suspended
    float               GetAnimTime                 ( ) const       { return fAnimTime; }
    void                Flush                       ( bool bWait );
    GFXColor           *GetClearColor               ( )             { return &oClearColor; } // read and written by the application

    // Render targets
    bool                SetRenderTarget             ( GFXRenderTarget *p );
    bool                SetDefaultRenderTarget      ( );
    bool                GetDefaultRenderTarget      ( GFXRenderTarget **pOut ) const;   // false when there is none
    GFXRenderTarget    *GetDefaultRenderTarget      ( ) const       { return pDefaultRenderTarget; }
    GFXRenderTarget    *GetCurrentRenderTarget      ( ) const       { return pCurrentRenderTarget; }

    // Display modes and full screen
    bool                DetectCurrentDisplayMode    ( DisplayMode &oOut ) const;
    bool                DetectValidDisplayModes     ( Array<DisplayMode, 0> &aOut ) const;   // 32-bit modes, sorted, unique
    String              DetectPrimaryDisplayAdapter ( );                                    // "Unknown" when none
    uint32_t            GetSupportedDisplayModeCount( ) const       { return aSupportedDisplayModes.GetCount(); }
    DisplayMode         GetSupportedDisplayModeAt   ( uint32_t i ) const { return aSupportedDisplayModes[i]; }
    bool                SwitchToFullScreen          ( uint16_t iWidth, uint16_t iHeight );
    bool                SwitchToWindowed            ( );
    bool                GetFullScreenState          ( ) const;      // false without a default render target

    // Back-end of the window render target created last, on which the frame, context and render
    // target operations dispatch (the device's own driver byte serves the resource operations)
    static Driver       GetActiveDriver             ( )             { return eActiveDriver; }
    static void         SetActiveDriver             ( Driver e )    { eActiveDriver = e; }

    // Probes of the back-end choice
    static bool         DetectHardwareOpenGL        ( bool bRequireKnownVendor );
    static bool         IsDirect3D9Usable           ( );

protected:
    // Window render target of the chosen back-end; null for a back-end not built
    GFXRenderTarget    *CreateWindowRenderTarget    ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    GFXRenderTarget    *CreateWindowRenderTarget_NULL( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL );
    // Back-end halves of Init and Shutdown
    bool                Init_NULL                   ( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                                                      bool bForceSoftwareOpenGL );
    bool                Shutdown_NULL               ( );

    // Head
    Driver              eDriver                     = kDriverNone;
    bool                bInitialized                = false;
    bool                bSuspended                  = false;
    Caps                oCaps;

    // Resources
    GFXRenderTarget    *pDefaultRenderTarget        = nullptr;      // counted: the window render target
    Array<DisplayMode, 0> aSupportedDisplayModes;

    // State
    GFXColor            oClearColor;
    GFXRenderTarget    *pCurrentRenderTarget        = nullptr;      // counted

    // Statistics
    Timer               oFrameTimer;
    float               fAnimTime                   = 0.0f;         // seconds of the frame timer

    static Driver       eActiveDriver;
};

}} // namespace Corvane::EngineCore
