#pragma once
// Package "scene": scenes: their objects, environment, terrain and effects. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Scene : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Scene)
};

}} // namespace Corvane::EngineCore
