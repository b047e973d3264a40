// The draw entry and its passes: the lights of a draw split into passes by the per-pass limits
// (the first pass draws, the others add on top), a fallback that lowers a limit when the programs
// of a pass cannot be had, and one additive pass per texture projector.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr int kLogRendering = 2;
// Alpha is 1 because an override colour's alpha is its weight, as FadedByAlpha shows.
const GFXColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// The target's own alpha is the weight of the fade, so an override colour carries its strength
// with it.
GFXColor FadedByAlpha( const GFXColor &oFrom, const GFXColor &oTo )
{
    GFXColor c = oFrom;
    c.FadeToColor(oTo, oTo.GetAF());
    return c;
}

// Packed colours hold red in the top byte and alpha in the lowest; the mask drops alpha, so
// 0x000000FF counts as black.
bool IsBlack( const GFXColor &c )   { return (c.GetR8G8B8A8() & 0xFFFFFF00u) == 0; }

// Values land in the matrix in reading order, so a translation belongs in the fourth group
// (elements 12 to 14), as with the 0.5, 0.5 of the bias matrix in Draw_Projectors.
Matrix44 Rows( float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3,
               float c0, float c1, float c2, float c3, float d0, float d1, float d2, float d3 )
{
    const float e[16] = { a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3 };
    return Matrix44(e);
}

// Light radius: 1 / attenuation, 0 for a vanishing attenuation
float Radius( const GFXLight *l )   { return std::fabs(l->fAttenuation) < 1e-6f ? 0.0f : 1.0f / l->fAttenuation; }

} // namespace

// The three low bits of i pick the sign of each half extent, so i = 5 is the corner (+x, -y, +z).
// Bounds start inverted so that the first corner replaces them. The result is not clamped to the
// screen; SetProjectedScissor does that.
GFXDevice::ProjectedBounds GFXDevice::ComputeProjectedBoxBounds( const Matrix44 &m, const Vector3 &c, const Vector3 &h )
{
    ProjectedBounds b = { 999999.0f, 999999.0f, -999999.0f, -999999.0f };
    for (uint32_t i = 0; i < 8; ++i)
    {
        const Vector3 p(c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z));
        const Vector3 q = m.TransformVector44(p);
        b.fMinX = std::min(b.fMinX, q.x);
        b.fMinY = std::min(b.fMinY, q.y);
        b.fMaxX = std::max(b.fMaxX, q.x);
        b.fMaxY = std::max(b.fMaxY, q.y);
    }
    return b;
}

// Bounds are clamped to [-1, 1] and mapped onto the viewport's pixels: with a viewport 800 wide at
// x = 0, the range -0.5 to 0.5 becomes 200 to 600. Callers must save the scissor beforehand and
// put it back, since it stays set in the context.
void GFXDevice::SetProjectedScissor( ProjectedBounds b )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return;
    const float x0 = std::clamp(b.fMinX, -1.0f, 1.0f), x1 = std::clamp(b.fMaxX, -1.0f, 1.0f);
    const float y0 = std::clamp(b.fMinY, -1.0f, 1.0f), y1 = std::clamp(b.fMaxY, -1.0f, 1.0f);
    const float px0 = float(iViewportX) + (x0 + 1.0f) * 0.5f * float(iViewportWidth);
    const float px1 = float(iViewportX) + (x1 + 1.0f) * 0.5f * float(iViewportWidth);
    float py0 = float(iViewportY) + (y0 + 1.0f) * 0.5f * float(iViewportHeight);
    float py1 = float(iViewportY) + (y1 + 1.0f) * 0.5f * float(iViewportHeight);
    if (oCaps.bDirect3DImageConvention)
    {
        // Rows counted from the top of the surface drawn to
        const float H = float(iSurfaceHeight);
        // Mirroring swaps the two edges, hence the temporary: with H = 600, rows 100 to 200 become
        // 400 to 500, and py0 stays the smaller one.
        const float t = H - py1;
        py1 = H - py0;
        py0 = t;
    }
    // Converting a negative float to an unsigned integer is undefined in C++, so anything at or
    // below zero becomes 0.
    auto Trunc = []( float f ) { return f <= 0.0f ? 0u : uint32_t(f); };
    c->SetScissorRect(Trunc(px0), Trunc(py0), Trunc(px1 - px0), Trunc(py1 - py0));
}

