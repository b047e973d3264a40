// Package "user": scene change and preloading on referenced scenes made from scene files in a
// resource sandbox, through the operations both bindings call.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/AIGame.h"
#include "support/ResourceSandbox.h"
#include "support/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
// Moves users between scenes loaded from files and starts preloads, calling the operations
// directly on players. The fixture writes two scene files with the same content, references both
// plus a name that has no file, and creates one local and one distant player. Effects are read
// from the player, from the log lines that a callback collects, and from the game's list of scenes
// to unload. The collected lines are shared by the tests, so setup clears them, and a test clears
// them again before it checks a single step.
typedef AIScriptAPI_User U;

namespace {

std::vector<std::string> aMessages;
// Keeps category 5 only, so whole-list comparisons are not upset by other output. The text is
// copied into a std::string and need not outlive the call.
void OnMessage( int iCategory, const char *p ) { if (iCategory == 5) aMessages.push_back(p); }

// Opens the game's unload list to the tests without creating an object of this type.
struct GameAccess : Game
{
    // Naming the inherited member through the derived class passes the access check, yet the
    // pointer has the type of a member of the base, so it applies to a plain Game without a cast.
    static constexpr auto pScenesToUnload = &GameAccess::aScenesToUnload;
};

class UserSceneTest : public ::testing::Test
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
        g.pGame->AddReferencedScene(String("Level"), 0);
        g.pGame->AddReferencedScene(String("Other"), 0);
        g.pGame->AddReferencedScene(String("Missing"), 0);        // no file
        pUser = g.pGame->CreatePlayer(3, 0, 0);
        pDistant = g.pGame->CreatePlayer(4, 0, 0);
        ASSERT_NE(pUser, nullptr);
        ASSERT_NE(pDistant, nullptr);
        // Both players are created the same way; this flag alone makes the second one distant.
        pDistant->SetLocal(false);
    }
    // The members are destroyed after this, so whatever they log on the way out is no longer
    // collected.
    void TearDown( ) override { Log::SetMessageCallback(nullptr); }
    Scene *Referenced( const char *pName ) const { return g.pGame->GetReferencedScene(String(pName)); }
    // Counts the entries with the scene's ID and does not just look for one, so a scene queued
    // twice would show up as 2.
    size_t Unloads( const Scene *p ) const
    {
        const auto &a = g.pGame->*GameAccess::pScenesToUnload;
        size_t n = 0;
        for (uint32_t i = 0; i < a.GetCount(); ++i) n += a[i] == p->GetID();
        return n;
    }

    VelmoTest::AIGame g;
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox = std::make_unique<VelmoTest::ResourceSandbox>(Kernel::kModeClient);
    GamePlayer *pUser = nullptr, *pDistant = nullptr;
};

TEST_F(UserSceneTest, ChangingScenes)
{
    Scene *pLevel = Referenced("Level"), *pOther = Referenced("Other");
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(U::SetScene(pUser, "Level", nullptr), pLevel);
    EXPECT_EQ(aMessages, std::vector<std::string>{ "Changing user 3 scene to : 'Level'" });
    EXPECT_EQ(U::GetScene(pUser), pLevel);
    EXPECT_STREQ(U::GetSceneName(pUser), pLevel->GetName().GetSafeBuffer());
    aMessages.clear();
    EXPECT_EQ(U::SetScene(pUser, "Level", nullptr), pLevel);          // already there: no line, no unload
    EXPECT_TRUE(aMessages.empty());
    EXPECT_EQ(Unloads(pLevel), 0u);
    // Moving from Level to Other queues the scene that was left, once, while the earlier call for
    // the current scene queued nothing.
    EXPECT_EQ(U::SetScene(pUser, "Other", nullptr), pOther);
    EXPECT_EQ(Unloads(pLevel), 1u);
    // The old scene is left even though the new one cannot be loaded: Other is queued for
    // unloading and the player ends up in no scene.
    EXPECT_EQ(U::SetScene(pUser, "Missing", nullptr), nullptr);       // fails to load: in no scene
    EXPECT_EQ(pUser->GetScene(), nullptr);
    EXPECT_EQ(Unloads(pOther), 1u);
    EXPECT_EQ(U::SetScene(pUser, "Nowhere", nullptr), nullptr);
    // A distant user keeps its scene and nothing is logged
    aMessages.clear();
    EXPECT_EQ(U::SetScene(pDistant, "Level", nullptr), nullptr);
    EXPECT_EQ(pDistant->GetScene(), nullptr);
    EXPECT_TRUE(aMessages.empty());
    EXPECT_EQ(U::SetScene(nullptr, "Level", nullptr), nullptr);
}

