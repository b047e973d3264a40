#pragma once
// What material layers, vegetation layers and geometry modifiers share: a list of affected chunk
// indexes beside a table of masks keyed by the same indexes, one mask per affected chunk.

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Corvane { namespace EngineCore {

class File;

struct TerrainMaskTables
{
    typedef Array<uint32_t, kMemTerrain>                    ChunkList;
    typedef IntegerHashTable<TerrainMaskMap, kMemTerrain>   MaskTable;

    // The other's list and a copy of each of its masks replace ours; false out of memory
    static bool CopyAffectedChunks  ( ChunkList &aTo, MaskTable &oTo, const ChunkList &aFrom, const MaskTable &oFrom );
    // The chunk with an empty mask when absent; false when it could not be stored whole
    static bool AddAffectedChunk    ( ChunkList &a, MaskTable &o, uint32_t iChunk );
    static void RemoveAffectedChunk ( ChunkList &a, MaskTable &o, uint32_t iChunk );
    // Chunk iChunk left the terrain: it leaves the list and the masks, later chunks move down one
    static void ShiftOutChunk       ( ChunkList &a, MaskTable &o, uint32_t iChunk );
    static void ShiftOutChunk       ( ChunkList &a, uint32_t iChunk );
    // File records: uint16 count, then per chunk a uint16 index and, with bMasks, its mask record.
    // Load is false when the record is cut short; indexes not below nChunks are counted in
    // iDropped and left out.
    static bool LoadAffectedChunks  ( File &f, ChunkList &a, MaskTable &o, bool bMasks, uint32_t nChunks, uint32_t &iDropped );
    static void SaveAffectedChunks  ( File &f, const ChunkList &a, MaskTable &o );
    // A keyed entry moves to another key (absent target); false when the target cannot be stored
    template<class Table> static bool ReKey( Table &o, uint32_t iFrom, uint32_t iTo );
};

// Values move as bytes (their types are relocatable), so nothing is copied and nothing can be lost
// to a failed copy once the new slot exists.
template<class Table> bool TerrainMaskTables::ReKey( Table &o, uint32_t iFrom, uint32_t iTo )
{
    if (iFrom == iTo || !o.Contains(iFrom)) return true;
    if (!o.AddEmpty(iTo)) return false;
    auto *pFrom = o.Get(iFrom), *pTo = o.Get(iTo);
    typedef std::remove_pointer_t<decltype(pFrom)> V;
    static_assert(IsRelocatable<V>::value, "entries move as bytes");
    alignas(V) unsigned char aTmp[sizeof(V)];
    std::memcpy(aTmp, static_cast<const void *>(pFrom), sizeof(V));
    std::memcpy(static_cast<void *>(pFrom), static_cast<const void *>(pTo), sizeof(V));
    std::memcpy(static_cast<void *>(pTo), aTmp, sizeof(V));
    o.Remove(iFrom);                                                // destroys the empty value
    return true;
}

}} // namespace Corvane::EngineCore
