#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
