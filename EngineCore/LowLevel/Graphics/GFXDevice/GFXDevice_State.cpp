/*
 * Records the state that draws read later: the view matrix and its axes, projectors, overridden
 * material maps, extra UV transforms, light limits, sampler limits, the program switches and the
 * colour write mask. Most setters only store their value, some after limiting it to a fixed range
 * or to oCaps, and the stream and texture set-up of a pass picks it up from the members.
 * SetColorBufferAcces also writes to the current context at once. The four overridden map setters
 * share SetOverriddenMap, which keeps one reference per filled slot, and ResetMaterialOverrides
 * gives those references back and puts the UV transforms at identity.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

// pView is read without a test and must not be null. pInverse is optional: a caller that already
// has the inverse saves the inversion, but it must match pView, because generated texture
// coordinates use both matrices.
bool GFXDevice::SetViewMatrix( const Matrix44 *pView, const Matrix44 *pInverse )
{
    VELMO_GFX_JOURNAL_BOOL("SetViewMatrix", pView, pInverse)
    oViewMatrix = *pView;
    vRightAxis.Set(1.0f, 0.0f, 0.0f);
    vUpAxis.Set(0.0f, 1.0f, 0.0f);
    vFrontAxis.Set(0.0f, 0.0f, 1.0f);
    // The axes and the eye follow the view's rotation; a view that does not decompose keeps the
    // default axes.
    Vector3 t(0.0f, 0.0f, 0.0f);
    if (oViewMatrix.ExtractTransfo(t, qViewRotation, vViewScale, vViewShear))
    {
        vRightAxis   = qViewRotation.TransformVector(Vector3(1.0f, 0.0f, 0.0f));
        vUpAxis      = qViewRotation.TransformVector(Vector3(0.0f, 1.0f, 0.0f));
        vFrontAxis   = qViewRotation.TransformVector(Vector3(0.0f, 0.0f, 1.0f));
        vEyePosition = qViewRotation.TransformVector(Vector3(-t.x, -t.y, -t.z));
    }
    else vEyePosition = t;
    if (pInverse != nullptr) oViewMatrixInv = *pInverse;
    else                     oViewMatrixInv.SetInverse(oViewMatrix);
    return true;
}

// Both matrix pointers are read without a test, so neither may be null. The matrices are copied
// into the record, so the caller's own may change or go away after the call.
bool GFXDevice::AddProjector( const Box &oBox, const Matrix44 *pView, const Matrix44 *pProjection, float fNear, float fFar,
                              uint8_t iMapKind, Resource *pMap, GFXColor oColor, uint8_t iBlendKind )
{
    VELMO_GFX_JOURNAL_BOOL("AddProjector", oBox, pView, pProjection, fNear, fFar, iMapKind, pMap, oColor, iBlendKind)
    GFXProjector r;
    r.oBox          = oBox;
    r.oViewMatrix   = *pView;
    r.oProjMatrix   = *pProjection;
    r.fNear         = fNear;
    r.fFar          = fFar;
    r.oColor        = oColor;
    r.iBlendKind    = iBlendKind;
    r.iMapKind      = iMapKind;
    r.pMap          = pMap;
    aProjectors.Add(r);
    return true;
}

bool GFXDevice::SetOverriddenMap( OverriddenMap e, Resource *p, uint8_t iKind )
{
    // Leaving early for the same resource matters for its lifetime: releasing first could drop the
    // last reference and destroy the object that is about to be stored again.
    if (p == aOverriddenMaps[e]) return true;
    // Each filled slot owns one reference. Replacing A by B releases A and adds a reference to B,
    // and passing null only releases A.
    if (aOverriddenMaps[e] != nullptr) aOverriddenMaps[e]->Release();
    aOverriddenMaps[e] = p;
    // The kind tells GetMapSourceTexture which class to cast the resource to, so it has to
    // describe the real type of p.
    aOverriddenMapKinds[e] = iKind;
    if (p != nullptr) p->AddRef();
    return true;
}

void GFXDevice::ReleaseOverriddenMaps( )
{
    for (uint32_t i = 0; i < kOverriddenMapCount; ++i)
    {
        if (aOverriddenMaps[i] != nullptr) aOverriddenMaps[i]->Release();
        // Clearing the slot after the release makes a second call harmless and lets
        // ChooseMaterialMapTexture fall back to the material's own map.
        aOverriddenMaps[i] = nullptr;
        aOverriddenMapKinds[i] = 0;
    }
}

bool GFXDevice::SetMaterialOverriddenBaseMap( Resource *p, uint8_t iKind )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenBaseMap", p, iKind)
    return SetOverriddenMap(kMapBase, p, iKind);
}

bool GFXDevice::SetMaterialOverriddenEffectMap( Resource *p, uint8_t iKind )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenEffectMap", p, iKind)
    return SetOverriddenMap(kMapEffect, p, iKind);
}

bool GFXDevice::SetMaterialOverriddenNormalMap( Resource *p, uint8_t iKind )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenNormalMap", p, iKind)
    return SetOverriddenMap(kMapNormal, p, iKind);
}

bool GFXDevice::SetMaterialOverriddenSpecularMap( Resource *p, uint8_t iKind )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialOverriddenSpecularMap", p, iKind)
    return SetOverriddenMap(kMapSpecular, p, iKind);
}

// The additional UV transforms are in use when they differ from identity (exact comparisons; a
// rotation counts by its angle only).
bool GFXDevice::SetMaterialAdditionalBaseMapUVOffset( const Vector2 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalBaseMapUVOffset", v)
    vBaseMapUVOffset = v;
    // The flags run offset, scale, rotation: 0 to 2 belong to the base map and 3 to 5 to the
    // effect map.
    aAdditionalUVInUse[0] = v.x != 0.0f || v.y != 0.0f;
    return true;
}

bool GFXDevice::SetMaterialAdditionalBaseMapUVScale( const Vector2 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalBaseMapUVScale", v)
    vBaseMapUVScale = v;
    aAdditionalUVInUse[1] = v.x != 1.0f || v.y != 1.0f;
    return true;
}

bool GFXDevice::SetMaterialAdditionalBaseMapUVRotation( const Vector3 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalBaseMapUVRotation", v)
    vBaseMapUVRotation = v;
    // x and y are only the pivot that SetupTextureMappingModifier turns about, so without an angle
    // they change nothing. The 1e-6 threshold is the one used there.
    aAdditionalUVInUse[2] = std::fabs(v.z) >= 1e-6f;
    return true;
}

bool GFXDevice::SetMaterialAdditionalEffectMapUVOffset( const Vector2 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalEffectMapUVOffset", v)
    vEffectMapUVOffset = v;
    aAdditionalUVInUse[3] = v.x != 0.0f || v.y != 0.0f;
    return true;
}

bool GFXDevice::SetMaterialAdditionalEffectMapUVScale( const Vector2 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalEffectMapUVScale", v)
    vEffectMapUVScale = v;
    aAdditionalUVInUse[4] = v.x != 1.0f || v.y != 1.0f;
    return true;
}

bool GFXDevice::SetMaterialAdditionalEffectMapUVRotation( const Vector3 &v )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterialAdditionalEffectMapUVRotation", v)
    vEffectMapUVRotation = v;
    aAdditionalUVInUse[5] = std::fabs(v.z) >= 1e-6f;
    return true;
}

bool GFXDevice::ResetMaterialOverrides( )
{
    VELMO_GFX_JOURNAL_BOOL("ResetMaterialOverrides")
    oOverriddenEmissive = oOverriddenAmbient = oOverriddenDiffuse = oOverriddenSpecular = oOverriddenFresnel = GFXColor();
    fOverriddenFresnel = 0.0f;
    oOverriddenShininess = Override();
    // The map slots hold references, so they are emptied through the releasing helper and not
    // simply overwritten.
    ReleaseOverriddenMaps();
    oOverriddenEffectIntensity = oOverriddenNormalMapIntensity = oOverriddenOpacity = oOverriddenAlphaRef = Override();
    // Through the setters, so that the six in-use flags end false.
    SetMaterialAdditionalBaseMapUVOffset(Vector2(0.0f, 0.0f));
    SetMaterialAdditionalEffectMapUVOffset(Vector2(0.0f, 0.0f));
    SetMaterialAdditionalBaseMapUVScale(Vector2(1.0f, 1.0f));
    SetMaterialAdditionalEffectMapUVScale(Vector2(1.0f, 1.0f));
    SetMaterialAdditionalBaseMapUVRotation(Vector3(0.0f, 0.0f, 0.0f));
    SetMaterialAdditionalEffectMapUVRotation(Vector3(0.0f, 0.0f, 0.0f));
    return true;
}

// The light passes divide by these limits: a limit of 0 would divide by zero.
bool GFXDevice::SetMaxPixelLightPerPass( uint8_t n )
{
    // The range is 1 to 6, so 0 becomes 1 and 9 becomes 6.
    VELMO_GFX_JOURNAL_BOOL("SetMaxPixelLightPerPass", n)
    aLightLimits[kLimitAllPerPixelPass] = std::clamp<uint32_t>(n, 1, 6);
    return true;
}

bool GFXDevice::SetMaxVertexLightPerPass( uint8_t n )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaxVertexLightPerPass", n)
    aLightLimits[kLimitAllPerVertexPass] = std::clamp<uint32_t>(n, 1, 6);
    return true;
}

bool GFXDevice::SetTextureAnisotropy( uint32_t n )
{
    // A negative capability is raised to 0 before the cast. Cast directly, -1 would become
    // 4294967295 and limit nothing. With a capability of 8, a request for 16 gives 8.
    VELMO_GFX_JOURNAL_BOOL("SetTextureAnisotropy", n)
    iTextureAnisotropy = std::min<uint32_t>(n, uint32_t(std::max(oCaps.iMaxAnisotropy, 0)));
    return true;
}

bool GFXDevice::SetTextureMipmapBias( float f )
{
    // The bias is held within plus or minus the device limit: with a limit of 4, a request of -6
    // is stored as -4.
    VELMO_GFX_JOURNAL_BOOL("SetTextureMipmapBias", f)
    const float m = oCaps.fMaxLodBias;
    fTextureMipmapBias = f > m ? m : (f < -m ? -m : f);
    return true;
}

// The result is the state now in force, not success. Switching programs off on a device without a
// fixed-function path leaves them on and returns true; switching them on without the capability
// returns false.
bool GFXDevice::EnableVertexPrograms( bool b )
{
    VELMO_GFX_JOURNAL_BOOL("EnableVertexPrograms", b)
    return bVertexProgramsInUse = b ? oCaps.bVertexPrograms : !oCaps.bFixedFunction;
}

// Follows the same rule as EnableVertexPrograms, decided separately, so one kind of program can be
// in use without the other.
bool GFXDevice::EnableFragmentPrograms( bool b )
{
    VELMO_GFX_JOURNAL_BOOL("EnableFragmentPrograms", b)
    return bFragmentProgramsInUse = b ? oCaps.bFragmentPrograms : !oCaps.bFixedFunction;
}

bool GFXDevice::SetColorBufferAcces( bool r, bool g, bool b, bool a )
{
    // The four flags are kept even when no context is current; only the render state write depends
    // on one.
    VELMO_GFX_JOURNAL_BOOL("SetColorBufferAcces", r, g, b, a)
    aColorAccess[0] = r; aColorAccess[1] = g; aColorAccess[2] = b; aColorAccess[3] = a;
    // Red, green, blue and alpha take bits 1, 2, 4 and 8, so writing red and alpha only gives a
    // mask of 9.
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent())
        p->SetRenderState(GFXDeviceContext::kRSColorWriteMask, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u));
    return true;
}

}} // namespace Corvane::EngineCore
