#pragma once
// What the sorted tables share: keys kept in ascending order of a key ordering, found by
// bisection, new keys inserted at their sorted place (a key already present is refused).

#include "EngineCore/LowLevel/Core/HashTable.h"
#include "EngineCore/LowLevel/Core/SortedSearch.h"

namespace Corvane { namespace EngineCore {

// Key ordering of the sorted tables: numbers by value; String specialises it (String.h users).
template<class K> struct SortedKeyOrder
{
    static bool Less            ( const K &a, const K &b )          { return a < b; }
};

template<class K, class V, uint8_t iCategory, uint32_t iFastPathFrom>
class SortedHashTable : public HashTable<K, V, iCategory>
{
    typedef HashTable<K, V, iCategory> Base;

public:
    bool        Add             ( const K &k, const V &v ) override; // sorted place; false when present
    bool        AddEmpty        ( const K &k ) override;

protected:
    bool        SearchIndex     ( const K &k, uint32_t &i ) const override;
    bool        SearchInsertionIndex( const K &k, uint32_t &i ) const;  // false when present
    static bool Less            ( const K &a, const K &b )          { return SortedKeyOrder<K>::Less(a, b); }
};

template<class K, class V, uint8_t C, uint32_t F> bool SortedHashTable<K, V, C, F>::SearchIndex( const K &k, uint32_t &i ) const
{
    return SortedSearch::Find(this->aKeys.GetData(), this->aKeys.GetCount(), k, i, Less);
}

template<class K, class V, uint8_t C, uint32_t F> bool SortedHashTable<K, V, C, F>::SearchInsertionIndex( const K &k, uint32_t &i ) const
{
    return SortedSearch::FindInsertion(this->aKeys.GetData(), this->aKeys.GetCount(), k, F, i, Less);
}

template<class K, class V, uint8_t C, uint32_t F> bool SortedHashTable<K, V, C, F>::Add( const K &k, const V &v )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEntry(i, k, v);
}

template<class K, class V, uint8_t C, uint32_t F> bool SortedHashTable<K, V, C, F>::AddEmpty( const K &k )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEmptyEntry(i, k);
}

template<class K, class V, uint8_t C, uint32_t F> struct IsRelocatable<SortedHashTable<K, V, C, F>> : std::true_type { };

}} // namespace Corvane::EngineCore
