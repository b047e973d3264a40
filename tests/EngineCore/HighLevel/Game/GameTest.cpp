/*
 * Checks a game's lookups, identity, paths, callbacks and reference counts, and the factory that
 * lists the games, without running a game. The fixture brings the kernel up in client mode before
 * each test and shuts it down after. A new game starts with one reference, which the test releases
 * itself unless it leaves that to the kernel's shutdown. Two structs derived from the game hand
 * out member pointers, so a test can fill a table or enter the current-game scope directly and
 * then look at the result through the public calls.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The game's tables, reached through member pointers as their issues fill them.
struct GameAccess : Game
{
    // Naming a member through the derived struct passes the access check, while the pointer keeps
    // the type of the class that declares the member. It can therefore be applied to a plain Game,
    // and no GameAccess is ever created.
    static constexpr auto pRuntimeObjects   = &GameAccess::aRuntimeObjects;
    static constexpr auto pScenes           = &GameAccess::aReferencedScenes;
    static constexpr auto pPlayers          = &GameAccess::aPlayers;
    static constexpr auto pOptions          = &GameAccess::aOptions;
    static constexpr auto pDefaultPlayerID  = &GameAccess::iDefaultPlayerID;
};

// Collects each logged line as a copy. It outlives a single test, so a test empties it before
// installing the callback.
std::vector<std::string> aLines;
void OnMessage( int, const char *p ) { aLines.push_back(p); }

class GameTest : public ::testing::Test
{
protected:
    // The reference stays good across Shutdown and a new Init, but f is read only once, after the
    // first Init. A test that restarts the kernel has to take the factory from k again.
    Kernel &k = *Kernel::GetInstance();
    GameFactory *f = nullptr;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); f = k.pGameFactory; }
    // Also runs after a test that has already called Shutdown itself, so a second call in a row
    // has to be harmless.
    void TearDown( ) override   { k.Shutdown(); }
};

} // namespace

TEST_F(GameTest, GetObjectAFindsRuntimeObjectsAndObjectsOfLoadedScenes)
{
    Game *g = f->CreateEmptyGame();
    Object *r = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000008u);
    (g->*GameAccess::pRuntimeObjects).Add(0x80000008u, r);  // the table holds the creation reference
    EXPECT_EQ(g->GetObjectA(0x80000008u, 0), r);
    EXPECT_EQ(g->GetObjectA(0x80000009u, 0), nullptr);

    // The test never releases this reference: it passes to the scene table with the SceneRef, and
    // the game gives it back at its end.
    Scene *s = k.GetSceneFactory()->GetScene(String("Level"));
    Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    s->AddObject(o);
    // Drops the creation reference, so that nothing held by the test keeps the object in the pool
    // when it is counted below.
    o->Release();
    (g->*GameAccess::pScenes).Add(s->GetID(), Game::SceneRef{ s, 0 });
    EXPECT_EQ(g->GetObjectA(1, s->GetID()), nullptr);           // the scene is not loaded
    EXPECT_EQ(g->GetObjectA(1, 12345), nullptr);                // not referenced
    g->Release();                                               // gives back the object and the scene
    EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
    EXPECT_EQ(k.GetSceneFactory()->GetScenesCount(), 0u);
}

TEST_F(GameTest, LookupsAnswerNullOrZeroWhenAbsent)
{
    Game *g = f->CreateEmptyGame();
    EXPECT_EQ(g->GetPlayer(0), nullptr);
    EXPECT_EQ(g->GetDefaultPlayer(), nullptr);
    // Not a real player, only a recognisable address. The lookups hand it back without reading it,
    // and the table is emptied before the game is released so that nothing follows the pointer.
    GamePlayer *pPlayer = reinterpret_cast<GamePlayer *>(uintptr_t(0x40));
    (g->*GameAccess::pPlayers).Add(5, pPlayer);
    g->*GameAccess::pDefaultPlayerID = 5;
    EXPECT_EQ(g->GetPlayer(5), pPlayer);
    EXPECT_EQ(g->GetDefaultPlayer(), pPlayer);
    (g->*GameAccess::pPlayers).RemoveAll();
    (g->*GameAccess::pOptions)[63] = 9;
    EXPECT_EQ(g->GetOption(63), 9u);
    // One past the slot just written: an index out of range reads as 0, as does the largest 32-bit
    // value.
    EXPECT_EQ(g->GetOption(64), 0u);
    EXPECT_EQ(g->GetOption(0xFFFFFFFFu), 0u);
    EXPECT_NE(g->GetAIStack(), nullptr);                        // made by the constructor
    EXPECT_NE(g->GetMessageManager(), nullptr);                 // made by the constructor
    g->Release();
}

TEST_F(GameTest, FactoryKeepsCreationOrderDumpsAndReleasesOnDestruction)
{
    Game *a = f->CreateEmptyGame();
    Game *b = f->CreateEmptyGame();
    a->SetName(String("First"));
    // The second reference gives the (2) in the dump, and shows that shutdown releases a game as
    // often as needed. The other game keeps its single reference and has no name, hence 'Unknown'
    // (1).
    a->AddRef();
    EXPECT_EQ(f->GetGameCount(), 2u);
    EXPECT_EQ(f->GetGameAt(0), a);
    EXPECT_EQ(f->GetGameAt(1), b);
    aLines.clear();
    Log::SetMessageCallback(OnMessage);
    // The callback must be in place by now, since the dump is written during this call. Both game
    // pointers are dead afterwards.
    k.Shutdown();                                   // the factory dumps, then releases a twice and b once
    Log::SetMessageCallback(nullptr);
    const std::vector<std::string> aExpected = {
        "========================", "Dumping Game Factory :", "========================", "Games (2) :",
        "    -> 'First' (2)", "    -> 'Unknown' (1)", "========================" };
    // Shutdown may log more after the dump, so only the first lines are compared. The size check
    // stops the test before the range below could run past the end.
    ASSERT_GE(aLines.size(), aExpected.size());
    EXPECT_EQ(std::vector<std::string>(aLines.begin(), aLines.begin() + aExpected.size()), aExpected);
}

TEST_F(GameTest, ReleasedGamesLeaveTheList)
{
    Game *a = f->CreateEmptyGame();
    Game *b = f->CreateEmptyGame();
    // The last reference takes the game out of the list, and the other one moves from index 1 to
    // 0.
    a->Release();
    EXPECT_EQ(f->GetGameCount(), 1u);
    EXPECT_EQ(f->GetGameAt(0), b);
    b->Release();
    EXPECT_EQ(f->GetGameCount(), 0u);
}

TEST_F(GameTest, IdentityMembersMarkTheGameModified)
{
    Game *g = f->CreateEmptyGame();
    EXPECT_FALSE(g->HasBeenModified());
    g->SetProductName(String("Shown"));            // the host's name does not count as a change
    EXPECT_FALSE(g->HasBeenModified());
    struct Case { const char *pLabel; std::function<void ( )> fSet; } aCases[] = {
        { "name",     [g] { g->SetName(String("Demo")); } },
        { "network",  [g] { g->SetNetworkID(12345); } },
        { "product",  [g] { g->SetProductID(String("P-1")); } },
        { "parental", [g] { g->SetParentalLevel(3); } },
    };
    for (const Case &c : aCases)
    {
        // Clears the flag left by the previous case, so that each setter has to raise it alone.
        g->SetModified(false);
        c.fSet();
        EXPECT_TRUE(g->HasBeenModified()) << c.pLabel;
    }
    EXPECT_STREQ(g->GetProductName().GetSafeBuffer(), "Shown");
    g->SetProductName(String());
    // "Demo" was set by the first case of the loop above.
    EXPECT_STREQ(g->GetProductName().GetSafeBuffer(), "Demo");   // falls back to the game's name
    EXPECT_STREQ(g->GetProductID().GetSafeBuffer(), "P-1");
    EXPECT_EQ(g->GetParentalLevel(), 3);
    // The network ID is hashed as decimal text, not as its four bytes. Zero is hashed like any
    // other number and does not give an empty GUID.
    EXPECT_STREQ(g->GetGUID().GetSafeBuffer(), "827ccb0eea8a706c4c34a16891f84e7b");   // MD5 of "12345"
    g->SetNetworkID(0);
    EXPECT_STREQ(g->GetGUID().GetSafeBuffer(), "cfcd208495d565ef66e7dff9f98764da");   // MD5 of "0"
    g->Release();
}

TEST_F(GameTest, PackPathAndDirectories)
{
    k.SetWorkPath(String("/data/w"));
    Game *g = f->CreateEmptyGame();
    EXPECT_STREQ(g->GetNativePluginsDirectory().GetSafeBuffer(), "/data/w/Plugins/");
    // Backslashes become slashes, and the directory is what runs up to and including the last
    // slash. Without a slash, or with an empty path, it is "./".
    struct Case { const char *pIn, *pPath, *pDirectory; } aCases[] = {
        { "C:\\Games\\demo.zvk",    "C:/Games/demo.zvk",    "C:/Games/" },
        { "packs/demo.zvk",         "packs/demo.zvk",       "packs/" },
        { "demo.zvk",               "demo.zvk",             "./" },
        { "",                       "",                     "./" },
    };
    for (const Case &c : aCases)
    {
        g->SetPackPath(String(c.pIn));
        EXPECT_STREQ(g->GetPackPath().GetSafeBuffer(), c.pPath) << c.pIn;
        EXPECT_STREQ(g->GetPackDirectory().GetSafeBuffer(), c.pDirectory) << c.pIn;
    }
    g->Release();

    // An authoring tool's game lives in the work folder.
    k.Shutdown();
    // The mode is chosen at Init, hence the restart; the game made next comes from the new
    // factory, not from f.
    ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
    k.SetWorkPath(String("/data/w"));
    g = k.pGameFactory->CreateEmptyGame();
    EXPECT_STREQ(g->GetPackDirectory().GetSafeBuffer(), "/data/w/");
    g->Release();
    // The kernel instance is shared by the tests, so the path is emptied for the next one.
    k.SetWorkPath(String());
}

namespace {
struct ScopeAccess : Game
{
    static constexpr auto pBegin = &ScopeAccess::BeginCurrentGameScope;
    // Takes no game: the end of the scope acts on whichever game is current.
    static void End( ) { EndCurrentGameScope(); }
};
int iStops = 0;
void OnStop( Game *, void *p ) { iStops += *static_cast<int *>(p); }
} // namespace

TEST_F(GameTest, CurrentGameScopeHoldsOneReference)
{
    Game *a = f->CreateEmptyGame();
    Game *b = f->CreateEmptyGame();
    (a->*ScopeAccess::pBegin)();
    EXPECT_EQ(k.GetCurrentGame(), a);
    // One reference from the creation and one from the scope.
    EXPECT_EQ(a->GetRefCount(), 2u);
    (a->*ScopeAccess::pBegin)();                    // already current: nothing changes
    EXPECT_EQ(a->GetRefCount(), 2u);
    (b->*ScopeAccess::pBegin)();                    // the held game is released, the new one held
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    ScopeAccess::End();
    EXPECT_EQ(k.GetCurrentGame(), nullptr);
    EXPECT_EQ(b->GetRefCount(), 1u);
    ScopeAccess::End();                             // nothing held: nothing happens

    // Host callbacks are stored with their user data.
    int iWeight = 3;
    a->SetStopCallback(OnStop, &iWeight);
    // A null callback still stores its user data: the two are kept independently.
    a->SetPlayerSceneChangedCallback(nullptr, &iWeight);
    EXPECT_EQ(a->GetPlayerSceneChangedCallback(), nullptr);
    EXPECT_EQ(a->GetPlayerSceneChangedCallbackOwner(), &iWeight);
    a->Release();
    b->Release();
}
