// The ocean surface: its maps on consecutive texture units, special programs 3 or 4 with 38, 39 or
// 56 and their constants (projective reflection and refraction coordinates, scrolling, Fresnel,
// shore fade from the scene depth, fog), or a fixed-function projective fallback.

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// Vertex numbers 3 and 4 are the cases that GenSpecialVertexProgramString_HLSL answers with the
// ocean texts, so both places must change together.
constexpr uint64_t kOceanVertexProgram                  = 3;
constexpr uint64_t kOceanDepthVertexProgram             = 4;
constexpr uint64_t kOceanFragmentProgram                = 38;
constexpr uint64_t kOceanDepthFragmentProgram           = 39;
constexpr uint64_t kOceanDepthRefractionFragmentProgram = 56;
constexpr float    kLog2E                               = 1.442695f;

// Matrix from its rows in the column-vector reading (row r of the result gives output r)
Matrix44 Rows( float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
               float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33 )
{
    // Unlike the helper of the same name in GFXDevice_LightPasses.cpp, a translation goes at the
    // end of each row here, not in the last four arguments.
    Matrix44 m;
    m.Set(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33);
    return m;
}

// The unit settings of one ocean map
struct OceanUnit
{
    // Null means that the entry is skipped and the next map moves up to its unit.
    GFXTexture *pTexture;
    uint32_t    iAddress, iMin, iMag, iAnisotropy;
};

// Picks one byte of a packed colour as 0 to 1; shifts 24, 16, 8 and 0 give red, green, blue and
// alpha. For 0xFF800000, shift 16 yields 128 / 255, about 0.502.
float Channel( uint32_t v, int iShift ) { return float((v >> iShift) & 0xFFu) / 255.0f; }

} // namespace

