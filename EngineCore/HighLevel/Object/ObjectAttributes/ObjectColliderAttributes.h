#pragma once
// The attributes of an object that is static collision geometry in its scene's dynamics world.
// The geometry itself lives in the world and is known here by the 32-bit identifiers the world
// issued (never addresses). Registering it, reacting to activation and scene changes, the file
// section and the bounding box come with the collider's behaviour; until then the section is
// skipped on reading and written empty and the kind gives no box of its own.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"

namespace Corvane { namespace EngineCore {

class ObjectColliderAttributes : public ObjectAttributes
{
public:
    static constexpr uint32_t kFlagDisableWhenObjectInactive = 0x1;
    static constexpr uint32_t kFlagAlwaysDisabled           = 0x2;
    static constexpr uint32_t kStateEnabled                 = 0x1;

    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    bool        GetDisableWhenObjectInactive( ) const               { return (iFlags & kFlagDisableWhenObjectInactive) != 0; }
    bool        GetAlwaysDisabled( ) const                          { return (iFlags & kFlagAlwaysDisabled) != 0; }
    uint32_t    GetState        ( ) const                           { return iState; }
    bool        IsEnabled       ( ) const                           { return (iState & kStateEnabled) != 0; }

    // Static geometries registered for the owner (the index is not checked)
    uint32_t    GetSceneStaticGeomIDCount( ) const                  { return aSceneStaticGeomIDs.GetCount(); }
    uint32_t    GetSceneStaticGeomIDAt( uint32_t i ) const          { return aSceneStaticGeomIDs[i]; }
    // Kept by the dynamics manager while it builds or removes the owner's geoms
    void        AddSceneStaticGeomID( uint32_t i )                  { aSceneStaticGeomIDs.Add(i); }
    void        RemoveSceneStaticGeomID( uint32_t i );              // the first equal one

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // section skipped for now
    bool        Save            ( File &oFile ) const override;                     // written empty for now
    bool        ComputeBoundingBox( Box &oBox ) const override;    // false: no box of its own yet

private:
    friend struct ObjectAttributesTestAccess;

    uint32_t    iFlags          = 0;
    uint32_t    iState          = kStateEnabled;
    Array<uint32_t, kMemDefault> aSceneStaticGeomIDs;               // identifiers issued by the dynamics manager
};

}} // namespace Corvane::EngineCore
