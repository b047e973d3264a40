#pragma once
// First-in first-out ring of fixed capacity over plain elements: a full queue refuses new elements
// instead of growing. Elements are copied in by assignment, never constructed or destroyed.

#include "EngineCore/LowLevel/Core/Memory.h"

#include <type_traits>

namespace Corvane { namespace EngineCore {

template<class T, uint8_t iCategory>
class Queue
{
    static_assert(std::is_trivially_copyable_v<T>, "Queue holds plain elements only");

public:
    // Lifetime
                Queue           ( )                                 { }
                Queue           ( const Queue & )                   = delete;
               ~Queue           ( )                                 { Destroy(); }
    Queue      &operator=       ( const Queue & )                   = delete;
    bool        Create          ( uint32_t n );                     // empty ring of n slots; false (queue unchanged) when out of memory
    void        Destroy         ( );
    void        Empty           ( )                                 { iCount = 0; iHead = 0; }

    // Elements
    bool        PushBack        ( const T &v );                     // false when full
    void        PopFirst        ( );                                // nothing when empty
    T          *GetFirst        ( )                                 { return iCount ? &pItems[iHead] : nullptr; }
    T          *GetAt           ( uint32_t i )                      { return i < iCount ? &pItems[Slot(i)] : nullptr; }
    const T    *GetAt           ( uint32_t i ) const                { return i < iCount ? &pItems[Slot(i)] : nullptr; }
    bool        Contains        ( const T &v ) const;               // held elements only, across the wrap

    // Queries
    bool        IsEmpty         ( ) const                           { return iCount == 0; }
    bool        IsFull          ( ) const                           { return iCount == iCapacity; }
    uint32_t    GetCount        ( ) const                           { return iCount; }
    uint32_t    GetSize         ( ) const                           { return iCapacity; }

private:
    uint32_t    Slot            ( uint32_t i ) const                { return uint32_t((uint64_t(iHead) + i) % iCapacity); }

    T          *pItems          = nullptr;
    uint32_t    iCount          = 0;
    uint32_t    iCapacity       = 0;
    uint32_t    iHead           = 0;                                // slot of the oldest element
};

template<class T, uint8_t C> bool Queue<T, C>::Create( uint32_t n )
{
    T *p = nullptr;
    if (!Memory::AllocArray(n, p)) return false;
    // A queue that already has storage gives it back rather than losing it.
    if (pItems) Memory::FreeArray(pItems);
    pItems = p;
    iCapacity = n;
    iCount = 0;
    iHead = 0;
    return true;
}

template<class T, uint8_t C> void Queue<T, C>::Destroy( )
{
    if (pItems) Memory::FreeArray(pItems);
    pItems = nullptr;
    iCapacity = 0;
    iCount = 0;
    iHead = 0;
}

template<class T, uint8_t C> bool Queue<T, C>::PushBack( const T &v )
{
    if (iCount == iCapacity) return false;
    pItems[Slot(iCount)] = v;
    ++iCount;
    return true;
}

template<class T, uint8_t C> void Queue<T, C>::PopFirst( )
{
    if (iCount == 0) return;
    --iCount;
    iHead = (iHead + 1 == iCapacity) ? 0 : iHead + 1;
}

template<class T, uint8_t C> bool Queue<T, C>::Contains( const T &v ) const
{
    if (iCount == 0) return false;
    const uint32_t iLast = Slot(iCount - 1);
    if (iHead <= iLast)
    {
        for (uint32_t k = iHead; k <= iLast; ++k) if (pItems[k] == v) return true;
        return false;
    }
    for (uint32_t k = iHead; k < iCapacity; ++k) if (pItems[k] == v) return true;
    for (uint32_t k = 0; k <= iLast; ++k)        if (pItems[k] == v) return true;
    return false;
}

}} // namespace Corvane::EngineCore
