/*
 * Builds game files in memory, writes them to a temporary tree, and checks what Game reads back,
 * what it saves, which warnings it logs and how the game factory shares loaded games.
 * WriteGameFile produces the bytes for a given version; LoadGame stores such bytes as Games/G.gam
 * and loads them into a new Game. Warnings arrive through OnWarning, which appends to the shared
 * list aWarnings, so tests that load repeatedly clear it before judging a load. The fixture starts
 * and shuts down the kernel singleton around each test, and games are released before that
 * shutdown.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// Lives outside the fixture because the log callback is a plain function pointer and cannot carry
// a test object.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// A game file of any version, block by block as each version lays them out
std::string WriteGameFile( uint8_t v )
{
    ByteWriter w;
    w.Header("NcX", v);
    // This block comes first from version 16 on, but after the edition data in versions 11 to 15,
    // hence a lambda called from two places. Versions 11 and 12 hold only the number 77.
    auto General = [&] { w.U32(77); if (v >= 13) w.Str("Prod").U8(3); };
    if (v >= 16) General();
    // Before version 8 there is no count and exactly one name follows.
    if (v >= 8) w.U32(1);
    w.Str("");                                                  // an AI model name: empty, skipped
    if (v < 4) w.Str("ignored");
    if (v >= 3) w.Str("").Str("");                              // no main models
    // The count includes the empty entry. From version 10 on a reader must consume that entry's
    // flag too, or the next block would be read four bytes off.
    w.U32(2).Str("SceneA");
    if (v >= 10) w.U32(1);
    w.Str("");                                                  // discarded with a warning
    if (v >= 10) w.U32(0);
    if (v >= 5) w.U32(1).U8(2).Str("Tex");
    if (v >= 7) w.U32(1).Str("Mdl");
    if (v >= 9) w.BeginSection().U32(0).EndSection();
    if (v >= 12)
    {
        w.BeginSection();
        // Versions 12 and 13 hold the first 13 values, later ones all 15. Index 8 is the 512
        // expected for the shadow buffer size; indices 13 and 14 are the anisotropy level and
        // mipmap bias.
        const uint32_t aValues[] = { 3, 2, 1, 0, 1, 2, 1, 2, 512, 0, 4, 1, 0, 8, 0x3F000000u };
        for (uint32_t i = 0; i < (v >= 14 ? 15u : 13u); ++i) w.U32(aValues[i]);
        w.EndSection();
    }
    // The contents are arbitrary: the reader has to get past them by the section length, without
    // interpreting them.
    if (v >= 6) w.BeginSection().U32(0xDEADBEEF).Str("skipped").EndSection();   // edition data
    if (v >= 11 && v < 16) General();
    if (v >= 15) w.BeginSection().U32(2).Str("PlugA").Str("").EndSection();
    // The 64-bit shader ID is stored as two halves, high one first, so these read back as
    // 0x0102030405060708.
    if (v >= 17) w.BeginSection().U32(1).U8(4).U8(5).U32(0x01020304).U32(0x05060708).EndSection();
    return w.String();
}

class GameFileTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    // As a member, the tree is new for each test and outlives the kernel shutdown in TearDown.
    TempTree t;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        k.SetWorkPath(String(t.Root().c_str()));
        aWarnings.clear();
        // Installed after Init, so anything logged during start-up stays out of the list.
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        k.Shutdown();
    }
    // Returns the game even when the load failed, so that a test can inspect what was left in it.
    // The caller must Release it in both cases.
    Game *LoadGame( const std::string &sBytes, bool *pOk = nullptr )
    {
        t.AddFile("Games/G.gam", sBytes);
        Game *g = k.pGameFactory->CreateEmptyGame();
        // Must come before Load, which derives the path from the name: G gives Games/G.gam under
        // the work path.
        g->SetName(String("G"));
        const bool b = g->Load();
        if (pOk) *pOk = b;
        return g;
    }
};

} // namespace

// A field that a version lacks must keep its default: version 10 yields network ID 0 and an empty
// product ID, while version 13 yields 77 and Prod.
TEST_F(GameFileTest, ReadsEveryVersion)
{
    for (uint8_t v = 0; v <= 17; ++v)
    {
        SCOPED_TRACE(int(v));
        aWarnings.clear();
        bool bOk = false;
        Game *g = LoadGame(WriteGameFile(v), &bOk);
        EXPECT_TRUE(bOk);
        EXPECT_FALSE(g->HasBeenModified());
        EXPECT_EQ(g->GetNetworkID(), v >= 11 ? 77u : 0u);
        EXPECT_STREQ(g->GetProductID().GetSafeBuffer(), v >= 13 ? "Prod" : "");
        EXPECT_EQ(g->GetParentalLevel(), v >= 13 ? 3 : 0);
        EXPECT_EQ(g->GetDefaultPlayerAIModelCount(), 0u);
        ASSERT_EQ(g->GetReferencedScenesCount(), 1u);
        EXPECT_STREQ(g->GetReferencedSceneNameAt(0), "SceneA");
        EXPECT_EQ(g->IsReferencedSceneExternalAt(0), v >= 10);
        EXPECT_EQ(g->GetAdditionalResourceReferenceCount(), v >= 5 ? 1u : 0u);
        EXPECT_EQ(g->HasAdditionalResourceReference(2, String("Tex")), v >= 5);
        EXPECT_EQ(g->HasAdditionalObjectModelReference(String("Mdl")), v >= 7);
        EXPECT_EQ(g->GetOption(Game::kOptionDynamicShadowsBufferSize), v >= 12 ? 512u : 1024u);
        // The 13 values of versions 12 and 13 contain no 8, so there the level comes from the
        // loader and is not copied from the file.
        EXPECT_EQ(g->GetOption(Game::kOptionTexturesAnisotropyLevel), v >= 14 ? 8u : (v >= 12 ? 8u : 1u));
        EXPECT_EQ(g->GetOption(Game::kOptionTexturesMipmapBias), v >= 14 ? 0x3F000000u : 0u);
        EXPECT_EQ(g->GetNativePluginReferenceCount(), v >= 15 ? 1u : 0u);
        EXPECT_EQ(g->GetReferencedShaderCount(), v >= 17 ? 1u : 0u);
        std::vector<std::string> aExpected = { "Invalid Scene reference, discarding it" };
        if (v >= 15) aExpected.push_back("Invalid native plugin reference, discarding it");
        // Comparing whole lists also catches extra or reordered warnings; the scene warning is
        // first because scenes precede plugins in the file.
        EXPECT_EQ(aWarnings, aExpected);
        g->Release();
    }
}

TEST_F(GameFileTest, SavesVersion17ByteForByteAndReadsItBack)
{
    Game *g = k.pGameFactory->CreateEmptyGame();
    g->SetName(String("G"));
    g->SetNetworkID(77);
    g->SetProductID(String("Prod"));
    g->SetParentalLevel(3);
    g->AddReferencedScene(String("SceneA"), Game::kSceneRefExternal);
    g->AddReferencedScene(String("Live"), Game::kSceneRefRuntime);     // not written
    g->AddAdditionalResourceReference(2, String("Tex"));
    g->AddAdditionalObjectModelReference(String("Mdl"));
    g->AddReferencedShader(4, 5, 0x0102030405060708ull);
    t.AddFolder("Games");
    ASSERT_TRUE(g->Save());
    EXPECT_FALSE(g->HasBeenModified());

    ByteWriter w;
    // The scene count is 1 although two were added, as the runtime scene is left out. Blocks with
    // nothing to store still appear, either as a zero count or as an empty section.
    w.Header("NcX", 17).U32(77).Str("Prod").U8(3).U32(0).Str("").Str("").U32(1).Str("SceneA").U32(1)
     .U32(1).U8(2).Str("Tex").U32(1).Str("Mdl").BeginSection().U32(0).EndSection().BeginSection();
    // Pins which options are saved and in what order; the values come from the game itself, so a
    // changed default does not break the test.
    for (uint32_t iOption : { 1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24 }) w.U32(g->GetOption(iOption));
    w.EndSection().BeginSection().EndSection().BeginSection().U32(0).EndSection()
     .BeginSection().U32(1).U8(4).U8(5).U32(0x01020304).U32(0x05060708).EndSection();
    EXPECT_EQ(t.Read("Games/G.gam"), w.String());
    g->Release();

    Game *h = LoadGame(w.String());
    EXPECT_EQ(h->GetNetworkID(), 77u);
    EXPECT_EQ(h->GetReferencedShaderIDAt(0), 0x0102030405060708ull);
    EXPECT_TRUE(h->IsReferencedSceneExternalAt(0));
    h->Release();
}

TEST_F(GameFileTest, RefusesMissingBadAndNamelessFiles)
{
    Game *g = k.pGameFactory->CreateEmptyGame();
    EXPECT_FALSE(g->Load());
    EXPECT_FALSE(g->Save());
    g->SetName(String("Absent"));
    EXPECT_FALSE(g->Load());
    // Stops here on a wrong count, since the lines below index the list. The order follows the
    // calls: nameless load, nameless save, absent file.
    ASSERT_EQ(aWarnings.size(), 3u);
    EXPECT_EQ(aWarnings[0], "Trying to load a game file an empty file name");
    EXPECT_EQ(aWarnings[1], "Trying to save a Game file an empty file name");
    EXPECT_EQ(aWarnings[2].rfind("Cannot open ", 0), 0u);
    g->Release();

    bool bOk = true;
    ByteWriter w;
    w.Header("XcN", 17);
    g = LoadGame(w.String(), &bOk);
    EXPECT_FALSE(bOk);
    g->Release();
}

TEST_F(GameFileTest, HostileAndTruncatedFilesFailWithoutOverReading)
{
    const std::string kDamaged = "Game file '";
    // Looks at the last warning only, because a cut after the scene list logs the invalid scene
    // first. The text between the two matched parts is left unchecked.
    auto SaysDamaged = [&]
    {
        return !aWarnings.empty() && aWarnings.back().rfind(kDamaged, 0) == 0
            && aWarnings.back().find("Games/G.gam' is cut short or damaged: the game is not loaded") != std::string::npos;
    };
    const std::string sFull = WriteGameFile(17);
    // Every cut fails the load with its warning, and nothing past the cut is read
    for (size_t n = 8; n < sFull.size(); ++n)
    {
        aWarnings.clear();
        bool bOk = true;
        Game *g = LoadGame(sFull.substr(0, n), &bOk);
        EXPECT_FALSE(bOk) << n;
        EXPECT_TRUE(SaysDamaged()) << n;
        // The count is 0 if the cut falls before SceneA is complete and 1 after it; the empty
        // second entry adds none.
        EXPECT_LE(g->GetReferencedScenesCount(), 1u);
        g->Release();
    }
    ByteWriter w;
    w.Header("NcX", 17).U32(1).Str("P").U8(0).U32(0xFFFFFFF0u);      // a huge AI model count
    w.U32(0x7FFFFFFF).Chars("ab");                                  // a string longer than the file
    bool bOk = true;
    aWarnings.clear();
    Game *g = LoadGame(w.String(), &bOk);
    EXPECT_FALSE(bOk);
    EXPECT_TRUE(SaysDamaged());
    // The first of the claimed names already runs past the end, so no model is kept and the scene
    // list is not reached.
    EXPECT_EQ(g->GetDefaultPlayerAIModelCount(), 0u);
    EXPECT_EQ(g->GetReferencedScenesCount(), 0u);
    g->Release();

    // A section larger than the file, in a newer version read as 17
    ByteWriter x;
    // The lists are all empty and the final 1000 is taken as a section length with no bytes behind
    // it. The version warning comes first, then the damage warning, hence two.
    x.Header("NcX", 40).U32(5).Str("Q").U8(1).U32(0).Str("").Str("").U32(0).U32(0).U32(0).U32(1000);
    aWarnings.clear();
    bOk = true;
    g = LoadGame(x.String(), &bOk);
    EXPECT_FALSE(bOk);
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_NE(aWarnings[0].find("which has been saved in a more recent format..."), std::string::npos);
    EXPECT_TRUE(SaysDamaged());
    g->Release();
}

TEST_F(GameFileTest, ReferencedScenesAndAdditionalReferences)
{
    Game *g = k.pGameFactory->CreateEmptyGame();
    g->AddReferencedScene(String("A"), 0);
    EXPECT_TRUE(g->HasBeenModified());
    g->SetModified(false);
    g->AddReferencedScene(String("A"), 1);                          // already there: nothing
    EXPECT_FALSE(g->HasBeenModified());
    // The first add decides the flag; repeating it with 1 does not turn the scene external.
    EXPECT_FALSE(g->IsReferencedSceneExternalAt(0));
    EXPECT_NE(g->GetReferencedScene(String("A")), nullptr);
    g->SetReferencedSceneExternalAt(0, true);
    EXPECT_TRUE(g->IsReferencedSceneExternalAt(0));
    g->RemoveReferencedScene(String("A"));
    EXPECT_EQ(g->GetReferencedScenesCount(), 0u);

    g->AddAdditionalObjectModelReference(String("M"));
    g->AddAdditionalObjectModelReference(String("M"));
    EXPECT_EQ(g->GetAdditionalObjectModelReferenceCount(), 1u);
    g->AddAdditionalResourceReference(1, String("R"));
    // Type and name together form the key, so R counts once under type 1 and once under type 2.
    g->AddAdditionalResourceReference(2, String("R"));
    EXPECT_EQ(g->GetAdditionalResourceReferenceCount(), 2u);
    g->RemoveAdditionalResourceReference(1, String("R"));
    EXPECT_EQ(g->GetAdditionalResourceReferenceTypeAt(0), 2u);
    g->SetModified(false);
    // Adding a shader leaves the modified flag alone, whereas clearing the list sets it.
    g->AddReferencedShader(1, 2, 3);
    EXPECT_FALSE(g->HasBeenModified());
    g->RemoveAllReferencedShaders();
    EXPECT_TRUE(g->HasBeenModified());
    g->Release();
}

TEST_F(GameFileTest, FactoryGetGameSharesLoadedGamesAndListsNoFailedOne)
{
    t.AddFile("Games/G.gam", WriteGameFile(17));
    Game *a = k.pGameFactory->GetGame(String("G"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNetworkID(), 77u);
    EXPECT_EQ(k.pGameFactory->GetGame(String("G")), a);         // one more reference
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(k.pGameFactory->GetGame(String("g")), nullptr);  // exact names: no such file
    EXPECT_EQ(k.pGameFactory->GetGame(String("Absent")), nullptr);
    EXPECT_EQ(k.pGameFactory->GetGameCount(), 1u);
    // A file cut short gives no game, and the scene it named before the cut goes with it
    const std::string sFull = WriteGameFile(17);
    t.AddFile("Games/Cut.gam", sFull.substr(0, sFull.size() - 3));
    // Taken while the first game is still loaded, so its scenes count in both readings and only
    // leftovers of the failed load would show.
    const uint32_t nScenes = k.GetSceneFactory()->GetScenesCount();
    EXPECT_EQ(k.pGameFactory->GetGame(String("Cut")), nullptr);
    EXPECT_EQ(k.pGameFactory->GetGameCount(), 1u);
    EXPECT_EQ(k.GetSceneFactory()->GetScenesCount(), nScenes);
    a->Release();
    // One Release for each successful GetGame. The count then drops to 0, so the factory itself
    // keeps no game alive.
    a->Release();
    EXPECT_EQ(k.pGameFactory->GetGameCount(), 0u);
}
