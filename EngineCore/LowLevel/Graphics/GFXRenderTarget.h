#pragma once
// A surface that the graphics device draws into: here the window of a user (or the whole display in
// full screen). Carries the viewport through which a camera draws, the window handles and the
// device context that the back-end created for it, and everything drawing after the scene needs:
// offscreen rendering into two intermediate buffers, the full-screen effects and the FXAA filter.
// Only the device creates render targets.
//
// Window handles on Linux: the three handles are opaque pointers of the platform layer. The window
// and the parent window are platform windows (Platform/Window.h, made by the GL platform); there is
// no separate display handle and no screen context. A window's drawing context is the window itself
// when it carries a GL surface (GLPlatform::GetPixelFormat above 0), else it has none. Resize moves
// the window's size through DisplayPlatform::SetWindowSize, which keeps its position.
//
// Full-screen effects work in one of two modes. Direct mode: the scene is drawn into the window and
// an effect copies the frame into a colour copy texture and draws its result back over it.
// Offscreen mode (offscreen rendering active, or forced by SSAO): the scene is drawn into one of two
// offscreen framebuffers; each effect reads the one just drawn and writes the other, and the last
// effect draws into the window.

#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class GFXDeviceContext;
class GFXMesh;
class GFXPixelBuffer;
class GFXTexture;
class GFXVertexBuffer;

class GFXRenderTarget : public RefCounter
{
public:
    enum FSFXType : uint32_t
    {
        kFSFXTypeBloom = 0, kFSFXTypeLevels, kFSFXTypeSaturation, kFSFXTypeMotionBlur, kFSFXTypeMonochrome,
        kFSFXTypeDepthBlur, kFSFXTypeSSAO, kFSFXTypeDistortion, kFSFXTypeDepthOutline, kFSFXTypeContrast,
        kFSFXTypeVelocityBlur, kFSFXTypeDistortionMap, kFSFXTypeDistortionGrid, kFSFXTypeDistortionMesh,
        kFSFXTypeGamma, kFSFXTypeColorGrading,
        kFSFXTypeCount
    };

    // Slots of the effect parameters (the renderer fills them from the scene and the camera)
    enum FSFXParameter : uint32_t
    {
        kFSFXParamBloomExposure = 0, kFSFXParamBloomThreshold, kFSFXParamBloomBlurPasses, kFSFXParamUnused3,
        kFSFXParamBloomColoring, kFSFXParamBloomMotionBlur,
        kFSFXParamLevelsMaster, kFSFXParamLevelsRed, kFSFXParamLevelsGreen, kFSFXParamLevelsBlue,
        kFSFXParamSaturationMaster, kFSFXParamSaturationRed, kFSFXParamSaturationGreen, kFSFXParamSaturationBlue,
        kFSFXParamMotionBlurAmount,
        kFSFXParamMonochromeMaster, kFSFXParamMonochromeRed, kFSFXParamMonochromeGreen, kFSFXParamMonochromeBlue,
        kFSFXParamDepthBlurAmount, kFSFXParamDepthBlurFocusMin, kFSFXParamDepthBlurFocusMax,
        kFSFXParamDepthBlurClipMin, kFSFXParamDepthBlurClipMax,
        kFSFXParamSSAOMaster, kFSFXParamSSAODistance, kFSFXParamSSAOSamples, kFSFXParamSSAODepthBias,
        kFSFXParamSSAOFadeDistance, kFSFXParamSSAOClipDistance, kFSFXParamSSAORed, kFSFXParamSSAOGreen,
        kFSFXParamSSAOBlue, kFSFXParamSSAOClipMin, kFSFXParamSSAOClipMax,
        kFSFXParamDistortionAmount, kFSFXParamDistortionAmplitude, kFSFXParamDistortionFrequency,
        kFSFXParamDistortionTiling,
        kFSFXParamDepthOutlineMaster, kFSFXParamDepthOutlineThreshold, kFSFXParamDepthOutlineThickness,
        kFSFXParamDepthOutlineFadeDistance, kFSFXParamDepthOutlineClipDistance, kFSFXParamDepthOutlineRed,
        kFSFXParamDepthOutlineGreen, kFSFXParamDepthOutlineBlue, kFSFXParamDepthOutlineClipMin,
        kFSFXParamDepthOutlineClipMax,
        kFSFXParamContrastMaster, kFSFXParamUnused50, kFSFXParamUnused51,
        kFSFXParamVelocityBlurAmount, kFSFXParamUnused53, kFSFXParamUnused54,
        kFSFXParamDistortionMapAmount, kFSFXParamDistortionMapAmplitude, kFSFXParamDistortionMapOffsetX,
        kFSFXParamDistortionMapOffsetY, kFSFXParamDistortionMapScaleX, kFSFXParamDistortionMapScaleY,
        kFSFXParamDistortionMapWrapU, kFSFXParamDistortionMapWrapV,
        kFSFXParamDistortionMeshClearBefore, kFSFXParamDistortionMeshClearRed, kFSFXParamDistortionMeshClearGreen,
        kFSFXParamDistortionMeshClearBlue,
        kFSFXParamGammaMaster, kFSFXParamColorGradingMaster, kFSFXParamColorGradingCrossfade,
        kFSFXParamColorGradingFilteringMode,
        kFSFXParamCount                             // 71
    };

