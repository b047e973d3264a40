/*
 * Gives packages a default description they may override and a non-virtual documentation builder.
 */
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"

namespace Corvane { namespace EngineCore {

const char *ScriptAPIPackage::GetDescription( ) const
{
    return "";
}

void ScriptAPIPackage::BuildHTMLDocumentation( String & ) const
{
}

}} // namespace Corvane::EngineCore
