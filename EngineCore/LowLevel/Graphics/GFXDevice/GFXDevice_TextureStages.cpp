// Texture stage set-up of one draw pass: which texture each unit samples, its addressing and
// filters, generated texture coordinates and the animated UV transform. Everything is requested
// state on the current device context.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <bit>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// These values index aOverriddenMaps and aOverriddenMapKinds, so they must number the maps as the
// kMap... slots used by the override setters do.
enum MaterialMap : uint32_t { kBase = 0, kEffect, kNormal, kSpecular };

inline uint8_t KindOf( const GFXTexture *p )    { return p->GetDeviceKind(); }

void StageStates( Ctx *c, uint32_t iUnit, uint32_t iAddress, uint32_t iMin, uint32_t iMag )
{
    c->SetTextureStageState(Ctx::kTSAddressU, iUnit, iAddress);
    c->SetTextureStageState(Ctx::kTSAddressV, iUnit, iAddress);
    c->SetTextureStageState(Ctx::kTSMinFilter, iUnit, iMin);
    c->SetTextureStageState(Ctx::kTSMagFilter, iUnit, iMag);
}

// Turns off what an earlier draw may have left on the unit. SetupTextureMappingModifier only ever
// switches generation and the matrix on, so this has to run before it.
void NoGeneration( Ctx *c, uint32_t iUnit )
{
    c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenNone);
    c->SetTextureStageState(Ctx::kTSTextureMatrix, iUnit, 0);
}

// Takes the sixteen elements in storage order, four to a line, so the translation of an ordinary
// transform is in elements 12 and 13, the start of the last group.
Matrix44 Rows( float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3,
               float c0, float c1, float c2, float c3, float d0, float d1, float d2, float d3 )
{
    const float e[16] = { a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3 };
    return Matrix44(e);
}

Matrix44 Translation( float x, float y )
{
    Matrix44 m;
    m.CreateTranslation(x, y, 0.0f);
    return m;
}

} // namespace

// Turns a map source into the texture to sample now. The casts are unchecked and rest on iKind
// matching the real class of pSource. A null source, an unknown kind or a clip without textures
// gives null, which callers take as a sign to look elsewhere.
GFXTexture *GFXDevice::GetMapSourceTexture( Resource *pSource, uint32_t iKind, bool &bNoMipmaps ) const
{
    bNoMipmaps = false;
    if (pSource == nullptr) return nullptr;
    GFXTexture *p = nullptr;
    switch (iKind)
    {
    case GFXMaterial::kTextureMapTypeTexture:
        return static_cast<GFXTexture *>(pSource);
    case GFXMaterial::kTextureMapTypeTextureClip:
    {
        const GFXTextureClip *pClip = static_cast<const GFXTextureClip *>(pSource);
        // Clips are picked by fAnimTime, while the UV animation in SetupTextureMappingModifier
        // runs on oFrameTimer.
        return pClip->GetTextureCount() > 0 ? pClip->GetTextureAtTime(fAnimTime) : nullptr;
    }
    case GFXMaterial::kTextureMapTypeRenderMap: p = static_cast<const GFXRenderMap *>(pSource)->GetColorTexture(); break;
    case GFXMaterial::kTextureMapTypeMovie:     p = static_cast<MOVMovie *>(pSource)->GetTexture(); break;
    case GFXMaterial::kTextureMapTypePixelMap:  p = static_cast<const GFXPixelMap *>(pSource)->GetTexture(); break;
    default:                                    return nullptr;
    }
    // Render maps, movies and pixel maps are drawn into: they never carry mipmaps.
    bNoMipmaps = p != nullptr;
    return p;
}

