#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
