#include "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
