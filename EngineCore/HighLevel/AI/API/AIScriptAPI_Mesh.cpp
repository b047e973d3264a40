#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
