#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
