#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
