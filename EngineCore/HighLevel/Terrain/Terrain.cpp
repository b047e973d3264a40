#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Memory.h"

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

}} // namespace Corvane::EngineCore
