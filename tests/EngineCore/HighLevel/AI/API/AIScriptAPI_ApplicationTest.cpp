// Package "application" driven from a running user instance: changing the current user's scene.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/AIGame.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Holds the category 5 messages of the latest scripted call. The log callback is a plain function
// without a context argument, so the store sits at file scope and is shared by the tests; SetUp(),
// Set() and Preload() empty it, which keeps one call's messages out of the next check.
std::vector<std::string> aMessages;
// Other categories are dropped, so an empty list in a test says nothing about them.
void OnMessage( int iCategory, const char *p ) { if (iCategory == 5) aMessages.push_back(p); }

// Naming the inherited member through a derived class satisfies protected access, while the
// pointer's type still belongs to the declaring base. It can therefore be applied to a plain Game
// without a cast.
struct GameAccess : Game
{
    static constexpr auto pScenesToUnload = &GameAccess::aScenesToUnload;
};

// Each test goes through the script: Set() and Preload() call a handler on the user's AI instance,
// the handler calls the package and traces the results, and the helper returns that trace as text.
// Effects are then read from the user, the game and the captured log. SetUp() leaves the user
// non-default, so a test that needs a current user calls MakeCurrent() first.
class AIScriptAPI_ApplicationTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aMessages.clear();
        Log::Enable(true);
        Log::SetMessageCallback(OnMessage);
        const std::string sScene = VelmoTest::SceneFileWriter::File(42, VelmoTest::SceneFileWriter::Values()).String();
        pBox->Tree().AddFile("Scenes/Level.scn", sScene);
        pBox->Tree().AddFile("Scenes/Other.scn", sScene);
        pBox->Tree().AddFile("Far/Scenes/Away.scn", sScene);          // a path: the pack's folder first
        // Far/Away is deliberately not referenced here, so a test can see the scene change itself
        // add it.
        g.pGame->AddReferencedScene(String("Level"), 0);
        g.pGame->AddReferencedScene(String("Other"), 0);
        g.pGame->AddReferencedScene(String("Missing"), 0);        // no file
        // The handlers take the argument count as n because leaving out the second argument and
        // passing an empty string are different calls, and both have to be reachable from C++.
        pHero = g.Model("Hero");
        // onScene(name, url, n): one or two arguments, the result traced
        g.Handler(pHero, "onScene", "s, u, n",
                  "local r if n == 1 then r = application.setCurrentUserScene(s) else r = application.setCurrentUserScene(s, u) end T(r)");
        // onPreload(name, n): one argument, or a model list with numbers and a repeated name and 2.9 files a frame
        g.Handler(pHero, "onPreload", "s, n",
                  "local r if n == 1 then r = application.startCurrentUserScenePreloading(s) else "
                  "local t = table.newInstance() table.add(t, 'M1') table.add(t, 3) table.add(t, 'M1') table.add(t, 'M2') "
                  "r = application.startCurrentUserScenePreloading(s, t, 2.9) end "
                  "T(r) T(application.getCurrentUserScenePreloadingStatus() >= 0)");
        // The ID 2 has to match the one MakeCurrent() makes the default.
        pUser = g.pGame->CreatePlayer(2, 0, 0);
        // A fatal failure in SetUp() makes the framework skip the test body, so the tests use
        // pUser and pInstance unchecked.
        ASSERT_NE(pUser, nullptr);
        pInstance = pUser->GetAIController()->AddAIInstance(pHero);
        ASSERT_NE(pInstance, nullptr);
    }
    // The user becomes the game's default user, the current user of the package
    void MakeCurrent( ) { ASSERT_TRUE(g.pGame->SetDefaultPlayerID(2)); ASSERT_EQ(g.pGame->GetDefaultPlayer(), pUser); }
    void TearDown( ) override
    {
        // The members are destroyed after this, so unhooking first keeps messages logged during
        // their destruction out of the list.
        Log::SetMessageCallback(nullptr);
    }
    // Returns the traced result as "true" or "false". The URL passed is the empty string and
    // matters only with two arguments: Set("Level", 2) runs setCurrentUserScene("Level", ""),
    // while Set("Level") never hands the URL over.
    std::string Set( const char *pName, int iArguments = 1 )
    {
        aMessages.clear();
        AIVariable a[3];
        a[0].SetStringValue(String(pName));
        a[1].SetStringValue(String(""));
        a[2].Set(float(iArguments));
        pInstance->CallHandler("onScene", 3, a);
        return g.Trace();
    }
    // Returns two traced words: the result of the start, then whether the preloading status is at
    // least 0. "true false" thus means an accepted call with a negative status afterwards.
    std::string Preload( const char *pName, int iArguments = 1 )
    {
        aMessages.clear();
        AIVariable a[2];
        a[0].SetStringValue(String(pName));
        a[1].Set(float(iArguments));
        pInstance->CallHandler("onPreload", 2, a);
        return g.Trace();
    }
    size_t Count( const std::string &s ) const { return size_t(std::count(aMessages.begin(), aMessages.end(), s)); }
    // Compares the whole message, so the space before the colon and the quotes are part of what is
    // tested. For the empty name the text ends in ''.
    bool Logged( const std::string &sName ) const
    {
        const std::string s = "Changing current user scene to : '" + sName + "'";
        return std::find(aMessages.begin(), aMessages.end(), s) != aMessages.end();
    }
    Scene *Referenced( const char *pName ) const { return g.pGame->GetReferencedScene(String(pName)); }
    // The list stores scene IDs, not pointers, so the scene's ID is looked up. p must not be null.
    bool OnReleaseList( const Scene *p ) const
    {
        const auto &a = g.pGame->*GameAccess::pScenesToUnload;
        for (uint32_t i = 0; i < a.GetCount(); ++i) if (a[i] == p->GetID()) return true;
        return false;
    }

    VelmoTest::AIGame g;
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
    // SetUp() fills these three pointers, and the fixture never deletes them.
    AIModel *pHero = nullptr;
    GamePlayer *pUser = nullptr;
    AIInstance *pInstance = nullptr;
};

