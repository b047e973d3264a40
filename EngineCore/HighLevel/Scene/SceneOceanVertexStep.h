#pragma once
// The per-vertex work of the ocean's frame step: heights of the periodic field faded with the
// distance to the camera, then per interior vertex either the unnormalised cross-product normal
// (shader mode) or the fresnel + distance alpha over the fog colour. Row by row over plain arrays,
// so that the loops vectorise and the rows stay in cache.

#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXVertexBuffer;

struct SceneOceanVertexStep
{
    int32_t     N               = 0;                                // grid size
    int32_t     i0              = 0;                                // periodic offsets of the height field
    int32_t     j0              = 0;
    Vector3     vLocal          = Vector3(0.0f, 0.0f, 0.0f);        // camera relative to the ocean origin
    float       fFadeScale      = 0.0f;                             // fade = max(0, 1 - scale x distance)
    float       fAmplitude      = 0.0f;
    const float *H              = nullptr;                          // N x N heights in [0, 1]
    bool        bNormals        = false;                            // shader mode: normals, else colours
    Vector3     Zc              = Vector3(0.0f, 0.0f, 1.0f);        // camera Z axis
    float       fInvFull        = 0.0f;                             // 1 / full reflection distance, or 0
    float       fPower          = 0.0f;                             // fresnel power
    int32_t     iWholePower     = -1;                               // whole powers up to 16, else -1
    float       fBias           = 0.0f;                             // fresnel bias
    uint32_t    iColorBase      = 0;                                // stored colour without its alpha byte

    void        Run             ( GFXVertexBuffer &vb ) const;      // vb locked, N x N vertices
};

}} // namespace Corvane::EngineCore
