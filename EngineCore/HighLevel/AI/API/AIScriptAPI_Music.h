#pragma once
// Package "music": the music of a scene and its playback. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Music : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Music)
};

}} // namespace Corvane::EngineCore