    // Effect state bits
    static constexpr uint32_t kFSFXMotionBlurNoHistory      = 0x01;   // next motion blur blends with factor 0
    static constexpr uint32_t kFSFXBloomNoHistory           = 0x02;   // next bloom uses feedback 0
    static constexpr uint32_t kFSFXColorCopyValid           = 0x04;   // colour copy 0 holds the current frame
    static constexpr uint32_t kFSFXDepthCopyValid           = 0x08;   // depth copy 0 holds the current frame
    static constexpr uint32_t kFSFXDrawingIntoFramebuffer   = 0x20;   // the frame goes into an effect framebuffer
    static constexpr uint32_t kFSFXVelocityBlurNoHistory    = 0x40;   // next velocity blur only stores the matrix

    // Lifetime: one reference, viewport (0, 0, 1, 1)
                        GFXRenderTarget         ( );
                       ~GFXRenderTarget         ( ) override;       // through Release only
    void                Release                 ( ) override;       // at zero: destroyed and freed
    // Always false: every render target comes from the device
    static bool         Create                  ( uint16_t iWidth, uint16_t iHeight, uint32_t iFlags, GFXRenderTarget **ppOut );

    // Size and place
    bool                Reposition              ( int16_t x, int16_t y ); // stored when there is a window; true
    bool                Resize                  ( uint16_t iWidth, uint16_t iHeight ); // false without context or when unchanged
    uint16_t            GetWidth                ( ) const;          // the device context's surface size; 0 without one
    uint16_t            GetHeight               ( ) const;
    GFXViewport        *GetViewport             ( )                 { return &oViewport; }

    // Window
    bool                SetWindow               ( void *pNewWindow );   // false when the window has no drawing context
    void               *GetWindowDisplay        ( ) const           { return pWindowDisplay; }
    void               *GetWindowParentWindow   ( ) const           { return pParentWindow; }
    void               *GetWindow               ( ) const           { return pWindow; }     // the platform window; null without one
    void               *GetWindowScreenContext  ( ) const           { return nullptr; }
    GFXDeviceContext   *GetDeviceContext        ( ) const           { return pDeviceContext; }

    // Copies of the drawn surface, by the active back-end; false for a back-end without them
    bool                CopyToTexture           ( GFXTexture *pTexture );
    bool                CopyToPixelBuffer       ( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight );

    // Anti-aliasing
    bool                SupportFSAA             ( ) const           { return false; }
    bool                EnableFSAASupport       ( bool b )          { return b; }
    bool                PerformFSAA             ( )                 { return PerformFSAA_FXAA(); }
    bool                PerformFSAA_FXAA        ( );                // the FXAA filter over the target's contents

