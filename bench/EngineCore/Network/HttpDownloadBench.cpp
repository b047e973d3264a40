// 64 MiB from the loopback test server through the HTTP connection manager (Update called in a
// loop as frames would, a data callback consuming every block) beside the baseline of a bare
// blocking recv loop from the same server. Target: the manager at most 3 times the baseline. One run each.
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/net/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
const std::string kRequest = "GET /big HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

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
        p->Start();
    }
    return *p;
}

struct Progress
{
    uint64_t iBytes = 0;
    bool bDone = false;
    bool bFailed = false;
};

int32_t OnData( const uint8_t *, int32_t n, uint32_t, bool bComplete, const String &, void *pArg1, void * )
{
    Progress &o = *static_cast<Progress *>(pArg1);
    if (n < 0) { o.bFailed = o.bDone = true; return 0; }
    o.iBytes += uint64_t(n);
    if (bComplete) o.bDone = true;
    return bComplete ? 0 : 1;
}

void BM_HttpDownload_Manager( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    uint64_t iTotal = 0;
    for (auto _ : s)
    {
        NetworkManager n;
        n.Init(nullptr, nullptr);
        n.SetClientType(1);
        HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
        Progress o;
        h.CreateHTTPGetRequest(OnData, &o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, String(oServer.GetURL("/big").c_str()), String());
        const auto oStart = std::chrono::steady_clock::now();
        while (!o.bDone && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(60)) h.Update();
        if (o.bFailed) s.SkipWithError("transfer failed");
        iTotal += o.iBytes;
    }
    if (iTotal < kBodySize) s.SkipWithError("short transfer");
    s.SetBytesProcessed(int64_t(iTotal));
}

void BM_HttpDownload_Baseline_Recv( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    std::vector<char> aBuffer(1u << 20);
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

} // namespace

BENCHMARK(BM_HttpDownload_Baseline_Recv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpDownload_Manager)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
