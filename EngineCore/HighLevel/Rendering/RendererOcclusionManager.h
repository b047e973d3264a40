#pragma once
// Hardware occlusion queries of the camera passes; the queries join with the device back-ends.
// The display lists hand it, per full camera pass, the objects to query and the dynamic occluders.

#include "EngineCore/LowLevel/Core/Array.h"

namespace Corvane { namespace EngineCore {

class Object;
class ObjectCameraAttributes;
class Renderer;

class RendererOcclusionManager
{
public:
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    void        Enable          ( bool b )                          { bEnabled = b; }
    bool        IsEnabled       ( ) const                           { return bEnabled; }

    // Candidates of the current full camera pass
    void        CollectResults  ( ObjectCameraAttributes * )        { aQueries.RemoveAll(false); aOccluders.RemoveAll(false); }
    void        AddQuery        ( ObjectCameraAttributes *, Object *p ) { aQueries.Add(p); }
    void        AddOccluder     ( ObjectCameraAttributes *, Object *p ) { aOccluders.Add(p); }
    bool        IsOccluded      ( ObjectCameraAttributes *, Object *p ) const { return aOccluded.Contains(p); }
    const Array<Object *, 0> &GetQueries  ( ) const                 { return aQueries; }
    const Array<Object *, 0> &GetOccluders( ) const                 { return aOccluders; }
    // Submission, once per full pass after the dynamic occluders are drawn (issuing the queries
    // joins with the manager's device work)
    bool        IsDebugDrawEnabled( ) const                         { return bDebugDraw; }
    void        SetOccludeeMaxSize( float f )                       { fOccludeeMaxSize = f; }
    float       GetOccludeeMaxSize( ) const                         { return fOccludeeMaxSize; }
    void        SubmitQueries   ( ObjectCameraAttributes * )        { }

private:
    friend class RendererTestAccess;                                // tests only: sets occlusion results
    Array<Object *, 0> aQueries;
    Array<Object *, 0> aOccluders;
    Array<Object *, 0> aOccluded;                                   // found hidden by the collected results
    Renderer   *pRenderer       = nullptr;
    bool        bEnabled        = true;
    bool        bDebugDraw      = false;
    float       fOccludeeMaxSize = 0.0f;
};

}} // namespace Corvane::EngineCore
