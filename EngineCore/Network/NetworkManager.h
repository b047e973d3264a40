#pragma once
// The client's one entry point to networking: owns the HTTP connection manager, holds the settings
// every connection uses (referer, proxy, socket time-out), the host's client type and wake-up hook,
// and keeps the Kernel's network record in step once per frame. Created, reset and destroyed by the
// client engine; main thread only.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore { class Kernel; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class ClientEnvironment;
class HTTPConnectionManager;
class ZVBINConnectionManager;

class NetworkManager
{
public:
    typedef bool (*WakeUpConnectionCallback)( void *pUserData );

                NetworkManager          ( )                         { }
               ~NetworkManager          ( );                        // unlinks the client environment
                NetworkManager          ( const NetworkManager & ) = delete;
    NetworkManager &operator=           ( const NetworkManager & ) = delete;

    bool        Init                    ( EngineCore::Kernel *pNewKernel, ClientEnvironment *pEnvironment ); // true
    void        Update                  ( );
    void        Reset                   ( bool bRestart );
    void        BuildHostName           ( );

    // A network configuration document (the data callback contract of HTTP replies): -2 failed,
    // -16 wait for more, 0 done, the size when the text did not parse
    int32_t     LoadNetworkConfiguration( const char *pData, int32_t iSize, bool bComplete );
    uint32_t    GetNetworkStatus        ( ) const                   { return iNetworkStatus; }
    void        SetNetworkStatus        ( uint32_t i )              { iNetworkStatus = i; }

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
    ClientEnvironment *GetClientEnvironment( ) const                { return pClientEnvironment; }
    void        SetClientEnvironment    ( ClientEnvironment *p )    { pClientEnvironment = p; }
    EngineCore::Kernel *GetKernel       ( ) const                   { return pKernel; }

private:
    EngineCore::Kernel     *pKernel                 = nullptr;
    HTTPConnectionManager  *pHTTP                   = nullptr;      // owned
    ZVBINConnectionManager *pRelay                  = nullptr;      // owned
    ClientEnvironment      *pClientEnvironment      = nullptr;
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

    // Server and session state mirrored into the Kernel's network record
    uint32_t                iNetworkStatus          = 0;
    uint32_t                iConnectedServerID      = 0;
    uint32_t                iServerStatus           = 0;
    uint32_t                iCurrentSessionID       = 0;
    uint32_t                iSessionStatus          = 0;
    uint32_t                iEnvironmentServerKey   = 0;
    uint32_t                iDataServerKey          = 0;
};

}} // namespace Corvane::ClientCore
