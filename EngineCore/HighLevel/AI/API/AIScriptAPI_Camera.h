#pragma once
// Package "camera": camera objects: projection, view distances, frustum tests, blur and distortion effects. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Camera : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Camera)
};

}} // namespace Corvane::EngineCore
