#pragma once
// One queued draw of a camera pass: a mesh subset, a particle system, a trail or a curve of an object,
// with the keys its queue is sorted by. Plain record, copied by value.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXCurve;
class GFXMaterial;
class GFXMeshInstance;
class GFXParticleSystemInstance;
class GFXPolygonTrailInstance;
class Object;

class RenderInfo
{
public:
    static constexpr uint8_t kFlagBatchable     = 0x02;
    static constexpr uint8_t kFlagHasColorVB    = 0x04;

                RenderInfo      ( )                                 = default;
                RenderInfo      ( Object *pObject_, GFXMeshInstance *pInstance_, uint8_t iVertexFormat_, uint32_t iSubset_,
                                  GFXMaterial *pMaterial_, uint16_t iPriority_, float fDistance_, float fScreenSize_, float fFade_,
                                  bool bBatchable, bool bHasColorVB );
                RenderInfo      ( Object *pObject_, GFXMeshInstance *pInstance_, uint32_t iSubset_, float fScreenSize_ );
                RenderInfo      ( Object *pObject_, GFXParticleSystemInstance *pInstance_, uint16_t iPriority_, float fDistance_, float fFade_ );
                RenderInfo      ( Object *pObject_, GFXPolygonTrailInstance *pInstance_, uint16_t iPriority_, float fFade_ );
                RenderInfo      ( Object *pObject_, GFXCurve *pCurve, float fScreenSize_, float fFade_ );

    bool        IsBatchable     ( ) const                           { return (iFlags & kFlagBatchable) != 0; }
    bool        HasColorVB      ( ) const                           { return (iFlags & kFlagHasColorVB) != 0; }

    // The queue orders. Each is a strict weak order: the distance keys put NaN farthest, and the
    // object and material keys are creation serials, so runs sort alike whatever the addresses.
    static bool MaterialFirstLess( const RenderInfo &a, const RenderInfo &b );  // opaque, material-first devices
    static bool DistanceFirstLess( const RenderInfo &a, const RenderInfo &b );  // opaque, other devices
    static bool BackToFrontLess ( const RenderInfo &a, const RenderInfo &b );   // transparent, particles
    static bool TrailLess       ( const RenderInfo &a, const RenderInfo &b );   // trails: priority, then object
    // In place; allocates nothing.
    static void SortMaterialFirst( RenderInfo *p, uint32_t n );
    static void SortDistanceFirst( RenderInfo *p, uint32_t n );
    static void SortBackToFront ( RenderInfo *p, uint32_t n );
    static void SortTrails      ( RenderInfo *p, uint32_t n );

    uint8_t     iFlags          = 0;
    uint8_t     iVertexFormat   = 0;
    uint16_t    iPriority       = 0;
    Object     *pObject         = nullptr;
    GFXMaterial *pMaterial      = nullptr;
    void       *pInstance       = nullptr;                          // the mesh, particle or trail instance, or the curve
    uint32_t    iSubset         = 0;
    float       fDistance       = 0.0f;                             // squared, from the camera
    float       fScreenSize     = 0.0f;
    float       fFade           = 0.0f;
};

}} // namespace Corvane::EngineCore
