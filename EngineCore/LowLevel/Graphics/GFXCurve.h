#pragma once
// A curve that the renderer draws as a coloured line: the control points and kind of a Curve3 (in
// the owning object's space) with a colour at each end. Shape attributes hold them by value.

#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"

namespace Corvane { namespace EngineCore {

// The renderable part is the dynamic base and so comes first in memory.
class GFXCurve : public Curve3, public GFXRenderable
{
public:
    // Lifetime: no point, kind 0, both colours opaque white, rendering time now
                GFXCurve        ( );
                GFXCurve        ( const GFXCurve &o )               : Curve3(o), GFXRenderable(o), oStartColor(o.oStartColor), oEndColor(o.oEndColor) { }
               ~GFXCurve        ( ) override                        { }
    GFXCurve   &operator=       ( const GFXCurve &o );              // points copied into storage of its own

    // Colours
    GFXColor    GetStartColor   ( ) const                           { return oStartColor; }
    GFXColor    GetEndColor     ( ) const                           { return oEndColor; }
    void        SetStartColor   ( GFXColor c )                      { oStartColor = c; }
    void        SetEndColor     ( GFXColor c )                      { oEndColor = c; }
    GFXColor    EvaluateColor   ( float t ) const;                  // start + t x (end - start), channel by channel

private:
    GFXColor    oStartColor;
    GFXColor    oEndColor;
};

}} // namespace Corvane::EngineCore

// The virtual table pointer and the points' storage move with the bytes (shape attributes keep
// curves by value in an Array).
VELMO_RELOCATABLE(Corvane::EngineCore::GFXCurve);
