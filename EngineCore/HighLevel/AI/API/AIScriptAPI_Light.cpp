#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
