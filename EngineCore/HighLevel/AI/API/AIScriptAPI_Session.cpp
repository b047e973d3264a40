#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
