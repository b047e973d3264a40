#include "EngineCore/Network/Http/HTTPRequest.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/URLEscape.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/Socks4Exchange.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Posix/Socket_Posix.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

static constexpr int kNetworkCategory = 116;
static constexpr int kTransferCategory = 102;
static constexpr size_t kTLSReadAhead = 64 * 1024;           // bytes OpenSSL reads from the socket at once: a few records (each record it takes moves the rest of the buffer to its front)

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
// Request texts. URLs, cookies, referers and file names come from scripts and servers: nothing
// they hold may end a header line or the request line early.

namespace {

const char kClientName[] = "User-Agent: Fenlux WebPlayer\r\n";
const char kBoundary[] = "BraskFile";

// No CR, LF or NUL anywhere in the text
bool IsSingleLine( const String &s )
{
    const char *p = s.GetBuffer();
    const uint32_t n = s.GetLength();
    return n == 0 || (std::memchr(p, '\r', n) == nullptr && std::memchr(p, '\n', n) == nullptr && std::memchr(p, 0, n) == nullptr);
}

bool IsTokenCharacter( uint8_t c )
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The caller's header block (each line ended by LF): every line a token name, ":" and a value
// without NUL or inner CR (a CR just before the LF ends the line). bReferer tells whether it
// names its own referer.
bool IsCallerHeaderBlock( const uint8_t *p, uint32_t n, bool &bReferer )
{
    bReferer = false;
    uint32_t i = 0;
    while (i < n)
    {
        const uint8_t *pLF = static_cast<const uint8_t *>(std::memchr(p + i, '\n', n - i));
        const uint32_t iEnd = pLF ? uint32_t(pLF - p) : n;
        uint32_t iLineEnd = iEnd;
        if (iLineEnd > i && p[iLineEnd - 1] == '\r') --iLineEnd;
        uint32_t k = i;
        while (k < iLineEnd && IsTokenCharacter(p[k])) ++k;
        if (k == i || k == iLineEnd || p[k] != ':') return false;
        if (k - i == 7 && strncasecmp(reinterpret_cast<const char *>(p + i), "Referer", 7) == 0) bReferer = true;
        for (uint32_t j = k + 1; j < iLineEnd; ++j) if (p[j] == 0 || p[j] == '\r') return false;
        i = iEnd + 1;
    }
    return true;
}

struct TextSink
{
    Buffer &o;
    bool    bOk = true;
    void Add( const void *p, uint32_t n ) { if (n) bOk = o.AddData(n, p) && bOk; }
    void Add( const char *p ) { Add(p, uint32_t(std::strlen(p))); }
    void Add( const String &s ) { Add(s.GetBuffer(), s.GetLength()); }
    void Add( const Buffer &b ) { Add(b.GetData(), b.GetDataSize()); }
};

// The path of the request line: from the first "/" at or after index 8 (the whole URL when there is
// none), escaped so that nothing ends the line or the request (URLEscape)
void AddRequestPath( TextSink &o, const String &sURL )
{
    const char *p = sURL.GetSafeBuffer();
    const uint32_t n = sURL.GetLength();
    uint32_t i = 0;
    if (n > 8)
    {
        const void *pSlash = std::memchr(p + 8, '/', n - 8);
        if (pSlash) i = uint32_t(static_cast<const char *>(pSlash) - p);
    }
    String sPath;
    URLEscape::Append(sPath, p + i, n - i);
    o.Add(sPath);
}

// The referer is an address too: no control byte of it reaches a header
void AddReferer( String &s, const String &sReferer )
{
    s += "Referer: ";
    URLEscape::Append(s, sReferer.GetSafeBuffer(), sReferer.GetLength());
    s += "\r\n";
}

void AddDecimal( String &s, uint64_t i )
{
    char aText[24];
    const int n = std::snprintf(aText, sizeof(aText), "%" PRIu64, i);
    s.AddData(uint32_t(n), aText);
}

} // namespace

HTTPRequest *HTTPRequest::Create( NetworkManager *pOwner, uint32_t iKind, const String &sURL, const String &sCookie )
{
    if (pOwner == nullptr) return nullptr;
    String sHost;
    int32_t iPort = 0;
    bool bURLSecure = false, bValid = false;
    const bool bNoPath = ParseURL(sURL, sHost, iPort, bURLSecure, &bValid);
    if (!bValid || !IsSingleLine(sCookie) || !IsSingleLine(pOwner->GetReferer())) return nullptr;
    HTTPRequest *p = Memory::New<HTTPRequest>(pOwner);
    if (p == nullptr) return nullptr;
    p->iKind = iKind;
    p->sURL = sURL;
    if (bNoPath) p->sURL += "/";
    p->sHost = sHost;
    p->SetHost(sHost, iPort, bURLSecure);
    return p;
}

