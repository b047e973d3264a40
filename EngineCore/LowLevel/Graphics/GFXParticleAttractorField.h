#pragma once
// A force field pulling particles towards a point, a line or a plane. Vector A is the point, the
// first line end or the plane point, vector B the second line end or the plane normal, both in
// the owning object's space; their global copies are written by the owner each frame.

#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleField.h"

namespace Corvane { namespace EngineCore {

class GFXParticleAttractorField : public GFXParticleField
{
public:
    enum Shape : uint8_t { kShapePoint = 0, kShapeLine = 1, kShapePlane = 2 };

    static GFXParticleAttractorField *Create( uint8_t iShape );      // null when out of memory
    void        Release         ( ) override;

    uint8_t     GetShape        ( ) const                           { return iShape; }
    void        SetShape        ( uint8_t i )                       { iShape = i; }
    uint8_t     GetVectorCount  ( ) const                           { return iVectorCount; }
    void        SetVectorCount  ( uint8_t i )                       { iVectorCount = i; }
    const Vector3 &GetLocalVectorA( ) const                         { return vLocalA; }
    void        SetLocalVectorA ( const Vector3 &v )                { vLocalA = v; }
    const Vector3 &GetLocalVectorB( ) const                         { return vLocalB; }
    void        SetLocalVectorB ( const Vector3 &v )                { vLocalB = v; }
    const Vector3 &GetGlobalVectorA( ) const                        { return vGlobalA; }
    void        SetGlobalVectorA( const Vector3 &v )                { vGlobalA = v; }
    const Vector3 &GetGlobalVectorB( ) const                        { return vGlobalB; }
    void        SetGlobalVectorB( const Vector3 &v )                { vGlobalB = v; }

private:
    friend class Memory;
    explicit    GFXParticleAttractorField( uint8_t iFieldShape )    : GFXParticleField(kKindAttractor), iShape(iFieldShape) { }
               ~GFXParticleAttractorField( ) override               { }

    uint8_t     iShape          = kShapePoint;
    uint8_t     iVectorCount    = 1;
    Vector3     vLocalA         = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vLocalB         = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vGlobalA        = Vector3(0.0f, 1.0f, 0.0f);
    Vector3     vGlobalB        = Vector3(0.0f, 1.0f, 0.0f);
};

}} // namespace Corvane::EngineCore
