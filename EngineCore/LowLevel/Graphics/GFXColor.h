#pragma once
// Colour of four 8-bit channels held as one 32-bit value 0xRRGGBBAA (bytes alpha, blue, green,
// red at increasing addresses). Only the packed value is here so far: the channel and arithmetic
// operations come with the graphics code.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXColor
{
public:
                GFXColor        ( )                                 { }
    uint32_t    GetR8G8B8A8     ( ) const                           { return iValue; }
    void        SetR8G8B8A8     ( uint32_t v )                      { iValue = v; }

private:
    uint32_t    iValue          = 0;                                // 0xRRGGBBAA
};

} } // namespace Corvane::EngineCore
