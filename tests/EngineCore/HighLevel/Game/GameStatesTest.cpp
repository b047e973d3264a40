// The game's states, its frame, its users and its runtime objects, driven through a running game
// whose user AI traces the events it receives.

#include "support/AIGame.h"
#include "support/ByteWriter.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;
using VelmoTest::AIGame;

namespace {

// The application messages sent, from the log (Run gives the users a new Lua state, which a trace
// in Lua would not survive)
std::string aSent;
void OnMessage( int, const char *p )
{
    const std::string s(p);
    if (s.rfind("Sent application message: ", 0) == 0) aSent += (aSent.empty() ? "" : " ") + s.substr(26);
}

class GameStatesTest : public ::testing::Test
{
protected:
    GameStatesTest( )
    {
        // The frame releases the current game at its end: the test keeps a reference of its own.
        g.pGame->AddRef();
        pUserModel = g.Model("UserAI");
        for (const char *pEvent : { "onApplicationWillPause", "onApplicationHasResumed", "onApplicationWillQuit" })
            g.Handler(pUserModel, pEvent, "", std::string("T'") + pEvent + "'");
        g.Handler(pUserModel, "onUserEnterSession", "n", "T('enter'..n)");
        g.Handler(pUserModel, "onUserLeaveSession", "n", "T('leave'..n)");
        g.Handler(pUserModel, "onUserEnterScene", "n", "T('in'..n)");
        g.Handler(pUserModel, "onUserLeaveScene", "n", "T('out'..n)");
        g.Handler(pUserModel, "onUserIDChange", "a, b", "T('id'..a..'>'..b)");
        g.Handler(pUserModel, "onCustomOnly", "", "T'custom'", true);
    }

    Game       &game            ( )                                 { return *g.pGame; }
    // Run resets the Lua state (the trace comes back with it) and reloads the default user's
    // models from their files: the in-memory model is given to the default user afterwards.
    bool        Run             ( )
    {
        const bool b = g.pGame->Run();
        luaL_dostring(g.L(), "trace = { } function T ( s ) trace[#trace + 1] = tostring(s) end");
        if (GamePlayer *p = g.pGame->GetDefaultPlayer()) p->GetAIController()->AddAIInstance(pUserModel);
        return b;
    }
    void        MakeCurrent     ( )                                 { Kernel *k = Kernel::GetInstance(); if (k->pCurrentGame != g.pGame) { g.pGame->AddRef(); k->pCurrentGame = g.pGame; } }
    void        Flush           ( )                                 { MakeCurrent(); game().GetMessageManager()->FlushAIMessages(); }
    GamePlayer *LocalUser       ( uint32_t iID )
    {
        GamePlayer *p = game().CreatePlayer(iID, 0, 0);
        p->GetAIController()->AddAIInstance(pUserModel);
        return p;
    }

