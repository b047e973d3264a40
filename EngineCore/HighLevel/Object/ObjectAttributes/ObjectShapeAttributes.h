#pragma once
// The attributes of an object that is a shape: a mesh instance and curves drawn with the object.
// Creating the instance, the curve edits, ray tests against the mesh, the file section and the
// bounding box come with the shape's behaviour; until then the section is skipped on reading and
// written empty and the kind gives no box of its own.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"

namespace Corvane { namespace EngineCore {

class GFXMeshInstance;

class ObjectShapeAttributes : public ObjectAttributes
{
public:
    static constexpr uint8_t kFlagHasMeshInstance   = 0x2;
    static constexpr uint8_t kFlagHasCurves         = 0x4;

    uint8_t     GetFlags        ( ) const                           { return iFlags; }
    GFXMeshInstance *GetMeshInstance( )                             { return pMeshInstance; }
    const GFXMeshInstance *GetMeshInstance( ) const                 { return pMeshInstance; }
    bool        HasCurves       ( ) const                           { return (iFlags & kFlagHasCurves) != 0; }
    uint32_t    GetCurveCount   ( ) const                           { return aCurves.GetCount(); }
    GFXCurve   &GetCurveAt      ( uint32_t i )                      { return aCurves[i]; }      // not checked
    const GFXCurve &GetCurveAt  ( uint32_t i ) const                { return aCurves[i]; }

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;   // section skipped for now
    bool        Save            ( File &oFile ) const override;                     // written empty for now
    bool        ComputeBoundingBox( Box &oBox ) const override;    // false: no box of its own yet

private:
    friend struct ObjectAttributesTestAccess;

    uint8_t     iFlags          = 0;
    GFXMeshInstance *pMeshInstance = nullptr;                       // owned; made by the shape's behaviour
    Array<GFXCurve, kMemDefault> aCurves;
};

}} // namespace Corvane::EngineCore
