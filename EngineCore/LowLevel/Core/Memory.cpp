#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

std::atomic<uint32_t> Memory::iAllocCount{0};
std::atomic<uint32_t> Memory::iAllocSize{0};
std::atomic<uint32_t> Memory::iMaxAllocCount{0};
std::atomic<uint32_t> Memory::iMaxAllocSize{0};
std::atomic<uint32_t> Memory::iDeviceAllocCount{0};
std::atomic<uint32_t> Memory::iDeviceAllocSize{0};
std::atomic<uint32_t> Memory::iMaxDeviceAllocCount{0};
std::atomic<uint32_t> Memory::iMaxDeviceAllocSize{0};

static void RaiseTo( std::atomic<uint32_t> &oMax, uint32_t iValue )
{
    uint32_t iOld = oMax.load(std::memory_order_relaxed);
    while (iOld < iValue && !oMax.compare_exchange_weak(iOld, iValue, std::memory_order_relaxed)) { }
}

void Memory::AddDeviceAlloc( uint8_t, uint32_t iSize )
{
    const uint32_t iNewSize  = iDeviceAllocSize.fetch_add(iSize, std::memory_order_relaxed) + iSize;
    const uint32_t iNewCount = iDeviceAllocCount.fetch_add(1, std::memory_order_relaxed) + 1;
    RaiseTo(iMaxDeviceAllocSize, iNewSize);
    RaiseTo(iMaxDeviceAllocCount, iNewCount);
}

void Memory::RemoveDeviceAlloc( uint8_t, uint32_t iSize )
{
    iDeviceAllocSize.fetch_sub(iSize, std::memory_order_relaxed);
    iDeviceAllocCount.fetch_sub(1, std::memory_order_relaxed);
}

void *Memory::AllocSized( uint32_t n, uint32_t iElementSize )
{
    const uint64_t iBytes = uint64_t(n) * iElementSize;
    // The counted size must fit the 32-bit counters and header word.
    if (iBytes + kCountedHeaderSize > 0xFFFFFFFFull) return nullptr;
    uint8_t *pBlock = static_cast<uint8_t *>(std::malloc(size_t(iBytes) + kHeaderSize));
    if (pBlock == nullptr) return nullptr;
    iAllocCount.fetch_add(1, std::memory_order_relaxed);
    iAllocSize.fetch_add(uint32_t(iBytes) + kCountedHeaderSize, std::memory_order_relaxed);
    std::memcpy(pBlock + kHeaderSize - 4, &n, 4);
    return pBlock + kHeaderSize;
}

void Memory::FreeSized( void *p, uint32_t iElementSize )
{
    uint8_t *pBlock = static_cast<uint8_t *>(p) - kHeaderSize;
    const uint32_t n = GetSizedCount(p);
    iAllocCount.fetch_sub(1, std::memory_order_relaxed);
    iAllocSize.fetch_sub(n * iElementSize + kCountedHeaderSize, std::memory_order_relaxed);
    std::free(pBlock);
}

void *Memory::ReallocSized( void *p, uint32_t n, uint32_t iElementSize )
{
    if (p == nullptr) return AllocSized(n, iElementSize);
    const uint64_t iBytes = uint64_t(n) * iElementSize;
    if (iBytes + kCountedHeaderSize > 0xFFFFFFFFull) return nullptr;
    const uint32_t iOld = GetSizedCount(p);
    uint8_t *pBlock = static_cast<uint8_t *>(std::realloc(static_cast<uint8_t *>(p) - kHeaderSize, size_t(iBytes) + kHeaderSize));
    if (pBlock == nullptr) return nullptr;
    iAllocSize.fetch_sub(iOld * iElementSize, std::memory_order_relaxed);
    iAllocSize.fetch_add(uint32_t(iBytes), std::memory_order_relaxed);
    std::memcpy(pBlock + kHeaderSize - 4, &n, 4);
    return pBlock + kHeaderSize;
}

void *Memory::OptimizedMalloc( uint32_t iSize, uint8_t, const char *, uint32_t )
{
    void *p = std::malloc(iSize);
    if (p != nullptr)
    {
        iAllocCount.fetch_add(1, std::memory_order_relaxed);
        iAllocSize.fetch_add(iSize, std::memory_order_relaxed);
    }
    return p;
}

void Memory::OptimizedFree( void *p, uint32_t iSize )
{
    iAllocCount.fetch_sub(1, std::memory_order_relaxed);
    iAllocSize.fetch_sub(iSize, std::memory_order_relaxed);
    std::free(p);
}

bool AllocateByteArray( uint32_t n, uint8_t *&pOut )
{
    return Memory::AllocArray(n, pOut);
}

void *AudioLibMalloc( size_t n )
{
    if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
    return Memory::AllocSized(uint32_t(n), 1);
}

void *AudioLibCalloc( size_t iCount, size_t iSize )
{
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
    void *pNew = AudioLibMalloc(n);
    if (pNew == nullptr) return nullptr;
    if (pOld != nullptr)
    {
        const size_t iOldSize = Memory::GetSizedCount(pOld);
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
