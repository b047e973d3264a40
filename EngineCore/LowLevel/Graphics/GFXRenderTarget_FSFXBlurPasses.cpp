// The blur, bloom, velocity blur and distortion passes of the full-screen effects.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTargetPasses.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

using namespace RenderTargetPasses;

// Runs the effects that read the frame as a texture and draw their result over it. Outside
// offscreen mode the source is colour copy 0, taken with CopyToTexture when it is not already up
// to date; offscreen, bloom and the distortion mesh work with the pair of buffers instead. The
// valid bit is cleared after a direct draw, since the frame has then changed and the next effect
// needs a new copy. Bloom and velocity blur also carry data from one frame to the next, guarded by
// their history bits.
bool GFXRenderTarget::DrawDistortionSource( FSFXType e, GFXTexture *pSource )
{
    GFXDevice *d = Device();
    const float *p = aFSFXParameters;
    switch (e)
    {
    case kFSFXTypeDistortion:
        return d->DrawSfxDistortion(pSource, Blend(0), 1.0f, p[kFSFXParamDistortionAmplitude] * p[kFSFXParamDistortionAmount],
                                    p[kFSFXParamDistortionFrequency], p[kFSFXParamDistortionTiling]);
    case kFSFXTypeDistortionMap:
        // ToByte cuts off the fraction, so a wrap value of 0.9 gives 0, 1.0 gives 1 and 300 gives
        // 255.
        return d->DrawSfxDistortionMap(pSource, Blend(0), 1.0f, p[kFSFXParamDistortionMapAmount] * p[kFSFXParamDistortionMapAmplitude],
                                       pDistortionMap, p[kFSFXParamDistortionMapOffsetX], p[kFSFXParamDistortionMapOffsetY],
                                       p[kFSFXParamDistortionMapScaleX], p[kFSFXParamDistortionMapScaleY],
                                       ToByte(p[kFSFXParamDistortionMapWrapU]), ToByte(p[kFSFXParamDistortionMapWrapV]));
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Bloom

bool GFXRenderTarget::PerformBloom( bool bLast )
{
    GFXDevice *d = Device();
    if (!d->UseFragmentPrograms() || !CheckFSFXBlurTextures() || !CheckFSFXBloomTexture()) return false;
    GFXTexture *pSource = nullptr;
    if (IsOffscreenMode())
    {
        // Taken before the swap, because iOffscreenIndex is read again after it to choose the
        // target of the final draw.
        pSource = aColorCopy[iOffscreenIndex];
        if (bLast) d->DisableRenderToFramebuffer();
        else       SwapOffscreenRenderingBuffers();
    }
    else
    {
        if (!CheckFSFXColorCopyTexture(0)) return false;
        // PrepareFSFX may have bound the framebuffer built on aColorCopy[0]. The frame is then
        // already in that texture, so a copy is made only if neither bit is set.
        if (!(iFSFXFlags & (kFSFXDrawingIntoFramebuffer | kFSFXColorCopyValid)) && !CopyToTexture(aColorCopy[0])) return false;
        iFSFXFlags |= kFSFXColorCopyValid;
        pSource = aColorCopy[0];
    }

    const float *p = aFSFXParameters;
    // Without history the bloom texture holds nothing to build on, so feedback is 0 for this
    // frame. The bit is dropped right after, and from the next frame the parameter counts.
    const float f = (iFSFXFlags & kFSFXBloomNoHistory) ? 0.0f : p[kFSFXParamBloomMotionBlur];
    iFSFXFlags &= ~kFSFXBloomNoHistory;
    const float t = p[kFSFXParamBloomThreshold], e = p[kFSFXParamBloomExposure], c = p[kFSFXParamBloomColoring];
    // A value of 2.7 gives 2 passes and 100 gives 64. With 0 the loop below is skipped and the
    // bloom is built from the unblurred C and E.
    const uint32_t iPasses = ToCount(p[kFSFXParamBloomBlurPasses], kMaxBloomPasses);
    GFXTexture **B = aBlurTextures;
    const GFXHandle *H = aBlurObjects;

    // A partial viewport leaves the rest of the blur texture as it was: cleared first.
    const bool bPartial = BloomClearsPartialViewport(*d) && !oViewport.HasFullArea();
    if (bPartial)
    {
        const GFXViewport oSaved = oViewport;
        oViewport = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
        if (d->EnableRenderToTexture(H[kBlurA]))
        {
            d->Clear(true, false, false, false, GFXColor(0.0f, 0.0f, 0.0f, 1.0f), true, true, true, true);
            d->DisableRenderToTexture();
        }
        oViewport = oSaved;
        // f has been read already, so raising the bit here acts on the next frame, which starts
        // without feedback.
        iFSFXFlags |= kFSFXBloomNoHistory;
    }

    const bool bFeedback = !(f < 1e-6f);
    // The threshold is applied when C is drawn, and E is made from C, so both hold the filtered
    // image. The high quality chain goes source, A, C, E; the other goes source, C, E.
    if (bBloomHighQualityDownsampling)
    {
        PassInto(*d, H[kBlurA], [&] { return d->DrawSfxColorDownsample(pSource); });
        PassInto(*d, H[kBlurC], [&] {
            return bFeedback ? d->DrawSfxDownsampleHiPass2(B[kBlurA], pBloomTexture, f, t, c)
                             : d->DrawSfxDownsampleHiPass(B[kBlurA], Blend(0), 1.0f, t, c);
        });
        PassInto(*d, H[kBlurE], [&] { return d->DrawSfxColorDownsample(B[kBlurC]); });
    }
    else
    {
        PassInto(*d, H[kBlurC], [&] {
            return bFeedback ? d->DrawSfxHiPass2(pSource, pBloomTexture, f, t, c) : d->DrawSfxHiPass(pSource, Blend(0), 1.0f, t, c);
        });
        PassInto(*d, H[kBlurE], [&] { return d->DrawSfxColorCopy(B[kBlurC], false); });
    }
    // A texture should not be read while it is drawn into, so each blur goes through a partner: C
    // to D and back, E to F and back. After every round the results are again in C and E, where
    // the next round and the bloom texture expect them. The width is 2 in the first round and 1 in
    // the rest.
    for (uint32_t i = 0; i < iPasses; ++i)
    {
        const float w = i == 0 ? 2.0f : 1.0f;
        PassInto(*d, H[kBlurD], [&] { return d->DrawSfxBlurU(B[kBlurC], Blend(0), 1.0f, w); });
        PassInto(*d, H[kBlurC], [&] { return d->DrawSfxBlurV(B[kBlurD], Blend(0), 1.0f, w); });
        PassInto(*d, H[kBlurF], [&] { return d->DrawSfxBlurU(B[kBlurE], Blend(0), 1.0f, w); });
        PassInto(*d, H[kBlurE], [&] { return d->DrawSfxBlurV(B[kBlurF], Blend(0), 1.0f, w); });
    }
    // The bloom texture is also next frame's feedback.
    PassInto(*d, hBloomObject, [&] { return d->DrawSfxByPass(B[kBlurC], Blend(0), 0.5f); });
    PassInto(*d, hBloomObject, [&] { return d->DrawSfxByPass(B[kBlurE], Blend(4), 0.25f); });

    if (bPartial)
    {
        const GFXViewport oSaved = oViewport;
        oViewport = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
        RestoreFramebufferColorFromCopyTexture();
        oViewport = oSaved;
        iFSFXFlags |= kFSFXBloomNoHistory;
    }

    // The passes above have changed the render target, so the framebuffer has to be bound again
    // before the final draw; for the last effect it stays unbound.
    if (IsOffscreenMode() && !bLast) d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex]);
    Pass(*d, [&] { return d->DrawSfxSaturation(pSource, Blend(0), 1.0f, pBloomTexture, e); });
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Blur over time

bool GFXRenderTarget::PerformVelocityBlur( )
{
    GFXDevice *d = Device();
    if (IsOffscreenMode() || !d->UseFragmentPrograms()) return false;
    if (!CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0)) return false;
    // The valid bit alone decides here: outside offscreen mode PrepareFSFX does not draw into the
    // copy's framebuffer while velocity blur is enabled.
    if (!(iFSFXFlags & kFSFXColorCopyValid) && !CopyToTexture(aColorCopy[0])) return false;
    iFSFXFlags |= kFSFXColorCopyValid;
    if (!(iFSFXFlags & kFSFXDepthCopyValid) && !CopyToTexture(aDepthCopy[0])) return false;
    iFSFXFlags |= kFSFXDepthCopyValid;

    Matrix44 oInverse = oFSFXViewProj;
    oInverse.Invert();
    if (iFSFXFlags & kFSFXVelocityBlurNoHistory)
        iFSFXFlags &= ~kFSFXVelocityBlurNoHistory;          // no previous matrix yet: only store this one
    else
        Pass(*d, [&] {
            return d->DrawSfxVelocityBlur(aColorCopy[0], Blend(0), aFSFXParameters[kFSFXParamVelocityBlurAmount], aDepthCopy[0],
                                          oFSFXPreviousViewProj, oInverse);
        });
    // Stored after the pass, which still needs the matrix of the frame before; stored earlier,
    // both matrices would describe the same view and show no motion.
    oFSFXPreviousViewProj = oFSFXViewProj;
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Distortion geometry

bool GFXRenderTarget::PerformDistortionGrid( )
{
    GFXDevice *d = Device();
    if (!CheckFSFXColorCopyTexture(0)) return false;
    if (!(iFSFXFlags & (kFSFXDrawingIntoFramebuffer | kFSFXColorCopyValid)) && !CopyToTexture(aColorCopy[0])) return false;
    iFSFXFlags |= kFSFXColorCopyValid;
    const bool b = Pass(*d, [&] { return d->DrawSfxDistortionGrid(aColorCopy[0], pDistortionGridVB); });
    // Cleared even when the draw failed, so the next reader does not rely on this copy.
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return b;
}

bool GFXRenderTarget::PerformDistortionMesh( bool bLast )
{
    GFXDevice *d = Device();
    // Tested before the swap, so a missing mesh leaves the buffers as they were.
    if (pDistortionMesh == nullptr) return false;
    const float *p = aFSFXParameters;
    const bool bClear = p[kFSFXParamDistortionMeshClearBefore] > 0.0f;
    const GFXColor oClear(p[kFSFXParamDistortionMeshClearRed], p[kFSFXParamDistortionMeshClearGreen], p[kFSFXParamDistortionMeshClearBlue], 1.0f);
    GFXTexture *pSource = nullptr;
    if (IsOffscreenMode())
    {
        if (!SwapOffscreenRenderingBuffers()) return false;
        if (!bLast && !d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex])) return false;
        pSource = OtherColorCopy();
        if (bClear)
        {
            d->SetupViewport(1.0f);
            d->Clear(true, false, false, false, oClear, true, true, true, true);
        }
        return Pass(*d, [&] { return d->DrawSfxDistortionMesh(pSource, pDistortionMesh); });
    }
    // Direct: the mesh reads a copy of the frame, made before the clear wipes it.
    if (!CheckFSFXColorCopyTexture(0)) return false;
    if (!(iFSFXFlags & (kFSFXDrawingIntoFramebuffer | kFSFXColorCopyValid)) && !CopyToTexture(aColorCopy[0])) return false;
    iFSFXFlags |= kFSFXColorCopyValid;
    if (bClear) d->Clear(true, false, false, false, oClear, true, true, true, true);
    const bool b = Pass(*d, [&] { return d->DrawSfxDistortionMesh(aColorCopy[0], pDistortionMesh); });
    iFSFXFlags &= ~kFSFXColorCopyValid;
    return b;
}

}} // namespace Corvane::EngineCore
