// Material and vegetation layers of the terrain and the vegetation anchors of its chunks. Every
// operation keeps the two sides of a layer's influence in step: the layer's affected chunks with
// their masks, and the layer's key in each affected chunk's table.

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// What material and vegetation layers share, given the chunk table that holds the layer keys
template<class Layer, class Table>
void RemoveLayerAt( Array<TerrainChunk, kMemTerrain> &aChunks, Array<Layer, kMemTerrain> &aLayers, Table TerrainChunk::*pTable, uint32_t i )
{
    // An index past the end changes nothing. The steps below still read the record's
    // aAffectedChunks, so the record itself has to be the last thing to go.
    if (i >= aLayers.GetCount()) return;
    // Key i must leave the chunk tables before the loop further down, because that loop moves key
    // i + 1 into the same slot.
    for (uint32_t iChunk : aLayers[i].aAffectedChunks)
        if (iChunk < aChunks.GetCount()) (aChunks[iChunk].*pTable).Remove(i);
    // Each later layer's chunks move their entry down one key, into the slot just left
    for (uint32_t j = i + 1; j < aLayers.GetCount(); ++j)
        for (uint32_t iChunk : aLayers[j].aAffectedChunks)
            if (iChunk < aChunks.GetCount()) TerrainMaskTables::ReKey(aChunks[iChunk].*pTable, j, j - 1);
    // With four layers and i = 1, key 1 is dropped, then key 2 becomes 1 and key 3 becomes 2.
    // Going upwards means each target key has just been vacated. Removing the record now shifts
    // the array by the same one place, so keys and array indexes agree again.
    aLayers.RemoveAt(i);
}

// Finds the tables to empty through the layers' own chunk lists, so it relies on each key in a
// chunk having its chunk listed by that layer. A chunk listed by several layers is simply emptied
// more than once.
template<class Layer, class Table>
void RemoveAllLayers( Array<TerrainChunk, kMemTerrain> &aChunks, Array<Layer, kMemTerrain> &aLayers, Table TerrainChunk::*pTable )
{
    for (const Layer &l : aLayers)
        for (uint32_t iChunk : l.aAffectedChunks)
            if (iChunk < aChunks.GetCount()) (aChunks[iChunk].*pTable).RemoveAll();
    // The lists inside the records drive the loop above, so the records can only be dropped after
    // it.
    aLayers.RemoveAll();
}

// Every chunk's entry of a moves to b and back; then the records trade places
template<class Layer, class Table>
void SwapLayers( Array<TerrainChunk, kMemTerrain> &aChunks, Array<Layer, kMemTerrain> &aLayers, Table TerrainChunk::*pTable, uint32_t a, uint32_t b )
{
    // Equal indexes would change nothing, and a bad index leaves both the tables and the records
    // as they were.
    if (a == b || a >= aLayers.GetCount() || b >= aLayers.GetCount()) return;
    // Walks all chunks instead of the two layers' lists: a chunk influenced by both would appear
    // in both lists, and a second exchange would undo the first.
    for (TerrainChunk &c : aChunks)
    {
        Table &t = c.*pTable;
        // Both answers are taken before anything moves. After a has been re-keyed to b, a fresh
        // test for b would find the entry that was just moved.
        const bool bA = t.Contains(a), bB = t.Contains(b);
        if (bA && bB)
        {
            // The two entries trade their raw bytes, so no constructor, destructor or assignment
            // runs and whatever buffers they hold change hands without a copy. This holds only
            // while the entry type keeps no pointer into itself.
            auto *pA = t.Get(a), *pB = t.Get(b);
            typedef std::remove_pointer_t<decltype(pA)> V;
            alignas(V) unsigned char aTmp[sizeof(V)];
            std::memcpy(aTmp, static_cast<const void *>(pA), sizeof(V));
            std::memcpy(static_cast<void *>(pA), static_cast<const void *>(pB), sizeof(V));
            std::memcpy(static_cast<void *>(pB), aTmp, sizeof(V));
        }
        else if (bA) TerrainMaskTables::ReKey(t, a, b);
        else if (bB) TerrainMaskTables::ReKey(t, b, a);
    }
    // The records carry their affected chunks and masks along, which is why only the keys in the
    // chunk tables needed work above.
    aLayers.Swap(a, b);
}

// Writes the chunk's key first and the layer's list second, and returns true only when both are in
// place. On false neither side keeps a new influence.
template<class Layer, class Table>
bool AddInfluence( Array<TerrainChunk, kMemTerrain> &aChunks, Array<Layer, kMemTerrain> &aLayers, Table TerrainChunk::*pTable, uint32_t iChunk, uint32_t iLayer )
{
    // The layer is checked too: a key without its layer would name nothing
    if (iChunk >= aChunks.GetCount() || iLayer >= aLayers.GetCount()) return false;
    Table &t = aChunks[iChunk].*pTable;
    // If the table does not take the key, the layer's list has not been touched yet and there is
    // nothing to undo.
    if (!t.AddEmpty(iLayer)) return false;
    Layer &l = aLayers[iLayer];
    if (!TerrainMaskTables::AddAffectedChunk(l.aAffectedChunks, l.oMasks, iChunk))
    {
        // Takes back the key added above; otherwise the chunk would name a layer that does not
        // list the chunk, and the removals that follow the lists would miss it.
        t.Remove(iLayer);
        return false;
    }
    return true;
}

