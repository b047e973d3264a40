// Post-effect passes that blur, build and combine bloom, blend frames over time and distort the
// image; each runs the common procedure of the post-effect passes.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSfxPass.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

using Ctx  = GFXDeviceContext;
using Pass = GFXDevice::SfxPass;

// These flags are added to a fragment program number and pick its variant for a pixel-addressed
// texture in unit 0 or 1. They lie above the largest number used here, 97, so the sum never mixes
// the two parts: program 3 with the unit 0 flag becomes 0x10003.
constexpr uint64_t kRectUnit0 = 0x10000;
constexpr uint64_t kRectUnit1 = 0x20000;
// Two pi in float precision; it turns the count of cycles in DrawSfxDistortion into a phase in
// radians.
constexpr float    kTwoPi     = 6.2831854820251465f;

// Texel sizes of a texture: 1 in pixels, else 1 / size
float TexelU( bool bPixels, const GFXTexture *t ) { return bPixels ? 1.0f : Math::InvIfNotNull(float(t->GetWidth())); }
// Height of one texel in the units of the texture's coordinates: a height of 256 gives 1 when
// addressed in pixels, else 0.00390625.
float TexelV( bool bPixels, const GFXTexture *t ) { return bPixels ? 1.0f : Math::InvIfNotNull(float(t->GetHeight())); }

// Size scale of t; the decision is that of the pass's unit 0
void SizeScale( Pass &p, uint32_t iIndex, const GFXTexture *t, bool bPixels )
{
    // A pixel-addressed 640 x 480 texture sends (640, 480, 1, 1), which takes the corner (1, 1) to
    // (640, 480); otherwise the scale of 1 leaves the coordinates in the 0 to 1 range.
    if (bPixels) p.VP(iIndex, float(t->GetWidth()), float(t->GetHeight()), 1.0f, 1.0f);
    else         p.VP(iIndex, 1.0f, 1.0f, 1.0f, 1.0f);
}

// The seven-tap blur along one axis: offsets 0.75, 1.75 and 2.75 texels x spread, weights
// 0.3 (centre), 0.2, 0.1, 0.05
Pass Blur( const GFXDevice &d, bool bVertical, uint64_t iFragment, const GFXTexture *t, GFXDevice::SfxBlendType eType,
           float fFactor, float fSpread )
{
    // The addressing mode decides three things that must agree: the fragment variant, the size of
    // a texel and the coordinate scale. Taking one of them from another texture would sample at
    // the wrong places.
    const bool bPixels = d.IsSfxPixelAddressed(t);
    Pass p(bVertical ? 2 : 1, iFragment + (bPixels ? kRectUnit0 : 0));
    // With a width of 256, normalised addressing and a spread of 1, s is 1/256 and the offsets are
    // about 0.0029, 0.0068 and 0.0107. A spread of 0 puts all taps on the centre.
    const float s = (bVertical ? TexelV(bPixels, t) : TexelU(bPixels, t)) * fSpread;
    p.VP(0, 0.75f * s, 1.75f * s, 2.75f * s, 0.0f);
    SizeScale(p, 1, t, bPixels);
    // The centre counts once and the other weights once on each side, so they add up to 0.3 + 2 x
    // (0.2 + 0.1 + 0.05) = 1 and the blur keeps the overall brightness. Changed weights need to
    // keep that sum.
    p.FP(0, 0.3f, 0.2f, 0.1f, 0.05f);
    p.Tex(0, t).Blend(eType, fFactor);
    return p;
}

// The four half-texel corners of the downsampling passes, then the scale
void DownsampleCorners( Pass &p, const GFXTexture *t, bool bPixels )
{
    // Half a texel on either axis: 0.5 in pixels, or about 0.00098 and 0.00195 for a normalised
    // 512 x 256 texture. The corners run (-,-), (+,-), (+,+), (-,+).
    const float hx = 0.5f * TexelU(bPixels, t), hy = 0.5f * TexelV(bPixels, t);
    p.VP(0, -hx, -hy, 0.0f, 0.0f).VP(1, hx, -hy, 0.0f, 0.0f).VP(2, hx, hy, 0.0f, 0.0f).VP(3, -hx, hy, 0.0f, 0.0f);
    // The corners take vertex constants 0 to 3, so the scale goes to 4 here, unlike the other
    // passes, which put it in 1.
    SizeScale(p, 4, t, bPixels);
}

