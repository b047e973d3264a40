#pragma once
// Package "shape": the drawable side of an object: the mesh its shape shows (and runtime meshes),
// opacity, masks and render options of the mesh instance, the pose of the mesh's skeleton, the
// object's curves and per-subset vertex colour buffers.
//
// The operations take the object resolved (null: a handle that did not resolve). The shape target
// is an object with the shape bit (0x10) whose shape attributes hold a mesh instance; without it
// setters do nothing and getters give their neutral result. Only CreateRuntimeMesh, SetMesh and
// AddCurve give an object the shape attribute; only the first two make a mesh instance. Subset
// indexes past the mesh instance's bound change nothing (the instance refuses them).

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXCurve;
class GFXMesh;
class GFXMeshInstance;
class GFXSkinningData;
class GFXVertexBuffer;
class MOVMovie;
class Object;
class ObjectShapeAttributes;

class AIScriptAPI_Shape : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Shape)

    // Targets
    static ObjectShapeAttributes *GetShape( const Object *p );             // null without the shape bit
    static GFXMeshInstance *GetMeshInstance( const Object *p );            // the shape target, or null
    static GFXSkinningData *GetSkinningData( const Object *p );            // null unless the mesh is skinned
    static GFXCurve        *GetCurve( const Object *p, uint32_t i );       // null unless i names a curve
    static GFXVertexBuffer *GetColorBuffer( const Object *p, uint32_t i ); // the subset's colour buffer, or null

    // Mesh
    static void         SetMeshOpacity          ( Object *p, float f );
    static float        GetMeshOpacity          ( const Object *p );
    static uint32_t     GetMeshSubsetCount      ( const Object *p );
    static String       GetMeshName             ( const Object *p );
    static uint32_t     GetMeshTriangleCount    ( const Object *p );
    static uint32_t     GetMeshVertexCount      ( const Object *p );
    static String       GetSkeletonName         ( const Object *p );
    static uint32_t     GetSkeletonJointCount   ( const Object *p );
    static String       GetSkeletonJointNameAt  ( const Object *p, uint8_t iJoint );
    static GFXMesh     *CreateRuntimeMesh       ( Object *p, bool bCloneExisting );    // held by the instance alone; null on failure
    static GFXMesh     *GetMesh                 ( const Object *p );
    static bool         SetMesh                 ( Object *p, GFXMesh *pMesh );

    // Skeleton joints, found by exact name; spaces 0 global, 1 parent, any other value local.
    // Writers lock for writing and invalidate the object's bounds. Angles are Euler angles in
    // degrees, quaternions the script's (x, y, z, w); factors are clamped to 0..1.
    static void         OverrideSkeletonJointTranslation( Object *p, const String &sJoint, const Vector3 &v, uint32_t iSpace, float fFactor );
    static void         OverrideSkeletonJointRotation   ( Object *p, const String &sJoint, const Vector3 &vDegrees, uint32_t iSpace, float fFactor );
    static void         OverrideSkeletonJointRotationQuaternion( Object *p, const String &sJoint, float x, float y, float z, float w, uint32_t iSpace, float fFactor );
    static void         SetSkeletonJointCustomScale     ( Object *p, const String &sJoint, const Vector3 &v );
    static void         SetSkeletonJointUniformScale    ( Object *p, const String &sJoint, float f );
    static void         SetSkeletonJointTranslation     ( Object *p, const String &sJoint, const Vector3 &v );
    static void         SetSkeletonJointRotation        ( Object *p, const String &sJoint, const Vector3 &vDegrees );   // stored only
    static bool         GetSkeletonJointTranslation     ( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &v );
    static bool         GetSkeletonJointRotation        ( const Object *p, const String &sJoint, uint32_t iSpace, Vector3 &vDegrees );
    static bool         GetSkeletonJointAxis            ( const Object *p, const String &sJoint, uint32_t iSpace, const Vector3 &vAxis, Vector3 &v );
    static String       GetSkeletonJointParentJointName ( const Object *p, const String &sJoint );
    static void         SetSkeletonJointInheritsParentUniformScale( Object *p, const String &sJoint, bool b );
    // Refuses a link to itself and one that would close a cycle; a pair is linked once
    static bool         AddSkeletonCloneModifier        ( Object *p, Object *pMaster );

    // Masks (bit numbers: the low five bits are the shift, so 16 to 31 name no bit), options
    // (masks over the option word), frustum culling, subset material names
    static void         SetMeshLightMaskBit     ( Object *p, uint32_t iBit, bool b );
    static bool         GetMeshLightMaskBit     ( const Object *p, uint32_t iBit );
    static void         SetMeshProjectorMaskBit ( Object *p, uint32_t iBit, bool b );
    static bool         GetMeshProjectorMaskBit ( const Object *p, uint32_t iBit );
    static void         SetMeshOption           ( Object *p, uint32_t iOptions, bool b );
    static bool         GetMeshOption           ( const Object *p, uint32_t iOptions );
    static void         EnableMeshFrustumCulling( Object *p, bool b );
    static bool         CompareMeshSubsetMaterial( const Object *p, uint32_t iSubset, const String &sName );

    // Subset materials and map overrides. Names are completed for the running model and looked up
    // among the resources of the kind asked; a name not found changes nothing. Map kinds are
    // 1 texture, 2 texture clip, 3 render map, 4 movie, 5 pixel map; others install nothing.
    enum MapSlot : uint8_t { kMapEffect0 = 0, kMapEffect1 = 1, kMapNormal = 2, kMapSpecular = 3 };
    static void         SetMeshSubsetMaterial   ( Object *p, uint32_t i, const String &sName );   // "" empties the entry
    static String       GetMeshSubsetMaterialName( const Object *p, uint32_t i );
    static void         SetMeshMaterial         ( Object *p, const String &sName );               // every subset
    static void         OverrideMeshSubsetMaterialMap( Object *p, uint32_t i, MapSlot e, const String &sName, uint8_t iKind );  // "" clears
    static void         OverrideMeshMaterialMap ( Object *p, MapSlot e, const String &sName, uint8_t iKind );
    static String       GetMeshSubsetMaterialMapOverride( const Object *p, uint32_t i, MapSlot e, uint8_t &iKind );  // "", 0 for none
    static String       GetMeshSubsetMaterialMap( const Object *p, uint32_t i, MapSlot e, uint8_t &iKind );          // the material's own

    // Extra UV transforms of effect map 0 (base map) or 1; rotations are (centre u, centre v, degrees)
    static void         SetMeshSubsetMaterialAdditionalUVOffset  ( Object *p, uint32_t i, bool bMap1, const Vector2 &v );
    static void         SetMeshSubsetMaterialAdditionalUVScale   ( Object *p, uint32_t i, bool bMap1, const Vector2 &v );
    static void         SetMeshSubsetMaterialAdditionalUVRotation( Object *p, uint32_t i, bool bMap1, const Vector3 &v );
    static Vector2      GetMeshSubsetMaterialAdditionalUVOffset  ( const Object *p, uint32_t i, bool bMap1 );   // (0, 0) for none
    static Vector2      GetMeshSubsetMaterialAdditionalUVScale   ( const Object *p, uint32_t i, bool bMap1 );   // (1, 1) for none
    static Vector3      GetMeshSubsetMaterialAdditionalUVRotation( const Object *p, uint32_t i, bool bMap1 );   // (0, 0, 0) for none

    // The subset's effect map 0 movie: a movie override, else the material's; none without material
    static MOVMovie    *GetMeshSubsetMaterialEffectMap0Movie( const Object *p, uint32_t i );
    enum MovieCommand : uint8_t { kMoviePlay = 0, kMoviePause = 1, kMovieStop = 2 };
    static void         ControlMeshSubsetMaterialEffectMap0Movie( Object *p, uint32_t i, MovieCommand e );
    enum MovieProgress : uint8_t { kMovieBuffering = 0, kMoviePlayback = 1, kMovieCursor = 2 };
    static float        GetMeshSubsetMaterialEffectMap0MovieProgress( const Object *p, uint32_t i, MovieProgress e );   // -1 without movie
    static void         SetMeshSubsetMaterialEffectMap0MovieTransparentColor( Object *p, uint32_t i, float r, float g, float b, float fTolerance );

    // Colour and scalar overrides: components clamped to 0..1 and stored as bytes (the factor in alpha)
    enum ColorOverride : uint8_t { kColorEmissive = 0, kColorAmbient = 1, kColorDiffuse = 2, kColorSpecular = 3 };
    enum ScalarOverride : uint8_t { kScalarShininess = 0, kScalarOpacity = 1, kScalarOpacityThreshold = 2, kScalarEffectIntensity = 3 };
    static void         OverrideMeshSubsetMaterialColor ( Object *p, uint32_t i, ColorOverride e, float r, float g, float b, float fFactor );
    static void         OverrideMeshMaterialColor       ( Object *p, ColorOverride e, float r, float g, float b, float fFactor );
    static void         OverrideMeshSubsetMaterialFresnel( Object *p, uint32_t i, float r, float g, float b, float fIntensity, float fFactor );
    static void         OverrideMeshMaterialFresnel     ( Object *p, float r, float g, float b, float fIntensity, float fFactor );
    static void         OverrideMeshSubsetMaterialScalar( Object *p, uint32_t i, ScalarOverride e, float f, float fFactor );
    static void         GetMeshSubsetMaterialColorOverride ( const Object *p, uint32_t i, ColorOverride e, float (&aRGBA)[4] );
    static void         GetMeshSubsetMaterialFresnelOverride( const Object *p, uint32_t i, float (&aValues)[5] );
    static void         GetMeshSubsetMaterialScalarOverride( const Object *p, uint32_t i, ScalarOverride e, float &f, float &fFactor );
    // The material's colour (opaque black without one) plus (r, g, b), saturated, as a full override
    static void         SetMeshSubsetAdditionalColor    ( Object *p, uint32_t i, ColorOverride e, float r, float g, float b );   // not specular
    static void         SetMeshAdditionalColor          ( Object *p, ColorOverride e, float r, float g, float b );

    // Curves, in the object's local space
    static bool         AddCurve                ( Object *p, uint8_t iType );
    static void         RemoveCurve             ( Object *p, uint32_t i );
    static uint32_t     GetCurveCount           ( const Object *p );
    static void         AddCurvePoint           ( Object *p, uint32_t i, const Vector3 &v );
    static void         RemoveCurvePoint        ( Object *p, uint32_t i, uint32_t iPoint );
    static uint32_t     GetCurvePointCount      ( const Object *p, uint32_t i );
    static Vector3      GetCurvePoint           ( const Object *p, uint32_t i, uint32_t iPoint );     // (0, 0, 0) for none
    static void         SetCurvePoint           ( Object *p, uint32_t i, uint32_t iPoint, const Vector3 &v );
    static void         SetCurveColor           ( Object *p, uint32_t i, bool bEnd, float r, float g, float b );   // alpha kept
    static void         SetCurveOpacity         ( Object *p, uint32_t i, bool bEnd, float a );                     // colour kept
    static GFXColor     GetCurveColor           ( const Object *p, uint32_t i, bool bEnd );   // bytes 0 for none
    static void         EvaluateCurve           ( Object *p, uint32_t i, float t, Vector3 &v, float (&aColor)[4] ); // zeros for none
    static float        GetCurveLength          ( Object *p, uint32_t i );

    // Vertex colour buffers (channels are bytes); a vertex outside the locked data names nothing
    static uint32_t     GetMeshSubsetVertexColorCount       ( const Object *p, uint32_t i );
    static bool         CreateMeshSubsetVertexColorBuffer   ( Object *p, uint32_t i );
    static void         DestroyMeshSubsetVertexColorBuffer  ( Object *p, uint32_t i );
    static bool         LockMeshSubsetVertexColorBuffer     ( Object *p, uint32_t i, uint8_t iMode );
    static void         UnlockMeshSubsetVertexColorBuffer   ( Object *p, uint32_t i );
    static void         SetMeshSubsetVertexColor            ( Object *p, uint32_t i, uint32_t iVertex, const uint8_t (&aRGBA)[4] );
    // Native bulk copy from raw memory, no lock: 4 bytes a vertex stored in reverse order; iStride
    // rounded down to a multiple of 4; clamped to the colour buffer; nothing without it or a source
    static void         CopyMeshSubsetVertexColors          ( Object *p, uint32_t i, uint32_t iFirst, uint32_t iCount, uint32_t iStride, const void *pSource );
    static bool         GetMeshSubsetVertexColor            ( const Object *p, uint32_t i, uint32_t iVertex, uint8_t (&aRGBA)[4] );
    static void         SetMeshSubsetVertexColorBufferDynamic( Object *p, uint32_t i, bool b );
    static bool         IsMeshSubsetVertexColorBufferDynamic( const Object *p, uint32_t i );
    static bool         ComputeMeshSubsetVertexColors       ( Object *p, uint32_t i );
};

}} // namespace Corvane::EngineCore
