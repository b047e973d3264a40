// Processing configuration of a draw pass: the device state (material, overrides, sources, the
// pass's lights, fog, output switches) reduced to the vertex and fragment feature records, then the
// programmable set-up: fog and skinning constants, texture units, the generic fragment program and
// its constants. Everything is requested state on the current device context.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr uint16_t kStrongAttenuation = 0x200;

// Leading lights of a list that carry the stronger attenuation flag, at most n
uint8_t StrongCount( const Array<GFXLight *, 0> &a, uint32_t n )
{
    // The scan ends at the first light without the flag, so a list flagged, plain, flagged gives
    // 1. Strong lights have to lead the list to be counted together.
    uint32_t i = 0;
    while (i < n && i < a.GetCount() && (a[i]->iFlags & kStrongAttenuation)) ++i;
    return uint8_t(i);
}

bool IsBlack( const GFXColor &c )   { return (c.GetR8G8B8A8() & 0xFFFFFF00u) == 0; }

// Saturates at 255 because a plain cast would wrap: 256 lights would come out as 0 and the pass
// would look unlit.
uint8_t Count( const Array<GFXLight *, 0> &a )  { return uint8_t(std::min<uint32_t>(a.GetCount(), 255u)); }

} // namespace

uint32_t GFXDevice::GetUsableTextureUnitCount( ) const
{
    // A negative capability becomes 0 before the unsigned cast, which would otherwise turn it into
    // a huge count. The upper bound keeps loops over the units inside the context's
    // kTextureUnitCount entries.
    return uint32_t(std::clamp<int32_t>(oCaps.iMaxTextureUnits, 0, int32_t(Ctx::kTextureUnitCount)));
}

void GFXDevice::SetupModulateTextureStage( Ctx *c )
{
    c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate);
    c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgTexture);
    c->SetTextureStageState(Ctx::kTSColorArg1, 0, Ctx::kArgDiffuse);
    c->SetTextureStageState(Ctx::kTSAlphaOp, 0, Ctx::kOpModulate);
    c->SetTextureStageState(Ctx::kTSAlphaArg0, 0, Ctx::kArgTexture);
    c->SetTextureStageState(Ctx::kTSAlphaArg1, 0, Ctx::kArgDiffuse);
    const uint32_t iUnits = GetUsableTextureUnitCount();
    for (uint32_t u = 1; u < iUnits; ++u) c->SetTexture(u, 0, 0);
}

bool GFXDevice::CanSkinInVertexProgram( uint32_t n ) const
{
    if (!bVertexProgramsInUse || oCaps.bAvoidVertexProgramSkinning) return false;
    // Each matrix takes three constant rows, so 64 matrices (192 rows) is the ceiling. The
    // parameter limit must also exceed the rows plus 32: 64 matrices need a limit of at least 225.
    // Comparing as signed 64-bit values keeps a negative limit from turning into a large unsigned
    // one.
    if (3 * n > 192 || int64_t(3 * n + 32) >= int64_t(oCaps.iMaxVertexProgramParameters)) return false;
    // Register-addressed banks hold 256 entries and the skin rows start at register 72.
    if (bProgramConstantsByName && 72 + 3 * n > 252) return false;
    // When bProgramConstantsByName is set the register limit is tighter: 60 matrices end exactly
    // at 72 + 180 = 252, and 61 are refused.
    return true;
}

// ------------------------------------------------------------------------------------------------
// Feature records

