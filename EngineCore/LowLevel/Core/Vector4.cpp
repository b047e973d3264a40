/*
 * Formats the four components, widened to double, and hands them to the log.
 */
#include "EngineCore/LowLevel/Core/Vector4.h"

#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

void Vector4::DebugPrint( ) const
{
    Log::MessageF(1, "%f %f %f %f", double(x), double(y), double(z), double(w));
}

} } // namespace Corvane::EngineCore
