#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
