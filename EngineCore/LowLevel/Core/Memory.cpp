/*
 * Keeps the allocation counters and implements the allocators that feed them. A thread's first
 * count links its shard into a registry, and later ones touch that shard alone. When the thread
 * ends, the shard is unlinked and its totals move to the retired sums, so a query adds those sums
 * to the shards still linked. Device memory has separate shared atomics. Blocks either carry their
 * element count in a header or rely on the caller to give the same size again on release.
 */
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/CountedBlock.h"

#include <mutex>
#if defined(__GLIBC__)
#  include <malloc.h>
#endif

namespace Corvane { namespace EngineCore {

Memory::DeviceCounters Memory::oDevice;

// A reader sums the retired totals and every live shard under the registry lock; a thread that
// ends folds its shard into the retired totals.
constinit thread_local Memory::Shard Memory::tShard;

struct Memory::ShardRetirer
{
    // Guards the registry links. A reader holds it for its whole walk, so a thread that is ending
    // waits here and its shard stays alive until the walk is over.
    static std::mutex               oLock;
    static Shard                   *pRegistry;
    static std::atomic<uint64_t>    iRetiredCount;      // folded shards, and threads past their end
    static std::atomic<uint64_t>    iRetiredSize;

    // Folds the thread's shard away when the thread ends (built on the thread's first counted call)
    ~ShardRetirer( )
    {
        std::lock_guard<std::mutex> oGuard(oLock);
        iRetiredCount.fetch_add(tShard.iCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
        iRetiredSize.fetch_add(tShard.iSize.load(std::memory_order_relaxed), std::memory_order_relaxed);
        // A null pPrev marks the head of the list, in which case the registry pointer itself moves
        // on.
        if (tShard.pPrev) tShard.pPrev->pNext = tShard.pNext; else pRegistry = tShard.pNext;
        if (tShard.pNext) tShard.pNext->pPrev = tShard.pPrev;
        // From here on Count takes the slow path, which adds to the retired totals instead of the
        // unlinked shard.
        tShard.iState = kShardRetired;
    }
};

std::mutex              Memory::ShardRetirer::oLock;
Memory::Shard          *Memory::ShardRetirer::pRegistry = nullptr;
std::atomic<uint64_t>   Memory::ShardRetirer::iRetiredCount{0};
std::atomic<uint64_t>   Memory::ShardRetirer::iRetiredSize{0};

void Memory::CountSlow( uint64_t iCount, uint64_t iSize )
{
    using R = ShardRetirer;
    if (tShard.iState == kShardRetired)
    {
        // Late releases of a thread past its end (its remaining thread-local destructors).
        R::iRetiredCount.fetch_add(iCount, std::memory_order_relaxed);
        R::iRetiredSize.fetch_add(iSize, std::memory_order_relaxed);
        return;
    }
    // Built when control first gets here, purely so that its destructor runs at thread end.
    static thread_local ShardRetirer oRetirer;
    {
        std::lock_guard<std::mutex> oGuard(R::oLock);
        tShard.pNext = R::pRegistry;
        if (R::pRegistry) R::pRegistry->pPrev = &tShard;
        R::pRegistry = &tShard;
        tShard.iState = kShardActive;
    }
    // A plain store is enough, because a new shard still holds zeros.
    tShard.iCount.store(iCount, std::memory_order_relaxed);
    tShard.iSize.store(iSize, std::memory_order_relaxed);
}

void Memory::ReleaseFreePages( )
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

uint32_t Memory::GetAllocCount( )
{
    using R = ShardRetirer;
    std::lock_guard<std::mutex> oGuard(R::oLock);
    uint64_t n = R::iRetiredCount.load(std::memory_order_relaxed);
    // Shares wrap modulo 2^64. If one thread allocated 5 blocks and another freed 2 of them, the
    // second holds 2^64 - 2 and the sum is 3.
    for (const Shard *p = R::pRegistry; p; p = p->pNext) n += p->iCount.load(std::memory_order_relaxed);
    return uint32_t(n);
}

// The flag is ignored. Sized blocks are included with their 4-byte header charge.
uint32_t Memory::GetAllocSize( bool )
{
    using R = ShardRetirer;
    std::lock_guard<std::mutex> oGuard(R::oLock);
    uint64_t n = R::iRetiredSize.load(std::memory_order_relaxed);
    for (const Shard *p = R::pRegistry; p; p = p->pNext) n += p->iSize.load(std::memory_order_relaxed);
    return uint32_t(n);
}

static void RaiseTo( std::atomic<uint32_t> &oMax, uint32_t iValue )
{
    uint32_t iOld = oMax.load(std::memory_order_relaxed);
    // A failed exchange reloads iOld, so the loop ends once the stored maximum is at least iValue,
    // whichever thread put it there.
    while (iOld < iValue && !oMax.compare_exchange_weak(iOld, iValue, std::memory_order_relaxed)) { }
}

void Memory::AddDeviceAlloc( uint8_t, uint32_t iSize )
{
    // fetch_add returns the old value; adding iSize gives the total just after this call, a peak
    // that a separate load could miss.
    const uint32_t iNewSize  = oDevice.iSize.fetch_add(iSize, std::memory_order_relaxed) + iSize;
    const uint32_t iNewCount = oDevice.iCount.fetch_add(1, std::memory_order_relaxed) + 1;
    RaiseTo(oDevice.iMaxSize, iNewSize);
    RaiseTo(oDevice.iMaxCount, iNewCount);
}

// The size must equal the one reported to AddDeviceAlloc. The maxima stay as they are.
void Memory::RemoveDeviceAlloc( uint8_t, uint32_t iSize )
{
    oDevice.iSize.fetch_sub(iSize, std::memory_order_relaxed);
    oDevice.iCount.fetch_sub(1, std::memory_order_relaxed);
}

// iElementSize must be the one the block was allocated with, since the old byte size is worked out
// from it.
void *Memory::ReallocSized( void *p, uint32_t n, uint32_t iElementSize )
{
    if (p == nullptr) return AllocSized(n, iElementSize);
    const uint64_t iBytes = uint64_t(n) * iElementSize;
    if (iBytes + kCountedHeaderSize > 0xFFFFFFFFull) return nullptr;
    // Read before realloc, which may release the old block.
    const uint32_t iOld = GetSizedCount(p);
    uint8_t *pBlock = static_cast<uint8_t *>(std::realloc(static_cast<uint8_t *>(p) - kHeaderSize, size_t(iBytes) + kHeaderSize));
    if (pBlock == nullptr) return nullptr;
    // The block count and header charge stay the same; only the difference is added, modulo 2^64.
    // Going from 10 to 4 elements of 8 bytes lowers the size by 48.
    Count(0, uint64_t(iBytes) - uint64_t(iOld) * iElementSize);
    // realloc carried the old header along, so the count has to be rewritten.
    std::memcpy(pBlock + kHeaderSize - 4, &n, 4);
    return pBlock + kHeaderSize;
}

void *Memory::OptimizedMalloc( uint32_t iSize, uint8_t, const char *, uint32_t )
{
    void *p = std::malloc(iSize);
    if (p != nullptr) CountAlloc(iSize);
    return p;
}

// Lowers the count without looking at p; Delete filters out null beforehand.
void Memory::OptimizedFree( void *p, uint32_t iSize )
{
    CountFree(iSize);
    std::free(p);
}

void *CountedBlockAlloc( size_t n )
{
    // The upper limit lets the size fit the 32-bit counter argument without loss.
    if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
    void *p = std::malloc(n);
    if (p != nullptr) Memory::CountAlloc(uint32_t(n));
    return p;
}

// No header records the size, so n must repeat the value given to CountedBlockAlloc.
void CountedBlockFree( void *p, size_t n )
{
    if (p == nullptr) return;
    Memory::CountFree(uint32_t(n));
    std::free(p);
}

bool AllocateByteArray( uint32_t n, uint8_t *&pOut )
{
    return Memory::AllocArray(n, pOut);
}

void *AudioLibMalloc( size_t n )
{
    if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
    // One-byte elements make the stored count equal the byte size, which AudioLibRealloc reads
    // back.
    return Memory::AllocSized(uint32_t(n), 1);
}

void *AudioLibCalloc( size_t iCount, size_t iSize )
{
    // Refuses a product that would wrap; the zero test comes first to avoid dividing by zero. A
    // zero product gives null.
    if (iSize != 0 && iCount > SIZE_MAX / iSize) return nullptr;
    const size_t n = iCount * iSize;
    void *p = AudioLibMalloc(n);
    if (p != nullptr) std::memset(p, 0, n);
    return p;
}

void *AudioLibRealloc( void *pOld, size_t n )
{
    if (n == 0)
    {
        AudioLibFree(pOld);
        return nullptr;
    }
    // The new block is obtained before the old one is touched, so on failure the caller still owns
    // pOld.
    void *pNew = AudioLibMalloc(n);
    if (pNew == nullptr) return nullptr;
    if (pOld != nullptr)
    {
        const size_t iOldSize = Memory::GetSizedCount(pOld);
        // Copies the smaller size: shrinking 100 bytes to 40 copies 40, and bytes gained by
        // growing are left unset.
        std::memcpy(pNew, pOld, iOldSize < n ? iOldSize : n);
        AudioLibFree(pOld);
    }
    return pNew;
}

void AudioLibFree( void *p )
{
    if (p != nullptr) Memory::FreeSized(p, 1);
}

}} // namespace Corvane::EngineCore
