#include "EngineCore/Network/Http/HTTPRequest.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/Socks4Exchange.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Posix/Socket_Posix.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

static constexpr int kNetworkCategory = 116;
static constexpr size_t kTLSReadAhead = 256 * 1024;          // bytes OpenSSL reads from the socket at once

// ---------------------------------------------------------------------------------------------
// TLS over the request's socket. OpenSSL's own socket BIO writes with a plain send, which raises
// SIGPIPE on a reset peer; this one goes through the platform layer, whose writes never do.

// The BIO's link to its socket; reads wait (the socket's own time-out) unless told not to.
struct SocketLink
{
    int         iSocket     = -1;
    bool        bNoWait     = false;
};

static int SocketBIOWrite( BIO *pBIO, const char *p, int n )
{
    BIO_clear_retry_flags(pBIO);
    const SocketLink *pLink = static_cast<const SocketLink *>(BIO_get_data(pBIO));
    if (pLink == nullptr) return -1;
    const ssize_t iSent = Socket_Posix::Send(pLink->iSocket, p, size_t(n > 0 ? n : 0));
    if (iSent < 0 && Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError())) BIO_set_retry_write(pBIO);
    return int(iSent);
}

static int SocketBIORead( BIO *pBIO, char *p, int n )
{
    BIO_clear_retry_flags(pBIO);
    const SocketLink *pLink = static_cast<const SocketLink *>(BIO_get_data(pBIO));
    if (pLink == nullptr) return -1;
    const size_t iCount = size_t(n > 0 ? n : 0);
    const ssize_t iRead = pLink->bNoWait ? Socket_Posix::ReceiveNow(pLink->iSocket, p, iCount) : Socket_Posix::Receive(pLink->iSocket, p, iCount);
    if (iRead < 0 && Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError())) BIO_set_retry_read(pBIO);
    return int(iRead);
}

static void SetReadWait( ssl_st *pSession, bool bWait )
{
    SocketLink *pLink = static_cast<SocketLink *>(BIO_get_data(SSL_get_rbio(pSession)));
    if (pLink) pLink->bNoWait = !bWait;
}

static int SocketBIOPuts( BIO *pBIO, const char *p )
{
    int n = 0;
    while (p[n] != 0 && n < INT_MAX) ++n;
    return SocketBIOWrite(pBIO, p, n);
}

static long SocketBIOControl( BIO *, int iCommand, long, void * )
{
    return iCommand == BIO_CTRL_FLUSH ? 1 : 0;
}

static int SocketBIOCreate( BIO *pBIO )
{
    BIO_set_init(pBIO, 1);
    return 1;
}

// The socket belongs to the request: freeing the BIO leaves it open.
static int SocketBIODestroy( BIO *pBIO )
{
    SocketLink *pLink = static_cast<SocketLink *>(BIO_get_data(pBIO));
    Memory::Delete(pLink);
    BIO_set_data(pBIO, nullptr);
    return 1;
}

static BIO_METHOD *GetSocketBIOMethod( )
{
    static BIO_METHOD *pMethod = nullptr;
    static std::once_flag oOnce;
    std::call_once(oOnce, []
    {
        pMethod = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "request socket");
        if (pMethod == nullptr) return;
        BIO_meth_set_write(pMethod, SocketBIOWrite);
        BIO_meth_set_read(pMethod, SocketBIORead);
        BIO_meth_set_puts(pMethod, SocketBIOPuts);
        BIO_meth_set_ctrl(pMethod, SocketBIOControl);
        BIO_meth_set_create(pMethod, SocketBIOCreate);
        BIO_meth_set_destroy(pMethod, SocketBIODestroy);
    });
    return pMethod;
}

// The trust store: the system's authorities and the owner's trust file, read once for every
// connection (reading the system's bundle costs far more than a handshake) and shared by the
// sessions' contexts, which only read it. Read again when the trust file changes.
static X509_STORE *GetTrustStore( const String &sTrustFile )
{
    static std::mutex oLock;
    static X509_STORE *pStore = nullptr;
    static String sStoreTrustFile;
    std::lock_guard<std::mutex> oGuard(oLock);
    if (pStore && sStoreTrustFile == sTrustFile)
    {
        X509_STORE_up_ref(pStore);
        return pStore;
    }
    X509_STORE *pNew = X509_STORE_new();
    if (pNew == nullptr) return nullptr;
    X509_STORE_set_default_paths(pNew);
    if (!sTrustFile.IsEmpty() && X509_STORE_load_file(pNew, sTrustFile.GetBuffer()) != 1)
        Log::MessageF(kNetworkCategory, "SSL connection : trust file %s can't be read", sTrustFile.GetBuffer());
    ERR_clear_error();
    if (pStore) X509_STORE_free(pStore);
    pStore = pNew;
    sStoreTrustFile = sTrustFile;
    X509_STORE_up_ref(pStore);
    return pStore;
}

