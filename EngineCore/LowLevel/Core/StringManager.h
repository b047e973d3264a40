#pragma once
// The one allocator of text buffers. The thread that constructs it (the main thread) serves small
// requests from pools of 16 to 256-byte blocks; larger requests and other threads use the counted
// heap. A pool block released by another thread is handed back to the owner through a locked list.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Pool.h"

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
    template<class B> using PoolArray = Array<Pool<B, 23>, 23>;
    struct DeferredBlock { DeferredBlock *pNext; uint32_t iClassSize; };

    template<class B> char *GetFromPools    ( PoolArray<B> &aPools, uint32_t iBlockCount );
    template<class B> bool  ReturnToPools   ( PoolArray<B> &aPools, char *p );
    template<class B> bool  InPools         ( const PoolArray<B> &aPools, const void *p ) const;
    bool        ReturnToClass       ( uint32_t n, char *p );
    bool        IsPoolBufferLocked  ( const void *p, uint32_t n ) const;
    void        DrainDeferred       ( );

    PoolArray<MemoryBlock16>    aPools16;
    PoolArray<MemoryBlock32>    aPools32;
    PoolArray<MemoryBlock64>    aPools64;
    PoolArray<MemoryBlock128>   aPools128;
    PoolArray<MemoryBlock256>   aPools256;

    // Guards the pool arrays' shape (owner writes, other threads' look-ups) and the deferred list.
    std::mutex                  oLock;
    DeferredBlock              *pDeferred       = nullptr;
    std::atomic<bool>           bHasDeferred    { false };

    static thread_local bool    bOwnerThread;
    static StringManager        oTheStringManager;
};

}} // namespace Corvane::EngineCore
