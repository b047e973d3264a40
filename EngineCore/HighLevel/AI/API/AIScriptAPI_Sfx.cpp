#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
