// Post-effect passes that read depth (copies back into the frame, linearise-and-pack, depth of
// field, ambient occlusion, outlines) and the anti-aliasing passes (morphological, three passes
// over a stencil mask, and FXAA); each runs the common procedure of the post-effect passes.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSfxPass.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx  = GFXDeviceContext;
using Pass = GFXDevice::SfxPass;

// Added to a fragment program number when the texture on that unit is addressed in pixels rather
// than 0 to 1: program 46 becomes 0x10000 + 46.
constexpr uint64_t kRectUnit0   = 0x10000;
constexpr uint64_t kRectUnit1   = 0x20000;
constexpr uint64_t kVPCopy      = 58;

// One texel as a step in the texture's own addressing: 1 when coordinates count pixels, else 1 /
// width, so 1/1280 for a texture 1280 wide.
float TexelU( bool bPixels, const GFXTexture *t ) { return bPixels ? 1.0f : Math::InvIfNotNull(float(t->GetWidth())); }
float TexelV( bool bPixels, const GFXTexture *t ) { return bPixels ? 1.0f : Math::InvIfNotNull(float(t->GetHeight())); }
// Takes the byte at the given shift as a fraction of 255, so 0xFF gives 1.0 and 0x80 about 0.502.
float Channel( uint32_t v, int iShift ) { return float((v >> iShift) & 0xFFu) / 255.0f; }

