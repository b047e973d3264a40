/*
 * Serves each accepted connection on its own thread: an optional TLS handshake, then one request
 * read, one answer sent and one record kept. ReadRequest collects the raw bytes, Answer picks a
 * route and builds the head and body, and Write sends both while applying the route's faults.
 * Connection and Record belong to the call of Serve that made them, while routes, the range switch
 * and the finished records are shared under oLock. Waits for the peer run in short slices, so that
 * Stop can end a connection that is still busy.
 */
#include "support/net/LoopbackHttpServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

const char *const LoopbackHttpServer::kLastModified = "Tue, 01 Dec 2026 10:00:00 GMT";
const char *const LoopbackHttpServer::kETag = "\"velmo-1\"";

// Lives on Serve's stack and is passed by reference to the helpers. Serve owns the socket and
// closes it, unless a reset has already done so.
struct LoopbackHttpServer::Connection
{
    int         iSocket     = -1;
    SSL        *pTLS        = nullptr;
    bool        bClosed     = false;                            // reset by a fault: nothing more to close
    std::chrono::steady_clock::time_point tFirstByte;           // a throttled answer's bytes are due from here
};

namespace {

typedef std::chrono::steady_clock Clock;

void Sleep( int iMilliseconds )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

} // namespace

// Each SSL_CTX_use call takes its own reference, so the certificates stay owned by
// TestCertificates. If no context can be made, the server still starts, and its connections are
// recorded as failed handshakes.
LoopbackHttpServer::LoopbackHttpServer( TLSMode eNewMode, TestCertificates::Kind eCertificate ) : eMode(eNewMode)
{
    if (eMode == kPlain) return;
    const TestCertificates &o = TestCertificates::Get();
    pContext = SSL_CTX_new(TLS_server_method());
    if (pContext == nullptr) return;
    if (eMode == kTLS11Only)
    {
        // Old protocols need the lowest security level of this OpenSSL build
        SSL_CTX_set_security_level(pContext, 0);
        SSL_CTX_set_min_proto_version(pContext, TLS1_1_VERSION);
        SSL_CTX_set_max_proto_version(pContext, TLS1_1_VERSION);
    }
    SSL_CTX_use_certificate(pContext, o.GetCertificate(eCertificate));
    SSL_CTX_use_PrivateKey(pContext, o.GetKey(eCertificate));
    // A self-signed certificate has no issuer to send along. The others carry the authority in the
    // chain.
    if (eCertificate != TestCertificates::kSelfSigned) SSL_CTX_add1_chain_cert(pContext, o.GetAuthority());
}

LoopbackHttpServer::~LoopbackHttpServer( )
{
    // The connection threads use pContext, the routes and the records, so they must be joined
    // here. The base destructor also stops, but by then these members are gone.
    Stop();
    if (pContext) SSL_CTX_free(pContext);
}

void LoopbackHttpServer::SetRoute( const std::string &sPath, const Route &o )
{
    // Answer copies the route under the same lock, so replacing one while the server runs affects
    // later answers and not one already being sent.
    std::lock_guard<std::mutex> oGuard(oLock);
    oRoutes[sPath] = o;
}

void LoopbackHttpServer::SetRangesEnabled( bool b )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    bRanges = b;
}

std::vector<LoopbackHttpServer::Record> LoopbackHttpServer::GetRecords( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return aRecords;
}

std::string LoopbackHttpServer::GetURL( const std::string &sPath ) const
{
    return std::string(eMode == kPlain ? "http" : "https") + "://127.0.0.1:" + std::to_string(GetPort()) + sPath;
}