HTTPRequest *HTTPRequest::CreateGet( NetworkManager *pOwner, const String &sURL, const String &sCookie )
{
    HTTPRequest *p = Create(pOwner, kGet, sURL, sCookie);
    if (p == nullptr) return nullptr;
    String &s = p->sExtraHeaders;
    s = "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n";
    if (!sCookie.IsEmpty()) { s += "Cookie: "; s += sCookie; s += "\r\n"; }
    if (!pOwner->GetReferer().IsEmpty()) AddReferer(s, pOwner->GetReferer());
    if (!p->BuildRequestText())
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

HTTPRequest *HTTPRequest::CreatePost( const String &sURL, const String &sCookie, const Buffer &oForm, NetworkManager *pOwner )
{
    HTTPRequest *p = Create(pOwner, kPost, sURL, sCookie);
    if (p == nullptr) return nullptr;
    const uint8_t *pForm = oForm.GetData();
    const uint32_t iForm = oForm.GetDataSize();
    const bool bSoap = oForm.FindData(5, "<soap", 0) >= 0;
    // A block of header lines may lead the form, ended by an empty line; a block that does not read
    // as header lines is body like the rest
    uint32_t iBlock = 0, iBodyStart = 0;
    bool bBlockReferer = false;
    const int32_t iPair = oForm.FindData(2, "\n\n", 0);
    if (iPair >= 0 && IsCallerHeaderBlock(pForm, uint32_t(iPair) + 1, bBlockReferer))
    {
        iBlock = uint32_t(iPair) + 1;
        iBodyStart = uint32_t(iPair) + 2;
    }
    else bBlockReferer = false;
    String &s = p->sExtraHeaders;
    s = "Content-Type: ";
    s += bSoap ? "text/xml; charset=utf-8" : "application/x-www-form-urlencoded";
    s += "\r\nConnection: close\r\n";
    if (!bBlockReferer && !pOwner->GetReferer().IsEmpty()) AddReferer(s, pOwner->GetReferer());
    s.AddData(iBlock, reinterpret_cast<const char *>(pForm));
    s += "Content-Length: ";
    AddDecimal(s, iForm - iBodyStart);
    s += "\r\n";
    if (!sCookie.IsEmpty()) { s += "Cookie: "; s += sCookie; s += "\r\n"; }
    if ((iForm > iBodyStart && !p->oBody.AddData(iForm - iBodyStart, pForm + iBodyStart)) || !p->BuildRequestText())
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

HTTPRequest *HTTPRequest::CreateFilePost( const String &sFileName, const String &sURL, const String &sCookie, const Buffer &oFile, NetworkManager *pOwner )
{
    HTTPRequest *p = Create(pOwner, kFilePost, sURL, sCookie);
    if (p == nullptr) return nullptr;
    p->sFileName = sFileName;
    // The name sits between double quotes on a header line of the part: a quote or a line end in it
    // would end either early
    String sQuoted;
    const char *pName = sFileName.GetSafeBuffer();
    for (uint32_t i = 0, n = sFileName.GetLength(); i < n; ++i)
    {
        if (pName[i] == '"') sQuoted += "%22";
        else if (pName[i] == '\r') sQuoted += "%0D";
        else if (pName[i] == '\n') sQuoted += "%0A";
        else sQuoted.AddData(1, pName + i);
    }
    TextSink o{ p->oBody };
    o.Add("--"); o.Add(kBoundary); o.Add("\r\n");
    o.Add("Content-Disposition: form-data; name=\"ZVFile\"; filename=\"");
    o.Add(sQuoted);
    o.Add("\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n");
    o.Add(oFile);
    o.Add("\r\n--"); o.Add(kBoundary); o.Add("--\r\n");
    String &s = p->sExtraHeaders;
    if (!pOwner->GetReferer().IsEmpty()) AddReferer(s, pOwner->GetReferer());
    s += "Content-Type: multipart/form-data; boundary=";
    s += kBoundary;
    s += "\r\nConnection: close\r\nContent-Length: ";
    AddDecimal(s, p->oBody.GetDataSize());
    s += "\r\n";
    if (!sCookie.IsEmpty()) { s += "Cookie: "; s += sCookie; s += "\r\n"; }
    if (!o.bOk || !p->BuildRequestText())
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

HTTPRequest *HTTPRequest::CreateRedirect( const HTTPRequest &o, const String &sURL, const String *pCookie )
{
    if (pCookie && !IsSingleLine(*pCookie)) return nullptr;
    HTTPRequest *p = Create(o.pOwner, o.iKind, sURL, pCookie ? *pCookie : String());
    if (p == nullptr) return nullptr;
    p->sExtraHeaders = o.sExtraHeaders;
    if (pCookie)
    {
        // Every Cookie line goes, the caller's own too: the new host gets its own jar or nothing
        String sKept;
        const char *s = o.sExtraHeaders.GetSafeBuffer();
        const uint32_t n = o.sExtraHeaders.GetLength();
        uint32_t i = 0;
        while (i < n)
        {
            const char *pLF = static_cast<const char *>(std::memchr(s + i, '\n', n - i));
            const uint32_t iNext = pLF ? uint32_t(pLF - s) + 1 : n;
            if (!(iNext - i >= 7 && strncasecmp(s + i, "Cookie:", 7) == 0)) sKept.AddData(iNext - i, s + i);
            i = iNext;
        }
        if (!pCookie->IsEmpty()) { sKept += "Cookie: "; sKept += *pCookie; sKept += "\r\n"; }
        p->sExtraHeaders = sKept;
    }
    p->oBody = o.oBody;
    p->sFileName = o.sFileName;
    p->pDataCallback = o.pDataCallback; p->pDataArg1 = o.pDataArg1; p->pDataArg2 = o.pDataArg2;
    p->pPauseCallback = o.pPauseCallback; p->pPauseArg1 = o.pPauseArg1; p->pPauseArg2 = o.pPauseArg2;
    p->pCancelCallback = o.pCancelCallback; p->pCancelArg1 = o.pCancelArg1; p->pCancelArg2 = o.pCancelArg2;
    p->pFailureCallback = o.pFailureCallback;
    p->iHostKey = o.iHostKey;
    p->iTransport = o.iTransport;
    p->iRedirects = o.iRedirects + 1;
    if ((o.oBody.GetDataSize() && p->oBody.GetDataSize() != o.oBody.GetDataSize()) || !p->BuildRequestText())
    {
        Memory::Delete(p);
        return nullptr;
    }
    return p;
}

bool HTTPRequest::BuildRequestText( )
{
    oIOBuffer.Empty(false);
    const bool bGet = iKind == kGet;
    const uint64_t iSize = 64 + uint64_t(sURL.GetLength()) * 3 + sHost.GetLength() + sExtraHeaders.GetLength() + sRangeHeader.GetLength()
                         + (bGet ? 0 : oBody.GetDataSize());
    if (iSize > 0xFFFFFFFFull || !oIOBuffer.Reserve(uint32_t(iSize))) return false;
    TextSink o{ oIOBuffer };
    o.Add(bGet ? "GET " : "POST ");
    AddRequestPath(o, sURL);
    o.Add(" HTTP/1.0\r\nHost: ");
    o.Add(sHost);
    // The port belongs to the host line unless it is the scheme's own
    if (iConnectPort != (bSecure ? 443 : 80))
    {
        char aPort[16];
        const int n = std::snprintf(aPort, sizeof(aPort), ":%d", int(iConnectPort));
        o.Add(aPort, uint32_t(n));
    }
    o.Add("\r\n");
    o.Add(kClientName, sizeof(kClientName) - 1);
    o.Add(sExtraHeaders);
    o.Add(sRangeHeader);
    o.Add("\r\n", 2);
    if (!bGet) o.Add(oBody);
    bToSend = o.bOk;
    return o.bOk;
}

void HTTPRequest::CopyFrom( const HTTPRequest &o )
{
    Disconnect();
    iKind = o.iKind;
    sURL = o.sURL;
    sHost = o.sHost;
    sExtraHeaders = o.sExtraHeaders;
    sRangeHeader = o.sRangeHeader;
    oBody = o.oBody;
    sFileName = o.sFileName;
    pDataCallback = o.pDataCallback; pDataArg1 = o.pDataArg1; pDataArg2 = o.pDataArg2;
    pPauseCallback = o.pPauseCallback; pPauseArg1 = o.pPauseArg1; pPauseArg2 = o.pPauseArg2;
    pCancelCallback = o.pCancelCallback; pCancelArg1 = o.pCancelArg1; pCancelArg2 = o.pCancelArg2;
    pFailureCallback = o.pFailureCallback;
    oFailure = o.oFailure;
    bConnectedOnce.store(o.bConnectedOnce.load());
    bFailureDelivered = o.bFailureDelivered;
    bFailureReported = o.bFailureReported;
    sResponseHeaders = o.sResponseHeaders;
    oResponseBody = o.oResponseBody;
    iContentLength = o.iContentLength;
    iWholeLength = o.iWholeLength;
    iSkipBody = o.iSkipBody;
    sCookies = o.sCookies;
    bLengthUnknown = o.bLengthUnknown;
    bComplete.store(o.bComplete.load());
    bPaused = o.bPaused;
    bStatusOK.store(o.bStatusOK.load());
    bHasHeaders.store(o.bHasHeaders.load());
    bResponseFailed = o.bResponseFailed;
    bDataSeen = o.bDataSeen;
    bRedirectChecked = o.bRedirectChecked;
    iBytesTransferred = o.iBytesTransferred;
    iBytesDelivered = o.iBytesDelivered;
    iHeaderSearched = o.iHeaderSearched;
    iLastResult = o.iLastResult;
    iHostKey = o.iHostKey;
    iRedirects = o.iRedirects;
    bToSend = o.bToSend;
    oIOBuffer = o.oIOBuffer;
    // The buffer is reserved once the request runs: queued requests stay small
    oIOBuffer.Reserve(kIOBufferSize);
    bFinished.store(o.bFinished.load());
    pOwner = o.pOwner;
    sConnectHost = o.sConnectHost;
    iConnectPort = o.iConnectPort;
    iTransport = o.iTransport;
    bSecure = o.bSecure;
    bFailed = o.bFailed;
    bError = false;
    bActivity.store(false);
    oTimer.Reset();
    oAttemptTimer.Reset();
}

// ---------------------------------------------------------------------------------------------
// Transfer steps (manager's thread, lock held)

bool HTTPRequest::SendStep( )
{
    if (iSocket < 0)
    {
        Connect();
        if (iSocket < 0) return false;
    }
    const uint32_t iLeft = oIOBuffer.GetDataSize();
    if (iLeft == 0)
    {
        bToSend = false;
        return false;
    }
    const ssize_t iSent = SendData(oIOBuffer.GetData(), iLeft < kMaxPlainSend ? iLeft : kMaxPlainSend);
    if (iSent <= 0 || bError) return false;
    if (uint32_t(iSent) < iLeft) oIOBuffer.RemoveLeft(uint32_t(iSent));
    else
    {
        bToSend = false;
        oIOBuffer.Empty(false);
    }
    iBytesTransferred += uint64_t(iSent);
    bActivity.store(true);
    return true;
}

bool HTTPRequest::ReceiveStep( bool bSocketReadable )
{
    if (iSocket < 0)
    {
        Connect();
        if (iSocket < 0) return false;
    }
    if (bComplete.load()) return true;
    // The requester has not taken what came: reading on would only grow memory
    if (bHasHeaders.load() && oResponseBody.GetDataSize() >= kMaxUndeliveredBody) return false;
    if (bToSend)
    {
        // The server answers before it read the whole request: the rest is not sent
        bToSend = false;
        oIOBuffer.Empty(false);
    }
    // Body bytes go straight behind the undelivered ones; the head gathers in ioBuffer
    const bool bBody = bHasHeaders.load();
    const uint32_t iFrom = oResponseBody.GetDataSize();
    const ssize_t iRead = bBody ? ReceiveData(oResponseBody, kMaxUndeliveredBody + kIOBufferSize) : ReceiveData(oIOBuffer, kIOBufferSize);
    if (iRead > 0)
    {
        bActivity.store(true);
        if (bBody)
        {
            if (!TakeBody(iFrom)) FailResponse();
        }
        else if (SplitHTTPResponse(sResponseHeaders, oIOBuffer.GetData(), oIOBuffer.GetDataSize(), oResponseBody, iHeaderSearched))
        {
            oIOBuffer.Empty(false);
            iHeaderSearched = 0;
            iBytesTransferred = 0;                              // from here on: body bytes of this attempt
            bHasHeaders.store(true);
            if (sResponseHeaders.GetLength() > kHTTPMaxHeaderSize) FailResponse(HTTPTransferFailure::kBadAnswer, "its head is too large");
            else if (!TakeResponseHead() || !TakeBody(0)) FailResponse();
        }
        else if (oIOBuffer.GetDataSize() >= kHTTPMaxHeaderSize) FailResponse(HTTPTransferFailure::kBadAnswer, "its head is too large");
        else iHeaderSearched = oIOBuffer.GetDataSize() > 3 ? oIOBuffer.GetDataSize() - 3 : 0;
        UpdateComplete();
        return !bStatusOK.load() || bComplete.load();
    }
    if (bError)
    {
        // Reset or failed read: whatever came is not the whole response
        FailResponse(bHasHeaders.load() ? HTTPTransferFailure::kCut : HTTPTransferFailure::kNoAnswer);
        return true;
    }
    if (iRead < 0 || !bSocketReadable) return false;
    // Readable with nothing to read: a close, a reset, or bytes under way (a record cut short)
    uint8_t c = 0;
    const ssize_t iPeek = Socket_Posix::PeekNow(iSocket, &c, 1);
    if (iPeek > 0 || (iPeek < 0 && Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError()))) return false;
    if (iPeek < 0 || !bHasHeaders.load())
    {
        bError = iPeek < 0;
        FailResponse(bHasHeaders.load() ? HTTPTransferFailure::kCut : HTTPTransferFailure::kNoAnswer);
        return true;
    }
    bool bOK = false;
    GetHTTPHeaderField(kHTTPStatusOK, sResponseHeaders, &bOK);
    bStatusOK.store(bOK && !bResponseFailed);
    // The close ends a body without a length; with one, it must have come whole
    if (bLengthUnknown) bComplete.store(true);
    else if (iBytesTransferred != iContentLength) FailResponse(HTTPTransferFailure::kCut);
    else bComplete.store(true);
    return true;
}

// Status, length and coding of the head just split off; after a Range request, the answer must
// continue exactly where the delivered bytes end
bool HTTPRequest::TakeResponseHead( )
{
    bool bOK = false;
    GetHTTPHeaderField(kHTTPStatusOK, sResponseHeaders, &bOK);
    bStatusOK.store(bOK);
    String sValue;
    bLengthUnknown = !FindHTTPHeaderValue(sResponseHeaders, "Content-Length", sValue);
    iContentLength = 0;
    // A head that cannot be used says why
    auto Refuse = [this]( const char *pWhy ) { FailResponse(HTTPTransferFailure::kBadAnswer, pWhy); return false; };
    if (!bLengthUnknown && !GetHTTPHeaderField(kHTTPContentLength, sResponseHeaders, &iContentLength)) return Refuse("no valid Content-Length");
    bool bChunked = false;
    GetHTTPHeaderField(kHTTPChunked, sResponseHeaders, &bChunked);
    if (bChunked) return Refuse("a chunked body");
    iWholeLength = iContentLength;
    iSkipBody = 0;
    if (!bOK || sRangeHeader.IsEmpty()) return true;
    const int32_t iCode = GetHTTPStatusCode(sResponseHeaders);
    if (iCode == 200)
    {
        // The server sent the whole file: what was delivered before is skipped
        if (!bLengthUnknown && iContentLength < iBytesDelivered) return Refuse("the file is now shorter than what came before");
        iSkipBody = iBytesDelivered;
        return true;
    }
    if (iCode != 206 || !FindHTTPHeaderValue(sResponseHeaders, "Content-Range", sValue)) return Refuse("no range where the transfer stopped");
    char aStart[32];
    const int n = std::snprintf(aStart, sizeof(aStart), "bytes %" PRIu64 "-", iBytesDelivered);
    if (sValue.GetLength() < uint32_t(n) || std::memcmp(sValue.GetBuffer(), aStart, size_t(n)) != 0)
        return Refuse("a range that does not start where the transfer stopped");
    iWholeLength = iBytesDelivered + iContentLength;
    return iWholeLength <= 0xFFFFFFFFull || Refuse("a length past 4 GiB");
}

// The body bytes from iFrom on are new: counted, cut at the announced length, and the part
// delivered before a 200 that ignored the range dropped
bool HTTPRequest::TakeBody( uint32_t iFrom )
{
    uint32_t n = oResponseBody.GetDataSize() - iFrom;
    if (!bLengthUnknown)
    {
        const uint64_t iRoom = iContentLength > iBytesTransferred ? iContentLength - iBytesTransferred : 0;
        if (n > iRoom)
        {
            n = uint32_t(iRoom);
            oResponseBody.SetDataSize(iFrom + n);
        }
    }
    iBytesTransferred += n;
    const uint32_t iSkip = uint32_t(iSkipBody < n ? iSkipBody : n);
    if (iSkip)
    {
        oResponseBody.RemoveMid(iFrom, iFrom + iSkip);
        iSkipBody -= iSkip;
    }
    return true;
}

void HTTPRequest::UpdateComplete( )
{
    if (bComplete.load() || !bHasHeaders.load() || bLengthUnknown) return;
    if (iBytesTransferred == iContentLength) bComplete.store(true);
}

void HTTPRequest::FailResponse( )
{
    bResponseFailed = true;
    bStatusOK.store(false);
    bComplete.store(true);
}

void HTTPRequest::FailResponse( HTTPTransferFailure::Cause e, const char *pDetail )
{
    // A status already refused is the reason, whatever happens to the body after it
    const bool bStatusRefused = bHasHeaders.load() && !bStatusOK.load() && !bResponseFailed;
    if (!oFailure.IsSet() && !bStatusRefused)
    {
        oFailure = Failure(e);
        if (pDetail) oFailure.sDetail = pDetail;
    }
    FailResponse();
}

// The target, and how far the body came: counted in the whole file for a resumed transfer
HTTPTransferFailure HTTPRequest::Failure( HTTPTransferFailure::Cause e ) const
{
    HTTPTransferFailure o;
    o.eCause = e;
    o.sHost = sConnectHost;
    o.iPort = iConnectPort;
    o.bAnswered = bHasHeaders.load();
    if (o.bAnswered)
    {
        o.iReceived = iWholeLength - iContentLength + iBytesTransferred;
        o.iExpected = bLengthUnknown ? 0 : iWholeLength;
    }
    else o.iReceived = iBytesDelivered;
    return o;
}

// A failure delivered without a cause of its own: what the response shows
void HTTPRequest::CompleteFailure( )
{
    if (oFailure.IsSet()) return;
    if (!bHasHeaders.load())
    {
        oFailure = Failure(HTTPTransferFailure::kNoAnswer);
        return;
    }
    const int32_t iCode = GetHTTPStatusCode(sResponseHeaders);
    bool bOK = false;
    GetHTTPHeaderField(kHTTPStatusOK, sResponseHeaders, &bOK);
    if (bOK && !bResponseFailed && iCode > 0)
    {
        oFailure = Failure(HTTPTransferFailure::kCut);
        return;
    }
    if (iCode < 0)
    {
        oFailure = Failure(HTTPTransferFailure::kBadAnswer);
        oFailure.sDetail = "no valid status line";
        return;
    }
    oFailure = Failure(HTTPTransferFailure::kStatus);
    oFailure.iCode = iCode;
    // The reason phrase: the rest of the status line
    const char *p = sResponseHeaders.GetSafeBuffer();
    const uint32_t n = sResponseHeaders.GetLength();
    uint32_t iEnd = 12;
    while (iEnd < n && p[iEnd] != '\r' && p[iEnd] != '\n') ++iEnd;
    if (iEnd > 13) oFailure.sDetail = HTTPTransferFailure::Printable(p + 13, iEnd - 13);
}

void HTTPRequest::NoteTimeOut( )
{
    if (bComplete.load()) return;
    // A connection never made: its own failure says more than the time it took
    if (oFailure.IsBeforeConnection() && !bConnectedOnce) return;
    oFailure = Failure(HTTPTransferFailure::kTimedOut);
    oFailure.iSeconds = GetTimeoutSeconds() * (oFailure.bAnswered ? 1 : 2);
}

bool HTTPRequest::TakeFailureToReport( )
{
    if (!bFailureDelivered || bFailureReported) return false;
    bFailureReported = true;
    return true;
}

void HTTPRequest::SetFailed( )
{
    FailResponse();
}

void HTTPRequest::ResetResponse( )
{
    sResponseHeaders.Empty();
    oResponseBody.Empty(false);
    oIOBuffer.Empty(false);
    iContentLength = 0;
    iWholeLength = 0;
    iSkipBody = 0;
    bLengthUnknown = false;
    bComplete.store(false);
    bStatusOK.store(true);
    bHasHeaders.store(false);
    bResponseFailed = false;
    iBytesTransferred = 0;
    iHeaderSearched = 0;
    bError = false;
}

// ---------------------------------------------------------------------------------------------
// Main thread

uint32_t HTTPRequest::GetTimeoutSeconds( ) const
{
    return pOwner ? pOwner->GetSocketTimeout() : kDefaultTimeout;
}

void HTTPRequest::CollectCookies( )
{
    GetHTTPHeaderField(kHTTPCookies, sResponseHeaders, &sCookies);
}

void HTTPRequest::ConsumeBody( )
{
    iBytesDelivered += oResponseBody.GetDataSize();
    oResponseBody.Empty(false);
}

bool HTTPRequest::DeliverData( )
{
    const uint32_t iWhole = uint32_t(iWholeLength < 0xFFFFFFFFull ? iWholeLength : 0xFFFFFFFFull);
    if (!bStatusOK.load() || bFailed)
    {
        if (!bFailureDelivered)
        {
            CompleteFailure();
            bFailureDelivered = true;
            if (pFailureCallback) pFailureCallback(oFailure, pDataArg1, pDataArg2);
        }
        if (pDataCallback) iLastResult = pDataCallback(nullptr, kDataRejected, iWhole, bComplete.load(), sResponseHeaders, pDataArg1, pDataArg2);
        oResponseBody.Empty(false);
        return true;
    }
    if (pDataCallback == nullptr)
    {
        if (!bHasHeaders.load()) return false;
        oResponseBody.Empty(false);
        CollectCookies();
        return true;
    }
    const uint32_t n = oResponseBody.GetDataSize();
    const int32_t iResult = pDataCallback(n ? oResponseBody.GetData() : nullptr, int32_t(n), iWhole, bComplete.load(),
                                          sResponseHeaders, pDataArg1, pDataArg2);
    const int32_t iPrevious = iLastResult;
    iLastResult = iResult;
    switch (iResult)
    {
    case kDataDone:
        ConsumeBody();
        bComplete.store(true);
        CollectCookies();
        return true;
    case kDataNotConsumed:
        if (iPrevious != iResult) oTimer.Reset();
        return false;
    case kDataRejected:
        Log::WarningF(kTransferCategory, "%s cannot be processed.", sURL.GetSafeBuffer());
        ConsumeBody();
        return true;
    case kDataWait:
        // The requester holds back bytes that came: not the network's delay. With nothing offered
        // the wait is the network's, and its time-out runs (a stalled or never-connected transfer
        // would otherwise wait for ever behind a requester that always answers wait).
        if (!bLengthUnknown && n > 0) oTimer.Reset();
        return false;
    case kDataPause:
        SetPaused(true);
        return false;
    default:
        ConsumeBody();
        if (iPrevious != iResult) oTimer.Reset();
        return false;
    }
}

// Bytes restart the clock of a body; the head has a deadline of its own from the start of the
// attempt, so a server that drips its head a byte at a time cannot hold the transfer open
bool HTTPRequest::IsTimedOut( )
{
    if (bActivity.exchange(false)) oTimer.Reset();
    oTimer.Update();
    uint32_t iLimit = GetTimeoutSeconds();
    if (bHasHeaders.load()) return oTimer.GetElapsed() > float(iLimit);
    iLimit *= 2;
    oAttemptTimer.Update();
    return oTimer.GetElapsed() > float(iLimit) || oAttemptTimer.GetElapsed() > float(iLimit);
}

// A time-out never completes a body: with a length bytes are missing, and a body without one is
// whole only when the server closes the connection cleanly after it
void HTTPRequest::EndAtTimeOut( )
{
    if (bComplete.load()) return;
    FailResponse();
}

void HTTPRequest::SetPaused( bool b )
{
    if (b == bPaused) return;
    bPaused = b;
    oFailure = HTTPTransferFailure();
    Disconnect();
    oTimer.Reset();
    oAttemptTimer.Reset();
    bActivity.store(false);
    bFinished.store(false);
    if (!b) return;
    // The next attempt asks for the rest, from the first byte not delivered
    const bool bTransferred = iBytesTransferred > 0;
    ResetResponse();
    if (bTransferred)
    {
        sRangeHeader = "Range: bytes=";
        AddDecimal(sRangeHeader, iBytesDelivered);
        sRangeHeader += "-\n";
    }
    BuildRequestText();
    bToSend = true;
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

bool HTTPRequest::ResolveAddress( bool bThroughProxy, Address &oOut, String *pError ) const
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
        if (!Socket_Posix::LookUpAddress(sHost.GetBuffer(), iAddress, pError)) return false;
    }
    oOut.iAddress = iAddress;
    oOut.iPort = uint16_t(iPort);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connection

bool HTTPRequest::OpenSocket( const Address &o, int *pError )
{
    const uint32_t iTimeout = pOwner ? pOwner->GetSocketTimeout() : 5;
    iSocket = Socket_Posix::CreateTCPSocket(iTimeout);
    if (iSocket < 0)
    {
        if (pError) *pError = Socket_Posix::GetLastError();
        return false;
    }
    if (Socket_Posix::Connect(iSocket, o.iAddress, o.iPort)) return true;
    if (pError) *pError = Socket_Posix::GetLastError();
    Socket_Posix::Close(iSocket);
    iSocket = -1;
    return false;
}

bool HTTPRequest::Connect( )
{
    if (!HasValidTarget())
    {
        if (!oFailure.IsSet()) oFailure = Failure(HTTPTransferFailure::kBadAddress);
        bFailed = true;
        return false;
    }
    Address oDirect;
    String sLookUpError;
    int iConnectError = 0;
    const bool bResolved = ResolveAddress(false, oDirect, &sLookUpError);
    if (bResolved && OpenSocket(oDirect, &iConnectError))
    {
        bFailed = false;
        if (oFailure.IsBeforeConnection()) oFailure = HTTPTransferFailure();
        if (bSecure && !StartTLS()) return false;
        bConnectedOnce.store(true);
        return true;
    }
    // Why this attempt failed; a later one that connects forgets it
    if (!bResolved)
    {
        oFailure = Failure(HTTPTransferFailure::kHostNotFound);
        oFailure.sDetail = HTTPTransferFailure::Printable(sLookUpError.GetSafeBuffer(), sLookUpError.GetLength());
    }
    else
    {
        oFailure = Failure(Socket_Posix::IsRefused(iConnectError) ? HTTPTransferFailure::kConnectionRefused : HTTPTransferFailure::kConnectFailed);
        // A connect that ran out of its socket time-out shows as would-block: said in words of our own
        const String sWords = Socket_Posix::IsTimedOut(iConnectError) ? String().Format("no answer within %u s", GetTimeoutSeconds())
                                                                      : Socket_Posix::GetErrorText(iConnectError);
        if (!Socket_Posix::IsRefused(iConnectError)) oFailure.sDetail = HTTPTransferFailure::Printable(sWords.GetSafeBuffer(), sWords.GetLength());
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
                bConnectedOnce.store(true);
                if (oFailure.IsBeforeConnection()) oFailure = HTTPTransferFailure();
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
    if (e == Socks4Exchange::kDenied) oFailure = Failure(HTTPTransferFailure::kProxyDenied);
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
        oFailure = Failure(HTTPTransferFailure::kSecureConnectionFailed);
        if (iResult != 1)
        {
            const int iCode = SSL_get_error(pTLSSession, iResult);
            const int iSystemError = Socket_Posix::GetLastError();
            // The handshake's reads and writes wait for the socket's time-out; one that ran out comes
            // back as a read or write wanted again (the socket link sets the retry flag on EAGAIN):
            // no answer came within that time, said as a plain request says it
            const bool bTimedOut = iCode == SSL_ERROR_WANT_READ || iCode == SSL_ERROR_WANT_WRITE
                                || (iCode == SSL_ERROR_SYSCALL && iSystemError != 0 && Socket_Posix::IsTimedOut(iSystemError));
            // Otherwise OpenSSL's words for it, or the system's for a connection that broke
            const char *pWords = ERR_reason_error_string(ERR_peek_last_error());
            const String sSystem = iCode != SSL_ERROR_SYSCALL || iSystemError == 0 ? String() : Socket_Posix::GetErrorText(iSystemError);
            if (bTimedOut)
            {
                oFailure = Failure(HTTPTransferFailure::kTimedOut);
                oFailure.iSeconds = GetTimeoutSeconds();
            }
            else if (pWords) oFailure.sDetail = HTTPTransferFailure::Printable(pWords, uint32_t(std::strlen(pWords)));
            else if (!sSystem.IsEmpty()) oFailure.sDetail = HTTPTransferFailure::Printable(sSystem.GetBuffer(), sSystem.GetLength());
            else if (iCode == SSL_ERROR_SYSCALL || iCode == SSL_ERROR_ZERO_RETURN) oFailure.sDetail = "the server closed the connection";
            if (iCode == SSL_ERROR_SSL) Log::Warning(kNetworkCategory, "Failed to create SSL socket : Handshake failure");
            else if (iCode != SSL_ERROR_NONE && iCode != SSL_ERROR_ZERO_RETURN)
                Log::WarningF(kNetworkCategory, "Failed to create SSL socket (SSL error code : %d, error code : %d).", iCode, iSystemError);
        }
        const long iVerify = SSL_get_verify_result(pTLSSession);
        if (iVerify != X509_V_OK)
        {
            Log::WarningF(kNetworkCategory, "SSL connection : Certificate can't be verified (error code : %d).", int(iVerify));
            oFailure.SetCertificate(iVerify, X509_verify_cert_error_string(iVerify));
        }
        // The lines above are the library's codes: this one names the server and the reason
        Log::WarningF(kNetworkCategory, "SSL connection : %s", oFailure.Describe().GetSafeBuffer());
    }
    else
    {
        if (pBIO) BIO_free(pBIO);
        Log::Warning(kNetworkCategory, "Failed to create SSL socket : Handshake failure");
        oFailure = Failure(HTTPTransferFailure::kSecureConnectionFailed);
        oFailure.sDetail = "no TLS session could be made";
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
    // A plain request has nothing here, and no OpenSSL error queue to clear
    if (pTLSSession == nullptr && pTLSContext == nullptr) return;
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
    // A plain read never waits and needs no count first: an empty socket, or one the peer closed,
    // reads as nothing. TLS asks the count to know whether OpenSSL may wait for a record's rest.
    int iWaiting = 0;
    if (pTLSSession)
    {
        iWaiting = Socket_Posix::GetPendingByteCount(iSocket);
        if (iWaiting < 0)
        {
            bError = true;
            return -1;
        }
        if (iWaiting == 0 && !HasBufferedData()) return 0;
    }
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
        iRead = Socket_Posix::ReceiveNow(iSocket, pTarget, iFree);
        if (iRead < 0)
        {
            bError = !Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError());
            return bError ? -1 : 0;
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
