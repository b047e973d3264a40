#pragma once
// One HTTP/1.0 transfer of the HTTP connection manager: a GET, a form or SOAP POST, or a file
// upload. It builds its request text, sends it and reads the response on the manager's thread
// (SendStep, ReceiveStep, with the manager's lock held) and hands the body to its requester's data
// callback on the main thread (DeliverData). A paused request asks for the rest with a Range header
// when it starts again.
// Its connection: a direct IPv4 TCP connection, TLS on top for secure requests (peer verified
// against the system trust store and the owner's trust file, host name checked), or a SOCKS 4
// tunnel through the owner's proxy when a plain request cannot connect directly. The connection
// calls run on the manager's thread; Disconnect also on the main thread once the thread has let go.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/Network/Http/HTTPTransferFailure.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct ssl_st;
struct ssl_ctx_st;

namespace Corvane { namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;
using EngineCore::Timer;

class NetworkManager;

class HTTPRequest
{
public:
    static constexpr uint32_t kTransportTCP         = 1;
    static constexpr uint32_t kMaxPlainSend         = 16384;    // bytes per plain send
    static constexpr uint32_t kProxyReplyLength     = 3;        // least SOCKS 4 reply bytes read
    static constexpr int32_t  kDefaultPort          = 80;

    static constexpr uint32_t kIOBufferSize         = 1048576;  // reserved when the request starts on a channel
    static constexpr uint32_t kMaxUndeliveredBody   = 4194304;  // reading waits while this much is undelivered
    static constexpr uint32_t kDefaultTimeout       = 5;        // seconds, without an owner

    enum Kind : uint32_t { kGet = 1, kPost = 2, kFilePost = 3 };

    // Data callback results
    static constexpr int32_t  kDataDone             = 0;
    static constexpr int32_t  kDataNotConsumed      = -1;
    static constexpr int32_t  kDataRejected         = -2;       // also the size of a failed transfer
    static constexpr int32_t  kDataWait             = -16;
    static constexpr int32_t  kDataPause            = -256;

    // (body or null, size or -2, whole length, complete, response head, arg 1, arg 2) -> result
    typedef int32_t (*DataCallback)     ( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bComplete,
                                          const String &sHeaders, void *pArg1, void *pArg2 );
    typedef bool    (*ArgCallback)      ( void *pArg1, void *pArg2 );   // pause: true keeps paused; cancel: true cancels
    // Why the transfer failed, told just before the data callback gets the failure (its arguments)
    typedef void    (*FailureCallback)  ( const HTTPTransferFailure &o, void *pArg1, void *pArg2 );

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

    // Creation (null when the owner is null, memory runs out, or the URL's host or port, the
    // cookie or the owner's referer could change what the request says)
    static HTTPRequest *CreateGet       ( NetworkManager *pOwner, const String &sURL, const String &sCookie );
    static HTTPRequest *CreatePost      ( const String &sURL, const String &sCookie, const Buffer &oForm, NetworkManager *pOwner );
    static HTTPRequest *CreateFilePost  ( const String &sFileName, const String &sURL, const String &sCookie, const Buffer &oFile, NetworkManager *pOwner );
    // The request that follows a redirect of o to the absolute sURL: kind, headers, body, callbacks
    // and host key kept, one more redirect counted. With pCookie its Cookie line is replaced (a
    // request moved to another host never carries the first host's cookies).
    static HTTPRequest *CreateRedirect  ( const HTTPRequest &o, const String &sURL, const String *pCookie );
    void        CopyFrom            ( const HTTPRequest &o );   // all but channel, timer and connection; reserves ioBuffer
    bool        BuildRequestText    ( );                        // from url, host, extraHeaders, rangeHeader and body into ioBuffer; sets toSend

    // Requester
    void        SetDataCallback     ( DataCallback p, void *pArg1, void *pArg2 ) { pDataCallback = p; pDataArg1 = pArg1; pDataArg2 = pArg2; }
    void        SetPauseCallback    ( ArgCallback p, void *pArg1, void *pArg2 )  { pPauseCallback = p; pPauseArg1 = pArg1; pPauseArg2 = pArg2; }
    void        SetCancelCallback   ( ArgCallback p, void *pArg1, void *pArg2 )  { pCancelCallback = p; pCancelArg1 = pArg1; pCancelArg2 = pArg2; }
    void        SetFailureCallback  ( FailureCallback p )                        { pFailureCallback = p; }

    // Transfer steps: the manager's thread (lock held)
    bool        SendStep            ( );                        // true when bytes went out
    bool        ReceiveStep         ( bool bSocketReadable = true ); // true when failed or complete; false only for a TLS pass without a readable socket: nothing from it means nothing yet

