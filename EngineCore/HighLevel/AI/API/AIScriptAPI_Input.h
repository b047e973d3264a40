#pragma once
// Package "input": keyboard, mouse, joypads and the virtual input of users. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Input : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Input)
};

}} // namespace Corvane::EngineCore
