#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_System.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
