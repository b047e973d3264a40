#pragma once
// Package "session": the current session of the current server. A session handle (kind 10) holds
// a session identifier (the CRC-32 of its name); the operations take that value (0 for a handle
// of another kind or none, which names no session).

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Session : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Session)

    static bool         NamesCurrentSession ( uintptr_t iSession );        // a server current, the value its session's
    static uint32_t     GetStatus           ( uintptr_t iSession );
    static const char  *GetName             ( uintptr_t iSession );        // "" without an entry or a name
};

}} // namespace Corvane::EngineCore