// Sets base states and maps, then takes one of three ways: the program pair with its constants,
// the fixed path when programs are not in use or cannot be created, or neither when linking fails.
// The geometry is drawn in each case and the result is true. fNear and fFar must be non-zero and
// different, since both they and their difference are divided by.
bool GFXDevice::DrawOcean( GFXTexture *pDepthTexture, float fDepthAttenuation, float fNear, float fFar,
                           bool bFramebufferRefraction, GFXColor oUnderwaterFogColor, float fUnderwaterFogDensity,
                           GFXColor oReflectionColor, GFXTexture *pReflection, GFXTexture *pRefraction,
                           GFXTexture *pNormalMap, const Vector2 &vNormalMapOffset, float fNormalMapTiling,
                           GFXTexture *pFoamMap, const Vector2 &vFoamMapOffset, float fFoamMapTiling,
                           float fWavesAmplitude, float fReflectionNoiseScale, float fRefractionNoiseScale,
                           float fFresnelPower, float fFresnelBias, float fFullReflectionDistance, bool bWireframeArg )
{
    VELMO_GFX_JOURNAL_BOOL("DrawOcean", pDepthTexture, fDepthAttenuation, fNear, fFar, bFramebufferRefraction, oUnderwaterFogColor,
                           fUnderwaterFogDensity, oReflectionColor, pReflection, pRefraction, pNormalMap, vNormalMapOffset,
                           fNormalMapTiling, pFoamMap, vFoamMapOffset, fFoamMapTiling, fWavesAmplitude, fReflectionNoiseScale,
                           fRefractionNoiseScale, fFresnelPower, fFresnelBias, fFullReflectionDistance, bWireframeArg)
    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    // The fill mode follows the argument for this draw; the device's own switch is kept
    const bool bSavedWireframe = bWireframe;
    bWireframe = bWireframeArg;
    // Inverted culling and the depth bias are not put back afterwards, unlike the fill mode; Draw
    // sets both again for its own passes.
    bInvertCulling = false;
    fDepthBias = 0.0f;
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();
    // SetupRS has consumed the switch by now, so the device's value can return before the draw
    // itself.
    bWireframe = bSavedWireframe;

    const bool bDepth = pDepthTexture != nullptr;
    if (c != nullptr)
    {
        // These follow SetupRS so that they replace its choices. Blending is on only with a depth
        // texture, from which the shore fade is taken; without one the surface is opaque. Culling
        // is off, so the surface shows from below as well.
        c->SetRenderState(Ctx::kRSBlendEnable, bDepth ? 1u : 0u);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 1);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSCullEnable, 0);

        // Maps on consecutive units; a missing one takes no unit
        const uint32_t iAniso = uint32_t(std::clamp(oCaps.iMaxAnisotropy, 1, 16));
        auto Mipmapped = []( const GFXTexture *t ) { return t->HasMipMaps() ? uint32_t(Ctx::kFilterLinearMipLinear) : uint32_t(Ctx::kFilterLinear); };
        GFXTexture *pFoam = pFoamMap != nullptr ? pFoamMap : pDummyTexture;
        // Order fixes the unit numbers. With all maps present, depth, normal, foam, reflection and
        // refraction take units 0 to 4; without depth the others move down to 0 to 3. The null
        // tests inside the entries are needed because Mipmapped dereferences its argument while
        // the array is built, before the loop skips empty entries. Refraction maps of other sizes
        // than a power of two are clamped, as older hardware cannot repeat or mirror them.
        const OceanUnit aUnits[5] = {
            { pDepthTexture, Ctx::kAddressClamp, Ctx::kFilterNearest, Ctx::kFilterMagNearest, 1 },
            { pNormalMap, Ctx::kAddressRepeat, pNormalMap ? Mipmapped(pNormalMap) : 0u, Ctx::kFilterMagLinear, iAniso },
            { pFoam, Ctx::kAddressRepeat, pFoam ? Mipmapped(pFoam) : 0u, Ctx::kFilterMagLinear, 1 },
            { pReflection, Ctx::kAddressMirror, Ctx::kFilterLinear, Ctx::kFilterMagLinear, iAniso },
            { pRefraction, (pRefraction && !pRefraction->HasPowerOfTwoSize()) ? uint32_t(Ctx::kAddressClamp) : uint32_t(Ctx::kAddressMirror),
              Ctx::kFilterLinear, Ctx::kFilterMagLinear, iAniso },
        };
        uint32_t iUnit = 0;
        for (const OceanUnit &u : aUnits)
        {
            if (u.pTexture == nullptr) continue;
            c->SetTexture(iUnit, u.pTexture->GetHardwareHandle(), u.pTexture->GetDeviceKind());
            c->SetTextureStageState(Ctx::kTSAddressU, iUnit, u.iAddress);
            c->SetTextureStageState(Ctx::kTSAddressV, iUnit, u.iAddress);
            c->SetTextureStageState(Ctx::kTSMinFilter, iUnit, u.iMin);
            c->SetTextureStageState(Ctx::kTSMagFilter, iUnit, u.iMag);
            c->SetTextureStageState(Ctx::kTSMaxAnisotropy, iUnit, u.iAnisotropy);
            ++iUnit;
        }
    }

    const uint64_t iVertexId   = bDepth ? kOceanDepthVertexProgram : kOceanVertexProgram;
    // Depth decides first: without it the pair is 3 and 38 whatever bFramebufferRefraction says;
    // with it, 4 goes with 56 or 39.
    const uint64_t iFragmentId = !bDepth ? kOceanFragmentProgram
                               : bFramebufferRefraction ? kOceanDepthRefractionFragmentProgram : kOceanDepthFragmentProgram;
    const uint128 k = GetLinkedProgramID(iVertexId, iFragmentId);
    // Evaluation stops at the first failure: nothing is created unless both program kinds are in
    // use, and the fragment program only after the vertex program succeeded.
    const bool bPrograms = bVertexProgramsInUse && bFragmentProgramsInUse
                        && CreateSpecialVertexProgram(iVertexId, nullptr) && CreateSpecialFragmentProgram(iFragmentId, nullptr);

    // A pair that cannot be linked draws with the programs and constants the context holds
    const bool bLinkFailed = bPrograms && oCaps.bLinkedPrograms && !CreateSpecialLinkedProgram(k);
    if (bPrograms && !bLinkFailed)
    {
        const VertexProgram   *v = FindVertexProgram(true, iVertexId);
        const FragmentProgram *f = FindFragmentProgram(true, iFragmentId);
        if (c != nullptr)
        {
            c->hVertexProgram = v ? v->iDeviceID : 0;
            // The context receives the bare address of the byte code, so the program entry has to
            // stay alive while the context refers to it.
            c->aVertexProgramData[0] = v ? reinterpret_cast<GFXHandle>(v->pByteCode) : 0;
            c->aVertexProgramData[1] = v ? v->iByteCodeSize : 0;

            // Projective coordinates: clip space to [0, w] (F flips y for the reflection, H keeps it
            // for the refraction), then the tile transform; rows are the outputs' coefficients
            const Matrix44 F = Rows(0.5f, 0, 0, 0.5f,   0, -0.5f, 0, 0.5f,   0, 0, 1, 0,   0, 0, 0, 1);
            const Matrix44 H = Rows(0.5f, 0, 0, 0.5f,   0, 0.5f, 0, 0.5f,    0, 0, 1, 0,   0, 0, 0, 1);
            // Offsets sit in the w column, so they survive the later division: scale 0.5 with
            // offset 0.5 turns 0 to 1 into 0.5 to 1.
            const Matrix44 T = Rows(vTileScale.x, 0, 0, vTileOffset.x,   0, vTileScale.y, 0, vTileOffset.y,   0, 0, 1, 0,   0, 0, 0, 1);
            const Matrix44 MVP = oProjMatrix * oViewMatrix * oModelMatrix;
            // Index 0 serves the reflection and index 1 the refraction.
            const Matrix44 aTexGen[2] = { T * F * MVP, T * H * MVP };
            for (uint32_t u = 0; u < 2; ++u)
            {
                // Column j of the row-vector matrix gives output j: the planes are the transpose
                Matrix44 oPlanes = aTexGen[u];
                oPlanes.Transpose();
                c->SetTextureStageState(Ctx::kTSTexGen, u, Ctx::kTexGenEyeLinear);
                c->SetTextureGenPlanes(u, static_cast<const float *>(oPlanes));
                const float *r = oPlanes;
                // The first number counts the rows of both matrices in sequence, while the second
                // interleaves them: matrix 0 uses 12, 16, 20, 24 and matrix 1 uses 13, 17, 21, 25.
                // Row 2 of matrix 1 is therefore 6 and 21.
                for (uint32_t j = 0; j < 4; ++j)
                    c->SetVertexProgramConstant(4 * u + j, 12 + 4 * j + u, r[4 * j], r[4 * j + 1], r[4 * j + 2], r[4 * j + 3]);
            }

            // Inverse of half the amplitude: 4 gives 0.5. The floor below keeps the constant
            // positive, for instance for an amplitude above 2000.
            float fWaves = Math::InvIfNotNull(fWavesAmplitude * 0.5f);
            if (fWaves < 0.001f) fWaves = 0.001f;
            c->SetVertexProgramConstant(8, 64, oModelMatrix.e[12], oModelMatrix.e[13], oModelMatrix.e[14], fWaves);
            c->SetVertexProgramConstant(9, 65, fNormalMapTiling, fFoamMapTiling, 0.0f, 1.0f);
            c->SetVertexProgramConstant(10, 66, -vNormalMapOffset.x, -vNormalMapOffset.y, 0.0f, 0.0f);
            c->SetVertexProgramConstant(11, 67, -vFoamMapOffset.x, -vFoamMapOffset.y, 0.0f, 0.0f);
            // Fog kinds are switched off by neutral values, so one program serves every
            // combination: density 0 for height fog, and a start at 99999 for distance fog.
            c->SetVertexProgramConstant(12, 68, fHeightFogLevel, bHeightFog ? fHeightFogDensityFactor : 0.0f,
                                        bDistanceFog ? -fDistanceFogStart : -99999.0f, bModulatedFog ? 1.0f : 0.0f);

            const uint32_t iRefl = oReflectionColor.GetR8G8B8A8();
            c->SetFragmentProgramConstant(0, 5, vEyePosition.x, vEyePosition.y, vEyePosition.z, 1.0f);
            // Alpha is inverted on its way in: an opaque reflection colour passes 0, a fully
            // transparent one 1.
            c->SetFragmentProgramConstant(1, 6, Channel(iRefl, 24), Channel(iRefl, 16), Channel(iRefl, 8), 1.0f - Channel(iRefl, 0));
            c->SetFragmentProgramConstant(2, 7, fFresnelPower, fFresnelBias, fFullReflectionDistance, 1.0f);
            // The refraction noise doubles when refraction comes from the framebuffer: 0.5 becomes
            // 1.0.
            c->SetFragmentProgramConstant(3, 8, fReflectionNoiseScale, fRefractionNoiseScale * (bFramebufferRefraction ? 2.0f : 1.0f), 0.0f, 1.0f);
            // The first two values rebuild distance from a stored depth d, as 1/z is linear in d:
            // 1/near at d = 0 and 1/far at d = 1. With near 1 and far 100, d = 1 gives 1 - 0.99 =
            // 0.01. A vanishing attenuation gets the large factor 9999 instead of a division by
            // zero.
            c->SetFragmentProgramConstant(4, 9, 1.0f / fNear, -(fFar - fNear) / (fFar * fNear), 1.0f / (fFar - fNear),
                                          fDepthAttenuation > 0.000001f ? 1.0f / fDepthAttenuation : 9999.0f);
            if (bDepth)
            {
                const GFXViewport oView = pCurrentRenderTarget ? *pCurrentRenderTarget->GetViewport() : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
                // A texture of another size than a power of two is read in texels where the device
                // reads such textures only so
                const bool bTexels = !pDepthTexture->HasPowerOfTwoSize() && !oCaps.bNonPowerOfTwoTextures;
                const float sx = bTexels ? float(pDepthTexture->GetWidth()) : 1.0f;
                const float sy = bTexels ? float(pDepthTexture->GetHeight()) : 1.0f;
                // Centre and half size of the viewport, which together turn a screen position in
                // [-1, 1] into a depth texture coordinate. For the right half of the target (x
                // 0.5, width 0.5) they are 0.75 and 0.25, so -1 lands on 0.5 and 1 on 1.
                c->SetFragmentProgramConstant(5, 10, (oView.fX + oView.fWidth * 0.5f) * sx, (oView.fY + oView.fHeight * 0.5f) * sy, 0.0f, 0.0f);
                c->SetFragmentProgramConstant(6, 11, oView.fWidth * 0.5f * sx, oView.fHeight * 0.5f * sy, 1.0f, 1.0f);
            }
            if (bFramebufferRefraction)
            {
                const uint32_t u = oUnderwaterFogColor.GetR8G8B8A8();
                c->SetFragmentProgramConstant(7, 12, Channel(u, 24), Channel(u, 16), Channel(u, 8), fUnderwaterFogDensity * kLog2E);
            }
            const uint32_t iFog = oFogColor.GetR8G8B8A8();
            // Without a material, or with one that ignores fog, the density is 0 while the colour
            // is still passed.
            c->SetFragmentProgramConstant(8, 13, Channel(iFog, 24), Channel(iFog, 16), Channel(iFog, 8),
                                          (pMaterial != nullptr && pMaterial->UseFog()) ? aFogDensity[0] * kLog2E : 0.0f);

            c->hFragmentProgram     = f ? f->iDeviceID : 0;
            c->iFragmentProgramData = f ? f->iData : 0;
            if (oCaps.bLinkedPrograms)
            {
                const LinkedProgram *l = FindLinkedProgram(true, k);
                // A missing entry clears the code, count and tables, so that those of an earlier
                // draw are not used.
                c->pLinkedProgramCode       = l ? l->pByteCode : nullptr;
                c->iLinkedProgramEntryCount = l ? l->iEntryCount : 0;
                c->iLinkedProgramReserved   = 0;
                for (uint32_t i = 0; i < 3; ++i) c->aLinkedProgramTables[i] = l ? l->aTables[i] : nullptr;
            }
        }
    }
    else if (!bPrograms)
    {
        // Fixed path: the first map projected to the screen, mixed with the vertex colour by its alpha
        if (c != nullptr)
        {
            // Cleared so that the programs of an earlier draw do not take over from the
            // fixed-function stages.
            c->hVertexProgram = 0;
            c->aVertexProgramData[0] = c->aVertexProgramData[1] = 0;
            c->hFragmentProgram = 0;
            c->iFragmentProgramData = 0;
        }
        GFXMaterial::TextureMappingModifier oScreen;
        oScreen.iMappingType = 5;
        SetupTextureMappingModifier(&oScreen, Vector2(0.0f, 1.0f), Vector2(1.0f, -1.0f), Vector3(0.0f, 0.0f, 0.0f), 0);
        if (c != nullptr)
        {
            c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpInterpolate);
            c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgTexture);
            c->SetTextureStageState(Ctx::kTSColorArg1, 0, Ctx::kArgDiffuse);
            c->SetTextureStageState(Ctx::kTSColorArg2, 0, Ctx::kArgDiffuse);
            // The vertex alpha passes through unchanged, so it also steers the blending that a
            // depth texture turns on.
            c->SetTextureStageState(Ctx::kTSAlphaOp, 0, Ctx::kOpReplace);
            c->SetTextureStageState(Ctx::kTSAlphaArg0, 0, Ctx::kArgDiffuse);
        }
    }

    SetPrimitiveType(kPrimitiveTriangleList);
    DrawPrimitives();
    return true;
}

}} // namespace Corvane::EngineCore