    AIGame      g;
    AIModel    *pUserModel      = nullptr;
};

TEST_F(GameStatesTest, StatesFollowTheirTransitions)
{
    Game &G = game();
    EXPECT_FALSE(G.IsRunning());
    ASSERT_TRUE(Run());
    EXPECT_TRUE(G.IsRunning());
    EXPECT_FALSE(G.IsPaused());
    ASSERT_NE(G.GetDefaultPlayer(), nullptr);
    EXPECT_EQ(G.GetLocalPlayerCount(), 1u);
    EXPECT_EQ(G.GetCurrentFrame(), 0u);

    // Before the first frame a pause tells nobody but still mutes the sound.
    G.Pause();
    Flush();
    EXPECT_TRUE(G.IsPaused());
    EXPECT_FALSE(G.IsRunning());
    EXPECT_EQ(g.Trace(), "");

    // Run on a paused game only sets the flags; Resume unmutes.
    EXPECT_TRUE(G.Run());
    EXPECT_TRUE(G.IsRunning());
    EXPECT_FALSE(G.IsPaused());
    G.Pause();
    G.Resume();
    EXPECT_TRUE(G.IsRunning());
    Flush();
    EXPECT_EQ(g.Trace(), "");

    // After a frame, pause and resume are announced; stop says goodbye and resets.
    EXPECT_TRUE(G.RunOneFrame());
    EXPECT_EQ(G.GetCurrentFrame(), 1u);
    G.Pause();
    EXPECT_EQ(g.Trace(), "onApplicationWillPause");
    G.Resume();
    Flush();
    EXPECT_EQ(g.Trace(), "onApplicationHasResumed");
    aSent.clear();
    Log::Enable(true);
    Log::SetMessageCallback(OnMessage);
    G.Stop();
    Log::SetMessageCallback(nullptr);
    Log::Enable(false);
    EXPECT_EQ(aSent, "onApplicationWillQuit to user: 0");
    EXPECT_FALSE(G.IsRunning());
    EXPECT_FALSE(G.IsPaused());
    EXPECT_EQ(G.GetPlayerCount(), 0u);
    EXPECT_EQ(G.GetCurrentFrame(), 0u);

    // Stop and pause on a stopped game do nothing; resume runs it.
    G.Stop();
    G.Pause();
    EXPECT_FALSE(G.IsPaused());
    G.Resume();
    EXPECT_TRUE(G.IsRunning());
    EXPECT_NE(G.GetDefaultPlayer(), nullptr);
}

TEST_F(GameStatesTest, RunGivesTheDefaultUserItsModels)
{
    Game &G = game();
    G.AddDefaultPlayerAIModel(pUserModel);
    ASSERT_TRUE(G.Run());
    GamePlayer *p = G.GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetID(), 0u);
    ASSERT_EQ(p->GetAIController()->GetAIInstanceCount(), 1u);
    EXPECT_EQ(p->GetAIController()->GetAIInstanceAt(0)->GetModel(), pUserModel);
}

TEST_F(GameStatesTest, RunReloadsTheDefaultUserMainModelsFromTheirFiles)
{
    VelmoTest::ResourceSandbox oBox;
    // Model files, version 6, whose stored word tells them apart; empty default-object sections.
    auto File = []( uint32_t iWord ) {
        VelmoTest::ByteWriter w;
        w.Str("NcP").U32(0).U8(6).U8(0).U16(0).BeginSection().U32(0).EndSection().U32(iWord).BeginSection().EndSection();
        return w.String();
    };
    oBox.Tree().AddFile("Models/Hero.mdo", File(7));
    oBox.Tree().AddFile("Models/Eye.mdo", File(9));
    ObjectModelFactory *f = Kernel::GetInstance()->GetObjectModelFactory();
    ASSERT_NE(f, nullptr);
    ObjectModel *pHero = f->CreateObjectModel(0);
    ObjectModel *pEye = f->CreateObjectModel(0);
    pHero->SetName(String("Hero"));
    pEye->SetName(String("Eye"));
    Game &G = game();
    G.SetDefaultPlayerMainObjectModel(pHero);
    G.SetDefaultPlayerMainCameraModel(pEye);
    ASSERT_EQ(pHero->GetStoredWord(), 0u);
    ASSERT_TRUE(G.Run());
    EXPECT_EQ(pHero->GetStoredWord(), 7u);
    EXPECT_EQ(pEye->GetStoredWord(), 9u);
    G.Stop();
    G.SetDefaultPlayerMainObjectModel(nullptr);
    G.SetDefaultPlayerMainCameraModel(nullptr);
    pHero->Release();
    pEye->Release();
}

