// The colour passes of the full-screen effects: the frame's colour pass and depth pass, the effects
// that read one copy of the frame, the colours drawn over it and the motion blur.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTargetPasses.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

using namespace RenderTargetPasses;

// Keeps one set of matrices in members, so a second save before RestoreMatrices overwrites the
// first; the two calls must come in pairs, as in the two frame passes below.
void GFXRenderTarget::SaveMatrices( )
{
    GFXDevice *d = Device();
    d->GetViewMatrix(&oSavedView);
    d->GetViewMatrixInv(&oSavedViewInv);
    d->GetProjMatrix(&oSavedProj);
}

// The view goes back together with the inverse saved beside it, so the device gets a matching
// pair.
void GFXRenderTarget::RestoreMatrices( )
{
    GFXDevice *d = Device();
    d->SetViewMatrix(&oSavedView, &oSavedViewInv);
    d->SetProjMatrix(&oSavedProj);
}

// ---------------------------------------------------------------------------------------------
// The frame's passes

bool GFXRenderTarget::PerformDepthBasedFSFX( )
{
    GFXDevice *d = Device();
    if (d == nullptr) return true;
    SaveMatrices();
    // A depth copy taken before this pass must not be reused by its effects, so the flag is
    // dropped before they run.
    iFSFXFlags &= ~kFSFXDepthCopyValid;
    d->EnableVerticalFlip(FlippedRenderTextures(*d));
    if (aFSFXEnabled[kFSFXTypeSSAO])         PerformSSAO(false);
    if (aFSFXEnabled[kFSFXTypeDepthOutline]) PerformDepthOutline();
    d->EnableVerticalFlip(false);
    RestoreMatrices();
    return true;
}

