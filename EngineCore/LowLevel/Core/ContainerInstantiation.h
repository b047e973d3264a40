#pragma once
// Explicit instantiation of a container with all its members. Members that compare elements
// (Search, Contains, Remove of a value, AddIfNotPresent) exist only for comparable element types:
// arrays of element types without equality get the others through VELMO_ARRAY_OF_UNCOMPARABLE.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/HashTable.h"

#define VELMO_ARRAY_OF_UNCOMPARABLE(T, C)                                       \
    template void     Array<T, C>::Copy           ( const Array<T, C> & );      \
    template uint32_t Array<T, C>::Append         ( const Array<T, C> & );      \
    template void     Array<T, C>::Swap           ( uint32_t, uint32_t );       \
    template uint32_t Array<T, C>::Add            ( const T & );                \
    template uint32_t Array<T, C>::AddEmpty       ( uint32_t, bool );           \
    template bool     Array<T, C>::InsertAt       ( uint32_t, const T & );      \
    template bool     Array<T, C>::InsertEmptyAt  ( uint32_t );                 \
    template bool     Array<T, C>::Reserve        ( uint32_t );                 \
    template void     Array<T, C>::RemoveAt       ( uint32_t, uint32_t );       \
    template bool     Array<T, C>::RemoveFirst    ( );                          \
    template bool     Array<T, C>::RemoveLast     ( );                          \
    template void     Array<T, C>::RemoveAll      ( bool, bool );               \
    template void     Array<T, C>::FreeExtra      ( );

// A sorted table together with its base.
#define VELMO_SORTED_TABLE(Table, Key, V, C)                                    \
    template class HashTable<Key, V, C>;                                        \
    template class Table<V, C>;
