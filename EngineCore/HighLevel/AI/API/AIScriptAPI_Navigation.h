#pragma once
// Package "navigation": the navigation graph and path following of objects. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Navigation : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Navigation)
};

}} // namespace Corvane::EngineCore
