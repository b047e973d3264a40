#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
