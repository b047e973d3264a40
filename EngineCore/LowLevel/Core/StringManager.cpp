#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"

namespace Corvane { namespace EngineCore {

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
    aPools16.RemoveAll(true, true);
    aPools32.RemoveAll(true, true);
    aPools64.RemoveAll(true, true);
    aPools128.RemoveAll(true, true);
    aPools256.RemoveAll(true, true);
}

template<class B> char *StringManager::GetFromPools( PoolArray<B> &aPools, uint32_t iBlockCount )
{
    for (uint32_t i = 0; i < aPools.GetCount(); ++i)
        if (B *p = aPools[i].New()) return p->a;

    // Every pool of the class is full: add one. Other threads look the pools up under the lock.
    std::lock_guard<std::mutex> oGuard(oLock);
    const uint32_t iIndex = aPools.AddEmpty(1, true);
    if (iIndex == PoolArray<B>::kInvalidIndex || !aPools[iIndex].Create(iBlockCount)) return nullptr;
    B *p = aPools[iIndex].New();
    return p ? p->a : nullptr;
}

template<class B> bool StringManager::ReturnToPools( PoolArray<B> &aPools, char *p )
{
    for (uint32_t i = 0; i < aPools.GetCount(); ++i)
        if (aPools[i].Delete(reinterpret_cast<B *>(p))) return true;
    return false;
}

template<class B> bool StringManager::InPools( const PoolArray<B> &aPools, const void *p ) const
{
    for (uint32_t i = 0; i < aPools.GetCount(); ++i)
        if (aPools[i].IsInStorage(p)) return true;
    return false;
}

bool StringManager::ReturnToClass( uint32_t n, char *p )
{
    if (n <= 16)  return ReturnToPools(aPools16, p);
    if (n <= 32)  return ReturnToPools(aPools32, p);
    if (n <= 64)  return ReturnToPools(aPools64, p);
    if (n <= 128) return ReturnToPools(aPools128, p);
    return ReturnToPools(aPools256, p);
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
    if (n <= 16)  return InPools(aPools16, p);
    if (n <= 32)  return InPools(aPools32, p);
    if (n <= 64)  return InPools(aPools64, p);
    if (n <= 128) return InPools(aPools128, p);
    return InPools(aPools256, p);
}

uint32_t StringManager::GetPoolCount( uint32_t iClassSize ) const
{
    switch (iClassSize)
    {
        case 16:  return aPools16.GetCount();
        case 32:  return aPools32.GetCount();
        case 64:  return aPools64.GetCount();
        case 128: return aPools128.GetCount();
        case 256: return aPools256.GetCount();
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
        if      (n <= 16)  p = GetFromPools(aPools16,  8192);
        else if (n <= 32)  p = GetFromPools(aPools32,  8192);
        else if (n <= 64)  p = GetFromPools(aPools64,  4096);
        else if (n <= 128) p = GetFromPools(aPools128, 2048);
        else               p = GetFromPools(aPools256, 1024);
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
