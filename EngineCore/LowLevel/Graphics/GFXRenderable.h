#pragma once
// Common base of everything the renderer draws as an instance (mesh instances, particle systems,
// polygon trails, curves): the engine time at which it was last drawn. The renderer stamps it;
// other code skips work for things nobody has seen lately.

namespace Corvane { namespace EngineCore {

class GFXRenderable
{
public:
    // Lifetime: a new instance counts as just drawn; copies keep the time
                    GFXRenderable               ( );
                    GFXRenderable               ( const GFXRenderable &o )  : fLastRenderingTime(o.fLastRenderingTime) { }
    GFXRenderable  &operator=                   ( const GFXRenderable &o )  { fLastRenderingTime = o.fLastRenderingTime; return *this; }
    virtual        ~GFXRenderable               ( )                         { }

    // Rendering time, in seconds of the kernel's main timer (0 while there is no timer)
    void            UpdateRenderingTime         ( );                        // drawn now
    float           GetLastRenderingTimeDelta   ( ) const;                  // seconds since last drawn

private:
    float           fLastRenderingTime          = 0.0f;
};

} } // namespace Corvane::EngineCore
