#pragma once
// The containers move their elements as raw bytes. A type may be stored in them only when such a
// move leaves it valid: trivially copyable types are, and a class that owns heap data through
// plain pointers (never a pointer into itself) declares it with VELMO_RELOCATABLE.

#include <type_traits>

namespace Corvane { namespace EngineCore {

template<class T> struct IsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> { };

}} // namespace Corvane::EngineCore

// Use at namespace scope of Corvane::EngineCore's users, outside any namespace.
#define VELMO_RELOCATABLE(...) \
    template<> struct Corvane::EngineCore::IsRelocatable<__VA_ARGS__> : std::true_type { }
