#include "EngineCore/HighLevel/Hud/HUDOutput.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"

namespace Corvane { namespace EngineCore {

void HUDOutput::SetRenderMap( GFXRenderMap *p )
{
    if (p == pRenderMap) return;
    if (p) p->AddRef();
    if (pRenderMap) pRenderMap->Release();
    pRenderMap = p;
}

}} // namespace Corvane::EngineCore
