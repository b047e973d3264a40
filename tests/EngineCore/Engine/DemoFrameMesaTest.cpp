// The demo frame: the demo pack, built as its tool builds it, run in-process through the exported
// client interface on Mesa llvmpipe (SDL's offscreen driver) for a fixed number of frames, the
// frame then read back and compared with its golden image. Nothing is forced: the player decides
// what it draws (no shadows on llvmpipe).
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "tools/lib/DemoPack.h"

#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::DemoPack;
using VelmoTest::TempTree;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;

std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + ":" + p); }

// The frame of the client's main render target (rows bottom-up, flipped once)
GoldenImage::Image ReadMainTarget( )
{
    GoldenImage::Image o;
    GFXRenderTarget *t = Kernel::GetInstance()->pMainRenderTarget;
    GFXPixelBuffer *p = nullptr;
    if (t == nullptr || !GFXPixelBuffer::Create(uint32_t(kWidth) * kHeight, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p)) return o;
    if (GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*t, p, 0, 0, kWidth, kHeight) &&
        p->Lock(GFXPixelBuffer::kLockModeRead, 0, uint32_t(kWidth) * kHeight))
    {
        o = GoldenImage::FromRGBA(p->GetLockedData(0), kWidth, kHeight, true);
        p->Unlock();
    }
    p->Release();
    return o;
}

} // namespace

TEST(DemoFrameMesaTest, TheDemoSceneMatchesItsGoldenFrame)
{
    KeepGLDriverLoaded();
    TempTree t;
    ScopedEnv oHome("HOME", t.AddFolder("home").c_str());
    ScopedEnv oData("XDG_DATA_HOME", t.AddFolder("home/.local/share").c_str());
    ScopedEnv oConfig("XDG_CONFIG_HOME", t.AddFolder("home/.config").c_str());
    ScopedEnv oCache("XDG_CACHE_HOME", t.AddFolder("home/.cache").c_str());
    ScopedEnv oVideo("SDL_VIDEODRIVER", "offscreen");
    ScopedEnv oThreads("LP_NUM_THREADS", "1");
    ::unsetenv("VLM_GFX_NULL");

    DemoPack::Options o;
    o.sSources = VELMO_DEMO_SOURCES;
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.AddFolder("packs") + "/Demo.zvk";
    std::string sError;
    ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;

    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    VLMClient_SetClientType(1);
    VLMClient_SetOption(4, kWidth);                                 // a fixed target size, no anti-aliasing
    VLMClient_SetOption(8, kHeight);
    VLMClient_SetOption(256, 0);
    VLMClient_LoadPack(nullptr, o.sOutput.c_str(), nullptr);
    std::string sFrames;
    for (int i = 0; i < 6; ++i) sFrames += VLMClient_RunOneFrame() ? "1" : "0";
    const GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    const bool bOpenGL = d && d->IsInitialized() && d->GetDriver() == GFXDevice::kDriverOpenGL;
    const GoldenImage::Image a = bOpenGL ? ReadMainTarget() : GoldenImage::Image();
    VLMClient_Shutdown();
    ::testing::internal::GetCapturedStdout();
    Log::SetWarningCallback(nullptr);

    EXPECT_EQ(sFrames, "011111");
    ASSERT_TRUE(bOpenGL);
    ASSERT_EQ(a.iWidth, kWidth);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "demo_frame"));
    for (const std::string &s : aWarnings)
        if (s.find("Extension Not Found") == std::string::npos && s.find("DirectX 9") == std::string::npos) ADD_FAILURE() << s;
}