// Two inputs with their own coordinate sets: offsets zero, scales of both by unit 0's decision
Pass TwoInputs( const GFXDevice &d, uint64_t iVertex, uint64_t iFragment, const GFXTexture *t, const GFXTexture *pSecond )
{
    // Only t is asked for its addressing, and the answer also covers pSecond, so both inputs need
    // to be addressed the same way. Their sizes may differ, since each gets its own scale.
    const bool bPixels = d.IsSfxPixelAddressed(t);
    Pass p(iVertex, iFragment + (bPixels ? kRectUnit0 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, t, bPixels);
    p.VP(2, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 3, pSecond, bPixels);
    // The second input keeps the filters it already has, and its unit is cleared once the pass is
    // over.
    p.Tex(0, t).Tex(1, pSecond, Pass::kFilterKeep, Pass::kAfterClear);
    // The result replaces the target at full strength, so the mixing of the two inputs is left to
    // the fragment program and the constants that the caller adds.
    p.Blend(GFXDevice::kSfxBlendTypeReplace, 1.0f);
    return p;
}

// The matrix's four columns (storage order rows are the columns of the column-vector reading)
void Columns( Pass &p, uint32_t iFirst, const Matrix44 &m )
{
    // One constant for each column: iFirst receives elements 0, 4, 8 and 12, the next one 1, 5, 9
    // and 13. A matrix thus takes four constants in a row.
    for (uint32_t j = 0; j < 4; ++j) p.FP(iFirst + j, m.e[j], m.e[4 + j], m.e[8 + j], m.e[12 + j]);
}

// Fixed pipeline of the distortion grid and mesh: the texture is unit 0's first colour source
void FixedDistortion( GFXDevice &d, Ctx *c, const Pass &p )
{
    // Runs before the draw when the pass goes through the fixed pipeline; what it sets on unit 0
    // is put back by FixedDistortionAfter, so a stage state added here needs its counterpart
    // there.
    Ctx::RemoveAllLights(c);
    c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgTexture);
    if (p.bPixelTextureMatrix)
    {
        // A pixel-addressed texture needs coordinates in texels, and without a vertex program the
        // texture matrix has to scale them: at 640 x 480, (0.5, 0.5) becomes (320, 240).
        const GFXTexture *t = p.aUnits[0].pTexture;
        Matrix44 m;
        m.CreateScale(float(t->GetWidth()), float(t->GetHeight()), 0.0f);
        c->SetTextureMatrix(0, static_cast<const float *>(m));
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 1);
    }
    (void)d;
}

void FixedDistortionAfter( GFXDevice &, Ctx *c, const Pass &p )
{
    // Puts the first colour source of unit 0 back to the current colour, or later fixed-pipeline
    // drawing would go on reading the texture there.
    c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgCurrent);
    // Tests the same flag as the setup, so the matrix is reset to identity and switched off
    // exactly when it was set.
    if (p.bPixelTextureMatrix)
    {
        Matrix44 m;
        m.SetIdentity();
        c->SetTextureMatrix(0, static_cast<const float *>(m));
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 0);
    }
}

} // namespace

