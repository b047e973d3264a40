#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

void GFXRenderTarget::Destroy_NULL( )
{
    // No window and no native handle: only the context block.
    DeleteDeviceContext();
}

// Nothing is drawn on the null back-end: there is nothing to copy.
bool GFXRenderTarget::CopyToTexture_NULL( GFXTexture * )
{
    return false;
}

bool GFXRenderTarget::CopyToPixelBuffer_NULL( GFXPixelBuffer *, uint16_t, uint16_t, uint16_t, uint16_t )
{
    return false;
}

}} // namespace Corvane::EngineCore
