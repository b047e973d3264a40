#pragma once
// Package "hud": the users' HUD: components, actions, timers, lists and sliders. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_HUD : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_HUD)
};

}} // namespace Corvane::EngineCore
