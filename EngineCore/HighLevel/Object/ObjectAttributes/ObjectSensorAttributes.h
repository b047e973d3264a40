#pragma once
// The attributes of an object that carries sensors: spheres or boxes in the owner's space that
// report contacts to its AI. Creating and editing sensors, their global forms, the file section
// and the bounding box come with the sensors' behaviour; until then the section is skipped on
// reading and written empty and the kind gives no box of its own.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/BitField.h"

namespace Corvane { namespace EngineCore {

class ObjectSensorAttributes : public ObjectAttributes
{
public:
    static constexpr uint32_t kFlagAtLeastOneActive = 0x1;
    static constexpr uint8_t  kSensorFlagActive     = 0x1;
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

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // section skipped for now
    bool        Save            ( File &oFile ) const override;                     // written empty for now
    bool        ComputeBoundingBox( Box &oBox ) const override;    // false: no box of its own yet

private:
    friend struct ObjectAttributesTestAccess;

    uint32_t    iFlags          = 0;
    Array<Sensor, kMemDefault> aSensors;
};

}} // namespace Corvane::EngineCore
