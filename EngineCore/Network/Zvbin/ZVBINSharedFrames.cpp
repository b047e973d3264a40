/*
 * Keeps a header and its payload in one allocation, adding the storage to the optional counter on
 * creation and subtracting the same amount when the last reference goes.
 */
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include "EngineCore/LowLevel/Core/Memory.h"

#include <cstring>
#include <new>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

static_assert(sizeof(ZVBINSharedFrames) % 16 == 0, "the frames follow the header");

ZVBINSharedFrames *ZVBINSharedFrames::Create( uint32_t n, const void *p, std::atomic<int64_t> *pCounter )
{
    if (n == 0 || p == nullptr || uint64_t(n) + sizeof(ZVBINSharedFrames) > 0xFFFFFFFFull) return nullptr;
    uint8_t *pBlock = nullptr;
    if (!Memory::AllocSizedBlock(uint32_t(sizeof(ZVBINSharedFrames) + n), pBlock)) return nullptr;
    ZVBINSharedFrames *s = new (pBlock) ZVBINSharedFrames(n, pCounter);
    std::memcpy(pBlock + sizeof(ZVBINSharedFrames), p, n);
    if (pCounter) pCounter->fetch_add(int64_t(s->GetStorage()));
    return s;
}

void ZVBINSharedFrames::Release( ZVBINSharedFrames *&p )
{
    if (p == nullptr) return;
    ZVBINSharedFrames *s = p;
    p = nullptr;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference;
    // any other value leaves the block to its remaining holders.
    if (s->iReferences.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Done before the destructor, since the counter pointer and the size both live in the block.
    if (s->pCounter) s->pCounter->fetch_sub(int64_t(s->GetStorage()));
    s->~ZVBINSharedFrames();
    uint8_t *pBlock = reinterpret_cast<uint8_t *>(s);
    Memory::FreeSizedBlock(pBlock);
}

}} // namespace Corvane::ClientCore
