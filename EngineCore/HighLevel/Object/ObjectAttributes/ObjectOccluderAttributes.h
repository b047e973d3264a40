#pragma once
// The attributes of an object that is an occluder: triangles in the owner's local space that hide
// what lies behind them, and the local box around them.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

class ObjectOccluderAttributes : public ObjectAttributes
{
public:
    struct Triangle
    {
        Vector3     p0, p1, p2;
    };
    static constexpr uint32_t kTriangleFileSize = 36;              // nine float32

    // Triangles (the index is not checked)
    uint32_t    GetTriangleCount( ) const                           { return aTriangles.GetCount(); }
    const Vector3 &GetTrianglePoint0( uint32_t i ) const            { return aTriangles[i].p0; }
    const Vector3 &GetTrianglePoint1( uint32_t i ) const            { return aTriangles[i].p1; }
    const Vector3 &GetTrianglePoint2( uint32_t i ) const            { return aTriangles[i].p2; }
    void        AddTriangle     ( const Vector3 &p0, const Vector3 &p1, const Vector3 &p2 );   // the local box is not updated
    const Box  &GetLocalBoundingBox( ) const                        { return oLocalBox; }

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // appends, then recomputes the local box
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override; // empties first
    bool        ComputeBoundingBox( Box &oBox ) const override;    // the local box's corners through the owner

private:
    friend struct ObjectAttributesTestAccess;
    void        ComputeLocalBoundingBox( );

    Array<Triangle, kMemDefault> aTriangles;
    Box         oLocalBox       = Box(Vector3(0.0f), Vector3(0.0f));
};

}} // namespace Corvane::EngineCore