    // Offscreen rendering
    bool                SupportOffscreenRendering( ) const;
    bool                EnableOffscreenRendering( bool bEnable );   // whether offscreen rendering is active
    bool                IsOffscreenRenderingEnabled( ) const        { return bOffscreenEnabled; }
    bool                IsOffscreenRenderingActive( ) const         { return bOffscreenActive; }
    void                SetOffscreenRenderingDesiredWidth ( uint16_t i ) { iOffscreenDesiredWidth = i; }
    void                SetOffscreenRenderingDesiredHeight( uint16_t i ) { iOffscreenDesiredHeight = i; }
    uint16_t            GetOffscreenRenderingDesiredWidth ( ) const { return iOffscreenDesiredWidth; }
    uint16_t            GetOffscreenRenderingDesiredHeight( ) const { return iOffscreenDesiredHeight; }
    uint16_t            GetOffscreenRenderingActualWidth  ( ) const { return iOffscreenActualWidth; }
    uint16_t            GetOffscreenRenderingActualHeight ( ) const { return iOffscreenActualHeight; }
    void                SetOffscreenRenderingBlitToScreen( bool b ) { bOffscreenBlitToScreen = b; }
    bool                GetOffscreenRenderingBlitToScreen( ) const  { return bOffscreenBlitToScreen; }
    bool                SwapOffscreenRenderingBuffers( );
    uint8_t             GetOffscreenRenderingBufferIndex( ) const   { return iOffscreenIndex; }

    // Full-screen effects: support, enabled effects and parameters
    bool                SupportFSFX             ( ) const           { return true; }
    bool                EnableFSFXSupport       ( bool bEnable );   // drops every effect resource first
    bool                IsFSFXSupported         ( FSFXType e ) const { return e < kFSFXTypeCount && aFSFXSupported[e]; }
    bool                IsFSFXEnabled           ( FSFXType e ) const { return e < kFSFXTypeCount && aFSFXEnabled[e]; }
    void                EnableFSFX              ( FSFXType e, bool b );     // stays off for an unsupported type
    void                SetFSFXParameter        ( FSFXParameter e, float f ) { if (e < kFSFXParamCount) aFSFXParameters[e] = f; }
    float               GetFSFXParameter        ( FSFXParameter e ) const    { return e < kFSFXParamCount ? aFSFXParameters[e] : 0.0f; }
    void                SetFSFXViewProjMatrix   ( const Matrix44 &m ) { oFSFXViewProj = m; }
    void                SetFSFXProjMatrix       ( const Matrix44 &m ) { oFSFXProj = m; }
    void                SetFSFXBloomUseHighQualityDownsampling( bool b ) { bBloomHighQualityDownsampling = b; }
    bool                GetFSFXBloomUseHighQualityDownsampling( ) const  { return bBloomHighQualityDownsampling; }
    uint32_t            GetFSFXStateFlags       ( ) const           { return iFSFXFlags; }

    // Inputs set from outside each frame (counted references)
    void                SetFSFXDistortionMapTexture         ( GFXTexture *p );
    void                SetFSFXColorGradingLookUpTexture0   ( GFXTexture *p );
    void                SetFSFXColorGradingLookUpTexture1   ( GFXTexture *p );
    void                SetFSFXDistortionGridVB             ( GFXVertexBuffer *p );
    void                SetFSFXDistortionMesh               ( GFXMesh *p );

    // Frame copies, shared with the renderer's other stages
    void                InvalidateFSFXColorCopyTexture  ( )         { iFSFXFlags &= ~kFSFXColorCopyValid; }
    void                InvalidateFSFXDepthCopyTexture  ( )         { iFSFXFlags &= ~kFSFXDepthCopyValid; }
    GFXTexture         *GetFSFXColorCopyTexture ( bool bRefresh );  // null when the copy fails
    GFXTexture         *GetFSFXDepthCopyTexture ( bool bRefresh );
    GFXHandle           GetFSFXDownsampledRenderToTextureObject( ); // blur texture D's object; 0 when none
    GFXTexture         *GetFSFXDownsampledColorTexture( );          // blur texture D; null when none

