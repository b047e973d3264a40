#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
