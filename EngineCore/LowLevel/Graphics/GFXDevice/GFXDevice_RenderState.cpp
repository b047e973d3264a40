// Render-state set-up of one draw pass: the device's per-draw inputs become requested state on the
// current device context (matrices, fill and depth bias, culling, blending and alpha test, fog,
// material colours, fixed-function lights). Nothing is sent here; the primitive draw commits it.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// Works on a copy, so the material's own colour is not altered by the fade.
GFXColor Faded( const GFXColor &oFrom, const GFXColor &oTo, float t )
{
    GFXColor c = oFrom;
    c.FadeToColor(oTo, t);
    return c;
}

// The override colour carries its own weight in its alpha: at 0 the material's colour stays, at 1
// the override replaces it.
GFXColor FadedByAlpha( const GFXColor &oFrom, const GFXColor &oTo )
{
    return Faded(oFrom, oTo, oTo.GetAF());
}

// Red, green and blue bytes doubled, saturating; alpha kept
uint32_t Doubled( uint32_t c )
{
    // Alpha is the lowest byte and is taken over as it is, so the loop starts at bit 8. For
    // example 0x40900AFF becomes 0x80FF14FF: 0x40 and 0x0A double, and 0x90 saturates.
    uint32_t r = c & 0xFFu;
    for (int iShift = 8; iShift < 32; iShift += 8)
    {
        const uint32_t v = (c >> iShift) & 0xFFu;
        r |= (v > 127u ? 255u : v * 2u) << iShift;
    }
    return r;
}

// Opaque black, with red in the top byte and alpha in the lowest.
constexpr uint32_t kBlack = 0x000000FFu;

} // namespace

bool GFXDevice::SetupRS( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupRS")
    SetupRS_Matrices();
    // The order matters further down: the blending step computes oFinalDiffuse and oFinalSpecular,
    // which the material step then sends to the context.
    SetupRS_FillMode();
    SetupRS_CullMode();
    SetupRS_AlphaBlending();
    SetupRS_Fog();
    SetupRS_Material();
    SetupRS_Lights();
    if (Ctx *c = Ctx::GetCurrent()) c->SetRenderState(Ctx::kRSDepthFunc, Ctx::kCmpLessEqual);
    return true;
}

bool GFXDevice::SetupRS_Matrices( )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    Matrix44 oProj = oProjMatrix;
    // The flip is made on a local copy, so oProjMatrix stays unflipped and repeated passes do not
    // undo each other. Mirroring the image also reverses the winding of triangles, which
    // SetupRS_CullMode makes up for.
    if (bVerticalFlip)
    {
        float *e = oProj;
        e[4] = -e[4];
        e[5] = -e[5];
        e[6] = -e[6];
    }
    c->SetProjMatrix(oProj);
    c->SetViewMatrix(oViewMatrix);
    c->SetModelMatrix(oModelMatrix);
    return true;
}

bool GFXDevice::SetupRS_FillMode( )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    c->SetRenderStateF(Ctx::kRSLineWidth, fLineWidth);
    c->SetRenderState(Ctx::kRSFillMode, bWireframe ? Ctx::kFillWireframe : Ctx::kFillSolid);
    // Wireframe turns the bias on even when its value is 0. For solid fill, a magnitude below 1e-6
    // counts as no bias.
    if (bWireframe || std::fabs(fDepthBias) >= 1e-6f)
    {
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 1);
        c->SetRenderState(Ctx::kRSSlopeScaledDepthBias, bSlopeScaleDepthBias ? 1u : 0u);
        c->SetRenderStateF(Ctx::kRSDepthBias, fDepthBias);
    }
    else
    {
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);
        c->SetRenderStateF(Ctx::kRSDepthBias, 0.0f);
    }
    return true;
}

