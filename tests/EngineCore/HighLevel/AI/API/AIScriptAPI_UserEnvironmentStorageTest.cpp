// Package "user": environments saved, loaded and deleted through the player's real storage in a
// temporary tree, through the operations both bindings call. Hostile names end in false and
// touch nothing outside the saves folder.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;
// Runs the save, load and delete operations against real files and checks the returned flag as
// well as the stored result code. The fixture points the configuration folder and the kernel's
// work path into one temporary tree, creates an empty game and attaches a client environment to
// it, and the tests then act on the game's default player. Setup goes from kernel to game to
// environment, and teardown goes back in reverse. One test follows a slot through its whole life,
// the other feeds names that must be refused and compares file counts.
typedef AIScriptAPI_User U;

namespace {

class UserEnvironmentStorageTest : public ::testing::Test
{
protected:
    // Must stay declared before oConfig, whose initializer adds a folder to it: members are built
    // in declaration order.
    VelmoTest::TempTree t;
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    GamePlayer *p = nullptr;
    ClientEnvironment e;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("Env"));
        e.AttachGame(g, String("file:///packs/env.zvk"));
        p = g->GetDefaultPlayer();
        ASSERT_NE(p, nullptr);
    }
    void TearDown( ) override
    {
        // Detaches while g is still a live game; releasing the game first would leave the
        // environment attached to it.
        e.AttachGame(nullptr, String());
        g->Release();
        k.Shutdown();
    }
    size_t FileCount( ) const
    {
        size_t n = 0;
        // is_regular_file() adds 0 or 1, so the folders the tests create do not change the total.
        for (const auto &f : std::filesystem::recursive_directory_iterator(t.Path(""))) n += f.is_regular_file();
        return n;
    }
};

TEST_F(UserEnvironmentStorageTest, SaveLoadDeleteStatusesAndResults)
{
    ASSERT_TRUE(U::SetEnvironmentVariable(p, String("score"), ScriptAPICall::kArgumentNumber, false, 12.0f, String(), "bad"));
    ASSERT_TRUE(U::SetEnvironmentName(p, String("Slot")));
    EXPECT_TRUE(U::SaveEnvironment(p, true));                       // the flag changes nothing
    EXPECT_EQ(U::GetEnvironmentStatus(p), 0u);
    EXPECT_EQ(U::GetEnvironmentSaveResult(p), 1);
    EXPECT_TRUE(t.Exists("work/Saves/Slot.zvs"));
    // Empties the variables in memory, so the 12 read further down can only have come from the
    // file.
    ASSERT_TRUE(U::ClearEnvironment(p));
    EXPECT_TRUE(U::LoadEnvironment(p, String("Slot")));
    EXPECT_EQ(U::GetEnvironmentLoadResult(p), 1);
    ASSERT_NE(U::GetEnvironmentVariable(p, String("score")), nullptr);
    EXPECT_EQ(U::GetEnvironmentVariable(p, String("score"))->GetNumberValue(), 12.0f);
    EXPECT_TRUE(U::DeleteEnvironment(p, String("Slot")));
    EXPECT_EQ(U::GetEnvironmentDeleteResult(p), 1);
    EXPECT_FALSE(t.Exists("work/Saves/Slot.zvs"));
    EXPECT_FALSE(U::LoadEnvironment(p, String("Slot")));
    // Only the sign is fixed here: a load of a deleted slot reports a negative result, whatever
    // its exact value.
    EXPECT_LT(U::GetEnvironmentLoadResult(p), 0);
    EXPECT_EQ(U::GetEnvironmentStatus(p), 0u);
}

TEST_F(UserEnvironmentStorageTest, HostileNamesTouchNothingOutsideTheSavesFolder)
{
    // Both folders exist beforehand, so "../outside/x" would have a real target if the name were
    // followed as a path.
    t.AddFolder("work/Saves");
    t.AddFolder("outside");
    ASSERT_TRUE(U::SetEnvironmentVariable(p, String("a"), ScriptAPICall::kArgumentBoolean, true, 0.0f, String(), "bad"));
    const size_t nBefore = FileCount();
    // 300 characters exceed the 255-byte limit that common file systems set on one file name.
    const std::string sLong(300, 'a');
    const char *const aNames[] = { "../outside/x", "../../x", "/tmp/x", "a/b", "a\\b", "..", "C:x", "a\nb", sLong.c_str() };
    for (const char *pName : aNames)
    {
        ASSERT_TRUE(U::SetEnvironmentName(p, String(pName)));
        EXPECT_FALSE(U::SaveEnvironment(p, false)) << pName;
        EXPECT_EQ(U::GetEnvironmentSaveResult(p), -1) << pName;
        EXPECT_FALSE(U::LoadEnvironment(p, String(pName))) << pName;
        EXPECT_STREQ(U::GetEnvironmentName(p)->GetSafeBuffer(), pName);   // stored before failing
        EXPECT_FALSE(U::DeleteEnvironment(p, String(pName))) << pName;
        EXPECT_EQ(U::GetEnvironmentStatus(p), 0u);
    }
    EXPECT_EQ(FileCount(), nBefore);
}

} // namespace
