/*
 * Keeps a run of elements in a heap block, with a count of those in use and a capacity that may be
 * larger. Adding goes through Grow, which picks the new capacity, and Replace, which swaps the
 * block; the single-element removals go through RemoveAt, which closes the gap and leaves the
 * capacity alone. Pointers, references and iterators into the array go stale whenever the block is
 * replaced, and those behind an insertion or removal point then name other elements. Indexing is
 * unchecked, so callers compare with the count first and test the results of the adding methods.
 */
#pragma once
// The engine's growable array: elements side by side in one counted block, moved as raw bytes.
// Growth ladder: 0 -> 4, doubling below 1024, then +1024. Nothing throws; failures are results.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

namespace Corvane { namespace EngineCore {

// iCategory is part of the type: Array<int, 0> and Array<int, 1> are unrelated and cannot be
// assigned to each other.
template<class T, uint8_t iCategory>
class Array
{
    // Growing, inserting, removing and swapping run no copy or move constructor. A type that holds
    // a pointer into itself would point at its old place after such a move, so it must not be
    // declared relocatable.
    static_assert(IsRelocatable<T>::value, "Array moves elements as raw bytes: declare the type VELMO_RELOCATABLE");

public:
    // Cannot clash with a real index: Grow stops at a capacity of 0xFFFFFFFE, so the highest index
    // is 0xFFFFFFFD.
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFF;

    // Lifetime and copies
                Array           ( )                                 { }
                Array           ( const Array &o )                  { Append(o); }    // deep copy
               ~Array           ( )                                 { RemoveAll(true, true); }
    Array      &operator=       ( const Array &o )                  { Copy(o); return *this; }
    void        Copy            ( const Array &o );
    uint32_t    Append          ( const Array &o );                 // index of the first appended element

    // Size
    uint32_t    GetSize         ( ) const                           { return iCount; }
    uint32_t    GetCount        ( ) const                           { return iCount; }
    uint32_t    GetCapacity     ( ) const                           { return iCapacity; }
    bool        IsEmpty         ( ) const                           { return iCount == 0; }
    // On an empty array this wraps to 0xFFFFFFFF, which equals kInvalidIndex, so test IsEmpty()
    // before using it as a loop bound.
    uint32_t    GetUpperBound   ( ) const                           { return iCount - 1; }

    // Access (unchecked)
    T          &GetAt           ( uint32_t i )                      { return pItems[i]; }
    const T    &GetAt           ( uint32_t i ) const                { return pItems[i]; }
    T          &operator[]      ( uint32_t i )                      { return pItems[i]; }
    const T    &operator[]      ( uint32_t i ) const                { return pItems[i]; }
    T          &GetFirst        ( )                                 { return pItems[0]; }
    const T    &GetFirst        ( ) const                           { return pItems[0]; }
    // Needs at least one element: with a count of 0 the index wraps to 0xFFFFFFFF.
    T          &GetLast         ( )                                 { return pItems[iCount - 1]; }
    const T    &GetLast         ( ) const                           { return pItems[iCount - 1]; }
    T          *GetData         ( )                                 { return pItems; }
    const T    *GetData         ( ) const                           { return pItems; }
    void        SetAt           ( uint32_t i, const T &v )          { pItems[i] = v; }
    void        Swap            ( uint32_t i, uint32_t j );

    // Adding
    uint32_t    Add             ( const T &v );                     // kInvalidIndex when the array cannot grow
    uint32_t    AddEmpty        ( uint32_t n, bool bConstruct );    // index of the first slot added
    bool        AddIfNotPresent ( const T &v );                     // false when present or out of storage
    bool        InsertAt        ( uint32_t i, const T &v );
    bool        InsertEmptyAt   ( uint32_t i );
    bool        Reserve         ( uint32_t n );                     // room for n elements beyond the count

