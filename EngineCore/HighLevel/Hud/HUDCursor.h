#pragma once
// A cursor resource (type 15): a name the resource factory can create, load and save like any
// other resource. It has no content and no file format: loading always fails, saving writes an
// empty file under the cursor's file name. The HUD's own cursor shapes do not use it.

#include "EngineCore/LowLevel/Core/Resource.h"

namespace Corvane { namespace EngineCore {

class HUDCursor : public Resource
{
public:
    static bool     Create          ( HUDCursor **ppOut );          // false, logged, when out of memory
    void            Release         ( ) override;

    // Resource operations
    bool            Load            ( ) override;                   // always false
    bool            Reload          ( ) override                    { return Load(); }
    bool            Save            ( ) override;                   // an empty file; false, logged, when it cannot be created

    bool            CreateFromFileANI( const String &sFileName );   // false: animated cursor files are not imported

                    HUDCursor       ( )                             : Resource(kTypeCursor) { }
                   ~HUDCursor       ( ) override                    = default;
                    HUDCursor       ( const HUDCursor & )           = default;
    HUDCursor      &operator=       ( const HUDCursor & )           = default;
};

}} // namespace Corvane::EngineCore
