#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.h"

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
