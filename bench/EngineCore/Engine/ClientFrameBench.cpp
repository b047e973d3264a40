// The client layer's share of a frame: VLMClient_RunOneFrame of the demo game with one empty user
// AI beside Kernel::RunOneFrame of the same game alone (the baseline; target at most 1.2 times),
// and the start-up: from VLMClient_Init to the first frame that runs the game's AI (target under
// 150 ms). The client frame runs again with 64 known servers of 8 sessions each, all already in step
// between the network manager and the Kernel (the same 1.2 times target). Everything is written below a temporary folder that holds HOME and the XDG folders.
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Network/NetworkManager.h"
#include "tools/lib/DemoPack.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEngine;
namespace fs = std::filesystem;

namespace {

// The temporary home and the pack, made once; removed at exit
struct Home
{
    std::string sRoot, sPack, sWork;
    Home( )
    {
        std::string s = (fs::temp_directory_path() / "velmo-clientbench.XXXXXX").string();
        if (::mkdtemp(s.data()) == nullptr) std::abort();
        sRoot = s;
        for (const char *p : { "home/.local/share", "home/.config", "home/.cache", "work", "packs" }) fs::create_directories(sRoot + "/" + p);
        ::setenv("HOME", (sRoot + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (sRoot + "/home/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (sRoot + "/home/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (sRoot + "/home/.cache").c_str(), 1);
        ::setenv("VLM_GFX_NULL", "1", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Corvane::Tools::DemoPack::Options o;
        o.bEmptyUserModel = true;
        o.sWorkFolder = sRoot + "/authoring";
        o.sOutput = sPack = sRoot + "/packs/Demo.zvk";
        sWork = sRoot + "/work";
        std::string sError;
        if (!Corvane::Tools::DemoPack::Build(o, sError)) { std::fprintf(stderr, "%s\n", sError.c_str()); std::abort(); }
    }
    ~Home( )
    {
        std::error_code e;
        fs::remove_all(sRoot, e);
    }
};

Home &TheHome( )
{
    static Home o;
    return o;
}

// Init, load, and frames until the game's AI has run; the game
Game *StartClient( )
{
    const Home &h = TheHome();
    if (!VLMClient_Init(h.sWork.c_str())) return nullptr;
    VLMClient_SetClientType(1);
    VLMClient_LoadPack(nullptr, h.sPack.c_str(), nullptr);
    for (int i = 0; i < 100; ++i)
    {
        VLMClient_RunOneFrame();
        const ClientEngine *e = ClientEngine::GetInstance();
        if (e && e->pGame && e->pGame->GetCurrentFrame() > 0) return e->pGame;
    }
    return nullptr;
}

void StopClient( )
{
    VLMClient_Stop();
    VLMClient_Shutdown();
}

} // namespace

static void BM_Client_RunOneFrame( benchmark::State &oState )
{
    if (StartClient() == nullptr) { oState.SkipWithError("the game did not start"); StopClient(); return; }
    for (auto _ : oState) benchmark::DoNotOptimize(VLMClient_RunOneFrame());
    oState.SetItemsProcessed(oState.iterations());
    StopClient();
}
BENCHMARK(BM_Client_RunOneFrame);

// 64 servers of 8 sessions in the Kernel's record, taken into the network manager's tables
static void BM_Client_RunOneFrame_KnownServers( benchmark::State &oState )
{
    if (StartClient() == nullptr) { oState.SkipWithError("the game did not start"); StopClient(); return; }
    Kernel::NetworkInfos *pInfos = Kernel::GetInstance()->GetNetworkInfos();
    const ClientEngine *e = ClientEngine::GetInstance();
    if (pInfos == nullptr || e == nullptr || e->pNetworkManager == nullptr) { oState.SkipWithError("no network record"); StopClient(); return; }
    for (uint32_t i = 0; i < 64; ++i)
    {
        const String sName = String("relay") + String(std::to_string(i).c_str()) + ".example.org:7000";
        const uint32_t iID = Corvane::ClientCore::ServerTables::GetKey(sName);
        pInfos->aServers.AddEmpty(iID);
        Kernel::ServerInfos &o = *pInfos->aServers.Get(iID);
        o.sName = sName;
        for (uint32_t j = 0; j < 8; ++j)
        {
            o.aSessions.AddEmpty(j + 1);
            o.aSessions.Get(j + 1)->sName = String("session");
        }
    }
    e->pNetworkManager->BuildHostName();
    for (auto _ : oState) benchmark::DoNotOptimize(VLMClient_RunOneFrame());
    oState.SetItemsProcessed(oState.iterations());
    if (e->pNetworkManager->GetServerTables().aServers.GetCount() != 64) oState.SkipWithError("the servers were not taken");
    StopClient();
}
BENCHMARK(BM_Client_RunOneFrame_KnownServers);

static void BM_Client_Baseline_KernelRunOneFrame( benchmark::State &oState )
{
    if (StartClient() == nullptr) { oState.SkipWithError("the game did not start"); StopClient(); return; }
    Kernel &k = *Kernel::GetInstance();
    for (auto _ : oState) benchmark::DoNotOptimize(k.RunOneFrame());
    oState.SetItemsProcessed(oState.iterations());
    StopClient();
}
BENCHMARK(BM_Client_Baseline_KernelRunOneFrame);

static void BM_Client_InitToFirstAIFrame( benchmark::State &oState )
{
    TheHome();
    for (auto _ : oState)
    {
        const bool bStarted = StartClient() != nullptr;
        oState.PauseTiming();
        StopClient();
        if (!bStarted) { oState.SkipWithError("the game did not start"); break; }
        oState.ResumeTiming();
    }
}
BENCHMARK(BM_Client_InitToFirstAIFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
