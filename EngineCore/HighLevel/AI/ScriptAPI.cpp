#include "EngineCore/HighLevel/AI/ScriptAPI.h"

namespace Corvane { namespace EngineCore {

bool ScriptAPI::RegisterPackage( ScriptAPIPackage *pPackage )
{
    if (aPackages.Contains(pPackage)) return false;
    aPackages.Add(pPackage);                    // true also when the array could not grow
    return true;
}

bool ScriptAPI::BuildHTMLDocumentation( String &, String & ) const
{
    return true;
}

}} // namespace Corvane::EngineCore