bool GFXDevice::DrawSfxBlurU( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxBlurU", pTexture, eType, fFactor, fSpread)
    if (pTexture == nullptr) return false;
    // Horizontal half of a separable blur. A full blur takes this pass and DrawSfxBlurV in turn,
    // the second one reading the result of the first.
    Pass p = Blur(*this, false, 3, pTexture, eType, fFactor, fSpread);
    // Blur has already handed the factor to the blend; the program receives it too, in all four
    // components, so both places change together.
    p.FP(1, fFactor, fFactor, fFactor, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxBlurV( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxBlurV", pTexture, eType, fFactor, fSpread)
    if (pTexture == nullptr) return false;
    // Same program and constants as the horizontal pass; only the axis flag differs, which picks
    // vertex program 2 and the texel height.
    Pass p = Blur(*this, true, 3, pTexture, eType, fFactor, fSpread);
    p.FP(1, fFactor, fFactor, fFactor, fFactor);
    return RunSfxPass(p);
}

// Shared body of the two depth-aware blurs. Only pTexture is tested, because both callers send a
// null pDepth to the plain blur and never reach this point with it.
bool GFXDevice::RunSmartBlur( bool bVertical, const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread,
                              const GFXTexture *pDepth, float fFar, float fTolerance )
{
    if (pTexture == nullptr) return false;
    Pass p = Blur(*this, bVertical, 59, pTexture, eType, fFactor, fSpread);
    // The tolerance is sent as its reciprocal, so that the program can multiply by it: a tolerance
    // of 0.5 arrives as 2.
    p.FP(1, fFar, Math::InvIfNotNull(fTolerance), 0.0f, fFactor);
    // Descending powers of 1/255, the usual weights for putting together one value spread over
    // four 8-bit channels: 65025 is 255 squared and 16581375 is 255 cubed. They have to match the
    // way the depth was packed.
    p.FP(2, 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f);
    // The packed depth stays bound; only its filters come back
    p.Tex(1, pDepth, Pass::kFilterNearest, Pass::kAfterLinear);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxSmartBlurU( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread, const GFXTexture *pDepth,
                                   float fNear, float fFar, float fTolerance )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxSmartBlurU", pTexture, eType, fFactor, fSpread, pDepth, fNear, fFar, fTolerance)
    if (pDepth == nullptr) return DrawSfxBlurU(pTexture, eType, fFactor, fSpread);
    // The depth steers the weights of the same seven taps, so the offsets and the spread behave as
    // in the plain blur.
    return RunSmartBlur(false, pTexture, eType, fFactor, fSpread, pDepth, fFar, fTolerance);
}

bool GFXDevice::DrawSfxSmartBlurV( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fSpread, const GFXTexture *pDepth,
                                   float fNear, float fFar, float fTolerance )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxSmartBlurV", pTexture, eType, fFactor, fSpread, pDepth, fNear, fFar, fTolerance)
    if (pDepth == nullptr) return DrawSfxBlurV(pTexture, eType, fFactor, fSpread);
    // Vertical counterpart; fTolerance and fFar should match those of the horizontal pass, or the
    // two axes treat the same depth step differently.
    return RunSmartBlur(true, pTexture, eType, fFactor, fSpread, pDepth, fFar, fTolerance);
}

bool GFXDevice::DrawSfxColorDownsample( const GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxColorDownsample", pTexture)
    if (pTexture == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    // Program 60 reads the four corners at vertex constants 0 to 3 and the scale at 4, which is
    // the layout DownsampleCorners writes.
    Pass p(60, 95 + (bPixels ? kRectUnit0 : 0));
    DownsampleCorners(p, pTexture, bPixels);
    // Nearest filtering makes each corner sample fetch a single texel, leaving the averaging to
    // the program; linear filtering is set again afterwards for later users of the texture.
    p.Tex(0, pTexture, Pass::kFilterNearest, Pass::kAfterLinear).Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxHiPass( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fThreshold, float fSaturation )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxHiPass", pTexture, eType, fFactor, fThreshold, fSaturation)
    if (pTexture == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(58, 7 + (bPixels ? kRectUnit0 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pTexture, bPixels);
    // 0.299, 0.587 and 0.114 are the standard luma weights and add up to 1, so a grey texel keeps
    // its value as brightness. The saturation shares their constant and the factor shares that of
    // the threshold.
    p.FP(0, fThreshold, fThreshold, fThreshold, fFactor).FP(1, 0.299f, 0.587f, 0.114f, fSaturation);
    p.Tex(0, pTexture).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxHiPass2( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fPersistence, float fThreshold,
                                float fSaturation )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxHiPass2", pTexture, pPrevious, fPersistence, fThreshold, fSaturation)
    if (pTexture == nullptr || pPrevious == nullptr) return false;
    // The blend is a plain replace here, so the previous image can only come in through unit 1 and
    // the persistence constant, not through what the target already holds.
    Pass p = TwoInputs(*this, 8, 80, pTexture, pPrevious);
    p.FP(0, fThreshold, 0.0f, 1.0f, fPersistence).FP(1, 0.299f, 0.587f, 0.114f, fSaturation);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDownsampleHiPass( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fThreshold, float fSaturation )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDownsampleHiPass", pTexture, eType, fFactor, fThreshold, fSaturation)
    if (pTexture == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(60, 97 + (bPixels ? kRectUnit0 : 0));
    DownsampleCorners(p, pTexture, bPixels);
    // Joins the downsampling and the threshold in one pass: vertex constants as in
    // DrawSfxColorDownsample, fragment constants as in the high-pass ones.
    p.FP(0, fThreshold, 0.0f, 1.0f, fFactor).FP(1, 0.299f, 0.587f, 0.114f, fSaturation);
    p.Tex(0, pTexture, Pass::kFilterNearest, Pass::kAfterLinear).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDownsampleHiPass2( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fPersistence, float fThreshold,
                                          float fSaturation )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDownsampleHiPass2", pTexture, pPrevious, fPersistence, fThreshold, fSaturation)
    if (pTexture == nullptr || pPrevious == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(61, 96 + (bPixels ? kRectUnit0 : 0));
    DownsampleCorners(p, pTexture, bPixels);
    // The second input needs its own scale, placed after the five constants of DownsampleCorners.
    // As in TwoInputs, unit 0's addressing decides for both.
    SizeScale(p, 5, pPrevious, bPixels);
    p.FP(0, fThreshold, 0.0f, 1.0f, fPersistence).FP(1, 0.299f, 0.587f, 0.114f, fSaturation);
    // Only the image being reduced is read texel by texel; the previous result keeps its own
    // filters, and its unit is cleared after the pass.
    p.Tex(0, pTexture, Pass::kFilterNearest, Pass::kAfterLinear).Tex(1, pPrevious, Pass::kFilterKeep, Pass::kAfterClear);
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxBloomComposite( const GFXTexture *pTexture, float fTextureWeight, const GFXTexture *pBloom, float fBloomWeight )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxBloomComposite", pTexture, fTextureWeight, pBloom, fBloomWeight)
    if (pTexture == nullptr || pBloom == nullptr) return false;
    Pass p = TwoInputs(*this, 8, 94, pTexture, pBloom);
    // The weights are passed on as given and not normalised: 1 and 0.5 add half of the bloom to
    // the full image, while weights that add up to 1 make a cross-fade.
    p.FP(0, fTextureWeight, fBloomWeight, 1.0f, 0.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxMotionBlur( const GFXTexture *pTexture, const GFXTexture *pPrevious, float fWeight )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMotionBlur", pTexture, pPrevious, fWeight)
    if (pTexture == nullptr || pPrevious == nullptr) return false;
    Pass p = TwoInputs(*this, 8, 93, pTexture, pPrevious);
    // The weight travels in the fourth component, where DrawSfxHiPass2 also puts its persistence.
    p.FP(0, 0.0f, 0.0f, 1.0f, fWeight);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxVelocityBlur( const GFXTexture *pTexture, SfxBlendType eType, float fStrength, const GFXTexture *pDepth,
                                     const Matrix44 &oPrevViewProj, const Matrix44 &oCurrViewProjInv )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxVelocityBlur", pTexture, eType, fStrength, pDepth, oPrevViewProj, oCurrViewProjInv)
    if (pTexture == nullptr || pDepth == nullptr) return false;
    // Each texture is asked on its own, so four variants are possible; with both pixel-addressed
    // the number is 10 + 0x30000.
    Pass p(58, 10 + (IsSfxPixelAddressed(pTexture) ? kRectUnit0 : 0) + (IsSfxPixelAddressed(pDepth) ? kRectUnit1 : 0));
    // The coordinates stay in the 0 to 1 range even for pixel-addressed textures; the sizes go to
    // the fragment program in constant 0 instead.
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    p.FP(0, float(pTexture->GetWidth()), float(pTexture->GetHeight()), float(pDepth->GetWidth()), float(pDepth->GetHeight()));
    // A strength of 1 gives about 0.0714 in the first component, and a strength of 0 removes the
    // velocity altogether.
    p.FP(1, fStrength * 0.5f / 7.0f, 0.5f, 1.0f, 2.0f);
    // The matrices fill constants 2 to 5 and 6 to 9. The inverse of the current view and
    // projection leads from the screen back to the world, and the previous one from there to where
    // the point was a frame earlier, so the two must come from consecutive frames.
    Columns(p, 2, oPrevViewProj);
    Columns(p, 6, oCurrViewProjInv);
    // Nearest filtering keeps depths of neighbouring texels from being averaged into a depth that
    // belongs to neither surface.
    p.Tex(0, pTexture).Tex(1, pDepth, Pass::kFilterNearest, Pass::kAfterLinear | Pass::kAfterClear);
    // The strength weighs the velocity, not the blend
    p.Blend(eType, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDistortion( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fAmplitude, float fSpeed,
                                   float fFrequency )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDistortion", pTexture, eType, fFactor, fAmplitude, fSpeed, fFrequency)
    if (pTexture == nullptr) return false;
    // Out-of-range arguments are clamped rather than refused: a frequency of 0 becomes 0.1 and an
    // amplitude of 3 becomes 1.
    const float c = Math::Clamp(fFrequency, 0.1f, 1000.0f);
    const float a = Math::Clamp(fAmplitude, 0.0f, 1.0f);
    const float s = Math::Clamp(fSpeed, 0.0f, 10.0f);
    const float t = float(oFrameTimer.GetElapsed());
    Pass p(58, 11 + (IsSfxPixelAddressed(pTexture) ? kRectUnit0 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    // The phase grows with the elapsed time, so the waves move without any state kept between
    // calls: a speed of 0.5 at an elapsed value of 3 gives 1.5 cycles, about 9.42. A speed of 0
    // freezes the pattern.
    p.FP(0, c, c, kTwoPi * s * t, a).FP(1, 2.0f, -1.0f, 1.0f, 5.0f);
    p.FP(2, float(pTexture->GetWidth()), float(pTexture->GetHeight()), 0.0f, 0.0f);
    p.Tex(0, pTexture).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDistortionMap( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float fStrength, const GFXTexture *pMap,
                                      float fMapOffsetU, float fMapOffsetV, float fMapScaleU, float fMapScaleV, uint8_t iAddressU,
                                      uint8_t iAddressV )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDistortionMap", pTexture, eType, fFactor, fStrength, pMap, fMapOffsetU, fMapOffsetV, fMapScaleU,
                           fMapScaleV, iAddressU, iAddressV)
    if (pTexture == nullptr || pMap == nullptr) return false;
    Pass p(8, 12 + (IsSfxPixelAddressed(pTexture) ? kRectUnit0 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    // Offset and scale place the map independently of the image: a scale of 2 repeats it twice
    // across the screen under repeat addressing, and a changing offset makes it scroll.
    p.VP(2, fMapOffsetU, fMapOffsetV, 0.0f, 0.0f).VP(3, fMapScaleU, fMapScaleV, 1.0f, 1.0f);
    p.FP(0, float(pTexture->GetWidth()), float(pTexture->GetHeight()), fStrength, 0.0f);
    // Scale and bias that turn a map channel into a signed shift with byte 127 as exact zero: 2 x
    // 127/255 - 254/255 = 0. Byte 0 gives about -0.996 and byte 255 about 1.004. A bias of -1
    // would make a neutral map shift the image slightly.
    p.FP(1, 2.0f, -254.0f / 255.0f, 0.0f, 0.0f);
    p.Tex(0, pTexture).Tex(1, pMap, Pass::kFilterKeep, Pass::kAfterClear | Pass::kAfterClamp);
    // The value 1 selects clamping, anything else repeats. The clamp flag given to unit 1 above
    // puts clamping back after the pass, so a repeating map does not affect later ones.
    p.Address(1, iAddressU == 1 ? Ctx::kAddressClamp : Ctx::kAddressRepeat, iAddressV == 1 ? Ctx::kAddressClamp : Ctx::kAddressRepeat);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDistortionGrid( const GFXTexture *pTexture, GFXVertexBuffer *pGrid )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDistortionGrid", pTexture, pGrid)
    if (pTexture == nullptr || pGrid == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(58, 60 + (bPixels ? kRectUnit0 : 0));
    // Lets the pass run where programs are not available; the two hooks then set up and undo the
    // fixed pipeline.
    p.bAlsoWithoutPrograms = true;
    p.pfnFixedPipeline = &FixedDistortion;
    p.pfnFixedPipelineAfter = &FixedDistortionAfter;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pTexture, bPixels);
    p.Tex(0, pTexture).Blend(kSfxBlendTypeReplace, 1.0f);
    // The caller's grid is drawn in place of the pass's usual geometry, so the distortion comes
    // from its vertices and not from a program constant.
    p.pGeometry = pGrid;
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxDistortionMesh( const GFXTexture *pTexture, const GFXMesh *pMesh )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxDistortionMesh", pTexture, pMesh)
    if (pTexture == nullptr || pMesh == nullptr || pMesh->GetSubsetCount() == 0) return false;
    // Only the first subset is drawn; further ones are ignored.
    const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(0);
    if (pSubset == nullptr) return false;
    const bool bPixels = IsSfxPixelAddressed(pTexture);
    Pass p(58, 60 + (bPixels ? kRectUnit0 : 0));
    p.bAlsoWithoutPrograms = true;
    // Makes the fixed-pipeline hooks scale the mesh's coordinates to texels, the work that
    // SizeScale does for the vertex program.
    p.bPixelTextureMatrix = bPixels;
    p.pfnFixedPipeline = &FixedDistortion;
    p.pfnFixedPipelineAfter = &FixedDistortionAfter;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, pTexture, bPixels);
    p.Tex(0, pTexture).Blend(kSfxBlendTypeReplace, 1.0f);
    p.pGeometry = pSubset->GetVB();
    p.pIndices = pSubset->GetIB();
    // The subset brings its own index buffer, so the draw has to go through the indices and not
    // straight through the vertices.
    p.bIndexed = true;
    return RunSfxPass(p);
}

}} // namespace Corvane::EngineCore