bool GFXDevice::SetupVPUConfig( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPUConfig")
    VPUConfig &v = oVPUConfig;
    const GFXMaterial *m = pMaterial;
    const uint32_t iUnits = GetUsableTextureUnitCount();
    const uint8_t nDir = Count(aPassDirLights), nPnt = Count(aPassPntLights), nAtt = Count(aPassFlaggedPntLights);
    const bool bLights = nDir + nPnt + nAtt > 0;
    const bool bSpecularLights = (nDir + nPnt > 0) && !IsBlack(oFinalSpecular);
    const bool bPerPixel = bLights && bFragmentProgramsInUse && m != nullptr && m->UsePerPixelDynLighting() && bPerPixelLighting;
    const bool bColors = pColorSource != nullptr && pColorSource->HasColorInfos();
    const uint8_t iType = m ? m->GetTextureEffectType() : 0;
    const bool bEffectMap1 = (aOverriddenMaps[kMapEffect] != nullptr || (m && m->HasEffectMap1Texture())) && iUnits > 1;
    const bool bFirstPass = !bAdditivePass && !bDrawingShadow;

    // Zero is also the signal for processor skinning: SetupVPU_Skinning takes the vertex-program
    // path only when the weights are set at the end of this method, so a value left from an
    // earlier pass must be cleared.
    v.iSkinWeights = 0;
    // When lighting is per pixel the counts stay 0, which keeps the vertex stage from lighting
    // with the lights SetupFPUConfig counts for the fragment stage.
    const bool bCountLights = bLights && !bPerPixel;
    v.iDirLights        = bCountLights ? nDir : 0;
    v.iPntLights        = bCountLights ? nPnt : 0;
    v.iAttLights        = bCountLights ? nAtt : 0;
    v.iPntLightsStrong  = bCountLights ? StrongCount(aPassPntLights, nPnt) : 0;
    v.iAttLightsStrong  = bCountLights ? StrongCount(aPassFlaggedPntLights, nAtt) : 0;
    // Vertex colours that carry baked light are used in the first pass only. An additive pass
    // would add that light again on top of the first.
    v.bVertexColorPreLighting = m && m->IsPreLightingReceiver() && m->GetPreLightingType() == GFXMaterial::kPreLightingTypeVertexColors
                              && bFirstPass && bColors;
    v.bVertexAlpha      = m && m->UseVertexAlpha() && bColors;
    v.bPerPixelLighting = bPerPixel;
    const bool bNormalMap = aOverriddenMaps[kMapNormal] != nullptr || (m && m->HasNormalMap());
    // Matches the blend in SetupFPUConfig: weight 1 with value 0 gives intensity 0 and no normal
    // map, so tangents are not needed for it. Weight 0.5 with value 0 still leaves 0.5, and the
    // map is kept.
    const bool bNormalKept = oOverriddenNormalMapIntensity.fWeight < 1.0f || oOverriddenNormalMapIntensity.fValue > 0.0f;
    v.bTangentSpace     = pTangentSource != nullptr
                       && ((iType == 10 && bEffectMap1) || ((nDir + nPnt > 0) && bPerPixel && bNormalMap && bNormalKept));
    v.bLightMap         = m && m->IsPreLightingReceiver() && m->GetPreLightingType() == GFXMaterial::kPreLightingTypeLightmap
                       && bFirstPass && pLightMap != nullptr && pLightMapSource != nullptr && iUnits > 1;
    const bool bFog     = bFogEnabled && aFogDensity[0] > 0.0f;
    v.bDistanceFog      = bFog && bDistanceFog;
    v.bHeightFog        = bFog && bHeightFog;
    v.bModulatedFog     = v.bDistanceFog && v.bHeightFog && bModulatedFog;
    v.bTexCoord1        = pVertexSource != nullptr && pVertexSource->HasTexCoordInfos(1);
    v.bEyePosition      = ((iType == 10 && bEffectMap1) || bDrawingShadow || ((nPnt + nAtt > 0) && bPerPixel)) && !bPackedDepthOutput;
    v.bEyeNormal        = (m && m->UseFresnelOpacity()) || (oFinalFresnel.GetAF() > 0.0f && !bAdditivePass)
                       || (bDrawingShadow && bShadowNormalAttenuation) || bEyeSpaceNormalOutputToRT0 || bEyeSpaceNormalOutputToRT1;
    v.bVertexSpecular   = bSpecularLights && !bPerPixel;
    v.bPackedDepth      = bPackedDepthOutput;

    // Skinning: in the vertex program while its constants fit, else on the processor.
    if (pVertexSource != nullptr && pVertexSource->HasSkinningInfos() && CanSkinInVertexProgram(aSkinMatrices.GetCount()))
        v.iSkinWeights = pVertexSource->GetSkinningMaxWeights();
    return true;
}