// Counterpart of AddInfluence: the key leaves the chunk's table, and the chunk leaves the layer's
// list together with its mask.
template<class Layer, class Table>
void RemoveInfluence( Array<TerrainChunk, kMemTerrain> &aChunks, Array<Layer, kMemTerrain> &aLayers, Table TerrainChunk::*pTable, uint32_t iChunk, uint32_t iLayer )
{
    if (iChunk >= aChunks.GetCount() || iLayer >= aLayers.GetCount()) return;
    (aChunks[iChunk].*pTable).Remove(iLayer);
    TerrainMaskTables::RemoveAffectedChunk(aLayers[iLayer].aAffectedChunks, aLayers[iLayer].oMasks, iChunk);
}

Vector3 Unpack( const int8_t a[3] )
{
    // Maps 127 to 1 and -127 to -1. Packing truncates, so a component of 0.5 is stored as 63 and
    // comes back as about 0.496; basis vectors read back are therefore only close to unit length.
    return Vector3(float(a[0]) / 127.0f, float(a[1]) / 127.0f, float(a[2]) / 127.0f);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Material layers

bool Terrain::AddMaterialLayer( uint32_t &iIndex )
{
    return AppendRecord(aMaterialLayers, iIndex);
}

// The member pointer selects which chunk table is edited. Material keys live in oMaterialInfos and
// vegetation keys in oVegetationInfos, so equal indexes of the two kinds do not collide.
void Terrain::RemoveMaterialLayerAt( uint32_t i )                   { RemoveLayerAt(aChunks, aMaterialLayers, &Chunk::oMaterialInfos, i); }
void Terrain::RemoveAllMaterialLayers( )                            { RemoveAllLayers(aChunks, aMaterialLayers, &Chunk::oMaterialInfos); }
void Terrain::SwapMaterialLayers( uint32_t a, uint32_t b )          { SwapLayers(aChunks, aMaterialLayers, &Chunk::oMaterialInfos, a, b); }
bool Terrain::AddChunkMaterialLayerInfluence( uint32_t iChunk, uint32_t iLayer )    { return AddInfluence(aChunks, aMaterialLayers, &Chunk::oMaterialInfos, iChunk, iLayer); }
void Terrain::RemoveChunkMaterialLayerInfluence( uint32_t iChunk, uint32_t iLayer ) { RemoveInfluence(aChunks, aMaterialLayers, &Chunk::oMaterialInfos, iChunk, iLayer); }

void Terrain::SetMaterialLayerHeightRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness )
{
    // A null layer makes the call a no-op. The four values are stored as passed, without ordering
    // or clamping them.
    if (TerrainMaterialLayer *p = MaterialLayer(i))
    {
        p->fHeightMin = fMin;
        p->fHeightMax = fMax;
        p->fHeightMinSoftness = fMinSoftness;
        p->fHeightMaxSoftness = fMaxSoftness;
    }
}

void Terrain::SetMaterialLayerSlopeRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness )
{
    if (TerrainMaterialLayer *p = MaterialLayer(i))
    {
        p->fSlopeMin = fMin;
        p->fSlopeMax = fMax;
        p->fSlopeMinSoftness = fMinSoftness;
        p->fSlopeMaxSoftness = fMaxSoftness;
    }
}

// ------------------------------------------------------------------------------------------------
// Vegetation layers

bool Terrain::AddVegetationLayer( uint32_t &iIndex )
{
    return AppendRecord(aVegetationLayers, iIndex);
}

// A chunk's anchors sit inside its entry for the layer, so removing the layer takes them away too,
// while later layers keep theirs under the lowered key.
void Terrain::RemoveVegetationLayerAt( uint32_t i )                 { RemoveLayerAt(aChunks, aVegetationLayers, &Chunk::oVegetationInfos, i); }
void Terrain::RemoveAllVegetationLayers( )                          { RemoveAllLayers(aChunks, aVegetationLayers, &Chunk::oVegetationInfos); }
void Terrain::SwapVegetationLayers( uint32_t a, uint32_t b )        { SwapLayers(aChunks, aVegetationLayers, &Chunk::oVegetationInfos, a, b); }
bool Terrain::AddChunkVegetationLayerInfluence( uint32_t iChunk, uint32_t iLayer )    { return AddInfluence(aChunks, aVegetationLayers, &Chunk::oVegetationInfos, iChunk, iLayer); }
void Terrain::RemoveChunkVegetationLayerInfluence( uint32_t iChunk, uint32_t iLayer ) { RemoveInfluence(aChunks, aVegetationLayers, &Chunk::oVegetationInfos, iChunk, iLayer); }

