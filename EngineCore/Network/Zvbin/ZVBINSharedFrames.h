#pragma once
// Frames that go unchanged to many relay connections (a broadcast's fan-out, a voice block's
// listeners): one copy that every connection's queue refers to, freed with its last reference.
// It counts its storage once in the relay's send count while it lives. References are taken and
// given back on any thread.

#include <atomic>
#include <cstdint>

namespace Corvane { namespace ClientCore {

class ZVBINSharedFrames
{
public:
    // A copy of the n bytes holding one reference, counted in the counter when there is one; null
    // for no bytes or no memory
    static ZVBINSharedFrames *Create    ( uint32_t n, const void *p, std::atomic<int64_t> *pCounter );
    // The reference given back, the pointer cleared (null does nothing)
    static void     Release             ( ZVBINSharedFrames *&p );

    void            Retain              ( )                         { iReferences.fetch_add(1, std::memory_order_relaxed); }
    const uint8_t  *GetData             ( ) const                   { return reinterpret_cast<const uint8_t *>(this + 1); }
    uint32_t        GetSize             ( ) const                   { return iSize; }
    uint32_t        GetReferenceCount   ( ) const                   { return iReferences.load(); }
    uint64_t        GetStorage          ( ) const                   { return sizeof(ZVBINSharedFrames) + uint64_t(iSize); }

                    ZVBINSharedFrames   ( const ZVBINSharedFrames & ) = delete;
    ZVBINSharedFrames &operator=        ( const ZVBINSharedFrames & ) = delete;

private:
                    ZVBINSharedFrames   ( uint32_t n, std::atomic<int64_t> *p ) : iSize(n), pCounter(p) { }

    std::atomic<uint32_t>   iReferences { 1 };
    uint32_t                iSize       = 0;
    std::atomic<int64_t>   *pCounter    = nullptr;
};

}} // namespace Corvane::ClientCore