TEST_F(AIScriptAPI_ApplicationTest, EntersAReferencedSceneOnceAndLogsOnlyAChange)
{
    MakeCurrent();
    EXPECT_EQ(Set("Level"), "true");
    EXPECT_TRUE(Logged("Level"));
    Scene *pLevel = Referenced("Level");
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(pUser->GetScene(), pLevel);
    // No frame is run in between, so the load has to be complete when the script call returns.
    EXPECT_TRUE(pLevel->IsLoaded());
    EXPECT_FALSE(OnReleaseList(pLevel));

    EXPECT_EQ(Set("Level", 2), "true");                             // the present scene: nothing done, nothing logged
    EXPECT_TRUE(aMessages.empty());
    EXPECT_FALSE(OnReleaseList(pLevel));

    EXPECT_EQ(Set("Other"), "true");                                // the former scene waits for the end of the frame
    EXPECT_TRUE(Logged("Other"));
    EXPECT_EQ(pUser->GetScene(), Referenced("Other"));
    EXPECT_TRUE(OnReleaseList(pLevel));
}

TEST_F(AIScriptAPI_ApplicationTest, AFailedChangeLeavesTheUserWithoutAScene)
{
    MakeCurrent();
    struct Case { const char *pName; const char *pWhy; };
    const Case aCases[] = {
        { "Nowhere",    "not referenced" },
        { "Missing",    "referenced, but its file is missing" },
        { "",           "the empty name" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhy);
        // Every round enters Level again, because the failed change of the round before left the
        // user without a scene and there would be no former scene to release.
        ASSERT_EQ(Set("Level"), "true");
        EXPECT_EQ(Set(c.pName), "false");
        EXPECT_TRUE(Logged(c.pName));                               // the attempt is logged
        EXPECT_EQ(pUser->GetScene(), nullptr);
        EXPECT_TRUE(OnReleaseList(Referenced("Level")));            // the former scene stays on the release list
    }
}

TEST_F(AIScriptAPI_ApplicationTest, APathJoinsTheGameAsAnExternalRuntimeScene)
{
    MakeCurrent();
    EXPECT_EQ(Set("Far/Away"), "true");
    Scene *p = Referenced("Far/Away");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pUser->GetScene(), p);
    // Without this flag the test would pass without comparing any flags if the scene were absent
    // from the list.
    bool bFound = false;
    for (uint32_t i = 0; i < g.pGame->GetReferencedScenesCount(); ++i)
        if (g.pGame->GetReferencedSceneAt(i) == p)
        {
            bFound = true;
            EXPECT_EQ(g.pGame->GetReferencedSceneFlagsAt(i), Game::kSceneRefExternal | Game::kSceneRefRuntime);
        }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(Set("../Far/Away"), "false");                         // a path out of the work folder is never opened
    EXPECT_EQ(pUser->GetScene(), nullptr);
    EXPECT_EQ(Set("Far/Nothing"), "false");                         // listed as well, but it does not load
    // A failed load does not take the new reference back.
    EXPECT_NE(Referenced("Far/Nothing"), nullptr);
    EXPECT_EQ(pUser->GetScene(), nullptr);
}

