#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
