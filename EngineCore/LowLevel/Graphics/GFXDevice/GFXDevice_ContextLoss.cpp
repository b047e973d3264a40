#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

bool GFXDevice::HandleGraphicContextLoss( uint32_t, GFXVertexBuffer *const *, uint32_t, GFXIndexBuffer *const *,
                                          uint32_t, GFXTexture *const * )
{
    // The OpenGL and null back-ends keep their objects across a lost window: nothing to rebuild.
    return true;
}

}} // namespace Corvane::EngineCore