TEST_F(GameStatesTest, SoundListenerFollowsTheGlobalListenerElseTheDefaults)
{
    VelmoTest::RecordingAudioBackend oBackend;
    VelmoTest::TestSoundDevice oDevice { &oBackend };
    ASSERT_TRUE(oDevice.Init());
    Kernel *k = Kernel::GetInstance();
    SNDDevice *pOld = k->pSNDDevice;
    k->pSNDDevice = &oDevice;
    auto Listener = [&]( ) {
        std::string s;
        auto N = []( float f ) { return VelmoTest::RecordingAudioBackend::Num(f + 0.0f); };   // -0 reads as 0
        for (const Vector3 &v : oBackend.aListener) s += (s.empty() ? "" : " | ") + N(v.x) + " " + N(v.y) + " " + N(v.z);
        return s;
    };

    Game &G = game();
    ASSERT_TRUE(Run());
    MakeCurrent();
    G.RunOneFrame();
    EXPECT_EQ(oBackend.iListenerCalls, 1);
    EXPECT_EQ(Listener(), "0 0 0 | 0 0 -1 | 0 1 0");            // no listener, no camera: the defaults

    Object *p = G.CreateRuntimeObject(nullptr, 0x80000000u);
    ASSERT_NE(p, nullptr);
    p->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
    G.SetGlobalAudioListenerObject(p);
    MakeCurrent();
    G.RunOneFrame();
    EXPECT_EQ(Listener(), "1 2 3 | 0 0 -1 | 0 1 0");

    G.SetGlobalAudioListenerObject(nullptr);
    MakeCurrent();
    G.RunOneFrame();
    EXPECT_EQ(Listener(), "0 0 0 | 0 0 -1 | 0 1 0");
    EXPECT_EQ(oBackend.iListenerCalls, 3);
    G.Stop();
    k->pSNDDevice = pOld;
    oDevice.Shutdown();
}

TEST_F(GameStatesTest, RestartAndStopRequestedInOneFrame)
{
    struct Counter { static void Stopped( Game *, void *p ) { ++*static_cast<int *>(p); } };
    int nStops = 0;
    Game &G = game();
    G.SetStopCallback(&Counter::Stopped, &nStops);
    ASSERT_TRUE(Run());
    G.RunOneFrame();
    G.RunOneFrame();
    EXPECT_EQ(G.GetCurrentFrame(), 2u);

    aSent.clear();
    Log::Enable(true);
    Log::SetMessageCallback(OnMessage);
    G.RestartNextFrame();
    EXPECT_TRUE(G.RunOneFrame());
    EXPECT_TRUE(G.IsRunning());
    EXPECT_EQ(G.GetCurrentFrame(), 1u);            // restarted, then one frame
    EXPECT_EQ(aSent, "onApplicationWillQuit to user: 0");
    EXPECT_EQ(nStops, 0);

    aSent.clear();
    G.RestartNextFrame();
    G.StopNextFrame();
    EXPECT_TRUE(G.RunOneFrame());
    Log::SetMessageCallback(nullptr);
    Log::Enable(false);
    EXPECT_FALSE(G.IsRunning());
    EXPECT_FALSE(G.IsRestartRequested());
    EXPECT_FALSE(G.IsStopRequested());
    EXPECT_EQ(nStops, 1);
    EXPECT_EQ(G.GetCurrentFrame(), 0u);
    EXPECT_EQ(aSent, "onApplicationWillQuit to user: 0 onApplicationWillQuit to user: 0");
}

TEST_F(GameStatesTest, ConnectionsAreAnnouncedFromTheSecondFrame)
{
    Game &G = game();
    ASSERT_TRUE(Run());
    LocalUser(1);
    EXPECT_EQ(G.GetNewConnectedPlayerCount(), 2u);
    G.RunOneFrame();                                // the first frame announces nobody
    EXPECT_EQ(g.Trace(), "");
    G.RunOneFrame();
    EXPECT_EQ(g.Trace(), "enter1 enter0");          // nobody hears about itself
    EXPECT_EQ(G.GetNewConnectedPlayerCount(), 0u);

    // A user made and destroyed between two frames is never announced.
    G.CreatePlayer(5, 0, 0);
    G.DestroyPlayer(5);
    G.DestroyPlayer(1);
    G.RunOneFrame();
    EXPECT_EQ(g.Trace(), "leave1");
}

