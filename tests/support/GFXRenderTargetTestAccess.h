#pragma once
// Reaches the back-end copy variants of a render target, which only the target's own dispatchers
// call in the engine.
//
//   GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*pTarget, pBuffer, 0, 0, 64, 64);

#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

struct GFXRenderTargetTestAccess
{
    static bool CopyToTexture_GL      ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_GL(p); }
    static bool CopyToTexture_NULL    ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_NULL(p); }
    static bool CopyToTexture_DX9     ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_DX9(p); }
    static bool CopyToTexture_DX11    ( GFXRenderTarget &t, GFXTexture *p )    { return t.CopyToTexture_DX11(p); }
    static bool CopyToPixelBuffer_DX11( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_DX11(p, x, y, w, h);
    }
    static bool CopyToPixelBuffer_DX9 ( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_DX9(p, x, y, w, h);
    }
    static bool CopyToPixelBuffer_GL  ( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_GL(p, x, y, w, h);
    }
    static bool CopyToPixelBuffer_NULL( GFXRenderTarget &t, GFXPixelBuffer *p, uint16_t x, uint16_t y, uint16_t w, uint16_t h )
    {
        return t.CopyToPixelBuffer_NULL(p, x, y, w, h);
    }
};

}} // namespace Corvane::EngineCore
