// 64 MiB from the loopback test server read through HTTPRequest::ReceiveData into a 1 MiB buffer
// emptied after each read (as a transfer's receive step does), over plain TCP and over TLS, beside
// the baselines of a bare blocking recv loop and a bare blocking SSL_read loop (OpenSSL on its own
// socket, the same trust) from the same servers. Targets: TLS at most 2 times the plain read, the
// plain read at most 1.2 times the baseline; the TLS baseline shows what decryption alone costs. One run each, on a connection made
// after a first one (the trust store is read once per process, not per transfer).
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/net/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::LoopbackListener;
using VelmoTest::TestCertificates;

namespace {

constexpr uint64_t kBodySize = 64ull << 20;
constexpr uint32_t kBufferSize = 1u << 20;
const std::string kRequest = "GET /big HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kSmallRequest = "GET /small HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

LoopbackHttpServer &Server( LoopbackHttpServer::TLSMode eMode )
{
    static LoopbackHttpServer *aServers[2] = { };
    LoopbackHttpServer *&p = aServers[eMode == LoopbackHttpServer::kPlain ? 0 : 1];
    if (p == nullptr)
    {
        p = new LoopbackHttpServer(eMode);
        LoopbackHttpServer::Route o;
        o.iGeneratedSize = kBodySize;
        o.bValidators = false;
        p->SetRoute("/big", o);
        o.iGeneratedSize = 64;
        p->SetRoute("/small", o);
        p->Start();
    }
    return *p;
}

// One request through HTTPRequest and every byte of its answer, each read into the buffer and
// dropped; -1 when it could not be sent. Records OpenSSL holds whole are read without the socket;
// a readable socket that gives nothing has closed.
int64_t Fetch( NetworkManager &n, uint16_t iPort, bool bSecure, const std::string &sRequest )
{
    HTTPRequest r(&n);
    r.SetHost(String("127.0.0.1"), iPort, bSecure);
    if (!r.Connect() || r.SendData(sRequest.data(), sRequest.size()) != ssize_t(sRequest.size())) return -1;
    Buffer o;
    o.Reserve(kBufferSize);
    int64_t iTotal = 0;
    for (;;)
    {
        const bool bHeld = r.HasBufferedData();
        pollfd oPoll = { r.GetSocket(), POLLIN, 0 };
        if (!bHeld && poll(&oPoll, 1, 5000) <= 0) break;
        const ssize_t iRead = r.ReceiveData(o, kBufferSize);
        if (iRead < 0 || (iRead == 0 && !bHeld)) break;
        iTotal += iRead;
        o.SetDataSize(0);
    }
    return iTotal;
}

void ReadThroughRequest( benchmark::State &s, LoopbackHttpServer::TLSMode eMode )
{
    LoopbackHttpServer &oServer = Server(eMode);
    const bool bSecure = eMode != LoopbackHttpServer::kPlain;
    NetworkManager n;
    n.SetTrustFile(String(TestCertificates::Get().GetAuthorityFile().c_str()));
    // One small exchange before the clock: the process reads its trust store (the system's bundle
    // and the trust file) once, at its first TLS connection, and every later one shares it
    if (Fetch(n, oServer.GetPort(), bSecure, kSmallRequest) <= 0) s.SkipWithError("no connection");
    uint64_t iTotal = 0;
    for (auto _ : s)
    {
        const int64_t iRead = Fetch(n, oServer.GetPort(), bSecure, kRequest);
        if (iRead < 0)
        {
            s.SkipWithError("no connection");
            break;
        }
        iTotal += uint64_t(iRead);
    }
    if (iTotal < kBodySize) s.SkipWithError("short read");
    s.SetBytesProcessed(int64_t(iTotal));
}

void BM_HttpSocket_Plain( benchmark::State &s ) { ReadThroughRequest(s, LoopbackHttpServer::kPlain); }
void BM_HttpSocket_TLS( benchmark::State &s ) { ReadThroughRequest(s, LoopbackHttpServer::kTLS); }

void BM_HttpSocket_Baseline_Recv( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server(LoopbackHttpServer::kPlain);
    std::vector<char> aBuffer(kBufferSize);
    uint64_t iTotal = 0;
    for (auto _ : s)
    {
        const int iSocket = LoopbackListener::ConnectTo(oServer.GetPort(), 5000);
        if (iSocket < 0 || send(iSocket, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != ssize_t(kRequest.size()))
        {
            s.SkipWithError("no connection");
            break;
        }
        for (;;)
        {
            const ssize_t iRead = recv(iSocket, aBuffer.data(), aBuffer.size(), 0);
            if (iRead <= 0) break;
            iTotal += uint64_t(iRead);
        }
        close(iSocket);
    }
    if (iTotal < kBodySize) s.SkipWithError("short read");
    s.SetBytesProcessed(int64_t(iTotal));
}

void BM_HttpSocket_Baseline_TLSRead( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server(LoopbackHttpServer::kTLS);
    SSL_CTX *pContext = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(pContext, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_load_verify_locations(pContext, TestCertificates::Get().GetAuthorityFile().c_str(), nullptr);
    SSL_CTX_set_read_ahead(pContext, 1);
    std::vector<char> aBuffer(kBufferSize);
    uint64_t iTotal = 0;
    for (auto _ : s)
    {
        const int iSocket = LoopbackListener::ConnectTo(oServer.GetPort(), 5000);
        SSL *pSession = iSocket >= 0 ? SSL_new(pContext) : nullptr;
        if (pSession == nullptr || SSL_set_fd(pSession, iSocket) != 1 || SSL_connect(pSession) != 1
            || SSL_write(pSession, kRequest.data(), int(kRequest.size())) != int(kRequest.size()))
        {
            s.SkipWithError("no connection");
            if (pSession) SSL_free(pSession);
            if (iSocket >= 0) close(iSocket);
            break;
        }
        for (;;)
        {
            const int iRead = SSL_read(pSession, aBuffer.data(), int(aBuffer.size()));
            if (iRead <= 0) break;
            iTotal += uint64_t(iRead);
        }
        SSL_free(pSession);
        close(iSocket);
    }
    SSL_CTX_free(pContext);
    if (iTotal < kBodySize) s.SkipWithError("short read");
    s.SetBytesProcessed(int64_t(iTotal));
}

} // namespace

BENCHMARK(BM_HttpSocket_Baseline_TLSRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpSocket_Baseline_Recv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpSocket_Plain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpSocket_TLS)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
