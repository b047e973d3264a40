// The kernel's frame over several games and its render on the null device: viewport rotation,
// display binding, the drawing options, the render guard and the context-loss lists.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// What the display-bind hook sees: called per user before its viewport is set, so each call shows
// the main target's viewport as the previous user left it.
struct Binding
{
    // One entry per hook call, in drawing order; aViewports runs in parallel with it.
    std::vector<uint8_t>        aDisplays;
    std::vector<GFXViewport>    aViewports;
    int                         iRefuse = -1;       // the display answered false
    bool                        bThrow  = false;
    // The hook is a plain function pointer, so the test's record arrives through the data pointer
    // given at registration.
    static bool Hook( uint8_t iDisplay, void *pData )
    {
        Binding &b = *static_cast<Binding *>(pData);
        // Throws before anything is recorded, which stands in for a failure in the middle of a
        // render.
        if (b.bThrow) throw std::runtime_error("driver");
        b.aDisplays.push_back(iDisplay);
        // Stores a copy of the viewport, since the target's own one changes with the next user.
        b.aViewports.push_back(*Kernel::GetInstance()->pMainRenderTarget->GetViewport());
        // Displays run from 0 to 255, so the default of -1 refuses none of them.
        return int(iDisplay) != b.iRefuse;
    }
};

// The kernel is a single shared instance, so each test starts it and shuts it down again. Tests
// that draw also call InitDevice; without it there is no main render target.
class KernelFrameTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The log settings are global too. The output file is remembered here and put back at the
        // very end.
        pSavedOutput = Log::pOutputFile;
        Log::Enable(true);
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        // The hook data points to a local of the test body, which no longer exists at this point.
        // The kernel must forget it before anything else runs.
        k.SetDisplayBindCallback(nullptr, nullptr);
        // Games are released while the kernel that made them is still up, hence before Shutdown.
        for (Game *g : aGames) g->Release();
        k.Shutdown();
        Log::SetOutputFile(pSavedOutput);
    }
    void InitDevice( )
    {
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true));
        GFXRenderTarget *pTarget = k.pGFXDevice->GetDefaultRenderTarget();
        ASSERT_NE(pTarget, nullptr);
        // The pointer stored in the kernel gets a reference of its own, apart from the one the
        // device has.
        pTarget->AddRef();
        k.pMainRenderTarget = pTarget;
    }
    // Creates a game, notes it for release in TearDown and starts it. The test must not release it
    // as well.
    Game *RunningGame( )
    {
        Game *g = k.pGameFactory->CreateEmptyGame();
        aGames.push_back(g);
        EXPECT_TRUE(g->Run());
        return g;
    }

    Kernel &k = *Kernel::GetInstance();
    std::vector<Game *> aGames;
    FILE       *pSavedOutput    = nullptr;
};