// Runs on the connection's own thread. A record is added even when the handshake failed or no
// request came, so the records count connections, not only answers.
void LoopbackHttpServer::Serve( int iSocket )
{
    Connection c;
    c.iSocket = iSocket;
    Record oRecord;
    bool bReady = true;
    if (eMode != kPlain)
    {
        c.pTLS = pContext ? SSL_new(pContext) : nullptr;
        bReady = c.pTLS != nullptr && SSL_set_fd(c.pTLS, iSocket) == 1;
        const Clock::time_point oDeadline = Clock::now() + std::chrono::milliseconds(kRequestTimeout);
        // The socket has short send and receive timeouts, so SSL_accept on a blocking socket comes
        // back with WANT_READ or WANT_WRITE now and then. Those results mean another try, until a
        // stop or the deadline.
        while (bReady)
        {
            // SSL_get_error also looks at this thread's error queue, so an old entry could turn a
            // plain retry into a fatal error.
            ERR_clear_error();
            const int r = SSL_accept(c.pTLS);
            if (r == 1) break;
            const int e = SSL_get_error(c.pTLS, r);
            if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || IsStopping() || Clock::now() > oDeadline) bReady = false;
        }
        ERR_clear_error();
        oRecord.bHandshakeFailed = !bReady;
    }
    std::string sRequest;
    if (bReady && ReadRequest(c, sRequest))
    {
        oRecord.sRequest = sRequest;
        Answer(c, sRequest, oRecord);
    }
    {
        // The record is stored before the socket is closed below, so a client that has seen an
        // ordinary close will find it in GetRecords. After a reset the client may be earlier than
        // the record.
        std::lock_guard<std::mutex> oGuard(oLock);
        aRecords.push_back(oRecord);
    }
    if (c.pTLS)
    {
        // After a reset the descriptor is already closed and its number may belong to another
        // connection, so neither the TLS goodbye nor close() may touch it.
        if (!c.bClosed && !oRecord.bHandshakeFailed) SSL_shutdown(c.pTLS);
        // SSL_set_fd does not hand over the socket, so freeing the session leaves it open for the
        // close() below.
        SSL_free(c.pTLS);
        ERR_clear_error();
    }
    if (!c.bClosed) close(iSocket);
}

