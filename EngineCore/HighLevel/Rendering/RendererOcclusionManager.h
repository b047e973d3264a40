#pragma once
// Hardware occlusion queries of the camera passes; the queries join with the device back-ends.

namespace Corvane { namespace EngineCore {

class Renderer;

class RendererOcclusionManager
{
public:
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    void        Enable          ( bool b )                          { bEnabled = b; }
    bool        IsEnabled       ( ) const                           { return bEnabled; }

private:
    Renderer   *pRenderer       = nullptr;
    bool        bEnabled        = true;
};

}} // namespace Corvane::EngineCore
