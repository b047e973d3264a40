#pragma once
// Package "ai": the bridge between the Lua glue generated for every AI model and the running AI
// instance: its variables, the object or user it runs on, events and state changes sent to it, and
// the functions of native plug-in packages. Its records are hidden; scripts reach them through
// the glue.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/Vlmx/NativeCallback.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_AI : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_AI)
    static constexpr uint32_t kMaxNativeValues = VLMX::kMaxResultCount;   // inputs and results of a plug-in call
};

}} // namespace Corvane::EngineCore
