#pragma once
// Table keyed by unsigned 64-bit numbers, kept in ascending order and searched by bisection.

#include "EngineCore/LowLevel/Core/SortedHashTable.h"

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class IntegerHashTable64 : public SortedHashTable<uint64_t, V, iCategory, 3> { };

template<class V, uint8_t C> struct IsRelocatable<IntegerHashTable64<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
