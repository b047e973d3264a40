#pragma once
// Fixed-capacity block pool: one counted allocation of n nodes, constant-time New and Delete.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace Corvane { namespace EngineCore {

template<class T, uint8_t iCategory>
class Pool
{
public:
                Pool            ( )                                 { }
               ~Pool            ( )                                 { Destroy(); }
    Pool       &operator=       ( const Pool &o );                  // shares the storage

    // Lifetime
    bool        Create          ( uint32_t n );                     // false when the storage cannot be allocated
    void        Destroy         ( );

    // Blocks
    T          *New             ( );                                // null when full
    bool        Delete          ( T *p );                           // false when nothing in use or p outside

    // Queries
    bool        Contains        ( const T *p ) const                { return iUsedCount != 0 && IsInStorage(p); }
    bool        IsInStorage     ( const void *p ) const;            // inside the node storage, in use or not
    const void *GetFirstNode    ( ) const                           { return pNodes; }  // start of the storage, or null
    uint32_t    GetCount        ( ) const                           { return iUsedCount; }
    uint32_t    GetCapacity     ( ) const                           { return iCapacity; }
    bool        IsFull          ( ) const                           { return pFreeHead == nullptr; }
    T          *GetFirst        ( ) const                           { return pUsedHead ? pUsedHead->Value() : nullptr; }
    T          *GetNext         ( T *p ) const                      { Node *n = NodeOf(p)->pNext; return n ? n->Value() : nullptr; }

private:
    // The value lives in raw storage so that a node stays standard layout (its offset is then
    // well defined) whatever the class of the value.
    struct Node
    {
        Node   *pNext;
        Node   *pPrev;
        alignas(T) uint8_t aValue[sizeof(T)];
        T      *Value           ( )                                 { return std::launder(reinterpret_cast<T *>(aValue)); }
    };
    static Node *NodeOf         ( T *p )                            { return reinterpret_cast<Node *>(reinterpret_cast<uint8_t *>(p) - offsetof(Node, aValue)); }

    Node       *pNodes          = nullptr;
    Node       *pUsedHead       = nullptr;
    Node       *pFreeHead       = nullptr;
    uint32_t    iCapacity       = 0;
    uint32_t    iUsedCount      = 0;
};

template<class T, uint8_t C> Pool<T, C> &Pool<T, C>::operator=( const Pool &o )
{
    pNodes = o.pNodes; pUsedHead = o.pUsedHead; pFreeHead = o.pFreeHead;
    iCapacity = o.iCapacity; iUsedCount = o.iUsedCount;
    return *this;
}

template<class T, uint8_t C> bool Pool<T, C>::Create( uint32_t n )
{
    // Raw node storage: nodes are linked by hand and their values constructed in place.
    if (n == 0 || !Memory::AllocArray(n, pNodes))
    {
        pNodes = nullptr;
        return false;
    }
    if constexpr (std::is_class_v<T>)
        for (uint32_t i = 0; i < n; ++i) new (pNodes[i].aValue) T;
    iCapacity = n;
    pFreeHead = &pNodes[0];
    pUsedHead = nullptr;
    pNodes[0].pPrev = nullptr;
    for (uint32_t i = 0; i + 1 < n; ++i)
    {
        pNodes[i].pNext = &pNodes[i + 1];
        pNodes[i + 1].pPrev = &pNodes[i];
    }
    pNodes[n - 1].pNext = nullptr;
    return true;
}

template<class T, uint8_t C> void Pool<T, C>::Destroy( )
{
    if (pNodes == nullptr) return;
    if constexpr (std::is_class_v<T>)
        for (uint32_t i = 0; i < iCapacity; ++i) pNodes[i].Value()->~T();
    Memory::FreeArray(pNodes);
    pUsedHead = pFreeHead = nullptr;
    iCapacity = iUsedCount = 0;
}

template<class T, uint8_t C> T *Pool<T, C>::New( )
{
    Node *pNode = pFreeHead;
    if (pNode == nullptr) return nullptr;
    pFreeHead = pNode->pNext;
    if (pFreeHead) pFreeHead->pPrev = nullptr;
    pNode->pPrev = nullptr;
    pNode->pNext = pUsedHead;
    if (pUsedHead) pUsedHead->pPrev = pNode;
    ++iUsedCount;
    pUsedHead = pNode;
    return pNode->Value();
}

template<class T, uint8_t C> bool Pool<T, C>::IsInStorage( const void *p ) const
{
    const uint8_t *pByte  = static_cast<const uint8_t *>(p);
    const uint8_t *pBegin = reinterpret_cast<const uint8_t *>(pNodes);
    return pNodes != nullptr && pByte >= pBegin && pByte < pBegin + size_t(iCapacity) * sizeof(Node);
}

template<class T, uint8_t C> bool Pool<T, C>::Delete( T *p )
{
    if (iUsedCount == 0 || !IsInStorage(p)) return false;
    Node *pNode = NodeOf(p);
    if (pNode->pNext) pNode->pNext->pPrev = pNode->pPrev;
    if (pNode->pPrev) pNode->pPrev->pNext = pNode->pNext;
    if (pUsedHead == pNode)
    {
        pUsedHead = pNode->pNext;
        if (pUsedHead) pUsedHead->pPrev = nullptr;
    }
    pNode->pNext = pFreeHead;
    if (pFreeHead) pFreeHead->pPrev = pNode;
    pFreeHead = pNode;
    pNode->pPrev = nullptr;
    --iUsedCount;
    // A free node always holds a freshly constructed object.
    if constexpr (std::is_class_v<T>)
    {
        pNode->Value()->~T();
        new (pNode->aValue) T;
    }
    return true;
}

// Nodes live in their own block: a pool object may be moved as raw bytes.
template<class T, uint8_t C> struct IsRelocatable<Pool<T, C>> : std::true_type { };

}} // namespace Corvane::EngineCore
