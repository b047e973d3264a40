#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
