#include "EngineCore/Vlmx/AIEngineAPI.h"

namespace VLMX {

// Constant-initialised: a plug-in opened at any time, even from another static initialiser, reads
// filled records.
#define VLMX_ENGINE_API_PACKAGE(package, Type) constinit const AIEngineAPI::Type##Package package = {
#define VLMX_ENGINE_API_CONSTANT(name, value) AIVariable(float(value)),
#define VLMX_ENGINE_API_PACKAGE_END(package) };
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END

} // namespace VLMX