// Each call stands to the left of && so that it runs even after an earlier one failed; swapping
// the operands would skip the remaining set-ups. On false the caller must not draw, but still has
// to call PostDrawCleanup, as both users do.
bool GFXDevice::RunPassSetup( bool bProjector )
{
    bool bOK = SetupRS();
    if (bProjector) bOK = SetupVPU() && bOK;
    else
    {
        bOK = SetupVPUConfig() && bOK;
        if (bVertexProgramsInUse) bOK = SetupVPU_PFP() && bOK;
        else
        {
            bOK = SetupVPU_Skinning() && bOK;
            bOK = SetupVPU_Streams() && bOK;
        }
    }
    bOK = SetupFPUConfig() && bOK;
    bOK = (bFragmentProgramsInUse ? SetupFPU_PFP() : SetupFPU_FFP()) && bOK;
    // Runs after the fragment set-up, for light passes and projector passes alike.
    if (bVertexProgramsInUse) bOK = SetupVPU2_PFP() && bOK;
    return bOK;
}

// Stores the arguments in members that the later set-ups read, then draws light group 0, light
// group 1 and the projectors in that order. The result is true even when nothing is drawn, for
// lack of a vertex source or material or because of vanishing opacity; the viewport has been set
// by then.
bool GFXDevice::Draw( bool bWire, bool bInvert, DrawPass ePass, float fOpacity, float fBias, float fWidth )
{
    VELMO_GFX_JOURNAL_BOOL("Draw", bWire, bInvert, ePass, fOpacity, fBias, fWidth)
    bWireframe = bWire;
    bInvertCulling = bInvert;
    fOpacityFactor = fOpacity;
    fLineWidth = std::max(std::min(fWidth, oCaps.fMaxLineWidth), oCaps.fMinLineWidth);
    SetupViewport(1.0f);
    if (pVertexSource == nullptr || pMaterial == nullptr) return true;
    // The override is mixed in by its weight before the factor applies: material 0.8, override 0.2
    // at weight 0.5 and factor 0.5 give 0.5 * 0.5 = 0.25.
    const float o = (pMaterial->GetOpacity() * (1.0f - oOverriddenOpacity.fWeight) + oOverriddenOpacity.fValue * oOverriddenOpacity.fWeight)
                  * fOpacityFactor;
    // Written as a negated comparison so that a NaN opacity also ends the draw; o <= 1e-6f would
    // let it through.
    if (!(o > 1e-6f)) return true;
    void *pContext = Ctx::GetCurrent();
    // Group 0 draws one unlit pass even without lights, which lays down the surface. If it fails,
    // bDrawn is false and group 1 starts with a base pass of its own instead of adding to nothing.
    const bool bDrawn = Draw_Lights(pContext, fBias, 0, false);
    Draw_Lights(pContext, fBias, 1, bDrawn);
    if (!bWireframe) Draw_Projectors(pContext, fBias);
    return true;
}

