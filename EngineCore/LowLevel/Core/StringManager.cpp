#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Node header: [0, 8) free-list link, [8, 12) class << 28 | pool index, [12, 16) the pool tag. A
// heap buffer's length word is at most 0xFFFFFFFB, so it never reads as the tag.
static constexpr uint32_t kNodeHeader   = 16;
static constexpr uint32_t kPoolTag      = 0xFFFFFFFF;
static constexpr uint32_t kIndexMask    = 0x0FFFFFFF;
static constexpr uint32_t kClassSizes[] = { 16, 32, 64, 128, 256 };
static constexpr uint32_t kClassBlocks[] = { 8192, 8192, 4096, 2048, 1024 };

// Class of a request of n <= 256 bytes, by (n + 15) / 16.
static constexpr uint8_t kClassBySixteenths[17] = { 0, 0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4 };
static uint32_t ClassOf( uint32_t n )   { return kClassBySixteenths[(n + 15) >> 4]; }

static uint8_t *LoadLink( const uint8_t *pNode )                { uint8_t *p; std::memcpy(&p, pNode, sizeof(p)); return p; }
static void     StoreLink( uint8_t *pNode, uint8_t *pNext )     { std::memcpy(pNode, &pNext, sizeof(pNext)); }
static uint32_t LoadWord( const uint8_t *p )                    { uint32_t n; std::memcpy(&n, p, 4); return n; }

thread_local bool StringManager::bOwnerThread = false;

// Constructed before the engine's other statics, on the main thread (StartupOrder.h).
VELMO_STARTUP(VELMO_STARTUP_STEP_STRINGMANAGER) StringManager StringManager::oTheStringManager;

StringManager::StringManager( )
{
    bOwnerThread = true;
    for (uint32_t i = 0; i < kClassCount; ++i)
    {
        aClasses[i].iBlockSize = kClassSizes[i];
        aClasses[i].iBlockCount = kClassBlocks[i];
    }
}

StringManager::~StringManager( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    pDeferred.store(nullptr, std::memory_order_relaxed);
    for (BlockClass &oClass : aClasses)
    {
        for (uint32_t i = 0; i < oClass.aPools.GetCount(); ++i)
            if (oClass.aPools[i].pNodes) Memory::FreeSized(oClass.aPools[i].pNodes, kNodeHeader + oClass.iBlockSize);
        oClass.aPools.RemoveAll(true, true);
        SetFirstFree(oClass, 0);
    }
}

[[gnu::noinline]] char *StringManager::GetFromClass( uint32_t iClass )
{
    // The oldest pool with a free block serves the request.
    BlockClass &oClass = aClasses[iClass];
    const uint32_t iCount = oClass.aPools.GetCount();
    for (uint32_t i = oClass.iFirstFree; i < iCount; ++i)
    {
        PoolSlot &oPool = oClass.aPools[i];
        if (uint8_t *pNode = oPool.pFreeHead)
        {
            oPool.pFreeHead = LoadLink(pNode);
            ++oPool.iUsedCount;
            SetFirstFree(oClass, i);
            return reinterpret_cast<char *>(pNode + kNodeHeader);
        }
    }
    SetFirstFree(oClass, iCount);
    return AddPool(iClass);
}

char *StringManager::AddPool( uint32_t iClass )
{
    // Every pool of the class is full: add one. Other threads look the pools up under the lock.
    BlockClass &oClass = aClasses[iClass];
    std::lock_guard<std::mutex> oGuard(oLock);
    const uint32_t iIndex = oClass.aPools.AddEmpty(1, true);
    if (iIndex == Array<PoolSlot, 23>::kInvalidIndex || iIndex > kIndexMask) return nullptr;
    const uint32_t iNodeSize = kNodeHeader + oClass.iBlockSize;
    // Sized storage of n nodes, counted as the general pool of nodes of this size would be.
    uint8_t *pNodes = static_cast<uint8_t *>(Memory::AllocSized(oClass.iBlockCount, iNodeSize));
    if (pNodes == nullptr) return nullptr;                  // the empty pool stays and is skipped
    const uint32_t iWhere = iClass << 28 | iIndex;
    for (uint32_t i = 0; i < oClass.iBlockCount; ++i)
    {
        uint8_t *pNode = pNodes + size_t(i) * iNodeSize;
        StoreLink(pNode, i + 1 < oClass.iBlockCount ? pNode + iNodeSize : nullptr);
        std::memcpy(pNode + 8, &iWhere, 4);
        std::memcpy(pNode + 12, &kPoolTag, 4);
    }
    PoolSlot &oPool = oClass.aPools[iIndex];
    oPool.pNodes = pNodes;
    oPool.iCapacity = oClass.iBlockCount;
    oPool.pFreeHead = LoadLink(pNodes);
    oPool.iUsedCount = 1;
    SetFirstFree(oClass, iIndex);
    return reinterpret_cast<char *>(pNodes + kNodeHeader);
}

