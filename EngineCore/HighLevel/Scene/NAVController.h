#pragma once
// Moves an object along paths of its scene's navigation mesh. The object creates and destroys it and
// calls the members below; its data and behaviour come with the navigation controller itself.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;

class NAVController
{
public:
                NAVController   ( )                                 { }
               ~NAVController   ( )                                 { }
                NAVController   ( const NAVController & )           = delete;
    NAVController &operator=( const NAVController & ) = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner

    bool        RunOneFramePathFinding( float fTime );              // one step along the path
    void        ClearNodeList   ( );                               // the path's node list emptied
    bool        Reinit          ( );
    bool        Copy            ( const NAVController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // its section, skipped for now
    bool        Save            ( File &oFile ) const;              // an empty section for now

private:
    Object     *pObject         = nullptr;
};

}} // namespace Corvane::EngineCore