// Writes the factor that takes 0 to 1 coordinates to the texture's addressing: its size in pixels,
// or 1 where they can stay as they are. The flag has to be the one that chose the fragment
// program, or the coordinates and the sampler disagree.
void SizeScale( Pass &p, uint32_t iIndex, const GFXTexture *t, bool bPixels )
{
    if (bPixels) p.VP(iIndex, float(t->GetWidth()), float(t->GetHeight()), 1.0f, 1.0f);
    else         p.VP(iIndex, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Near and far that the depth linearisation can divide by
bool UsableDepthRange( float n, float f ) { return n > 0.0f && std::fabs(f - n) >= 1e-6f; }

// (1/n, (n - f) / (n f), 1 / (f - n), 0): eye distance / (f - n) from a stored depth
void DepthLinearisation( Pass &p, uint32_t iIndex, float n, float f )
{
    // The reciprocal of eye distance is linear in stored depth d: 1/z = x + d y. With n = 1 and f
    // = 5 this gives (1, -0.8, 0.25): depth 0 gives z = 1 and depth 1 gives 1 / 0.2 = 5, which z
    // scales to 0.25 and 1.25. The divisions by n and f - n are why callers test UsableDepthRange
    // first.
    p.FP(iIndex, 1.0f / n, (n - f) / (n * f), 1.0f / (f - n), 0.0f);
}

// The states of a depth copy: depth reaches the buffer (test on, always passing), colour as given
void DepthWrites( Pass &p, uint32_t iColorMask )
{
    // The depth test has to be on even though nothing should be rejected, because with the test
    // off the graphics APIs write no depth either.
    p.Before(Ctx::kRSColorWriteMask, iColorMask).Before(Ctx::kRSDepthWriteEnable, 1);
    p.Before(Ctx::kRSDepthTestEnable, 1).Before(Ctx::kRSDepthFunc, Ctx::kCmpAlways);
    // Fixed values, not the ones in force before the pass: colour fully writable, depth neither
    // written nor tested. A caller that had other states set must set them again.
    p.After(Ctx::kRSColorWriteMask, 0xF).After(Ctx::kRSDepthWriteEnable, 0);
    p.After(Ctx::kRSDepthTestEnable, 0).After(Ctx::kRSDepthFunc, Ctx::kCmpLessEqual);
}

// Stencil of the morphological passes: the first marks edges, the others run on marked pixels
void EdgeStencil( Pass &p, bool bMark )
{
    // Only bit 0 of the stencil takes part, through the masks, so the other bits keep their
    // values. The later passes keep bit 0 as well, which lets one marking serve both of them.
    p.Before(Ctx::kRSStencilEnable, 1);
    p.Before(Ctx::kRSStencilFunc, bMark ? Ctx::kCmpAlways : Ctx::kCmpEqual);
    p.Before(Ctx::kRSStencilRef, 1).Before(Ctx::kRSStencilReadMask, 1).Before(Ctx::kRSStencilWriteMask, bMark ? 1u : 0u);
    const uint32_t iOp = bMark ? Ctx::kStencilReplace : Ctx::kStencilKeep;
    // The same operation for all three outcomes makes the mark independent of the depth test.
    // Since the marking pass compares with always, each fragment that its program lets through
    // sets the bit.
    p.Before(Ctx::kRSStencilFail, iOp).Before(Ctx::kRSStencilDepthFail, iOp).Before(Ctx::kRSStencilDepthPass, iOp);
    p.After(Ctx::kRSStencilEnable, 0);
    p.Blend(GFXDevice::kSfxBlendTypeReplace, 1.0f);
}

} // namespace

// Writes the depth texture into the bound depth buffer and leaves colour alone, by way of a colour
// mask of 0. Returns false without a texture, else the result of the pass.
bool GFXDevice::DrawSfxDepthCopy( const GFXTexture *pDepth )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDepthCopy", pDepth)
    if (pDepth == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pDepth);
    Pass p(kVPCopy, 46 + (bPixels ? kRectUnit0 : 0));
    p.bAlsoWithoutPrograms = true;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pDepth, bPixels);
    // Nearest, since a filtered depth at a silhouette would lie between two surfaces and belong to
    // neither.
    p.Tex(0, pDepth, Pass::kFilterNearest, Pass::kAfterLinear);
    DepthWrites(p, 0);
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxColorAndDepthCopy( const GFXTexture *pColor, const GFXTexture *pDepth )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxColorAndDepthCopy", pColor, pDepth)
    if (pColor == nullptr || pDepth == nullptr) return false;
    // Both units follow the colour texture's decision
    const bool bPixels = IsSfxPixelAddressed(pColor);
    // One decision sets both unit flags or none, so the two textures have to be addressed the same
    // way. The scale below is also the colour texture's, and no constant carries the depth
    // texture's size: a pair addressed in pixels needs equal sizes.
    Pass p(kVPCopy, 51 + (bPixels ? kRectUnit0 | kRectUnit1 : 0));
    p.bAlsoWithoutPrograms = true;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pColor, bPixels);
    p.Tex(0, pColor, Pass::kFilterNearest, Pass::kAfterLinear);
    p.Tex(1, pDepth, Pass::kFilterNearest, Pass::kAfterLinear | Pass::kAfterClear);
    DepthWrites(p, 0xF);
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