// Fills oFPUConfig, whose contents select the generic fragment program, and the two intensities
// uploaded as constants. Run it after SetupVPUConfig for the same pass, because the lightmap flag
// is taken from oVPUConfig.
bool GFXDevice::SetupFPUConfig( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupFPUConfig")
    FPUConfig &f = oFPUConfig;
    const GFXMaterial *m = pMaterial;
    const Ctx *c = Ctx::GetCurrent();
    const uint32_t iUnits = GetUsableTextureUnitCount();
    const uint8_t nDir = Count(aPassDirLights), nPnt = Count(aPassPntLights), nAtt = Count(aPassFlaggedPntLights);
    const bool bLights = nDir + nPnt + nAtt > 0;
    const bool bSpecularLights = (nDir + nPnt > 0) && !IsBlack(oFinalSpecular);
    const bool bDiffuseLights = bLights && !IsBlack(oFinalDiffuse);
    const bool bPerPixel = (bSpecularLights || bDiffuseLights) && m != nullptr && m->UsePerPixelDynLighting() && bPerPixelLighting;
    const bool bEffectMap0 = aOverriddenMaps[kMapBase] != nullptr || (m && m->HasEffectMap0Texture());
    bool bEffectMap1 = (aOverriddenMaps[kMapEffect] != nullptr || (m && m->HasEffectMap1Texture())) && iUnits > 1;
    const uint8_t iAlphaMode = m ? m->GetEffectMap0AlphaMode() : 0;
    if (iAlphaMode == 2 && !bFragmentProgramsInUse) bEffectMap1 = false;

    // Starting from a fresh record matters because some fields are assigned only on a condition,
    // such as bNormalMapAlpha, and would otherwise keep the last pass's value.
    f = FPUConfig();
    f.iDirLights        = bPerPixel ? nDir : 0;
    f.iPntLights        = bPerPixel ? nPnt : 0;
    f.iAttLights        = bPerPixel ? nAtt : 0;
    f.iPntLightsStrong  = bPerPixel ? StrongCount(aPassPntLights, nPnt) : 0;
    f.iAttLightsStrong  = bPerPixel ? StrongCount(aPassFlaggedPntLights, nAtt) : 0;

    uint8_t iType = m ? m->GetTextureEffectType() : 0;
    // Types 2 to 10 need a second map, so they fall back to 1 when it is missing; 0, 1 and values
    // above 10 skip this block. The base-map test comes last and wins: type 7 in an additive pass
    // becomes 1, then 0 if there is no base map.
    if (iType >= 2 && iType <= 10)
    {
        if (iType == 3 && !bUseVertexColors) iType = 1;
        if (!bEffectMap1) iType = 1;
        if (iType == 7 && bAdditivePass) iType = 1;
    }
    if (!bEffectMap0) iType = 0;
    f.iEffectType       = iType;
    f.bGeneric          = 1;
    f.bVertexAlpha      = bUseVertexColors && m && m->UseVertexAlpha();
    f.bFog              = bFogEnabled && aFogDensity[0] > 0.0f;
    f.bAlphaTest        = c != nullptr && c->GetRenderState(Ctx::kRSAlphaTestEnable) != 0;
    f.bSpecularMap      = (aOverriddenMaps[kMapSpecular] != nullptr || (m && m->HasSpecularMap())) && iUnits > 2 && bPerPixel && bSpecularLights;
    bool bNormalMap     = (aOverriddenMaps[kMapNormal] != nullptr || (m && m->HasNormalMap())) && iUnits > 2 && bPerPixel && pTangentSource != nullptr;

    // Effective intensities, kept beside the record
    fEffectIntensity = bEffectMap1 && m ? m->GetTextureEffectParameter(0) : 1.0f;
    // The override is a weighted blend: a material parameter of 0.8 with override value 0.2 at
    // weight 0.5 gives 0.4 + 0.1 = 0.5. Weight 0 leaves the material's value alone.
    if (oOverriddenEffectIntensity.fWeight > 0.0f)
        fEffectIntensity = fEffectIntensity * (1.0f - oOverriddenEffectIntensity.fWeight)
                         + oOverriddenEffectIntensity.fValue * oOverriddenEffectIntensity.fWeight;
    fNormalMapIntensity = 1.0f;
    if (bNormalMap && oOverriddenNormalMapIntensity.fWeight > 0.0f)
    {
        fNormalMapIntensity = oOverriddenNormalMapIntensity.fValue * oOverriddenNormalMapIntensity.fWeight
                            + (1.0f - oOverriddenNormalMapIntensity.fWeight);
        // A zero result drops the map before the flags that depend on it are set, so the pass
        // selects a program without normal mapping.
        if (fNormalMapIntensity <= 0.0f) bNormalMap = false;
    }
    f.bNormalMap        = bNormalMap;
    if (bNormalMap && m != nullptr && m->HasNormalMap())
    {
        const GFXTexture *t = m->HasNormalMapTextureClip() && m->GetNormalMapTextureClip() != nullptr
                            && m->GetNormalMapTextureClip()->GetTextureCount() > 0
                            ? m->GetNormalMapTextureClip()->GetTextureAtTime(fAnimTime) : m->GetNormalMapTexture();
        f.bNormalMapAlpha = t != nullptr && t->HasAlphaChannel();
    }
    f.bLightMap         = oVPUConfig.bLightMap && pLightMap != nullptr && pLightMapSource != nullptr && iUnits > 1 && !bAdditivePass;
    f.bSharpLighting    = bPerPixel && m && m->UseSharpDynLighting();
    f.bPixelSpecular    = bPerPixel && bSpecularLights;
    f.bNormalMapUsesMap0UVs   = bNormalMap && m && m->NormalMapUseEffectMap0UVs();
    f.bSpecularMapUsesMap0UVs = f.bSpecularMap && m && m->SpecularMapUseEffectMap0UVs();
    f.bEffectMap0AlphaMode2 = bEffectMap0 && iAlphaMode == 2;
    f.bFresnelOpacity   = m && m->UseFresnelOpacity();
    f.bFresnel          = oFinalFresnel.GetAF() > 0.0f && !bAdditivePass;
    f.bFresnelInvOpacity= m && m->UseFresnelInvOpacity();
    // Intensities of 0.99 and above count as full, so 0.995 leaves the flag off while 0.98 sets
    // it.
    f.bEffectIntensity  = fEffectIntensity < 0.99f;
    f.bNormalMapIntensity = fNormalMapIntensity < 0.99f;
    auto Modifier5 = []( const GFXMaterial::TextureMappingModifier *p ) { return p != nullptr && p->iMappingType == 5; };
    f.bEffectMap0Modifier5 = bEffectMap0 && m && m->HasEffectMap0Modifier() && Modifier5(m->GetEffectMap0Modifier());
    f.bEffectMap1Modifier5 = bEffectMap1 && m && m->HasEffectMap1Modifier() && Modifier5(m->GetEffectMap1Modifier());
    f.bFramebufferMap   = bEffectMap0 && aOverriddenMaps[kMapBase] == nullptr && m && m->HasEffectMap0Framebuffer() && CanReadFramebufferCopy();
    f.bEffectMap0AlphaMode3 = bEffectMap0 && iAlphaMode == 3;
    f.bEyeNormalToRT0   = bEyeSpaceNormalOutputToRT0;
    f.bEyeNormalToRT1   = bEyeSpaceNormalOutputToRT1;
    f.bPackedDepth      = bPackedDepthOutput;
    return true;
}