TEST_F(AIScriptAPI_ApplicationTest, WithoutACurrentUserNothingHappens)
{
    ASSERT_EQ(g.pGame->GetDefaultPlayer(), nullptr);                // the user runs the model, but is not the default one
    EXPECT_EQ(Set("Level"), "false");
    // Differs from a failed change with a current user, where the attempt is logged: here the call
    // ends before the message.
    EXPECT_TRUE(aMessages.empty());
    EXPECT_EQ(pUser->GetScene(), nullptr);
}

TEST_F(AIScriptAPI_ApplicationTest, TheStreamingAddressReachesTheTerrainOnlyWithTwoArguments)
{
    MakeCurrent();
    ASSERT_EQ(Set("Level"), "true");
    Scene *pLevel = Referenced("Level");
    ASSERT_TRUE(pLevel->CreateTerrain());
    pLevel->GetTerrain()->SetDatasURL(String("old"));
    // Level has to be left before it is set again, since setting the present scene does nothing
    // and the URL handling would not be exercised.
    ASSERT_EQ(Set("Other"), "true");
    ASSERT_EQ(Set("Level"), "true");                                // one argument: untouched
    EXPECT_STREQ(pLevel->GetTerrain()->GetDatasURL().GetSafeBuffer(), "old/");   // the terrain ends a URL with "/"
    ASSERT_EQ(Set("Other"), "true");
    ASSERT_EQ(Set("Level", 2), "true");                             // two: set, also to the empty text
    // The empty text stays empty and does not become "/".
    EXPECT_STREQ(pLevel->GetTerrain()->GetDatasURL().GetSafeBuffer(), "");
}

TEST_F(AIScriptAPI_ApplicationTest, PreloadingFollowsThePresentAndThePreloadingScene)
{
    MakeCurrent();
    const std::string sLogged = "Preloading current user scene : 'Other'";
    ASSERT_EQ(Set("Level"), "true");
    EXPECT_EQ(Preload("Level"), "true false");                      // the present scene: nothing started
    EXPECT_EQ(pUser->GetPreloadingScene(), nullptr);
    EXPECT_TRUE(aMessages.empty());
    EXPECT_EQ(Preload("Other", 2), "true true");
    EXPECT_EQ(pUser->GetPreloadingScene(), Referenced("Other"));
    // Preload() empties the list first, so this counts one call only; the same count after the
    // next call means one new message, not a total.
    EXPECT_EQ(Count(sLogged), 1u);
    EXPECT_EQ(Preload("Other"), "true true");                       // already preloading: logged again, not restarted
    EXPECT_EQ(Count(sLogged), 1u);
    // The second word stays true because the status still belongs to Other.
    EXPECT_EQ(Preload("Nowhere"), "false true");                    // not referenced: the preloading goes on
    EXPECT_EQ(pUser->GetPreloadingScene(), Referenced("Other"));
    EXPECT_EQ(Preload("../Far/Away"), "false true");                // refused by the scene: the failed start stays recorded
    // The refused path has still been added to the game's references.
    ASSERT_NE(Referenced("../Far/Away"), nullptr);
    EXPECT_EQ(pUser->GetPreloadingScene(), Referenced("../Far/Away"));
    EXPECT_EQ(Count("Preloading current user scene : '../Far/Away'"), 0u);
}

// Needs no game or script, as the function is static and depends only on its two arguments.
TEST(AIScriptAPI_ApplicationFilesPerFrame, ClampedAndTruncated)
{
    struct Case { bool bGiven; float f; uint8_t iExpected; };
    // A value that is not given is ignored, so 50 yields 1. Fractions are cut, not rounded: 2.9
    // gives 2. Limiting has to come before the conversion, because converting a float outside 0 to
    // 255, or NaN, to uint8_t is undefined; NaN also fails every ordered comparison, yet must end
    // up at 1.
    const Case aCases[] = {
        { false, 50.0f, 1 }, { true, 0.0f, 1 }, { true, 1.0f, 1 }, { true, -4.0f, 1 }, { true, NAN, 1 },
        { true, 2.9f, 2 }, { true, 1000.0f, 255 }, { true, 255.9f, 255 }, { true, INFINITY, 255 },
    };
    for (const Case &c : aCases) EXPECT_EQ(AIScriptAPI_Application::ClampFilesPerFrame(c.bGiven, c.f), c.iExpected) << c.f;
}

} // namespace
