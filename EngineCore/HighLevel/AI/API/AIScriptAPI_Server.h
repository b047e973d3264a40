#pragma once
// Package "server": the current network server of the Kernel's network state, its sessions and
// the choice of the session to join. A server handle (kind 9) holds a server identifier, not an
// address; the operations take that value (0 for a handle of another kind or none). A handle names
// the current server when a server is current and the value equals its identifier.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/Kernel/Kernel.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ScriptEventArguments;

class AIScriptAPI_Server : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Server)

    static constexpr const char *kNoServerWarning = "You must connect to a server in order to create or connect to a session";

    static Kernel::NetworkInfos *GetNetworkInfos( );                        // the Kernel's, or null
    static bool         NamesCurrentServer  ( uintptr_t iServer );
    static Kernel::ServerInfos *GetCurrentServerEntry( );                   // null without a current server or its entry
    static Kernel::SessionInfos *GetSessionAt( uintptr_t iServer, uint32_t i ); // null unless the server is current and i below the count

    static uint32_t     GetStatus           ( uintptr_t iServer );
    static const char  *GetName             ( uintptr_t iServer );          // "" when unnamed or not current
    static float        GetCurrentPingDelay ( uintptr_t iServer );
    static float        GetAveragePingDelay ( uintptr_t iServer );
    static uint32_t     GetSessionCount     ( uintptr_t iServer );
    static const char  *GetSessionNameAt    ( uintptr_t iServer, uint32_t i );
    static uint32_t     GetSessionUserCountAt( uintptr_t iServer, uint32_t i );
    static void         SetCurrentSession   ( uintptr_t iServer, const char *pName );   // null reads as ""
    static uint32_t     GetCurrentSession   ( uintptr_t iServer );          // 0: none
    // A server identifier is never a user: the arguments are checked as they are read (their
    // warnings logged) and nothing is sent
    static bool         SendEvent           ( uintptr_t iServer, const char *pAIModel, const char *pEvent, const ScriptEventArguments &a );
};

}} // namespace Corvane::EngineCore
