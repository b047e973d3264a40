#pragma once
// Associative table of keys and values kept side by side in two arrays: the value at index i
// belongs to the key at index i. This base finds keys by a linear scan and appends new ones; the
// sorted subclasses replace the search and the two add operations.

#include "EngineCore/LowLevel/Core/Array.h"

#include <type_traits>

namespace Corvane { namespace EngineCore {

template<class K, class V, uint8_t iCategory>
class HashTable
{
public:
    // Lifetime and copies
                HashTable       ( )                                 { }
                HashTable       ( const HashTable &o )              { Copy(o); }       // deep copy, as assignment
    virtual    ~HashTable       ( )                                 { }     // values released before keys
    HashTable  &operator=       ( const HashTable &o )              { Copy(o); return *this; }

    // Queries
    uint32_t    GetCount        ( ) const                           { return aKeys.GetCount(); }
    bool        IsEmpty         ( ) const                           { return aKeys.GetCount() == 0; }
    uint32_t    GetCapacity     ( ) const                           { return aKeys.GetCapacity(); }   // entries the storage holds
    bool        Contains        ( const K &k ) const                { uint32_t i; return SearchIndex(k, i); }
    bool        GetIndex        ( const K &k, uint32_t &i ) const   { return SearchIndex(k, i); } // i untouched when absent
    V          *Get             ( const K &k );                     // null when absent
    const V    *Get             ( const K &k ) const;
    V          *GetAt           ( uint32_t i )                      { return &aValues[i]; }   // unchecked
    const V    *GetAt           ( uint32_t i ) const                { return &aValues[i]; }
    const K    *GetKeyAt        ( uint32_t i ) const                { return &aKeys[i]; }

    // Changes
    virtual bool Add            ( const K &k, const V &v );         // false when present or out of storage
    virtual bool AddEmpty       ( const K &k );                     // value default-constructed
    bool        Set             ( const K &k, const V &v );         // false when absent
    bool        SetAt           ( uint32_t i, const V &v );         // false when i >= count
    virtual bool Remove         ( const K &k );
    virtual void RemoveAt       ( uint32_t i );                     // nothing when i >= count
    virtual void RemoveAll      ( bool bFreeStorage = true );
    virtual bool Copy           ( const HashTable &o );             // false when out of storage (entries kept paired)

protected:
    virtual bool SearchIndex    ( const K &k, uint32_t &i ) const;

    // Entry edits that keep both arrays the same length: a failed value insertion takes the key back out
    bool        InsertEntry     ( uint32_t i, const K &k, const V &v );
    bool        InsertEmptyEntry( uint32_t i, const K &k );
    bool        ReserveEntries  ( uint32_t n );                     // room for n more in both arrays

    Array<K, iCategory> aKeys;                                      // declared first: destroyed after the values
    Array<V, iCategory> aValues;
};

template<class K, class V, uint8_t C> V *HashTable<K, V, C>::Get( const K &k )
{
    uint32_t i;
    return SearchIndex(k, i) ? &aValues[i] : nullptr;
}

template<class K, class V, uint8_t C> const V *HashTable<K, V, C>::Get( const K &k ) const
{
    uint32_t i;
    return SearchIndex(k, i) ? &aValues[i] : nullptr;
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::SearchIndex( const K &k, uint32_t &i ) const
{
    return aKeys.Search(k, i);
}

// Values whose copying is deleted enter only through AddEmpty: adding or copying them fails.
template<class K, class V, uint8_t C> bool HashTable<K, V, C>::InsertEntry( uint32_t i, const K &k, const V &v )
{
    if constexpr (!std::is_copy_constructible_v<V>)
    {
        (void)i; (void)k; (void)v;
        return false;
    }
    else
    {
        if (!aKeys.InsertAt(i, k)) return false;
        if (aValues.InsertAt(i, v)) return true;
        aKeys.RemoveAt(i);
        return false;
    }
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::InsertEmptyEntry( uint32_t i, const K &k )
{
    if (!aKeys.InsertAt(i, k)) return false;
    if (aValues.InsertEmptyAt(i)) return true;
    aKeys.RemoveAt(i);
    return false;
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::ReserveEntries( uint32_t n )
{
    if (n == 0) return true;
    return aKeys.Reserve(n) && aValues.Reserve(n);
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::Add( const K &k, const V &v )
{
    uint32_t i;
    if (SearchIndex(k, i)) return false;
    return InsertEntry(aKeys.GetCount(), k, v);
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::AddEmpty( const K &k )
{
    uint32_t i;
    if (SearchIndex(k, i)) return false;
    return InsertEmptyEntry(aKeys.GetCount(), k);
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::Set( const K &k, const V &v )
{
    uint32_t i;
    if (!SearchIndex(k, i)) return false;
    aValues[i] = v;
    return true;
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::SetAt( uint32_t i, const V &v )
{
    if (i >= aKeys.GetCount()) return false;
    aValues[i] = v;
    return true;
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::Remove( const K &k )
{
    uint32_t i;
    if (!SearchIndex(k, i)) return false;
    aKeys.RemoveAt(i);
    aValues.RemoveAt(i);
    return true;
}

template<class K, class V, uint8_t C> void HashTable<K, V, C>::RemoveAt( uint32_t i )
{
    aKeys.RemoveAt(i);
    aValues.RemoveAt(i);
}

template<class K, class V, uint8_t C> void HashTable<K, V, C>::RemoveAll( bool bFreeStorage )
{
    aKeys.RemoveAll(bFreeStorage);
    aValues.RemoveAll(bFreeStorage);
}

template<class K, class V, uint8_t C> bool HashTable<K, V, C>::Copy( const HashTable &o )
{
    if (&o == this) return true;
    if constexpr (!std::is_copy_constructible_v<V> || !std::is_copy_assignable_v<V>) return false;
    else
    {
    aKeys.Copy(o.aKeys);
    aValues.Copy(o.aValues);
    // An append that could not grow leaves one array shorter: cut both to the entries copied whole.
    const uint32_t iKeys = aKeys.GetCount(), iValues = aValues.GetCount();
    if (iKeys == o.aKeys.GetCount() && iValues == o.aValues.GetCount()) return true;
    const uint32_t n = iKeys < iValues ? iKeys : iValues;
    if (iKeys > n)   aKeys.RemoveAt(n, iKeys - n);
    if (iValues > n) aValues.RemoveAt(n, iValues - n);
    return false;
    }
}

template<class K, class V, uint8_t C> struct IsRelocatable<HashTable<K, V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
