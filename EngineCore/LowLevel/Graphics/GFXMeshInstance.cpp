/*
 * Changes and reads the per-subset arrays of a mesh instance and keeps their reference counts
 * right. Setters check the index, grow the array with empty or default entries, then swap the
 * pointer or value; getters accept an index past the end and answer null or a neutral value. The
 * iState bits and the two shadow counts mirror what the arrays and pointers hold, so code that
 * fills an array directly, as Copy does, has to update them itself. Override setters go through
 * EditOverrides, and map overrides also record a kind that later decides the cast in
 * GetOverriddenMapTexture. Optimize trims the buffers to what the materials use.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int   kLogRendering   = 2;
// Shared threshold for factors, UV offsets, UV scales and rotations: a factor of 0.0000005 counts
// as 0 and leaves its override flag off.
constexpr float kEpsilon        = 0.000001f;
using OP = GFXMeshInstanceOverriddenParams;

float Clamp01( float f )
{
    // NaN gives the lower bound
    if (!(f > 0.0f)) return 0.0f;
    // Positive infinity fails this test and gives 1.0; 0.25 passes through unchanged.
    return f < 1.0f ? f : 1.0f;
}

// Sets or clears the bits of iMask and leaves the others alone. The bit operators work on int,
// hence the cast back to 16 bits: 0x0202 with mask 0x0200 and false gives 0x0002.
void SetFlag( BitField16 &o, uint16_t iMask, bool b )
{
    o.SetBits(uint16_t(b ? (o.GetBits() | iMask) : (o.GetBits() & ~iMask)));
}

// Alpha is the lowest byte of the packed colour. The colour override setters use it as their
// on/off switch: 0xFF000080 has alpha 0x80 and counts, 0xFF000000 has alpha 0 and does not.
bool AlphaByte( const GFXColor &c ) { return (c.GetR8G8B8A8() & 0xFFu) != 0; }

// Grows a pointer array with empty entries so that index i exists; false, unchanged, when it cannot.
template<class T> bool GrowTo( Array<T *, kMemDefault> &a, uint32_t i )
{
    if (i < a.GetCount()) return true;
    // With 2 entries and i = 5, n is 4 and entries 2 to 5 are added. i + 1 cannot wrap because the
    // callers run CheckSubsetIndex first.
    const uint32_t n = i + 1 - a.GetCount();
    if (!a.Reserve(n)) return false;
    for (uint32_t k = 0; k < n; ++k) a.Add(nullptr);
    return true;
}

// Gives back the array's references from the last entry to the first, then empties it. State bits
// and shadow counts are left to the caller.
template<class T> void ReleaseAll( Array<T *, kMemDefault> &a )
{
    // Each slot is set to null before its Release, so code that runs during the release cannot
    // find the old pointer here.
    for (uint32_t k = a.GetCount(); k > 0; --k)
        if (T *p = a[k - 1]) { a[k - 1] = nullptr; p->Release(); }
    a.RemoveAll(true, true);
}

// Picks the map pointer for a slot number. The order must match the MapSlot enum, MapKind and
// kMapFlags; 3 and anything above it select the specular map.
Resource *&MapRef( OP &o, uint8_t e )
{
    switch (e)
    {
    case 0:  return o.pBaseMap;
    case 1:  return o.pEffectMap;
    case 2:  return o.pNormalMap;
    default: return o.pSpecularMap;
    }
}

// The const_cast only lets the read share the switch in MapRef; nothing is written through it.
Resource *MapOf( const OP &o, uint8_t e ) { return MapRef(const_cast<OP &>(o), e); }

// The kind stored beside the pointer that MapRef gives for the same slot. The two have to change
// together, because the kind is the only record of the pointer's real class.
uint8_t &MapKind( OP &o, uint8_t e )
{
    switch (e)
    {
    case 0:  return o.iBaseMapType;
    case 1:  return o.iEffectMapType;
    case 2:  return o.iNormalMapType;
    default: return o.iSpecularMapType;
    }
}

// Indexed by MapSlot, so a reordered enum needs a reordered table.
constexpr uint16_t kMapFlags[4] = { OP::kBaseMap, OP::kEffectMap, OP::kNormalMap, OP::kSpecularMap };

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXMeshInstance::GFXMeshInstance( )
{
}

// The members are raw pointers, so their references are given back by hand here, while the arrays
// still exist.
GFXMeshInstance::~GFXMeshInstance( )
{
    DestroyRuntimeDynamicIBs();
    ClearRuntimeInterleavedVBs();
    ClearOverrides();
    ClearColorVBs();
    ClearMaterials();
    ClearLightMapVBs();
    if (pMesh)              { pMesh->Release(); pMesh = nullptr; }
    if (pSkinningData)      { pSkinningData->Release(); pSkinningData = nullptr; }
    if (pLightMapTexture)   { pLightMapTexture->Release(); pLightMapTexture = nullptr; }
}

// Indices up to 65535 pass. The array setters call this before growing anything, so a refused
// index leaves the instance unchanged.
bool GFXMeshInstance::CheckSubsetIndex( uint32_t i )
{
    // Script indices are not otherwise bounded: a huge one would try to allocate gigabytes.
    if (i < kMaxSubsetIndex) return true;
    Log::WarningF(kLogRendering, "Mesh instance subset index %u is out of range, ignored", i);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Mesh and skinning

void GFXMeshInstance::SetMesh( GFXMesh *p )
{
    // Setting the same mesh again does nothing, not even for the skinning data. If the held mesh
    // gets another skeleton, SetupSkinningData has to be called directly.
    if (p == pMesh) return;
    if (pMesh) pMesh->Release();
    pMesh = p;
    if (pMesh) pMesh->AddRef();
    // Reads pMesh, so it has to run after the swap. Materials, colour buffers and overrides stay
    // as they were for the previous mesh.
    SetupSkinningData();
}

bool GFXMeshInstance::SetupSkinningData( )
{
    // Going from one skinned mesh to another keeps the same skinning object and only gives it the
    // new skeleton. A null mesh, or one without a skeleton, drops the object.
    if (pMesh && pMesh->HasSkeleton())
    {
        if (pSkinningData == nullptr) pSkinningData = GFXSkinningData::Create();
        if (pSkinningData) pSkinningData->SetSkeleton(pMesh->GetSkeleton());
    }
    else if (pSkinningData)
    {
        pSkinningData->Release();
        pSkinningData = nullptr;
    }
    // The bit follows the pointer, not the mesh: if Create gives null, HasSkinningData stays false
    // although the result is still true.
    iState = uint8_t(pSkinningData ? (iState | kStateSkinningData) : (iState & ~kStateSkinningData));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Materials

void GFXMeshInstance::CountMaterial( const GFXMaterial *p, int iSign )
{
    // Adds (iSign 1) or takes away (iSign -1) one array entry, so a material used by three subsets
    // counts three times. The material is asked for its flags on each call; if they change while
    // it is held, the later subtraction no longer matches the addition and
    // RebuildDynShadowProperties has to recount.
    if (p == nullptr) return;
    if (p->IsDynLightingShadowCaster())     iDynShadowCasterCount   = int16_t(iDynShadowCasterCount + iSign);
    if (p->IsDynLightingShadowReceiver())   iDynShadowReceiverCount = int16_t(iDynShadowReceiverCount + iSign);
}

void GFXMeshInstance::RebuildDynShadowProperties( )
{
    // Recounts from zero, so the result does not depend on what the counts were before.
    iDynShadowCasterCount = iDynShadowReceiverCount = 0;
    for (const GFXMaterial *p : aMaterials) CountMaterial(p, 1);
}

void GFXMeshInstance::SetMaterial( uint32_t i, GFXMaterial *p )
{
    // A null material is accepted: it empties the entry, or past the end just grows the array with
    // empty entries.
    if (!CheckSubsetIndex(i) || !GrowTo(aMaterials, i)) return;
    GFXMaterial *&r = aMaterials[i];
    if (r == p) return;
    if (r)
    {
        // Must come before Release, which may destroy the material whose flags are read here.
        CountMaterial(r, -1);
        r->Release();
    }
    r = p;
    if (p)
    {
        p->AddRef();
        CountMaterial(p, 1);
    }
}

void GFXMeshInstance::ClearMaterials( )
{
    ReleaseAll(aMaterials);
    // ReleaseAll does not go through CountMaterial, so the counts are reset here to match the
    // empty array.
    iDynShadowCasterCount = iDynShadowReceiverCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Colour and lightmap buffers

void GFXMeshInstance::SetVertexBuffer( VBArray &a, uint8_t iStateBit, uint8_t eFormat, uint32_t i, GFXVertexBuffer *p )
{
    // A buffer of the wrong format is dropped without a warning and the present one stays. Null
    // skips this check because it means removal.
    if (p && p->GetVertexFormat() != eFormat) return;
    if (!CheckSubsetIndex(i) || !GrowTo(a, i)) return;
    GFXVertexBuffer *&r = a[i];
    // Setting the buffer already held returns here, so it is not released and counted again.
    if (r == p) return;
    if (r) r->Release();
    r = p;
    if (p)
    {
        p->AddRef();
        iState |= iStateBit;
        return;
    }
    // Reached only after a buffer was removed. When no other entry holds one, the array is emptied
    // and its state bit cleared, so the bit does not outlive the last buffer removed this way.
    for (const GFXVertexBuffer *q : a) if (q) return;
    a.RemoveAll(true, true);
    iState = uint8_t(iState & ~iStateBit);
}

void GFXMeshInstance::ClearVertexBuffers( VBArray &a, uint8_t iStateBit )
{
    ReleaseAll(a);
    iState = uint8_t(iState & ~iStateBit);
}

// These four bind the shared code to one array, its state bit and, for the setters, the vertex
// format it accepts. A mismatched pair would mark the wrong array as filled.
void GFXMeshInstance::SetColorVB( uint32_t i, GFXVertexBuffer *p )      { SetVertexBuffer(aColorVBs, kStateColorVBs, GFXVertexBuffer::kVertexFormatC, i, p); }
void GFXMeshInstance::SetLightMapVB( uint32_t i, GFXVertexBuffer *p )   { SetVertexBuffer(aLightMapVBs, kStateLightMapVBs, GFXVertexBuffer::kVertexFormatT, i, p); }
void GFXMeshInstance::ClearColorVBs( )                                  { ClearVertexBuffers(aColorVBs, kStateColorVBs); }
void GFXMeshInstance::ClearLightMapVBs( )                               { ClearVertexBuffers(aLightMapVBs, kStateLightMapVBs); }

GFXVertexBuffer *GFXMeshInstance::GetColorVB( uint32_t i ) const
{
    // Null covers all the empty cases: the bit is off, the array is shorter than the mesh's subset
    // list, or the entry is empty.
    return (iState & kStateColorVBs) && i < aColorVBs.GetCount() ? aColorVBs[i] : nullptr;
}

GFXVertexBuffer *GFXMeshInstance::GetLightMapVB( uint32_t i ) const
{
    return (iState & kStateLightMapVBs) && i < aLightMapVBs.GetCount() ? aLightMapVBs[i] : nullptr;
}

// Writes into the buffer itself, so anyone else holding the same buffer sees the change. Without a
// buffer, or when the lock fails, nothing happens.
void GFXMeshInstance::ChangeColorBytes( uint32_t i, bool bAlpha )
{
    GFXVertexBuffer *p = GetColorVB(i);
    if (p == nullptr) return;
    if (!p->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
    const int8_t o = p->GetColorOffset();
    for (uint32_t k = 0; k < p->GetVertexCount(); ++k)
    {
        // The offset is where the colour starts within a vertex; bytes 0 to 2 are the colour
        // channels and byte 3 is alpha.
        uint8_t *c = p->GetLockedData(k) + o;
        if (bAlpha) c[3] = 255;
        else        c[0] = c[1] = c[2] = 0;
    }
    p->Unlock();
}

void GFXMeshInstance::ClearColorVBColor( uint32_t i ) { ChangeColorBytes(i, false); }
void GFXMeshInstance::ClearColorVBAlpha( uint32_t i ) { ChangeColorBytes(i, true); }

void GFXMeshInstance::SetLightMapTexture( GFXTexture *p )
{
    // Set before the early return, so that assigning none to an instance that has no texture still
    // marks the texture as assigned.
    iState |= kStateLightMapTexture;
    if (p == pLightMapTexture) return;
    if (pLightMapTexture) pLightMapTexture->Release();
    pLightMapTexture = p;
    if (p) p->AddRef();
}

bool GFXMeshInstance::HasLightMap( uint32_t i ) const
{
    // Tests the assigned mark and the subset's coordinate buffer, not the pointer: after
    // SetLightMapTexture(nullptr) this can be true while GetLightMapTexture gives null.
    return (iState & kStateLightMapTexture) && GetLightMapVB(i) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Overrides

bool GFXMeshInstance::SetupMissingMaterialsOverriddes( uint32_t i )
{
    if (!CheckSubsetIndex(i)) return false;
    if (i >= aOverrides.GetCount())
    {
        const uint32_t n = i + 1 - aOverrides.GetCount();
        if (!aOverrides.Reserve(n)) return false;
        // Index 3 on an empty array adds four default entries. The new ones have no flags set, so
        // subsets 0 to 2 gain an entry but no active override.
        for (uint32_t k = 0; k < n; ++k) aOverrides.Add(OverriddenParams());
    }
    iState |= kStateOverrides;
    return true;
}

// The pointer leads into the array and is good only until the array next grows or is cleared, so
// the setters use it at once and do not keep it.
GFXMeshInstance::OverriddenParams *GFXMeshInstance::EditOverrides( uint32_t i )
{
    return SetupMissingMaterialsOverriddes(i) ? &aOverrides[i] : nullptr;
}

BitField16 GFXMeshInstance::GetOverriddenMaterialParameterFlags( uint32_t i ) const
{
    const OverriddenParams *o = GetOverrides(i);
    // A copy of the flags, empty without an entry; changing it does not change the instance.
    return o ? o->oFlags : BitField16();
}

void GFXMeshInstance::ClearOverrides( )
{
    for (uint32_t k = aOverrides.GetCount(); k > 0; --k)
    {
        OverriddenParams &o = aOverrides[k - 1];
        // Each entry can hold up to four counted maps. As in ReleaseAll, the slot is emptied
        // before its reference is given back.
        for (uint8_t e = 0; e < 4; ++e)
            if (Resource *&r = MapRef(o, e)) { Resource *p = r; r = nullptr; p->Release(); }
    }
    aOverrides.RemoveAll(true, true);
}

void GFXMeshInstance::SetOverriddenEmissive( uint32_t i, const GFXColor &c )
{
    // A colour with alpha 0 switches the override off but is still stored, and the getter returns
    // it. The ambient, diffuse and specular setters work the same way.
    if (OverriddenParams *o = EditOverrides(i)) { o->oEmissive = c; SetFlag(o->oFlags, OP::kEmissive, AlphaByte(c)); }
}

void GFXMeshInstance::SetOverriddenAmbient( uint32_t i, const GFXColor &c )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->oAmbient = c; SetFlag(o->oFlags, OP::kAmbient, AlphaByte(c)); }
}

void GFXMeshInstance::SetOverriddenDiffuse( uint32_t i, const GFXColor &c )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->oDiffuse = c; SetFlag(o->oFlags, OP::kDiffuse, AlphaByte(c)); }
}

void GFXMeshInstance::SetOverriddenSpecular( uint32_t i, const GFXColor &c )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->oSpecular = c; SetFlag(o->oFlags, OP::kSpecular, AlphaByte(c)); }
}

void GFXMeshInstance::SetOverriddenFresnel( uint32_t i, const GFXColor &c, float fFactor )
{
    // Has no flag of its own, and the factor is stored as given, without clamping.
    if (OverriddenParams *o = EditOverrides(i)) { o->oFresnel = c; o->fFresnelFactor = fFactor; }
}

void GFXMeshInstance::SetOverriddenShininess( uint32_t i, float f, float fFactor )
{
    // Both values are kept as bytes, so the getters may return something slightly different from
    // what was set.
    if (OverriddenParams *o = EditOverrides(i)) { o->iShininess = GFXColor::FloatToByte(f); o->iShininessFactor = GFXColor::FloatToByte(fFactor); }
}

void GFXMeshInstance::SetOverriddenEffectIntensity( uint32_t i, float f, float fFactor )
{
    // Clamped to 0..1 but not flagged; a reader has to look at the factor to see whether the value
    // takes part.
    if (OverriddenParams *o = EditOverrides(i)) { o->fEffectIntensity = Clamp01(f); o->fEffectIntensityFactor = Clamp01(fFactor); }
}

void GFXMeshInstance::SetOverriddenNormalMapIntensity( uint32_t i, float f, float fFactor )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->fNormalMapIntensity = Clamp01(f); o->fNormalMapIntensityFactor = Clamp01(fFactor); }
}

void GFXMeshInstance::SetOverriddenOpacity( uint32_t i, float f, float fFactor )
{
    if (OverriddenParams *o = EditOverrides(i))
    {
        o->fOpacity = Clamp01(f);
        o->fOpacityFactor = Clamp01(fFactor);
        // The flag is decided by the factor alone. A factor of 2.0 is stored as 1.0 with the flag
        // on; a factor of 0 turns the flag off and keeps the opacity value. NaN stores 0 and also
        // turns it off.
        SetFlag(o->oFlags, OP::kOpacity, fFactor > kEpsilon);
    }
}

void GFXMeshInstance::SetOverriddenAlphaRef( uint32_t i, float f, float fFactor )
{
    if (OverriddenParams *o = EditOverrides(i))
    {
        o->fAlphaRef = Clamp01(f);
        o->fAlphaRefFactor = Clamp01(fFactor);
        SetFlag(o->oFlags, OP::kAlphaRef, fFactor > kEpsilon);
    }
}

namespace {
// An offset counts unless both axes are within the threshold of 0; a scale counts when an axis
// differs from 1 by the threshold or more.
bool OffsetUsed( const Vector2 &v )     { return !(std::fabs(v.x) <= kEpsilon && std::fabs(v.y) <= kEpsilon); }
// (1.0, 2.0) counts and (1.0, 1.0) does not. A NaN axis never makes a scale count by itself, while
// in OffsetUsed it does make the offset count.
bool ScaleUsed( const Vector2 &v )      { return std::fabs(v.x - 1.0f) >= kEpsilon || std::fabs(v.y - 1.0f) >= kEpsilon; }
} // namespace

void GFXMeshInstance::SetAdditionalBaseMapUVOffset( uint32_t i, const Vector2 &v )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->vBaseMapUVOffset = v; SetFlag(o->oFlags, OP::kBaseMapUVOffset, OffsetUsed(v)); }
}

void GFXMeshInstance::SetAdditionalBaseMapUVScale( uint32_t i, const Vector2 &v )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->vBaseMapUVScale = v; SetFlag(o->oFlags, OP::kBaseMapUVScale, ScaleUsed(v)); }
}

void GFXMeshInstance::SetAdditionalBaseMapUVRotation( uint32_t i, const Vector3 &v )
{
    // Only z decides the flag: (0.5, 0, 0) is stored but leaves the override off.
    if (OverriddenParams *o = EditOverrides(i)) { o->vBaseMapUVRotation = v; SetFlag(o->oFlags, OP::kBaseMapUVRotation, std::fabs(v.z) >= kEpsilon); }
}

void GFXMeshInstance::SetAdditionalEffectMapUVOffset( uint32_t i, const Vector2 &v )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->vEffectMapUVOffset = v; SetFlag(o->oFlags, OP::kEffectMapUVOffset, OffsetUsed(v)); }
}

void GFXMeshInstance::SetAdditionalEffectMapUVScale( uint32_t i, const Vector2 &v )
{
    if (OverriddenParams *o = EditOverrides(i)) { o->vEffectMapUVScale = v; SetFlag(o->oFlags, OP::kEffectMapUVScale, ScaleUsed(v)); }
}

void GFXMeshInstance::SetAdditionalEffectMapUVRotation( uint32_t i, const Vector3 &v )
{
    // There is no flag bit for this value, so oFlags does not tell whether it was set.
    if (OverriddenParams *o = EditOverrides(i)) o->vEffectMapUVRotation = v;
}

// The getters from here on need no check by the caller: a subset without an entry gives a default
// colour or a fixed fallback value.
GFXColor GFXMeshInstance::GetOverriddenEmissive( uint32_t i ) const        { const OverriddenParams *o = GetOverrides(i); return o ? o->oEmissive : GFXColor(); }
GFXColor GFXMeshInstance::GetOverriddenAmbient( uint32_t i ) const         { const OverriddenParams *o = GetOverrides(i); return o ? o->oAmbient : GFXColor(); }
GFXColor GFXMeshInstance::GetOverriddenDiffuse( uint32_t i ) const         { const OverriddenParams *o = GetOverrides(i); return o ? o->oDiffuse : GFXColor(); }
GFXColor GFXMeshInstance::GetOverriddenSpecular( uint32_t i ) const        { const OverriddenParams *o = GetOverrides(i); return o ? o->oSpecular : GFXColor(); }
GFXColor GFXMeshInstance::GetOverriddenFresnel( uint32_t i ) const         { const OverriddenParams *o = GetOverrides(i); return o ? o->oFresnel : GFXColor(); }
float GFXMeshInstance::GetOverriddenFresnelFactor( uint32_t i ) const      { const OverriddenParams *o = GetOverrides(i); return o ? o->fFresnelFactor : 0.0f; }
float GFXMeshInstance::GetOverriddenShininess( uint32_t i ) const          { const OverriddenParams *o = GetOverrides(i); return o ? GFXColor::ByteToFloat(o->iShininess) : 0.0f; }
float GFXMeshInstance::GetOverriddenShininessFactor( uint32_t i ) const    { const OverriddenParams *o = GetOverrides(i); return o ? GFXColor::ByteToFloat(o->iShininessFactor) : 0.0f; }
float GFXMeshInstance::GetOverriddenEffectIntensity( uint32_t i ) const    { const OverriddenParams *o = GetOverrides(i); return o ? o->fEffectIntensity : 1.0f; }
float GFXMeshInstance::GetOverriddenEffectIntensityFactor( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->fEffectIntensityFactor : 0.0f; }
float GFXMeshInstance::GetOverriddenNormalMapIntensity( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->fNormalMapIntensity : 1.0f; }
float GFXMeshInstance::GetOverriddenNormalMapIntensityFactor( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->fNormalMapIntensityFactor : 0.0f; }
// The 1.0 is for a subset without an entry. An entry created by another setter gives its initial
// 0.0 together with a factor of 0.0, so read the two together.
float GFXMeshInstance::GetOverriddenOpacity( uint32_t i ) const            { const OverriddenParams *o = GetOverrides(i); return o ? o->fOpacity : 1.0f; }
float GFXMeshInstance::GetOverriddenOpacityFactor( uint32_t i ) const      { const OverriddenParams *o = GetOverrides(i); return o ? o->fOpacityFactor : 0.0f; }
float GFXMeshInstance::GetOverriddenAlphaRef( uint32_t i ) const           { const OverriddenParams *o = GetOverrides(i); return o ? o->fAlphaRef : 0.0f; }
float GFXMeshInstance::GetOverriddenAlphaRefFactor( uint32_t i ) const     { const OverriddenParams *o = GetOverrides(i); return o ? o->fAlphaRefFactor : 0.0f; }
// Without an entry the UV getters give neutral values, offset 0, scale 1 and rotation 0, which
// leave coordinates unchanged.
Vector2 GFXMeshInstance::GetAdditionalBaseMapUVOffset( uint32_t i ) const  { const OverriddenParams *o = GetOverrides(i); return o ? o->vBaseMapUVOffset : Vector2(0.0f, 0.0f); }
Vector2 GFXMeshInstance::GetAdditionalBaseMapUVScale( uint32_t i ) const   { const OverriddenParams *o = GetOverrides(i); return o ? o->vBaseMapUVScale : Vector2(1.0f, 1.0f); }
Vector3 GFXMeshInstance::GetAdditionalBaseMapUVRotation( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->vBaseMapUVRotation : Vector3(0.0f, 0.0f, 0.0f); }
Vector2 GFXMeshInstance::GetAdditionalEffectMapUVOffset( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->vEffectMapUVOffset : Vector2(0.0f, 0.0f); }
Vector2 GFXMeshInstance::GetAdditionalEffectMapUVScale( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->vEffectMapUVScale : Vector2(1.0f, 1.0f); }
Vector3 GFXMeshInstance::GetAdditionalEffectMapUVRotation( uint32_t i ) const { const OverriddenParams *o = GetOverrides(i); return o ? o->vEffectMapUVRotation : Vector3(0.0f, 0.0f, 0.0f); }

// The common path of all map override setters. eKind has to name the real class of p, because
// GetOverriddenMapTexture casts by it without a further check.
void GFXMeshInstance::SetOverriddenMap( uint32_t i, MapSlot e, GFXMaterial::TextureMapType eKind, Resource *p )
{
    OverriddenParams *o = EditOverrides(i);
    if (o == nullptr) return;
    Resource *&r = MapRef(*o, e);
    if (r != p)
    {
        // The new map is counted before the old one is released, in case the old one holds the
        // last reference to the new.
        if (p) p->AddRef();
        if (r) r->Release();
        r = p;
    }
    // Pointer, kind and flag change together; a null map resets the kind to none and clears the
    // flag.
    MapKind(*o, e) = p ? uint8_t(eKind) : uint8_t(GFXMaterial::kTextureMapTypeNone);
    SetFlag(o->oFlags, kMapFlags[e], p != nullptr);
}

// The overloads exist so that the argument's type fixes the kind. A bare nullptr is ambiguous
// between them; to clear a slot pass a typed null pointer, of whichever class, as the outcome is
// the same.
void GFXMeshInstance::SetOverriddenBaseMap( uint32_t i, GFXTexture *p ) { SetOverriddenMap(i, kSlotBaseMap, GFXMaterial::kTextureMapTypeTexture, p); }
void GFXMeshInstance::SetOverriddenBaseMap( uint32_t i, GFXTextureClip *p ) { SetOverriddenMap(i, kSlotBaseMap, GFXMaterial::kTextureMapTypeTextureClip, p); }
void GFXMeshInstance::SetOverriddenBaseMap( uint32_t i, GFXRenderMap *p ) { SetOverriddenMap(i, kSlotBaseMap, GFXMaterial::kTextureMapTypeRenderMap, p); }
void GFXMeshInstance::SetOverriddenBaseMap( uint32_t i, GFXPixelMap *p ) { SetOverriddenMap(i, kSlotBaseMap, GFXMaterial::kTextureMapTypePixelMap, p); }
void GFXMeshInstance::SetOverriddenBaseMap( uint32_t i, MOVMovie *p ) { SetOverriddenMap(i, kSlotBaseMap, GFXMaterial::kTextureMapTypeMovie, p); }
void GFXMeshInstance::SetOverriddenEffectMap( uint32_t i, GFXTexture *p ) { SetOverriddenMap(i, kSlotEffectMap, GFXMaterial::kTextureMapTypeTexture, p); }
void GFXMeshInstance::SetOverriddenEffectMap( uint32_t i, GFXTextureClip *p ) { SetOverriddenMap(i, kSlotEffectMap, GFXMaterial::kTextureMapTypeTextureClip, p); }
void GFXMeshInstance::SetOverriddenEffectMap( uint32_t i, GFXRenderMap *p ) { SetOverriddenMap(i, kSlotEffectMap, GFXMaterial::kTextureMapTypeRenderMap, p); }
void GFXMeshInstance::SetOverriddenEffectMap( uint32_t i, GFXPixelMap *p ) { SetOverriddenMap(i, kSlotEffectMap, GFXMaterial::kTextureMapTypePixelMap, p); }
void GFXMeshInstance::SetOverriddenEffectMap( uint32_t i, MOVMovie *p ) { SetOverriddenMap(i, kSlotEffectMap, GFXMaterial::kTextureMapTypeMovie, p); }
void GFXMeshInstance::SetOverriddenNormalMap( uint32_t i, GFXTexture *p ) { SetOverriddenMap(i, kSlotNormalMap, GFXMaterial::kTextureMapTypeTexture, p); }
void GFXMeshInstance::SetOverriddenNormalMap( uint32_t i, GFXTextureClip *p ) { SetOverriddenMap(i, kSlotNormalMap, GFXMaterial::kTextureMapTypeTextureClip, p); }
void GFXMeshInstance::SetOverriddenNormalMap( uint32_t i, GFXRenderMap *p ) { SetOverriddenMap(i, kSlotNormalMap, GFXMaterial::kTextureMapTypeRenderMap, p); }
void GFXMeshInstance::SetOverriddenNormalMap( uint32_t i, GFXPixelMap *p ) { SetOverriddenMap(i, kSlotNormalMap, GFXMaterial::kTextureMapTypePixelMap, p); }
void GFXMeshInstance::SetOverriddenNormalMap( uint32_t i, MOVMovie *p ) { SetOverriddenMap(i, kSlotNormalMap, GFXMaterial::kTextureMapTypeMovie, p); }
void GFXMeshInstance::SetOverriddenSpecularMap( uint32_t i, GFXTexture *p ) { SetOverriddenMap(i, kSlotSpecularMap, GFXMaterial::kTextureMapTypeTexture, p); }
void GFXMeshInstance::SetOverriddenSpecularMap( uint32_t i, GFXTextureClip *p ) { SetOverriddenMap(i, kSlotSpecularMap, GFXMaterial::kTextureMapTypeTextureClip, p); }
void GFXMeshInstance::SetOverriddenSpecularMap( uint32_t i, GFXRenderMap *p ) { SetOverriddenMap(i, kSlotSpecularMap, GFXMaterial::kTextureMapTypeRenderMap, p); }
void GFXMeshInstance::SetOverriddenSpecularMap( uint32_t i, GFXPixelMap *p ) { SetOverriddenMap(i, kSlotSpecularMap, GFXMaterial::kTextureMapTypePixelMap, p); }
void GFXMeshInstance::SetOverriddenSpecularMap( uint32_t i, MOVMovie *p ) { SetOverriddenMap(i, kSlotSpecularMap, GFXMaterial::kTextureMapTypeMovie, p); }

Resource *GFXMeshInstance::GetOverriddenMap( uint32_t i, MapSlot e ) const
{
    const OverriddenParams *o = GetOverrides(i);
    // No reference is added for the caller, who must take one to keep the map beyond the next
    // change of the slot.
    return o ? MapOf(*o, e) : nullptr;
}

uint8_t GFXMeshInstance::GetOverriddenMapType( uint32_t i, MapSlot e ) const
{
    const OverriddenParams *o = GetOverrides(i);
    return o ? MapKind(const_cast<OverriddenParams &>(*o), e) : uint8_t(0);
}

// Turns the stored source into a texture by its kind. The time matters only for a texture clip;
// the other kinds ignore it.
GFXTexture *GFXMeshInstance::GetOverriddenMapTexture( uint32_t i, MapSlot e, float fTime ) const
{
    Resource *p = GetOverriddenMap(i, e);
    if (p == nullptr) return nullptr;
    switch (GetOverriddenMapType(i, e))
    {
    case GFXMaterial::kTextureMapTypeTexture:       return static_cast<GFXTexture *>(p);
    case GFXMaterial::kTextureMapTypeTextureClip:   return static_cast<GFXTextureClip *>(p)->GetTextureAtTime(fTime);
    case GFXMaterial::kTextureMapTypeRenderMap:     return static_cast<GFXRenderMap *>(p)->GetColorTexture();
    case GFXMaterial::kTextureMapTypePixelMap:      return static_cast<GFXPixelMap *>(p)->GetTexture();
    case GFXMaterial::kTextureMapTypeMovie:         return static_cast<MOVMovie *>(p)->GetTexture();
    default:                                        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Optimize and Copy

void GFXMeshInstance::Optimize( )
{
    // Without a mesh there are no subsets to compare with, so nothing is dropped.
    if (pMesh == nullptr) return;
    const uint32_t n = pMesh->GetSubsetCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        const GFXMaterial *m = GetMaterial(i);
        // Colour channels are needed only for pre-lighting by vertex colours, alpha only for
        // vertex alpha. A subset without a material needs neither, and so loses its buffers.
        const bool bColor    = m && m->IsPreLightingReceiver() && m->GetPreLightingType() == GFXMaterial::kPreLightingTypeVertexColors;
        const bool bAlpha    = m && m->UseVertexAlpha();
        const bool bLightMap = m && m->IsPreLightingReceiver() && m->GetPreLightingType() == GFXMaterial::kPreLightingTypeLightmap;

        const GFXVertexBuffer *pVB = pMesh->GetSubsetAt(i)->GetVB();
        if (const GFXVertexBuffer *pColors = GetColorVB(i))
        {
            // Colours pair with the subset's vertices by position, so a buffer with another count
            // cannot be used: 20 colours for 24 vertices are dropped, whatever the material.
            if (pVB && pVB->GetVertexCount() != pColors->GetVertexCount()) SetColorVB(i, nullptr);
            else if (!bColor)
            {
                if (!bAlpha) SetColorVB(i, nullptr);
                else         ClearColorVBColor(i);
            }
            else if (!bAlpha) ClearColorVBAlpha(i);
        }
        if (!bLightMap && GetLightMapVB(i)) SetLightMapVB(i, nullptr);
    }

    bool bAnyColor = false, bAnyLightMap = false;
    // Only subsets of the mesh are looked at. Buffers past the subset count do not keep an array
    // alive, and go with it when no real subset has one.
    for (uint32_t i = 0; i < n; ++i)
    {
        bAnyColor    = bAnyColor || HasColorVB(i);
        bAnyLightMap = bAnyLightMap || GetLightMapVB(i) != nullptr;
    }
    if (!bAnyColor) ClearColorVBs();
    if (!bAnyLightMap)
    {
        ClearLightMapVBs();
        SetLightMapTexture(nullptr);
    }
}

// The mesh and materials are shared with the source by reference, while colour and lightmap
// buffers are duplicated, so editing the copy's colours leaves the source alone. The target's own
// lightmap texture and overrides stay as they were.
bool GFXMeshInstance::Copy( const GFXMeshInstance *pSource )
{
    if (pSource == nullptr) return false;
    if (pSource == this) return true;
    const GFXMeshInstance &s = *pSource;

    iRenderOptions = s.iRenderOptions;
    iOpacity       = s.iOpacity;
    oLightMask     = s.oLightMask;
    oProjectorMask = s.oProjectorMask;
    // Gives this instance skinning data of its own, built from the mesh's skeleton; the source's
    // pose is not taken over.
    SetMesh(s.pMesh);

    // Different lengths mean a full rebuild. Equal lengths go through SetMaterial, which leaves
    // unchanged entries alone and adjusts the counts one by one.
    if (aMaterials.GetCount() != s.aMaterials.GetCount())
    {
        ClearMaterials();
        if (aMaterials.Reserve(s.aMaterials.GetCount()))
        {
            for (GFXMaterial *p : s.aMaterials)
            {
                if (p) p->AddRef();
                aMaterials.Add(p);
            }
            // The entries were added without CountMaterial, so the source's totals are taken over.
            // If Reserve fails, the zeros set by ClearMaterials remain and match the empty array.
            iDynShadowCasterCount   = s.iDynShadowCasterCount;
            iDynShadowReceiverCount = s.iDynShadowReceiverCount;
        }
    }
    else
    {
        for (uint32_t i = 0; i < s.aMaterials.GetCount(); ++i) SetMaterial(i, s.aMaterials[i]);
    }

    // Colour buffers: the colours of every vertex, in new buffers of the same shape
    ClearColorVBs();
    if (aColorVBs.Reserve(s.aColorVBs.GetCount()))
    {
        for (GFXVertexBuffer *pSrc : s.aColorVBs)
        {
            GFXVertexBuffer *pNew = nullptr;
            // When Create fails, whatever it returned is released and an empty entry is added
            // instead, so later buffers keep their subset index.
            if (pSrc && !GFXVertexBuffer::Create(pSrc->GetVertexFormat(), pSrc->GetUsage(), pSrc->GetDeviceFlags(), pSrc->GetVertexCount(), &pNew))
            {
                if (pNew) pNew->Release();
                pNew = nullptr;
            }
            if (pNew && pNew->GetVertexCount() > 0)
            {
                if (pSrc->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone))
                {
                    if (pNew->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
                    {
                        // Each buffer is asked for its own colour offset; the four bytes of one
                        // colour are then copied vertex by vertex.
                        const int8_t iSrc = pSrc->GetColorOffset(), iDst = pNew->GetColorOffset();
                        for (uint32_t k = 0; k < pNew->GetVertexCount(); ++k)
                            std::memcpy(pNew->GetLockedData(k) + iDst, pSrc->GetLockedData(k) + iSrc, 4);
                        pNew->Unlock();
                    }
                    pSrc->Unlock();
                }
            }
            aColorVBs.Add(pNew);
        }
        // ClearColorVBs has cleared the bit, so it is set again by hand. It may be on with only
        // empty entries, for which GetColorVB still gives null.
        if (!s.aColorVBs.IsEmpty()) iState |= kStateColorVBs;
    }

    // Lightmap buffers: whole copies
    ClearLightMapVBs();
    if (aLightMapVBs.Reserve(s.aLightMapVBs.GetCount()))
    {
        for (GFXVertexBuffer *pSrc : s.aLightMapVBs)
        {
            GFXVertexBuffer *pNew = nullptr;
            if (pSrc && !GFXVertexBuffer::Create(pSrc->GetVertexFormat(), pSrc->GetUsage(), pSrc->GetDeviceFlags(), pSrc->GetVertexCount(), &pNew))
            {
                if (pNew) pNew->Release();
                pNew = nullptr;
            }
            // An empty entry or a buffer without vertices has nothing to copy and is stored as it
            // is.
            if (pNew && pNew->GetVertexCount() > 0) pNew->CopyRange(pSrc, 0, 0, pSrc->GetVertexCount(), nullptr);
            aLightMapVBs.Add(pNew);
        }
        if (!s.aLightMapVBs.IsEmpty()) iState |= kStateLightMapVBs;
    }
    // True means that a source was given, not that everything was copied: a failed allocation
    // shows up only as missing materials or buffers.
    return true;
}

}} // namespace Corvane::EngineCore
