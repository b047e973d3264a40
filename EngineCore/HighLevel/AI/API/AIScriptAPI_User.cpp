#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_User.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
