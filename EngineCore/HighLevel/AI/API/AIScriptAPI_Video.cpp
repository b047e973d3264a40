#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
