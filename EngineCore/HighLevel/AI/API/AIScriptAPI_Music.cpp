#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
