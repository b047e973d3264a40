#pragma once
// One vertex of format V1N1T2: position, normal and two texture-coordinate pairs, as tools fill
// vertex lists in memory. A plain record; every member starts at zero.

#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

struct GFXVertexV1N1T2
{
    Vector3     vPosition       { 0.0f, 0.0f, 0.0f };
    Vector3     vNormal         { 0.0f, 0.0f, 0.0f };
    Vector2     vTexCoord0      { 0.0f, 0.0f };
    Vector2     vTexCoord1      { 0.0f, 0.0f };
};

}} // namespace Corvane::EngineCore
