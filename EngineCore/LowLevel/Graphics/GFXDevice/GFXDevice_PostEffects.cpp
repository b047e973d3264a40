// Post-effect passes: the bracket (full-screen quad, transforms, plain states), the blend types, the
// common procedure every pass runs, and the single-input colour passes.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXSfxPass.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx  = GFXDeviceContext;
using Pass = GFXDevice::SfxPass;

// Special program numbers of the passes below
constexpr uint64_t kVPCopy          = 58;
constexpr uint64_t kVPCopyPlain     = 53;
constexpr uint64_t kVPColor         = 59;
// Added to a fragment program number for a texture read in pixels on unit 0 or unit 1. The two are
// separate bits and can be combined: program 8 with both becomes 0x30008.
constexpr uint64_t kRectUnit0       = 0x10000;
constexpr uint64_t kRectUnit1       = 0x20000;

// The coordinate scale of a texture: its size when it is read in pixels
void SizeScale( Pass &p, uint32_t iIndex, const GFXTexture *t, bool bPixels )
{
    // The quad's coordinates run from 0 to 1. A texture addressed in pixels needs 0 to width and 0
    // to height, so a 640 x 480 one gets the scale (640, 480), the others 1.
    if (bPixels) p.VP(iIndex, float(t->GetWidth()), float(t->GetHeight()), 1.0f, 1.0f);
    else         p.VP(iIndex, 1.0f, 1.0f, 1.0f, 1.0f);
}

// The usual one-input pass: program pair (rectangle variant by unit 0), zero offset, scale, unit 0
Pass OneInput( const GFXDevice &d, uint64_t iVertex, uint64_t iFragment, const GFXTexture *t,
               Pass::Filter eFilter = Pass::kFilterKeep, uint8_t iAfter = Pass::kAfterNothing )
{
    // The same answer drives both the program variant and the coordinate scale, which must agree:
    // a rectangle program with a scale of 1 would read only the first pixel. Callers then add
    // their own constants and blend type to the returned pass.
    const bool bPixels = d.IsSfxPixelAddressed(t);
    Pass p(iVertex, iFragment + (bPixels ? kRectUnit0 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f);
    SizeScale(p, 1, t, bPixels);
    p.Tex(0, t, eFilter, iAfter);
    return p;
}

// Extracts eight bits and maps 0..255 to 0..1: from 0x80402010 a shift of 24 takes 0x80, which is
// 128 / 255, about 0.502.
float Channel( uint32_t v, int iShift ) { return float((v >> iShift) & 0xFFu) / 255.0f; }

// Fixed pipeline of the colour pass: the colour reaches the pipeline as the current colour
void FixedColor( GFXDevice &d, Ctx *c, const Pass & )
{
    // Reached only through RunSfxPass when programs are not in use. The colour itself arrives
    // through the states that DrawSfxColor sets.
    if (d.GetCaps()->bTextureCombine)              Ctx::RemoveAllLights(c);
    else if (d.GetCaps()->bSecondTextureCombine)   c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate);
}

} // namespace

// True only for a texture whose size is not a power of two on a device without general support for
// such sizes: there 640 x 480 is read in pixels, 512 x 512 is not. Null gives false, so callers
// may ask before checking.
bool GFXDevice::IsSfxPixelAddressed( const GFXTexture *p ) const
{
    return p != nullptr && !p->HasPowerOfTwoSize() && !oCaps.bNonPowerOfTwoTextures;
}

