#pragma once
// Counted allocation: every engine heap block goes through here so that the global counters stay
// exact. Sized storage carries its element count in the 32-bit word right in front of the data.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Corvane { namespace EngineCore {

class Memory
{
public:
    // Physical header of sized storage: 16 bytes keep the data 16-byte aligned on x86_64; the count
    // sits in its last 4 bytes, so the word in front of the data pointer reads n. The counters
    // charge the 4-byte header of the original layout.
    static constexpr uint32_t   kHeaderSize         = 16;
    static constexpr uint32_t   kCountedHeaderSize  = 4;

    // Queries. The general counters are kept per thread and summed here: exact for every operation
    // that completed before the call (a block freed on another thread than its own included), a
    // snapshot while other threads allocate. The general maxima are never raised and stay 0; the
    // device maxima are raised atomically, so they are exact and never under-report the peak.
    static uint32_t     GetAllocCount           ( );
    static uint32_t     GetAllocSize            ( bool = false );
    static uint32_t     GetMaxAllocCount        ( )                         { return 0; }
    static uint32_t     GetMaxAllocSize         ( )                         { return 0; }
    static uint32_t     GetDeviceAllocCount     ( )                         { return oDevice.iCount.load(std::memory_order_relaxed); }
    static uint32_t     GetDeviceAllocSize      ( )                         { return oDevice.iSize.load(std::memory_order_relaxed); }
    static uint32_t     GetMaxDeviceAllocCount  ( )                         { return oDevice.iMaxCount.load(std::memory_order_relaxed); }
    static uint32_t     GetMaxDeviceAllocSize   ( )                         { return oDevice.iMaxSize.load(std::memory_order_relaxed); }

    // Gives the system back the pages that freed blocks left unused in every thread's heap (the C
    // library keeps them otherwise): for after a burst of large blocks went. Milliseconds at most.
    static void         ReleaseFreePages        ( );

    // Graphics-device memory, reported by the graphics code
    static void         AddDeviceAlloc          ( uint8_t iCategory, uint32_t iSize );
    static void         RemoveDeviceAlloc       ( uint8_t iCategory, uint32_t iSize );

    // Per-category accounting and leak dumps: present and inert
    static void         RegisterCategory        ( uint8_t, const char * )   { }
    static uint32_t     GetCategoryCount        ( )                         { return 0; }
    static const char  *GetCategoryName         ( uint8_t )                 { return nullptr; }
    static uint32_t     GetCategoryAllocSize    ( uint8_t )                 { return 0; }
    static uint32_t     GetCategoryMaxAllocSize ( uint8_t )                 { return 0; }
    static uint32_t     GetCategoryAllocCount   ( uint8_t )                 { return 0; }
    static uint32_t     GetCategoryMaxAllocCount( uint8_t )                 { return 0; }
    static void         AddStaticAlloc          ( uint8_t, uint32_t )       { }
    static void         RemoveStaticAlloc       ( uint8_t, uint32_t )       { }
    static void         DumpMemoryLeaks         ( )                         { }
    static void         DumpAllocsToFileStart   ( const char * )            { }
    static void         DumpAllocsToFileStop    ( )                         { }
    static void         SynchronizeDataCacheRange( const void *, uint32_t ) { }
    static void         SynchronizeDataCache    ( )                         { }

    // Sized storage of n elements of T (n = 0: null and true)
    template<class T> static bool AllocArray    ( uint32_t n, T *&pOut );
    template<class T> static bool FreeArray     ( T *&p );                  // false when p is null
    // Sized storage of n bytes; n = 0 still allocates the header
    template<class T> static bool AllocSizedBlock( uint32_t n, T *&pOut );
    template<class T> static bool FreeSizedBlock( T *&p );                  // false when p is null
    static uint32_t     GetSizedCount           ( const void *p )           { uint32_t n; std::memcpy(&n, static_cast<const uint8_t *>(p) - 4, 4); return n; }

    // Single objects: no header, the class size is counted
    template<class T, class... A> static T *New ( A &&...args );
    template<class T> static void Delete        ( T *&p );

    // Raw sized storage behind the templates (element size in bytes); null on failure
    static void        *AllocSized              ( uint32_t n, uint32_t iElementSize );
    static void         FreeSized               ( void *p, uint32_t iElementSize );
    // Moves sized storage to a block of n elements (bytes carried over as by a copy); null on
    // failure, the old block then untouched
    static void        *ReallocSized            ( void *p, uint32_t n, uint32_t iElementSize );

private:
    static void        *OptimizedMalloc         ( uint32_t iSize, uint8_t iCategory, const char *pFile, uint32_t iLine );
    static void         OptimizedFree           ( void *p, uint32_t iSize );

