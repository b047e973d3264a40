#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
