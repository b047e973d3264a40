#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"

namespace Corvane { namespace EngineCore {

AudioBackend_NULL *AudioBackend_NULL::GetInstance( )
{
    // Constant-initialised: it exists before any device and outlives them all.
    static constinit AudioBackend_NULL oTheBackend;
    return &oTheBackend;
}

}} // namespace Corvane::EngineCore
