#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

namespace Corvane { namespace EngineCore {

void RendererShadowManager::SetShadowMapSize( uint16_t i )
{
    iMapSizeRequested = i < 128 ? 128 : i;
}

void RendererShadowManager::SetShadowCascadeCount( uint16_t i )
{
    // The device back-ends that take fewer cascades lower the count in use at draw time.
    iCascadesRequested = uint8_t(i == 0 ? 1 : (i > 4 ? 4 : i));
}

void RendererShadowManager::SetShadowPCFSampleCount( uint16_t i )
{
    iPCFSamplesRequested = i >= 8 ? 8 : (i >= 4 ? 4 : 0);
}

}} // namespace Corvane::EngineCore
