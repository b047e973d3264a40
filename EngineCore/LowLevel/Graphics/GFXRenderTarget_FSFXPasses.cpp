// The passes of the full-screen effects and of the FXAA filter.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

bool GFXRenderTarget::PerformFSAA_FXAA( )
{
    // The filter's passes come with the device's post-effect passes; until then the target stays as drawn.
    return false;
}

}} // namespace Corvane::EngineCore
