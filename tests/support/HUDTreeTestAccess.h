#pragma once
// Test access to a HUD tree's private state: its viewport aspect ratio, set without a render target;
// its running actions in the order they were called; its input event mappings.

#include "EngineCore/HighLevel/Hud/HUDTree.h"

namespace Corvane { namespace EngineCore {

struct HUDTreeTestAccess
{
    static void SetAspect( HUDTree *t, float r ) { t->fViewportAspectRatio = r; t->fViewportAspectRatioInv = 1.0f / r; }
    static uint32_t GetRunningCount( const HUDTree *t ) { return t->aRunningActions.GetCount(); }
    static HUDAction *GetRunningAt( const HUDTree *t, uint32_t i ) { return t->aRunningActions[i]; }
    static uint32_t GetInputEventMappingCount( const HUDTree *t ) { return t->aInputEventMappings.GetCount(); }
    static const HUDTree::InputEventMapping &GetInputEventMappingAt( const HUDTree *t, uint32_t i ) { return t->aInputEventMappings[i]; }
};

}} // namespace Corvane::EngineCore
