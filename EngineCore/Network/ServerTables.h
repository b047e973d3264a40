#pragma once
// The network manager's records: relay servers with their sessions, and HTTP hosts with the cookie
// text each one is sent. Keys are CRC-32 of the server name or of the host text (a host name, or a
// whole URL for the environment, authentication and data servers). Main thread only.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

struct SessionInfos
{
    String      sName;
    uint32_t    iUserCount              = 0;
};

}} // namespace Corvane::ClientCore

VELMO_RELOCATABLE(Corvane::ClientCore::SessionInfos);

namespace Corvane { namespace ClientCore {

struct ServerInfos
{
    uint32_t    iKey                    = 0;
    String      sHost;                                          // host name, or the whole URL of an HTTP entry
    int32_t     iPort                   = -1;                   // relay port; -1 until set
    String      sSession;                                       // HTTP: the cookie text; relay: the session attribute
    String      sName;
    EngineCore::IntegerHashTable<SessionInfos, 0> aSessions;    // by session id
    float       fPing                   = 0.0f;
    float       fAveragePing            = 0.0f;
};

}} // namespace Corvane::ClientCore

VELMO_RELOCATABLE(Corvane::ClientCore::ServerInfos);

namespace Corvane { namespace ClientCore {

class ServerTables
{
public:
    enum NetworkStatus : uint32_t { kStatusNone = 0, kStatusPending = 1, kStatusAuthenticated = 2, kStatusSearchFinished = 3 };

    static uint32_t GetKey          ( const String &s );        // CRC-32 of the text

    // HTTP hosts
    ServerInfos *FindHost           ( const String &sHost );
    // Finds or adds the entry of sHost and stores host and session. An empty session inherits the
    // cookie text of another entry of the same registrable domain (never across unrelated hosts).
    ServerInfos *AddHost            ( const String &sHost, const String &sSession );

    EngineCore::IntegerHashTable<ServerInfos, 0> aServers;      // relay servers by server id
    EngineCore::IntegerHashTable<ServerInfos, 0> aHosts;        // HTTP hosts by key
    uint32_t    iEnvironmentServerKey   = 0;
    uint32_t    iAuthServerKey          = 0;
    uint32_t    iDataServerKey          = 0;
    uint32_t    iNetworkStatus          = kStatusNone;
    uint32_t    iConnectedServerID      = 0;
    uint32_t    iServerStatus           = 0;                    // 0 none, 1 pending, 2 connected
    uint32_t    iCurrentSessionID       = 0;
    uint32_t    iSessionStatus          = 0;                    // 0 none, 1 pending, 2 connected
};

}} // namespace Corvane::ClientCore
