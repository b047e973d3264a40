/*
 * Holds one terrain cell's content and moves it between chunks, files and the order set by the
 * camera. Load and Save walk the same field order, so a change to one needs the matching change in
 * the other. The position lives in the attached object's transform, which is why code that places
 * or measures the chunk tests pObject first. Anchors stay relative to that position and become
 * global only while UpdateVegetationLayer computes the keys that VegetationAnchorSortFunc
 * compares.
 */
#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

TerrainChunk::TerrainChunk( )
    : oBoundingBox(Vector3(-16.0f), Vector3(16.0f))
{
}

bool TerrainChunk::Copy( const TerrainChunk &o )
{
    // Copying onto itself must stop here, because RemoveAll below would empty the very table being
    // read.
    if (&o == this) return true;
    iFlags = o.iFlags;
    if (pObject && o.pObject)
    {
        pObject->GetTransform().SetTranslation(o.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace), Transform::kGlobalSpace);
        pObject->GetTransform().Invalidate();
    }
    oBoundingBox = o.oBoundingBox;
    bool bOk = oGeometryMap.Copy(o.oGeometryMap);
    sAlbedoMapName = o.sAlbedoMapName;
    sNormalMapName = o.sNormalMapName;
    sLightMapName = o.sLightMapName;
    oVegetationInfos.RemoveAll();
    for (uint32_t k = 0; k < o.oVegetationInfos.GetCount(); ++k)
    {
        const uint32_t iKey = *o.oVegetationInfos.GetKeyAt(k);
        VegetationInfos *p = oVegetationInfos.AddEmpty(iKey) ? oVegetationInfos.Get(iKey) : nullptr;
        // A failed entry is skipped and the rest still copied, so false means a partial copy, not
        // an untouched chunk.
        if (p == nullptr) { bOk = false; continue; }
        p->aAnchors = o.oVegetationInfos.GetAt(k)->aAnchors;
        // The array assignment gives no result that is tested here; a differing count reveals a
        // copy that fell short.
        if (p->aAnchors.GetCount() != o.oVegetationInfos.GetAt(k)->aAnchors.GetCount()) bOk = false;
    }
    return bOk;
}

