// The demo frame: the demo pack (the build's product, made by its tool), run in-process through the exported
// client interface on Mesa llvmpipe (SDL's offscreen driver) for a fixed number of frames, then
// Game::TakeScreenshot into a test save callback, compared with its golden image: the scene and the
// game's HUD, its text drawn with the pack's font. Nothing is forced:
// the player decides what it draws (no shadows on llvmpipe). The scene's terrain is checked as the
// player left it: chunks, streamed node maps, and the grass and trees chosen for drawing.
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include "support/DeterministicFrames.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;

std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + ":" + p); }

// The screenshot the game hands to its save callback
std::vector<uint8_t> aSaved;
bool OnSave( GamePlayer *, const String &, const Buffer &b, void * )
{
    aSaved.assign(b.GetData(), b.GetData() + b.GetDataSize());
    return true;
}

// The frame through Game::TakeScreenshot as a TGA file (rows bottom first, red, green, blue)
GoldenImage::Image Screenshot( )
{
    GoldenImage::Image o;
    // The running game (the kernel makes it current only inside its frame)
    GameFactory *f = Kernel::GetInstance()->pGameFactory;
    Game *g = f && f->GetGameCount() > 0 ? f->GetGameAt(0) : nullptr;
    if (g == nullptr) return o;
    aSaved.clear();
    g->SetPlayerFileSaveCallback(OnSave, nullptr);
    uint32_t w = 0, h = 0, n = 0;
    if (!g->TakeScreenshot(String("demo.tga"), false, 0, 0) ||
        !ImageUtils::ReadHeaderInfosTGA(aSaved.data(), uint32_t(aSaved.size()), w, h, n) || w != kWidth || h != kHeight || n < 3)
        return o;
    std::vector<uint8_t> a(size_t(w) * h * n), aRGBA(size_t(w) * h * 4, 255);
    if (!ImageUtils::DecompressTGA(aSaved.data(), uint32_t(aSaved.size()), w, h, a.data())) return o;
    for (size_t i = 0; i < size_t(w) * h; ++i) std::memcpy(&aRGBA[4 * i], &a[n * i], 3);
    return GoldenImage::FromRGBA(aRGBA.data(), int(w), int(h), true);
}

// One run of the client on the pack: six frames, then the screenshot and what the ground is drawn with
struct DemoRun
{
    std::string         sFrames;
    bool                bOpenGL             = false;
    GoldenImage::Image  oFrame;
    int                 iGroundFiltering    = -1;
    int                 iCheckerMips        = -1;
    // The terrain after the last frame
    uint32_t            iChunks             = 0;
    float               fLoading            = 0.0f;
    uint32_t            iActiveNodes        = 0;
    uint32_t            iNodesWithoutMap    = 0;
    uint32_t            iNodesWithOwnMap    = 0;
    uint32_t            aVisibleAnchors[2]  = { 0, 0 };             // grass, trees
    bool                bLayersResolved     = false;                // the grass texture and the tree model found
    std::string         sStatus;                                    // the HUD's status label
    std::string         sStatusFont;
};

Terrain *DemoTerrain( )
{
    SceneFactory *f = Kernel::GetInstance()->GetSceneFactory();
    for (uint32_t i = 0; f && i < f->GetScenesCount(); ++i)
        if (Terrain *t = f->GetSceneAt(i) ? f->GetSceneAt(i)->GetTerrain() : nullptr) return t;
    return nullptr;
}

void ReadTerrain( Terrain &t, DemoRun &o )
{
    o.iChunks = t.GetChunkCount();
    o.fLoading = t.GetLoadingProgress();
    const TerrainChunkTree &n = *t.GetChunkTree();
    o.iActiveNodes = n.GetActiveNodeCount();
    for (uint32_t i = 0; i < n.GetActiveNodeCount(); ++i)
    {
        o.iNodesWithoutMap += n.GetActiveNodeAlbedoMapAt(i) == nullptr;
        o.iNodesWithOwnMap += n.GetActiveNodeAlbedoMapAt(i) != nullptr && n.GetActiveNodeAlbedoMapAt(i) == n.GetNodeMapAt(n.GetActiveNodeAt(i), 0);
    }
    for (uint32_t l = 0; l < 2 && l < t.GetVegetationLayerCount(); ++l) o.aVisibleAnchors[l] = t.GetVegetationLayerVisibleAnchors(l).GetCount();
    o.bLayersResolved = t.GetVegetationLayerCount() == 2 && t.GetVegetationLayerGrassTextureAt(0) && t.GetVegetationLayerMeshModelAt(1);
}