bool GFXDevice::CanReadFramebufferCopy( ) const
{
    // The copy has the surface's size: it is read as a rectangle or non-power-of-two texture.
    return oCaps.bRectangleTextures || oCaps.bNonPowerOfTwoTextures;
}

// ------------------------------------------------------------------------------------------------
// Entry points of the pass

bool GFXDevice::SetupVPU( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU")
    SetupVPUConfig();
    if (bVertexProgramsInUse) return SetupVPU_PFP();
    SetupVPU_Skinning();
    SetupVPU_Streams();
    return true;
}

bool GFXDevice::SetupVPU2( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU2")
    return bVertexProgramsInUse ? SetupVPU2_PFP() : true;
}

bool GFXDevice::SetupFPU( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupFPU")
    SetupFPUConfig();
    return bFragmentProgramsInUse ? SetupFPU_PFP() : SetupFPU_FFP();
}

bool GFXDevice::SetupVPU_FFP( )
{
    // Uses oVPUConfig as it stands; the caller must have run SetupVPUConfig for this pass, since
    // SetupVPU_Skinning reads the weights from it.
    VELMO_GFX_JOURNAL_BOOL("SetupVPU_FFP")
    SetupVPU_Skinning();
    SetupVPU_Streams();
    return true;
}

bool GFXDevice::SetupVPU_PFP( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU_PFP")
    if (Ctx *c = Ctx::GetCurrent())
    {
        if (oVPUConfig.bHeightFog)
        {
            const float *e = oModelMatrix;
            // Elements 1, 5, 9 and 13 are the row of the model matrix that yields y: its dot
            // product with (x, y, z, 1) is the transformed height that height fog needs.
            c->SetVertexProgramConstant(0, 11, e[1], e[5], e[9], e[13]);
            c->SetVertexProgramConstant(1, 36, fHeightFogLevel, fHeightFogDensityFactor, -fDistanceFogStart, 0.0f);
        }
        else if (oVPUConfig.bDistanceFog)
            c->SetVertexProgramConstant(1, 36, 0.0f, fHeightFogDensityFactor, -fDistanceFogStart, 0.0f);
    }
    SetupVPU_Skinning();
    SetupVPU_Streams();
    return true;
}

