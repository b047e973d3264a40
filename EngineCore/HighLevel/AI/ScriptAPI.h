#pragma once
// A set of script packages in registration order. The AI stack registers the first package whole
// when the set is loaded, and the others' functions and constants as AI models name them.

#include "EngineCore/LowLevel/Core/Array.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ScriptAPIPackage;
class String;

class ScriptAPI
{
public:
                        ScriptAPI           ( )                         { }
    virtual            ~ScriptAPI           ( )                         { }

    bool                RegisterPackage     ( ScriptAPIPackage *pPackage ); // false when already present
    uint32_t            GetPackageCount     ( ) const                   { return aPackages.GetCount(); }
    ScriptAPIPackage   *GetPackageAt        ( uint32_t i ) const        { return i < aPackages.GetCount() ? aPackages[i] : nullptr; }
    bool                BuildHTMLDocumentation( String &sHTML, String &sIndex ) const; // does nothing: true

protected:
    Array<ScriptAPIPackage *, 0> aPackages;
};

}} // namespace Corvane::EngineCore
