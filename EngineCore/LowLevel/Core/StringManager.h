#pragma once
// The one allocator of text buffers. The thread that constructs it (the main thread) serves small
// requests from pools of 16 to 256-byte blocks; larger requests and other threads use the counted
// heap. A pool block released by another thread is handed back to the owner through a lock-free list.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <atomic>
#include <mutex>

namespace Corvane { namespace EngineCore {

class StringManager
{
public:
    struct MemoryBlock16  { char a[16];  };
    struct MemoryBlock32  { char a[32];  };
    struct MemoryBlock64  { char a[64];  };
    struct MemoryBlock128 { char a[128]; };
    struct MemoryBlock256 { char a[256]; };

    // Lifetime
                StringManager       ( );                            // the constructing thread becomes the owner
               ~StringManager       ( );
    static StringManager *GetInstance( )                            { return &oTheStringManager; }

    // Buffers
    char       *GetBuffer           ( uint32_t n );                 // at least n bytes, or null
    void        ReleaseBuffer       ( uint32_t n, char *&pBuffer ); // n: the size asked for, or one of its class
    void        DumpStatistics      ( )                             { }

    // Queries
    bool        IsOwnerThread       ( ) const                       { return bOwnerThread; }
    uint32_t    GetPoolCount        ( uint32_t iClassSize ) const;  // pools created for a block class
    bool        IsPoolBuffer        ( const void *p, uint32_t n );  // inside a pool of n's class

private:
    // A pool: one counted block of nodes, each a 16-byte header and the block (the size of a node
    // of the general pool). The header holds the free-list link while the node is free, and for
    // good the node's class and pool index and a tag word in front of the block that no heap
    // buffer's length word can equal: a release finds its pool in constant time.
    struct PoolSlot
    {
        uint8_t    *pNodes      = nullptr;      // null when the creation failed: the pool is skipped
        uint8_t    *pFreeHead   = nullptr;      // first free node
        uint32_t    iCapacity   = 0;
        uint32_t    iUsedCount  = 0;
    };
    // The pools of one block class, oldest first; every pool before iFirstFree is full.
    struct BlockClass
    {
        PoolSlot               *pFirstFree  = nullptr;  // the pool at iFirstFree, or null past the last
        Array<PoolSlot, 23>     aPools;
        uint32_t                iFirstFree  = 0;
        uint32_t                iBlockSize  = 0;
        uint32_t                iBlockCount = 0;    // blocks per new pool
    };
    static constexpr uint32_t   kClassCount = 5;

    char       *GetFromClass        ( uint32_t iClass );
    static void SetFirstFree        ( BlockClass &oClass, uint32_t i );
    char       *AddPool             ( uint32_t iClass );
    void        ReturnNode          ( uint8_t *pNode );
    void        DrainDeferred       ( );
    bool        IsPoolBufferLocked  ( const void *p, uint32_t n ) const;

    BlockClass                  aClasses[kClassCount];

    // Guards the classes' shape against other threads' look-ups; the deferred list needs no lock.
    std::mutex                  oLock;
    std::atomic<uint8_t *>      pDeferred       { nullptr };    // nodes released by other threads

    static thread_local bool    bOwnerThread;
    static StringManager        oTheStringManager;
};

}} // namespace Corvane::EngineCore
