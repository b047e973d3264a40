#pragma once
// Package "animation": the animation controller of an object: clips and blend layers, playback and the object channel. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Animation : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Animation)
};

}} // namespace Corvane::EngineCore
