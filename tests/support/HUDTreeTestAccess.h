#pragma once
// Test access to a HUD tree's private state: its viewport aspect ratio, set without a render target.

#include "EngineCore/HighLevel/Hud/HUDTree.h"

namespace Corvane { namespace EngineCore {

struct HUDTreeTestAccess
{
    static void SetAspect( HUDTree *t, float r ) { t->fViewportAspectRatio = r; t->fViewportAspectRatioInv = 1.0f / r; }
};

}} // namespace Corvane::EngineCore
