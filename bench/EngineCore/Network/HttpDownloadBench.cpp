// HTTP transfers from the loopback test server through the HTTP connection manager, as a player
// runs them: Update once per frame, the main thread waiting for the manager's results between
// frames (never spinning), a data callback taking every block. Beside each, the baseline of a bare
// blocking client from the same server in the same process: connect, send the request, recv until
// the close. Rows: a 64 MiB download (target: the manager at most 1.3 times the baseline) and a
// small request's round trip (at most 1.2 times). Each checks its byte count and bytes against the
// baseline's. Run the program several times to interleave the two; one run each.
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/net/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::LoopbackListener;

namespace {

constexpr uint64_t kBodySize = 64ull << 20;
constexpr uint64_t kSmallSize = 200;
constexpr int kRoundTrips = 200;                                // small requests per timed run

LoopbackHttpServer &Server( )
{
    static LoopbackHttpServer *p = nullptr;
    if (p == nullptr)
    {
        p = new LoopbackHttpServer();
        LoopbackHttpServer::Route o;
        o.iGeneratedSize = kBodySize;
        o.bValidators = false;
        p->SetRoute("/big", o);
        o.iGeneratedSize = kSmallSize;
        p->SetRoute("/small", o);
        p->Start();
    }
    return *p;
}

// What a transfer gave: its byte count and a position-weighted sum of every 509th byte (a byte
// out of place or missing changes it; cheap beside the transfer itself)
struct Progress
{
    static constexpr uint64_t kStride = 509;
    uint64_t iBytes = 0;
    uint64_t iSum = 0;
    bool bDone = false;
    bool bFailed = false;
    void Add( const uint8_t *p, size_t n )
    {
        uint64_t i = (kStride - iBytes % kStride) % kStride;
        for (; i < n; i += kStride) iSum += uint64_t(p[i]) * ((iBytes + i) / kStride + 1);
        iBytes += n;
    }
};

uint64_t ExpectedSum( uint64_t n )
{
    Progress o;
    std::vector<uint8_t> a(1u << 20);
    for (uint64_t i = 0; i < n; )
    {
        const size_t k = size_t(n - i < a.size() ? n - i : a.size());
        for (size_t j = 0; j < k; ++j) a[j] = LoopbackHttpServer::GeneratedByte(i + j);
        o.Add(a.data(), k);
        i += k;
    }
    return o.iSum;
}

int32_t OnData( const uint8_t *p, int32_t n, uint32_t, bool bComplete, const String &, void *pArg1, void * )
{
    Progress &o = *static_cast<Progress *>(pArg1);
    if (n < 0) { o.bFailed = o.bDone = true; return 0; }
    if (p && n > 0) o.Add(p, size_t(n));
    if (bComplete) o.bDone = true;
    return bComplete ? 0 : 1;
}

// One transfer through the manager, frames waiting on its results
void RunManager( HTTPConnectionManager &h, const std::string &sURL, Progress &o )
{
    h.CreateHTTPGetRequest(OnData, &o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String(sURL.c_str()), String());
    const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;)
    {
        h.Update();
        if ((o.bDone && h.GetOccupiedChannelCount() == 0) || std::chrono::steady_clock::now() > oEnd) break;
        if (!o.bDone) h.WaitForResults(50);
    }
}

// One transfer through a bare blocking socket: the head is dropped, the body counted
void RunBaseline( uint16_t iPort, const std::string &sPath, Progress &o, std::vector<char> &aBuffer )
{
    const std::string sRequest = "GET " + sPath + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    const int iSocket = LoopbackListener::ConnectTo(iPort, 5000);
    if (iSocket < 0 || send(iSocket, sRequest.data(), sRequest.size(), MSG_NOSIGNAL) != ssize_t(sRequest.size()))
    {
        o.bFailed = true;
        if (iSocket >= 0) close(iSocket);
        return;
    }
    std::string sHead;
    bool bBody = false;
    for (;;)
    {
        const ssize_t iRead = recv(iSocket, aBuffer.data(), aBuffer.size(), 0);
        if (iRead <= 0) break;
        const uint8_t *p = reinterpret_cast<const uint8_t *>(aBuffer.data());
        size_t n = size_t(iRead);
        if (!bBody)
        {
            sHead.append(aBuffer.data(), n);
            const size_t iEnd = sHead.find("\r\n\r\n");
            if (iEnd == std::string::npos) continue;
            bBody = true;
            const size_t iTaken = sHead.size() - size_t(iRead);        // head bytes before this read
            p += iEnd + 4 - iTaken;
            n -= iEnd + 4 - iTaken;
        }
        o.Add(p, n);
    }
    o.bDone = true;
    close(iSocket);
}

void Check( benchmark::State &s, const Progress &o, uint64_t iSize, uint64_t iSum )
{
    if (o.bFailed || o.iBytes != iSize || o.iSum != iSum) s.SkipWithError("wrong bytes");
}

void BM_HttpDownload_Baseline_Recv( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    static const uint64_t iSum = ExpectedSum(kBodySize);
    std::vector<char> aBuffer(1u << 20);
    for (auto _ : s)
    {
        Progress o;
        RunBaseline(oServer.GetPort(), "/big", o, aBuffer);
        Check(s, o, kBodySize, iSum);
    }
    s.SetBytesProcessed(int64_t(s.iterations() * kBodySize));
}

void BM_HttpDownload_Manager( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    static const uint64_t iSum = ExpectedSum(kBodySize);
    for (auto _ : s)
    {
        NetworkManager n;
        n.Init(nullptr, nullptr);
        n.SetClientType(1);
        Progress o;
        RunManager(*n.GetHTTPConnectionManager(), oServer.GetURL("/big"), o);
        Check(s, o, kBodySize, iSum);
    }
    s.SetBytesProcessed(int64_t(s.iterations() * kBodySize));
}

void BM_HttpRoundTrip_Baseline_Recv( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    static const uint64_t iSum = ExpectedSum(kSmallSize);
    std::vector<char> aBuffer(1u << 16);
    for (auto _ : s)
    {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            Progress o;
            RunBaseline(oServer.GetPort(), "/small", o, aBuffer);
            Check(s, o, kSmallSize, iSum);
        }
    }
    s.SetItemsProcessed(int64_t(s.iterations() * kRoundTrips));
}

void BM_HttpRoundTrip_Manager( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    static const uint64_t iSum = ExpectedSum(kSmallSize);
    NetworkManager n;
    n.Init(nullptr, nullptr);
    n.SetClientType(1);
    const std::string sURL = oServer.GetURL("/small");
    for (auto _ : s)
    {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            Progress o;
            RunManager(*n.GetHTTPConnectionManager(), sURL, o);
            Check(s, o, kSmallSize, iSum);
        }
    }
    s.SetItemsProcessed(int64_t(s.iterations() * kRoundTrips));
}

} // namespace

BENCHMARK(BM_HttpDownload_Baseline_Recv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpDownload_Manager)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpRoundTrip_Baseline_Recv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpRoundTrip_Manager)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