bool TerrainChunk::SetMesh( GFXMesh *pMesh )
{
    ObjectShapeAttributes *pShape = pObject ? pObject->GetShapeAttributes() : nullptr;
    if (pShape == nullptr || !pShape->CreateMeshInstance(pMesh)) return false;
    ResourceFactory *pFactory = Resource::GetFactory();
    GFXMaterial *pMaterial = pFactory ? static_cast<GFXMaterial *>(pFactory->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    // The mesh instance is already in place, so a missing material still counts as success.
    if (pMaterial == nullptr) return true;
    pMaterial->SetDynLightingShadowCaster(true);
    pMaterial->SetDynLightingShadowReceiver(true);
    pObject->Update(true);
    pShape->GetMeshInstance()->SetMaterial(0, pMaterial);
    pMaterial->Release();
    return true;
}

namespace {

constexpr uint32_t kModifiedFlags = TerrainChunk::kFlagGeometryModified | TerrainChunk::kFlagAlbedoMapModified
                                  | TerrainChunk::kFlagNormalMapModified | TerrainChunk::kFlagLightMapModified;

} // namespace

// There is no rollback: on false, the fields read so far keep their new values.
bool TerrainChunk::Load( File &f, uint8_t v )
{
    Vector3 vPosition;
    f >> iFlags >> vPosition >> oBoundingBox.min >> oBoundingBox.max;
    if (f.HasReadError()) return false;
    // Save writes the flags as they stand, so the modified bits (together 0x1E) are dropped here:
    // a stored 0x13 loads as 0x01.
    iFlags &= ~kModifiedFlags;
    if (pObject)
    {
        pObject->GetTransform().SetTranslation(vPosition, Transform::kGlobalSpace);
        pObject->GetTransform().Invalidate();
    }
    if (!oGeometryMap.Load(f)) return false;
    if (!f.GetBoundedString(sAlbedoMapName) || !f.GetBoundedString(sNormalMapName)) return false;
    if (v > 17 && !f.GetBoundedString(sLightMapName)) return false;

    // Anchor: position, nine basis bytes, then the colour (older files: five bytes, the second unused)
    const uint32_t iAnchorBytes = v >= 30 ? 25 : 26;
    uint32_t nInfos = 0;
    f >> nInfos;
    // Each entry needs at least 8 bytes, its key and its anchor count. The product is 64-bit
    // because 0x20000000 * 8 would wrap to 0 in 32 bits and pass.
    if (f.HasReadError() || uint64_t(nInfos) * 8 > f.GetReadBytesLeft()) return false;
    for (uint32_t k = 0; k < nInfos; ++k)
    {
        uint32_t iKey = 0, nAnchors = 0;
        f >> iKey >> nAnchors;
        if (f.HasReadError() || uint64_t(nAnchors) * iAnchorBytes > f.GetReadBytesLeft()) return false;
        // A key that occurs twice in the record is accepted, and its anchors are appended to the
        // existing entry.
        if (!oVegetationInfos.Contains(iKey) && !oVegetationInfos.AddEmpty(iKey)) return false;
        auto &a = oVegetationInfos.Get(iKey)->aAnchors;
        // Room for the whole batch is secured up front, so the Add calls below go unchecked.
        if (!a.Reserve(a.GetCount() + nAnchors)) return false;
        for (uint32_t j = 0; j < nAnchors; ++j)
        {
            EntityAnchor o;
            f >> o.vPosition;
            for (int8_t *p : { o.aRight, o.aUp, o.aFront }) f >> p[0] >> p[1] >> p[2];
            uint8_t aColor[4] = { 0, 0, 0, 0 };
            if (v < 30) { uint8_t iUnused = 0; f >> aColor[0] >> iUnused >> aColor[1] >> aColor[2] >> aColor[3]; }
            else f >> aColor[0] >> aColor[1] >> aColor[2] >> aColor[3];
            // The first byte read lands in the lowest bits: 10 20 30 FF in hex becomes 0xFF302010.
            o.oColor.SetR8G8B8A8(uint32_t(aColor[0]) | uint32_t(aColor[1]) << 8 | uint32_t(aColor[2]) << 16 | uint32_t(aColor[3]) << 24);
            a.Add(o);
        }
    }
    // Reads inside the anchor loop are not tested one by one; this catches any that failed.
    return !f.HasReadError();
}

// No version is consulted: the light map name is always written and the colour has no filler byte,
// which is the layout Load expects for v of 30 and up.
void TerrainChunk::Save( File &f )
{
    const Vector3 vPosition = pObject ? pObject->GetTransform().GetTranslation(Transform::kGlobalSpace) : Vector3(0.0f);
    f << iFlags << vPosition << oBoundingBox.min << oBoundingBox.max;
    oGeometryMap.Save(f);
    f << sAlbedoMapName << sNormalMapName << sLightMapName;
    f << oVegetationInfos.GetCount();
    for (uint32_t k = 0; k < oVegetationInfos.GetCount(); ++k)
    {
        const auto &a = oVegetationInfos.GetAt(k)->aAnchors;
        f << *oVegetationInfos.GetKeyAt(k) << a.GetCount();
        for (const EntityAnchor &o : a)
        {
            f << o.vPosition;
            for (const int8_t *p : { o.aRight, o.aUp, o.aFront }) f << p[0] << p[1] << p[2];
            f << o.oColor;
        }
    }
}

// Vegetation sorting

bool TerrainChunk::VegetationAnchorSortFunc( const EntityAnchor &a, const EntityAnchor &b )
{
    // A key that is not a number (a hostile position) counts as nearest so the order stays strict
    const float ka = std::isnan(a.fSortKey) ? -INFINITY : a.fSortKey;
    const float kb = std::isnan(b.fSortKey) ? -INFINITY : b.fSortKey;
    // Strictly greater, so equal keys compare false both ways, as std::stable_sort requires.
    return ka > kb;
}

// Here k is a position in the table, not a layer key.
void TerrainChunk::UpdateVegetationLayer( const Vector3 &C, uint32_t k )
{
    VegetationInfos *e = k < oVegetationInfos.GetCount() ? oVegetationInfos.GetAt(k) : nullptr;
    if (pObject == nullptr || e == nullptr) return;
    const Vector3 P = pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const Vector3 vMin(oBoundingBox.min.x, 0.0f, oBoundingBox.min.z), vMax(oBoundingBox.max.x, 0.0f, oBoundingBox.max.z);
    // Squared diagonal of the box seen from above; the default box gives 32 * 32 + 32 * 32 = 2048,
    // about 45 units.
    const float fDiag2 = (vMax - vMin).SqrLength();
    const Vector3 &R = e->vReferencePoint;
    const float fMoved2 = (C.x - R.x) * (C.x - R.x) + (C.z - R.z) * (C.z - R.z);
    bool bSort;
    // A new entry's reference point is also zero, so a camera exactly there would show no
    // movement; it sorts on every call instead.
    if (C.x == 0.0f && C.y == 0.0f && C.z == 0.0f)
        bSort = true;
    else if (Vector3(C.x - P.x, -P.y, C.z - P.z).SqrLength() < fDiag2)     // near the chunk: any move
        bSort = fMoved2 > 0.0001f;
    else                                                            // far: a turn round it or a long move
    {
        const Vector3 a = Vector3(C.x - P.x, 0.0f, C.z - P.z).Normalized();
        const Vector3 b = Vector3(R.x - P.x, 0.0f, R.z - P.z).Normalized();
        // A dot product under 0.9 is a turn of more than about 26 degrees. With the default box
        // and the chunk at the origin, going from (60, 0, 0) to (48, 0, 36) gives 0.8 and sorts,
        // though the squared move of 1440 is below 2048.
        bSort = a.DotProduct(b) < 0.9f || fMoved2 > fDiag2;
    }
    if (!bSort) return;
    for (EntityAnchor &o : e->aAnchors) o.fSortKey = C.SqrDistTo(o.vPosition + P);
    // Stable: equal keys keep their order, so the same frames give the same draws
    std::stable_sort(e->aAnchors.begin(), e->aAnchors.end(), VegetationAnchorSortFunc);
    // Stored only after a sort, so small skipped moves add up until they cross a threshold.
    e->vReferencePoint = C;
}

}} // namespace Corvane::EngineCore
