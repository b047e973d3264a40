#pragma once
// Table keyed by uint128 values in ascending order (high half first, then low half), searched by
// bisection.

#include "EngineCore/LowLevel/Core/SortedHashTable.h"
#include "EngineCore/LowLevel/Core/uint128.h"

namespace Corvane { namespace EngineCore {

template<class V, uint8_t iCategory>
class IntegerHashTable128 : public SortedHashTable<uint128, V, iCategory, 3> { };

template<class V, uint8_t C> struct IsRelocatable<IntegerHashTable128<V, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
