#pragma once
// Table keyed by object addresses: an ascending array of addresses (full-width unsigned numbers)
// with a parallel array of values, searched by bisection. Owns nothing the keys point to.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/SortedSearch.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class PointerHashTable
{
public:
    // Lifetime and copies
                PointerHashTable( )                                 { }
                PointerHashTable( const PointerHashTable &o )       { *this = o; }
    virtual    ~PointerHashTable( )                                 { }     // values released before keys
    PointerHashTable &operator= ( const PointerHashTable &o );

    // Queries
    uint32_t    GetCount        ( ) const                           { return aKeys.GetCount(); }
    bool        IsEmpty         ( ) const                           { return aKeys.GetCount() == 0; }
    bool        Contains        ( const void *k ) const             { uint32_t i; return SearchIndex(k, i); }
    bool        GetIndex        ( const void *k, uint32_t &i ) const { return SearchIndex(k, i); } // i untouched when absent
    V          *Get             ( const void *k )                   { uint32_t i; return SearchIndex(k, i) ? &aValues[i] : nullptr; }
    const V    *Get             ( const void *k ) const             { uint32_t i; return SearchIndex(k, i) ? &aValues[i] : nullptr; }
    V          *GetAt           ( uint32_t i )                      { return &aValues[i]; }   // unchecked
    const V    *GetAt           ( uint32_t i ) const                { return &aValues[i]; }
    const void *GetKeyAt        ( uint32_t i ) const                { return reinterpret_cast<const void *>(aKeys[i]); }

    // Changes
    bool        Add             ( const void *k, const V &v );      // sorted place; false when present or out of storage
    bool        Remove          ( const void *k );
    void        RemoveAt        ( uint32_t i );                     // nothing when i >= count
    void        RemoveAll       ( bool bFreeStorage = true );
    bool        SetAt           ( uint32_t i, const V &v );         // false when i >= count
    bool        Reserve         ( uint32_t n );                     // room for n more entries in both arrays

protected:
    bool        SearchIndex     ( const void *k, uint32_t &i ) const;
    bool        SearchInsertionIndex( const void *k, uint32_t &i ) const;   // false when present

private:
    static uintptr_t Key        ( const void *k )                   { return reinterpret_cast<uintptr_t>(k); }
    static bool Less            ( uintptr_t a, uintptr_t b )        { return a < b; }
    static constexpr uint32_t kFastPathFrom = 3;

    Array<uintptr_t, iCategory> aKeys;                              // declared first: destroyed after the values
    Array<V, iCategory>         aValues;
};

template<class V, uint8_t C> PointerHashTable<V, C> &PointerHashTable<V, C>::operator=( const PointerHashTable &o )
{
    if (&o == this) return *this;
    aKeys.Copy(o.aKeys);
    aValues.Copy(o.aValues);
    // An append that could not grow leaves one array shorter: cut both to the entries copied whole.
    const uint32_t iKeys = aKeys.GetCount(), iValues = aValues.GetCount();
    const uint32_t n = iKeys < iValues ? iKeys : iValues;
    if (iKeys > n)   aKeys.RemoveAt(n, iKeys - n);
    if (iValues > n) aValues.RemoveAt(n, iValues - n);
    return *this;
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::SearchIndex( const void *k, uint32_t &i ) const
{
    return SortedSearch::Find(aKeys.GetData(), aKeys.GetCount(), Key(k), i, Less);
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::SearchInsertionIndex( const void *k, uint32_t &i ) const
{
    return SortedSearch::FindInsertion(aKeys.GetData(), aKeys.GetCount(), Key(k), kFastPathFrom, i, Less);
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::Add( const void *k, const V &v )
{
    uint32_t i = 0;
    if (!aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    if (!aKeys.InsertAt(i, Key(k))) return false;
    if (aValues.InsertAt(i, v)) return true;
    aKeys.RemoveAt(i);
    return false;
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::Remove( const void *k )
{
    uint32_t i;
    if (!SearchIndex(k, i)) return false;
    aKeys.RemoveAt(i);
    aValues.RemoveAt(i);
    return true;
}

template<class V, uint8_t C> void PointerHashTable<V, C>::RemoveAt( uint32_t i )
{
    aKeys.RemoveAt(i);
    aValues.RemoveAt(i);
}

template<class V, uint8_t C> void PointerHashTable<V, C>::RemoveAll( bool bFreeStorage )
{
    aKeys.RemoveAll(bFreeStorage);
    aValues.RemoveAll(bFreeStorage);
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::SetAt( uint32_t i, const V &v )
{
    if (i >= aKeys.GetCount()) return false;
    aValues[i] = v;
    return true;
}

template<class V, uint8_t C> bool PointerHashTable<V, C>::Reserve( uint32_t n )
{
    if (n == 0) return true;
    return aKeys.Reserve(n) && aValues.Reserve(n);
}

template<class V, uint8_t C> struct IsRelocatable<PointerHashTable<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
