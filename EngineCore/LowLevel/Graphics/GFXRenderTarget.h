#pragma once
// A surface that the graphics device draws into: here the window of a user (or the whole display in
// full screen). Carries the viewport through which a camera draws, the window handles and the
// device context that the back-end created for it. Only the device creates render targets.

#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDeviceContext;
class GFXPixelBuffer;
class GFXTexture;

class GFXRenderTarget : public RefCounter
{
public:
    // Lifetime: one reference, viewport (0, 0, 1, 1)
                        GFXRenderTarget         ( );
                       ~GFXRenderTarget         ( ) override;       // through Release only
    void                Release                 ( ) override;       // at zero: destroyed and freed

    // Size and place
    bool                Reposition              ( int16_t x, int16_t y ); // stored when there is a window; true
    bool                Resize                  ( uint16_t iWidth, uint16_t iHeight ); // false without context or when unchanged
    uint16_t            GetWidth                ( ) const;          // the device context's surface size; 0 without one
    uint16_t            GetHeight               ( ) const;
    GFXViewport        *GetViewport             ( )                 { return &oViewport; }

    // Window
    void               *GetWindowDisplay        ( ) const           { return pWindowDisplay; }
    void               *GetWindowParentWindow   ( ) const           { return pParentWindow; }
    void               *GetWindowScreenContext  ( ) const           { return nullptr; }
    GFXDeviceContext   *GetDeviceContext        ( ) const           { return pDeviceContext; }

    // Full-screen effects
    bool                EnableFSFXSupport       ( bool bEnable );
    bool                PerformFSAA_FXAA        ( );                // the FXAA filter over the target's contents
    // Copy of the target's colour buffer for materials that sample the frame (null until the
    // full-screen effects make one); bUpdate asks for the frame drawn so far
    GFXTexture         *GetFSFXColorCopyTexture ( bool bUpdate )    { (void)bUpdate; return pFSFXColorCopyTexture; }
    void                SetFSFXBloomUseHighQualityDownsampling( bool b ) { bBloomHighQualityDownsampling = b; }
    bool                GetFSFXBloomUseHighQualityDownsampling( ) const  { return bBloomHighQualityDownsampling; }

    // Off-screen rendering settings, kept until the off-screen pass draws with them
    void                EnableOffscreenRendering( bool b )          { bOffscreenRendering = b; }
    bool                IsOffscreenRenderingEnabled( ) const        { return bOffscreenRendering; }
    void                SetOffscreenRenderingDesiredWidth ( uint16_t i ) { iOffscreenDesiredWidth = i; }
    void                SetOffscreenRenderingDesiredHeight( uint16_t i ) { iOffscreenDesiredHeight = i; }
    uint16_t            GetOffscreenRenderingDesiredWidth ( ) const { return iOffscreenDesiredWidth; }
    uint16_t            GetOffscreenRenderingDesiredHeight( ) const { return iOffscreenDesiredHeight; }
    void                SetOffscreenRenderingBlitToScreen( bool b ) { bOffscreenBlitToScreen = b; }
    bool                GetOffscreenRenderingBlitToScreen( ) const  { return bOffscreenBlitToScreen; }

    // Direct3D 9 resize step: true, nothing changes (the back buffer has the desktop's size)
    bool                Resize_DX9              ( uint16_t iWidth, uint16_t iHeight );
    // Direct3D 11 resize step: false, nothing changes
    bool                Resize_DX11             ( uint16_t iWidth, uint16_t iHeight );

    // Frees the owned device context (its light arrays first)
    void                DeleteDeviceContext     ( );

    // Fields written by the device's window render target creation
    GFXViewport         oViewport               = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    void               *pWindowDisplay          = nullptr;
    void               *pWindow                 = nullptr;          // the parent window when one was given
    void               *pParentWindow           = nullptr;
    int16_t             iX                      = 0;
    int16_t             iY                      = 0;
    GFXDeviceContext   *pDeviceContext          = nullptr;          // owned
    GFXTexture         *pFSFXColorCopyTexture   = nullptr;          // not counted here
    bool                bFullScreen             = false;
    bool                bShown                  = false;
    bool                bBloomHighQualityDownsampling = false;
    bool                bOffscreenRendering     = false;
    bool                bOffscreenBlitToScreen  = false;
    uint16_t            iOffscreenDesiredWidth  = 0;
    uint16_t            iOffscreenDesiredHeight = 0;

private:
    // Back-end teardown, by the active back-end
    void                Destroy_NULL            ( );
    void                Destroy_GL              ( );
    void                Destroy_DX9             ( );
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
    friend struct GFXRenderTargetTestAccess;                // tests reach the back-end variants
};

}} // namespace Corvane::EngineCore
