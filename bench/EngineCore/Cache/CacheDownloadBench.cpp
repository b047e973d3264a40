// The download cache end to end. A 64 MiB pack from the loopback test server into its cache file
// (HTTP manager, receive callback, chunks, transfer file, the file manager's frame, the pack's check),
// beside the baseline of the same transfer through the HTTP manager with a callback that writes the
// bytes to a file plainly and makes it durable at the end the same way (fdatasync, close, rename):
// the same work, target at most 1.5 times. The transfer with a callback that discards the bytes is
// the network's share alone (no disk), shown for reference. A streamed entry holding 64 MiB served
// through the open callback in the file manager's stream pieces, beside the baseline of memcpy of
// the same bytes in the same pieces: target at most 2 times. One run each; the main thread waits
// for the HTTP manager's results and the file manager's worker, never spinning.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/net/LoopbackHttpServer.h"
#include "tools/lib/PakWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;

namespace {

constexpr uint64_t kBodySize = 64ull << 20;
constexpr uint32_t kBlockSize = 64u << 10;                     // blocks handed to the streamed entry

// A valid pack of one raw 64 MiB entry: the cache checks a downloaded pack before it reads complete
const std::string &Pack( )
{
    static std::string s;
    if (s.empty())
    {
        std::string sData(kBodySize, '\0');
        for (uint64_t i = 0; i < kBodySize; ++i) sData[i] = char(LoopbackHttpServer::GeneratedByte(i));
        Corvane::Tools::PakWriter w;
        w.Add("data/big.bin", sData, Corvane::Tools::PakWriter::kRaw);
        const std::vector<uint8_t> a = w.Build(Corvane::Tools::PakWriter::Options());
        s.assign(a.begin(), a.end());
    }
    return s;
}

LoopbackHttpServer &Server( )
{
    static LoopbackHttpServer *p = nullptr;
    if (p == nullptr)
    {
        p = new LoopbackHttpServer();
        LoopbackHttpServer::Route o;
        o.sBody = Pack();
        p->SetRoute("/Big.zvk", o);
        p->Start();
    }
    return *p;
}

// A client kernel with its work path in a scratch folder, a network manager and a cache on it
struct Client
{
    Kernel &k = *Kernel::GetInstance();
    std::string sWork;
    std::unique_ptr<NetworkManager> pNetwork;
    std::unique_ptr<CacheManager> pCache;
    bool bReady = false;
    Client( )
    {
        sWork = (std::filesystem::temp_directory_path() / "velmo_cache_download_bench").string();
        std::error_code ec;
        std::filesystem::remove_all(sWork, ec);
        std::filesystem::create_directories(sWork, ec);
        bReady = k.Init(Kernel::kModeClient) && k.pFileManager != nullptr;
        k.SetWorkPath(String(sWork.c_str()));
        pNetwork = std::make_unique<NetworkManager>();
        pNetwork->Init(nullptr, nullptr);
        pNetwork->SetClientType(1);
        pCache = std::make_unique<CacheManager>();
        pCache->Init(&k, pNetwork.get());
        pCache->SetCacheFolder(String());
    }
    ~Client( )
    {
        pCache.reset();
        pNetwork.reset();
        k.Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(sWork, ec);
    }
    // The stream pieces a reader asks for: the file manager's stream size
    uint32_t PieceSize( ) const             { return k.pFileManager ? k.pFileManager->GetMaxStreamSize() : 0x400000; }
};

struct Discarded
{
    uint64_t iBytes = 0;
    bool bDone = false;
};

int32_t Discard( const uint8_t *, int32_t n, uint32_t, bool bComplete, const String &, void *pArg, void * )
{
    Discarded &o = *static_cast<Discarded *>(pArg);
    if (n > 0) o.iBytes += uint64_t(n);
    if (n < 0 || bComplete) o.bDone = true;
    return bComplete ? 0 : 1;
}

void BM_CacheDownload_Baseline_Discard64MiB( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    for (auto _ : s)
    {
        NetworkManager n;
        n.Init(nullptr, nullptr);
        n.SetClientType(1);
        HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
        Discarded o;
        h.CreateHTTPGetRequest(Discard, &o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               String(oServer.GetURL("/Big.zvk").c_str()), String());
        const auto oStart = std::chrono::steady_clock::now();
        while (!o.bDone && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(60))
        {
            h.Update();
            if (!o.bDone) h.WaitForResults(1);
        }
        if (!o.bDone || o.iBytes != Pack().size()) s.SkipWithError("transfer did not end whole");
    }
    s.SetBytesProcessed(int64_t(s.iterations() * Pack().size()));
}

// The same transfer with a callback that writes every block to a file plainly, and makes it durable
// at the end as the cache does (fdatasync, close, rename over the file)
struct Written
{
    int iFile = -1;
    uint64_t iBytes = 0;
    bool bDone = false;
    bool bFailed = false;
};

int32_t WriteOut( const uint8_t *p, int32_t n, uint32_t, bool bComplete, const String &, void *pArg, void * )
{
    Written &o = *static_cast<Written *>(pArg);
    if (n < 0) { o.bFailed = o.bDone = true; return 0; }
    if (n > 0 && p && write(o.iFile, p, size_t(n)) != ssize_t(n)) o.bFailed = true;
    if (n > 0) o.iBytes += uint64_t(n);
    if (bComplete) o.bDone = true;
    return bComplete ? 0 : 1;
}

void BM_CacheDownload_Baseline_WriteFile64MiB( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    const std::string sFolder = (std::filesystem::temp_directory_path() / "velmo_cache_download_baseline").string();
    std::error_code ec;
    std::filesystem::create_directories(sFolder, ec);
    const std::string sPath = sFolder + "/Big.bin", sPart = sPath + ".part";
    for (auto _ : s)
    {
        NetworkManager n;
        n.Init(nullptr, nullptr);
        n.SetClientType(1);
        HTTPConnectionManager &h = *n.GetHTTPConnectionManager();
        Written o;
        o.iFile = open(sPart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        h.CreateHTTPGetRequest(WriteOut, &o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               String(oServer.GetURL("/Big.zvk").c_str()), String());
        const auto oStart = std::chrono::steady_clock::now();
        while (!o.bDone && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(60))
        {
            h.Update();
            if (!o.bDone) h.WaitForResults(1);
        }
        const bool bSynced = o.iFile >= 0 && fdatasync(o.iFile) == 0;
        if (o.iFile >= 0) close(o.iFile);
        const bool bRenamed = rename(sPart.c_str(), sPath.c_str()) == 0;
        if (!o.bDone || o.bFailed || !bSynced || !bRenamed || o.iBytes != Pack().size()
            || std::filesystem::file_size(sPath, ec) != Pack().size())
            s.SkipWithError("transfer did not end whole");
    }
    std::filesystem::remove_all(sFolder, ec);
    s.SetBytesProcessed(int64_t(s.iterations() * Pack().size()));
}

void BM_CacheDownload_Pack64MiB( benchmark::State &s )
{
    LoopbackHttpServer &oServer = Server();
    for (auto _ : s)
    {
        s.PauseTiming();
        auto pClient = std::make_unique<Client>();          // made and destroyed outside the clock
        Client &c = *pClient;
        if (!c.bReady) { s.SkipWithError("no kernel"); break; }
        const String sName("Big.zvk");
        s.ResumeTiming();
        c.pCache->AddFile(sName, String(oServer.GetURL("/Big.zvk").c_str()), String(), String(), false, false);
        float f = 0.0f;
        const auto oStart = std::chrono::steady_clock::now();
        while (f != 1.0f && f != -2.0f && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(60))
        {
            c.pNetwork->GetHTTPConnectionManager()->Update();
            c.k.pFileManager->Update();
            f = c.pCache->GetFileStatus(sName, false);
            if (f != 1.0f && f != -2.0f) c.pNetwork->GetHTTPConnectionManager()->WaitForResults(1);
        }
        const String sLocal = c.pCache->BuildLocalFileName(sName);
        while (c.k.pFileManager->IsFileWriting(sLocal) && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(60))
        {
            c.k.pFileManager->Update();
            if (c.k.pFileManager->IsFileWriting(sLocal)) c.k.pFileManager->WaitForProgress(10);
        }
        s.PauseTiming();
        std::error_code ec;
        std::string sPath(sLocal.GetSafeBuffer());
        for (char &ch : sPath) if (ch == '\\') ch = '/';
        const bool bWhole = f == 1.0f && std::filesystem::file_size(sPath, ec) == Pack().size() + c.pCache->GetFileDataOffset(sName);
        pClient.reset();
        s.ResumeTiming();
        if (!bWhole)
        {
            s.SkipWithError("download incomplete");
            break;
        }
    }
    s.SetBytesProcessed(int64_t(s.iterations() * Pack().size()));
}

void BM_CacheDownload_Baseline_Memcpy64MiB( benchmark::State &s )
{
    std::vector<uint8_t> aSource(kBodySize);
    for (uint64_t i = 0; i < kBodySize; ++i) aSource[i] = LoopbackHttpServer::GeneratedByte(i);
    uint32_t iPiece = 0;
    {
        Client c;
        iPiece = c.PieceSize();
    }
    std::vector<uint8_t> aPiece(iPiece);
    for (auto _ : s)
    {
        for (uint64_t i = 0; i < kBodySize; i += iPiece)
        {
            const uint64_t n = kBodySize - i < iPiece ? kBodySize - i : iPiece;
            std::memcpy(aPiece.data(), aSource.data() + i, n);
            benchmark::DoNotOptimize(aPiece.data());
        }
    }
    s.SetBytesProcessed(int64_t(s.iterations() * kBodySize));
}

void BM_CacheDownload_StreamServe64MiB( benchmark::State &s )
{
    std::vector<uint8_t> aBlock(kBlockSize);
    for (auto _ : s)
    {
        s.PauseTiming();
        auto pClient = std::make_unique<Client>();          // made and destroyed outside the clock
        Client &c = *pClient;
        if (!c.bReady) { s.SkipWithError("no kernel"); break; }
        const String sName("movies/Big.ogv");
        CacheFileEntry *e = c.pCache->CreateEntry(sName);
        if (e == nullptr) { s.SkipWithError("no entry"); break; }
        e->iKind = CacheFileEntry::kKindStream;
        e->iReceived = 0;
        for (uint64_t i = 0; i < kBodySize; i += kBlockSize)
        {
            for (uint32_t j = 0; j < kBlockSize; ++j) aBlock[j] = LoopbackHttpServer::GeneratedByte(i + j);
            CacheManager::ReceiveFileCallback(aBlock.data(), int32_t(kBlockSize), uint32_t(kBodySize), i + kBlockSize >= kBodySize,
                                              String(), e, c.pCache.get());
        }
        // The reader's stream buffer exists already, as a file's does (and so does the baseline's)
        Buffer oStream;
        oStream.Reserve(c.PieceSize());
        oStream.AddData(c.PieceSize(), nullptr);
        std::memset(oStream.GetData(), 0, oStream.GetDataSize());
        uint64_t iServed = 0;
        s.ResumeTiming();
        for (int i = 0; i < 100000 && iServed < kBodySize; ++i)
        {
            String sPath(sName);
            float fProgress = 0.0f;
            uint32_t iOffset = 0, iTotal = 0;
            oStream.Empty(false);
            if (!CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iTotal, c.pCache.get())) break;
            iServed += oStream.GetDataSize();
            benchmark::DoNotOptimize(oStream.GetData());
        }
        s.PauseTiming();
        if (iServed != kBodySize) s.SkipWithError("stream incomplete");
        pClient.reset();
        s.ResumeTiming();
    }
    s.SetBytesProcessed(int64_t(s.iterations() * kBodySize));
}

} // namespace

BENCHMARK(BM_CacheDownload_Baseline_Discard64MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheDownload_Baseline_WriteFile64MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheDownload_Pack64MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheDownload_Baseline_Memcpy64MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheDownload_StreamServe64MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