// An overridden map wins over the material's map, but only if it yields a texture: an override
// holding an empty clip falls through to the material. bFramebuffer is set only for the base map
// and comes with a null result, since the caller has to fetch the copy itself.
GFXTexture *GFXDevice::ChooseMaterialMapTexture( uint32_t iMap, bool &bNoMipmaps, bool &bFramebuffer ) const
{
    bNoMipmaps = bFramebuffer = false;
    if (aOverriddenMaps[iMap] != nullptr)
        if (GFXTexture *p = GetMapSourceTexture(aOverriddenMaps[iMap], aOverriddenMapKinds[iMap], bNoMipmaps)) return p;

    const GFXMaterial *m = pMaterial;
    if (m == nullptr) return nullptr;
    uint32_t eType = GFXMaterial::kTextureMapTypeNone;
    Resource *pSource = nullptr;
    GFXTexture *pPlain = nullptr;
    switch (iMap)
    {
    case kBase:
        if (!m->HasEffectMap0Texture()) return nullptr;
        eType = m->GetEffectMap0Type();
        // The framebuffer has no source resource to resolve, so this leaves before the source is
        // asked for.
        if (eType == GFXMaterial::kTextureMapTypeFramebuffer) { bFramebuffer = true; return nullptr; }
        pSource = m->GetEffectMap0Source();
        pPlain = eType == GFXMaterial::kTextureMapTypeTexture ? m->GetEffectMap0Texture(0.0f) : nullptr;
        break;
    case kEffect:
        if (!m->HasEffectMap1Texture()) return nullptr;
        eType = m->GetEffectMap1Type();
        pSource = m->GetEffectMap1Source();
        pPlain = eType == GFXMaterial::kTextureMapTypeTexture ? m->GetEffectMap1Texture(0.0f) : nullptr;
        break;
    case kNormal:
        if (!m->HasNormalMap()) return nullptr;
        eType = m->GetNormalMapType();
        pSource = m->GetNormalMapSource();
        // Unlike the base and effect maps, the normal and specular maps take their plain texture
        // whatever the type, so it also serves as fallback when a clip, movie or render map yields
        // nothing.
        pPlain = m->GetNormalMapTexture();
        break;
    default:
        if (!m->HasSpecularMap()) return nullptr;
        eType = m->GetSpecularMapType();
        pSource = m->GetSpecularMapSource();
        pPlain = m->GetSpecularMapTexture();
        break;
    }
    if (eType != GFXMaterial::kTextureMapTypeTexture)
        if (GFXTexture *p = GetMapSourceTexture(pSource, eType, bNoMipmaps)) return p;
    // The flag described the source that gave no texture; the plain texture starts afresh, and
    // callers then look at its mip count.
    bNoMipmaps = false;
    return pPlain;
}

// Needs a current context, which its callers check first. A missing texture, or one without a
// hardware handle, is replaced by the dummy texture, and the unit is emptied only if there is no
// dummy either. The border colour is taken from a real texture only.
void GFXDevice::BindMapTexture( uint32_t iUnit, GFXTexture *p, bool bBorderColor )
{
    Ctx *c = Ctx::GetCurrent();
    if (p != nullptr && p->GetHardwareHandle() != 0)
    {
        c->SetTexture(iUnit, p->GetHardwareHandle(), KindOf(p));
        if (bBorderColor) c->SetTextureStageState(Ctx::kTSBorderColor, iUnit, p->GetBorderColor());
    }
    else if (pDummyTexture != nullptr) c->SetTexture(iUnit, pDummyTexture->GetHardwareHandle(), KindOf(pDummyTexture));
    else                               c->SetTexture(iUnit, 0, 0);
    NoGeneration(c, iUnit);
}

bool GFXDevice::SetupBaseTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupBaseTexture", iUnit)
    if (Ctx::GetCurrent() == nullptr) return true;
    bool bNoMipmaps = false, bFramebuffer = false, bForceClamp = false;
    Vector2 vOffset = vBaseMapUVOffset, vScale = vBaseMapUVScale;
    GFXTexture *p = ChooseMaterialMapTexture(kBase, bNoMipmaps, bFramebuffer);
    if (bFramebuffer)
    {
        // While rendering to a texture the framebuffer copy is not used and the dummy stands in
        // for it.
        if (IsRenderingToTexture()) p = pDummyTexture;
        else if (pCurrentRenderTarget != nullptr)
        {
            // The copy covers the whole surface: the viewport's part of it is what this draw sees.
            p = pCurrentRenderTarget->GetFSFXColorCopyTexture(true);
            // Coordinates that leave the copy must not wrap round to its opposite edge, so repeat
            // and mirror are replaced by clamp.
            bForceClamp = true;
            const GFXViewport &v = *pCurrentRenderTarget->GetViewport();
            // Rectangle textures are addressed in texels and others from 0 to 1. A viewport with
            // fX 0.5 and fWidth 0.5 maps u from 0..1 to 0.5..1, or to 960..1920 texels on a
            // surface 1920 wide.
            const float W = oCaps.bRectangleTextures ? float(iSurfaceWidth) : 1.0f;
            const float H = oCaps.bRectangleTextures ? float(iSurfaceHeight) : 1.0f;
            vScale.x *= v.fWidth * W;
            vScale.y *= v.fHeight * H;
            vOffset.x += v.fX * W;
            vOffset.y += v.fY * H;
            if (oCaps.bDirect3DImageConvention)
            {
                vOffset.y += 1.0f;
                vScale.y *= -1.0f;
            }
        }
    }
    // A mipmap filter on a texture with a single level is avoided by treating it as having none.
    // Sources that are drawn into have already set the flag.
    if (p != nullptr && p->GetMipCount() <= 1) bNoMipmaps = true;
    // The order matters: binding clears generated coordinates and the texture matrix, and the
    // mapping modifier then switches on what this map needs.
    BindMapTexture(iUnit, p, true);
    SetupTextureFilteringAndAddressing(pMaterial, iUnit, bNoMipmaps, bForceClamp);
    SetupTextureMappingModifier(pMaterial ? pMaterial->GetEffectMap0Modifier() : nullptr, vOffset, vScale, vBaseMapUVRotation, iUnit);
    return true;
}