// Prepares what RunSfxPass takes for granted: the quad as vertex source, the transforms, and a
// known state on every texture unit. It must succeed before any pass is drawn, and DrawSfxEnd
// closes the bracket.
bool GFXDevice::DrawSfxBegin( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxBegin")
    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    RemoveAllLights();

    // The quad's unit square fills the target whatever part of it the viewport covers
    GFXViewport v(0.0f, 0.0f, 1.0f, 1.0f);
    if (pCurrentRenderTarget != nullptr) v = *pCurrentRenderTarget->GetViewport();
    Matrix44 oProj;
    // The bounds are the viewport's part of the target in -1 .. 1. A full viewport gives -1 to 1.
    // One covering the right half (x = 0.5, width = 0.5) gives 0 to 1 horizontally, so just the
    // right half of the quad lands in it and the image keeps its place on the target.
    oProj.CreateOrtho(Vector2(2.0f * v.fX - 1.0f, 2.0f * v.fY - 1.0f),
                      Vector2(2.0f * (v.fX + v.fWidth) - 1.0f, 2.0f * (v.fY + v.fHeight) - 1.0f), -1.0f, 1.0f, false);
    SetProjMatrix(&oProj);
    Matrix44 oIdentity;
    oIdentity.SetIdentity();
    SetViewMatrix(&oIdentity, &oIdentity);
    Matrix44 oModel, oModelInv;
    oModel.SetIdentity();
    // Maps the unit quad to -1 .. 1 by 2 * x - 1, so that 0 becomes -1 and 1 stays 1.
    oModel.e[0] = 2.0f;  oModel.e[5] = 2.0f;  oModel.e[10] = 0.0f;
    oModel.e[12] = -1.0f; oModel.e[13] = -1.0f;
    // z is flattened; the inverse undoes x and y (no pass reads it)
    oModelInv.SetIdentity();
    // The reverse mapping is 0.5 * x + 0.5, which takes -1 back to 0 and 1 back to 1.
    oModelInv.e[0] = 0.5f; oModelInv.e[5] = 0.5f;
    oModelInv.e[12] = 0.5f; oModelInv.e[13] = 0.5f;
    SetModelMatrix(&oModel, &oModelInv);

    GFXVertexBuffer *pQuad = Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f);
    // This leaves with the matrices already replaced but no sources or states set, so no pass may
    // follow a false result.
    if (pQuad == nullptr) return false;
    // RunSfxPass draws the quad as a triangle fan, and four vertices make exactly its two
    // triangles.
    pQuad->SetUsableVertexCount(4);
    SetIndexSource(nullptr);
    SetVertexSource(pQuad);
    SetColorSource(nullptr);
    SetTangentSource(nullptr);
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();

    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
        c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        c->SetRenderState(Ctx::kRSColorWriteMask, 0xF);
        // Passes cover the target in the order they are drawn, so depth is neither tested nor
        // written.
        c->SetRenderState(Ctx::kRSDepthTestEnable, 0);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 0);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 0);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSColorMaterial, 0);
        c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);

        // Fixed-function and fragment program unit counts can differ, so the larger one is used.
        // The clamp keeps the loop within the units the context tracks and turns a negative count
        // into none.
        const uint32_t iUnits = uint32_t(std::clamp(std::max(oCaps.iMaxTextureUnits, oCaps.iMaxFragmentProgramTextureImageUnits),
                                                    0, int32_t(Ctx::kTextureUnitCount)));
        for (uint32_t u = 0; u < iUnits; ++u)
        {
            // Clears leftovers of earlier draws and sets the baseline, clamped addressing and
            // linear filtering. Passes that keep their filter or address mode depend on it, and
            // those that change it put it back through iAfter. Clamping stops the filter at an
            // edge from mixing in the opposite edge.
            c->SetTexture(u, 0, 0);
            c->SetTextureStageState(Ctx::kTSTexGen, u, Ctx::kTexGenNone);
            c->SetTextureStageState(Ctx::kTSAddressU, u, Ctx::kAddressClamp);
            c->SetTextureStageState(Ctx::kTSAddressV, u, Ctx::kAddressClamp);
            c->SetTextureStageState(Ctx::kTSMinFilter, u, Ctx::kFilterLinear);
            c->SetTextureStageState(Ctx::kTSMagFilter, u, Ctx::kFilterMagLinear);
            c->SetTextureStageState(Ctx::kTSTextureMatrix, u, 0);
        }
    }
    return true;
}

// Detaches the quad and the material so that the next ordinary draw does not start from the pass's
// sources.
bool GFXDevice::DrawSfxEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxEnd")
    SetIndexSource(nullptr);
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    SetMaterial(nullptr);
    PostDrawCleanup();
    return true;
}