void StringManager::SetFirstFree( BlockClass &oClass, uint32_t i )
{
    oClass.iFirstFree = i;
    oClass.pFirstFree = i < oClass.aPools.GetCount() ? &oClass.aPools[i] : nullptr;
}

void StringManager::ReturnNode( uint8_t *pNode )
{
    const uint32_t iWhere = LoadWord(pNode + 8);
    BlockClass &oClass = aClasses[iWhere >> 28];
    const uint32_t iPool = iWhere & kIndexMask;
    PoolSlot &oPool = oClass.aPools[iPool];
    StoreLink(pNode, oPool.pFreeHead);
    oPool.pFreeHead = pNode;
    --oPool.iUsedCount;
    if (iPool < oClass.iFirstFree) SetFirstFree(oClass, iPool);
}

void StringManager::DrainDeferred( )
{
    uint8_t *pNode = pDeferred.exchange(nullptr, std::memory_order_acquire);
    while (pNode)
    {
        uint8_t *pNext = LoadLink(pNode);
        ReturnNode(pNode);
        pNode = pNext;
    }
}

bool StringManager::IsPoolBuffer( const void *p, uint32_t n )
{
    if (n > 256) return false;
    std::unique_lock<std::mutex> oGuard(oLock, std::defer_lock);
    if (!bOwnerThread) oGuard.lock();
    return IsPoolBufferLocked(p, n);
}

bool StringManager::IsPoolBufferLocked( const void *p, uint32_t n ) const
{
    const BlockClass &oClass = aClasses[ClassOf(n)];
    const uint8_t *pByte = static_cast<const uint8_t *>(p);
    const size_t iNodeSize = kNodeHeader + oClass.iBlockSize;
    for (uint32_t i = 0; i < oClass.aPools.GetCount(); ++i)
    {
        const PoolSlot &oPool = oClass.aPools[i];
        if (oPool.pNodes && pByte >= oPool.pNodes && pByte < oPool.pNodes + oPool.iCapacity * iNodeSize) return true;
    }
    return false;
}

uint32_t StringManager::GetPoolCount( uint32_t iClassSize ) const
{
    for (uint32_t i = 0; i < kClassCount; ++i)
        if (kClassSizes[i] == iClassSize) return aClasses[i].aPools.GetCount();
    return 0;
}

char *StringManager::GetBuffer( uint32_t n )
{
    if (bOwnerThread && n <= 256)
    {
        if (pDeferred.load(std::memory_order_relaxed) != nullptr) [[unlikely]] DrainDeferred();
        const uint32_t iClass = ClassOf(n);
        // Usually the first pool with a free block still has one.
        if (PoolSlot *pPool = aClasses[iClass].pFirstFree) [[likely]]
        {
            if (uint8_t *pNode = pPool->pFreeHead) [[likely]]
            {
                pPool->pFreeHead = LoadLink(pNode);
                ++pPool->iUsedCount;
                return reinterpret_cast<char *>(pNode + kNodeHeader);
            }
        }
        if (char *p = GetFromClass(iClass)) return p;
    }
    if (n == 0) return nullptr;
    return static_cast<char *>(Memory::AllocSized(n, 1));
}

void StringManager::ReleaseBuffer( uint32_t n, char *&pBuffer )
{
    if (n == 0 || pBuffer == nullptr) return;
    uint8_t *pBytes = reinterpret_cast<uint8_t *>(pBuffer);
    pBuffer = nullptr;
    // A heap buffer's length word never reads as the pool tag.
    if (LoadWord(pBytes - 4) != kPoolTag)
    {
        Memory::FreeSized(pBytes, 1);
        return;
    }
    uint8_t *pNode = pBytes - kNodeHeader;
    if (bOwnerThread)
    {
        ReturnNode(pNode);
        return;
    }
    // A pool block freed by another thread: queued for the owner, who takes it back on its next call.
    uint8_t *pHead = pDeferred.load(std::memory_order_relaxed);
    do StoreLink(pNode, pHead);
    while (!pDeferred.compare_exchange_weak(pHead, pNode, std::memory_order_release, std::memory_order_relaxed));
}

}} // namespace Corvane::EngineCore
