#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
