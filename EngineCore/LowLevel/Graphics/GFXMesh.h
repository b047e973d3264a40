#pragma once
// The mesh resource (type 2): an ordered list of subsets, a bounding box and sphere over all of
// them and an optional skeleton for skinned meshes (one reference held). Forwards whole-mesh
// processing to its subsets and answers the ray and box queries of scripts and tools. Main thread.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXMeshSubset;
class GFXSkeleton;
class Ray3;

class GFXMesh : public Resource
{
public:
    static constexpr uint8_t  kFileVersion  = 10;
    static constexpr uint32_t kFlagHasSkeleton = 0x01;             // the other bits pass through files

    // Creation (by the resource factory) and references
    static bool         Create                  ( GFXMesh **ppOut );    // false, logged, when out of memory
    void                Release                 ( ) override;

    // File
    bool                Load                    ( ) override;
    bool                Reload                  ( ) override;
    bool                Save                    ( ) override;
    bool                LoadFromFile            ( File &oFile );        // header and body, from an open file
    bool                Copy                    ( const GFXMesh *pSource );

    // Subsets, in drawing order
    uint32_t            GetFlags                ( ) const               { return iMeshFlags; }
    uint32_t            GetSubsetCount          ( ) const               { return aSubsets.GetCount(); }
    GFXMeshSubset      *GetSubsetAt             ( uint32_t i ) const    { return aSubsets[i]; }
    GFXMeshSubset      *CreateSubset            ( );                    // zeroed, appended; null when out of memory
    void                DestroySubsetAt         ( uint32_t i );
    void                DestroyAllSubsets       ( );

    // Skeleton
    bool                HasSkeleton             ( ) const               { return (iMeshFlags & kFlagHasSkeleton) != 0; }
    GFXSkeleton        *GetSkeleton             ( ) const               { return pSkeleton; }
    void                SetSkeleton             ( GFXSkeleton *p );

    // Bounding volumes
    const Sphere       &GetBoundingSphere       ( ) const               { return oBoundingSphere; }
    const Box          &GetBoundingBox          ( ) const               { return oBoundingBox; }
    void                ComputeBoundingVolumes  ( );                    // from the vertices
    void                UpdateBoundingVolumes   ( );                    // from the subsets' stored boxes

    // Processing over all subsets: true when every subset succeeded
    bool                Optimize                ( );
    bool                ComputeNormals          ( );                    // flat normals, triangle lists only
    bool                AverageNormals          ( );
    bool                ComputeAverageNormals   ( );                    // smooth normals from the triangles
    bool                ComputeTexCoordsCubic   ( float fScale );
    bool                ComputeTexCoordsPlanar  ( float )               { return true; }
    bool                ComputeTexCoordsSpherical( float )              { return true; }
    bool                ComputeTexCoordsCylindrical( float )            { return true; }
    bool                OptimizeForHardwareSkinning( uint8_t )          { return false; }

    // Memory
    uint32_t            ComputeDeviceMemoryUsed ( ) const override;
    uint32_t            ComputeSystemMemoryUsed ( ) const override      { return 28; }

    // Queries over triangle-list subsets. Distances are squared, as the ray reports them; without
    // distance and triangle arrays a subset is listed once, else once per hit triangle.
    bool                SearchIntersectingSubsets   ( const Ray3 &oRay, Array<uint32_t, kMemDefault> &aSubsets, Array<float, kMemDefault> *pDistances, Array<uint32_t, kMemDefault> *pTriangles ) const;
    bool                SearchIntersectingTriangles ( const Box &oBox, Array<Vector3, kMemDefault> &aVertices ) const;

protected:
                        GFXMesh                 ( );                    // type 2, count 1, savable
                       ~GFXMesh                 ( ) override;

private:
    friend class Memory;

    uint32_t            iMeshFlags              = 0;
    Sphere              oBoundingSphere;
    Box                 oBoundingBox            { Vector3(0.0f), Vector3(0.0f) };
    Array<GFXMeshSubset *, kMemDefault> aSubsets;                       // owned
    GFXSkeleton        *pSkeleton               = nullptr;
};

}} // namespace Corvane::EngineCore