// Turns a blend type into source and destination factors. The factor only decides whether blending
// can be skipped. It is not applied to the colour here, so a pass has to get it into its output by
// other means.
void GFXDevice::SetupSfxBlendType( SfxBlendType eType, float fFactor )
{
    VELMO_GFX_JOURNAL_VOID("SetupSfxBlendType", eType, fFactor)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return;
    // A factor that does not compare below 1 (NaN included) draws opaque
    const bool bOpaque = !(fFactor < 1.0f);
    uint32_t iSrc = 0, iDst = 0;
    switch (eType)
    {
    case kSfxBlendTypeReplace:          iSrc = Ctx::kBlendSrcAlpha; iDst = Ctx::kBlendZero; break;
    case kSfxBlendTypeAlpha:            iSrc = Ctx::kBlendSrcAlpha; iDst = Ctx::kBlendInvSrcAlpha; break;
    case kSfxBlendTypeModulate:         iSrc = Ctx::kBlendZero;     iDst = Ctx::kBlendSrcColor; break;
    // Source * target is counted twice, giving 2 * source * target. A source of 0.5 leaves the
    // target unchanged.
    case kSfxBlendTypeModulate2X:       iSrc = Ctx::kBlendDstColor; iDst = Ctx::kBlendSrcColor; break;
    case kSfxBlendTypeAddAlpha:         iSrc = Ctx::kBlendSrcAlpha; iDst = Ctx::kBlendOne; break;
    // Adds the source as it is to the target scaled by the source's alpha: a source of 0.2 with
    // alpha 0.25 over a target of 0.8 gives 0.2 + 0.2 = 0.4.
    case kSfxBlendTypeAddScaledTarget:  iSrc = Ctx::kBlendOne;      iDst = Ctx::kBlendSrcAlpha; break;
    case kSfxBlendTypeAdd:              iSrc = Ctx::kBlendOne;      iDst = Ctx::kBlendOne; break;
    // An unlisted type leaves the blend states untouched, so a pass can supply its own through its
    // before-states, which RunSfxPass applies ahead of this call.
    default:                            return;
    }
    // Relies on the enumeration placing Replace and Alpha first. At full strength these two need
    // nothing from the target, so blending is switched off. The modulating and adding types need
    // the target at any factor and go on below.
    if (eType <= kSfxBlendTypeAlpha && bOpaque)
    {
        c->SetRenderState(Ctx::kRSBlendEnable, 0);
        return;
    }
    c->SetRenderState(Ctx::kRSBlendEnable, 1);
    c->SetRenderState(Ctx::kRSBlendSrc, iSrc);
    c->SetRenderState(Ctx::kRSBlendDst, iDst);
}

