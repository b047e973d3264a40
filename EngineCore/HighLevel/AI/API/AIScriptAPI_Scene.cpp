#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
