#pragma once
// One HTTP/1.0 transfer of the HTTP connection manager. This part holds its owner and its
// connection: a direct IPv4 TCP connection, TLS on top for secure requests (peer verified against
// the system trust store and the owner's trust file, host name checked), or a SOCKS 4 tunnel
// through the owner's proxy when a plain request cannot connect directly. The connection calls run
// on the manager's thread; Disconnect also on the main thread once the thread has let go.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct ssl_st;
struct ssl_ctx_st;

namespace Corvane { namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;

class NetworkManager;

class HTTPRequest
{
public:
    static constexpr uint32_t kTransportTCP         = 1;
    static constexpr uint32_t kMaxPlainSend         = 16384;    // bytes per plain send
    static constexpr uint32_t kProxyReplyLength     = 3;        // least SOCKS 4 reply bytes read
    static constexpr int32_t  kDefaultPort          = 80;

    struct Address                                              // IPv4 in network order, port in host order
    {
        uint32_t    iAddress        = 0;
        uint16_t    iPort           = 0;
    };

    // Lifetime
    explicit    HTTPRequest         ( NetworkManager *pOwner )  : pOwner(pOwner) { }
               ~HTTPRequest         ( )                         { Disconnect(); }
                HTTPRequest         ( const HTTPRequest & ) = delete;
    HTTPRequest &operator=          ( const HTTPRequest & ) = delete;

    // Target
    void        SetHost             ( const String &sHost, int32_t iPort, bool bSecure ); // clears failed

    // Connection
    bool        Connect             ( );
    void        Disconnect          ( );                        // nothing without a socket
    ssize_t     SendData            ( const void *p, size_t n );// count sent, 0 with nothing to send, -1 failed or would block
    ssize_t     ReceiveData         ( Buffer &oBuffer, uint32_t iMaxCapacity ); // count, 0 nothing yet, -1 failed; doubles a full buffer up to the limit
    bool        ResolveAddress      ( bool bThroughProxy, Address &oOut ) const;
    bool        ProxyConnect        ( );                        // SOCKS 4 CONNECT on the socket connected to the proxy
    bool        HasBufferedData     ( ) const;                  // TLS records OpenSSL holds whole: readable while the socket is quiet

    // State
    NetworkManager *GetOwner        ( ) const                   { return pOwner; }
    const String &GetConnectHost    ( ) const                   { return sConnectHost; }
    int32_t     GetConnectPort      ( ) const                   { return iConnectPort; }
    uint32_t    GetTransport        ( ) const                   { return iTransport; }
    bool        IsSecure            ( ) const                   { return bSecure; }
    int         GetSocket           ( ) const                   { return iSocket; }
    bool        HasError            ( ) const                   { return bError; }
    bool        HasFailed           ( ) const                   { return bFailed; }
    bool        IsTLSEstablished    ( ) const                   { return pTLSSession != nullptr; }

private:
    bool        HasValidTarget      ( ) const;
    bool        OpenSocket          ( const Address &o );       // a new socket connected there; false closes it
    bool        StartTLS            ( );                        // handshake and verification; false fails the request
    void        CloseTLS            ( );
    static bool ReopenProxySocket   ( void *pThis, int &iSocket );

    NetworkManager *pOwner          = nullptr;
    String      sConnectHost;
    int32_t     iConnectPort        = kDefaultPort;
    uint32_t    iTransport          = kTransportTCP;
    bool        bSecure             = false;
    int         iSocket             = -1;
    bool        bError              = false;                    // a send or receive failed for good
    bool        bFailed             = false;                    // the connection cannot be made
    ssl_st     *pTLSSession         = nullptr;
    ssl_ctx_st *pTLSContext         = nullptr;
    bool        bTLSPartialRecord   = false;                    // OpenSSL holds only the start of a record
};

}} // namespace Corvane::ClientCore
