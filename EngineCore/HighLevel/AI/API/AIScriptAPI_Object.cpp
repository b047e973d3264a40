#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