bool GFXDevice::SetupRS_CullMode( )
{
    Ctx *c = Ctx::GetCurrent();
    // A double-sided material switches culling off, except while culling is inverted: then one
    // side is still removed.
    const bool bCull = !(pMaterial != nullptr && pMaterial->IsDoubleSided() && !bInvertCulling);
    // A negative determinant means that the model matrix mirrors and so reverses the winding. A
    // scale of (-1, 1, 1) gives -1 and culls front faces; with a vertical flip the sign turns back
    // to positive and back faces are culled again. Inverting is applied after both.
    float d = oModelMatrix.Determinant33();
    if (bVerticalFlip) d = -d;
    bool bBack = d >= 0.0f;
    if (bInvertCulling) bBack = !bBack;
    // Stored before the context check, so the field is up to date without a context too. A uniform
    // scale of 2 gives a determinant of 8, and fixed-function lighting then needs its normals
    // normalized.
    bNonUnitScale = std::fabs(d - 1.0f) >= 1e-6f;
    if (c == nullptr) return true;
    c->SetRenderState(Ctx::kRSCullEnable, bCull ? 1u : 0u);
    c->SetRenderState(Ctx::kRSCullFace, bBack ? Ctx::kCullBack : Ctx::kCullFront);
    c->SetRenderState(Ctx::kRSNormalizeNormals, (!bVertexProgramsInUse && bNonUnitScale) ? 1u : 0u);
    return true;
}

bool GFXDevice::SetupRS_AlphaBlending( )
{
    Ctx *c = Ctx::GetCurrent();
    const GFXMaterial *m = pMaterial;
    // Without a material the pass is plain opaque. The depth states and the final colours keep
    // their former values.
    if (m == nullptr)
    {
        bNeedsBlending = false;
        fFinalOpacity = 1.0f;
        if (c != nullptr)
        {
            c->SetRenderState(Ctx::kRSBlendEnable, 0);
            c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        }
        return true;
    }

    // An additive pass adds light to surfaces, so it leaves the depth buffer as it is even if the
    // material writes depth.
    const bool bDepthWrite = bDepthWriteAccess && m->UseDepthWrite() && !bAdditivePass;
    const bool bDepthTest  = bDepthTestAccess && m->UseDepthTest();

    oFinalDiffuse  = FadedByAlpha(m->GetDiffuse(), oOverriddenDiffuse);
    oFinalSpecular = FadedByAlpha(m->GetSpecular(), oOverriddenSpecular);
    oFinalFresnel  = Faded(m->GetFresnel(), oOverriddenFresnel, fOverriddenFresnel);

    // The base map's alpha: the overridden base map when one is set, else the material's own
    const GFXTexture *pBase = nullptr;
    // An override replaces the material's map completely for this test: an overridden map without
    // alpha hides the alpha of the material's own map. An empty clip gives null, which counts as
    // no alpha.
    if (aOverriddenMaps[kMapBase] != nullptr)
    {
        bool bNoMipmaps = false;
        // A clip lends its first texture here, not the one of the moment.
        if (aOverriddenMapKinds[kMapBase] == GFXMaterial::kTextureMapTypeTextureClip)
        {
            const GFXTextureClip *pClip = static_cast<const GFXTextureClip *>(aOverriddenMaps[kMapBase]);
            pBase = pClip->GetTextureCount() > 0 ? pClip->GetTextureAt(0) : nullptr;
        }
        else pBase = GetMapSourceTexture(aOverriddenMaps[kMapBase], aOverriddenMapKinds[kMapBase], bNoMipmaps);
    }
    else if (m->HasEffectMap0Texture() && m->GetEffectMap0Type() != GFXMaterial::kTextureMapTypeFramebuffer)
        pBase = m->GetEffectMap0Texture(0.0f);
    const bool bAlpha = pBase != nullptr && pBase->HasAlphaChannel();
    // The alpha mode is read from the material even when the map is overridden. Mode 0 asks for
    // blending; mode 1 is handled by the alpha test below.
    bTextureAlphaBlending = bAlpha && m->GetEffectMap0AlphaMode() == 0;

    // The override is mixed in by weight before the common factor applies. A material opacity of
    // 0.8, an override of 0.2 at weight 0.5 and a factor of 0.5 give (0.4 + 0.1) * 0.5 = 0.25,
    // which requires blending.
    fFinalOpacity  = (m->GetOpacity() * (1.0f - oOverriddenOpacity.fWeight) + oOverriddenOpacity.fValue * oOverriddenOpacity.fWeight) * fOpacityFactor;
    bNeedsBlending = fFinalOpacity < 1.0f || bTextureAlphaBlending || m->UseFresnelOpacity() || m->UseVertexAlphaOpacity();

    // Stays 0 if the material has no alpha test. Should mode 1 request the test anyway, the
    // greater-than comparison then rejects just the texels whose alpha is 0.
    float fRef = 0.0f;
    if (m->UseAlphaTest())
    {
        fRef = m->GetAlphaRef();
        if (oOverriddenAlphaRef.fWeight > 0.0f)
            fRef = fRef * (1.0f - oOverriddenAlphaRef.fWeight) + oOverriddenAlphaRef.fValue * oOverriddenAlphaRef.fWeight;
    }

    // Everything above is kept in the device's fields and is computed even without a context; from
    // here on the results only go to the context.
    if (c == nullptr) return true;
    c->SetRenderState(Ctx::kRSDepthWriteEnable, bDepthWrite ? 1u : 0u);
    c->SetRenderState(Ctx::kRSDepthTestEnable, bDepthTest ? 1u : 0u);
    auto AlphaTest = [c, fRef]( )
    {
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 1);
        c->SetRenderState(Ctx::kRSAlphaFunc, Ctx::kCmpGreater);
        c->SetRenderStateF(Ctx::kRSAlphaRef, fRef);
    };
    if (!bNeedsBlending && !bAdditivePass)
    {
        if (m->UseAdditiveBlending())
        {
            c->SetRenderState(Ctx::kRSBlendEnable, 1);
            c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendOne);
            c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendOne);
            c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        }
        else if (bAlpha && m->GetEffectMap0AlphaMode() == 1)
        {
            AlphaTest();
            // Without any alpha test in hardware, blending stands in for it.
            c->SetRenderState(Ctx::kRSBlendEnable, (!oCaps.bFragmentPrograms && !oCaps.bAlphaTest) ? 1u : 0u);
        }
        else
        {
            c->SetRenderState(Ctx::kRSBlendEnable, 0);
            c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        }
        return true;
    }

    c->SetRenderState(Ctx::kRSBlendEnable, 1);
    c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
    c->SetRenderState(Ctx::kRSBlendDst, (m->UseAdditiveBlending() || bAdditivePass) ? Ctx::kBlendOne : Ctx::kBlendInvSrcAlpha);
    // With a reference near 0 the test would drop just fully transparent pixels, which blending by
    // source alpha leaves invisible anyway. It is still needed when depth is written, as those
    // pixels would otherwise hide what is drawn behind them later.
    if (!m->UseAlphaTest() || (!bDepthWrite && fRef < 1e-6f)) c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
    else AlphaTest();
    return true;
}