    // Removing
    void        RemoveAt        ( uint32_t i, uint32_t n = 1 );
    bool        RemoveFirst     ( );
    bool        RemoveLast      ( );
    bool        Remove          ( const T &v );                     // the first equal element only
    void        RemoveAll       ( bool bFree = true, bool bDestroy = true );
    void        FreeExtra       ( );

    // Searching (linear, first match)
    bool        Search          ( const T &v, uint32_t &iIndex ) const;
    bool        Search          ( const T &v ) const                { uint32_t i; return Search(v, i); }
    bool        Contains        ( const T &v ) const                { uint32_t i; return Search(v, i); }

    // Range-for support
    T          *begin           ( )                                 { return pItems; }
    T          *end             ( )                                 { return pItems + iCount; }
    const T    *begin           ( ) const                           { return pItems; }
    const T    *end             ( ) const                           { return pItems + iCount; }

private:
    bool        Grow            ( uint32_t n );                     // n = 0: next step of the ladder
    bool        Replace         ( uint32_t iNewCapacity );
    // There are no parentheses after T, so a plain type such as int gets no value here. Slots from
    // AddEmpty(n, true) are not zeroed for such types.
    static void Construct       ( T *p )                            { new (static_cast<void *>(p)) T; }
    static void Destroy         ( T *p )                            { p->~T(); }
    // memmove rather than memcpy, because inserting and removing shift elements within one block
    // and the ranges overlap.
    static void MoveBytes       ( T *pTo, const T *pFrom, uint32_t n )
    {
        std::memmove(static_cast<void *>(pTo), static_cast<const void *>(pFrom), size_t(n) * sizeof(T));
    }