TEST_F(KernelFrameTest, FrameOverSeveralGames)
{
    // With no game at all the frame still succeeds.
    EXPECT_TRUE(k.RunOneFrame());                   // no game: nothing drawn
    Game *a = RunningGame();
    Game *b = RunningGame();
    Game *c = RunningGame();
    Game *d = k.pGameFactory->CreateEmptyGame();    // never run
    aGames.push_back(d);
    // The paused game stays in the list, so the loop has to pass over it and still reach the one
    // behind it.
    b->Pause();
    EXPECT_TRUE(k.RunOneFrame());                   // no render target: games run, nothing drawn
    EXPECT_TRUE(k.RunOneFrame());
    // Two of the three frames so far ran with games, so the running ones stand at 2, and the
    // paused and the unstarted one at 0.
    EXPECT_EQ(a->GetCurrentFrame(), 2u);
    EXPECT_EQ(b->GetCurrentFrame(), 0u);
    EXPECT_EQ(c->GetCurrentFrame(), 2u);
    EXPECT_EQ(d->GetCurrentFrame(), 0u);
    // The current game is set back after the frame, and the count of 1 below shows that the loop
    // keeps no reference.
    EXPECT_EQ(k.GetCurrentGame(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1u);
    ASSERT_FALSE(aWarnings.empty());
    EXPECT_EQ(aWarnings.back(), "Kernel::Render ( ) failed : main render target not set");

    k.pGameFactory->PauseAllGames();
    EXPECT_TRUE(a->IsPaused());
    k.pGameFactory->ResumeAllGames();
    EXPECT_TRUE(b->IsRunning());
    EXPECT_TRUE(d->IsRunning());                    // resume runs a stopped game

    k.SetWillShutdown();
    EXPECT_FALSE(k.RunOneFrame());
    // The second call shows that the answer stays false and does not fall back to normal frames.
    EXPECT_FALSE(k.RunOneFrame());
    EXPECT_TRUE(a->IsRunning());                    // stopped while shutting down: flags stay
    EXPECT_EQ(a->GetCurrentFrame(), 2u);
}

TEST_F(KernelFrameTest, NotInitialisedDoesNothing)
{
    // TearDown calls Shutdown again after this, so a repeated shutdown must be harmless.
    k.Shutdown();
    EXPECT_FALSE(k.RunOneFrame());
    k.Render(false);
    EXPECT_FALSE(k.GetLastRenderingError());
}

TEST_F(KernelFrameTest, ViewportRotationTable)
{
    InitDevice();
    // Each row gives the viewport expected for the input x 0.1, y 0.2, width 0.3, height 0.4.
    // Rotation 1 swaps the sizes and takes x = 1 - 0.2 - 0.4 = 0.4 and y = 0.1. Rotation 2 mirrors
    // both axes: x = 1 - 0.1 - 0.3 = 0.6 and y = 1 - 0.2 - 0.4 = 0.4. Rotation 3 takes x = 0.2 and
    // y = 1 - 0.1 - 0.3 = 0.6.
    struct Case { uint32_t iRotation; GFXViewport v; };
    const Case aCases[] = {
        { 0, GFXViewport(0.1f, 0.2f, 0.3f, 0.4f) },
        { 1, GFXViewport(0.4f, 0.1f, 0.4f, 0.3f) },
        { 2, GFXViewport(0.6f, 0.4f, 0.3f, 0.4f) },
        { 3, GFXViewport(0.2f, 0.6f, 0.4f, 0.3f) },
        { 7, GFXViewport(0.0f, 0.0f, 1.0f, 1.0f) },     // unknown: the target's viewport stays
    };
    Game *g = RunningGame();
    GamePlayer *p0 = g->GetDefaultPlayer();
    GamePlayer *p1 = g->CreatePlayer(1, 0, 0);
    const GFXViewport v(0.1f, 0.2f, 0.3f, 0.4f);
    p0->SetViewport(&v);
    // The hook sees the viewport left by the user before. The player under test must therefore
    // come first, so that the call for the second player shows its result.
    p0->SetRenderPriority(200);                      // drawn first
    Binding b;
    k.SetDisplayBindCallback(&Binding::Hook, &b);
    for (const Case &c : aCases)
    {
        g->SetOption(Game::kOptionViewportRotation, c.iRotation, false);
        b.aViewports.clear();
        k.RunOneFrame();
        ASSERT_EQ(b.aViewports.size(), 2u);
        // Entry 0 was taken before any user set a viewport in this frame; entry 1 holds what the
        // first player left.
        const GFXViewport &r = b.aViewports[1];
        EXPECT_NEAR(r.fX, c.v.fX, 1e-6f) << c.iRotation;
        EXPECT_NEAR(r.fY, c.v.fY, 1e-6f) << c.iRotation;
        EXPECT_NEAR(r.fWidth, c.v.fWidth, 1e-6f) << c.iRotation;
        EXPECT_NEAR(r.fHeight, c.v.fHeight, 1e-6f) << c.iRotation;
        EXPECT_TRUE(k.pMainRenderTarget->GetViewport()->HasFullArea());  // put back after the users
    }
    (void)p1;
}

TEST_F(KernelFrameTest, DisplayBindingAndDrawingOptions)
{
    InitDevice();
    Game *g = RunningGame();
    // Four users in all: the default player and user 2 on display 0, user 1 on display 1, and user
    // 3 with rendering switched off.
    g->CreatePlayer(1, 0, 0)->SetDisplay(1);
    g->CreatePlayer(2, 0, 0);
    g->CreatePlayer(3, 0, 0)->SetRenderingEnabled(false);

    // Without the hook a user on display 1 ends the drawing; with it, the host decides.
    Binding b;
    k.RunOneFrame();
    EXPECT_TRUE(b.aDisplays.empty());
    k.SetDisplayBindCallback(&Binding::Hook, &b);
    k.RunOneFrame();
    // User 1 was created before user 2 but comes last, because display 0 is finished before
    // display 1 starts.
    EXPECT_EQ(b.aDisplays, (std::vector<uint8_t>{ 0, 0, 1 }));   // display order; user 3 skipped
    b.aDisplays.clear();
    b.iRefuse = 0;
    k.RunOneFrame();
    // The first refusal ends the drawing for all users, so neither the second user of display 0
    // nor display 1 is asked.
    EXPECT_EQ(b.aDisplays, (std::vector<uint8_t>{ 0 }));

    // Option 25 off: no user is drawn, the frame is still presented and timed.
    b.iRefuse = -1;
    b.aDisplays.clear();
    g->SetOption(Game::kOptionRenderingEnabled, 0, false);
    // Taken before the frame, so that growth of the total proves the timing still ran without any
    // drawing.
    const float fBefore = g->GetTotalFrameTime();
    k.RunOneFrame();
    EXPECT_TRUE(b.aDisplays.empty());
    EXPECT_GT(g->GetTotalFrameTime(), fBefore);

    // Stereo and the FXAA filter draw through the same loop.
    g->SetOption(Game::kOptionRenderingEnabled, 1, false);
    g->SetOption(Game::kOptionStereoscopic3DMode, 0x102, false);
    g->SetOption(Game::kOptionUseAntialiasingFilter, 1, false);
    k.RunOneFrame();
    // Still one call per drawn user: stereo does not bind the display a second time for the other
    // eye.
    EXPECT_EQ(b.aDisplays.size(), 3u);
    EXPECT_FALSE(k.GetLastRenderingError());
}

TEST_F(KernelFrameTest, AGameWithoutUsersAndTheSceneToRender)
{
    InitDevice();
    Game *g = RunningGame();
    g->DestroyAllPlayers();
    EXPECT_TRUE(k.RunOneFrame());
    // Without users there is nothing to choose a scene from, and the renderer is left with none.
    EXPECT_EQ(k.GetMainRenderer()->GetScene(), nullptr);
    EXPECT_GT(g->GetTotalFrameTime(), 0.0f);

    // A host drawing with no current game draws the scene to render on the main target.
    g->AddReferencedScene(String("Shown"), Game::kSceneRefRuntime);
    Scene *pScene = g->GetReferencedScene(String("Shown"));
    k.SetSceneToRenderOnMainRenderTarget(pScene);
    // Called directly and not through RunOneFrame, so no game is current and the kernel falls back
    // to the scene set above.
    k.Render(true);
    EXPECT_EQ(k.GetMainRenderer()->GetScene(), pScene);
    // The scene belongs to the game, which TearDown releases, so the kernel's pointer to it is
    // cleared first.
    k.SetSceneToRenderOnMainRenderTarget(nullptr);
}

TEST_F(KernelFrameTest, UsersInOneSceneSeeEachOthersCameras)
{
    InitDevice();
    Game *g = RunningGame();
    g->AddReferencedScene(String("Level"), Game::kSceneRefRuntime);
    Scene *pScene = g->GetReferencedScene(String("Level"));
    GamePlayer *p0 = g->GetDefaultPlayer();
    GamePlayer *p1 = g->CreatePlayer(1, 0, 0);
    // The test owns a reference on both cameras and gives it back at the end.
    Object *c0 = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    Object *c1 = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    p0->SetScene(pScene);
    p1->SetScene(pScene);
    p0->SetActiveCamera(c0);
    p1->SetActiveCamera(c1);
    // Whoever is drawn last leaves its camera as the active one in the shared scene. The low
    // priority makes that player 1, so the checks below have a fixed result.
    p1->SetRenderPriority(0);                        // drawn last
    k.RunOneFrame();
    const Array<Object *, 0> &aCameras = pScene->GetLocalPlayersActiveCameras();
    ASSERT_EQ(aCameras.GetCount(), 2u);
    EXPECT_EQ(aCameras[0], c1);                      // the last drawn user's own first
    EXPECT_EQ(aCameras[1], c0);
    EXPECT_EQ(pScene->GetActiveCamera(), c1);
    EXPECT_EQ(k.GetMainRenderer()->GetScene(), pScene);
    // The players use the cameras, so they go before the cameras are released.
    g->DestroyAllPlayers();
    c0->Release();
    c1->Release();
}

TEST_F(KernelFrameTest, TheRenderGuardRecovers)
{
    InitDevice();
    Game *g = RunningGame();
    // Remembered to show that the guard puts the earlier target back after a render that broke off
    // in the middle.
    GFXRenderTarget *pBefore = k.pGFXDevice->GetCurrentRenderTarget();
    Binding b;
    b.bThrow = true;
    k.SetDisplayBindCallback(&Binding::Hook, &b);
    aWarnings.clear();
    // The exception must not leave the frame. The frame counts as run and the game goes on; the
    // failure shows in the error flag.
    EXPECT_TRUE(k.RunOneFrame());
    EXPECT_TRUE(k.GetLastRenderingError());
    ASSERT_FALSE(aWarnings.empty());
    EXPECT_EQ(aWarnings.back(), "Unhandled exception during render... please update your drivers.");
    // Shadows are off after the failed render, which the check for the later, successful render
    // does not look at again.
    EXPECT_FALSE(k.GetMainRenderer()->GetShadowManager()->IsEnabled());
    EXPECT_EQ(k.pGFXDevice->GetCurrentRenderTarget(), pBefore);

    // The flag describes the latest render only.
    b.bThrow = false;
    k.RunOneFrame();
    EXPECT_FALSE(k.GetLastRenderingError());
    // The frame with the failed render counts too, which makes 2.
    EXPECT_EQ(g->GetCurrentFrame(), 2u);
}

TEST_F(KernelFrameTest, ContextLossLists)
{
    // Not a real texture, just a recognisable address. The test works as long as the calls below
    // store and compare the pointer without reading through it.
    GFXTexture *pTexture = reinterpret_cast<GFXTexture *>(uintptr_t(16));
    // The list may already hold entries from the kernel's start, so the checks compare against
    // this count and not against zero.
    const uint32_t n = k.aContextLossTextures.GetCount();
    k.RegisterAsSensibleToGraphicContextLoss(pTexture);
    EXPECT_EQ(k.aContextLossTextures.GetCount(), n + 1);
    EXPECT_TRUE(k.HandleGraphicContextLoss());
    k.UnregisterAsSensibleToGraphicContextLoss(pTexture);
    EXPECT_EQ(k.aContextLossTextures.GetCount(), n);
}

TEST_F(KernelFrameTest, ASteadyGameAllocatesNothingPerFrame)
{
    InitDevice();
    Game *g = k.pGameFactory->CreateEmptyGame();
    aGames.push_back(g);
    AIModel *pModel = static_cast<AIModel *>(k.pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String("Empty")));
    ASSERT_NE(pModel, nullptr);
    g->AddDefaultPlayerAIModel(pModel);
    // The game keeps using the model after this, so from here on it relies on the game's hold and
    // not on the test's.
    pModel->Release();
    ASSERT_TRUE(g->Run());
    for (int i = 0; i < 100; ++i) k.RunOneFrame();  // first frames initialise the AI and grow the queues
    const uint32_t nBefore = Memory::GetAllocCount();
    // Size is compared as well as count, because swapping a block for a larger one leaves the
    // count unchanged.
    const uint32_t iSizeBefore = Memory::GetAllocSize();
    for (int i = 0; i < 10000; ++i) k.RunOneFrame();
    EXPECT_EQ(Memory::GetAllocCount(), nBefore);
    EXPECT_EQ(Memory::GetAllocSize(), iSizeBefore);
    // 100 warm-up frames and 10000 measured ones make 10100, which proves that the game really ran
    // during the measurement.
    EXPECT_EQ(g->GetCurrentFrame(), 10100u);
}

} // namespace