TEST_F(GameStatesTest, UserIdentifiers)
{
    Game &G = game();
    ASSERT_TRUE(Run());
    G.RunOneFrame();
    g.Trace();
    LocalUser(5);
    LocalUser(6);
    ASSERT_TRUE(G.SetPlayerID(5, 7));
    Flush();
    EXPECT_EQ(g.Trace(), "id5>7 id5>7 id5>7");     // every local user, the renamed one included
    EXPECT_EQ(G.GetPlayer(5), nullptr);
    ASSERT_NE(G.GetPlayer(7), nullptr);
    EXPECT_EQ(G.GetPlayer(7)->GetID(), 7u);
    EXPECT_FALSE(G.SetPlayerID(7, 6));              // taken
    EXPECT_TRUE(G.SetPlayerID(9, 10));              // nobody has 9
    EXPECT_TRUE(G.SetPlayerID(6, 6));
    G.RunOneFrame();
    EXPECT_EQ(g.Trace(), "enter6 enter7 enter0 enter7 enter0 enter6"); // the renamed user is announced as 7

    // The default user's ID moves even without a user behind it.
    EXPECT_TRUE(G.SetDefaultPlayerID(3));
    EXPECT_EQ(G.GetDefaultPlayerID(), 3u);
    ASSERT_NE(G.GetPlayer(3), nullptr);
    EXPECT_EQ(G.GetDefaultPlayer(), G.GetPlayer(3));
    EXPECT_FALSE(G.SetDefaultPlayerID(7));          // taken: only the ID changes
    EXPECT_EQ(G.GetDefaultPlayerID(), 7u);
    Flush();
    EXPECT_EQ(g.Trace(), "");
}

TEST_F(GameStatesTest, LocalListsAndRenderOrder)
{
    Game &G = game();
    GamePlayer *a = G.CreatePlayer(4, 0, 0);
    GamePlayer *b = G.CreatePlayer(2, 0, 0);
    GamePlayer *c = G.CreatePlayer(9, 0, 0);
    GamePlayer *d = G.CreatePlayer(1, 0, 0);
    d->SetLocal(false);
    a->SetRenderPriority(200);
    c->SetDisplay(1);
    ASSERT_EQ(G.GetLocalPlayerCount(), 3u);
    EXPECT_EQ(G.GetLocalPlayerAt(0), b);
    EXPECT_EQ(G.GetLocalPlayerAt(1), a);
    EXPECT_EQ(G.GetLocalPlayerAt(2), c);
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(0), a);
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(1), b);
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(2), c);
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(3), nullptr);
    d->SetLocal(true);
    EXPECT_EQ(G.GetLocalPlayerAt(0), d);
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(1), d);  // equal priorities: by user ID
    EXPECT_EQ(G.GetLocalPlayerSortedByRenderPriorityAt(2), b);
}

TEST_F(GameStatesTest, RuntimeObjectIdentifiers)
{
    Game &G = game();
    struct Case { uint32_t iAsked; uint32_t iGot; uint32_t iNext; };
    const Case aCases[] = {
        { 0x80000000u, 0x80000008u, 0x80000009u },
        { 0x80000010u, 0x80000010u, 0x80000011u },
        { 0x80000000u, 0x80000011u, 0x80000012u },
        { 0x8000000Cu, 0x8000000Cu, 0x80000012u },      // below the next one: the next one stays
    };
    for (const Case &c : aCases)
    {
        Object *p = G.CreateRuntimeObject(nullptr, c.iAsked);
        ASSERT_NE(p, nullptr) << std::hex << c.iAsked;
        EXPECT_EQ(p->GetID(), c.iGot);
        EXPECT_TRUE(p->IsRuntime());
        EXPECT_EQ(p->GetRefCount(), 1u);                // the table's
        EXPECT_EQ(G.GetNextValidRuntimeObjectID(), c.iNext);
        EXPECT_EQ(G.GetObjectA(c.iGot, 0), p);
    }
    EXPECT_EQ(G.CreateRuntimeObject(nullptr, 0x10), nullptr);          // no runtime flag
    EXPECT_EQ(G.CreateRuntimeObject(nullptr, 0x80000010u), nullptr);   // in use
    EXPECT_EQ(G.GetRuntimeObjectCount(), 4u);
    EXPECT_FALSE(G.DestroyRuntimeObject(0x10, false, true));
    EXPECT_FALSE(G.DestroyRuntimeObject(0x80000100u, false, true));
    EXPECT_TRUE(G.DestroyRuntimeObject(0x80000100u, true, true));
    EXPECT_TRUE(G.DestroyRuntimeObject(0x80000010u, false, true));
    EXPECT_EQ(G.GetObjectA(0x80000010u, 0), nullptr);
    EXPECT_EQ(G.GetRuntimeObjectCount(), 3u);
}

