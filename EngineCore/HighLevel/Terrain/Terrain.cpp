#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

Terrain::~Terrain( )
{
    RemoveAllChunks();
}

bool Terrain::Copy( const Terrain *pSource )
{
    if (pSource == this) return true;
    RemoveAllChunks();
    if (pSource == nullptr) return false;
    bCollider = pSource->bCollider;
    for (const Chunk &c : pSource->aChunks)
    {
        const TerrainGeometryMap *pMap = c.pGeometryMap;
        if (!AddChunk(c.oBoundingBox, c.pObject, pMap ? pMap->GetSize() : 0, nullptr)) return false;
        if (pMap && !aChunks[aChunks.GetCount() - 1].pGeometryMap->Copy(*pMap)) return false;
    }
    return true;
}

bool Terrain::AddChunk( const Box &oBox, Object *pObject, uint8_t iMapSize, const float *pHeights )
{
    Chunk c;
    c.oBoundingBox = oBox;
    c.pGeometryMap = Memory::New<TerrainGeometryMap>();
    if (c.pGeometryMap == nullptr) return false;
    if (pHeights && !c.pGeometryMap->SetHeights(iMapSize, pHeights))
    {
        Memory::Delete(c.pGeometryMap);
        return false;
    }
    c.pObject = pObject;
    if (aChunks.Add(c) == Array<Chunk, kMemTerrain>::kInvalidIndex)
    {
        Memory::Delete(c.pGeometryMap);
        return false;
    }
    if (pObject) pObject->AddRef();
    return true;
}

void Terrain::RemoveAllChunks( )
{
    for (Chunk &c : aChunks)
    {
        Memory::Delete(c.pGeometryMap);
        if (c.pObject) c.pObject->Release();
    }
    aChunks.RemoveAll();
}

Box Terrain::GetChunkBoundingBoxAt( uint32_t i ) const
{
    return i < aChunks.GetCount() ? aChunks[i].oBoundingBox : Box(Vector3(0.0f), Vector3(0.0f));
}

Box Terrain::GetBoundingBox( ) const
{
    if (aChunks.IsEmpty()) return Box(Vector3(0.0f), Vector3(0.0f));
    Box o = aChunks[0].oBoundingBox;
    for (uint32_t i = 1; i < aChunks.GetCount(); ++i) o.AddBox(aChunks[i].oBoundingBox);
    return o;
}

bool Terrain::GetHeightAndNormal( float x, float z, float &fHeight, Vector3 &vNormal ) const
{
    const Box oAll = GetBoundingBox();
    if (aChunks.IsEmpty() || !(x >= oAll.min.x && x <= oAll.max.x && z >= oAll.min.z && z <= oAll.max.z)) return false;
    for (const Chunk &c : aChunks)
    {
        const Box &b = c.oBoundingBox;
        if (!(x >= b.min.x && x <= b.max.x && z >= b.min.z && z <= b.max.z)) continue;
        const float fBase = c.pObject ? c.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace).y : 0.0f;
        const uint32_t N = c.pGeometryMap ? c.pGeometryMap->GetSize() : 0;
        const float fWidth = b.max.x - b.min.x, fDepth = b.max.z - b.min.z;
        if (N < 2 || !(fWidth > 0.0f) || !(fDepth > 0.0f))
        {
            fHeight = fBase + (N == 1 ? c.pGeometryMap->GetHeight(0, 0) : 0.0f);
            vNormal = Vector3(0.0f, 1.0f, 0.0f);
            return true;
        }
        // Cell and position inside it, the last cell taking the far edges
        const float fStepX = fWidth / float(N - 1), fStepZ = fDepth / float(N - 1);
        const float u = (x - b.min.x) / fStepX, v = (z - b.min.z) / fStepZ;
        const uint32_t a = std::min<uint32_t>(uint32_t(u), N - 2), k = std::min<uint32_t>(uint32_t(v), N - 2);
        const float fu = u - float(a), fv = v - float(k);
        const TerrainGeometryMap &m = *c.pGeometryMap;
        const float h00 = m.GetHeight(uint8_t(a), uint8_t(k)),     h10 = m.GetHeight(uint8_t(a + 1), uint8_t(k));
        const float h01 = m.GetHeight(uint8_t(a), uint8_t(k + 1)), h11 = m.GetHeight(uint8_t(a + 1), uint8_t(k + 1));
        const float h0 = h00 + (h10 - h00) * fu, h1 = h01 + (h11 - h01) * fu;
        fHeight = fBase + h0 + (h1 - h0) * fv;
        // Slopes along x and z at the point give the normal
        const float fSlopeX = ((h10 - h00) + ((h11 - h01) - (h10 - h00)) * fv) / fStepX;
        const float fSlopeZ = (h1 - h0) / fStepZ;
        vNormal = Vector3(-fSlopeX, 1.0f, -fSlopeZ).Normalized();
        return true;
    }
    return false;
}

}} // namespace Corvane::EngineCore
