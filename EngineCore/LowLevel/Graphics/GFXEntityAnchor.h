#pragma once
// One placement of a vegetation item: the matrix that places it (rotation and scale in the upper
// rows, the position in the fourth row) and a colour that the device's grass draw gives the blade.
// A plain record; default construction clears only the colour.

#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

namespace Corvane { namespace EngineCore {

struct GFXEntityAnchor
{
                GFXEntityAnchor ( )                                 { oColor.SetR8G8B8A8(0); }

    Matrix44    oMatrix;
    GFXColor    oColor;
};

}} // namespace Corvane::EngineCore
