#pragma once
// Package "table": tables of engine values beside Lua's own table library. Its records are added as its functions land.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Table : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Table)
};

}} // namespace Corvane::EngineCore
