#pragma once
// A rectangle of a render target given as fractions of its size: x, y from the bottom-left corner,
// width and height.

#include <cmath>

namespace Corvane { namespace EngineCore {

class GFXViewport
{
public:
                GFXViewport     ( )                                 { }
                GFXViewport     ( float x, float y, float w, float h ) : fX(x), fY(y), fWidth(w), fHeight(h) { }
    void        Set             ( float x, float y, float w, float h ) { fX = x; fY = y; fWidth = w; fHeight = h; }

    // Queries
    bool        HasNullArea     ( ) const                           { return fWidth < 1e-6f || fHeight < 1e-6f; }
    bool        HasFullArea     ( ) const                           { return std::fabs(fX) < 1e-6f && std::fabs(fY) < 1e-6f
                                                                          && std::fabs(fWidth - 1.0f) < 1e-6f && std::fabs(fHeight - 1.0f) < 1e-6f; }

    float       fX              = 0.0f;
    float       fY              = 0.0f;
    float       fWidth          = 0.0f;
    float       fHeight         = 0.0f;
};

}} // namespace Corvane::EngineCore
