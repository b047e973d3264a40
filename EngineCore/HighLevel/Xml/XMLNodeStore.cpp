#include "EngineCore/HighLevel/Xml/XMLNodeStore.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMO_STORE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_STORE_ASAN 1
#endif
#endif
#ifdef VELMO_STORE_ASAN
#include <sanitizer/asan_interface.h>
// Slots not handed out and slots freed are poisoned, so that a use after free is still caught.
#define STORE_POISON(p, n)   ASAN_POISON_MEMORY_REGION(p, n)
#define STORE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define STORE_POISON(p, n)   ((void)(p), (void)(n))
#define STORE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Corvane { namespace EngineCore {

XMLNodeStore *XMLNodeStore::Create( )
{
    void *p = Memory::AllocSized(sizeof(XMLNodeStore), 1);
    return p ? new (p) XMLNodeStore() : nullptr;
}

XMLNodeStore::~XMLNodeStore( )
{
    while (pBlocks)
    {
        Block *pOld = pBlocks;
        pBlocks = pOld->pNext;
        STORE_UNPOISON(pOld, kBlockHeader + pOld->iSize);
        Memory::FreeSized(pOld, 1);
    }
}

void XMLNodeStore::Release( )
{
    if (iRefs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    this->~XMLNodeStore();
    Memory::FreeSized(this, 1);
}

void XMLNodeStore::Reset( )
{
    if (pBlocks == nullptr) return;
    // The newest block is the largest: it alone is kept.
    while (Block *pOld = pBlocks->pNext)
    {
        pBlocks->pNext = pOld->pNext;
        STORE_UNPOISON(pOld, kBlockHeader + pOld->iSize);
        Memory::FreeSized(pOld, 1);
    }
    pNext = reinterpret_cast<uint8_t *>(pBlocks) + kBlockHeader;
    pEnd = pNext + pBlocks->iSize;
    STORE_POISON(pNext, pBlocks->iSize);
}

bool XMLNodeStore::AddBlock( uint32_t iNeeded )
{
    // Blocks double from a small first one: a short document pays little, a large one few blocks.
    uint32_t iSize = pBlocks ? pBlocks->iSize * 2 : kFirstBlock;
    if (iSize > kLargestBlock) iSize = kLargestBlock;
    if (iSize < iNeeded) iSize = iNeeded;
    void *p = Memory::AllocSized(kBlockHeader + iSize, 1);
    if (p == nullptr) return false;
    Block *pBlock = static_cast<Block *>(p);
    pBlock->pNext = pBlocks;
    pBlock->iSize = iSize;
    pBlocks = pBlock;
    pNext = static_cast<uint8_t *>(p) + kBlockHeader;
    pEnd = pNext + iSize;
    STORE_POISON(pNext, iSize);
    return true;
}

void *XMLNodeStore::Allocate( uint32_t iSize )
{
    iSize = (iSize + 15u) & ~15u;
    if (uint32_t(pEnd - pNext) < iSize && !AddBlock(iSize)) return nullptr;
    void *p = pNext;
    pNext += iSize;
    STORE_UNPOISON(p, iSize);
    AddRef();
    return p;
}

void XMLNodeStore::Free( void *p, uint32_t iSize )
{
    STORE_POISON(p, (iSize + 15u) & ~15u);
    Release();
}

}} // namespace Corvane::EngineCore
