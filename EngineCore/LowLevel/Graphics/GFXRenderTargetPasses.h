#pragma once
// Helpers shared by the source files of the render target's effect passes: every pass is one draw
// between DrawSfxBegin and DrawSfxEnd, skipped when the begin fails; a draw into a render-to-texture
// object is enable, pass, disable, skipped when enabling fails.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore { namespace RenderTargetPasses {

inline GFXDevice::SfxBlendType Blend( int i ) { return GFXDevice::SfxBlendType(i); }

// Parameters are floats from the scene's settings: bytes and counts saturate (NaN gives 0)
inline uint8_t ToByte( float f )
{
    if (!(f > 0.0f)) return 0;
    return f >= 255.0f ? 255 : uint8_t(f);
}

// Blur pass counts beyond this add nothing visible and would stall the frame
constexpr uint32_t kMaxBloomPasses = 64;

inline uint32_t ToCount( float f, uint32_t iMax )
{
    if (!(f > 0.0f)) return 0;
    return f >= float(iMax) ? iMax : uint32_t(f);
}

inline bool FlippedRenderTextures( const GFXDevice &d )   { return d.GetCaps()->bDirect3DImageConvention; }
inline bool BloomClearsPartialViewport( const GFXDevice &d ) { return d.GetCaps()->bFramebufferObjects; }
inline bool CanOutputColorAndNormal( const GFXDevice &d ) { return d.GetCaps()->bDrawBuffers && d.GetCaps()->iMaxDrawBuffers >= 2; }

// One bracketed pass; false when the bracket or the draw fails
template<class F> bool Pass( GFXDevice &d, F fDraw )
{
    if (!d.DrawSfxBegin()) return false;
    const bool b = fDraw();
    d.DrawSfxEnd();
    return b;
}

// One pass into a render-to-texture object
template<class F> bool PassInto( GFXDevice &d, GFXHandle h, F fDraw )
{
    if (!d.EnableRenderToTexture(h)) return false;
    const bool b = Pass(d, fDraw);
    d.DisableRenderToTexture();
    return b;
}

template<class F> bool FlippedPass( GFXDevice &d, F fDraw )
{
    const bool bSaved = d.UseVerticalFlip();
    d.EnableVerticalFlip(FlippedRenderTextures(d));
    const bool b = Pass(d, fDraw);
    d.EnableVerticalFlip(bSaved);
    return b;
}

}}} // namespace Corvane::EngineCore::RenderTargetPasses