bool GFXDevice::SetupRS_Fog( )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    // Height fog depends on vertex programs; without them it is switched off altogether, not
    // replaced by plain fog.
    const bool bOn = bFogEnabled && aFogDensity[0] > 0.0f && (!bHeightFog || bVertexProgramsInUse);
    if (!bOn)
    {
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        return true;
    }
    c->SetRenderState(Ctx::kRSFogEnable, 1);
    c->SetRenderStateF(Ctx::kRSFogDensity, aFogDensity[0]);
    // In an additive pass the fog has to fade the added light to nothing. The real fog colour
    // would be added once more on top of the one already in the frame.
    c->SetRenderState(Ctx::kRSFogColor, bAdditivePass ? kBlack : oFogColor.GetR8G8B8A8());
    c->SetRenderStateF(Ctx::kRSFogParam2, aFogDensity[1]);
    c->SetRenderStateF(Ctx::kRSFogParam3, aFogDensity[2]);
    return true;
}

bool GFXDevice::SetupRS_Material( )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    // All three light lists count, and SetupRS_Lights uses the same sum, so both steps agree on
    // whether the pass is lit.
    const uint32_t n = aPassDirLights.GetCount() + aPassPntLights.GetCount() + aPassFlaggedPntLights.GetCount();
    const GFXMaterial *m = pMaterial;
    if (m == nullptr)
    {
        if (n > 0)
        {
            c->SetRenderState(Ctx::kRSMaterialEmissive, kBlack);
            c->SetRenderState(Ctx::kRSMaterialAmbient, kBlack);
            c->SetRenderState(Ctx::kRSMaterialDiffuse, 0xFFFFFFFFu);
            c->SetRenderState(Ctx::kRSMaterialSpecular, 0xFFFFFFFFu);
            c->SetRenderState(Ctx::kRSMaterialShininess, 1);
            c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth);
        }
        else
        {
            // Neither lights nor material: the surface gets one opaque mid-grey.
            c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeFlat);
            c->SetRenderState(Ctx::kRSCurrentColor, 0x808080FFu);
        }
        return true;
    }

    // Pre-lit surfaces take their light from the vertex colours or the lightmap, not the emissive.
    uint32_t E = 0;
    if (!(m->IsPreLightingReceiver() && (pColorSource != nullptr || (pLightMapSource != nullptr && pLightMap != nullptr))))
        E = (FadedByAlpha(m->GetEmissive(), oOverriddenEmissive) + oGlobalAmbient * FadedByAlpha(m->GetAmbient(), oOverriddenAmbient)).GetR8G8B8A8();
    // Doubling applies only if the device has neither of the two combine capabilities nor fragment
    // programs. It covers the emissive and diffuse colours, not the specular one.
    const bool bDouble = !oCaps.bTextureCombine && !oCaps.bSecondTextureCombine && !oCaps.bFragmentPrograms;
    if (bDouble) E = Doubled(E);

    if (n > 0)
    {
        const uint32_t iDiffuse = bDouble ? Doubled(oFinalDiffuse.GetR8G8B8A8()) : oFinalDiffuse.GetR8G8B8A8();
        // The mixed value is scaled to an exponent with a lower limit of 1 and then truncated:
        // 0.25 gives 32, 0.3 gives 38, and 0.005 gives 0.64, raised to 1.
        const float s = m->GetShininess() * (1.0f - oOverriddenShininess.fWeight) + oOverriddenShininess.fValue * oOverriddenShininess.fWeight;
        c->SetRenderState(Ctx::kRSMaterialEmissive, E);
        // The ambient term is already part of E, so it is zero here to keep it from being added
        // again for the lights.
        c->SetRenderState(Ctx::kRSMaterialAmbient, 0);
        c->SetRenderState(Ctx::kRSMaterialDiffuse, iDiffuse);
        c->SetRenderState(Ctx::kRSMaterialSpecular, oFinalSpecular.GetR8G8B8A8());
        c->SetRenderState(Ctx::kRSMaterialShininess, uint32_t(std::max(128.0f * s, 1.0f)));
        c->SetRenderState(Ctx::kRSCurrentColor, iDiffuse);
    }
    else
    {
        c->SetRenderState(Ctx::kRSMaterialEmissive, E);
        // Without lights E becomes the constant colour, so just emissive and ambient show and the
        // diffuse colour has no part.
        c->SetRenderState(Ctx::kRSCurrentColor, E);
    }
    c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth);
    return true;
}