bool GFXDevice::SetupEffectTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupEffectTexture", iUnit)
    if (Ctx::GetCurrent() == nullptr) return true;
    bool bNoMipmaps = false, bFramebuffer = false;
    GFXTexture *p = ChooseMaterialMapTexture(kEffect, bNoMipmaps, bFramebuffer);
    if (p != nullptr && p->GetMipCount() <= 1) bNoMipmaps = true;
    BindMapTexture(iUnit, p, true);
    SetupTextureFilteringAndAddressing(pMaterial, iUnit, bNoMipmaps, false);
    // The effect map has its own modifier, offset, scale and rotation, so it can move
    // independently of the base map.
    SetupTextureMappingModifier(pMaterial ? pMaterial->GetEffectMap1Modifier() : nullptr, vEffectMapUVOffset, vEffectMapUVScale,
                                vEffectMapUVRotation, iUnit);
    return true;
}

bool GFXDevice::SetupNormalTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupNormalTexture", iUnit)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    bool bNoMipmaps = false, bFramebuffer = false;
    GFXTexture *p = ChooseMaterialMapTexture(kNormal, bNoMipmaps, bFramebuffer);
    if (p != nullptr && p->GetMipCount() <= 1) bNoMipmaps = true;
    BindMapTexture(iUnit, p, false);
    SetupTextureFilteringAndAddressing(pMaterial, iUnit, bNoMipmaps, false);
    // Normals are always filtered smoothly when they have mipmaps.
    if (!bNoMipmaps)
    {
        // This must follow the general set-up, which writes the same two states from the
        // material's filtering mode. A normal map without mipmaps keeps the material's choice.
        c->SetTextureStageState(Ctx::kTSMinFilter, iUnit, Ctx::kFilterLinearMipLinear);
        c->SetTextureStageState(Ctx::kTSMagFilter, iUnit, Ctx::kFilterMagLinear);
    }
    return true;
}

bool GFXDevice::SetupSpecularTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupSpecularTexture", iUnit)
    if (Ctx::GetCurrent() == nullptr) return true;
    bool bNoMipmaps = false, bFramebuffer = false;
    GFXTexture *p = ChooseMaterialMapTexture(kSpecular, bNoMipmaps, bFramebuffer);
    if (p != nullptr && p->GetMipCount() <= 1) bNoMipmaps = true;
    // As for the normal map, no mapping modifier follows, so the coordinates stay as the vertices
    // give them.
    BindMapTexture(iUnit, p, false);
    SetupTextureFilteringAndAddressing(pMaterial, iUnit, bNoMipmaps, false);
    return true;
}

bool GFXDevice::SetupDummyTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupDummyTexture", iUnit)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    c->SetTexture(iUnit, pDummyTexture ? pDummyTexture->GetHardwareHandle() : 0, 0);
    NoGeneration(c, iUnit);
    // These filters do not touch mipmaps, and the plain set-up takes nothing from the material.
    StageStates(c, iUnit, Ctx::kAddressRepeat, Ctx::kFilterNearest, Ctx::kFilterMagNearest);
    return true;
}