TEST_F(GameStatesTest, DeferredDestructionKeepsTheObjectUntilTheFrameEnds)
{
    Game &G = game();
    ASSERT_TRUE(Run());
    Object *p = G.CreateRuntimeObject(nullptr, 0x80000000u);
    Object *q = G.CreateRuntimeObject(nullptr, 0x80000000u);
    ASSERT_NE(q, nullptr);
    p->AddRef();

    EXPECT_TRUE(G.DestroyRuntimeObject(p->GetID(), true, true));
    EXPECT_EQ(G.GetObjectA(p->GetID(), 0), p);      // still there this frame
    EXPECT_TRUE(p->IsToBeDeleted());
    EXPECT_EQ(G.GetRuntimeObjectsToDestroyCount(), 1u);

    G.RunOneFrame();
    EXPECT_EQ(G.GetObjectA(0x80000008u, 0), nullptr);
    EXPECT_EQ(G.GetRuntimeObjectsToDestroyCount(), 0u);
    EXPECT_EQ(p->GetRefCount(), 1u);                 // only the test's
    p->Release();
    EXPECT_EQ(G.GetObjectA(0x80000009u, 0), q);
}

TEST_F(GameStatesTest, DefaultUserGetsMainObjectsAndInitialEnvironment)
{
    Game &G = game();
    AIVariable v;
    v.Set(3.0f);
    G.SetPlayerInitialEnvironmentVariable(String("score"), v);
    ASSERT_TRUE(Run());
    GamePlayer *p = G.GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetEnvironmentVariableA(String("score")), nullptr);
    EXPECT_EQ(p->GetEnvironmentVariableA(String("score"))->GetNumberValue(), 3.0f);
    EXPECT_EQ(p->GetEnvironmentVariableCount(), 1u);
    EXPECT_EQ(p->GetMainObject(), nullptr);
    EXPECT_EQ(G.GetPlayer(1), nullptr);
    EXPECT_EQ(G.CreatePlayer(1, 0, 0)->GetEnvironmentVariableCount(), 0u);   // only the default user
    EXPECT_EQ(G.GetRuntimeObjectCount(), 0u);
}

TEST_F(GameStatesTest, ScenePlayersAreToldAboutEachOther)
{
    Game &G = game();
    ASSERT_TRUE(Run());
    G.AddReferencedScene(String("Level"), Game::kSceneRefRuntime);
    Scene *pScene = G.GetReferencedScene(String("Level"));
    ASSERT_NE(pScene, nullptr);
    GamePlayer *p0 = G.GetDefaultPlayer();
    GamePlayer *p1 = LocalUser(1);
    G.RunOneFrame();
    G.RunOneFrame();
    g.Trace();

    // The second user to enter is announced to the first only.
    p0->SetScene(pScene);
    p1->SetScene(pScene);
    EXPECT_EQ(pScene->GetPlayerCount(), 2u);
    G.RunOneFrame();                                // posted: delivered by the next frame
    EXPECT_EQ(g.Trace(), "in1");

    // A distant user taking the scene's ID is seen by the frame, once.
    GamePlayer *pFar = G.CreatePlayer(8, 0, 0);
    pFar->SetLocal(false);
    pFar->SetSceneID(pScene->GetID());
    G.RunOneFrame();
    Flush();
    EXPECT_EQ(g.Trace(), "enter8 enter8 in8 in8");
    EXPECT_TRUE(pScene->ContainsPlayer(8));
    G.RunOneFrame();
    Flush();
    EXPECT_EQ(g.Trace(), "");

    pFar->SetSceneID(0);
    G.RunOneFrame();
    Flush();
    EXPECT_EQ(g.Trace(), "out8 out8");
    EXPECT_FALSE(pScene->ContainsPlayer(8));

    // Leaving a scene another local user still plays in keeps its objects active.
    p1->SetScene(nullptr);
    EXPECT_EQ(p1->GetSceneID(), 0u);
    EXPECT_TRUE(G.IsLocalPlayerInScene(pScene->GetID()));
    p0->SetScene(nullptr);
    EXPECT_FALSE(G.IsLocalPlayerInScene(pScene->GetID()));
}

} // namespace
