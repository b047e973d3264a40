#pragma once
// Bisection over an ascending key array, shared by the sorted tables. Less orders two keys; the
// candidate of a search is the last index whose key is not greater than the searched key.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class SortedSearch
{
public:
    template<class K, class Less> static uint32_t Candidate         ( const K *pKeys, uint32_t n, const K &k, Less less );   // n >= 1
    template<class K, class Less> static bool     Find              ( const K *pKeys, uint32_t n, const K &k, uint32_t &iIndex, Less less );
    template<class K, class Less> static bool     FindInsertion     ( const K *pKeys, uint32_t n, const K &k, uint32_t iFastPathFrom, uint32_t &iIndex, Less less );
};

template<class K, class Less> uint32_t SortedSearch::Candidate( const K *pKeys, uint32_t n, const K &k, Less less )
{
    // Halving a window [pBase, pBase + n) that always holds the answer: the same result as stepping
    // lo and hi until hi = lo + 1, with one selection per step and no early exit, so no branch.
    const K *pBase = pKeys;
    while (n > 1)
    {
        const uint32_t iHalf = n >> 1;
        // Fetch both possible next probes early: large tables are bound by memory latency.
        __builtin_prefetch(pBase + (iHalf >> 1));
        __builtin_prefetch(pBase + iHalf + (iHalf >> 1));
        pBase = less(k, pBase[iHalf]) ? pBase : pBase + iHalf;
        n -= iHalf;
    }
    return uint32_t(pBase - pKeys);
}

template<class K, class Less> bool SortedSearch::Find( const K *pKeys, uint32_t n, const K &k, uint32_t &iIndex, Less less )
{
    if (n == 0) return false;
    const uint32_t c = Candidate(pKeys, n, k, less);
    if (!(pKeys[c] == k)) return false;
    iIndex = c;
    return true;
}

// False when the key is present; else the index that keeps the keys ascending. From iFastPathFrom
// entries on, keys below the first or above the last skip the bisection.
template<class K, class Less> bool SortedSearch::FindInsertion( const K *pKeys, uint32_t n, const K &k, uint32_t iFastPathFrom, uint32_t &iIndex, Less less )
{
    if (n == 0) { iIndex = 0; return true; }
    uint32_t c;
    if (n >= iFastPathFrom && less(k, pKeys[0]))            c = 0;
    else if (n >= iFastPathFrom && less(pKeys[n - 1], k))   c = n - 1;
    else                                                    c = Candidate(pKeys, n, k, less);
    if (pKeys[c] == k) return false;
    iIndex = less(pKeys[c], k) ? c + 1 : c;
    return true;
}

}} // namespace Corvane::EngineCore
