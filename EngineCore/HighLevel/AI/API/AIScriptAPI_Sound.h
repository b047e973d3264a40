#pragma once
// Package "sound": sounds of objects and their playback. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Sound : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Sound)
};

}} // namespace Corvane::EngineCore
