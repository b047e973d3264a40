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

    // Maker of the driver
    enum Vendor : uint32_t
    {
        kVendorOther = 0, kVendorApple = 1, kVendorATI = 2, kVendorSoftware = 3, kVendorIntel = 4, kVendorMatrox = 5,
        kVendorMicrosoft = 6, kVendorNVIDIA = 7, kVendorS3 = 8, kVendorSiS = 9, kVendorImagination = 10,
    };

    // Capability record, all zero until the back-end's query fills it at initialisation
    struct Caps
    {
        Vendor      eVendor                             = kVendorOther;
        int32_t     iVersion                            = 0;    // API version times ten
        int32_t     iMaxTextureUnits                    = 0;    // fixed-function units, at most 8
        int32_t     iMaxTextureSize                     = 0;
        int32_t     iMaxRectangleTextureSize            = 0;
        int32_t     iMaxVolumeTextureSize               = 0;
        int32_t     iMaxCubeMapTextureSize              = 0;
        int32_t     iMaxPointSize                       = 0;
        float       fMinLineWidth                       = 0.0f;
        float       fMaxLineWidth                       = 0.0f;
        int32_t     iMaxLights                          = 0;
        int32_t     iMaxElementsVertices                = 0;
        int32_t     iMaxElementsIndices                 = 0;
        int32_t     iMaxDrawBuffers                     = 0;
        int32_t     iMaxVertexStreams                   = 0;
        int32_t     iMaxVertexProgramInstructions       = 0;
        int32_t     iMaxVertexProgramTemporaries        = 0;
        int32_t     iMaxVertexProgramParameters         = 0;
        int32_t     iMaxVertexProgramLocalParameters    = 0;
        int32_t     iMaxVertexProgramEnvParameters      = 0;
        int32_t     iMaxVertexProgramAddressRegisters   = 0;
        int32_t     iMaxVertexProgramAttributes         = 0;
        int32_t     iMaxFragmentProgramInstructions     = 0;
        int32_t     iMaxFragmentProgramTexInstructions  = 0;
        int32_t     iMaxFragmentProgramTexIndirections  = 0;
        int32_t     iMaxFragmentProgramAluInstructions  = 0;
        int32_t     iMaxFragmentProgramTemporaries      = 0;
        int32_t     iMaxFragmentProgramParameters       = 0;
        int32_t     iMaxFragmentProgramLocalParameters  = 0;
        int32_t     iMaxFragmentProgramEnvParameters    = 0;
        int32_t     iMaxFragmentProgramAttributes       = 0;
        int32_t     iMaxFragmentProgramTextureCoords    = 0;
        int32_t     iMaxFragmentProgramTextureImageUnits= 0;    // at most 8
        int32_t     iMaxAnisotropy                      = 0;
        float       fMaxLodBias                         = 0.0f;
        uint32_t    eColorFormat16                      = 0;    // texture formats of 16, 24 and 32-bit colour
        uint32_t    eColorFormat24                      = 0;
        uint32_t    eColorFormat32                      = 0;    // also of the engine's colour render textures
        bool        bFixedFunction                      = false;
        bool        bMultitexture                       = false;
        bool        bStaticVertexBuffers                = false;
        bool        bStaticIndexBuffers                 = false;
        bool        bDynamicVertexBuffers               = false;
        bool        bDynamicIndexBuffers                = false;
        bool        bDXTCompression                     = false;
        bool        bPVRTCCompression                   = false;
        bool        bETCCompression                     = false;
        bool        bATCCompression                     = false;
        bool        bBGRAPixels                         = false;
        bool        bTextureEdgeClamp                   = false;
        bool        bTextureBorderClamp                 = false;
        bool        bTextureMirroredRepeat              = false;
        bool        bMipmaps                            = false;
        bool        bTextureLodBias                     = false;
        bool        bAutoMipmapGeneration               = false;
        bool        bProjectedTextures                  = false;
        bool        bTextureEnvAdd                      = false;
        bool        bTextureCombine                     = false;    // combining with modulate-by-two
        bool        bSecondTextureCombine               = false;
        bool        bTextureEnvCrossbar                 = false;
        bool        bEnvironmentBumpMapping             = false;
        bool        bAnisotropicFiltering               = false;
        bool        bSphereMapTexGen                    = false;
        bool        bVolumeTextures                     = false;
        bool        bCubeMapTextures                    = false;
        bool        bRectangleTextures                  = false;
        bool        bNonPowerOfTwoTextures              = false;
        bool        bDepthTextures                      = false;
        bool        bShadowComparison                   = false;
        bool        bMultisample                        = false;
        bool        bSwapControl                        = false;
        bool        bVertexPrograms                     = false;
        bool        bFragmentPrograms                   = false;
        bool        bFragmentProgramShadow              = false;
        bool        bFramebufferObjects                 = false;
        bool        bQuads                              = false;
        bool        bAppendToDynamicBuffers             = false;
        bool        bLines                              = false;
        bool        bDrawRangeElements                  = false;
        bool        bPixelBufferObjects                 = false;
        bool        bOcclusionQueries                   = false;
        bool        bProgramParameterArrays             = false;
        bool        bDrawBuffers                        = false;
        bool        bBlendFuncSeparate                  = false;
        bool        bAlphaTest                          = false;
        bool        bDepthEffects                       = false;
        bool        bHardwareRendering                  = false;
        bool        bFullScreenChangesDisplayMode       = false;
        bool        bSuspend                            = false;
        bool        bDriverTextureCompression           = false;
        bool        bManagedPool                        = false;
        bool        bInterleaveAtLoad                   = false;
        bool        bAvoidVertexProgramSkinning         = false;
        bool        bNoMipmappedFontFiltering           = false;
        bool        bBGRAVertexColors                   = false;
        bool        bZeroToOneClipDepth                 = false;
        bool        bLinkedPrograms                     = false;
        bool        bGraphicContextCanBeLost            = false;
        bool        bDirect3DImageConvention            = false;
        bool        bShuffleOcclusionQueries            = false;
        uint8_t     iSurfaceRedBits                     = 0;
        uint8_t     iSurfaceGreenBits                   = 0;
        uint8_t     iSurfaceBlueBits                    = 0;
        uint8_t     iSurfaceAlphaBits                   = 0;
        uint8_t     iSurfaceDepthBits                   = 0;
        uint8_t     iSurfaceStencilBits                 = 0;
        char        aDeviceName[64]                     = { };  // zero-terminated
        char        aDriverVersion[64]                  = { };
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

    // Set by the program code: program constants are addressed by their name index, not their slot
    bool                bProgramConstantsByName     = false;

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