    // The general counters: one shard per thread, on a line of its own and written only by its
    // thread (a plain load and store, no locked instruction); Memory.cpp sums and retires them.
    // Sized storage counts inline: a call around every malloc and free cost as much as the count.
    struct alignas(64) Shard
    {
        std::atomic<uint64_t>   iCount{0};
        std::atomic<uint64_t>   iSize{0};
        Shard                  *pNext   = nullptr;      // registry links, under the registry lock
        Shard                  *pPrev   = nullptr;
        uint8_t                 iState  = 0;            // kShardNew, kShardActive or kShardRetired
    };
    struct ShardRetirer;
    static constexpr uint8_t    kShardNew = 0, kShardActive = 1, kShardRetired = 2;
    static constinit thread_local Shard tShard;
    static void         CountSlow               ( uint64_t iCount, uint64_t iSize );   // a thread's first count, or one past its end
    static void         Count                   ( uint64_t iCount, uint64_t iSize );
    static void         CountAlloc              ( uint32_t iSize )  { Count(1, iSize); }
    static void         CountFree               ( uint32_t iSize )  { Count(~uint64_t(0), uint64_t(0) - iSize); }
    friend void        *CountedBlockAlloc       ( size_t n );
    friend void         CountedBlockFree        ( void *p, size_t n );

    // Graphics-device counters: rare calls, one shared line of their own.
    struct alignas(64) DeviceCounters
    {
        std::atomic<uint32_t> iCount{0}, iSize{0}, iMaxCount{0}, iMaxSize{0};
    };
    static DeviceCounters oDevice;
};

// Byte blocks of sized storage (n = 0: null and true)
bool    AllocateByteArray   ( uint32_t n, uint8_t *&pOut );

// Allocation hooks handed to the Ogg, Vorbis and Theora libraries: counted byte blocks
void   *AudioLibMalloc      ( size_t n );
void   *AudioLibCalloc      ( size_t iCount, size_t iSize );
void   *AudioLibRealloc     ( void *pOld, size_t n );
void    AudioLibFree        ( void *p );

// Counts are kept modulo 2^64: a thread that frees more than it allocated holds a negative share,
// and the sum stays exact.
inline void Memory::Count( uint64_t iCount, uint64_t iSize )
{
    Shard &oShard = tShard;
    if (oShard.iState != kShardActive) [[unlikely]] { CountSlow(iCount, iSize); return; }
    oShard.iCount.store(oShard.iCount.load(std::memory_order_relaxed) + iCount, std::memory_order_relaxed);
    oShard.iSize.store(oShard.iSize.load(std::memory_order_relaxed) + iSize, std::memory_order_relaxed);
}

inline void *Memory::AllocSized( uint32_t n, uint32_t iElementSize )
{
    const uint64_t iBytes = uint64_t(n) * iElementSize;
    // The counted size must fit the 32-bit counters and header word.
    if (iBytes + kCountedHeaderSize > 0xFFFFFFFFull) return nullptr;
    uint8_t *pBlock = static_cast<uint8_t *>(std::malloc(size_t(iBytes) + kHeaderSize));
    if (pBlock == nullptr) return nullptr;
    CountAlloc(uint32_t(iBytes) + kCountedHeaderSize);
    std::memcpy(pBlock + kHeaderSize - 4, &n, 4);
    return pBlock + kHeaderSize;
}

inline void Memory::FreeSized( void *p, uint32_t iElementSize )
{
    uint8_t *pBlock = static_cast<uint8_t *>(p) - kHeaderSize;
    CountFree(GetSizedCount(p) * iElementSize + kCountedHeaderSize);
    std::free(pBlock);
}

template<class T> bool Memory::AllocArray( uint32_t n, T *&pOut )
{
    if (n == 0) { pOut = nullptr; return true; }
    pOut = static_cast<T *>(AllocSized(n, sizeof(T)));
    return pOut != nullptr;
}

template<class T> bool Memory::FreeArray( T *&p )
{
    if (p == nullptr) return false;
    FreeSized(const_cast<void *>(static_cast<const void *>(p)), sizeof(T));
    p = nullptr;
    return true;
}

template<class T> bool Memory::AllocSizedBlock( uint32_t n, T *&pOut )
{
    pOut = static_cast<T *>(AllocSized(n, 1));
    return pOut != nullptr;
}

template<class T> bool Memory::FreeSizedBlock( T *&p )
{
    if (p == nullptr) return false;
    FreeSized(const_cast<void *>(static_cast<const void *>(p)), 1);
    p = nullptr;
    return true;
}

template<class T, class... A> T *Memory::New( A &&...args )
{
    void *p = OptimizedMalloc(sizeof(T), 0, nullptr, 0);
    return p ? new (p) T(std::forward<A>(args)...) : nullptr;
}

template<class T> void Memory::Delete( T *&p )
{
    if (p == nullptr) return;
    p->~T();
    OptimizedFree(p, sizeof(T));
    p = nullptr;
}

}} // namespace Corvane::EngineCore