    // The frame's passes: before the scene, after the opaque geometry, after everything
    bool                PrepareFSFX             ( );
    bool                PerformDepthBasedFSFX   ( );
    bool                PerformColorBasedFSFX   ( );
    bool                RestoreFramebufferColorFromCopyTexture( );
    bool                RestoreFramebufferDepthFromCopyTexture( );
    bool                RestoreFramebufferFromCopyTextures    ( );

    // Direct3D 9 resize step: true, nothing changes (the back buffer has the desktop's size)
    bool                Resize_DX9              ( uint16_t iWidth, uint16_t iHeight );
    // Direct3D 11 resize step: false, nothing changes
    bool                Resize_DX11             ( uint16_t iWidth, uint16_t iHeight );

    // Frees the owned device context (its light arrays first)
    void                DeleteDeviceContext     ( );

    // The pause before a window switch (tests count it instead of sleeping)
    static void       (*pfnWindowSwitchPause)   ( uint32_t iMilliseconds );

    // Fields written by the device's window render target creation
    GFXViewport         oViewport               = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    void               *pWindowDisplay          = nullptr;
    void               *pWindow                 = nullptr;          // the parent window when one was given
    void               *pParentWindow           = nullptr;
    int16_t             iX                      = 0;
    int16_t             iY                      = 0;
    GFXDeviceContext   *pDeviceContext          = nullptr;          // owned
    bool                bFullScreen             = false;
    bool                bShown                  = false;

private:
    // Effect resources
    enum Blur : uint32_t { kBlurA = 0, kBlurB, kBlurC, kBlurD, kBlurE, kBlurF, kBlurCount };

    GFXDevice          *Device                  ( ) const;          // the context's device; null without
    uint16_t            EffectWidth             ( ) const;          // W and H of the effect resources
    uint16_t            EffectHeight            ( ) const;
    bool                CanSampleDepthTextures  ( ) const;
    void                ReleaseFSFXResources    ( );
    GFXTexture         *MakeColorTexture        ( uint16_t w, uint16_t h, bool bFrameFormat );
    GFXTexture         *MakeDepthTexture        ( uint16_t w, uint16_t h, bool bSampled );
    bool                ClearFramebufferOnce    ( GFXHandle h, bool bTexture );
    bool                CheckFSFXColorCopyTexture( uint32_t i );
    bool                CheckFSFXDepthCopyTexture( uint32_t i );
    bool                CheckFSFXDrawToCopyTexture( uint32_t i );   // offscreen framebuffer i
    bool                CheckFSFXColorAndNormalFramebuffer( );
    bool                CheckFSFXBlurTextures   ( );
    bool                CheckFSFXPackedDepthTexture( );
    bool                CheckFSFXBloomTexture   ( );
    bool                CheckFSFXMotionBlurTexture( bool bOffscreen );
    bool                CopyFrameToColorCopy    ( );                // into colour copy 0 unless valid; sets the bit
    bool                CopyFrameToDepthCopy    ( );
    bool                DrawIntoTexture         ( GFXHandle h );    // EnableRenderToTexture; false skips the pass
    bool                BeginPass               ( );                // DrawSfxBegin
    void                EndPass                 ( );
    void                SaveMatrices            ( );
    void                RestoreMatrices         ( );
    bool                IsOffscreenMode         ( ) const           { return bOffscreenActive; }
    GFXTexture         *OtherColorCopy          ( ) const           { return aColorCopy[iOffscreenIndex == 1 ? 0 : 1]; }

    // The effects (each told whether it is the last one)
    bool                PerformSingleSourceFSFX ( FSFXType e, bool bLast );
    bool                DrawSingleSource        ( FSFXType e, GFXTexture *pSource, bool bOffscreen );
    bool                DrawDistortionSource    ( FSFXType e, GFXTexture *pSource );
    bool                PerformLevels           ( );
    bool                PerformSaturation       ( );
    bool                PerformBloom            ( bool bLast );
    bool                PerformDepthBlur        ( );
    bool                PerformVelocityBlur     ( );
    bool                PerformMotionBlur       ( bool bLast );
    bool                PerformDistortionGrid   ( );
    bool                PerformDistortionMesh   ( bool bLast );
    bool                PerformSSAO             ( bool bLast );
    bool                PerformDepthOutline     ( );

