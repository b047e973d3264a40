#pragma once
// The client's one entry point to networking: owns the HTTP connection manager and the tables of
// known servers, sessions and HTTP hosts, holds the settings every connection uses (referer, proxy,
// socket time-out), the host's client type and wake-up hook, keeps the Kernel's network record in
// step once per frame, and answers the Kernel's network requests (open a URL, authenticate, search,
// disconnect). Created, reset and destroyed by the client engine; main thread only.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Network/ServerTables.h"

#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <vector>

namespace Corvane { namespace EngineCore { class Kernel; class XMLNode; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class NetworkEnvironment;
class HTTPConnectionManager;
class ZVBINConnectionManager;

class NetworkManager
{
public:
    typedef bool (*WakeUpConnectionCallback)( void *pUserData );
    typedef bool (*URLOpener)               ( const String &sURL, void *pUserData );    // true when started

    static constexpr int32_t  kDefaultServerPort = 5354;

                NetworkManager          ( )                         { }
               ~NetworkManager          ( );                        // clears its Kernel hooks, unlinks the client environment
                NetworkManager          ( const NetworkManager & ) = delete;
    NetworkManager &operator=           ( const NetworkManager & ) = delete;

    bool        Init                    ( EngineCore::Kernel *pNewKernel, NetworkEnvironment *pEnvironment ); // true
    void        Update                  ( );
    void        Reset                   ( bool bRestart );
    void        BuildHostName           ( );
    const char *GetRelayFrameTag        ( ) const                   { return aRelayFrameTag; }     // "QXN5" or "QXS5", from Init

    // Tables
    ServerInfos *GetEnvironmentServerInfos( );                      // null for key 0; else created when missing
    ServerInfos *GetAuthServerInfos     ( );
    ServerInfos *GetDataServerInfos     ( );
    ServerInfos *GetConnectedServerInfos( );                        // null for id 0 or an unknown id
    // "host[:port]": without ":" the port is 5354; a port text that is not a number 1 to 65535 gives -1
    static void SplitHostAndPort        ( const String &sText, String &sHost, int32_t &iPort );

    // The Kernel's network requests
    void        OpenURL                 ( const String &sURL, const String &sTarget );
    void        SetURLOpener            ( URLOpener p, void *pUserData ) { pURLOpener = p; pURLOpenerUserData = pUserData; }   // null: xdg-open
    static void OnOpenURL               ( const String &sURL, const String &sTarget, void *pThis );
    static void OnCreateHost            ( uint16_t iPort, void *pThis );
    static void OnSearchLANServers      ( uint16_t iPort, void *pThis );
    static void OnAuthenticate          ( const String &sURL, const String &sLogin, const String &sPassword, void *pThis );
    static void OnDisconnect            ( void *pThis );

    // A network configuration document (the data callback contract of HTTP replies): -2 failed,
    // refused or not parsed (the status leaves pending for 0), -16 wait for the whole reply, 0 done.
    // Fills the server tables, the environment server address, the send method option and the
    // local user's id; the document stays in the client environment for its next update.
    static constexpr uint32_t kMaxConfigurationSize = 1u << 20;     // a larger reply is refused
    int32_t     LoadNetworkConfiguration( const char *pData, int32_t iSize, bool bComplete, uint32_t iContentLength = 0 );
    // The text as logged, zero-terminated in oOut: the values of the session attributes ("s",
    // "session", "ids") as "***"
    static void HideSessionTexts        ( const String &sText, EngineCore::Buffer &oOut );
    // The data callback that hands a reply to LoadNetworkConfiguration (argument 1: the manager)
    static int32_t OnConfigurationReply ( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bComplete,
                                          const String &sHeaders, void *pThis, void * );
    uint32_t    GetNetworkStatus        ( ) const                   { return oTables.iNetworkStatus; }
    void        SetNetworkStatus        ( uint32_t i )              { oTables.iNetworkStatus = i; }

