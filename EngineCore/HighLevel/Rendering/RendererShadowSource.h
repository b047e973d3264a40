#pragma once
// One light view of a shadow pass: a cube face of a point light (perspective, one map) or a
// directional light (cascaded, up to four maps, one per slice of the camera's view range). The
// shadow manager keeps these records from pass to pass and only ever adds more.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;

struct RendererShadowSource
{
    static constexpr uint8_t kMethodPerspective = 1;                // a point-light face
    static constexpr uint8_t kMethodCascaded    = 2;                // a directional light
    static constexpr uint8_t kMaxMaps           = 4;

    // A new record: frusta with every plane (0, 1, 0, 0), empty lists; the rest is filled per pass.
    uint8_t     iMethod         = 0;
    uint8_t     iMapCount       = 0;
    float       fRange          = 0.0f;
    Vector3     vPosition;                                          // global space
    Vector3     vViewSpacePosition;                                 // through the camera's view matrix
    Quaternion  qOrientation;                                       // global space
    Vector3     vDirection;                                         // global space
    Vector3     vViewSpaceDirection;                                // normalised; cascaded sources
    Matrix44    amView[kMaxMaps];
    Matrix44    amProjection[kMaxMaps];
    Matrix44    amTexture[kMaxMaps];                                // texture bias x projection x view
    Frustum     aoLightFrusta[kMaxMaps];
    Frustum     aoSliceFrusta[kMaxMaps];                            // the camera frustum cut to each cascade
    Vector3     avSliceCorners[kMaxMaps][8];
    Box         aoSliceBoxes[kMaxMaps];
    float       afSplitDistances[kMaxMaps];                         // far end of each cascade along the view
    float       fNear           = 0.0f;                             // receivers' depth range along the view
    float       fFar            = 0.0f;
    Frustum     oReceiverFrustum;                                   // the camera frustum cut to [near, far]
    Array<uint32_t, 0> aReceiverDrawKeys;                           // of the manager's receiver draws
    Array<Object *, 0> aCasters;                                    // occluders first, then grouped by mesh
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::RendererShadowSource);
