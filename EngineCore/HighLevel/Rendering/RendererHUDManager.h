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

private:
    Renderer   *pRenderer       = nullptr;
    Array<HUDTree *, 0> aTrees;                                     // the references join with the HUD trees
};

}} // namespace Corvane::EngineCore
