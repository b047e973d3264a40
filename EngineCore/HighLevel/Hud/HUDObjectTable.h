#pragma once
// The objects of one kind that a HUD tree owns (components, actions or timers), found two ways: by
// address, in ascending address order, which is how pointers handed in from scripts are checked, and
// by tag, in String::CompareFast order. Each object has at most one tag; an empty tag is a tag. The
// address table keeps each object's tag, so that removing an object finds its tag by bisection.
// Owns nothing: the tree creates and frees the objects.

#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct HUDObjectTag
{
    String      sTag;
    bool        bTagged         = false;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::HUDObjectTag);

namespace Corvane { namespace EngineCore {

template<class T>
class HUDObjectTable
{
public:
    typedef StringHashTable<T *, kMemHUD> TagTable;

    // Queries
    uint32_t    GetCount        ( ) const                           { return oByAddress.GetCount(); }
    T          *GetAt           ( uint32_t i ) const;               // address order; null at or past the count
    bool        Contains        ( const T *p ) const                { return p && oByAddress.Contains(p); }
    T          *GetFromTag      ( const String &sTag ) const        { T *const *pp = oByTag.Get(sTag); return pp ? *pp : nullptr; }
    const char *GetTag          ( const T *p ) const;               // null: untagged or not here; "" for the empty tag
    const TagTable &GetTagTable ( ) const                           { return oByTag; }
    uint64_t    GetRemovalCount ( ) const                           { return iRemovals; }   // grows with every removal: a cached check stays good while it holds

    // Changes
    bool        Add             ( T *p )                            { return p && oByAddress.Add(p, HUDObjectTag()); }
    bool        AddTag          ( T *p, const String &sTag );       // false: the tag is in use, p is not here or no memory
    bool        Remove          ( T *p );                           // with its tag; false when not here
    void        RemoveAll       ( )                                 { ++iRemovals; oByTag.RemoveAll(true); oByAddress.RemoveAll(true); }

private:
    TagTable    oByTag;
    PointerHashTable<HUDObjectTag, kMemHUD> oByAddress;
    uint64_t    iRemovals       = 0;
};

template<class T> T *HUDObjectTable<T>::GetAt( uint32_t i ) const
{
    if (i >= oByAddress.GetCount()) return nullptr;
    return static_cast<T *>(const_cast<void *>(oByAddress.GetKeyAt(i)));
}

template<class T> const char *HUDObjectTable<T>::GetTag( const T *p ) const
{
    const HUDObjectTag *pTag = p ? oByAddress.Get(p) : nullptr;
    return (pTag && pTag->bTagged) ? pTag->sTag.GetSafeBuffer() : nullptr;
}

template<class T> bool HUDObjectTable<T>::AddTag( T *p, const String &sTag )
{
    HUDObjectTag *pTag = oByAddress.Get(p);
    if (pTag == nullptr || pTag->bTagged || !oByTag.Add(sTag, p)) return false;
    pTag->sTag = sTag;
    pTag->bTagged = true;
    return true;
}

template<class T> bool HUDObjectTable<T>::Remove( T *p )
{
    uint32_t i;
    if (p == nullptr || !oByAddress.GetIndex(p, i)) return false;
    const HUDObjectTag *pTag = oByAddress.GetAt(i);
    if (pTag->bTagged) oByTag.Remove(pTag->sTag);
    oByAddress.RemoveAt(i);
    ++iRemovals;
    return true;
}

}} // namespace Corvane::EngineCore
