#pragma once
// Table keyed by String, kept in String::CompareFast order (shorter texts first, then unsigned
// bytes) and searched by bisection.

#include "EngineCore/LowLevel/Core/SortedHashTable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstring>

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
    bool        GetIndexOfText  ( const ConstString &k, uint32_t &i ) const;   // as GetIndex, for a view; i untouched when absent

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

// The same order as CompareFast, inline: lookups by name sit on per-call paths
template<class V, uint8_t C> bool StringHashTable<V, C>::GetIndexOfText( const ConstString &k, uint32_t &i ) const
{
    const uint32_t n = this->aKeys.GetCount();
    if (n == 0) return false;
    const String *pKeys = this->aKeys.GetData();
    const uint32_t iSize = k.GetSize();
    // Names are short: eight bytes at a time, the first differing word ordered by its bytes
    const auto Compare = [&]( const String &o ) -> int
    {
        if (iSize != o.GetSize()) return iSize > o.GetSize() ? 1 : -1;
        const char *a = k.GetBuffer(), *b = o.GetBuffer();
        uint32_t n = iSize < 2 ? 0 : iSize - 1;
        for (; n >= 8; a += 8, b += 8, n -= 8)
        {
            uint64_t x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y) return __builtin_bswap64(x) > __builtin_bswap64(y) ? 1 : -1;
        }
        for (; n; ++a, ++b, --n)
            if (*a != *b) return static_cast<unsigned char>(*a) > static_cast<unsigned char>(*b) ? 1 : -1;
        return 0;
    };
    uint32_t lo = 0, hi = n;
    while (hi - lo > 1)
    {
        const uint32_t mid = lo + ((hi - lo) >> 1);
        const int c = Compare(pKeys[mid]);
        if (c == 0) { i = mid; return true; }
        if (c > 0) lo = mid; else hi = mid;
    }
    if (Compare(pKeys[lo]) != 0) return false;
    i = lo;
    return true;
}

template<class V, uint8_t C> struct IsRelocatable<StringHashTable<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
