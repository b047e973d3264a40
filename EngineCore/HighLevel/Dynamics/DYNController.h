#pragma once
// Gives an object a rigid body in its scene's dynamics world. The object creates and destroys it and
// calls the members below; its data and behaviour come with the dynamics controller itself.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;

class DYNController
{
public:
    static constexpr uint32_t kPendingTransform = 0x800000;        // the object moved

                DYNController   ( )                                 { }
               ~DYNController   ( )                                 { }
                DYNController   ( const DYNController & )           = delete;
    DYNController &operator=( const DYNController & ) = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner

    void        OnObjectUpdate  ( );                               // the body follows the moved object
    uint32_t    GetPendingChanges( ) const                          { return iPendingChanges; }
    bool        Reinit          ( );
    bool        Copy            ( const DYNController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    Object     *pObject         = nullptr;
    uint32_t    iPendingChanges = 0;                                // consumed by the dynamics step
};

}} // namespace Corvane::EngineCore
