#pragma once
// Beside each ordered selection list: which items it holds and how many items share each key, so
// that selecting many objects (a membership test, then "remove every item of this key" that is
// usually a no-op) does not walk the list. Two open-addressing tables (linear probing, at most half
// full, removal by backward shift): no allocation per item. Private to the manager's sources.

#include "EngineCore/EditionLevel/SceneEditionManager.h"

#include <cstddef>
#include <vector>

namespace Corvane { namespace EngineCore {

class SceneEditionManager::ItemIndex
{
public:
    bool        Contains        ( const SelectionItem &o ) const    { return FindItem(o) != kNoSlot; }
    uint32_t    GetKeyCount     ( uint32_t iKey ) const             { const uint32_t i = FindKey(iKey); return i == kNoSlot ? 0 : aKeys[i].iCount; }
    void        Add             ( const SelectionItem &o );         // o not present
    void        Remove          ( const SelectionItem &o );         // nothing when absent
    void        Clear           ( );

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    struct ItemSlot { SelectionItem o; bool bUsed = false; };
    struct KeySlot  { uint32_t iKey = 0, iCount = 0; };             // count 0: free

    static uint32_t HashItem    ( const SelectionItem &o )
    {
        uint64_t h = (uint64_t(uint32_t(o.iType)) << 32) ^ o.iKey;
        h = h * 0x9E3779B97F4A7C15ull ^ ((uint64_t(o.iSubKey1) << 32) | o.iSubKey2);
        return uint32_t((h * 0xBF58476D1CE4E5B9ull) >> 32);
    }
    static uint32_t HashKey     ( uint32_t k )                      { return uint32_t((uint64_t(k) * 0x9E3779B97F4A7C15ull) >> 32); }
    uint32_t    FindItem        ( const SelectionItem &o ) const;
    uint32_t    FindKey         ( uint32_t iKey ) const;
    template<class Slot, class Hash, class Used> static void Grow( std::vector<Slot> &a, Hash hash, Used used );
    template<class Slot, class Hash, class Used> static void Erase( std::vector<Slot> &a, uint32_t i, Hash hash, Used used );

    std::vector<ItemSlot>   aItems;
    std::vector<KeySlot>    aKeys;
    uint32_t                iItemCount  = 0;
    uint32_t                iKeyCount   = 0;
};

inline uint32_t SceneEditionManager::ItemIndex::FindItem( const SelectionItem &o ) const
{
    if (iItemCount == 0) return kNoSlot;
    const uint32_t m = uint32_t(aItems.size()) - 1;
    for (uint32_t i = HashItem(o) & m; aItems[i].bUsed; i = (i + 1) & m)
        if (aItems[i].o == o) return i;
    return kNoSlot;
}

inline uint32_t SceneEditionManager::ItemIndex::FindKey( uint32_t iKey ) const
{
    if (iKeyCount == 0) return kNoSlot;
    const uint32_t m = uint32_t(aKeys.size()) - 1;
    for (uint32_t i = HashKey(iKey) & m; aKeys[i].iCount != 0; i = (i + 1) & m)
        if (aKeys[i].iKey == iKey) return i;
    return kNoSlot;
}

// Doubles the table (16 slots at first) and places every used slot again
template<class Slot, class Hash, class Used>
void SceneEditionManager::ItemIndex::Grow( std::vector<Slot> &a, Hash hash, Used used )
{
    std::vector<Slot> b(a.empty() ? 16 : a.size() * 2);
    const uint32_t m = uint32_t(b.size()) - 1;
    for (const Slot &s : a)
    {
        if (!used(s)) continue;
        uint32_t i = hash(s) & m;
        while (used(b[i])) i = (i + 1) & m;
        b[i] = s;
    }
    a.swap(b);
}

// Frees slot i and moves back the later slots of its run that may sit there, so that no search
// stops early at the hole
template<class Slot, class Hash, class Used>
void SceneEditionManager::ItemIndex::Erase( std::vector<Slot> &a, uint32_t i, Hash hash, Used used )
{
    const uint32_t m = uint32_t(a.size()) - 1;
    for (uint32_t j = (i + 1) & m; used(a[j]); j = (j + 1) & m)
    {
        const uint32_t k = hash(a[j]) & m;
        const bool bStays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (bStays) continue;
        a[i] = a[j];
        i = j;
    }
    a[i] = Slot();
}

inline void SceneEditionManager::ItemIndex::Add( const SelectionItem &o )
{
    auto itemHash = []( const ItemSlot &s ) { return HashItem(s.o); };
    auto itemUsed = []( const ItemSlot &s ) { return s.bUsed; };
    if ((iItemCount + 1) * 2 > aItems.size()) Grow(aItems, itemHash, itemUsed);
    uint32_t m = uint32_t(aItems.size()) - 1, i = HashItem(o) & m;
    while (aItems[i].bUsed) i = (i + 1) & m;
    aItems[i].o = o;
    aItems[i].bUsed = true;
    ++iItemCount;

    const uint32_t k = FindKey(o.iKey);
    if (k != kNoSlot) { ++aKeys[k].iCount; return; }
    auto keyHash = []( const KeySlot &s ) { return HashKey(s.iKey); };
    auto keyUsed = []( const KeySlot &s ) { return s.iCount != 0; };
    if ((iKeyCount + 1) * 2 > aKeys.size()) Grow(aKeys, keyHash, keyUsed);
    m = uint32_t(aKeys.size()) - 1;
    for (i = HashKey(o.iKey) & m; aKeys[i].iCount != 0; i = (i + 1) & m) { }
    aKeys[i].iKey = o.iKey;
    aKeys[i].iCount = 1;
    ++iKeyCount;
}

inline void SceneEditionManager::ItemIndex::Remove( const SelectionItem &o )
{
    const uint32_t i = FindItem(o);
    if (i == kNoSlot) return;
    Erase(aItems, i, []( const ItemSlot &s ) { return HashItem(s.o); }, []( const ItemSlot &s ) { return s.bUsed; });
    --iItemCount;
    const uint32_t k = FindKey(o.iKey);
    if (k == kNoSlot || --aKeys[k].iCount != 0) return;
    Erase(aKeys, k, []( const KeySlot &s ) { return HashKey(s.iKey); }, []( const KeySlot &s ) { return s.iCount != 0; });
    --iKeyCount;
}

inline void SceneEditionManager::ItemIndex::Clear( )
{
    if (iItemCount != 0) for (ItemSlot &s : aItems) s.bUsed = false;
    if (iKeyCount != 0)  for (KeySlot &s : aKeys) s = KeySlot();
    iItemCount = 0;
    iKeyCount = 0;
}

}} // namespace Corvane::EngineCore