// Turns stored depth into eye distance over far and spreads it over four colour channels.
// DrawSfxSSAO takes such a packed texture and undoes both steps, so the constants of the two
// methods must change together.
bool GFXDevice::DrawSfxDepthLinearizeAndPack( const GFXTexture *pDepth, float fNear, float fFar )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDepthLinearizeAndPack", pDepth, fNear, fFar)
    if (pDepth == nullptr || !UsableDepthRange(fNear, fFar)) return false;
    const bool bPixels = IsSfxPixelAddressed(pDepth);
    Pass p(kVPCopy, 76 + (bPixels ? kRectUnit0 : 0));
    p.bAlsoWithoutPrograms = true;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pDepth, bPixels);
    const float n = fNear, f = fFar;
    // With depth d widened to 2d - 1, x + y (2d - 1) runs from f/n at d = 0 to 1 at d = 1, and its
    // reciprocal is eye distance / f. For n = 1 and f = 100 the pair is (50.5, -49.5), which gives
    // 1/100 at the near plane and 1 at the far one. DepthLinearisation divides by f - n instead,
    // so the two results are not interchangeable.
    p.FP(0, (f + n) / (2.0f * n), (n - f) / (2.0f * n), 2.0f, -1.0f);
    // Powers of 255, one per channel, each channel holding what the one before could not resolve.
    // The 1/255 factors below serve to take the next channel's share out again; the last channel
    // has no next, hence its 0.
    p.FP(1, 1.0f, 255.0f, 65025.0f, 16581375.0f);
    p.FP(2, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 0.0f);
    p.Tex(0, pDepth, Pass::kFilterNearest, Pass::kAfterLinear);
    // Replaced, never mixed: blending the channels of two packed values would not give a packed
    // value between them.
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDepthBlend( const GFXTexture *pBlurred, SfxBlendType eType, float fFactor, const GFXTexture *pDepth, float fNear,
                                   float fFar, float fNearSharpness, float fFarBlurStart )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDepthBlend", pBlurred, eType, fFactor, pDepth, fNear, fFar, fNearSharpness, fFarBlurStart)
    if (pBlurred == nullptr || pDepth == nullptr || !UsableDepthRange(fNear, fFar)) return false;
    // The two textures are judged separately here, so four programs are possible: 9 with neither
    // flag, one flag, or both.
    Pass p(kVPCopy, 9 + (IsSfxPixelAddressed(pBlurred) ? kRectUnit0 : 0) + (IsSfxPixelAddressed(pDepth) ? kRectUnit1 : 0));
    // The coordinates stay 0 to 1, as one vertex scale could not serve two textures of different
    // size; the fragment program gets both sizes in constant 2.
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    const float a = fNearSharpness, b = fFarBlurStart;
    p.FP(0, Math::InvIfNotNull(a), a, 0.0f, fFactor);
    // The inverse is guarded because 2b(1 - b) is 0 at b = 0 and at b = 1. At b = 0.5 it is 0.5
    // and the constant becomes 2.
    p.FP(1, Math::InvIfNotNull(2.0f * b * (1.0f - b)), b, 1.0f, fFactor);
    p.FP(2, float(pBlurred->GetWidth()), float(pBlurred->GetHeight()), float(pDepth->GetWidth()), float(pDepth->GetHeight()));
    DepthLinearisation(p, 3, fNear, fFar);
    p.Tex(0, pBlurred).Tex(1, pDepth, Pass::kFilterKeep, Pass::kAfterClear);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxSSAO( GFXColor oColor, SfxBlendType eType, float fFactor, float fRadius, float fStrength, float fBias,
                             float fFadeStart, float fFadeEnd, uint32_t iSamples, const GFXTexture *pPackedDepth,
                             const GFXTexture *pNormal, float fNear, float fFar, const Matrix44 &oProj )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxSSAO", oColor, eType, fFactor, fRadius, fStrength, fBias, fFadeStart, fFadeEnd, iSamples,
                           pPackedDepth, pNormal, fNear, fFar, oProj)
    // The noise tiles by the normal texture's size: a pass without one has nothing to tile by
    if (pPackedDepth == nullptr || pNormal == nullptr) return false;
    // Has to come before the constants are filled, since the noise texture's size is read there
    // without a further test.
    if (!CheckNoiseTexture()) return false;
    if (!bVertexProgramsInUse || !bFragmentProgramsInUse) return false;

    const bool bPixels = IsSfxPixelAddressed(pPackedDepth);
    uint64_t iFragment;
    // Each sample count has a program of its own, and a count outside these four fails the call.
    // For 16, 24 and 32 the pixel-addressed program is the plain number plus 0x10000 (0x10049 is
    // 73 with the flag), but 8 has the separate pair 35 and 36, so the flag can't simply be added
    // for all.
    switch (iSamples)
    {
    case 8:     iFragment = bPixels ? 36 : 35; break;
    case 16:    iFragment = bPixels ? 0x10049 : 73; break;
    case 24:    iFragment = bPixels ? 0x1004a : 74; break;
    case 32:    iFragment = bPixels ? 0x1004b : 75; break;
    default:    return false;
    }
    Pass p(55, iFragment);

    p.VP(0, 2.0f, -1.0f, 1.0f, 0.0f);
    SizeScale(p, 1, pPackedDepth, bPixels);
    // Repeats of the noise so that one noise texel falls on one texel of the normal texture: a
    // width of 1280 over noise 64 wide gives 20.
    p.VP(2, float(pNormal->GetWidth()) / float(pNoiseTexture->GetWidth()), float(pNormal->GetHeight()) / float(pNoiseTexture->GetHeight()),
         1.0f, 1.0f);
    // Inverted in a copy, because the projection itself is still needed for the fragment
    // constants.
    Matrix44 oInv = oProj;
    oInv.Invert();
    // Elements j, 4 + j, 8 + j and 12 + j make up one row of a matrix stored by columns, so a
    // program can transform a vector with one dot product per constant.
    for (uint32_t j = 0; j < 4; ++j) p.VP(3 + j, oInv.e[j], oInv.e[4 + j], oInv.e[8 + j], oInv.e[12 + j]);
    // The normal texture follows the packed depth's decision, so both must be addressed alike.
    SizeScale(p, 7, pNormal, bPixels);

    p.FP(0, float(pPackedDepth->GetWidth()), float(pPackedDepth->GetHeight()), 0.0f, fRadius);
    // Far turns the unpacked 0 to 1 depth back into eye distance. Dividing the strength by the
    // sample count keeps the summed darkening level when the count changes: strength 2 adds at
    // most 0.125 per sample at 16 and 0.0625 at 32, for samples that count up to 1.
    p.FP(1, fFar, Math::InvIfNotNull(fRadius), 0.5f, fStrength / float(iSamples));
    p.FP(2, 1.0f, std::fabs(fBias), 2.0f, 0.0f);
    for (uint32_t j = 0; j < 3; ++j) p.FP(3 + j, oProj.e[j], oProj.e[4 + j], oProj.e[8 + j], oProj.e[12 + j]);
    // Start and slope of the distance fade: from 50 to 100 the slope is 0.02, so 75 lies halfway.
    // Equal ends are why the inverse is guarded.
    p.FP(6, fFadeStart, Math::InvIfNotNull(fFadeEnd - fFadeStart), 0.0f, 0.0f);
    // Reciprocals of the packing powers in DrawSfxDepthLinearizeAndPack; a dot product with the
    // four channels restores the depth.
    p.FP(7, 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f);
    const uint32_t c = oColor.GetR8G8B8A8();
    p.FP(8, Channel(c, 24), Channel(c, 16), Channel(c, 8), 0.0f);
    // One row per sample from constant 9 on, so 32 samples reach constant 40. New constants have
    // to stay below 9 or beyond that.
    p.FPRows(9, aHemisphereKernel, iSamples);

    p.Tex(0, pPackedDepth, Pass::kFilterNearest).Tex(1, pNormal, Pass::kFilterNearest).Tex(2, pNoiseTexture, Pass::kFilterNearest);
    // The noise is read far outside 0 to 1, so its addressing must repeat the texture in some
    // form.
    p.Address(2, Ctx::kAddressMirror, Ctx::kAddressMirror);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDepthOutline( GFXColor oColor, SfxBlendType eType, float fFactor, float fThreshold, float fWidth, float fFadeStart,
                                     float fFadeEnd, const GFXTexture *pDepth, float fNear, float fFar )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDepthOutline", oColor, eType, fFactor, fThreshold, fWidth, fFadeStart, fFadeEnd, pDepth, fNear, fFar)
    if (pDepth == nullptr || !UsableDepthRange(fNear, fFar)) return false;
    const bool bPixels = IsSfxPixelAddressed(pDepth);
    Pass p(kVPCopy, 37 + (bPixels ? kRectUnit0 : 0));
    // Whole texels and at least one: 2.6 becomes 3 and 0.2 becomes 1. A width of 0 would compare
    // each pixel with itself and find no outline.
    const float W  = std::max(1.0f, Math::GetNearestInteger(fWidth));
    const float A  = std::max(0.005f, fThreshold);
    const float DX = W * TexelU(bPixels, pDepth), DY = W * TexelV(bPixels, pDepth);
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pDepth, bPixels);
    DepthLinearisation(p, 0, fNear, fFar);
    const uint32_t c = oColor.GetR8G8B8A8();
    p.FP(1, Channel(c, 24), Channel(c, 16), Channel(c, 8), fFactor);
    p.FP(2, fFadeStart, Math::InvIfNotNull(fFadeEnd - fFadeStart), 1.0f, A);
    // Four of the eight neighbours at distance W. The other four are these offsets negated, so
    // opposite pairs come from one constant.
    p.FP(3, DX, DY, 0.0f, 0.0f).FP(4, DX, 0.0f, 0.0f, 0.0f).FP(5, DX, -DY, 0.0f, 0.0f).FP(6, 0.0f, DY, 0.0f, 0.0f);
    p.Tex(0, pDepth, Pass::kFilterNearest, Pass::kAfterLinear);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