// ---------------------------------------------------------------------------------------------
// Target

void HTTPRequest::SetHost( const String &sHost, int32_t iPort, bool bNewSecure )
{
    sConnectHost = sHost;
    iConnectPort = iPort;
    bSecure = bNewSecure;
    bFailed = false;
}

// A port above 65535 cannot be reached: it fails like a port of 0 instead of wrapping around.
bool HTTPRequest::HasValidTarget( ) const
{
    return !sConnectHost.IsEmpty() && iConnectPort > 0 && iConnectPort <= 0xFFFF;
}

bool HTTPRequest::ResolveAddress( bool bThroughProxy, Address &oOut ) const
{
    if (!HasValidTarget()) return false;
    String sHost = sConnectHost;
    int32_t iPort = iConnectPort;
    if (bThroughProxy && pOwner && !pOwner->GetProxyHost().IsEmpty())
    {
        sHost = pOwner->GetProxyHost();
        iPort = pOwner->GetProxyPort();
    }
    if (sHost.IsEmpty() || iPort <= 0 || iPort > 0xFFFF) return false;
    uint32_t iAddress = Socket_Posix::kAddressNone;
    if (!Socket_Posix::ParseDottedAddress(sHost.GetBuffer(), iAddress) || iAddress == Socket_Posix::kAddressNone)
    {
        if (!Socket_Posix::LookUpAddress(sHost.GetBuffer(), iAddress)) return false;
    }
    oOut.iAddress = iAddress;
    oOut.iPort = uint16_t(iPort);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connection

bool HTTPRequest::OpenSocket( const Address &o )
{
    const uint32_t iTimeout = pOwner ? pOwner->GetSocketTimeout() : 5;
    iSocket = Socket_Posix::CreateTCPSocket(iTimeout);
    if (iSocket < 0) return false;
    if (Socket_Posix::Connect(iSocket, o.iAddress, o.iPort)) return true;
    Socket_Posix::Close(iSocket);
    iSocket = -1;
    return false;
}

bool HTTPRequest::Connect( )
{
    if (!HasValidTarget())
    {
        bFailed = true;
        return false;
    }
    Address oDirect;
    if (ResolveAddress(false, oDirect) && OpenSocket(oDirect))
    {
        bFailed = false;
        if (!bSecure) return true;
        return StartTLS();
    }
    Disconnect();

    // A plain request that cannot connect directly goes through the proxy; a secure one never does.
    if (!bSecure && pOwner && !pOwner->GetProxyHost().IsEmpty())
    {
        const int32_t iProxyPort = pOwner->GetProxyPort();
        if (iProxyPort <= 0 || iProxyPort > 0xFFFF)
        {
            bFailed = true;
            return false;
        }
        Address oProxy;
        if (ResolveAddress(true, oProxy) && OpenSocket(oProxy))
        {
            if (ProxyConnect())
            {
                bFailed = false;
                return true;
            }
        }
    }

    Disconnect();
    // The host's hook may wake a connection up; declining fails the request for good.
    bFailed = pOwner ? !pOwner->WakeUpConnection() : false;
    return false;
}

bool HTTPRequest::ReopenProxySocket( void *pThis, int &iSocketOut )
{
    HTTPRequest &o = *static_cast<HTTPRequest *>(pThis);
    o.Disconnect();
    Address oProxy;
    if (!o.ResolveAddress(true, oProxy) || !o.OpenSocket(oProxy)) return false;
    iSocketOut = o.iSocket;
    return true;
}

bool HTTPRequest::ProxyConnect( )
{
    if (iSocket < 0) return false;
    const uint32_t iAddress = Socks4Exchange::GetDestinationAddress(sConnectHost);
    Buffer oRequest, oReply;
    Socks4Exchange::BuildConnectRequest(iAddress, sConnectHost, uint16_t(iConnectPort), oRequest);
    const uint32_t iTimeout = (pOwner ? pOwner->GetSocketTimeout() : 5) * 1000;
    int iExchangeSocket = iSocket;
    const Socks4Exchange::Result e = Socks4Exchange::Run(iExchangeSocket, oRequest, kProxyReplyLength, iTimeout,
                                                         ReopenProxySocket, this, oReply);
    iSocket = iExchangeSocket;
    if (e == Socks4Exchange::kGranted) return true;
    if (e == Socks4Exchange::kDenied && pOwner) pOwner->SetPendingWarning(String("Proxy NetworkRequest Denied"));
    return false;
}

bool HTTPRequest::StartTLS( )
{
    CloseTLS();
    OPENSSL_init_ssl(0, nullptr);
    ERR_clear_error();
    BIO_METHOD *pMethod = GetSocketBIOMethod();
    pTLSContext = pMethod ? SSL_CTX_new(TLS_client_method()) : nullptr;
    bool bReady = pTLSContext != nullptr;
    if (bReady)
    {
        SSL_CTX_set_min_proto_version(pTLSContext, TLS1_2_VERSION);
        SSL_CTX_set_verify(pTLSContext, SSL_VERIFY_PEER, nullptr);
        X509_STORE *pStore = GetTrustStore(pOwner ? pOwner->GetTrustFile() : String());
        if (pStore) SSL_CTX_set_cert_store(pTLSContext, pStore);    // takes the reference
        // A write that would block is tried again later with the buffer moved on
        SSL_CTX_set_mode(pTLSContext, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // Reads take whole runs of records from the socket, not one record header at a time
        SSL_CTX_set_read_ahead(pTLSContext, 1);
        SSL_CTX_set_default_read_buffer_len(pTLSContext, kTLSReadAhead);
        pTLSSession = SSL_new(pTLSContext);
        bReady = pTLSSession != nullptr;
    }
    BIO *pBIO = bReady ? BIO_new(pMethod) : nullptr;
    SocketLink *pLink = pBIO ? Memory::New<SocketLink>() : nullptr;
    if (pBIO) BIO_set_data(pBIO, pLink);
    if (bReady && pLink == nullptr) bReady = false;
    if (bReady)
    {
        pLink->iSocket = iSocket;
        SSL_set_bio(pTLSSession, pBIO, pBIO);
        // The peer must prove the name asked for: a dotted host by its address, a name by its name
        uint32_t iDotted = 0;
        if (Socket_Posix::ParseDottedAddress(sConnectHost.GetBuffer(), iDotted))
        {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(pTLSSession), sConnectHost.GetBuffer());
        }
        else
        {
            SSL_set_tlsext_host_name(pTLSSession, sConnectHost.GetBuffer());
            SSL_set1_host(pTLSSession, sConnectHost.GetBuffer());
        }
        const int iResult = SSL_connect(pTLSSession);
        if (iResult == 1 && SSL_get_verify_result(pTLSSession) == X509_V_OK) return true;
        if (iResult != 1)
        {
            const int iCode = SSL_get_error(pTLSSession, iResult);
            const int iSystemError = Socket_Posix::GetLastError();
            if (iCode == SSL_ERROR_SSL) Log::Warning(kNetworkCategory, "Failed to create SSL socket : Handshake failure");
            else if (iCode != SSL_ERROR_NONE && iCode != SSL_ERROR_ZERO_RETURN)
                Log::WarningF(kNetworkCategory, "Failed to create SSL socket (SSL error code : %d, error code : %d).", iCode, iSystemError);
        }
        const long iVerify = SSL_get_verify_result(pTLSSession);
        if (iVerify != X509_V_OK)
            Log::WarningF(kNetworkCategory, "SSL connection : Certificate can't be verified (error code : %d).", int(iVerify));
    }
    else
    {
        if (pBIO) BIO_free(pBIO);
        Log::Warning(kNetworkCategory, "Failed to create SSL socket : Handshake failure");
    }
    // An unverified or failed session is never used: the request fails at once.
    ERR_clear_error();
    Disconnect();
    bFailed = true;
    return false;
}

void HTTPRequest::CloseTLS( )
{
    bTLSPartialRecord = false;
    if (pTLSSession)
    {
        // A close notification only on a session that completed its handshake
        if (SSL_is_init_finished(pTLSSession)) SSL_shutdown(pTLSSession);
        SSL_free(pTLSSession);
        pTLSSession = nullptr;
    }
    if (pTLSContext)
    {
        SSL_CTX_free(pTLSContext);
        pTLSContext = nullptr;
    }
    ERR_clear_error();
}

void HTTPRequest::Disconnect( )
{
    CloseTLS();
    if (iSocket < 0) return;
    Socket_Posix::Close(iSocket);
    iSocket = -1;
}

ssize_t HTTPRequest::SendData( const void *p, size_t n )
{
    if (n == 0) return 0;
    if (iSocket < 0)
    {
        bError = true;
        return -1;
    }
    if (pTLSSession == nullptr)
    {
        const ssize_t iSent = Socket_Posix::Send(iSocket, p, n < kMaxPlainSend ? n : kMaxPlainSend);
        if (iSent < 0) bError = !Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError());
        return iSent < 0 ? -1 : iSent;
    }
    ERR_clear_error();
    const int iCount = n > size_t(INT_MAX) ? INT_MAX : int(n);
    const int iSent = SSL_write(pTLSSession, p, iCount);
    if (iSent > 0) return iSent;
    const int iCode = SSL_get_error(pTLSSession, iSent);
    // A socket time-out shows as want-write or want-read: nothing went out yet
    bError = iCode != SSL_ERROR_WANT_WRITE && iCode != SSL_ERROR_WANT_READ;
    ERR_clear_error();
    return -1;
}

