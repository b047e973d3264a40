#pragma once
// The attributes of an object that is a shape: one mesh instance (owned) and curves drawn with the
// object. Saves the instance in the object record, lists the resources it uses, gives the object
// its box and finds the mesh subsets that a ray crosses.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"

namespace Corvane { namespace EngineCore {

class GFXMesh;
class GFXMeshInstance;
class Ray3;

class ObjectShapeAttributes : public ObjectAttributes
{
public:
    static constexpr uint8_t kFlagHasMeshInstance   = 0x2;
    static constexpr uint8_t kFlagHasCurves         = 0x4;

               ~ObjectShapeAttributes( ) override;                  // the instance, then the curves

    // Mesh instance
    uint8_t     GetFlags        ( ) const                           { return iFlags; }
    GFXMeshInstance *GetMeshInstance( )                             { return pMeshInstance; }
    const GFXMeshInstance *GetMeshInstance( ) const                 { return pMeshInstance; }
    GFXMesh    *GetMesh         ( ) const;                          // the instance's mesh, or null
    bool        CreateMeshInstance( GFXMesh *pMesh );              // replaces the instance; false out of memory
    void        DestroyMeshInstance( );

    // Curves (held by value; never saved)
    bool        HasCurves       ( ) const                           { return (iFlags & kFlagHasCurves) != 0; }
    uint32_t    GetCurveCount   ( ) const                           { return aCurves.GetCount(); }
    GFXCurve   &GetCurveAt      ( uint32_t i )                      { return aCurves[i]; }      // not checked
    const GFXCurve &GetCurveAt  ( uint32_t i ) const                { return aCurves[i]; }
    GFXCurve   *AddCurve        ( );                                // null when the array cannot grow
    void        RemoveCurveAt   ( uint32_t i );                     // past the end: nothing; the curve bit stays

    // Ray picking against the mesh, the ray in global space; distances are squared global ones
    bool        SearchIntersectingMeshSubsets( const Ray3 &oRay, Array<uint32_t, kMemDefault> &aSubsets, Array<float, kMemDefault> *pSqrDistances, Array<uint32_t, kMemDefault> *pTriangles ) const;
    bool        SearchNearestIntersectingMeshSubset( const Ray3 &oRay, uint32_t &iSubset, float *pSqrDistance, uint32_t *pTriangle ) const;

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override; // the mesh instance only
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    void        OnObjectReinit  ( ) override;                       // skinned instance back to its initial pose
    bool        ComputeBoundingBox( Box &oBox ) const override;    // global; false without mesh and curves

private:
    friend struct ObjectAttributesTestAccess;
    void        ResetMeshInstance( );
    bool        CopyMeshInstance( const GFXMeshInstance *pSource );

    mutable uint8_t iFlags      = 0;                                // saving drops the bits of what is gone
    GFXMeshInstance *pMeshInstance = nullptr;                       // owned
    Array<GFXCurve, kMemDefault> aCurves;
};

}} // namespace Corvane::EngineCore