// Each turn of the outer loop tries the whole pass sequence for one light group. When a set-up
// fails, one limit in aLightLimits is lowered and the next turn recomputes the passes; the loop
// ends on success, when there is nothing to add, or when no limit is left to lower.
bool GFXDevice::Draw_Lights( void *, float fBias, uint32_t iGroup, bool bAlreadyDrawn )
{
    VELMO_GFX_JOURNAL_BOOL("Draw_Lights", fBias, iGroup, bAlreadyDrawn)
    const uint32_t g = iGroup ? 1 : 0;
    const GFXMaterial *m = pMaterial;
    Ctx *c = Ctx::GetCurrent();
    for (;;)
    {
        const uint32_t nD = aDirLights[g].GetCount(), nP = aPntLights[g].GetCount(), nQ = aFlaggedPntLights[g].GetCount();
        const uint32_t nT = nD + nP + nQ;
        bool bLit = nT > 0;
        // Lights cannot change a surface whose diffuse and specular are both black after the
        // overrides, so their passes are dropped. What remains is a single unlit pass, or none if
        // the surface has been drawn already.
        if (bLit && m != nullptr && IsBlack(FadedByAlpha(m->GetDiffuse(), oOverriddenDiffuse))
            && IsBlack(FadedByAlpha(m->GetSpecular(), oOverriddenSpecular)))
            bLit = false;
        if (!bLit && bAlreadyDrawn) return false;

        // Saved for the end of the sequence; group 1 is always lit per vertex
        const GFXColor oSavedEmissive = oOverriddenEmissive, oSavedAmbient = oOverriddenAmbient;
        // Read back as four consecutive render states. The zeros matter only without a context,
        // and then nothing is restored from them.
        uint32_t aSavedScissor[4] = { };
        if (c != nullptr)
            for (uint32_t k = 0; k < 4; ++k) aSavedScissor[k] = c->GetRenderState(Ctx::kRSScissorX + k);
        const bool bSavedPerPixel = bPerPixelLighting;
        bPerPixelLighting = bSavedPerPixel && g == 0;

        const bool bPixel = bLit && bFragmentProgramsInUse && m != nullptr && m->UsePerPixelDynLighting() && bPerPixelLighting;
        // A floor of 1 keeps the divisions below valid and lets a pass take at least one waiting
        // light.
        const uint32_t maxD = std::max(1u, aLightLimits[bPixel ? kLimitDirPerPixelPass : kLimitDirPerVertexPass]);
        const uint32_t maxP = std::max(1u, aLightLimits[bPixel ? kLimitPntPerPixelPass : kLimitPntPerVertexPass]);
        const uint32_t maxQ = std::max(1u, aLightLimits[bPixel ? kLimitFlaggedPntPerPixelPass : kLimitFlaggedPntPerVertexPass]);
        const uint32_t maxT = std::max(1u, aLightLimits[bPixel ? kLimitAllPerPixelPass : kLimitAllPerVertexPass]);

        uint32_t nPasses = 1;
        bool bPreLit = false;
        if (bLit)
        {
            auto Term = []( uint32_t n, uint32_t mx ) { return (n == 0 || mx == 0) ? 0u : (n - 1) / mx; };
            // The tightest limit decides. With 5 directional lights at 2 per pass, 3 point lights
            // at 4 per pass and 4 lights in total per pass, the terms are 2, 0 and (8 - 1) / 4 =
            // 1, which gives 3 passes.
            nPasses = 1 + std::max({ Term(nD, maxD), Term(nP, maxP), Term(nQ, maxQ), (nT - 1) / maxT });
            if (!bAlreadyDrawn && pColorSource != nullptr && pColorSource->HasColorInfos() && m != nullptr && m->IsPreLightingReceiver()
                && m->GetPreLightingType() != GFXMaterial::kPreLightingTypeLightmap && !bVertexProgramsInUse)
            {
                // Stored vertex colours get a first pass without lights, so the dynamic lights
                // start at pass 1: 3 light passes become 4.
                ++nPasses;
                bPreLit = true;
            }
        }

        // These positions run on from pass to pass, so a light used in one pass is not handed out
        // again in the next.
        uint32_t iD = 0, iP = 0, iQ = 0;
        bool bFailed = false;
        uint32_t fD = 0, fP = 0, fQ = 0;
        for (uint32_t i = 0; i < nPasses; ++i)
        {
            bAdditivePass = i > 0 || bAlreadyDrawn;
            // Added passes are biased one unit further than the base: fBias = 2 gives -2 for the
            // base and -3 for the others.
            fDepthBias = bAdditivePass ? -fBias - 1.0f : -fBias;
            // Emissive and ambient do not depend on the pass's lights; left in place, they would
            // be added again with every further pass.
            if (bAdditivePass) { oOverriddenEmissive = kBlack; oOverriddenAmbient = kBlack; }
            aPassDirLights.RemoveAll(false);
            aPassPntLights.RemoveAll(false);
            aPassFlaggedPntLights.RemoveAll(false);
            if (bLit && !(bPreLit && i == 0))
            {
                uint32_t n = 0;
                const uint32_t eD = std::min(nD, iD + maxD), eP = std::min(nP, iP + maxP), eQ = std::min(nQ, iQ + maxQ);
                // Directional lights go first, then point, then flagged ones, until the total is
                // reached. In the example above the passes hold 2 + 2, 2 + 1 and 1 + 0 directional
                // and point lights.
                while (iD < eD && n < maxT) { aPassDirLights.Add(aDirLights[g][iD++]); ++n; }
                while (iP < eP && n < maxT) { aPassPntLights.Add(aPntLights[g][iP++]); ++n; }
                while (iQ < eQ && n < maxT) { aPassFlaggedPntLights.Add(aFlaggedPntLights[g][iQ++]); ++n; }
            }
            // A directional light reaches the whole screen, so a pass holding one is not narrowed.
            // As these lights are handed out first, no later pass of the sequence has one once a
            // pass has none, and a narrowed scissor is not inherited by a pass that needs the full
            // area.
            if (bAdditivePass && bPixel && aPassDirLights.GetCount() == 0)
            {
                // Only the screen area the pass's lights can reach
                ProjectedBounds u = { 1.0f, 1.0f, -1.0f, -1.0f };
                const Matrix44 M = oProjMatrix * oViewMatrix;
                bool bAny = false;
                for (const Array<GFXLight *, 0> *pList : { &aPassPntLights, &aPassFlaggedPntLights })
                    for (uint32_t k = 0; k < pList->GetCount(); ++k)
                    {
                        const GFXLight *l = (*pList)[k];
                        const float r = Radius(l);
                        const ProjectedBounds b = ComputeProjectedBoxBounds(M, l->vPosition, Vector3(r, r, r));
                        // The first box replaces the start values; later boxes widen the union.
                        if (!bAny) { u = b; bAny = true; }
                        else
                        {
                            u.fMinX = std::min(u.fMinX, b.fMinX); u.fMinY = std::min(u.fMinY, b.fMinY);
                            u.fMaxX = std::max(u.fMaxX, b.fMaxX); u.fMaxY = std::max(u.fMaxY, b.fMaxY);
                        }
                    }
                if (!bAny) u = { -1.0f, -1.0f, 1.0f, 1.0f };
                SetProjectedScissor(u);
            }
            if (bAdditivePass) { oOverriddenEmissive = kBlack; oOverriddenAmbient = kBlack; }
            const bool bOK = RunPassSetup(false);
            if (bOK) DrawPrimitives();
            // Needed after a failed set-up too, which may have been partly applied.
            PostDrawCleanup();
            if (!bOK)
            {
                bFailed = true;
                // Counted here because the pass lists are emptied below, before the fallback looks
                // at the numbers.
                fD = aPassDirLights.GetCount();
                fP = aPassPntLights.GetCount();
                fQ = aPassFlaggedPntLights.GetCount();
                break;
            }
        }

        // Restoring comes before the fallback: the next turn saves these members afresh and would
        // otherwise take the black overrides for the caller's own.
        oOverriddenEmissive = oSavedEmissive;
        oOverriddenAmbient = oSavedAmbient;
        if (c != nullptr) c->SetScissorRect(aSavedScissor[0], aSavedScissor[1], aSavedScissor[2], aSavedScissor[3]);
        bPerPixelLighting = bSavedPerPixel;
        bAdditivePass = false;
        aPassDirLights.RemoveAll(false);
        aPassPntLights.RemoveAll(false);
        aPassFlaggedPntLights.RemoveAll(false);
        if (!bFailed) return true;

        // Fall back to fewer lights per pass (never below 1) and draw everything again.
        const char *pKind = bPixel ? "pixel" : "vertex";
        // Point lights give way first, one at a time: a failed pass with 4 sets the limit to 3.
        // The limits are members, so later draws start from the lowered value and do not repeat
        // the failing attempts.
        if (fP > 1)
        {
            aLightLimits[bPixel ? kLimitPntPerPixelPass : kLimitPntPerVertexPass] = fP - 1;
            Log::WarningF(kLogRendering, "Falling back to max %d point %s light(s) per pass", int(fP - 1), pKind);
        }
        else if (fD > 1)
        {
            aLightLimits[bPixel ? kLimitDirPerPixelPass : kLimitDirPerVertexPass] = fD - 1;
            Log::WarningF(kLogRendering, "Falling back to max %d directional %s light(s) per pass", int(fD - 1), pKind);
        }
        else if (fD + fP + fQ > 1)
        {
            // Reached when point and directional lights are down to one each at most. Flagged
            // point lights have no step of their own, so a pass with several of them goes straight
            // to one light in total.
            aLightLimits[bPixel ? kLimitAllPerPixelPass : kLimitAllPerVertexPass] = 1;
            Log::WarningF(kLogRendering, "Falling back to max %d %s light(s) per pass", 1, pKind);
        }
        else return false;
    }
}

