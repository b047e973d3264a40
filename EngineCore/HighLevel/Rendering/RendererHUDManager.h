#pragma once
// Draws the heads-up display of a frame: the HUD trees queued for it, over the scene.

#include "EngineCore/LowLevel/Core/Array.h"

namespace Corvane { namespace EngineCore {

class HUDTree;
class Renderer;

class RendererHUDManager
{
public:
                RendererHUDManager  ( )                             { }
               ~RendererHUDManager  ( )                             { Reset(); }
                RendererHUDManager  ( const RendererHUDManager & )  = delete;
    RendererHUDManager &operator=   ( const RendererHUDManager & )  = delete;

    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    void        DrawTree        ( HUDTree *pTree );                 // queued once for the coming draw
    uint32_t    GetQueuedTreeCount( ) const                         { return aTrees.GetCount(); }
    void        Reset           ( )                                 { aTrees.RemoveAll(false); }  // storage kept: no allocation per frame

    // Frame steps; the tree drawing itself joins with the HUD components
    bool        DrawOffscreenOutputs( )                             { return true; }
    bool        IsEntireScreenCovered( ) const                      { return false; }
    bool        Draw            ( bool bEmptyQueues )               { if (bEmptyQueues) Reset(); return true; }

private:
    Renderer   *pRenderer       = nullptr;
    Array<HUDTree *, 0> aTrees;                                     // the references join with the HUD trees
};

}} // namespace Corvane::EngineCore