bool GFXDevice::SetupRS_Lights( )
{
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    const uint32_t n = aPassDirLights.GetCount() + aPassPntLights.GetCount() + aPassFlaggedPntLights.GetCount();
    // When fragment programs do the lighting per pixel, the fixed-function lights are turned off
    // so that the light is not computed twice.
    const bool bPerPixel = n > 0 && bFragmentProgramsInUse && pMaterial != nullptr && pMaterial->UsePerPixelDynLighting() && bPerPixelLighting;
    if (n == 0 || bPerPixel)
    {
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        return true;
    }
    c->SetRenderState(Ctx::kRSLightingEnable, 1);
    // Lights are appended below, so those of the previous pass have to go first or they would pile
    // up.
    Ctx::RemoveAllLights(c);
    // The fixed-function OpenGL lights are given in the model's own space, directions toward the light.
    const bool bLocal = eDriver != kDriverDirect3D9 && eDriver != kDriverDirect3D11;
    for (uint32_t i = 0; i < aPassDirLights.GetCount(); ++i)
    {
        const GFXLight *l = aPassDirLights[i];
        // Directions use the 3x3 part of the inverse model matrix and positions the full
        // transform, since a translation must not change a direction. With an identity matrix a
        // light shining along (0, -1, 0) is passed as (0, 1, 0); the Direct3D drivers get the
        // stored vector as it is.
        c->AddDirLight(l->oColor, bLocal ? -oModelMatrixInv.TransformVector33(l->vDirection) : l->vDirection);
    }
    for (const Array<GFXLight *, 0> *pList : { &aPassPntLights, &aPassFlaggedPntLights })
        for (uint32_t i = 0; i < pList->GetCount(); ++i)
        {
            const GFXLight *l = (*pList)[i];
            c->AddPntLight(l->oColor, bLocal ? oModelMatrixInv.TransformVector34(l->vPosition) : l->vPosition, l->fAttenuation);
        }
    return true;
}

}} // namespace Corvane::EngineCore
