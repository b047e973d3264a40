#include "EngineCore/HighLevel/Object/ObjectKeyTable.h"

#include <cstdlib>
#include <cstring>

namespace Corvane { namespace EngineCore {

ObjectKeyTable::Entry  *ObjectKeyTable::pEntries    = nullptr;
uint32_t                ObjectKeyTable::iCapacity   = 0;
uint32_t                ObjectKeyTable::iCount      = 0;
uint32_t                ObjectKeyTable::iNextKey    = 1;

uint32_t ObjectKeyTable::IndexOf( uint32_t iKey )
{
    if (iKey == 0 || iCapacity == 0) return iCapacity;
    const uint32_t iMask = iCapacity - 1;
    for (uint32_t i = HomeOf(iKey, iMask); ; i = (i + 1) & iMask)
    {
        if (pEntries[i].iKey == iKey) return i;
        if (pEntries[i].iKey == 0) return iCapacity;
    }
}

bool ObjectKeyTable::Grow( )
{
    // Kept at most half full, so probes stay short and an empty slot always ends a search.
    const uint32_t iNewCapacity = iCapacity ? iCapacity * 2 : 1024;
    if (iNewCapacity < iCapacity) return false;
    // Line-aligned, so that a line of slots is one cache line
    static_assert(sizeof(Entry) * kLineKeys == 64, "a line of slots fills one 64-byte line");
    const size_t iBytes = size_t(iNewCapacity) * sizeof(Entry);
    Entry *pNew = static_cast<Entry *>(std::aligned_alloc(kLineKeys * sizeof(Entry), iBytes));
    if (pNew == nullptr) return false;
    std::memset(static_cast<void *>(pNew), 0, iBytes);
    const uint32_t iMask = iNewCapacity - 1;
    for (uint32_t i = 0; i < iCapacity; ++i)
    {
        if (pEntries[i].iKey == 0) continue;
        uint32_t j = HomeOf(pEntries[i].iKey, iMask);
        while (pNew[j].iKey != 0) j = (j + 1) & iMask;
        pNew[j] = pEntries[i];
    }
    std::free(pEntries);
    pEntries = pNew;
    iCapacity = iNewCapacity;
    return true;
}

uint32_t ObjectKeyTable::Register( ObjectKeyHolder *p )
{
    if ((iCount + 1) * 2 > iCapacity && !Grow())
        std::abort();                                               // out of memory for bookkeeping: nothing sane is left
    // After the counter wraps, keys still held by live objects are passed over. One probe walk
    // per key: it ends at the key (held, try the next) or at the first empty slot, its place.
    const uint32_t iMask = iCapacity - 1;
    uint32_t iKey, i;
    for (;;)
    {
        iKey = iNextKey++;
        if (iNextKey == 0) iNextKey = 1;
        if (iKey == 0) continue;
        for (i = HomeOf(iKey, iMask); pEntries[i].iKey != 0 && pEntries[i].iKey != iKey; i = (i + 1) & iMask) { }
        if (pEntries[i].iKey == 0) break;
    }
    pEntries[i].iKey = iKey;
    pEntries[i].pObject = p;
    ++iCount;
    return iKey;
}

void ObjectKeyTable::Unregister( uint32_t iKey )
{
    uint32_t i = IndexOf(iKey);
    if (i == iCapacity) return;
    // Backward-shift deletion: entries after the hole that may not stay where they are move into
    // it, so no tombstones are left and searches stay exact.
    const uint32_t iMask = iCapacity - 1;
    for (uint32_t j = (i + 1) & iMask; pEntries[j].iKey != 0; j = (j + 1) & iMask)
    {
        const uint32_t h = HomeOf(pEntries[j].iKey, iMask);
        // The entry at j may fill the hole at i when its home does not lie cyclically in (i, j].
        const bool bHomeBetween = (i <= j) ? (h > i && h <= j) : (h > i || h <= j);
        if (bHomeBetween) continue;
        pEntries[i] = pEntries[j];
        i = j;
    }
    pEntries[i].iKey = 0;
    pEntries[i].pObject = nullptr;
    --iCount;
}

ObjectKeyHolder *ObjectKeyTable::Find( uint32_t iKey )
{
    const uint32_t i = IndexOf(iKey);
    return i == iCapacity ? nullptr : pEntries[i].pObject;
}

uint32_t ObjectKeyTable::GetCount( )
{
    return iCount;
}

}} // namespace Corvane::EngineCore
