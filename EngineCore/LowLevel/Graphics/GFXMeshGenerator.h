#pragma once
// Procedural geometry: simple shapes written into a given subset (gizmos, helper objects, the
// occlusion box) and whole meshes made of new subsets (the sky box, a quad, a perspective-correction
// grid, height maps, the camera model). One instance, used from the main thread; its progress base
// reports the height map's steps.
//
// A subset shape builds a fresh static vertex buffer that replaces the subset's vertex buffer (as
// SetVB does) and sets the primitive type; nothing else of the subset changes, so shapes are meant
// for subsets without an index buffer. Triangle shapes are then finished with flat normals (F),
// flat then averaged normals (FA) or flat then smoothed normals (FS), and an optimised index
// buffer. Zero counts, cell sizes that are not positive and shapes above kMaxVertices vertices are
// refused (false, nothing touched).

#include "EngineCore/LowLevel/Core/ProgressData.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXMesh;
class GFXMeshSubset;

class GFXMeshGenerator : public ProgressData
{
public:
    static constexpr uint32_t kMaxVertices = 16777216;             // the largest shape built

    static GFXMeshGenerator *GetInstance            ( )             { return &oTheMeshGenerator; }

    // Subset shapes                                                   vertices before finishing, format, primitive, finishing
    bool                GenerateCylinder            ( GFXMeshSubset *pSubset, float fRadius, float fHeight, const Vector3 &vAxis, const Vector3 &vBase,
                                                      uint8_t iSegments, uint8_t iStacks, bool bBottomCap, bool bTopCap );  // 6 s t + 3 s per cap, 1, list, F
    bool                GenerateCone                ( GFXMeshSubset *pSubset, float fRadius, float fHeight, const Vector3 &vAxis, const Vector3 &vBase,
                                                      uint8_t iSegments, uint8_t iStacks, bool bBottomCap );                // 3 s (2 t - 1) + 3 s, 1, list, FS
    bool                GenerateSphere              ( GFXMeshSubset *pSubset, const Vector3 &vCenter, float fRadius, uint8_t iSegments );   // 6 s s, 1, list, FA
    bool                GenerateTorus               ( GFXMeshSubset *pSubset, float fMajorRadius, float fMinorRadius, uint8_t iRings, uint8_t iSides ); // 6 r s, 1, list, F
    bool                GeneratePlane               ( GFXMeshSubset *pSubset, const Vector3 &vCenter, const Vector3 &vUAxis, const Vector3 &vVAxis,
                                                      float fUSize, float fVSize, float fCellSize );                        // 12 per cell, 1, list, F
    bool                GenerateBox                 ( GFXMeshSubset *pSubset, const Vector3 &vSize, const Vector3 &vCenter );      // 36, 1, list, F
    bool                GenerateBoxCorners          ( GFXMeshSubset *pSubset, const Vector3 &vSize, const Vector3 &vCenter );      // 48, 1, lines
    bool                GenerateDisk                ( GFXMeshSubset *pSubset, float fRadius );                              // 96, 1, list, F
    bool                GenerateCircle              ( GFXMeshSubset *pSubset, float fRadius );                              // 33, 5, line strip
    bool                GenerateLine                ( GFXMeshSubset *pSubset, float fUnused );                              // 2, 20, lines
    bool                GenerateCross               ( GFXMeshSubset *pSubset, float fUnused );                              // 6, 20, lines

    // Whole meshes: new subsets appended (format 1, triangle lists); existing subsets stay as they are
    bool                GenerateQuad                ( GFXMesh *pMesh );                                     // a unit plane in xy facing +z
    bool                GenerateVRCube              ( GFXMesh *pMesh, const Vector3 &vSize );               // six faces pointing inward, or none filled
    bool                GeneratePerspectiveCorrectionPlane( GFXMesh *pMesh );                               // 16 x 16 cells, outline at +-8
    // Samples: iWidth x iHeight bytes row after row (at least iSampleCount of them); one subset per chunk
    bool                GenerateHeightMap           ( GFXMesh *pMesh, const Vector3 &vScale, uint32_t iWidth, uint32_t iHeight,
                                                      const uint8_t *pHeights, uint32_t iSampleCount, uint32_t iChunkSize );
    bool                GenerateCameraGizmo         ( GFXMesh *pMesh );                                     // 370 triangles, normals from the model

private:
                        GFXMeshGenerator            ( )             = default;

    static GFXMeshGenerator oTheMeshGenerator;
};

}} // namespace Corvane::EngineCore