// Runs one described pass: program, constants, textures, extra states, blending, draw, then
// clean-up. The clean-up returns the units to the state from DrawSfxBegin, so passes can follow
// each other in any order. Blending is not restored, as each pass sets it anew.
bool GFXDevice::RunSfxPass( const SfxPass &p )
{
    const bool bPrograms = bVertexProgramsInUse && bFragmentProgramsInUse;
    // Both checks come before any constant, texture or render state of the pass is set, so a
    // refused pass draws nothing and the caller can try another method.
    if (!bPrograms && !p.bAlsoWithoutPrograms) return false;
    if (bPrograms && !SetupSpecialLinkedProgram(p.iVertexProgram, p.iFragmentProgram)) return false;

    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        // A pass can restrict its vertex constants to the program path. Fragment constants are
        // sent in both cases.
        if (bPrograms || !p.bVertexConstantsNeedPrograms)
            for (uint32_t i = 0; i < p.nVertex; ++i)
            {
                const SfxPass::Constant &k = p.aVertex[i];
                // The second number is a fixed offset from the index, 64 here and 5 for fragment
                // constants, as in DrawParticlesBegin. Indices must match what the selected
                // program expects.
                c->SetVertexProgramConstant(k.iIndex, 64 + k.iIndex, k.x, k.y, k.z, k.w);
            }
        for (uint32_t i = 0; i < p.nFragment; ++i)
        {
            const SfxPass::Constant &k = p.aFragment[i];
            c->SetFragmentProgramConstant(k.iIndex, 5 + k.iIndex, k.x, k.y, k.z, k.w);
        }
        for (uint32_t i = 0; i < p.nFragmentRows; ++i)
        {
            // Each row supplies three floats and w is filled with 0, so a row array needs no
            // fourth element.
            const float *r = p.pFragmentRows[i];
            const uint32_t iIndex = p.iFragmentRowsFirst + i;
            c->SetFragmentProgramConstant(iIndex, 5 + iIndex, r[0], r[1], r[2], 0.0f);
        }
        for (uint32_t u = 0; u < p.nUnits; ++u)
        {
            const SfxPass::Unit &t = p.aUnits[u];
            // A unit the pass never described keeps its state, while a described unit with a null
            // texture is explicitly unbound below.
            if (!t.bUsed) continue;
            if (t.pTexture != nullptr) c->SetTexture(u, t.pTexture->GetHardwareHandle(), t.pTexture->GetDeviceKind());
            else                       c->SetTexture(u, 0, 0);
            if (t.eFilter == SfxPass::kFilterNearest)
            {
                c->SetTextureStageState(Ctx::kTSMinFilter, u, Ctx::kFilterNearest);
                c->SetTextureStageState(Ctx::kTSMagFilter, u, Ctx::kFilterMagNearest);
            }
            else if (t.eFilter == SfxPass::kFilterLinear)
            {
                c->SetTextureStageState(Ctx::kTSMinFilter, u, Ctx::kFilterLinear);
                c->SetTextureStageState(Ctx::kTSMagFilter, u, Ctx::kFilterMagLinear);
            }
            // An address mode of 0 means no change, leaving the clamping from DrawSfxBegin.
            if (t.iAddressU != 0) c->SetTextureStageState(Ctx::kTSAddressU, u, t.iAddressU);
            if (t.iAddressV != 0) c->SetTextureStageState(Ctx::kTSAddressV, u, t.iAddressV);
        }
        // These states precede SetupSfxBlendType, so for a listed blend type its values win over
        // any blend state set here.
        for (uint32_t i = 0; i < p.nBefore; ++i) c->SetRenderState(p.aBefore[i].iState, p.aBefore[i].iValue);
        if (!bPrograms && p.pfnFixedPipeline != nullptr) p.pfnFixedPipeline(*this, c, p);
    }
    SetupSfxBlendType(p.eBlend, p.fFactor);

    const bool bOwnGeometry = p.pGeometry != nullptr || p.bIndexed;
    GFXVertexBuffer *pSaved = pVertexSource;
    if (bOwnGeometry)
    {
        // Setting another vertex source may drop the device's hold on the quad. The extra
        // reference keeps it alive until it is the source again, and is released only after that.
        if (pSaved != nullptr) pSaved->AddRef();
        if (p.bIndexed) SetIndexSource(p.pIndices);
        SetVertexSource(p.pGeometry);
        // The streams must be set up again for the pass's own vertex layout, since DrawSfxBegin
        // prepared them for the quad.
        SetupVPU_Streams();
        SetPrimitiveType(kPrimitiveTriangleList);
    }
    else SetPrimitiveType(kPrimitiveTriangleFan);
    DrawPrimitives();
    if (bOwnGeometry)
    {
        if (p.bIndexed) SetIndexSource(nullptr);
        SetVertexSource(pSaved);
        if (pSaved != nullptr) pSaved->Release();
        SetupRS();
    }

    if (c != nullptr)
    {
        for (uint32_t u = 0; u < p.nUnits; ++u)
        {
            const SfxPass::Unit &t = p.aUnits[u];
            if (!t.bUsed) continue;
            // iAfter is a set of bits, so one unit can ask for several of these steps. Passes that
            // sample with nearest filtering use the linear bit to restore the default for the next
            // pass.
            if (t.iAfter & SfxPass::kAfterLinear)
            {
                c->SetTextureStageState(Ctx::kTSMinFilter, u, Ctx::kFilterLinear);
                c->SetTextureStageState(Ctx::kTSMagFilter, u, Ctx::kFilterMagLinear);
            }
            if (t.iAfter & SfxPass::kAfterClamp)
            {
                c->SetTextureStageState(Ctx::kTSAddressU, u, Ctx::kAddressClamp);
                c->SetTextureStageState(Ctx::kTSAddressV, u, Ctx::kAddressClamp);
            }
            if (t.iAfter & SfxPass::kAfterClear) c->SetTexture(u, 0, 0);
        }
        // Undoes or changes states after the draw. They are applied in list order, so a later
        // entry for the same state wins.
        for (uint32_t i = 0; i < p.nAfter; ++i) c->SetRenderState(p.aAfter[i].iState, p.aAfter[i].iValue);
        if (!bPrograms && p.pfnFixedPipelineAfter != nullptr) p.pfnFixedPipelineAfter(*this, c, p);
    }
    return true;
}

//--------------------------------------------------------------------------------------------------
// Single-input colour passes