    // Main thread
    bool        DeliverData         ( );                        // true when the transfer is done with
    bool        IsTimedOut          ( );
    void        SetPaused           ( bool b );
    void        EndAtTimeOut        ( );                        // a failure unless already complete
    void        SetFailed           ( );                        // status not OK and complete: the callback gets -2
    void        CollectCookies      ( );                        // the response's Set-Cookie values join the cookies
    void        NoteTimeOut         ( );                        // the time-out is why it fails, unless no connection was ever made
    void        SetFailure          ( const HTTPTransferFailure &o ) { oFailure = o; }
    const HTTPTransferFailure &GetFailure( ) const              { return oFailure; }
    bool        TakeFailureToReport ( );                        // true once after the failure was delivered

    // Target
    void        SetHost             ( const String &sHost, int32_t iPort, bool bSecure ); // clears failed

    // Connection
    bool        Connect             ( );
    void        Disconnect          ( );                        // nothing without a socket
    ssize_t     SendData            ( const void *p, size_t n );// count sent, 0 with nothing to send, -1 failed or would block
    ssize_t     ReceiveData         ( Buffer &oBuffer, uint32_t iMaxCapacity ); // count, 0 nothing yet, -1 failed; doubles a full buffer up to the limit
    bool        ResolveAddress      ( bool bThroughProxy, Address &oOut, String *pError = nullptr ) const;
    bool        ProxyConnect        ( );                        // SOCKS 4 CONNECT on the socket connected to the proxy
    bool        HasBufferedData     ( ) const;                  // TLS records OpenSSL holds whole: readable while the socket is quiet

    // State (fields the thread writes: read them under the lock, or the atomics, or once finished)
    uint32_t    GetKind             ( ) const                   { return iKind; }
    const String &GetURL            ( ) const                   { return sURL; }
    const String &GetHost           ( ) const                   { return sHost; }
    const String &GetExtraHeaders   ( ) const                   { return sExtraHeaders; }
    const String &GetRangeHeader    ( ) const                   { return sRangeHeader; }
    const Buffer &GetBody           ( ) const                   { return oBody; }
    const String &GetFileName       ( ) const                   { return sFileName; }
    const Buffer &GetIOBuffer       ( ) const                   { return oIOBuffer; }
    const String &GetResponseHeaders( ) const                   { return sResponseHeaders; }
    const Buffer &GetResponseBody   ( ) const                   { return oResponseBody; }
    const String &GetCookies        ( ) const                   { return sCookies; }
    uint32_t    GetContentLength    ( ) const                   { return iContentLength; }
    uint64_t    GetWholeLength      ( ) const                   { return iWholeLength; }   // handed to the data callback
    uint64_t    GetBytesTransferred ( ) const                   { return iBytesTransferred; }
    uint64_t    GetBytesDelivered   ( ) const                   { return iBytesDelivered; }
    int32_t     GetLastResult       ( ) const                   { return iLastResult; }
    bool        HasHeaders          ( ) const                   { return bHasHeaders.load(); }
    bool        IsLengthUnknown     ( ) const                   { return bLengthUnknown; }
    bool        IsComplete          ( ) const                   { return bComplete.load(); }
    bool        IsStatusOK          ( ) const                   { return bStatusOK.load(); }
    bool        IsPaused            ( ) const                   { return bPaused; }
    bool        IsToSend            ( ) const                   { return bToSend; }
    bool        IsFinished          ( ) const                   { return bFinished.load(); }
    void        SetFinished         ( bool b )                  { bFinished.store(b); }
    bool        IsDataSeen          ( ) const                   { return bDataSeen; }
    void        SetDataSeen         ( bool b )                  { bDataSeen = b; }
    bool        IsRedirectChecked   ( ) const                   { return bRedirectChecked; }
    void        SetRedirectChecked  ( bool b )                  { bRedirectChecked = b; }
    int32_t     GetChannel          ( ) const                   { return iChannel; }
    void        SetChannel          ( int32_t i )               { iChannel = i; }
    uint32_t    GetRedirectCount    ( ) const                   { return iRedirects; }
    uint32_t    GetHostKey          ( ) const                   { return iHostKey; }
    void        SetHostKey          ( uint32_t i )              { iHostKey = i; }
    void        SetTransport        ( uint32_t i )              { iTransport = i; }
    Timer      &GetTimer            ( )                         { return oTimer; }
    void        RestartTimers       ( )                         { oTimer.Reset(); oAttemptTimer.Reset(); }
    DataCallback GetDataCallback    ( ) const                   { return pDataCallback; }
    void       *GetDataArg1         ( ) const                   { return pDataArg1; }
    bool        AskPause            ( ) const                   { return pPauseCallback && pPauseCallback(pPauseArg1, pPauseArg2); }
    bool        AskCancel           ( ) const                   { return pCancelCallback && pCancelCallback(pCancelArg1, pCancelArg2); }
    NetworkManager *GetOwner        ( ) const                   { return pOwner; }
    const String &GetConnectHost    ( ) const                   { return sConnectHost; }
    int32_t     GetConnectPort      ( ) const                   { return iConnectPort; }
    uint32_t    GetTransport        ( ) const                   { return iTransport; }
    bool        IsSecure            ( ) const                   { return bSecure; }
    int         GetSocket           ( ) const                   { return iSocket; }
    bool        HasError            ( ) const                   { return bError; }
    bool        HasFailed           ( ) const                   { return bFailed; }
    bool        IsTLSEstablished    ( ) const                   { return pTLSSession != nullptr; }
    bool        HasConnected        ( ) const                   { return bConnectedOnce.load(); }   // in this attempt or an earlier one (TLS included)

private:
    static HTTPRequest *Create      ( NetworkManager *pOwner, uint32_t iKind, const String &sURL, const String &sCookie );
    bool        TakeResponseHead    ( );                        // status, lengths, resume checks; false fails the response
    bool        TakeBody            ( uint32_t iFrom );         // body bytes from iFrom are new: counted, cut, skipped
    void        FailResponse        ( );
    void        FailResponse        ( HTTPTransferFailure::Cause e, const char *pDetail = nullptr );   // with why, unless known already
    void        CompleteFailure     ( );                        // the cause of a failure delivered without one
    HTTPTransferFailure Failure     ( HTTPTransferFailure::Cause e ) const;   // of this target
    void        ResetResponse       ( );
    void        UpdateComplete      ( );
    void        ConsumeBody         ( );                        // counts the body as delivered
    uint32_t    GetTimeoutSeconds   ( ) const;

