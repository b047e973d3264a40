#pragma once
// Package "mesh": run-time editing of mesh resources: subsets, their vertex and index buffers
// (levels of detail numbered from 0, the base index buffer), locks, single vertices and indices,
// usage, normals, tangents, bounding volumes and morphing.
//
// The operations take the mesh resolved (null: a handle that did not resolve) and numbers as
// unsigned integers. A call names a subset below the count and, where it needs one, a buffer the
// subset has; otherwise setters do nothing and getters give their neutral result. Vertex and index
// values are read and written only in a locked buffer, inside its count and format: anything else
// writes nothing and reads nothing (the getters' false).

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Box;
class GFXIndexBuffer;
class GFXMesh;
class GFXMeshSubset;
class String;

class AIScriptAPI_Mesh : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Mesh)

    enum MorphKind : uint8_t { kMorphPositions = 0, kMorphPositionsAbsolute = 1, kMorphNormals = 2, kMorphTangents = 3 };
    // Sizes of the buffers scripts and plug-ins may create (32 MB of format-1 vertices, 64 MB of
    // 4-byte indices); a larger count gives false like a failed creation
    static constexpr uint32_t kMaxVertexCount = 1u << 20;
    static constexpr uint32_t kMaxIndexCount  = 1u << 24;

    // Targets
    static GFXMeshSubset   *GetSubset               ( const GFXMesh *p, uint32_t iSubset );                     // null out of range
    static GFXVertexBuffer *GetVB                   ( const GFXMesh *p, uint32_t iSubset );
    static GFXIndexBuffer  *GetIB                   ( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD );      // level not above the LOD count
    static uint32_t         GetIBCount              ( const GFXMeshSubset *s );                                 // LOD count, plus 1 with a base buffer

    // Subsets and buffers
    static uint32_t     GetSubsetCount              ( const GFXMesh *p );
    static uint32_t     GetSubsetVertexCount        ( const GFXMesh *p, uint32_t iSubset );
    static uint32_t     GetSubsetIndexCount         ( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD );
    static uint32_t     GetSubsetLODCount           ( const GFXMesh *p, uint32_t iSubset );
    static bool         AddSubset                   ( GFXMesh *p );
    static void         RemoveSubset                ( GFXMesh *p, uint32_t iSubset );
    static bool         CreateSubsetVertexBuffer    ( GFXMesh *p, uint32_t iSubset, uint32_t iVertexCount );
    static void         DestroySubsetVertexBuffer   ( GFXMesh *p, uint32_t iSubset );
    static bool         CreateSubsetIndexBuffer     ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndexCount, bool b32Bits );
    static void         DestroySubsetIndexBuffer    ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD );
    static void         DestroySubsetIndexBuffers   ( GFXMesh *p, uint32_t iSubset, bool bRebuildVertexBuffer );

    // Locking (the whole buffer, the mode stored as given) and usage
    static bool         LockSubsetVertexBuffer      ( GFXMesh *p, uint32_t iSubset, uint32_t iMode );
    static void         UnlockSubsetVertexBuffer    ( GFXMesh *p, uint32_t iSubset );
    static bool         LockSubsetIndexBuffer       ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iMode );
    static void         UnlockSubsetIndexBuffer     ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD );
    static void         SetSubsetVertexBufferDynamic( GFXMesh *p, uint32_t iSubset, bool b );
    static bool         IsSubsetVertexBufferDynamic ( const GFXMesh *p, uint32_t iSubset );
    static void         SetSubsetIndexBufferDynamic ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, bool b );
    static bool         IsSubsetIndexBufferDynamic  ( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD );

    // Vertex and index values (texture set: its low 8 bits, 0 to 2), while the buffer is locked,
    // whatever the lock's mode
    static void         SetSubsetVertexPosition     ( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float x, float y, float z );
    static bool         GetSubsetVertexPosition     ( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float (&a)[3] );
    static void         SetSubsetVertexNormal       ( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float x, float y, float z );
    static bool         GetSubsetVertexNormal       ( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, float (&a)[3] );
    static void         SetSubsetVertexTexCoord     ( GFXMesh *p, uint32_t iSubset, uint32_t iVertex, uint8_t iSet, float u, float v );
    static bool         GetSubsetVertexTexCoord     ( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, uint8_t iSet, float (&a)[2] );
    static void         SetSubsetIndexValue         ( GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex, uint32_t iValue );
    static bool         GetSubsetIndexValue         ( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex, uint32_t &iValue );
    // Native bulk copies from raw memory, no lock: iStride rounded down to a multiple of 4; clamped
    // to the subset's vertex buffer; nothing without the buffer, the component or a source
    static void         CopySubsetVertexComponent   ( GFXMesh *p, uint32_t iSubset, GFXVertexBuffer::Component e, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource );
    // The copy itself, into a buffer's system data: iBytes a vertex at component e's offset, the
    // source advancing by iStride bytes; bReverse stores each element's bytes reversed
    static void         CopyVertexComponent         ( GFXVertexBuffer *v, GFXVertexBuffer::Component e, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource, uint32_t iBytes, bool bReverse );

    // Geometry; the two bounding-volume operations mark the shapes showing the mesh stale
    static void         SetSubsetBoundingBox        ( GFXMesh *p, uint32_t iSubset, const Box &b );
    static void         ComputeSubsetVertexNormals  ( GFXMesh *p, uint32_t iSubset, float fAngle );   // degrees, rounded halves down
    static void         ComputeSubsetVertexTangents ( GFXMesh *p, uint32_t iSubset );
    static void         UpdateBoundingVolumes       ( GFXMesh *p );
    static void         MorphSubset                 ( GFXMesh *p, uint32_t iSubset, GFXMesh *pBase, uint32_t iBaseSubset,
                                                      GFXMesh *pTarget, uint32_t iTargetSubset, float fFactor, MorphKind e );
    static void         InvalidateShapes            ( const GFXMesh *p );  // every local user's scene, once per user

    // Resources: a mesh already loaded, by its exact name; nothing is loaded
    static GFXMesh     *GetResource                 ( const String &sName );

private:
    // The locked vertex buffer of the subset when the vertex is inside the lock and the component is
    // in its format as floats; null otherwise
    static GFXVertexBuffer *LockedVertex            ( const GFXMesh *p, uint32_t iSubset, uint32_t iVertex, GFXVertexBuffer::Component e );
    static GFXIndexBuffer  *LockedIndex             ( const GFXMesh *p, uint32_t iSubset, uint32_t iLOD, uint32_t iIndex );
};

}} // namespace Corvane::EngineCore
