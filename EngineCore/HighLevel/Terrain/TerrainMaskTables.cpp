/*
 * Keeps a list of chunk indexes and a table of masks in step, so that a listed chunk has its mask
 * under the same key. Loading adds entries through AddAffectedChunk, and removing a chunk from the
 * terrain renumbers both containers, with ReKey moving the masks.
 */
#include "EngineCore/HighLevel/Terrain/TerrainMaskTables.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool TerrainMaskTables::CopyAffectedChunks( ChunkList &aTo, MaskTable &oTo, const ChunkList &aFrom, const MaskTable &oFrom )
{
    if (&aTo == &aFrom) return true;
    aTo.Copy(aFrom);
    oTo.RemoveAll();
    // A list that came out short is noticed by its count. The mask loop carries on after a
    // failure, so as much as possible is copied before false is returned.
    bool bOk = aTo.GetCount() == aFrom.GetCount();
    for (uint32_t k = 0; k < oFrom.GetCount(); ++k)
    {
        const uint32_t iKey = *oFrom.GetKeyAt(k);
        TerrainMaskMap *p = oTo.AddEmpty(iKey) ? oTo.Get(iKey) : nullptr;
        if (p == nullptr || !p->Copy(*oFrom.GetAt(k))) bOk = false;
    }
    return bOk;
}

bool TerrainMaskTables::AddAffectedChunk( ChunkList &a, MaskTable &o, uint32_t iChunk )
{
    if (a.Contains(iChunk)) return true;
    if (a.Add(iChunk) == ChunkList::kInvalidIndex) return false;
    if (o.Contains(iChunk) || o.AddEmpty(iChunk)) return true;
    // Without a mask slot the index is taken back off the list, so a failed call leaves the list
    // as it was.
    a.RemoveLast();
    return false;
}

void TerrainMaskTables::RemoveAffectedChunk( ChunkList &a, MaskTable &o, uint32_t iChunk )
{
    a.Remove(iChunk);
    o.Remove(iChunk);
}

void TerrainMaskTables::ShiftOutChunk( ChunkList &a, uint32_t iChunk )
{
    a.Remove(iChunk);
    // Removing chunk 3 from 1, 3, 5, 7 leaves 1, 4, 6.
    for (uint32_t &i : a)
        if (i > iChunk) --i;
}

void TerrainMaskTables::ShiftOutChunk( ChunkList &a, MaskTable &o, uint32_t iChunk )
{
    ShiftOutChunk(a, iChunk);
    // The departing mask must go before the loop, because it frees the key that chunk iChunk + 1
    // moves into.
    o.Remove(iChunk);
    // Keys ascend, so each moves into the slot its predecessor just left
    for (uint32_t k = 0; k < o.GetCount(); ++k)
    {
        const uint32_t iKey = *o.GetKeyAt(k);
        if (iKey > iChunk) ReKey(o, iKey, iKey - 1);
    }
}

bool TerrainMaskTables::LoadAffectedChunks( File &f, ChunkList &a, MaskTable &o, bool bMasks, uint32_t nChunks, uint32_t &iDropped )
{
    uint16_t n = 0;
    f >> n;
    // The smallest entry is a 16-bit index, plus one size byte when masks are stored, so an
    // impossible count is refused before the loop starts.
    if (f.HasReadError() || uint32_t(n) * (bMasks ? 3u : 2u) > f.GetReadBytesLeft()) return false;
    for (uint32_t k = 0; k < n; ++k)
    {
        uint16_t iChunk = 0;
        TerrainMaskMap oMask;
        f >> iChunk;
        // The mask is read before the index is judged, so a dropped chunk's bytes are still
        // consumed and the next entry starts in the right place.
        if (f.HasReadError() || (bMasks && !oMask.Load(f))) return false;
        if (iChunk >= nChunks) { ++iDropped; continue; }
        if (!AddAffectedChunk(a, o, iChunk)) return false;
        // An index that occurs twice stays listed once and takes the later mask. Without stored
        // masks, oMask is empty and the chunk gets full weight.
        if (!o.Get(iChunk)->Copy(oMask)) return false;
    }
    return true;
}

void TerrainMaskTables::SaveAffectedChunks( File &f, const ChunkList &a, MaskTable &o )
{
    f << uint16_t(a.GetCount());
    for (uint32_t iChunk : a)
    {
        f << uint16_t(iChunk);
        TerrainMaskMap *p = o.Get(iChunk);
        if (p) p->Save(f);
        else f << uint8_t(0);
    }
}

}} // namespace Corvane::EngineCore