    bool        HasValidTarget      ( ) const;
    bool        OpenSocket          ( const Address &o, int *pError = nullptr ); // a new socket connected there; false closes it (pError: why)
    bool        StartTLS            ( );                        // handshake and verification; false fails the request
    void        CloseTLS            ( );
    static bool ReopenProxySocket   ( void *pThis, int &iSocket );

    uint32_t    iKind               = kGet;
    String      sURL;
    String      sHost;
    String      sExtraHeaders;
    String      sRangeHeader;
    Buffer      oBody;
    String      sFileName;
    DataCallback pDataCallback      = nullptr;
    void       *pDataArg1           = nullptr;
    void       *pDataArg2           = nullptr;
    ArgCallback pPauseCallback      = nullptr;
    void       *pPauseArg1          = nullptr;
    void       *pPauseArg2          = nullptr;
    ArgCallback pCancelCallback     = nullptr;
    void       *pCancelArg1         = nullptr;
    void       *pCancelArg2         = nullptr;
    FailureCallback pFailureCallback = nullptr;
    HTTPTransferFailure oFailure;
    std::atomic<bool> bConnectedOnce { false };                 // a connection was made in this attempt or an earlier one
    bool        bFailureDelivered   = false;
    bool        bFailureReported    = false;
    String      sResponseHeaders;
    Buffer      oResponseBody;
    uint32_t    iContentLength      = 0;
    uint64_t    iWholeLength        = 0;                        // for a 206: the range's start + its length
    uint64_t    iSkipBody           = 0;                        // body bytes to drop: delivered before a 200 that ignored the range
    String      sCookies;
    bool        bLengthUnknown      = false;
    std::atomic<bool> bComplete     { false };
    bool        bPaused             = false;
    std::atomic<bool> bStatusOK     { true };
    std::atomic<bool> bHasHeaders   { false };
    bool        bResponseFailed     = false;                    // the response cannot be used whatever its status says
    bool        bDataSeen           = false;
    bool        bRedirectChecked    = false;
    uint64_t    iBytesTransferred   = 0;
    uint64_t    iBytesDelivered     = 0;
    uint32_t    iHeaderSearched     = 0;                        // ioBuffer bytes searched for the end of the head
    Timer       oTimer;                                     // since the last bytes moved
    Timer       oAttemptTimer;                              // since the attempt started: bounds the head
    int32_t     iLastResult         = 0;
    int32_t     iChannel            = -1;
    uint32_t    iHostKey            = 0;
    uint32_t    iRedirects          = 0;                        // redirects followed to reach this request
    bool        bToSend             = false;
    Buffer      oIOBuffer;
    std::atomic<bool> bFinished     { false };
    std::atomic<bool> bActivity     { false };                  // the thread moved bytes: the main thread restarts the timer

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
