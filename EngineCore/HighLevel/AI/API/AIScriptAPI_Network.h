#pragma once
// Package "network": the requests of the multi-user connection, forwarded to the callbacks that
// the host registers on the Kernel (authenticate, disconnect, create a host, search the local
// network), and the state the host keeps in the Kernel's network state: the status, the known
// servers and the current server. The engine holds no connection code: a request without its
// callback is dropped with the Kernel's warning. Login and password go to the callback only.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/Kernel/Kernel.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIScriptAPI_Network : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Network)

    static Kernel::NetworkInfos *GetNetworkInfos( );                // the Kernel's, or null

    static void         Authenticate        ( const String &sURL, const String &sLogin, const String &sPassword );
    static void         Disconnect          ( );
    static uint32_t     GetStatus           ( );
    static uint32_t     GetServerCount      ( );
    static const char  *GetServerNameAt     ( uint32_t i );         // "" past the count
    static void         SetCurrentServer    ( const char *pName );  // null reads as ""
    static uint32_t     GetCurrentServer    ( );                    // 0: none
    static void         CreateServer        ( uint16_t iPort );
    static void         SearchForServers    ( uint16_t iPort );
};

}} // namespace Corvane::EngineCore