// Runs the enabled colour effects in a fixed order, each working on the result of the one before.
// Offscreen, an effect that reads the frame swaps the two buffers, and the effect chosen as eLast
// is told to draw into the window instead.
bool GFXRenderTarget::PerformColorBasedFSFX( )
{
    GFXDevice *d = Device();
    if (d == nullptr) return true;
    const bool bOffscreen = IsOffscreenMode();
    // Without offscreen buffers the effects copy from and draw to the window, so a framebuffer
    // still bound is left first.
    if (!bOffscreen && (iFSFXFlags & kFSFXDrawingIntoFramebuffer)) d->DisableRenderToFramebuffer();
    SaveMatrices();
    d->EnableVerticalFlip(FlippedRenderTextures(*d));
    iFSFXFlags &= ~(kFSFXColorCopyValid | kFSFXDepthCopyValid);

    // The last effect draws into the window
    FSFXType eLast = kFSFXTypeCount;
    // When the offscreen frame is not shown this time, eLast keeps kFSFXTypeCount, so no effect is
    // told it is the last and the result stays offscreen.
    if (!bOffscreen || bOffscreenBlitThisFrame)
    {
        // This is the drawing order below, reversed, so the first enabled entry is the last to
        // draw. With contrast and gamma on, the scan meets gamma first: contrast stays offscreen
        // and gamma goes to the window. A change to the order below must be mirrored here. Levels
        // and saturation are left out because they blend over whatever target is current.
        static const FSFXType aOrder[] = { kFSFXTypeDistortionMesh, kFSFXTypeDistortionGrid, kFSFXTypeMotionBlur, kFSFXTypeGamma,
                                           kFSFXTypeColorGrading, kFSFXTypeMonochrome, kFSFXTypeContrast, kFSFXTypeBloom,
                                           kFSFXTypeDistortionMap, kFSFXTypeDistortion };
        for (FSFXType e : aOrder)
            if (aFSFXEnabled[e]) { eLast = e; break; }
    }

    if (aFSFXEnabled[kFSFXTypeDepthBlur]) PerformDepthBlur();
    if (aFSFXEnabled[kFSFXTypeVelocityBlur]) PerformVelocityBlur();
    else                                     iFSFXFlags |= kFSFXVelocityBlurNoHistory;
    if (aFSFXEnabled[kFSFXTypeDistortion])    PerformSingleSourceFSFX(kFSFXTypeDistortion, eLast == kFSFXTypeDistortion);
    if (aFSFXEnabled[kFSFXTypeDistortionMap]) PerformSingleSourceFSFX(kFSFXTypeDistortionMap, eLast == kFSFXTypeDistortionMap);
    if (!aFSFXEnabled[kFSFXTypeBloom])        iFSFXFlags |= kFSFXBloomNoHistory;
    else if (d->UseFragmentPrograms())        PerformBloom(eLast == kFSFXTypeBloom);
    if (aFSFXEnabled[kFSFXTypeLevels])        PerformLevels();
    if (aFSFXEnabled[kFSFXTypeSaturation])    PerformSaturation();
    static const FSFXType aSingles[] = { kFSFXTypeContrast, kFSFXTypeMonochrome, kFSFXTypeColorGrading, kFSFXTypeGamma };
    for (FSFXType e : aSingles)
        if (aFSFXEnabled[e]) PerformSingleSourceFSFX(e, eLast == e);
    // While the blur is off its texture goes stale; the flag makes the first blurred frame after
    // it is enabled again ignore that texture.
    if (aFSFXEnabled[kFSFXTypeMotionBlur])    PerformMotionBlur(eLast == kFSFXTypeMotionBlur);
    else                                      iFSFXFlags |= kFSFXMotionBlurNoHistory;
    if (aFSFXEnabled[kFSFXTypeDistortionGrid]) PerformDistortionGrid();
    if (aFSFXEnabled[kFSFXTypeDistortionMesh]) PerformDistortionMesh(eLast == kFSFXTypeDistortionMesh);

    // No listed effect has carried the frame to the window, so it still sits in the current
    // offscreen buffer.
    if (bOffscreen && eLast == kFSFXTypeCount)
    {
        // The index is read before the swap, which moves on to the other buffer; read afterwards,
        // it would pick the wrong colour copy.
        const uint32_t iDrawn = iOffscreenIndex;
        // The swap stands first in the condition so that it happens even in frames that are not
        // shown; only the copy to the window depends on the second test.
        if (SwapOffscreenRenderingBuffers() && bOffscreenBlitThisFrame)
            Pass(*d, [&] { return d->DrawSfxColorCopy(aColorCopy[iDrawn], false); });
    }

    d->EnableVerticalFlip(false);
    iFSFXFlags &= ~(kFSFXColorCopyValid | kFSFXDepthCopyValid);
    RestoreMatrices();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Effects reading one copy of the frame

bool GFXRenderTarget::PerformSingleSourceFSFX( FSFXType e, bool bLast )
{
    GFXDevice *d = Device();
    if (!d->UseFragmentPrograms()) return false;
    if (!IsOffscreenMode())
    {
        if (!CheckFSFXColorCopyTexture(0)) return false;
        // Either flag means the copy is skipped and texture 0 is read as it stands.
        if (!(iFSFXFlags & (kFSFXDrawingIntoFramebuffer | kFSFXColorCopyValid)) && !CopyToTexture(aColorCopy[0])) return false;
        iFSFXFlags |= kFSFXColorCopyValid;
        const bool b = Pass(*d, [&] { return DrawSingleSource(e, aColorCopy[0], false); });
        // The draw has changed the frame, so the copy no longer matches it and the next effect has
        // to take its own.
        iFSFXFlags &= ~kFSFXColorCopyValid;
        return b;
    }
    // The buffer just drawn becomes the source and the other one the target. The last effect skips
    // binding that target, which is how its output reaches the window.
    if (!SwapOffscreenRenderingBuffers()) return false;
    if (!bLast && !d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex])) return false;
    GFXTexture *pSource = OtherColorCopy();
    return Pass(*d, [&] { return DrawSingleSource(e, pSource, true); });
}