    T          *pItems          = nullptr;
    uint32_t    iCount          = 0;
    uint32_t    iCapacity       = 0;
};

// Changes the capacity and keeps the elements. iNewCapacity must not be below iCount, as iCount
// elements are carried over: Grow asks for more than the present capacity and FreeExtra for
// exactly the count.
template<class T, uint8_t C> bool Array<T, C>::Replace( uint32_t iNewCapacity )
{
    // Elements move as raw bytes, so letting the heap move the block (often without a copy for
    // large blocks) gives the same result as allocate, copy and release.
    if (pItems != nullptr && iNewCapacity != 0)
    {
        T *pMoved = static_cast<T *>(Memory::ReallocSized(pItems, iNewCapacity, sizeof(T)));
        // The members are written only after success, so a failure leaves pointer, count and
        // capacity as they were.
        if (pMoved == nullptr) return false;
        pItems = pMoved;
        iCapacity = iNewCapacity;
        return true;
    }
    T *pNew = nullptr;
    if (!Memory::AllocArray(iNewCapacity, pNew) || pNew == nullptr) return false;
    if (pItems != nullptr)
    {
        if (iCount) MoveBytes(pNew, pItems, iCount);
        Memory::FreeArray(pItems);
    }
    pItems = pNew;
    iCapacity = iNewCapacity;
    return true;
}

// n counts from the capacity, not from the element count: capacity 6 with n = 3 gives 9. With n =
// 0 the steps run 4, 8, 16 up to 1024, then 2048, 3072; a capacity of 1000 goes to 2000 and then
// 3024.
template<class T, uint8_t C> bool Array<T, C>::Grow( uint32_t n )
{
    uint64_t iNew;
    if (n > 0)                  iNew = uint64_t(iCapacity) + n;
    else if (iCapacity == 0)    iNew = 4;
    else if (iCapacity < 1024)  iNew = uint64_t(iCapacity) * 2;
    else                        iNew = uint64_t(iCapacity) + 1024;
    // The sum is made in 64 bits so that it cannot wrap before this test. The limit also keeps
    // 0xFFFFFFFF free for kInvalidIndex.
    if (iNew > 0xFFFFFFFEull) return false;
    return Replace(uint32_t(iNew));
}

template<class T, uint8_t C> uint32_t Array<T, C>::Add( const T &v )
{
    if (iCount == iCapacity && !Grow(0)) return kInvalidIndex;
    // The slot is raw memory, and assigning to an object that was never constructed is undefined.
    // T therefore needs both a default constructor and an assignment operator.
    Construct(&pItems[iCount]);
    pItems[iCount] = v;
    return iCount++;
}

// Grows along the ladder as slots are needed: count 3, capacity 4 and n = 6 pass through 8 to 16,
// return 3 and leave a count of 9. Without bConstruct the new slots are counted but hold no
// objects, so the caller must fill them before anything reads or destroys them.
template<class T, uint8_t C> uint32_t Array<T, C>::AddEmpty( uint32_t n, bool bConstruct )
{
    const uint32_t iFirst = iCount;
    for (uint32_t k = 0; k < n; ++k)
    {
        if (iCount >= iCapacity && !Grow(0)) return kInvalidIndex;
        if (bConstruct) Construct(&pItems[iCount]);
        ++iCount;
    }
    return iFirst;
}

template<class T, uint8_t C> bool Array<T, C>::AddIfNotPresent( const T &v )
{
    // A value that could not be stored is reported as not added.
    if (Contains(v)) return false;
    return Add(v) != kInvalidIndex;
}

template<class T, uint8_t C> bool Array<T, C>::InsertAt( uint32_t i, const T &v )
{
    if (i == iCount) return Add(v) != kInvalidIndex;
    if (!InsertEmptyAt(i)) return false;
    pItems[i] = v;
    return true;
}

// i must not exceed the count. With count 4 and i = 1, AddEmpty makes the count 5, then 5 - 1 - 1
// = 3 elements move from slots 1-3 to 2-4, and slot 1 is constructed anew.
template<class T, uint8_t C> bool Array<T, C>::InsertEmptyAt( uint32_t i )
{
    if (i == iCount) return AddEmpty(1, true) != kInvalidIndex;
    // The new last slot stays unconstructed because the move overwrites it with an element's
    // bytes; an object built there would never be destroyed.
    if (AddEmpty(1, false) == kInvalidIndex) return false;
    MoveBytes(&pItems[i + 1], &pItems[i], iCount - 1 - i);
    // The slot still holds the bytes of the element that moved up: construct over them.
    Construct(&pItems[i]);
    return true;
}

template<class T, uint8_t C> bool Array<T, C>::Reserve( uint32_t n )
{
    const uint64_t iNeed = uint64_t(iCount) + n;
    if (iNeed <= iCapacity) return true;
    if (iNeed > 0xFFFFFFFEull) return false;
    // Converts from "beyond the count" to Grow's "beyond the capacity": count 3, capacity 4 and n
    // = 10 need 13, so Grow(9) gives exactly 13 and the ladder is not used.
    return Grow(uint32_t(iNeed - iCapacity));
}

template<class T, uint8_t C> void Array<T, C>::Swap( uint32_t i, uint32_t j )
{
    // Besides saving work, this keeps the middle memcpy from being given the same memory as source
    // and target, which is undefined.
    if (i == j) return;
    alignas(T) unsigned char aTmp[sizeof(T)];
    std::memcpy(aTmp, static_cast<const void *>(&pItems[i]), sizeof(T));
    std::memcpy(static_cast<void *>(&pItems[i]), static_cast<const void *>(&pItems[j]), sizeof(T));
    std::memcpy(static_cast<void *>(&pItems[j]), aTmp, sizeof(T));
}

// With count 6, i = 1 and n = 2, slots 1 and 2 are destroyed, the tail of 3 moves from slots 3-5
// to 1-3, and the count becomes 4. A range past the end is not clipped: count 5, i = 3 and n = 3
// would end at index 5, so nothing is removed.
template<class T, uint8_t C> void Array<T, C>::RemoveAt( uint32_t i, uint32_t n )
{
    if (n == 0 || uint32_t(i + n - 1) >= iCount || i >= iCount) return;
    for (uint32_t k = 0; k < n; ++k) Destroy(&pItems[i + k]);
    const uint32_t iTail = iCount - (i + n);
    if (iTail) MoveBytes(&pItems[i], &pItems[i + n], iTail);
    iCount -= n;
}

template<class T, uint8_t C> bool Array<T, C>::RemoveFirst( )
{
    if (iCount == 0) return false;
    // Shifts all remaining elements down by one, so emptying a long array this way costs quadratic
    // time. RemoveLast moves nothing.
    RemoveAt(0, 1);
    return true;
}

template<class T, uint8_t C> bool Array<T, C>::RemoveLast( )
{
    if (iCount == 0) return false;
    RemoveAt(iCount - 1, 1);
    return true;
}

// v may refer to an element of this same array, since it is last read by the search, before the
// removal.
template<class T, uint8_t C> bool Array<T, C>::Remove( const T &v )
{
    uint32_t i;
    if (!Search(v, i)) return false;
    RemoveAt(i, 1);
    return true;
}

// With bFree false the block stays for reuse. With bDestroy false no destructor runs, so whatever
// the elements own must have been released or handed on by the caller.
template<class T, uint8_t C> void Array<T, C>::RemoveAll( bool bFree, bool bDestroy )
{
    if (bDestroy)
        for (uint32_t k = 0; k < iCount; ++k) Destroy(&pItems[k]);
    // Must come before FreeExtra, which gives the block back only when the count is 0.
    iCount = 0;
    if (bFree) FreeExtra();
}

template<class T, uint8_t C> void Array<T, C>::FreeExtra( )
{
    if (iCount == 0)
    {
        if (pItems) Memory::FreeArray(pItems);
        iCapacity = 0;
    }
    else if (iCount < iCapacity)
    {
        // The result can be ignored: if the smaller block cannot be had, the array keeps its
        // larger one and stays valid.
        Replace(iCount);
    }
}

// iIndex is written only on a match, so it must not be read after a false result.
template<class T, uint8_t C> bool Array<T, C>::Search( const T &v, uint32_t &iIndex ) const
{
    for (uint32_t k = 0; k < iCount; ++k)
        if (pItems[k] == v) { iIndex = k; return true; }
    return false;
}

template<class T, uint8_t C> uint32_t Array<T, C>::Append( const Array &o )
{
    const uint32_t iOld = iCount;
    const uint32_t iIncoming = o.iCount;
    // Reserve twice the present count plus the incoming elements, so that repeated appends double.
    const uint64_t iWanted = uint64_t(iOld) * 2 + iIncoming;
    // With count 10, capacity 10 and 3 incoming, 23 is wanted and Grow(13) provides it. Failure is
    // not fatal, since the loop below can still grow by ladder steps.
    if (iWanted > iCapacity && iWanted <= 0xFFFFFFFEull) Grow(uint32_t(iWanted - iCapacity));
    // An array can be appended to itself: the incoming count was read beforehand and o.pItems is
    // read again after any growth, so a, b becomes a, b, a, b.
    for (uint32_t k = 0; k < iIncoming; ++k)
    {
        // An element without storage is left out and the return value does not show it; compare
        // the count before and after to find out.
        if (iCount == iCapacity && !Grow(0)) continue;
        Construct(&pItems[iCount]);
        pItems[iCount] = o.pItems[k];
        ++iCount;
    }
    return iOld;
}

template<class T, uint8_t C> void Array<T, C>::Copy( const Array &o )
{
    // Without this test, self-assignment would destroy the source before reading it.
    if (&o == this) return;
    for (uint32_t k = 0; k < iCount; ++k) Destroy(&pItems[k]);
    iCount = 0;
    // The old block is reused if it is large enough. As the count is now 0, Append asks for just
    // the incoming number of elements.
    Append(o);
}

// Elements live in their own block: an array object may be moved as raw bytes.
template<class T, uint8_t C> struct IsRelocatable<Array<T, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
