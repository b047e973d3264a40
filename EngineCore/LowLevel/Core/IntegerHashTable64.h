#pragma once
// Table keyed by unsigned 64-bit numbers, kept in ascending order and searched by bisection.

#include "EngineCore/LowLevel/Core/HashTable.h"
#include "EngineCore/LowLevel/Core/SortedSearch.h"

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class IntegerHashTable64 : public HashTable<uint64_t, V, iCategory>
{
    typedef uint64_t Key;
    typedef HashTable<Key, V, iCategory> Base;

public:
    bool        Add             ( const Key &k, const V &v ) override;      // sorted place; false when present
    bool        AddEmpty        ( const Key &k ) override;

protected:
    bool        SearchIndex     ( const Key &k, uint32_t &i ) const override;
    bool        SearchInsertionIndex( const Key &k, uint32_t &i ) const;    // false when present

private:
    static bool Less            ( const Key &a, const Key &b )      { return a < b; }
    static constexpr uint32_t kFastPathFrom = 3;
};

template<class V, uint8_t C> bool IntegerHashTable64<V, C>::SearchIndex( const Key &k, uint32_t &i ) const
{
    return SortedSearch::Find(this->aKeys.GetData(), this->aKeys.GetCount(), k, i, Less);
}

template<class V, uint8_t C> bool IntegerHashTable64<V, C>::SearchInsertionIndex( const Key &k, uint32_t &i ) const
{
    return SortedSearch::FindInsertion(this->aKeys.GetData(), this->aKeys.GetCount(), k, kFastPathFrom, i, Less);
}

template<class V, uint8_t C> bool IntegerHashTable64<V, C>::Add( const Key &k, const V &v )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEntry(i, k, v);
}

template<class V, uint8_t C> bool IntegerHashTable64<V, C>::AddEmpty( const Key &k )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEmptyEntry(i, k);
}

template<class V, uint8_t C> struct IsRelocatable<IntegerHashTable64<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