void Terrain::SetVegetationLayerGrassSlopeRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness )
{
    // Stored as passed, as with the material ranges, and ignored when there is no such layer.
    if (TerrainVegetationLayer *p = VegetationLayer(i))
    {
        p->fGrassSlopeMin = fMin;
        p->fGrassSlopeMax = fMax;
        p->fGrassSlopeMinSoftness = fMinSoftness;
        p->fGrassSlopeMaxSoftness = fMaxSoftness;
    }
}

void Terrain::SetVegetationLayerGrassHeightRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness )
{
    if (TerrainVegetationLayer *p = VegetationLayer(i))
    {
        p->fGrassHeightMin = fMin;
        p->fGrassHeightMax = fMax;
        p->fGrassHeightMinSoftness = fMinSoftness;
        p->fGrassHeightMaxSoftness = fMaxSoftness;
    }
}

// ------------------------------------------------------------------------------------------------
// Vegetation anchors

void Terrain::ClearChunkVegetationAnchorList( uint32_t iChunk, uint32_t iLayer )
{
    if (iChunk >= aChunks.GetCount()) return;
    // Empties the anchors only. The chunk keeps its entry, so the layer still influences it and
    // new anchors can be added straight away.
    if (Chunk::VegetationInfos *p = aChunks[iChunk].oVegetationInfos.Get(iLayer)) p->aAnchors.RemoveAll();
}

bool Terrain::AddChunkVegetationAnchor( uint32_t iChunk, uint32_t iLayer, const Vector3 &vPosition, const Vector3 &vRight, const Vector3 &vUp,
                                        const Vector3 &vFront, float fScale, const GFXColor &oColor )
{
    if (iChunk >= aChunks.GetCount()) return false;
    Chunk::VegetationInfos *p = aChunks[iChunk].oVegetationInfos.Get(iLayer);
    // The entry comes from AddChunkVegetationLayerInfluence, so that call has to succeed before
    // the chunk can take anchors for this layer.
    if (p == nullptr) return false;
    Chunk::EntityAnchor a;
    // Relative to the chunk object's translation, which the frame update adds back to get the
    // world position.
    a.vPosition = vPosition;
    // Components x 127 truncated, kept within a signed byte
    TerrainGeometryMap::PackNormal(vRight, a.aRight);
    TerrainGeometryMap::PackNormal(vUp, a.aUp);
    TerrainGeometryMap::PackNormal(vFront, a.aFront);
    a.oColor = oColor;
    // The alpha byte carries the scale, so the alpha passed in oColor is lost. Scales above 1 are
    // capped: 1.7 is stored as 1.
    a.oColor.SetAF(std::min(fScale, 1.0f));
    return p->aAnchors.Add(a) != Array<Chunk::EntityAnchor, kMemTerrain>::kInvalidIndex;
}

uint32_t Terrain::GetChunkVegetationAnchorCount( uint32_t iChunk, uint32_t iLayer ) const
{
    // A chunk or layer that is not there counts as zero anchors, so a loop over the count needs no
    // check of its own.
    const Chunk::VegetationInfos *p = iChunk < aChunks.GetCount() ? aChunks[iChunk].oVegetationInfos.Get(iLayer) : nullptr;
    return p ? p->aAnchors.GetCount() : 0;
}

// Shared lookup of the getters below, with null for a bad chunk, layer or anchor index. The
// pointer aims into the anchor array, so it must not be kept while anchors are added or removed.
const TerrainChunkEntityAnchor *Terrain::Anchor( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::VegetationInfos *p = iChunk < aChunks.GetCount() ? aChunks[iChunk].oVegetationInfos.Get(iLayer) : nullptr;
    return p && k < p->aAnchors.GetCount() ? &p->aAnchors[k] : nullptr;
}

Vector3 Terrain::GetChunkVegetationAnchorPosition( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    // A missing anchor gives the zero vector, which is also a valid position; compare k with the
    // count to tell the two apart.
    return a ? a->vPosition : Vector3(0.0f);
}

Vector3 Terrain::GetChunkVegetationAnchorBasisRight( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    return a ? Unpack(a->aRight) : Vector3(0.0f);
}

Vector3 Terrain::GetChunkVegetationAnchorBasisUp( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    return a ? Unpack(a->aUp) : Vector3(0.0f);
}

Vector3 Terrain::GetChunkVegetationAnchorBasisFront( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    return a ? Unpack(a->aFront) : Vector3(0.0f);
}

float Terrain::GetChunkVegetationAnchorScale( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    // The low byte is the alpha, where the scale was stored in steps of 1/255. A scale of 0.5
    // becomes 127 and reads back as about 0.498.
    return a ? float(a->oColor.GetR8G8B8A8() & 0xFF) / 255.0f : 0.0f;
}

GFXColor Terrain::GetChunkVegetationAnchorColor( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const
{
    const Chunk::EntityAnchor *a = Anchor(iChunk, iLayer, k);
    GFXColor c;
    // The alpha of the returned colour is the anchor's scale, not an opacity.
    c.SetR8G8B8A8(a ? a->oColor.GetR8G8B8A8() : 0);
    return c;
}

}} // namespace Corvane::EngineCore