bool GFXDevice::SetupVPU_Skinning( )
{
    if (pVertexSource == nullptr || !pVertexSource->HasSkinningInfos()) return true;
    // A weight count of 0, as left when CanSkinInVertexProgram refuses, sends the vertices to
    // processor skinning.
    return oVPUConfig.iSkinWeights > 0 ? SetupVPU_SkinningVP() : SetupVPU_SkinningC();
}

bool GFXDevice::SetupVPU_SkinningVP( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU_SkinningVP")
    if (Ctx *c = Ctx::GetCurrent())
        for (uint32_t i = 0; i < aSkinMatrices.GetCount(); ++i)
        {
            // Three rows are sent per matrix; the fourth, elements 3, 7, 11 and 15, is left out.
            // Matrix 2, row 1 goes to slot 2 + 6 + 1 = 9 and register 72 + 6 + 1 = 79 with
            // elements 1, 5, 9 and 13.
            const float *m = *aSkinMatrices[i];
            for (uint32_t r = 0; r < 3; ++r)
                c->SetVertexProgramConstant(2 + 3 * i + r, 72 + 3 * i + r, m[r], m[r + 4], m[r + 8], m[r + 12]);
        }
    bSkinning = bSkinningByVertexProgram = true;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Fragment side, programmable

bool GFXDevice::SetupFPU_PFP( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupFPU_PFP")
    Ctx *c = Ctx::GetCurrent();
    const FPUConfig &f = oFPUConfig;
    const uint64_t iId = GetGenericFragmentProgramID(f);

    // 1. Texture units, as the generated program counts them: a map that cannot be bound keeps its unit.
    const ProgramUnits oUnits = GetGenericFragmentProgramUnits(iId);
    for (uint32_t u = 0; u < oUnits.iCount; ++u)
        switch (oUnits.aMaps[u])
        {
        case kProgramMapLight:      SetupLightMapTexture(u); break;
        case kProgramMapBase:       SetupBaseTexture(u); break;
        case kProgramMapEffect:     SetupEffectTexture(u); break;
        case kProgramMapNormal:     SetupNormalTexture(u); break;
        case kProgramMapSpecular:   SetupSpecularTexture(u); break;
        }
    if (c != nullptr)
        for (uint32_t u = oUnits.iCount; u < GetUsableTextureUnitCount(); ++u)
            if (c->aTextureUnits[u].hTexture != 0) c->SetTexture(u, 0, 0);

    // 2. Frame-buffer maps are read in pixels of the viewport; the refraction type halves v.
    float sx = 1.0f, sy = 1.0f;
    if ((f.iEffectType == 5 || f.iEffectType == 10) && f.bFramebufferMap && CanReadFramebufferCopy() && pCurrentRenderTarget != nullptr)
    {
        const GFXViewport &v = *pCurrentRenderTarget->GetViewport();
        // Viewport fractions become pixels: a width of 0.5 on a 1280-pixel surface gives sx = 640.
        // Without a readable frame-buffer map the scales start at 1.
        sx = v.fWidth * float(iSurfaceWidth);
        sy = v.fHeight * float(iSurfaceHeight);
    }
    if (f.iEffectType == 10) sy *= 0.5f;

    // 3. The generic fragment program
    const FragmentProgram *p = FindFragmentProgram(false, iId);
    if (p == nullptr || p->iDeviceID == 0)
    {
        // A missing program is created on first use for the three listed drivers; the lookup is
        // then repeated to fetch the new entry. On another driver the call fails.
        if (eDriver != kDriverOpenGL && eDriver != kDriverDirect3D9 && eDriver != kDriverDirect3D11) return false;
        CreateGenericFragmentProgram(iId, nullptr);
        p = FindFragmentProgram(false, iId);
    }
    if (p == nullptr || p->iDeviceID == 0 || p->iDeviceID == kProgramFailed) return false;
    if (c == nullptr) return true;
    c->hFragmentProgram     = p->iDeviceID;
    c->iFragmentProgramData = p->iData;

    // 4. Constants
    const GFXMaterial *m = pMaterial;
    c->SetFragmentProgramConstant(0, 2, 0.0f, 0.0f, 0.0f, fFinalOpacity);
    // With intensity 0.5 and a frame-buffer map in a 640 by 360 viewport, x is 320 and y is -180,
    // or -90 for type 10, whose sy was halved.
    c->SetFragmentProgramConstant(1, 0, fEffectIntensity * sx, -fEffectIntensity * sy, 1.0f, fNormalMapIntensity);
    // Additive passes fog towards black, since the first pass has already contributed the fog
    // colour and adding it again would brighten the image.
    const GFXColor oFog = bAdditivePass ? GFXColor(0.0f, 0.0f, 0.0f, 1.0f) : oFogColor;
    c->SetFragmentProgramConstant(2, 1, oFog.GetRF(), oFog.GetGF(), oFog.GetBF(), aFogDensity[0] * 1.442695f);
    // A missing material counts as shininess 0. Material 0.5 with override 1.0 at weight 0.5 gives
    // 0.75, sent as 96; the floor of 1 applies to anything below 1/128.
    const float s = (m ? m->GetShininess() : 0.0f) * (1.0f - oOverriddenShininess.fWeight) + oOverriddenShininess.fValue * oOverriddenShininess.fWeight;
    c->SetFragmentProgramConstant(3, 3, oFinalSpecular.GetRF(), oFinalSpecular.GetGF(), oFinalSpecular.GetBF(), std::max(1.0f, s * 128.0f));
    if (f.bFresnel || f.bFresnelOpacity || f.bFresnelInvOpacity)
        c->SetFragmentProgramConstant(4, 4, oFinalFresnel.GetRF(), oFinalFresnel.GetGF(), oFinalFresnel.GetBF(), oFinalFresnel.GetAF());

    // 5. Lights in slot order: directional, point, attenuation-only
    if (f.iDirLights + f.iPntLights + f.iAttLights == 0) return true;
    auto Colour = [this]( const GFXLight *l, float a[3] )
    {
        a[0] = l->oColor.GetRF() * oFinalDiffuse.GetRF();
        a[1] = l->oColor.GetGF() * oFinalDiffuse.GetGF();
        a[2] = l->oColor.GetBF() * oFinalDiffuse.GetBF();
    };
    float col[3];
    // k numbers the lights across all three lists and steps the registers by 4, while the slots
    // are packed without gaps: directional light 1 uses slots 8 to 10 and registers 19 to 21.
    uint32_t k = 0;
    for (uint32_t i = 0; i < f.iDirLights && i < aPassDirLights.GetCount(); ++i, ++k)
    {
        const GFXLight *l = aPassDirLights[i];
        // A direction takes the 3x3 transform, without translation. The sign flip makes it point
        // towards the light, and h is the half vector between it and the fixed view axis (0, 0,
        // 1).
        const Vector3 d = -oViewMatrix.TransformVector33(l->vDirection).Normalized();
        const Vector3 h = (d + Vector3(0.0f, 0.0f, 1.0f)).Normalized();
        Colour(l, col);
        c->SetFragmentProgramConstant(5 + 3 * i, 15 + 4 * k, d.x, d.y, d.z, 0.0f);
        c->SetFragmentProgramConstant(6 + 3 * i, 16 + 4 * k, h.x, h.y, h.z, 0.0f);
        c->SetFragmentProgramConstant(7 + 3 * i, 17 + 4 * k, col[0], col[1], col[2], 0.0f);
    }
    // Directional lights take three slots and point lights two. With two directional lights the
    // base is 11, so the first point light uses slots 11 and 12 with registers 26 and 25.
    const uint32_t iBase = 5 + 3 * uint32_t(f.iDirLights);
    uint32_t j = 0;
    auto Point = [&]( const GFXLight *l )
    {
        const Vector3 p = oViewMatrix.TransformVector34(l->vPosition);
        Colour(l, col);
        c->SetFragmentProgramConstant(iBase + 2 * j, 18 + 4 * k, p.x, p.y, p.z, l->fAttenuation);
        c->SetFragmentProgramConstant(iBase + 2 * j + 1, 17 + 4 * k, col[0], col[1], col[2], l->fAttenuation);
        ++j;
        ++k;
    };
    for (uint32_t i = 0; i < f.iPntLights && i < aPassPntLights.GetCount(); ++i) Point(aPassPntLights[i]);
    // These lights follow on from the point lights; j and k run on, so their slots and registers
    // do not overlap.
    for (uint32_t i = 0; i < f.iAttLights && i < aPassFlaggedPntLights.GetCount(); ++i) Point(aPassFlaggedPntLights[i]);
    return true;
}

}} // namespace Corvane::EngineCore
