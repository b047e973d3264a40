#pragma once
// Package "shape": shape objects: meshes, materials, skeletons and effects. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Shape : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Shape)
};

}} // namespace Corvane::EngineCore
