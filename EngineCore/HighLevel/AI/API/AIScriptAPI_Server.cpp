#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