bool GFXDevice::SetupLightMapTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupLightMapTexture", iUnit)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    if (pLightMap != nullptr) c->SetTexture(iUnit, pLightMap->GetHardwareHandle(), KindOf(pLightMap));
    NoGeneration(c, iUnit);
    // The lightmap ignores the material's addressing and filtering. Clamping keeps the border
    // texels from blending with those of the opposite edge.
    StageStates(c, iUnit, Ctx::kAddressClamp, bLightmapNearestFiltering ? Ctx::kFilterNearest : Ctx::kFilterLinear,
                bLightmapNearestFiltering ? Ctx::kFilterMagNearest : Ctx::kFilterMagLinear);
    // Offset, scale and rotation are neutral, so only what oLightMapMappingModifier itself asks
    // for takes effect.
    SetupTextureMappingModifier(&oLightMapMappingModifier, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), iUnit);
    return true;
}

bool GFXDevice::SetupNoiseTexture( uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_BOOL("SetupNoiseTexture", iUnit)
    Ctx *c = Ctx::GetCurrent();
    // The noise texture is created on first use and kept in pNoiseTexture. This comes before the
    // context test, so a failed creation returns false even when no context is current.
    if (pNoiseTexture == nullptr && !CreateNoiseTexture()) return false;
    if (c == nullptr) return true;
    c->SetTexture(iUnit, pNoiseTexture->GetHardwareHandle(), KindOf(pNoiseTexture));
    NoGeneration(c, iUnit);
    StageStates(c, iUnit, Ctx::kAddressRepeat, Ctx::kFilterNearest, Ctx::kFilterMagNearest);
    // With no modifier and neutral values this call returns before writing a texture matrix,
    // leaving the unit as NoGeneration set it.
    SetupTextureMappingModifier(nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), iUnit);
    return true;
}

void GFXDevice::SetupTextureFilteringAndAddressing( const GFXMaterial *pMat, uint32_t iUnit, bool bNoMipmaps, bool bForceClamp )
{
    VELMO_GFX_JOURNAL_VOID("SetupTextureFilteringAndAddressing", pMat, iUnit, bNoMipmaps, bForceClamp)
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return;
    // Without a material the unit keeps its addressing and filters; anisotropy and bias as for an unknown mode.
    const uint32_t iAddressing = pMat ? pMat->GetTextureAddressingMode() : 0xFFu;
    const uint32_t iFiltering  = pMat ? pMat->GetTextureFilteringMode() : 0xFFu;

    // The all-ones value means that no address mode was chosen. In that case bForceClamp has no
    // effect either, because only modes 0 and 2 look at it.
    uint32_t iAddress = 0xFFFFFFFFu;
    switch (iAddressing)
    {
    case 0: iAddress = bForceClamp ? Ctx::kAddressClamp : Ctx::kAddressRepeat; break;
    case 1: iAddress = Ctx::kAddressClamp; break;
    case 2: iAddress = bForceClamp ? Ctx::kAddressClamp : Ctx::kAddressMirror; break;
    default: break;
    }
    if (iAddress != 0xFFFFFFFFu)
    {
        c->SetTextureStageState(Ctx::kTSAddressU, iUnit, iAddress);
        c->SetTextureStageState(Ctx::kTSAddressV, iUnit, iAddress);
    }

    // Without hardware rendering, every mode falls back to nearest filtering to keep sampling
    // cheap.
    const bool hw = oCaps.bHardwareRendering, mip = !bNoMipmaps;
    uint32_t iMin = 0, iMag = 0, iAnisotropy = iTextureAnisotropy;
    bool bBias = true, bFilters = true;
    switch (iFiltering)
    {
    // Modes 0 to 2 use mipmaps when the texture has them; modes 3 and 4 never do and so take no
    // bias. The two nearest modes, 0 and 3, also turn anisotropy down to 1.
    case 0: iMin = mip ? Ctx::kFilterNearestMipNearest : Ctx::kFilterNearest; iMag = Ctx::kFilterMagNearest; iAnisotropy = 1; break;
    case 1: iMin = hw ? (mip ? Ctx::kFilterLinearMipNearest : Ctx::kFilterLinear) : (mip ? Ctx::kFilterNearestMipNearest : Ctx::kFilterNearest);
            iMag = hw ? Ctx::kFilterMagLinear : Ctx::kFilterMagNearest; break;
    case 2: iMin = hw ? (mip ? Ctx::kFilterLinearMipLinear : Ctx::kFilterLinear) : (mip ? Ctx::kFilterNearestMipNearest : Ctx::kFilterNearest);
            iMag = hw ? Ctx::kFilterMagLinear : Ctx::kFilterMagNearest; break;
    case 3: iMin = Ctx::kFilterNearest; iMag = Ctx::kFilterMagNearest; iAnisotropy = 1; bBias = false; break;
    case 4: iMin = hw ? Ctx::kFilterLinear : Ctx::kFilterNearest; iMag = hw ? Ctx::kFilterMagLinear : Ctx::kFilterMagNearest; bBias = false; break;
    default: bFilters = false; break;
    }
    if (bFilters)
    {
        c->SetTextureStageState(Ctx::kTSMinFilter, iUnit, iMin);
        c->SetTextureStageState(Ctx::kTSMagFilter, iUnit, iMag);
    }
    c->SetTextureStageState(Ctx::kTSMaxAnisotropy, iUnit, iAnisotropy);
    // A bias only shifts the choice of mip level, so it is written as 0 where there are none.
    // Writing it every time also removes the bias of the unit's previous texture.
    const float fBias = (bBias && mip) ? fTextureMipmapBias : 0.0f;
    // Stage states are 32-bit integers, so the float is passed by its bit pattern: -0.5 goes
    // through as 0xBF000000, where a numeric cast would lose it.
    c->SetTextureStageState(Ctx::kTSLodBias, iUnit, std::bit_cast<uint32_t>(fBias));
}