bool GFXRenderTarget::DrawSingleSource( FSFXType e, GFXTexture *pSource, bool bOffscreen )
{
    GFXDevice *d = Device();
    const float *p = aFSFXParameters;
    // On screen the target already holds the frame, so an effect can be mixed over it. Offscreen
    // the target is the other buffer, with different contents, so the effect has to supply the
    // whole picture.
    switch (e)
    {
    case kFSFXTypeMonochrome:
        if (bOffscreen)
            return d->DrawSfxMonochrome(pSource, p[kFSFXParamMonochromeMaster], p[kFSFXParamMonochromeRed], p[kFSFXParamMonochromeGreen],
                                        p[kFSFXParamMonochromeBlue]);
        return d->DrawSfxMonochrome(pSource, Blend(1), p[kFSFXParamMonochromeMaster], p[kFSFXParamMonochromeRed],
                                    p[kFSFXParamMonochromeGreen], p[kFSFXParamMonochromeBlue]);
    case kFSFXTypeContrast:
        return d->DrawSfxContrast(pSource, Blend(0), p[kFSFXParamContrastMaster]);
    case kFSFXTypeGamma:
        return d->DrawSfxGamma(pSource, p[kFSFXParamGammaMaster]);
    case kFSFXTypeDistortion:
    case kFSFXTypeDistortionMap:
        return DrawDistortionSource(e, pSource);
    case kFSFXTypeColorGrading:
        // The plain copy puts the frame into the new target first, as the grading is drawn over
        // it.
        if (bOffscreen) d->DrawSfxColorCopy(pSource, false);
        return d->DrawSfxColorGrading(pSource, p[kFSFXParamColorGradingMaster], aColorGradingLookUp[0], aColorGradingLookUp[1],
                                      p[kFSFXParamColorGradingCrossfade], ToByte(p[kFSFXParamColorGradingFilteringMode]));
    // An effect without a case here draws nothing and the caller gets false.
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Colours over the frame

bool GFXRenderTarget::PerformLevels( )
{
    GFXDevice *d = Device();
    const float m = aFSFXParameters[kFSFXParamLevelsMaster];
    // Moves the level from neutral 1 towards its setting by the master amount, then halves it.
    // Master 0.5 and level 2 give (0.5 + 1) * 0.5 = 0.75; master 0 gives 0.5 whatever the level.
    auto Channel = [m]( float fLevel ) { return (1.0f - m + m * fLevel) * 0.5f; };
    const GFXColor c(Channel(aFSFXParameters[kFSFXParamLevelsRed]), Channel(aFSFXParameters[kFSFXParamLevelsGreen]),
                     Channel(aFSFXParameters[kFSFXParamLevelsBlue]), 1.0f);
    return Pass(*d, [&] { return d->DrawSfxColor(c, Blend(3), 1.0f); });
}

bool GFXRenderTarget::PerformSaturation( )
{
    GFXDevice *d = Device();
    const float m = aFSFXParameters[kFSFXParamSaturationMaster];
    // The master scales each channel directly, without the halving used for levels: master 0.5 and
    // red 0.4 give 0.2, and master 0 gives black.
    const GFXColor c(m * aFSFXParameters[kFSFXParamSaturationRed], m * aFSFXParameters[kFSFXParamSaturationGreen],
                     m * aFSFXParameters[kFSFXParamSaturationBlue], 1.0f);
    return Pass(*d, [&] { return d->DrawSfxColor(c, Blend(4), 1.0f); });
}

bool GFXRenderTarget::PerformMotionBlur( bool bLast )
{
    GFXDevice *d = Device();
    if (!d->UseFragmentPrograms()) return false;
    const bool bOffscreen = IsOffscreenMode();
    if (bOffscreen ? !CheckFSFXMotionBlurTexture(true) : !(CheckFSFXColorCopyTexture(0) && CheckFSFXMotionBlurTexture(false)))
        return false;
    // Without history the factor is 0, so the old texture adds nothing. The cap turns an amount of
    // 1 into 0.99, which keeps the old picture from replacing the new frame for good.
    const float fFactor = (iFSFXFlags & kFSFXMotionBlurNoHistory) ? 0.0f : std::min(aFSFXParameters[kFSFXParamMotionBlurAmount], 0.99f);
    Pass(*d, [&] { return d->DrawSfxByPass(pMotionBlurTexture, Blend(1), fFactor); });
    if (bOffscreen)
    {
        // The blurred frame is in the current buffer's own texture. The framebuffer is left before
        // that texture is read, since a texture cannot be reliably read while it is being drawn
        // into. The copy in hMotionBlurObject becomes the history for the next frame; then the
        // frame goes to the window, or the buffer is bound again for the effects that follow.
        GFXTexture *pCurrent = aColorCopy[iOffscreenIndex];
        d->DisableRenderToFramebuffer();
        PassInto(*d, hMotionBlurObject, [&] { return d->DrawSfxColorCopy(pCurrent, false); });
        if (bLast) Pass(*d, [&] { return d->DrawSfxColorCopy(pCurrent, false); });
        else       d->EnableRenderToFramebuffer(aOffscreenFramebuffer[iOffscreenIndex]);
    }
    else
        CopyToTexture(pMotionBlurTexture);
    // The texture now holds this frame, so the next call may blend it in.
    iFSFXFlags &= ~kFSFXMotionBlurNoHistory;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The frame back from its copies

bool GFXRenderTarget::RestoreFramebufferColorFromCopyTexture( )
{
    GFXDevice *d = Device();
    // Only the texture's existence is tested, not the valid flag: what is drawn is whatever
    // texture 0 last received.
    if (d == nullptr || !d->UseFragmentPrograms() || aColorCopy[0] == nullptr) return false;
    return FlippedPass(*d, [&] { return d->DrawSfxColorCopy(aColorCopy[0], false); });
}

}} // namespace Corvane::EngineCore
