#pragma once
// One side of a relay connection's outgoing bytes, in wire order: bytes of its own, appended in
// place, and frames shared with other connections (one copy of a broadcast for every peer it goes
// to), each standing in front of the own byte that was next when it was queued. A sender takes it
// as slices from the first unsent byte and consumes what the socket took. Its storage (own bytes
// and the table of shared frames; the shared frames count apart, once each) is kept in two
// counters, the connection's and the relay's. One thread at a time uses a queue.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "Platform/Posix/Socket_Posix.h"

#include <atomic>
#include <cassert>
#include <cstdint>

namespace Corvane { namespace ClientCore {

class ZVBINSharedFrames;

class ZVBINOutgoingQueue
{
public:
                ZVBINOutgoingQueue      ( )                         { }
               ~ZVBINOutgoingQueue      ( )                         { Clear(0); }
                ZVBINOutgoingQueue      ( const ZVBINOutgoingQueue & ) = delete;
    ZVBINOutgoingQueue &operator=       ( const ZVBINOutgoingQueue & ) = delete;
    // The counters its storage is kept in (either may be null)
    void        SetCounters             ( std::atomic<int64_t> *pOwner, std::atomic<int64_t> *pTotal );

    // Contents
    // Its own bytes: appended to in place (the shared frames keep their places), then Recount
    EngineCore::Buffer &GetBytes        ( )                         { return oBytes; }
    bool        AppendShared            ( ZVBINSharedFrames *p );   // a reference of its own; false without memory
    bool        InsertAhead             ( uint32_t n, const void *p ); // in front of every unsent byte
    bool        IsEmpty                 ( ) const                   { return iSent >= oBytes.GetDataSize() && iFirstShared >= aShared.GetCount(); }
    uint64_t    GetUnsentSize           ( ) const                   { return uint64_t(oBytes.GetDataSize() - iSent) + iSharedUnsent; }
    // The same for a queue nothing was sent from yet (a connection's queued side: sent to its end, a
    // side is cleared before it is queued to again)
    uint64_t    GetQueuedSize           ( ) const                   { assert(iSent == 0); return uint64_t(oBytes.GetDataSize()) + iSharedUnsent; }
    uint32_t    GetSharedCount          ( ) const                   { return aShared.GetCount() - iFirstShared; }   // unsent
    uint64_t    GetSharedUnsentSize     ( ) const                   { return iSharedUnsent; }   // bytes of shared frames unsent
    uint64_t    GetStorage              ( ) const                   { return uint64_t(oBytes.GetCapacity()) + uint64_t(aShared.GetCapacity()) * sizeof(Shared); }
    void        Recount                 ( );                        // the counters follow the storage

    // Sending
    // The unsent bytes in order as slices, at most n of them; the count
    uint32_t    GetSlices               ( EngineCore::Socket_Posix::Slice *p, uint32_t n ) const;
    // The first n unsent bytes went out; emptied, it keeps at most iKept bytes of storage
    void        Consume                 ( uint64_t n, uint32_t iKept );
    // Everything dropped, at most iKept bytes of storage kept
    void        Clear                   ( uint32_t iKept );

private:
    struct Shared
    {
        uint32_t            iAt;                                    // in front of this own byte
        uint32_t            iSkip;                                  // bytes of it already sent
        ZVBINSharedFrames  *p;
    };
    void        Compact                 ( );                        // what was sent removed

    // 64 bytes: a connection's queues are indexed on every queueing
    EngineCore::Buffer      oBytes;
    EngineCore::Array<Shared, 0> aShared;
    uint32_t                iSent           = 0;                    // own bytes sent
    uint32_t                iFirstShared    = 0;                    // shared frames sent whole before it
    uint32_t                iSharedUnsent   = 0;                    // within a connection's cap
    uint32_t                iCounted        = 0;                    // storage as the counters have it
    std::atomic<int64_t>   *pOwner          = nullptr;
    std::atomic<int64_t>   *pTotal          = nullptr;
};

}} // namespace Corvane::ClientCore
