// The depth passes of the full-screen effects (depth of field, ambient occlusion, outlines, depth
// restore) and the FXAA filter.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTargetPasses.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

using namespace RenderTargetPasses;

// ---------------------------------------------------------------------------------------------
// Depth of field

bool GFXRenderTarget::PerformDepthBlur( )
{
    GFXDevice *d = Device();
    if (IsOffscreenMode() || !d->UseFragmentPrograms()) return false;
    if (!CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0) || !CheckFSFXBlurTextures()) return false;
    if (!(iFSFXFlags & kFSFXColorCopyValid) && !CopyToTexture(aColorCopy[0])) return false;
    iFSFXFlags |= kFSFXColorCopyValid;
    if (!(iFSFXFlags & kFSFXDepthCopyValid) && !CopyToTexture(aDepthCopy[0])) return false;
    iFSFXFlags |= kFSFXDepthCopyValid;

    GFXTexture **B = aBlurTextures;
    const GFXHandle *H = aBlurObjects;
    PassInto(*d, H[kBlurA], [&] { return d->DrawSfxBlurU(aColorCopy[0], Blend(0), 1.0f, 1.0f); });
    PassInto(*d, H[kBlurC], [&] { return d->DrawSfxBlurV(B[kBlurA], Blend(0), 1.0f, 1.0f); });
    PassInto(*d, H[kBlurD], [&] { return d->DrawSfxBlurU(B[kBlurC], Blend(0), 1.0f, 1.0f); });
    PassInto(*d, H[kBlurC], [&] { return d->DrawSfxBlurV(B[kBlurD], Blend(0), 1.0f, 1.0f); });
    PassInto(*d, H[kBlurD], [&] { return d->DrawSfxBlurU(B[kBlurC], Blend(0), 1.0f, 1.0f); });
    const float *p = aFSFXParameters;
    Pass(*d, [&] {
        return d->DrawSfxDepthBlend(B[kBlurD], Blend(1), p[kFSFXParamDepthBlurAmount] * 0.999f, aDepthCopy[0],
                                    p[kFSFXParamDepthBlurClipMin], p[kFSFXParamDepthBlurClipMax], p[kFSFXParamDepthBlurFocusMin],
                                    p[kFSFXParamDepthBlurFocusMax]);
    });
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Depth-based effects

bool GFXRenderTarget::PerformSSAO( bool bLast )
{
    GFXDevice *d = Device();
    if (!bColorAndNormalMode || !d->UseFragmentPrograms()) return false;
    d->EnableEyeSpaceNormalOutputToRT1(CanOutputColorAndNormal(*d));
    const float *p = aFSFXParameters;
    const GFXColor oColor(p[kFSFXParamSSAORed], p[kFSFXParamSSAOGreen], p[kFSFXParamSSAOBlue], 1.0f);
    const uint32_t iSamples = ToCount(p[kFSFXParamSSAOSamples], 0xFFFFFFFFu);
    const float fNear = p[kFSFXParamSSAOClipMin], fFar = p[kFSFXParamSSAOClipMax], fDistance = p[kFSFXParamSSAODistance];
    if (!SwapOffscreenRenderingBuffers()) return false;

    GFXTexture **B = aBlurTextures;
    const GFXHandle *H = aBlurObjects;
    PassInto(*d, hPackedDepthObject, [&] { return d->DrawSfxDepthLinearizeAndPack(aDepthCopy[0], fNear, fFar); });
    PassInto(*d, H[kBlurB], [&] {
        return d->DrawSfxSSAO(oColor, Blend(0), 1.0f, fDistance, p[kFSFXParamSSAOMaster], p[kFSFXParamSSAODepthBias],
                              p[kFSFXParamSSAOFadeDistance], p[kFSFXParamSSAOClipDistance], iSamples, pPackedDepthTexture,
                              pNormalTexture, fNear, fFar, oFSFXProj);
    });
    PassInto(*d, H[kBlurA], [&] {
        return d->DrawSfxSmartBlurU(B[kBlurB], Blend(0), 1.0f, 2.0f, pPackedDepthTexture, fNear, fFar, fDistance);
    });
    PassInto(*d, H[kBlurB], [&] {
        return d->DrawSfxSmartBlurV(B[kBlurA], Blend(0), 1.0f, 2.0f, pPackedDepthTexture, fNear, fFar, fDistance);
    });
    if (bLast) return false;

    // The occlusion multiplies a copy of the frame; the result goes back to the buffer drawn next.
    if (d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex]))
    {
        Pass(*d, [&] { return d->DrawSfxColorCopy(aColorCopy[0], false); });
        Pass(*d, [&] { return d->DrawSfxByPass(B[kBlurB], Blend(2), 1.0f); });
    }
    SwapOffscreenRenderingBuffers();
    if (d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex]))
        Pass(*d, [&] { return d->DrawSfxColorCopy(aColorCopy[1], false); });
    return true;
}