// Up to the blank line after the headers, then a body of the declared Content-Length.
bool LoopbackHttpServer::ReadRequest( Connection &c, std::string &sOut ) const
{
    // Returns true with whatever has arrived when the peer closes, the time runs out or the size
    // limit is reached. False means not a single byte came.
    const Clock::time_point oDeadline = Clock::now() + std::chrono::milliseconds(kRequestTimeout);
    char aChunk[16384];
    size_t iWanted = 0;
    while (sOut.size() < kMaxRequestSize && !IsStopping() && Clock::now() < oDeadline)
    {
        // Zero means the end of the head has not been found yet. Once set, the wanted size stays
        // fixed and only the byte count is compared.
        if (iWanted == 0)
        {
            size_t iEnd = sOut.find("\r\n\r\n");
            size_t iEndLength = 4;
            if (iEnd == std::string::npos) { iEnd = sOut.find("\n\n"); iEndLength = 2; }
            // A bare-LF line (a Range line) followed by the CR LF that ends the head
            const size_t iMixed = sOut.find("\n\r\n");
            // The earliest end wins. In an ordinary CR LF CR LF this pattern matches one byte
            // after iEnd, so it does not displace it.
            if (iMixed != std::string::npos && (iEnd == std::string::npos || iMixed < iEnd)) { iEnd = iMixed; iEndLength = 3; }
            if (iEnd != std::string::npos)
            {
                size_t iBody = 0;
                const size_t iLength = sOut.find("Content-Length:");
                // The name is 15 characters long and must match in case, and strtoull skips the
                // space after it. For "POST /echo HTTP/1.0\nContent-Length: 3\n\nabc" iEnd is 37,
                // the end mark 2 and the body 3, so 42 bytes are wanted.
                if (iLength != std::string::npos && iLength < iEnd) iBody = size_t(std::strtoull(sOut.c_str() + iLength + 15, nullptr, 10));
                // Capping the declared length keeps the sum from overflowing. The loop stops at
                // kMaxRequestSize anyway.
                iWanted = iEnd + iEndLength + std::min(iBody, kMaxRequestSize);
            }
        }
        if (iWanted != 0 && sOut.size() >= iWanted) return true;
        ssize_t n;
        if (c.pTLS)
        {
            ERR_clear_error();
            const int r = SSL_read(c.pTLS, aChunk, int(sizeof(aChunk)));
            if (r <= 0)
            {
                const int e = SSL_get_error(c.pTLS, r);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
                return !sOut.empty();
            }
            n = r;
        }
        else
        {
            n = recv(c.iSocket, aChunk, sizeof(aChunk), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return !sOut.empty();
        }
        sOut.append(aChunk, size_t(n));
    }
    return !sOut.empty();
}

// iSent runs on from the head into the body, so the fault limits count bytes of the whole answer.
// False tells the caller to send nothing more.
bool LoopbackHttpServer::Write( Connection &c, const char *p, size_t n, const Faults &f, uint64_t &iSent, Record &oRecord ) const
{
    while (n > 0)
    {
        if (IsStopping() || c.bClosed) return false;
        if (iSent == 0 && f.iDelayFirstByteMs) Sleep(int(f.iDelayFirstByteMs));
        if (iSent == 0) c.tFirstByte = Clock::now();
        size_t iChunk = n;
        if (f.iStallAfter >= 0)
        {
            // Holds the connection open and silent until the server stops. The limit is tested
            // only while bytes remain, so one at or past the end of the answer has no effect.
            if (iSent >= uint64_t(f.iStallAfter))
            {
                while (!IsStopping()) Sleep(kPollMilliseconds);
                return false;
            }
            // Cuts the piece so that the limit is hit exactly. With iStallAfter 20 and a head of
            // 59 bytes, the first pass sends 20 and the second one stalls.
            iChunk = std::min<uint64_t>(iChunk, uint64_t(f.iStallAfter) - iSent);
        }
        if (f.iResetAfter >= 0)
        {
            if (iSent >= uint64_t(f.iResetAfter))
            {
                Reset(c.iSocket);
                c.bClosed = true;
                return false;
            }
            iChunk = std::min<uint64_t>(iChunk, uint64_t(f.iResetAfter) - iSent);
        }
        if (f.bOneByteSegments || f.iDripMilliseconds) iChunk = 1;
        // At 400 bytes per second a piece is 8 bytes, and the wait at the end of the loop puts the
        // next one 20 ms after the first byte. Rates below 50 still send one byte at a time.
        if (f.iThrottleBytesPerSecond) iChunk = std::min<size_t>(iChunk, std::max<size_t>(1, f.iThrottleBytesPerSecond / 50));
        if (c.pTLS)
        {
            for (;;)
            {
                if (IsStopping()) return false;
                ERR_clear_error();
                // OpenSSL expects a retried write to repeat the same buffer and length, so p and
                // iChunk stay unchanged until it succeeds.
                const int r = SSL_write(c.pTLS, p, int(iChunk));
                if (r > 0) { iChunk = size_t(r); break; }
                const int e = SSL_get_error(c.pTLS, r);
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
            }
        }
        else if (!SendAll(c.iSocket, p, iChunk))
        {
            return false;
        }
        // Only the kept copy is capped; iSentTotal goes on counting.
        if (oRecord.sSent.size() < kRecordedSentBytes)
            oRecord.sSent.append(p, std::min(iChunk, kRecordedSentBytes - oRecord.sSent.size()));
        oRecord.iSentTotal += iChunk;
        iSent += iChunk;
        p += iChunk;
        n -= iChunk;
        if (f.bOneByteSegments) Sleep(1);
        // Waits in steps of kPollMilliseconds to notice a stop, so the pause is rounded up to a
        // whole number of steps.
        for (uint32_t iWaited = 0; iWaited < f.iDripMilliseconds && !IsStopping(); iWaited += kPollMilliseconds) Sleep(kPollMilliseconds);
        // Throttled: no earlier than the rate allows for the bytes sent so far (a send of a fiftieth
        // of a second's bytes, then a wait of up to 20 ms), however small the pieces given
        if (f.iThrottleBytesPerSecond)
            std::this_thread::sleep_until(c.tFirstByte + std::chrono::microseconds(iSent * 1000000 / f.iThrottleBytesPerSecond));
    }
    return true;
}

void LoopbackHttpServer::Answer( Connection &c, const std::string &sRequest, Record &oRecord ) const
{
    // The path is the text between the first space and the next space or line end: "GET /file
    // HTTP/1.0" gives "/file". A request without one gives an empty path.
    const size_t iPathStart = sRequest.find(' ');
    const size_t iPathEnd = iPathStart == std::string::npos ? std::string::npos : sRequest.find_first_of(" \r\n", iPathStart + 1);
    const std::string sPath = iPathEnd == std::string::npos ? std::string() : sRequest.substr(iPathStart + 1, iPathEnd - iPathStart - 1);
    Route o;
    bool bRangesOn;
    {
        // The route is copied so that the lock is free while sending; a stalled or throttled
        // answer would otherwise block SetRoute and every other connection.
        std::lock_guard<std::mutex> oGuard(oLock);
        auto it = oRoutes.find(sPath);
        // A route registered with its query wins, then "/file?x=1" falls back to "/file".
        if (it == oRoutes.end()) it = oRoutes.find(sPath.substr(0, sPath.find('?')));
        if (it != oRoutes.end()) o = it->second;
        else { o.iStatus = 404; o.sReason = "Not Found"; o.sBody = "not found"; o.bValidators = false; }
        bRangesOn = bRanges;
    }
    const Faults &f = o.oFaults;
    if (f.bCloseBeforeHeaders) return;
    if (o.bEcho) o.sBody = sRequest;
    const bool bGenerated = o.iGeneratedSize != 0;
    const uint64_t iSize = bGenerated ? o.iGeneratedSize : o.sBody.size();
    uint64_t iFirst = 0;
    int iStatus = o.iStatus;
    std::string sReason = o.sReason;
    const size_t iRange = sRequest.find("Range: bytes=");
    // The answer runs from the first offset to the end of the body. For 10 bytes and "bytes=4-",
    // iFirst is 4, the length 6 and Content-Range "4-9/10". An offset at or past the size leaves
    // the full 200 answer, which also keeps the subtractions below from going under zero.
    if (bRangesOn && o.iStatus == 200 && o.bContentLength && iRange != std::string::npos)
    {
        const uint64_t iFrom = std::strtoull(sRequest.c_str() + iRange + 13, nullptr, 10);
        if (iFrom < iSize) { iFirst = iFrom; iStatus = 206; sReason = "Partial Content"; }
    }
    const char *pEnd = o.bLineFeedOnly ? "\n" : "\r\n";
    // A custom status line changes only this text; iStatus still decides about ranges and
    // validators.
    std::string sHead = o.sStatusLine.empty() ? "HTTP/1.0 " + std::to_string(iStatus) + " " + sReason : o.sStatusLine;
    sHead += pEnd;
    if (o.bContentLength) sHead += "Content-Length: " + std::to_string(iSize - iFirst) + pEnd;
    if (iStatus == 206) sHead += "Content-Range: bytes " + std::to_string(iFirst) + "-" + std::to_string(iSize - 1) + "/" + std::to_string(iSize) + pEnd;
    if (o.bValidators && (iStatus == 200 || iStatus == 206))
    {
        sHead += std::string("Last-Modified: ") + kLastModified + pEnd;
        sHead += std::string("ETag: ") + kETag + pEnd;
    }
    for (const std::string &s : o.aHeaders) sHead += s + pEnd;
    sHead += std::string("Connection: close") + pEnd;
    if (!f.bHeadersWithoutEnd) sHead += pEnd;
    uint64_t iSent = 0;
    if (!Write(c, sHead.data(), sHead.size(), f, iSent, oRecord) || f.bHeadersWithoutEnd) return;

    uint64_t iLast = iSize;
    // Counted from the first byte sent, not from the start of the file. The head has already
    // declared the full length, so the client sees a body that ends early.
    if (f.iTruncateBodyAt >= 0) iLast = std::min<uint64_t>(iSize, iFirst + uint64_t(f.iTruncateBodyAt));
    if (!bGenerated)
    {
        if (iLast > iFirst) Write(c, o.sBody.data() + iFirst, size_t(iLast - iFirst), f, iSent, oRecord);
        return;
    }
    // One period and a chunk more, made once for every answer: every chunk is a slice of it, so a
    // generated body costs the server its sends only, small ones included
    constexpr size_t kChunk = 65536;
    // A static local is initialised once even when several connections get here together. The
    // highest offset, 65520, plus a full chunk of 65536 still lies within the 131057 bytes.
    static const std::vector<char> aPattern = []
    {
        std::vector<char> a(kGeneratedPeriod + kChunk);
        for (size_t j = 0; j < a.size(); ++j) a[j] = char(GeneratedByte(j));
        return a;
    }();
    for (uint64_t i = iFirst; i < iLast; )
    {
        const size_t n = size_t(std::min<uint64_t>(kChunk, iLast - i));
        // A range starting at 1000 reads from offset 1000. The next chunk begins at 66536, which
        // is offset 1015, so the bytes match GeneratedByte across the seam.
        if (!Write(c, aPattern.data() + i % kGeneratedPeriod, n, f, iSent, oRecord)) return;
        i += n;
    }
}

} // namespace VelmoTest
