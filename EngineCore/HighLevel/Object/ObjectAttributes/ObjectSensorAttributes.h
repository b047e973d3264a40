#pragma once
// The attributes of an object that carries sensors: spheres or boxes in the owner's space that
// report contacts to its AI. The scene tests them against each other and against rays; this class
// keeps the list, its local and global shapes, its record section and its bounding box.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Sphere.h"

namespace Corvane { namespace EngineCore {

class Matrix44;

class ObjectSensorAttributes : public ObjectAttributes
{
public:
    static constexpr uint32_t kFlagAtLeastOneActive = 0x1;
    static constexpr uint8_t  kSensorFlagActive     = 0x1;
    static constexpr uint32_t kInvalidIndex         = 0xFFFFFFFFu;
    enum ShapeType : uint8_t { kShapeSphere = 1, kShapeBox = 2 };

    // One sensor; a new one is an active sphere of radius 1 at the local origin
    struct Sensor
    {
        uint8_t     iFlags          = kSensorFlagActive;
        uint8_t     iID             = 0;
        uint8_t     iType           = 2;                            // the scene's sensor pass tests type 2 only
        uint8_t     iShapeType      = kShapeSphere;
        BitField16  oCollisionCategory = BitField16(1);
        BitField16  oCollisionMask  = BitField16(1);
        Box         oLocalBox       = Box(Vector3(0.0f), Vector3(0.0f)); // a sphere keeps its centre in the minimum
        float       fRadius         = 1.0f;
    };

    bool        HasAtLeastOneActiveSensor( ) const                  { return (iFlags & kFlagAtLeastOneActive) != 0; }

    // Sensors, by index (not checked)
    uint32_t    GetSensorCount  ( ) const                           { return aSensors.GetCount(); }
    bool        IsSensorActiveAt( uint32_t i ) const                { return (aSensors[i].iFlags & kSensorFlagActive) != 0; }
    uint8_t     GetSensorIDAt   ( uint32_t i ) const                { return aSensors[i].iID; }
    uint8_t     GetSensorTypeAt ( uint32_t i ) const                { return aSensors[i].iType; }
    uint8_t     GetSensorShapeTypeAt( uint32_t i ) const            { return aSensors[i].iShapeType; }
    BitField16 &GetSensorCollisionCategoryAt( uint32_t i )          { return aSensors[i].oCollisionCategory; }
    const BitField16 &GetSensorCollisionCategoryAt( uint32_t i ) const { return aSensors[i].oCollisionCategory; }
    BitField16 &GetSensorCollisionMaskAt( uint32_t i )              { return aSensors[i].oCollisionMask; }
    const BitField16 &GetSensorCollisionMaskAt( uint32_t i ) const  { return aSensors[i].oCollisionMask; }
    const Box  &GetSensorLocalBoxAt( uint32_t i ) const             { return aSensors[i].oLocalBox; }
    Sphere      GetSensorLocalSphereAt( uint32_t i ) const          { return Sphere(aSensors[i].oLocalBox.min, aSensors[i].fRadius); }
    Sphere      GetSensorSphereAt( uint32_t i ) const;             // global: rotated, scaled centre; radius x mean scale
    Box         GetSensorLocalBoxScaledAt( uint32_t i ) const;     // both corners times the owner's scale
    Cylinder    GetSensorCylinderAt( uint32_t i ) const;           // the owner's Z axis, length Z scale, radius X scale

    // Edits. Index operations taking a sensor index do nothing for an index at or past the count.
    bool        CreateSensor    ( uint32_t &iIndex );               // an active sphere; false, 0xFFFFFFFF when full
    bool        CreateSensor    ( uint32_t &iIndex, const Object *pSource, uint32_t iSourceIndex, const Matrix44 *pMatrix );
    void        DestroySensorAt ( uint32_t i );
    void        DestroyAllSensors( );
    void        SetSensorIDAt   ( uint32_t i, uint8_t iID );
    void        SetSensorTypeAt ( uint32_t i, uint8_t iType );
    void        SetSensorShapeTypeAt( uint32_t i, uint8_t iShapeType );
    void        SetSensorActiveAt( uint32_t i, bool bActive );
    void        SetSensorLocalSphereAt( uint32_t i, const Sphere &s );
    void        SetSensorLocalBoxAt( uint32_t i, const Box &b );

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // appends, every sensor active
    bool        Save            ( File &oFile ) const override;
    bool        Copy            ( const Object *pSource ) override;
    bool        ComputeBoundingBox( Box &oBox ) const override;    // over every sensor; false when none counts

private:
    friend struct ObjectAttributesTestAccess;
    void        BoundingVolumesChanged( );

    uint32_t    iFlags          = 0;
    Array<Sensor, kMemDefault> aSensors;
};

}} // namespace Corvane::EngineCore
