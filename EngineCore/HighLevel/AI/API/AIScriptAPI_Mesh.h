#pragma once
// Package "mesh": meshes of shapes: subsets, vertices, indices and morphing. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Mesh : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Mesh)
};

}} // namespace Corvane::EngineCore
