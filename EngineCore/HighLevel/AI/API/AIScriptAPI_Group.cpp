#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
