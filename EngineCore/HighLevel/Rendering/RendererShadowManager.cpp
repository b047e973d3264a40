#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

// The back-end of the renderer's device; none before the renderer is set.
static uint32_t DriverOf( const Renderer *pRenderer )
{
    const GFXDevice *pDevice = pRenderer ? pRenderer->GetDevice() : nullptr;
    return pDevice ? pDevice->GetDriver() : 0;
}

void RendererShadowManager::SetShadowMapSize( uint16_t i )
{
    if (i < 128) i = 128;
    if (DriverOf(pRenderer) == GFXDevice::kDriverDirect3D9 && i > 1024) i = 1024;
    iMapSizeRequested = i;
}

void RendererShadowManager::SetShadowCascadeCount( uint16_t i )
{
    // Four cascades on OpenGL and on driver 8, two on every other back-end.
    const uint32_t iDriver = DriverOf(pRenderer);
    const uint16_t iMax = (iDriver == GFXDevice::kDriverOpenGL || iDriver == 8) ? 4 : 2;
    if (i == 0) i = 1;
    iCascadesRequested = uint8_t(i > iMax ? iMax : i);
}

void RendererShadowManager::SetShadowPCFSampleCount( uint16_t i )
{
    iPCFSamplesRequested = i >= 8 ? 8 : (i >= 4 ? 4 : 0);
}

}} // namespace Corvane::EngineCore
