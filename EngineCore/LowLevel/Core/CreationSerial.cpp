#include "EngineCore/LowLevel/Core/CreationSerial.h"

#include <atomic>

namespace Corvane { namespace EngineCore {

namespace {
std::atomic<uint64_t> iNextSerial{1};
}

uint64_t CreationSerial::Next( )
{
    return iNextSerial.fetch_add(1, std::memory_order_relaxed);
}

}} // namespace Corvane::EngineCore