bool GFXDevice::DrawSfxColor( GFXColor oColor, SfxBlendType eType, float fFactor )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxColor", oColor, eType, fFactor)
    Pass p(kVPColor, 41);
    p.bAlsoWithoutPrograms = true;
    // Without programs the vertex constants have no reader, so they are skipped and FixedColor
    // prepares the pipeline instead.
    p.bVertexConstantsNeedPrograms = true;
    p.pfnFixedPipeline = &FixedColor;
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    // The factor is multiplied into the colour before packing, because the blend set-up uses it
    // only to decide whether to blend.
    const uint32_t iColor = (oColor * fFactor).GetR8G8B8A8();
    // The same packed colour goes to the current colour and the emissive material, so it is
    // available whichever of the two the active pipeline takes its colour from.
    p.Before(Ctx::kRSCurrentColor, iColor).Before(Ctx::kRSMaterialEmissive, iColor);
    p.Tex(0, nullptr);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxByPass( const GFXTexture *pTexture, SfxBlendType eType, float fFactor )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxByPass", pTexture, eType, fFactor)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 6, pTexture);
    p.bAlsoWithoutPrograms = true;
    // The factor travels twice: in the fourth component for the program, and to the blend set-up,
    // which turns blending off at 1 for Replace and Alpha.
    p.FP(0, 0.0f, 0.0f, 0.0f, fFactor).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxAlphaReplicate( const GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxAlphaReplicate", pTexture)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 57, pTexture);
    p.bAlsoWithoutPrograms = true;
    // Replace at 1 switches blending off, so the result overwrites the target, alpha included.
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxColorCopy( const GFXTexture *pTexture, bool bBlend )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxColorCopy", pTexture, bBlend)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 60, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    // With nearest filtering, a source of the target's size is copied texel by texel without being
    // softened.
    p.bAlsoWithoutPrograms = true;
    // 0.999 turns alpha blending on: the texture's own alpha blends it
    if (bBlend) p.Blend(kSfxBlendTypeAlpha, 0.999f);
    else        p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxMonochrome( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, float r, float g, float b )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMonochrome", pTexture, eType, fFactor, r, g, b)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 1, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    // The weights r, g and b come from the caller, and the factor both reaches the program and
    // selects blending.
    p.FP(0, r, g, b, fFactor).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxMonochrome( const GFXTexture *pTexture, float fFactor, float r, float g, float b )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxMonochrome", pTexture, fFactor, r, g, b)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 66, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    // Unlike the overload with a blend type, this one never blends with the target. The factor
    // goes only to the program, so a value below 1 still overwrites every pixel.
    p.FP(0, r, g, b, fFactor).Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxLuminance( const GFXTexture *pTexture, SfxBlendType eType, float fFactor )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxLuminance", pTexture, eType, fFactor)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 0, pTexture);
    // The Rec. 601 luma weights. They add up to 1, so white keeps a luminance of 1, while pure
    // green gives 0.587.
    p.FP(0, 0.299f, 0.587f, 0.114f, fFactor).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxContrast( const GFXTexture *pTexture, SfxBlendType eType, float fFactor )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxContrast", pTexture, eType, fFactor)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 2, pTexture);
    // A factor of 1 or more also makes Replace and Alpha draw without blending, so an increased
    // contrast overwrites the target.
    p.FP(0, 0.5f, 0.5f, 0.5f, 0.5f).FP(1, fFactor, fFactor, fFactor, fFactor).Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxSaturation( const GFXTexture *pTexture, SfxBlendType eType, float fFactor, const GFXTexture *pSecond, float fAmount )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxSaturation", pTexture, eType, fFactor, pSecond, fAmount)
    if (pTexture == nullptr || pSecond == nullptr) return false;
    // Each texture picks its own variant bit: if only the second is addressed in pixels the number
    // becomes 0x20008.
    Pass p(kVPCopy, 8 + (IsSfxPixelAddressed(pTexture) ? kRectUnit0 : 0) + (IsSfxPixelAddressed(pSecond) ? kRectUnit1 : 0));
    p.VP(0, 0.0f, 0.0f, 0.0f, 0.0f).VP(1, 1.0f, 1.0f, 1.0f, 1.0f);
    p.FP(0, fAmount, fAmount, fAmount, fFactor);
    // The two textures can differ in size, so one coordinate scale could not serve both. The
    // coordinates stay at 0 .. 1 and both sizes are handed to the fragment program.
    p.FP(1, float(pTexture->GetWidth()), float(pTexture->GetHeight()), float(pSecond->GetWidth()), float(pSecond->GetHeight()));
    // The second texture is unbound after the draw, so that it does not stay attached on unit 1
    // for later passes.
    p.Tex(0, pTexture, Pass::kFilterNearest, Pass::kAfterLinear).Tex(1, pSecond, Pass::kFilterKeep, Pass::kAfterClear);
    p.Blend(eType, fFactor);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxGamma( const GFXTexture *pTexture, float fGamma )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxGamma", pTexture, fGamma)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopyPlain, 61, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    // The program receives the reciprocal as its exponent for all three channels: a gamma of 2.2
    // gives about 0.4545.
    const float g = Math::InvIfNotNull(fGamma);
    p.FP(0, g, g, g, 0.0f).Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxLumaInAlpha( const GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxLumaInAlpha", pTexture)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopyPlain, 63, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    p.Blend(kSfxBlendTypeReplace, 1.0f);
    return RunSfxPass(p);
}

// Grades the image through one or two 3D lookup textures and lays the result over the target. At
// least one lookup is required, and a lookup that is not a 3D texture makes the call fail.
bool GFXDevice::DrawSfxColorGrading( const GFXTexture *pTexture, float fFactor, const GFXTexture *pLookup0,
                                     const GFXTexture *pLookup1, float fMix, uint8_t iLookupFiltering )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxColorGrading", pTexture, fFactor, pLookup0, pLookup1, fMix, iLookupFiltering)
    if (pTexture == nullptr || (pLookup0 == nullptr && pLookup1 == nullptr)) return false;
    if ((pLookup0 != nullptr && !pLookup0->Is3D()) || (pLookup1 != nullptr && !pLookup1->Is3D())) return false;
    const float fMixC = Math::Clamp(fMix, 0.0f, 1.0f);
    const float f     = Math::Clamp(fFactor, 0.0f, 1.0f);
    // The check above guarantees that this is not null. A single lookup, whichever slot it came
    // in, is always the primary one and uses the program for one lookup.
    const GFXTexture *pPrimary   = pLookup0 != nullptr ? pLookup0 : pLookup1;
    const GFXTexture *pSecondary = pLookup0 != nullptr ? pLookup1 : nullptr;
    const float fPass = pSecondary != nullptr ? f : pLookup0 != nullptr ? f * fMixC : f * (1.0f - fMixC);

    Pass p = OneInput(*this, kVPCopy, pSecondary != nullptr ? 78 : 77, pTexture, Pass::kFilterNearest, Pass::kAfterLinear);
    const float N = float(pPrimary->GetWidth());
    // Scales and shifts a colour so that 0 and 1 land on the centres of the first and last texels.
    // With N = 16 the scale is 0.9375 and the offset 0.03125, so 0 maps to 0.03125 and 1 to
    // 0.96875. Without it the ends would fall on texel borders. Only the width is read, so the
    // lookup must be a cube.
    p.FP(0, (N - 1.0f) / N, 0.5f / N, fPass, 0.0f);
    if (pSecondary != nullptr)
    {
        const float M = float(pSecondary->GetWidth());
        p.FP(1, (M - 1.0f) / M, 0.5f / M, fMixC, 0.0f);
    }
    // Modes 0 and 3 read the nearest entry, and every other value interpolates between entries.
    const Pass::Filter eLookup = (iLookupFiltering == 0 || iLookupFiltering == 3) ? Pass::kFilterNearest : Pass::kFilterLinear;
    // With a single lookup, unit 2 is described with a null texture, which makes RunSfxPass unbind
    // it.
    p.Tex(1, pPrimary, eLookup, Pass::kAfterClear).Tex(2, pSecondary, eLookup, Pass::kAfterClear);
    // A weight of 1 draws without blending, and anything less mixes the graded image with what the
    // target already holds.
    p.Blend(kSfxBlendTypeAlpha, fPass);
    return RunSfxPass(p);
}