DemoRun RunDemo( const std::string &sPack, const std::string &sWork )
{
    DemoRun o;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(VLMClient_Init(sWork.c_str()));
    VLMClient_SetClientType(1);
    VLMClient_SetOption(4, kWidth);                                 // a fixed target size, no anti-aliasing
    VLMClient_SetOption(8, kHeight);
    VLMClient_SetOption(256, 0);
    VLMClient_LoadPack(nullptr, sPack.c_str(), nullptr);
    for (int i = 0; i < 6; ++i) o.sFrames += VLMClient_RunOneFrame() ? "1" : "0";
    // The terrain's node maps stream from the pack through the file manager's thread: frames go on
    // (time stands still) until every drawn node has its maps, so that both runs show one picture.
    // However slow the thread on a loaded machine, only a hang ends the wait early.
    Terrain *pTerrain = DemoTerrain();
    const auto oEnd = VelmoTest::HangDeadline();
    while (pTerrain && pTerrain->GetLoadingProgress() < 1.0f && std::chrono::steady_clock::now() < oEnd)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        VLMClient_RunOneFrame();
    }
    if (pTerrain) ReadTerrain(*pTerrain, o);
    GameFactory *f = Kernel::GetInstance()->pGameFactory;
    GamePlayer *u = f && f->GetGameCount() > 0 ? f->GetGameAt(0)->GetDefaultPlayer() : nullptr;
    if (const HUDElement *e = u && u->GetHUDTree() ? u->GetHUDTree()->GetElementFromTag("HUD.status") : nullptr)
    {
        o.sStatus = e->LabelGetText().GetSafeBuffer();
        o.sStatusFont = e->LabelGetFont() ? e->LabelGetFont()->GetName().GetSafeBuffer() : "";
    }
    const GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
    o.bOpenGL = d && d->IsInitialized() && d->GetDriver() == GFXDevice::kDriverOpenGL;
    if (o.bOpenGL) o.oFrame = Screenshot();
    // The ground's checker is drawn with its whole mip chain, blended between levels
    GFXMaterial *pGround = static_cast<GFXMaterial *>(Kernel::GetInstance()->pResourceFactory->GetResource(Resource::kTypeMaterial, String("DemoGround")));
    const GFXTexture *pChecker = pGround ? pGround->GetEffectMap0Texture(0.0f) : nullptr;
    o.iGroundFiltering = pGround ? pGround->GetTextureFilteringMode() : -1;
    o.iCheckerMips = pChecker ? pChecker->GetMipCount() : -1;
    if (pGround) pGround->Release();
    VLMClient_Shutdown();
    ::testing::internal::GetCapturedStdout();
    return o;
}

} // namespace

// Time stands still and the random seeds are fixed (DeterministicFrames): two runs from scratch
// give the same pixels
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

    // The pack the build made with the demo tool (the same builder; built once, not per run)
    const std::string sPack = VELMO_DEMO_PACK;
    ASSERT_TRUE(std::filesystem::is_regular_file(sPack)) << sPack;

    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    DeterministicFrames oFixed;
    DemoRun aRuns[2];
    for (int i = 0; i < 2; ++i)
    {
        oFixed.Restart();
        aRuns[i] = RunDemo(sPack, t.AddFolder("work" + std::to_string(i)));
        if (!aRuns[i].bOpenGL) break;
    }
    Log::SetWarningCallback(nullptr);
    if (!aRuns[0].bOpenGL) VELMO_NEEDS(kMesa, "no OpenGL");

    const DemoRun &r = aRuns[0];
    EXPECT_EQ(r.sFrames, "011111");
    EXPECT_EQ(r.iGroundFiltering, GFXMaterial::kTextureFilteringModeTrilinear);
    EXPECT_EQ(r.iCheckerMips, 7);                                   // 64 x 64 down to 1 x 1
    // The terrain: loaded, every drawn node with a map (some their own, streamed), grass and trees in view
    EXPECT_EQ(r.iChunks, 16u);
    EXPECT_FLOAT_EQ(r.fLoading, 1.0f);
    EXPECT_GT(r.iActiveNodes, 0u);
    EXPECT_EQ(r.iNodesWithoutMap, 0u);
    EXPECT_GT(r.iNodesWithOwnMap, 0u);
    EXPECT_TRUE(r.bLayersResolved);
    EXPECT_GT(r.aVisibleAnchors[0], 0u);
    EXPECT_GT(r.aVisibleAnchors[1], 0u);
    // The HUD: the status the game writes (time stands still: no frame rate yet), in the pack's font
    EXPECT_EQ(r.sStatus, "-- fps   boxes 0   landed 0");
    EXPECT_EQ(r.sStatusFont, "DemoFont");
    ASSERT_EQ(r.oFrame.iWidth, kWidth) << aSaved.size() << " bytes saved";
    EXPECT_TRUE(GoldenImage::MatchesGolden(r.oFrame, "demo_frame"));
    EXPECT_EQ(aRuns[1].sFrames, r.sFrames);
    EXPECT_TRUE(GoldenImage::Identical(r.oFrame, aRuns[1].oFrame));
    for (const std::string &s : aWarnings)
        if (s.find("Extension Not Found") == std::string::npos && s.find("DirectX 9") == std::string::npos
            && s != "1:Unable to handle Joypad : window must be attached first") ADD_FAILURE() << s;     // no input window here
}
