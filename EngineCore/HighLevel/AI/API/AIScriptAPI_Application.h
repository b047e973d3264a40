#pragma once
// Package "application": the running game as a whole, its users and the current user (the game's
// default user) with that user's scene. Built so far: changing the current user's scene.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Application : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Application)
};

}} // namespace Corvane::EngineCore