// First of the three morphological passes. It sets the stencil bit that
// DrawSfxMLAABlendWeightCalculation and then DrawSfxMLAANeighborhoodBlending test, so all three
// need the same stencil contents, with no clear in between.
bool GFXDevice::DrawSfxMLAAColorEdgeDetection( const GFXTexture *pColor, float fThreshold )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMLAAColorEdgeDetection", pColor, fThreshold)
    if (pColor == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pColor);
    Pass p(51, 52 + (bPixels ? kRectUnit0 : 0));
    p.VP(0, TexelU(bPixels, pColor), TexelV(bPixels, pColor), 0.0f, 0.0f);
    p.FP(0, fThreshold, 0.0f, 0.0f, 0.0f);
    p.Tex(0, pColor, Pass::kFilterNearest);
    EdgeStencil(p, true);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxMLAABlendWeightCalculation( const GFXTexture *pEdges, const GFXTexture *pArea )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMLAABlendWeightCalculation", pEdges, pArea)
    if (pEdges == nullptr || pArea == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pEdges);
    Pass p(50, 53 + (bPixels ? kRectUnit0 : 0));
    p.FP(0, TexelU(bPixels, pEdges), TexelV(bPixels, pEdges), 0.0f, 0.0f);
    // The edge texture is bound twice because the two filters answer different questions: nearest
    // gives one texel's exact edges, linear lets a fetch between two texels report on both at
    // once.
    p.Tex(0, pEdges, Pass::kFilterNearest).Tex(1, pEdges, Pass::kFilterLinear).Tex(2, pArea, Pass::kFilterNearest);
    EdgeStencil(p, false);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxMLAANeighborhoodBlending( const GFXTexture *pColor, const GFXTexture *pWeights )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMLAANeighborhoodBlending", pColor, pWeights)
    if (pColor == nullptr || pWeights == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pColor);
    Pass p(51, 54 + (bPixels ? kRectUnit0 : 0));
    p.VP(0, TexelU(bPixels, pColor), TexelV(bPixels, pColor), 0.0f, 0.0f);
    SizeScale(p, 1, pColor, bPixels);
    p.Tex(0, pColor, Pass::kFilterNearest).Tex(1, pWeights, Pass::kFilterNearest);
    // Unmarked pixels are not drawn and keep what the target already holds.
    EdgeStencil(p, false);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxFXAA( const GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxFXAA", pTexture)
    if (pTexture == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(54, 64 + (bPixels ? kRectUnit0 : 0));
    const float u = TexelU(bPixels, pTexture), v = TexelV(bPixels, pTexture);
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pTexture, bPixels);
    p.VP(2, 0.5f * u, 0.5f * v, 1.0f, 1.0f);
    // Offsets of two texels and of half a texel in the texture's addressing: at width 1000 they
    // are 0.002 and 0.0005, or 2 and 0.5 when addressed in pixels.
    p.FP(0, 2.0f * u, 2.0f * v, 0.5f * u, 0.5f * v);
    p.Tex(0, pTexture).Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

}} // namespace Corvane::EngineCore