bool GFXDevice::Draw_Projectors( void *, float fBias )
{
    VELMO_GFX_JOURNAL_BOOL("Draw_Projectors", fBias)
    if (!bProjectorsEnabled || !oCaps.bProjectedTextures || aProjectors.GetCount() == 0 || !CheckProjectorMaterial()
        || pProjectorMaterial == nullptr)
        return false;
    Ctx *c = Ctx::GetCurrent();
    uint32_t aSavedScissor[4] = { };
    if (c != nullptr)
        for (uint32_t k = 0; k < 4; ++k) aSavedScissor[k] = c->GetRenderState(Ctx::kRSScissorX + k);
    bAdditivePass = true;
    fDepthBias = -fBias - 1.0f;
    aPassDirLights.RemoveAll(false);
    aPassPntLights.RemoveAll(false);
    aPassFlaggedPntLights.RemoveAll(false);
    GFXMaterial *pSaved = pMaterial;
    if (pSaved != nullptr) pSaved->AddRef();            // kept alive while the projector material stands in
    SetMaterial(pProjectorMaterial);
    // The drawn object's overrides would otherwise tint the projector material. They are reset
    // again at the end, not restored, so a caller must set them anew for its next draw.
    ResetMaterialOverrides();
    const Matrix44 M = oProjMatrix * oViewMatrix;
    const bool bEyeSpace = eDriver == kDriverDirect3D9 || eDriver == kDriverDirect3D11;

    for (uint32_t i = 0; i < aProjectors.GetCount(); ++i)
    {
        const GFXProjector &p = aProjectors[i];
        const uint8_t k = p.iBlendKind;
        GFXTexture *pMask = aProjectorMasks[k == 3 ? 1 : 0];
        GFXColor oEmissive = p.oColor, oFog = oFogColor;
        static const uint8_t kEffectTypes[4] = { 8, 9, 2, 9 };
        if (k <= 3)
        {
            // For kinds 0 and 2 the projector's alpha acts through the opacity override below
            // alone; kinds 1 and 3 keep it in the emissive colour as well.
            if (k == 0 || k == 2) oEmissive.SetAF(1.0f);
            if (k == 1) oFog.SetR8G8B8A8(0xFFFFFFFFu);
            if (k == 2) oFog.SetR8G8B8A8(0x000000FFu);
            if (k == 3) oFog.SetR8G8B8A8(0x7F7F7FFFu);
            SetMaterialOverriddenBaseMap(p.pMap, p.iMapKind);
            SetMaterialOverriddenEffectMap(pMask, GFXMaterial::kTextureMapTypeTexture);
            pProjectorMaterial->SetTextureEffectType(kEffectTypes[k]);
            SetMaterialOverriddenEmissive(oEmissive);
        }
        SetMaterialOverriddenOpacity(p.oColor.GetAF(), 1.0f);

        // A projector whose set-up fails is skipped, and the remaining ones are still drawn.
        if (!RunPassSetup(true)) { PostDrawCleanup(); continue; }
        if (c != nullptr)
        {
            // Written after RunPassSetup, whose SetupRS sets render states too, so that these
            // values are the ones the draw uses.
            c->SetRenderState(Ctx::kRSBlendEnable, 1);
            c->SetRenderState(Ctx::kRSAlphaTestEnable, 1);
            c->SetRenderStateF(Ctx::kRSAlphaRef, 0.0f);
            c->SetRenderState(Ctx::kRSDepthWriteEnable, 0);
            c->SetRenderState(Ctx::kRSFogColor, k <= 3 ? oFog.GetR8G8B8A8() : oFogColor.GetR8G8B8A8());
            Ctx::SetProjectorBlending(c, k);
        }
        SetProjectedScissor(ComputeProjectedBoxBounds(M, p.oBox.GetCenter(), p.oBox.GetSize() * 0.5f));

        if (c != nullptr)
        {
            // X takes the position that texture generation starts from to world space: from eye
            // space under Direct3D 9 and 11, from object space elsewhere. The projector's view
            // matrix expects world space.
            const Matrix44 X = bEyeSpace ? oViewMatrixInv : oModelMatrix;
            // Unit 0: the map projected through the projector, [-1, 1] biased into [0, 1]
            const Matrix44 B = Rows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
            Matrix44 S = B * p.oProjMatrix * p.oViewMatrix * X;
            // A texture plane is four consecutive floats, the coefficients of one output
            // coordinate, which the matrix holds four elements apart.
            S.Transpose();
            c->SetTextureGenPlanes(0, static_cast<const float *>(S));
            c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenEyeLinear);
            c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressBorder);
            c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressBorder);

            // Unit 1: the mask along the projector's depth, a texel's margin before near and past far
            const float fWidth = aProjectorMasks[0] != nullptr && aProjectorMasks[0]->GetWidth() > 0 ? float(aProjectorMasks[0]->GetWidth()) : 1.0f;
            // With near 1, far 65 and a mask 64 wide, t is 1 and the range 66: depth 0 maps to 0,
            // depth 66 to 1, and the projector's own range to 1/66 through 65/66.
            const float t = (p.fFar - p.fNear) / fWidth;
            const float fRange = p.fFar - p.fNear + 2.0f * t;
            const float fInv = fRange != 0.0f ? 1.0f / fRange : 0.0f;
            // Depth d = -z in the projector's view; the quarter turn puts it on S
            const Matrix44 Q = Rows(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
            // The scale is negative because Q leaves z, not depth, on the first axis: z = -65
            // gives 65/66 - 0 in the example above.
            const Matrix44 D = Rows(-fInv, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -(p.fNear - t) * fInv, 0, 0, 1);
            Matrix44 F = D * Q * p.oViewMatrix * X;
            // Must precede the copy below, which moves a whole plane: S at floats 0 to 3, T at 4
            // to 7.
            F.Transpose();
            // T follows S: the mask's clear border lies in its first and last rows
            for (uint32_t k = 0; k < 4; ++k) static_cast<float *>(F)[4 + k] = static_cast<const float *>(F)[k];
            c->SetTextureGenPlanes(1, static_cast<const float *>(F));
            c->SetTextureStageState(Ctx::kTSTexGen, 1, Ctx::kTexGenObjectLinear);
            c->SetTextureStageState(Ctx::kTSMinFilter, 1, Ctx::kFilterNearest);
            c->SetTextureStageState(Ctx::kTSMagFilter, 1, Ctx::kFilterMagNearest);
        }
        DrawPrimitives();
        PostDrawCleanup();
    }

    SetMaterial(pSaved);
    // The extra reference is dropped only once the material is set again; if it were the last one,
    // an earlier release would destroy the object.
    if (pSaved != nullptr) pSaved->Release();
    ResetMaterialOverrides();
    if (c != nullptr) c->SetScissorRect(aSavedScissor[0], aSavedScissor[1], aSavedScissor[2], aSavedScissor[3]);
    // Later set-ups (2D, particles, trails) must not see an additive pass.
    bAdditivePass = false;
    return true;
}

}} // namespace Corvane::EngineCore
