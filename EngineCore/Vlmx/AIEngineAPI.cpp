#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <cstring>

namespace VLMX {

AIEngineAPI *__pVLMXEAPIMI = nullptr;

AIEngineAPI::AIEngineAPI( const AIEngineAPI &o )
{
    memcpy(aSlots, o.aSlots, sizeof(aSlots));
}

AIEngineAPI &AIEngineAPI::operator=( const AIEngineAPI &o )
{
    if (this != &o) memcpy(aSlots, o.aSlots, sizeof(aSlots));
    return *this;
}

} // namespace VLMX