bool GFXRenderTarget::PerformDepthOutline( )
{
    GFXDevice *d = Device();
    if (!d->UseFragmentPrograms() || !CheckFSFXDepthCopyTexture(0)) return false;
    if (!(iFSFXFlags & kFSFXDepthCopyValid) && !CopyToTexture(aDepthCopy[0])) return false;
    const float *p = aFSFXParameters;
    const GFXColor oColor(p[kFSFXParamDepthOutlineRed], p[kFSFXParamDepthOutlineGreen], p[kFSFXParamDepthOutlineBlue], 1.0f);
    Pass(*d, [&] {
        return d->DrawSfxDepthOutline(oColor, Blend(1), std::min(p[kFSFXParamDepthOutlineMaster], 0.999f),
                                      p[kFSFXParamDepthOutlineThreshold], p[kFSFXParamDepthOutlineThickness],
                                      p[kFSFXParamDepthOutlineFadeDistance], p[kFSFXParamDepthOutlineClipDistance], aDepthCopy[0],
                                      p[kFSFXParamDepthOutlineClipMin], p[kFSFXParamDepthOutlineClipMax]);
    });
    iFSFXFlags |= kFSFXDepthCopyValid;
    return true;
}

bool GFXRenderTarget::RestoreFramebufferDepthFromCopyTexture( )
{
    GFXDevice *d = Device();
    if (d == nullptr || !d->UseFragmentPrograms() || aDepthCopy[0] == nullptr) return false;
    return FlippedPass(*d, [&] { return d->DrawSfxDepthCopy(aDepthCopy[0]); });
}

bool GFXRenderTarget::RestoreFramebufferFromCopyTextures( )
{
    GFXDevice *d = Device();
    if (d == nullptr || !d->UseFragmentPrograms() || aColorCopy[0] == nullptr || aDepthCopy[0] == nullptr) return false;
    return FlippedPass(*d, [&] { return d->DrawSfxColorAndDepthCopy(aColorCopy[0], aDepthCopy[0]); });
}

// ---------------------------------------------------------------------------------------------
// Anti-aliasing

bool GFXRenderTarget::PerformFSAA_FXAA( )
{
    GFXDevice *d = Device();
    if (d == nullptr || !d->UseFragmentPrograms()) return false;
    if (!bOffscreenActive && !CheckFSFXColorCopyTexture(0)) return false;
    if (!CheckFSFXColorCopyTexture(0)) return false;
    if (bOffscreenActive && CopyToTexture(aColorCopy[0])) iFSFXFlags |= kFSFXColorCopyValid;
    // Luminance into the frame's alpha, which the filter reads
    if ((iFSFXFlags & (kFSFXDrawingIntoFramebuffer | kFSFXColorCopyValid)) || CopyToTexture(aColorCopy[0]))
    {
        Pass(*d, [&] { return d->DrawSfxLumaInAlpha(aColorCopy[0]); });
        iFSFXFlags &= ~kFSFXColorCopyValid;
    }
    if (!CopyToTexture(aColorCopy[0])) return false;
    Pass(*d, [&] { return d->DrawSfxFXAA(aColorCopy[0]); });
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return true;
}

}} // namespace Corvane::EngineCore
