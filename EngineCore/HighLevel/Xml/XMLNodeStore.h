#pragma once
// Storage of the nodes and attributes that a document makes while it parses or copies: objects are
// carved from counted blocks (one counted allocation per block, not one per object), so the heap
// counters show the blocks the document holds. The store is shared: its document holds one
// reference and every live object one more, so a node detached and kept after its document is gone
// stays valid; the blocks go back to the heap with the last reference. Slots of freed objects are
// not reused; a document that parses again into an idle store starts its blocks over.

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class XMLNodeStore
{
public:
    // Lifetime (the creator holds the first reference)
    static XMLNodeStore *Create     ( );                            // null when out of memory
    void        AddRef              ( )                             { iRefs.fetch_add(1, std::memory_order_relaxed); }
    void        Release             ( );                            // frees the store with the last reference
    bool        IsIdle              ( ) const                       { return iRefs.load(std::memory_order_acquire) == 1; }
    uint32_t    GetObjectCount      ( ) const                       { return iRefs.load(std::memory_order_acquire) - 1; }  // allocated, not yet freed
    void        Reset               ( );                            // idle only: keeps the newest block, empty

    // Objects (on the owner's thread; the slot holds a reference until freed, from any thread)
    void       *Allocate            ( uint32_t iSize );             // 16-byte aligned; null when out of memory
    void        Free                ( void *p, uint32_t iSize );    // after the object's destructor ran

                XMLNodeStore        ( const XMLNodeStore & )        = delete;
    XMLNodeStore &operator=         ( const XMLNodeStore & )        = delete;

private:
                XMLNodeStore        ( )                             { }
               ~XMLNodeStore        ( );
    bool        AddBlock            ( uint32_t iNeeded );

    struct Block
    {
        Block      *pNext;                                          // older block
        uint32_t    iSize;                                          // usable bytes after the header
    };
    static constexpr uint32_t kBlockHeader  = 16;
    static constexpr uint32_t kFirstBlock   = 4096;
    static constexpr uint32_t kLargestBlock = 256 * 1024;

    std::atomic<uint32_t> iRefs{1};
    Block      *pBlocks             = nullptr;                      // newest first
    uint8_t    *pNext               = nullptr;                      // bump position in the newest block
    uint8_t    *pEnd                = nullptr;
};

}} // namespace Corvane::EngineCore
