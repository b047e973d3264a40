#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_String.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
