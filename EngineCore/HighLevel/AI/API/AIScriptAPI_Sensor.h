#pragma once
// Package "sensor": the sensors of an object: adding and removing them, switching them on and off,
// their identifier, shape, position and size, and the category and mask bits that decide which
// sensors may meet.
//
// The operations take the object resolved (null: a handle that did not resolve); an object without
// the sensor attribute, or an index at or past the sensor count, makes setters do nothing and
// getters give false (the Lua side pushes nil for the value getters). Points cross in a space:
// 0 global, 1 parent, any other value local.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class ObjectSensorAttributes;

class AIScriptAPI_Sensor : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Sensor)

    static ObjectSensorAttributes *GetSensors( const Object *p );          // null without the attribute
    static ObjectSensorAttributes *GetSensorsWith( const Object *p, uint32_t i );  // null unless i names a sensor

    static uint32_t     GetCount        ( const Object *p );
    static void         SetActiveAt     ( Object *p, uint32_t i, bool b );
    static bool         IsActiveAt      ( const Object *p, uint32_t i );
    static void         SetAllActive    ( Object *p, bool b );
    static void         RemoveAll       ( Object *p );                      // and the attribute
    static void         RemoveAt        ( Object *p, uint32_t i );          // the attribute goes with the last sensor
    static bool         Add             ( Object *p, uint8_t iShapeType );
    static bool         GetIDAt         ( const Object *p, uint32_t i, uint8_t &iID );
    static void         SetIDAt         ( Object *p, uint32_t i, uint8_t iID );
    static bool         GetShapeTypeAt  ( const Object *p, uint32_t i, uint8_t &iShapeType );
    static void         SetSphereCenterAt( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static void         SetSphereRadiusAt( Object *p, uint32_t i, float f );
    static bool         GetSphereCenterAt( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v );
    static bool         GetSphereRadiusAt( const Object *p, uint32_t i, float &f );
    static void         SetBoxCenterAt  ( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace );
    static void         SetBoxSizeAt    ( Object *p, uint32_t i, const Vector3 &vSize );   // about the centre, signs kept
    static bool         GetBoxCenterAt  ( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v );
    static bool         GetBoxSizeAt    ( const Object *p, uint32_t i, Vector3 &v );       // absolute extents
    // Bits 0 to 15 only; other numbers change nothing and read false
    static void         SetCategoryBitAt( Object *p, uint32_t i, uint32_t iBit, bool b );
    static bool         GetCategoryBitAt( const Object *p, uint32_t i, uint32_t iBit );
    static void         SetMaskBitAt    ( Object *p, uint32_t i, uint32_t iBit, bool b );
    static bool         GetMaskBitAt    ( const Object *p, uint32_t i, uint32_t iBit );
};

}} // namespace Corvane::EngineCore
