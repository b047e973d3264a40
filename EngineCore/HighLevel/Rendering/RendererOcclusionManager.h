#pragma once
// Hardware occlusion queries of the camera passes. The state lives in each camera
// (CameraOcclusionData): the display lists hand over candidates and occluders and ask which objects
// are occluded; after the opaque shapes the queries are submitted as boxes; a later pass of the same
// camera collects their results. An object is occluded once more than `threshold` consecutive
// results saw none of its box, and stays so until a result sees it again.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class GFXMaterial;
class GFXMesh;
class Object;
class ObjectCameraAttributes;
class Renderer;

class RendererOcclusionManager
{
public:
                RendererOcclusionManager ( );                       // makes the query box and its material
               ~RendererOcclusionManager ( );
    // Not copyable: the box mesh and material are owned
                RendererOcclusionManager ( const RendererOcclusionManager & ) = delete;
    RendererOcclusionManager &operator= ( const RendererOcclusionManager & ) = delete;

    // Settings
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    void        Enable          ( bool b )                          { bEnabled = b; }
    bool        IsEnabled       ( ) const                           { return bEnabled; }
    void        EnableDebugDraw ( bool b );                         // the boxes also write depth while on
    bool        IsDebugDrawEnabled( ) const                         { return bDebugDraw; }
    void        SetOcclusionThreshold( uint32_t n )                 { iOcclusionThreshold = n; }
    uint32_t    GetOcclusionThreshold( ) const                      { return iOcclusionThreshold; }
    void        SetOccludeeMaxSize( float f )                       { fOccludeeMaxSize = f; }
    float       GetOccludeeMaxSize( ) const                         { return fOccludeeMaxSize; }
    GFXMesh    *GetBoxMesh      ( ) const                           { return pBoxMesh; }
    GFXMaterial *GetQueryMaterial( ) const                          { return pQueryMaterial; }

    // Per camera pass (a null camera does nothing and occludes nothing)
    void        AddOccluder     ( ObjectCameraAttributes *pCamera, Object *pObject );
    void        AddQuery        ( ObjectCameraAttributes *pCamera, Object *pObject );
    bool        IsOccluded      ( ObjectCameraAttributes *pCamera, Object *pObject ) const;
    void        CollectResults  ( ObjectCameraAttributes *pCamera ) const;
    void        SubmitQueries   ( ObjectCameraAttributes *pCamera );

private:
    friend class RendererTestAccess;                                // tests only
    GFXDevice  *GetDevice       ( ) const;                          // the renderer's, else the kernel's
    void        DrawObjectAABox ( Object *pObject ) const;          // a debugging aid: the object's box with the bound geometry

    Renderer   *pRenderer       = nullptr;
    GFXMesh    *pBoxMesh        = nullptr;                          // unit box about the origin (temporary resource)
    GFXMaterial *pQueryMaterial = nullptr;                          // temporary resource
    Array<GFXHandle, 0> aQueryIds;                                  // the current submission
    Array<Matrix44, 0>  aQueryMatrices;                             // one box placement per query
    float       fOccludeeMaxSize = 9999.0f;                         // objects with a radius above half are never queried
    uint32_t    iOcclusionThreshold = 1;
    bool        bEnabled        = true;
    bool        bDebugDraw      = false;
};

}} // namespace Corvane::EngineCore
