#pragma once
// Table keyed by String, kept in String::CompareFast order (shorter texts first, then unsigned
// bytes) and searched by bisection.

#include "EngineCore/LowLevel/Core/SortedHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

template<> struct SortedKeyOrder<String>
{
    static bool Less            ( const String &a, const String &b ) { return a.CompareFast(b) < 0; }
};

template<class V, uint8_t iCategory>
class StringHashTable : public SortedHashTable<String, V, iCategory, 2>
{
public:
    bool        Reserve         ( uint32_t n )                      { return this->ReserveEntries(n); }

protected:
    bool        SearchIndex     ( const String &k, uint32_t &i ) const override;    // stops at the first equal key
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

template<class V, uint8_t C> struct IsRelocatable<StringHashTable<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
