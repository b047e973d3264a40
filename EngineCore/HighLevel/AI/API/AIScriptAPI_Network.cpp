#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
