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
    // The pools of one block class, oldest first, with two search aids that change no result:
    // every pool before iFirstFree is full, and aByAddress orders the created pools by storage
    // address so that a released block finds its pool by bisection.
    template<class B> struct BlockClass
    {
        Array<Pool<B, 23>, 23>  aPools;
        Array<uint32_t, 23>     aByAddress;
        uint32_t                iFirstFree = 0;
    };
    struct DeferredBlock { DeferredBlock *pNext; uint32_t iClassSize; };

    template<class B> static char  *GetFromClass    ( BlockClass<B> &oClass, uint32_t iBlockCount, std::mutex &oLock );
    template<class B> static bool   ReturnToClass   ( BlockClass<B> &oClass, char *p );
    template<class B> static uint32_t FindPool      ( const BlockClass<B> &oClass, const void *p );  // index, or ~0
    bool        ReturnToClass       ( uint32_t n, char *p );
    bool        IsPoolBufferLocked  ( const void *p, uint32_t n ) const;
    void        DrainDeferred       ( );

    BlockClass<MemoryBlock16>   oClass16;
    BlockClass<MemoryBlock32>   oClass32;
    BlockClass<MemoryBlock64>   oClass64;
    BlockClass<MemoryBlock128>  oClass128;
    BlockClass<MemoryBlock256>  oClass256;

    // Guards the classes' shape (owner writes, other threads' look-ups) and the deferred list.
    std::mutex                  oLock;
    DeferredBlock              *pDeferred       = nullptr;
    std::atomic<bool>           bHasDeferred    { false };

    static thread_local bool    bOwnerThread;
    static StringManager        oTheStringManager;
};

}} // namespace Corvane::EngineCore
