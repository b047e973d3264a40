#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