bool GFXDevice::DrawSfxApplySoftShadows( const GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxApplySoftShadows", pTexture)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 58, pTexture);
    p.bAlsoWithoutPrograms = true;
    const uint32_t a = oShadowAmbient.GetR8G8B8A8();
    // Red, green and blue sit in the top three bytes of the packed value. Its lowest byte, the
    // alpha, is ignored and replaced by 1.
    p.FP(0, Channel(a, 24), Channel(a, 16), Channel(a, 8), 1.0f);
    // The target is multiplied by the shadow term
    p.Before(Ctx::kRSBlendEnable, 1).Before(Ctx::kRSBlendSrc, Ctx::kBlendZero).Before(Ctx::kRSBlendDst, Ctx::kBlendSrcColor);
    p.Blend(SfxBlendType(7), 1.0f);
    return RunSfxPass(p);
}

// Lays the off-screen particle image over the scene, limited to the rectangle the particles cover.
// vRect holds two corners, x and y then z and w, in -1 .. 1 coordinates.
bool GFXDevice::DrawSfxApplyOffscreenSoftParticles( const GFXTexture *pTexture, bool bAdditive, const Vector4 &vRect )
{
    VELMO_GFX_JOURNAL_BOOL("DrawSfxApplyOffscreenSoftParticles", pTexture, bAdditive, vRect)
    if (pTexture == nullptr) return false;
    Pass p = OneInput(*this, kVPCopy, 60, pTexture);
    p.bAlsoWithoutPrograms = true;
    // Ordinary particles were already multiplied by their alpha when drawn off-screen, and the
    // image's alpha holds the remaining background, so the scene is scaled by it and the image
    // added unscaled. Additive particles hide nothing and are simply added.
    p.Blend(bAdditive ? kSfxBlendTypeAdd : kSfxBlendTypeAddScaledTarget, 1.0f);

    // The scissor covers the particles' rectangle, in viewport pixels
    auto C = []( float f ) { return Math::Clamp(f, -1.0f, 1.0f); };
    const float X = float(iViewportX), Y = float(iViewportY), W = float(iViewportWidth), H = float(iViewportHeight);
    // The corners are clamped first, so the rectangle never leaves the viewport. With X = 0 and W
    // = 800, a span from -0.5 to 0.5 becomes 200 to 600.
    const float px0 = X + W * (C(vRect.x) + 1.0f) * 0.5f, py0 = Y + H * (C(vRect.y) + 1.0f) * 0.5f;
    const float px1 = X + W * (C(vRect.z) + 1.0f) * 0.5f, py1 = Y + H * (C(vRect.w) + 1.0f) * 0.5f;
    // Negative values become 0 before the conversion, because converting a negative float to an
    // unsigned integer is undefined.
    auto Trunc = []( float f ) { return f <= 0.0f ? 0u : uint32_t(f); };
    uint32_t y = Trunc(py0);
    // Rows counted from the top where the viewport set-up flips them, from the height of the surface
    // drawn to: the off-screen object's colour or depth texture, else the window's
    const GFXDeviceContext *pTargetContext = pCurrentRenderTarget ? pCurrentRenderTarget->GetDeviceContext() : nullptr;
    if (oCaps.bDirect3DImageConvention && pTargetContext == nullptr)
    {
        uint32_t iSurface = 0;
        const GFXTexture *const aSurfaces[4] = { aRenderToTextureTextures[0], aRenderToTextureTextures[1],
                                                 aFramebufferTextures[0], aFramebufferTextures[1] };
        // The first texture present wins, in the order of the array. The window's height is used
        // only when all four are null.
        const GFXTexture *const *pFirst = std::find_if(aSurfaces, aSurfaces + 4, []( const GFXTexture *t ) { return t != nullptr; });
        if (pFirst != aSurfaces + 4) iSurface = (*pFirst)->GetHeight();
        else if (pDefaultRenderTarget != nullptr && pDefaultRenderTarget->GetDeviceContext() != nullptr)
            iSurface = pDefaultRenderTarget->GetDeviceContext()->iHeight;
        // Counting from the top, the rectangle starts at its upper edge py1: on a surface 600
        // high, a rectangle from 150 to 450 starts at row 150, one from 0 to 200 at row 400.
        y = Trunc(float(iSurface) - py1);
    }
    p.Before(Ctx::kRSScissorX, Trunc(px0)).Before(Ctx::kRSScissorY, y);
    // The sizes are truncated after subtracting, so a rectangle whose corners are swapped or equal
    // gets a size of 0 rather than a huge unsigned number.
    p.Before(Ctx::kRSScissorWidth, Trunc(px1 - px0)).Before(Ctx::kRSScissorHeight, Trunc(py1 - py0));
    return RunSfxPass(p);
}

}} // namespace Corvane::EngineCore
