#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <cstring>

namespace VLMX {

AIEngineAPI *__pVLMXEAPIMI = nullptr;

// The package constant records, constant-initialised: a plug-in opened at any time, even from
// another static initialiser, reads filled records. Defined beside the published pointer so that a
// program linking the engine statically carries them too.
#define VLMX_ENGINE_API_PACKAGE(package, Type) constinit const AIEngineAPI::Type##Package package = {
#define VLMX_ENGINE_API_CONSTANT(name, value) AIVariable(float(value)),
#define VLMX_ENGINE_API_PACKAGE_END(package) };
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END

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
