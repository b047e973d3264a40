#include "EngineCore/LowLevel/Graphics/GFXCurve.h"

namespace Corvane { namespace EngineCore {

GFXCurve::GFXCurve( )
{
    oStartColor.SetR8G8B8A8(0xFFFFFFFFu);
    oEndColor.SetR8G8B8A8(0xFFFFFFFFu);
}

GFXCurve &GFXCurve::operator=( const GFXCurve &o )
{
    // Curve3's assignment copies the point array element by element: the two curves never share points.
    if (this == &o) return *this;
    Curve3::operator=(o);
    GFXRenderable::operator=(o);
    oStartColor = o.oStartColor;
    oEndColor   = o.oEndColor;
    return *this;
}

GFXColor GFXCurve::EvaluateColor( float t ) const
{
    const GFXColor &s = oStartColor, &e = oEndColor;
    return GFXColor(s.GetRF() + t * (e.GetRF() - s.GetRF()), s.GetGF() + t * (e.GetGF() - s.GetGF()),
                    s.GetBF() + t * (e.GetBF() - s.GetBF()), s.GetAF() + t * (e.GetAF() - s.GetAF()));
}

}} // namespace Corvane::EngineCore
