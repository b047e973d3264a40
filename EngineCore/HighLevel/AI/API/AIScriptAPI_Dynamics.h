#pragma once
// Package "dynamics": rigid bodies of objects: geometry, surface, forces, velocities, contacts and joints. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Dynamics : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Dynamics)
};

}} // namespace Corvane::EngineCore
