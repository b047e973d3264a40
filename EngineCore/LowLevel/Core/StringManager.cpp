#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"

namespace Corvane { namespace EngineCore {

static constexpr uint32_t kNoPool = 0xFFFFFFFF;

thread_local bool StringManager::bOwnerThread = false;

// Constructed before the engine's other statics, on the main thread (StartupOrder.h).
VELMO_STARTUP(VELMO_STARTUP_STEP_STRINGMANAGER) StringManager StringManager::oTheStringManager;

StringManager::StringManager( )
{
    bOwnerThread = true;
}

StringManager::~StringManager( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    pDeferred = nullptr;
    oClass16.aPools.RemoveAll(true, true);
    oClass32.aPools.RemoveAll(true, true);
    oClass64.aPools.RemoveAll(true, true);
    oClass128.aPools.RemoveAll(true, true);
    oClass256.aPools.RemoveAll(true, true);
}

template<class B> uint32_t StringManager::FindPool( const BlockClass<B> &oClass, const void *p )
{
    // Last pool whose storage starts at or before p; storages never overlap.
    const uint8_t *pByte = static_cast<const uint8_t *>(p);
    uint32_t lo = 0, hi = oClass.aByAddress.GetCount();
    while (lo < hi)
    {
        const uint32_t mid = (lo + hi) / 2;
        const Pool<B, 23> &oPool = oClass.aPools[oClass.aByAddress[mid]];
        if (reinterpret_cast<const uint8_t *>(oPool.GetFirstNode()) <= pByte) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return kNoPool;
    const uint32_t iPool = oClass.aByAddress[lo - 1];
    return oClass.aPools[iPool].IsInStorage(p) ? iPool : kNoPool;
}

template<class B> char *StringManager::GetFromClass( BlockClass<B> &oClass, uint32_t iBlockCount, std::mutex &oLock )
{
    // The oldest pool with a free block serves the request.
    for (uint32_t i = oClass.iFirstFree; i < oClass.aPools.GetCount(); ++i)
    {
        if (B *p = oClass.aPools[i].New())
        {
            oClass.iFirstFree = i;
            return p->a;
        }
    }
    oClass.iFirstFree = oClass.aPools.GetCount();

    // Every pool of the class is full: add one. Other threads look the pools up under the lock.
    // The address index gets its room first: a pool missing from it could not take its blocks back.
    std::lock_guard<std::mutex> oGuard(oLock);
    if (!oClass.aByAddress.Reserve(1)) return nullptr;
    const uint32_t iIndex = oClass.aPools.AddEmpty(1, true);
    if (iIndex == kNoPool) return nullptr;
    Pool<B, 23> &oPool = oClass.aPools[iIndex];
    if (!oPool.Create(iBlockCount)) return nullptr;         // the empty pool stays and is skipped
    uint32_t iAt = oClass.aByAddress.GetCount();
    while (iAt > 0 && oClass.aPools[oClass.aByAddress[iAt - 1]].GetFirstNode() > oPool.GetFirstNode()) --iAt;
    oClass.aByAddress.InsertAt(iAt, iIndex);
    B *p = oPool.New();
    oClass.iFirstFree = iIndex;
    return p ? p->a : nullptr;
}

template<class B> bool StringManager::ReturnToClass( BlockClass<B> &oClass, char *p )
{
    const uint32_t iPool = FindPool(oClass, p);
    if (iPool == kNoPool || !oClass.aPools[iPool].Delete(reinterpret_cast<B *>(p))) return false;
    if (iPool < oClass.iFirstFree) oClass.iFirstFree = iPool;
    return true;
}

bool StringManager::ReturnToClass( uint32_t n, char *p )
{
    if (n <= 16)  return ReturnToClass(oClass16, p);
    if (n <= 32)  return ReturnToClass(oClass32, p);
    if (n <= 64)  return ReturnToClass(oClass64, p);
    if (n <= 128) return ReturnToClass(oClass128, p);
    return ReturnToClass(oClass256, p);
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
    if (n <= 16)  return FindPool(oClass16, p) != kNoPool;
    if (n <= 32)  return FindPool(oClass32, p) != kNoPool;
    if (n <= 64)  return FindPool(oClass64, p) != kNoPool;
    if (n <= 128) return FindPool(oClass128, p) != kNoPool;
    return FindPool(oClass256, p) != kNoPool;
}

uint32_t StringManager::GetPoolCount( uint32_t iClassSize ) const
{
    switch (iClassSize)
    {
        case 16:  return oClass16.aPools.GetCount();
        case 32:  return oClass32.aPools.GetCount();
        case 64:  return oClass64.aPools.GetCount();
        case 128: return oClass128.aPools.GetCount();
        case 256: return oClass256.aPools.GetCount();
        default:  return 0;
    }
}

void StringManager::DrainDeferred( )
{
    DeferredBlock *pList;
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        pList = pDeferred;
        pDeferred = nullptr;
        bHasDeferred.store(false, std::memory_order_relaxed);
    }
    while (pList)
    {
        DeferredBlock *pNext = pList->pNext;
        ReturnToClass(pList->iClassSize, reinterpret_cast<char *>(pList));
        pList = pNext;
    }
}

char *StringManager::GetBuffer( uint32_t n )
{
    if (bOwnerThread && n <= 256)
    {
        if (bHasDeferred.load(std::memory_order_acquire)) DrainDeferred();
        char *p = nullptr;
        if      (n <= 16)  p = GetFromClass(oClass16,  8192, oLock);
        else if (n <= 32)  p = GetFromClass(oClass32,  8192, oLock);
        else if (n <= 64)  p = GetFromClass(oClass64,  4096, oLock);
        else if (n <= 128) p = GetFromClass(oClass128, 2048, oLock);
        else               p = GetFromClass(oClass256, 1024, oLock);
        if (p) return p;
    }
    if (n == 0) return nullptr;
    return static_cast<char *>(Memory::AllocSized(n, 1));
}

void StringManager::ReleaseBuffer( uint32_t n, char *&pBuffer )
{
    if (n == 0 || pBuffer == nullptr) return;
    if (n <= 256)
    {
        if (bOwnerThread)
        {
            if (bHasDeferred.load(std::memory_order_acquire)) DrainDeferred();
            if (ReturnToClass(n, pBuffer)) { pBuffer = nullptr; return; }
        }
        else
        {
            // A pool block freed by another thread: queue it for the owner instead of the heap.
            std::lock_guard<std::mutex> oGuard(oLock);
            if (IsPoolBufferLocked(pBuffer, n))
            {
                DeferredBlock *pBlock = reinterpret_cast<DeferredBlock *>(pBuffer);
                pBlock->pNext = pDeferred;
                pBlock->iClassSize = n;
                pDeferred = pBlock;
                bHasDeferred.store(true, std::memory_order_release);
                pBuffer = nullptr;
                return;
            }
        }
    }
    Memory::FreeSized(pBuffer, 1);
    pBuffer = nullptr;
}

}} // namespace Corvane::EngineCore
