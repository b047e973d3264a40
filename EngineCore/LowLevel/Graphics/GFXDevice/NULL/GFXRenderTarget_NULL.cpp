#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

void GFXRenderTarget::Destroy_NULL( )
{
    // No window and no native handle: only the context block.
    DeleteDeviceContext();
}

}} // namespace Corvane::EngineCore
