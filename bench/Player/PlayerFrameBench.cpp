// Whole frames of the player on the demo pack, headless as the first command plays it: the window
// system's offscreen driver, OpenGL on Mesa (llvmpipe), the player's window and frame loop. Each
// iteration is one pass of the loop (messages, the client frame, the swap); no glFinish of its
// own, so what the swap leaves queued shows. Reported: the frame time and the growth of resident
// memory per frame after 100 warm-up frames (target 0). Baseline: the same frames on the null
// device (VLM_GFX_NULL=1), which draws nothing.
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "Platform/VideoSubsystem.h"
#include "Player/PlayerWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::Player;
namespace fs = std::filesystem;

namespace {

constexpr int kWarmUpFrames = 100;

// A temporary home for the player's folders, made once; removed at exit
struct Home
{
    std::string sRoot, sWork;
    Home( )
    {
        std::string s = (fs::temp_directory_path() / "velmo-playerbench.XXXXXX").string();
        if (::mkdtemp(s.data()) == nullptr) std::abort();
        sRoot = s;
        for (const char *p : { "home/.local/share", "home/.config", "home/.cache", "work" }) fs::create_directories(sRoot + "/" + p);
        ::setenv("HOME", (sRoot + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (sRoot + "/home/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (sRoot + "/home/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (sRoot + "/home/.cache").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        sWork = sRoot + "/work";
    }
    ~Home( )
    {
        std::error_code e;
        fs::remove_all(sRoot, e);
    }
};

// Resident memory of the process in bytes
double ResidentBytes( )
{
    long iPages = 0, iResident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    const bool bRead = std::fscanf(f, "%ld %ld", &iPages, &iResident) == 2;
    std::fclose(f);
    return bRead ? double(iResident) * double(::sysconf(_SC_PAGESIZE)) : 0;
}

// The player's start on the demo (windowed 640 by 480), its frames, and its end
void RunPlayerFrames( benchmark::State &oState, bool bNullDevice )
{
    static Home oHome;
    if (bNullDevice) ::setenv("VLM_GFX_NULL", "1", 1);
    else ::unsetenv("VLM_GFX_NULL");
    VideoSubsystem::Scope oVideo;
    const bool bStarted = VLMClient_Init(oHome.sWork.c_str()) && CreatePlayerWindow(nullptr, 640, 480, "Demo", true);
    if (bStarted)
    {
        VLMClient_SetClientType(1);
        VLMClient_LoadPack(nullptr, VELMO_DEMO_PACK, nullptr);
        VLMClient_SetFullscreen(false);
        for (int i = 0; i < kWarmUpFrames && !GetPlayerShellState().bClosed; ++i) RunPlayerFramePass();
    }
    const GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    const bool bOpenGL = d && d->IsInitialized() && d->GetDriver() == GFXDevice::kDriverOpenGL;
    if (!bStarted || GetPlayerShellState().bClosed) oState.SkipWithError("the player did not start the demo");
    else if (bOpenGL == bNullDevice) oState.SkipWithError(bNullDevice ? "the null device was not used" : "OpenGL did not start");
    else
    {
        const double fBefore = ResidentBytes();
        for (auto _ : oState) RunPlayerFramePass();
        const double fGrowth = (ResidentBytes() - fBefore) / double(oState.iterations());
        oState.counters["rss_growth_per_frame"] = benchmark::Counter(fGrowth, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        oState.counters["rss"] = benchmark::Counter(ResidentBytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
        oState.SetItemsProcessed(oState.iterations());
    }
    VLMClient_Shutdown();
    DestroyPlayerWindow();
}

} // namespace

static void BM_PlayerFrame_OpenGLOffscreen( benchmark::State &oState )
{
    RunPlayerFrames(oState, false);
}
BENCHMARK(BM_PlayerFrame_OpenGLOffscreen)->Unit(benchmark::kMillisecond)->Iterations(500);

static void BM_PlayerFrame_Baseline_NullDevice( benchmark::State &oState )
{
    RunPlayerFrames(oState, true);
}
BENCHMARK(BM_PlayerFrame_Baseline_NullDevice)->Unit(benchmark::kMillisecond)->Iterations(500);
