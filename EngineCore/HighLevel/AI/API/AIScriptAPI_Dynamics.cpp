#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
