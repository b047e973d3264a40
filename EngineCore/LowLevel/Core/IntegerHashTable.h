#pragma once
// Table keyed by unsigned 32-bit numbers, kept in ascending order and searched by bisection.

#include "EngineCore/LowLevel/Core/SortedHashTable.h"

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class IntegerHashTable : public SortedHashTable<unsigned int, V, iCategory, 3>
{
public:
    bool        Reserve         ( uint32_t n )                      { return this->ReserveEntries(n); }
};

template<class V, uint8_t C> struct IsRelocatable<IntegerHashTable<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