// The data URL only when it passes the URI check; a refused one leaves it and the change stands
TEST_F(UserSceneTest, TerrainDataURL)
{
    Scene *pLevel = Referenced("Level");
    ASSERT_NE(pLevel, nullptr);
    ASSERT_EQ(U::SetScene(pUser, "Level", nullptr), pLevel);            // loaded once: the terrain stays
    ASSERT_TRUE(pLevel->CreateTerrain());
    pLevel->GetTerrain()->SetDatasURL(String("old"));
    // Leaves Level so that the next call is a real change and not the case of a user who is
    // already there.
    U::SetScene(pUser, "Other", nullptr);
    // A bare path is refused as a data URL, yet the scene change itself still succeeds and returns
    // Level.
    EXPECT_EQ(U::SetScene(pUser, "Level", "/etc/passwd"), pLevel);
    ASSERT_NE(pLevel->GetTerrain(), nullptr);
    EXPECT_STREQ(pLevel->GetTerrain()->GetDatasURL().GetSafeBuffer(), "old/");        // the terrain ends a URL with "/"
    U::SetScene(pUser, "Other", nullptr);
    EXPECT_EQ(U::SetScene(pUser, "Level", "http://127.0.0.1/terrain"), pLevel);
    ASSERT_NE(pLevel->GetTerrain(), nullptr);
    EXPECT_STREQ(pLevel->GetTerrain()->GetDatasURL().GetSafeBuffer(), "http://127.0.0.1/terrain/");
}

TEST_F(UserSceneTest, Preloading)
{
    Scene *pOther = Referenced("Other");
    ASSERT_NE(U::SetScene(pUser, "Level", nullptr), nullptr);
    EXPECT_TRUE(U::StartScenePreloading(pUser, "Level", nullptr, 1));    // the current scene: nothing starts
    EXPECT_EQ(pUser->GetPreloadingScene(), nullptr);
    EXPECT_EQ(U::GetScenePreloadingStatus(pUser), -1.0f);
    // The list mixes a repeated name with a number, and preloading must still start with it.
    AIVariable::TableType t;
    AIVariable v;
    v.SetStringValue(String("M1")); t.Add(v);
    v.Set(3.0f);                    t.Add(v);
    v.SetStringValue(String("M1")); t.Add(v);
    aMessages.clear();
    // 2.9 files per frame is cut to 2 before it is passed on.
    EXPECT_TRUE(U::StartScenePreloading(pUser, "Other", &t, U::FilesPerFrame(2.9f)));
    EXPECT_EQ(pUser->GetPreloadingScene(), pOther);
    // Only a lower bound is checked: -1 means that nothing is being preloaded, while 0 or more
    // means a preload is under way.
    EXPECT_GE(U::GetScenePreloadingStatus(pUser), 0.0f);
    EXPECT_EQ(std::count(aMessages.begin(), aMessages.end(), "Preloading scene: '" + std::string(pOther->GetName().GetSafeBuffer()) + "'"), 1);
    EXPECT_FALSE(U::StartScenePreloading(pUser, "Nowhere", nullptr, 1));
    EXPECT_FALSE(U::StartScenePreloading(pDistant, "Other", nullptr, 1));
    EXPECT_EQ(U::GetScenePreloadingStatus(pDistant), -1.0f);
}

} // namespace
