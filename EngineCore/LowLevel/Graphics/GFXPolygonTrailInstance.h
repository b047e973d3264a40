#pragma once
// One running polygon trail: a ring of segments dropped behind two anchor points and aged each
// frame, drawn as a strip from the oldest to the newest. The owning object's sfx attributes step
// it once per frame and make the object's transform its parent. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailSegment.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXPolygonTrail;
class Transform;

class GFXPolygonTrailInstance : public GFXRenderable
{
public:
    static constexpr uint32_t kStatePaused          = 0x2;
    static constexpr uint32_t kStateReinitPending   = 0x4;

    // Lifetime
                        GFXPolygonTrailInstance     ( );
                       ~GFXPolygonTrailInstance     ( ) override;           // releases the trail, frees the ring
                        GFXPolygonTrailInstance     ( const GFXPolygonTrailInstance & ) = delete;
    GFXPolygonTrailInstance &operator=              ( const GFXPolygonTrailInstance & ) = delete;

    // Trail resource
    GFXPolygonTrail    *GetPolygonTrail             ( )                         { return pPolygonTrail; }
    const GFXPolygonTrail *GetPolygonTrail          ( ) const                   { return pPolygonTrail; }
    void                SetPolygonTrail             ( GFXPolygonTrail *p );     // counted; one without auto start stops the instance

    // The ring, for the drawing: alive segments are first .. first + alive - 1, modulo the count
    const GFXPolygonTrailSegment *GetSegmentList    ( ) const                   { return pSegmentList; }
    uint16_t            GetSegmentCount             ( ) const                   { return iSegmentCount; }
    uint16_t            GetSegmentAliveCount        ( ) const                   { return iSegmentAliveCount; }
    uint16_t            GetSegmentAliveFirst        ( ) const                   { return iSegmentAliveFirst; }

    // Anchors (parent transform space, global without a parent) and extent
    const Vector3      &GetAnchorPosition0          ( ) const                   { return vAnchorPosition0; }
    const Vector3      &GetAnchorPosition1          ( ) const                   { return vAnchorPosition1; }
    void                SetAnchorPosition0          ( const Vector3 &v )        { vAnchorPosition0 = v; }
    void                SetAnchorPosition1          ( const Vector3 &v )        { vAnchorPosition1 = v; }
    void                SetParentTransform          ( const Transform *p )      { pParentTransform = p; }
    const Box          &GetBoundingBox              ( ) const                   { return oBoundingBox; }

    // Running
    bool                RunOneFrame                 ( float fSeconds );         // true while segments are alive
    void                Reinit                      ( );
    void                Play                        ( );
    void                Pause                       ( );                        // the newest segment ends its strip
    void                Stop                        ( );                        // nothing alive; Reinit on the next step
    bool                IsPaused                    ( ) const                   { return (iState & kStatePaused) != 0; }

    // The record inside the owner's file; Load is true only when the trail was found
    bool                Load                        ( File &oFile );
    bool                Save                        ( File &oFile ) const;
    bool                SearchReferencedResources   ( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const;

private:
    bool                CreateSegmentList           ( );
    void                DestroySegmentList          ( );
    void                CreateSomeSegments          ( float fSeconds );
    void                CreateOneSegment            ( )                         { }
    void                UpdateBoundingBox           ( float fFactor );
    Vector3             ToGlobal                    ( const Vector3 &v ) const; // through the parent transform

    uint32_t            iState                      = 0;
    GFXPolygonTrail    *pPolygonTrail               = nullptr;
    GFXPolygonTrailSegment *pSegmentList            = nullptr;
    uint16_t            iSegmentCount               = 0;
    uint16_t            iSegmentAliveCount          = 0;
    uint16_t            iSegmentAliveFirst          = 0;
    float               fGenerationAccumulator      = 0.0f;
    Vector3             vAnchorPosition0            = Vector3(0.0f, 0.0f, 0.0f);
    Vector3             vAnchorPosition1            = Vector3(0.0f, 0.0f, -1.0f);
    const Transform    *pParentTransform            = nullptr;              // the owner's; not owned
    Box                 oBoundingBox                = Box(Vector3(0.0f), Vector3(0.0f));
};

}} // namespace Corvane::EngineCore
