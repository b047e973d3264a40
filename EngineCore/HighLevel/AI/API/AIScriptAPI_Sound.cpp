#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
