#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"

namespace Corvane { namespace EngineCore {

void RendererHUDManager::DrawTree( HUDTree *pTree )
{
    if (pTree != nullptr && !aTrees.Contains(pTree)) aTrees.Add(pTree);
}

}} // namespace Corvane::EngineCore