    // Requests of the client environment (false without the HTTP manager). A configuration reply
    // goes to LoadNetworkConfiguration; a post sends the HTTP manager's form buffer.
    bool        CreateHTTPGetRequest    ( const String &sURL, bool bConfigurationReply );
    bool        CreateHTTPPostRequest   ( const String &sURL, const String &sSession, bool bConfigurationReply );
    bool        CreateHTTPFilePostRequest( const EngineCore::Buffer &oFile, const String &sFileName, const String &sURL, const String &sSession );
    // Host entries as configured, never created: null for key 0 or an unknown key
    const ServerInfos *FindEnvironmentServer( ) const;
    const ServerInfos *FindDataServer   ( ) const;              // the environment server's without a data server

    // Addresses
    void        SetSourcePage           ( const String &sURL );
    String      MakeAbsoluteURL         ( const String &sURL, const String &sBase ) const;

    // Settings
    void        SetClientType           ( int32_t i )               { iClientType = i; }
    int32_t     GetClientType           ( ) const                   { return iClientType; }
    void        SetSocketTimeout        ( uint32_t i )              { iSocketTimeout = i; }
    uint32_t    GetSocketTimeout        ( ) const                   { return iSocketTimeout; }
    void        SetMaxRequests          ( int32_t n );              // on the HTTP manager, 1 to 8
    void        SetWakeUpConnectionCallback( WakeUpConnectionCallback p, void *pData ) { pWakeUpConnection = p; pWakeUpConnectionUserData = pData; }
    bool        WakeUpConnection        ( ) const;                  // true without a hook
    const String &GetReferer            ( ) const                   { return sReferer; }
    const String &GetProxyHost          ( ) const                   { return sProxyHost; }
    int32_t     GetProxyPort            ( ) const                   { return iProxyPort; }
    bool        IsStopped               ( ) const                   { return bStopped; }
    void        SetPendingWarning       ( const String &s );        // any thread; logged by the next Update
    // One more trust file of TLS peers beside the system's store (tests: their own authority)
    void        SetTrustFile            ( const String &s )         { sTrustFile = s; }
    const String &GetTrustFile          ( ) const                   { return sTrustFile; }

    // Links
    HTTPConnectionManager *GetHTTPConnectionManager( ) const        { return pHTTP; }
    ZVBINConnectionManager *GetZVBINConnectionManager( ) const      { return pRelay; }
    NetworkEnvironment *GetClientEnvironment( ) const               { return pClientEnvironment; }
    void        SetClientEnvironment    ( NetworkEnvironment *p )   { pClientEnvironment = p; }
    EngineCore::Kernel *GetKernel       ( ) const                   { return pKernel; }
    ServerTables &GetServerTables       ( )                         { return oTables; }

private:
    EngineCore::Kernel     *pKernel                 = nullptr;
    HTTPConnectionManager  *pHTTP                   = nullptr;      // owned
    ZVBINConnectionManager *pRelay                  = nullptr;      // owned
    NetworkEnvironment     *pClientEnvironment      = nullptr;
    WakeUpConnectionCallback pWakeUpConnection      = nullptr;
    void                   *pWakeUpConnectionUserData = nullptr;
    int32_t                 iClientType             = 0;
    String                  sReferer                = "localhost";
    String                  sProxyHost;
    int32_t                 iProxyPort              = 1080;
    uint32_t                iSocketTimeout          = 5;            // seconds
    bool                    bStopped                = false;
    String                  sPendingWarning;                        // written by worker threads, under the lock
    std::mutex              oPendingWarningLock;
    String                  sTrustFile;
    ServerTables            oTables;                                // HTTP hosts and their cookies, relay servers
    EngineCore::Buffer      oLogText;                               // kept between replies: no large block freed per reply
    URLOpener               pURLOpener              = nullptr;
    void                   *pURLOpenerUserData      = nullptr;
    std::vector<pid_t>      aOpeners;                               // started openers not reaped yet
    char                    aRelayFrameTag[5]       = "QXS5";

    ServerInfos *GetHostEntry           ( uint32_t iKey );          // created when missing; null for 0
    void        ClearServers            ( );                        // the manager's and the Kernel's server tables
    void        ReapOpeners             ( );
    void        ReadServerEntry         ( const EngineCore::XMLNode &o );
    void        ReadUsers               ( const EngineCore::XMLNode &o );
};

}} // namespace Corvane::ClientCore
