#pragma once
// Package "microphone": sound capture, its spectrum and recordings. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Microphone : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Microphone)
};

}} // namespace Corvane::EngineCore
