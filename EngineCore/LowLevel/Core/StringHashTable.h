#pragma once
// Table keyed by String, kept in String::CompareFast order (shorter texts first, then unsigned
// bytes) and searched by bisection.

#include "EngineCore/LowLevel/Core/HashTable.h"
#include "EngineCore/LowLevel/Core/SortedSearch.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class StringHashTable : public HashTable<String, V, iCategory>
{
    typedef HashTable<String, V, iCategory> Base;

public:
    bool        Add             ( const String &k, const V &v ) override;   // sorted place; false when present
    bool        AddEmpty        ( const String &k ) override;
    bool        Reserve         ( uint32_t n )                      { return Base::ReserveEntries(n); }

protected:
    bool        SearchIndex     ( const String &k, uint32_t &i ) const override;    // stops at the first equal key
    bool        SearchInsertionIndex( const String &k, uint32_t &i ) const;         // false when present

private:
    static bool Less            ( const String &a, const String &b ) { return a.CompareFast(b) < 0; }
    static constexpr uint32_t kFastPathFrom = 2;
};

template<class V, uint8_t C> bool StringHashTable<V, C>::SearchIndex( const String &k, uint32_t &i ) const
{
    const uint32_t n = this->aKeys.GetCount();
    if (n == 0) return false;
    const String *pKeys = this->aKeys.GetData();
    uint32_t lo = 0, hi = n;
    while (hi - lo > 1)
    {
        const uint32_t mid = lo + ((hi - lo) >> 1);
        const int c = k.CompareFast(pKeys[mid]);
        if (c == 0) { i = mid; return true; }
        if (c > 0) lo = mid; else hi = mid;
    }
    if (!(pKeys[lo] == k)) return false;
    i = lo;
    return true;
}

template<class V, uint8_t C> bool StringHashTable<V, C>::SearchInsertionIndex( const String &k, uint32_t &i ) const
{
    return SortedSearch::FindInsertion(this->aKeys.GetData(), this->aKeys.GetCount(), k, kFastPathFrom, i, Less);
}

template<class V, uint8_t C> bool StringHashTable<V, C>::Add( const String &k, const V &v )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEntry(i, k, v);
}

template<class V, uint8_t C> bool StringHashTable<V, C>::AddEmpty( const String &k )
{
    uint32_t i = 0;
    if (!this->aKeys.IsEmpty() && !SearchInsertionIndex(k, i)) return false;
    return Base::InsertEmptyEntry(i, k);
}

template<class V, uint8_t C> struct IsRelocatable<StringHashTable<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