ssize_t HTTPRequest::ReceiveData( Buffer &oBuffer, uint32_t iMaxCapacity )
{
    if (iSocket < 0)
    {
        bError = true;
        return -1;
    }
    const int iWaiting = Socket_Posix::GetPendingByteCount(iSocket);
    if (iWaiting < 0)
    {
        bError = true;
        return -1;
    }
    if (iWaiting == 0 && !HasBufferedData()) return 0;
    if (oBuffer.GetDataSize() >= oBuffer.GetCapacity())
    {
        uint32_t iGrown = oBuffer.GetCapacity() ? oBuffer.GetCapacity() * 2 : kMaxPlainSend;
        if (iGrown > iMaxCapacity || iGrown < oBuffer.GetCapacity()) iGrown = iMaxCapacity;
        if (iGrown <= oBuffer.GetDataSize() || !oBuffer.Reserve(iGrown)) return 0;
    }
    const uint32_t iFree = oBuffer.GetCapacity() - oBuffer.GetDataSize();
    uint8_t *pTarget = oBuffer.GetData() + oBuffer.GetDataSize();
    ssize_t iRead;
    if (pTLSSession == nullptr)
    {
        iRead = Socket_Posix::Receive(iSocket, pTarget, iFree);
        if (iRead < 0)
        {
            bError = !Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError());
            return -1;
        }
    }
    else
    {
        ERR_clear_error();
        // With nothing in the socket only what OpenSSL holds is read, without waiting for more
        SetReadWait(pTLSSession, iWaiting > 0);
        if (iWaiting > 0) bTLSPartialRecord = false;
        const int iResult = SSL_read(pTLSSession, pTarget, iFree > uint32_t(INT_MAX) ? INT_MAX : int(iFree));
        if (iResult <= 0)
        {
            const int iCode = SSL_get_error(pTLSSession, iResult);
            ERR_clear_error();
            SetReadWait(pTLSSession, true);
            // Want-read or want-write (a socket time-out mid-record): nothing yet. A clean close
            // notification ends a body like a closed socket does.
            if (iCode == SSL_ERROR_WANT_READ && iWaiting == 0) bTLSPartialRecord = true;
            if (iCode == SSL_ERROR_WANT_READ || iCode == SSL_ERROR_WANT_WRITE || iCode == SSL_ERROR_ZERO_RETURN) return 0;
            bError = true;
            return -1;
        }
        iRead = iResult;
        // Records already read ahead are decrypted in the same call, as far as the buffer goes,
        // never waiting for the rest of one cut short
        SetReadWait(pTLSSession, false);
        while (uint32_t(iRead) < iFree && HasBufferedData())
        {
            const uint32_t iLeft = iFree - uint32_t(iRead);
            const int iMore = SSL_read(pTLSSession, pTarget + iRead, iLeft > uint32_t(INT_MAX) ? INT_MAX : int(iLeft));
            if (iMore <= 0)
            {
                // What is left is the start of a record whose rest has not come yet
                if (SSL_get_error(pTLSSession, iMore) == SSL_ERROR_WANT_READ) bTLSPartialRecord = true;
                ERR_clear_error();
                break;
            }
            iRead += iMore;
        }
        SetReadWait(pTLSSession, true);
    }
    if (iRead == 0) return 0;
    oBuffer.SetDataSize(oBuffer.GetDataSize() + uint32_t(iRead));
    if (oBuffer.GetDataSize() == oBuffer.GetCapacity() && oBuffer.GetCapacity() < iMaxCapacity)
    {
        uint64_t iGrown = uint64_t(oBuffer.GetCapacity()) * 2;
        if (iGrown > iMaxCapacity) iGrown = iMaxCapacity;
        oBuffer.Reserve(uint32_t(iGrown));
    }
    return iRead;
}

bool HTTPRequest::HasBufferedData( ) const
{
    if (pTLSSession == nullptr) return false;
    return SSL_pending(pTLSSession) > 0 || (SSL_has_pending(pTLSSession) && !bTLSPartialRecord);
}

}} // namespace Corvane::ClientCore