// Sets the unit's generated coordinates and its UV matrix, and notes both in oVPUConfig for the
// vertex program path. It never switches either off, so the unit must have been through
// NoGeneration first. The generated types use the model, view and projection matrices, which
// therefore have to be current.
void GFXDevice::SetupTextureMappingModifier( const GFXMaterial::TextureMappingModifier *pModifier, const Vector2 &vOffset,
                                             const Vector2 &vScale, const Vector3 &vRotation, uint32_t iUnit )
{
    VELMO_GFX_JOURNAL_VOID("SetupTextureMappingModifier", pModifier, vOffset, vScale, vRotation, iUnit)
    Ctx *c = Ctx::GetCurrent();
    // The unit also indexes aTexGen and aTexMatrix, so the range test guards those arrays as well
    // as the context.
    if (c == nullptr || iUnit >= Ctx::kTextureUnitCount) return;
    const bool bD3D9 = eDriver == kDriverDirect3D9 && oCaps.bFixedFunction;

    // A. Generated coordinates
    const uint32_t iType = pModifier ? pModifier->iMappingType : 0;
    if (iType == 1)
    {
        c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenSphereMap);
        oVPUConfig.aTexGen[iUnit] = 1;
    }
    else if (iType >= 2 && iType <= 8 && iType != 5)
    {
        Matrix44 S;
        S.SetIdentity();
        // Types 2 and 6 keep the identity. Read by columns, the matrix for 3 and 7 selects y and z
        // for the first two coordinates, and the one for 4 and 8 selects x and z.
        if (iType == 3 || iType == 7) S = Rows(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1);
        if (iType == 4 || iType == 8) S = Rows(1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1);
        // Types 2 to 4 are fixed to the world and types 6 to 8 to the object. Direct3D 9 generates
        // from camera-space positions, so the inverse view leads back to the world and the inverse
        // model on to the object. The other drivers start from object positions: the world types
        // need the model matrix and the object types nothing.
        if (iType <= 4)
        {
            if (bD3D9) { S.Transpose33(); S = S * oViewMatrixInv; }
            else       { Matrix44 t = oModelMatrix; t.Transpose(); S = t * S; }
        }
        else if (bD3D9) { S.Transpose33(); S = S * oModelMatrixInv * oViewMatrixInv; }
        c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenObjectLinear);
        c->SetTextureGenPlanes(iUnit, static_cast<const float *>(S));
        oVPUConfig.aTexGen[iUnit] = 2;
    }
    else if (iType == 5)
    {
        Matrix44 S;
        if (bD3D9)
        {
            const float *p = oProjMatrix;
            S = Rows(-0.5f * p[0], 0, 0.5f, 0, 0, -0.5f * p[5], 0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        }
        else
        {
            const Matrix44 L = Rows(vTileScale.x, 0, 0, vTileOffset.x, 0, vTileScale.y, 0, vTileOffset.y, 0, 0, 1, 0, 0, 0, 0, 1);
            // Moves clip coordinates from -1..1 to the 0..1 of a texture: -1 * 0.5 + 0.5 is 0 and
            // 1 * 0.5 + 0.5 is 1.
            const Matrix44 B = Rows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
            // For Direct3D 11 the chain stops at the projection; for the others it also includes
            // view and model, so those planes start from object positions.
            S = eDriver == kDriverDirect3D11 ? L * B * oProjMatrix : L * B * oProjMatrix * oViewMatrix * oModelMatrix;
            S.Transpose();
        }
        c->SetTextureStageState(Ctx::kTSTexGen, iUnit, Ctx::kTexGenEyeLinear);
        c->SetTextureGenPlanes(iUnit, static_cast<const float *>(S));
        oVPUConfig.aTexGen[iUnit] = 3;
    }

    // B. UV transform, animated from the frame timer
    const uint32_t f = pModifier ? pModifier->iAnimationBits : 0;
    const float a = vRotation.z;
    // The usual case of an untouched UV set ends here, without a matrix for the unit. The test on
    // f keeps an animated modifier going even when its curves happen to be neutral.
    if (f == 0 && vOffset.x == 0.0f && vOffset.y == 0.0f && vScale.x == 1.0f && vScale.y == 1.0f && Math::IsEqualEps(a, 0.0f, 1e-6f)) return;
    const float t = oFrameTimer.GetElapsed();
    // Animated scales multiply the fixed ones and animated translations add to the fixed offsets.
    // With a fixed scale of 2 and a curve value of 1.5, su is 3; with an offset of 0.25 and a
    // curve value of 0.5, ou is 0.75.
    const float su = vScale.x * ((f & 4) ? pModifier->oScaleU.Evaluate(t) : 1.0f);
    const float sv = vScale.y * ((f & 8) ? pModifier->oScaleV.Evaluate(t) : 1.0f);
    const float ou = vOffset.x + ((f & 1) ? pModifier->oTranslationU.Evaluate(t) : 0.0f);
    const float ov = vOffset.y + ((f & 2) ? pModifier->oTranslationV.Evaluate(t) : 0.0f);
    const float px = vRotation.x, py = vRotation.y;
    Quaternion q;
    q.SetAngles(0.0f, 0.0f, a);

    Matrix44 M;
    if (bD3D9)
    {
        // Direct3D 9 transforms two-component coordinates with a 1 in third place, so the
        // translation has to be in the third row, elements 8 and 9, and not in the fourth.
        if (std::fabs(a) < 1e-6f) M = Rows(su, 0, 0, 0, 0, sv, 0, 0, ou, ov, 1, 0, 0, 0, 0, 1);
        else
        {
            Matrix44 R = Rows(su, 0, 0, 0, 0, sv, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
            R.Rotate(q);
            // Moving the pivot to the origin and back makes scale and rotation act about it: a
            // pivot of (0.5, 0.5) becomes (0, 0), is unchanged by R and returns to (0.5, 0.5).
            R = Translation(px, py) * R * Translation(-px, -py);
            R.Translate(ou, ov, 0.0f);
            const float *r = R;
            // The product carries its translation in elements 12 and 13; here it moves to 8 and 9,
            // the third row Direct3D 9 reads for two-component coordinates.
            M = Rows(r[0], r[1], 0, 0, r[4], r[5], 0, 0, r[12], r[13], 1, 0, 0, 0, 0, 1);
        }
    }
    else if (std::fabs(a) < 1e-6f)
    {
        // Without an angle the pivot plays no part, so offset and scale are enough.
        M.SetIdentity();
        M.SetTranslation(ou, ov, 0.0f);
        M.Scale(su, sv, 1.0f);
    }
    else
    {
        Matrix44 R;
        R.CreateScale(su, sv, 1.0f);
        R.Rotate(q);
        // The same turn about the pivot as in the Direct3D 9 branch, but the matrix is kept whole,
        // with its translation in the usual place.
        M = Translation(px, py) * R * Translation(-px, -py);
        M.Translate(ou, ov, 0.0f);
    }
    c->SetTextureStageState(Ctx::kTSTextureMatrix, iUnit, 1);
    c->SetTextureMatrix(iUnit, static_cast<const float *>(M));
    // Records the matrix in the vertex program configuration too, beside the stage state that
    // switches it on for the unit.
    oVPUConfig.aTexMatrix[iUnit] = 1;
}

}} // namespace Corvane::EngineCore