    // Back-end teardown, by the active back-end
    void                Destroy_NULL            ( );
    void                Destroy_GL              ( );
    void                Destroy_DX9             ( );
    bool                AttachToDrawable        ( );                // the back-end's context onto the new drawing context
    void                Destroy_DX11            ( );

    // Copies of the drawn surface into a texture or a pixel buffer (rows bottom first, unpadded),
    // by back-end; the null back-end copies nothing
    bool                CopyToTexture_GL        ( GFXTexture *pTexture );
    bool                CopyToTexture_NULL      ( GFXTexture *pTexture );
    bool                CopyToTexture_DX9       ( GFXTexture *pTexture );
    bool                CopyToPixelBuffer_DX9   ( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight );
    bool                CopyToPixelBuffer_GL    ( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight );
    bool                CopyToPixelBuffer_NULL  ( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight );
    bool                CopyToTexture_DX11      ( GFXTexture *pTexture );
    bool                CopyToPixelBuffer_DX11  ( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight );

    // Effect state
    uint32_t            iFSFXFlags              = kFSFXMotionBlurNoHistory | kFSFXBloomNoHistory;
    GFXTexture         *aColorCopy[2]           = { };
    GFXTexture         *aDepthCopy[2]           = { };
    GFXHandle           aOffscreenFramebuffer[2] = { };
    GFXTexture         *pNormalTexture          = nullptr;
    GFXHandle           hColorAndNormalFramebuffer = 0;
    GFXTexture         *pPackedDepthTexture     = nullptr;
    GFXTexture         *pPackedDepthDepth       = nullptr;          // own depth, null when sharing the blur's
    GFXHandle           hPackedDepthObject      = 0;
    GFXTexture         *aBlurTextures[kBlurCount] = { };
    GFXTexture         *aBlurDepth[3]           = { };              // half, quarter, sixteenth
    GFXHandle           aBlurObjects[kBlurCount] = { };
    bool                bBlurTexturesMade       = false;
    GFXTexture         *pBloomTexture           = nullptr;
    GFXTexture         *pBloomDepth             = nullptr;
    GFXHandle           hBloomObject            = 0;
    GFXTexture         *pMotionBlurTexture      = nullptr;
    GFXTexture         *pMotionBlurDepth        = nullptr;
    GFXHandle           hMotionBlurObject       = 0;
    GFXTexture         *pDistortionMap          = nullptr;
    GFXVertexBuffer    *pDistortionGridVB       = nullptr;
    GFXMesh            *pDistortionMesh         = nullptr;
    GFXTexture         *aColorGradingLookUp[2]  = { };
    Matrix44            oFSFXPreviousViewProj;
    Matrix44            oFSFXViewProj;
    Matrix44            oFSFXProj;
    Matrix44            oSavedView, oSavedViewInv, oSavedProj;

    // Offscreen rendering
    uint16_t            iOffscreenDesiredWidth  = 0;
    uint16_t            iOffscreenDesiredHeight = 0;
    uint16_t            iOffscreenActualWidth   = 0;
    uint16_t            iOffscreenActualHeight  = 0;
    bool                bOffscreenBlitToScreen  = false;
    bool                bOffscreenEnabled       = false;
    bool                bOffscreenBlitThisFrame = false;
    bool                bOffscreenActive        = false;
    uint8_t             iOffscreenIndex         = 0;
    bool                bBloomHighQualityDownsampling = true;
    bool                bColorAndNormalMode     = false;

    bool                aFSFXSupported[kFSFXTypeCount] = { };
    bool                aFSFXEnabled[kFSFXTypeCount]   = { };
    float               aFSFXParameters[kFSFXParamCount] = { };

    friend struct GFXRenderTargetTestAccess;                // tests reach the back-end variants
};

}} // namespace Corvane::EngineCore
