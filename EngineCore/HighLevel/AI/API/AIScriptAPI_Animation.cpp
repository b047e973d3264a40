#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
