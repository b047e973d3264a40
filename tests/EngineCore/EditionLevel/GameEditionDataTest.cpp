/*
 * Checks the test script commands and the implicit resource references that GameEditionData adds
 * to a game, first on their own and then through whole game files. The command block is saved to
 * and loaded from a MemoryFile, so its bytes can be compared directly. The other tests use a
 * temporary folder as the kernel's work path, with model and game files in it. The last test runs
 * the kernel in authoring mode and then in client mode, to show that both can read the same game
 * file.
 */
#include "EngineCore/EditionLevel/GameEditionData.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

struct GameData : GameEditionData
{
    using GameEditionData::SetGame;
    using GameEditionData::operator=;
};

std::vector<std::string> aWarnings;
std::vector<std::pair<int, std::string>> aMessages;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }
void OnMessage( int c, const char *p ) { aMessages.emplace_back(c, p); }

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // AddData leaves the bytes to be read from the start, so the position is set back to 0 before
    // a Load.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Built from a pointer range and not from a C string, because the blocks contain zero bytes.
    std::string Bytes( )                                            { const uint8_t *p = f.GetStream().GetData(0); return std::string(p, p + f.GetLength()); }
};

std::vector<std::string> Commands( const GameEditionData &d )
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < d.GetTestScriptCommandCount(); ++i) v.push_back(d.GetTestScriptCommandAt(i).GetSafeBuffer());
    return v;
}

// A model file whose header lists the resources it references
std::string ModelFile( const std::vector<std::pair<uint8_t, std::string>> &aRefs )
{
    ByteWriter w;
    // The section holds a reference count and then, for each reference, a type byte and a name.
    w.Str("NcX").U32(0).U8(6).U8(0).U16(0).BeginSection().U32(uint32_t(aRefs.size()));
    for (const auto &o : aRefs) w.U8(o.first).Str(o.second);
    w.EndSection();
    return w.String();
}

class GameEditionDataTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    TempTree t;
    // Kept apart from SetUp so that a test can go on in another mode. It must call Shutdown first;
    // TearDown then stops whichever kernel was started last.
    void Start( Kernel::Mode e )
    {
        ASSERT_TRUE(k.Init(e));
        // Relative names such as "Models/A.mdo" and "Games/G.gam" are thereby looked up inside the
        // temporary folder.
        k.SetWorkPath(String(t.Root().c_str()));
        aWarnings.clear();
        aMessages.clear();
        Log::SetWarningCallback(OnWarning);
        Log::SetMessageCallback(OnMessage);
    }
    void SetUp( ) override      { Start(Kernel::kModeAuthoring); }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        k.Shutdown();
    }
    // The caller must call Release on the game. Its name "G" leads to the file "Games/G.gam".
    Game *NewGame( )
    {
        Game *g = k.pGameFactory->CreateEmptyGame();
        g->SetName(String("G"));
        return g;
    }
};

} // namespace

TEST_F(GameEditionDataTest, CommandList)
{
    GameData d;
    EXPECT_FALSE(d.HasTestScript());
    EXPECT_TRUE(d.AddTestScriptCommand(String("b")));
    EXPECT_TRUE(d.InsertTestScriptCommandAt(0, String("a")));
    // An index equal to the count, here 2, appends; a larger one, such as 9 with three commands,
    // is refused.
    EXPECT_TRUE(d.InsertTestScriptCommandAt(2, String("c")));
    EXPECT_FALSE(d.InsertTestScriptCommandAt(9, String("x")));
    EXPECT_EQ(Commands(d), (std::vector<std::string>{ "a", "b", "c" }));
    d.RemoveTestScriptCommandAt(1);
    // Removing at an index past the end does nothing.
    d.RemoveTestScriptCommandAt(7);
    EXPECT_EQ(Commands(d), (std::vector<std::string>{ "a", "c" }));
    EXPECT_TRUE(d.GetTestScriptCommandAt(2).IsEmpty());
    GameData e;
    e = d;
    EXPECT_EQ(Commands(e), (std::vector<std::string>{ "a", "c" }));
    d.RemoveAllTestScriptCommands();
    EXPECT_FALSE(d.HasTestScript());
    // The assigned object has its own list, so emptying the source leaves its two commands in
    // place.
    EXPECT_EQ(e.GetTestScriptCommandCount(), 2u);
}

TEST_F(GameEditionDataTest, BlockBytesAndLoads)
{
    GameData d;
    MemoryFile oEmpty;
    EXPECT_TRUE(d.Save(oEmpty.f));
    // One version byte and one count byte. The length 2 is passed because the string would
    // otherwise end at the zero byte.
    EXPECT_EQ(oEmpty.Bytes(), std::string("\x01\x00", 2));
    d.AddTestScriptCommand(String("run"));
    d.AddTestScriptCommand(String(""));
    MemoryFile m;
    EXPECT_TRUE(d.Save(m.f));
    ByteWriter w;
    w.Hex("01 02").Str("run").Str("");
    EXPECT_EQ(m.Bytes(), w.String());

    // Any version; a count of 0 reads two bytes; loaded commands follow those already there.
    ByteWriter oZero;
    // The FF after the count of 0 belongs to whatever follows the block, and the offset of 2 shows
    // that it was left unread.
    oZero.Hex("07 00 FF");
    MemoryFile z(oZero);
    EXPECT_TRUE(d.Load(z.f));
    EXPECT_EQ(z.f.GetOffset(), 2u);
    ByteWriter oTwo;
    oTwo.Hex("09 02").Str("x").Str("y");
    MemoryFile r(oTwo);
    EXPECT_TRUE(d.Load(r.f));
    EXPECT_EQ(r.f.GetOffset(), oTwo.Size());
    EXPECT_EQ(Commands(d), (std::vector<std::string>{ "run", "", "x", "y" }));

    // A block cut short stops at the first field that is not there, raising no read error.
    for (size_t n = 0; n < oTwo.Size(); ++n)
    {
        SCOPED_TRACE(n);
        ByteWriter oCut;
        oCut.Bytes(oTwo.Ptr(), n);
        MemoryFile c(oCut);
        GameData e;
        EXPECT_FALSE(e.Load(c.f));
        EXPECT_FALSE(c.f.HasReadError());
        // Each cut falls before the end of "y", so at best "x" was complete. Commands read before
        // the failure stay in the list.
        EXPECT_LE(e.GetTestScriptCommandCount(), 1u);
    }
}

TEST_F(GameEditionDataTest, MoreThan255CommandsSaveTheFirst255AndFail)
{
    GameData d;
    for (int i = 0; i < 300; ++i) d.AddTestScriptCommand(String(std::to_string(i).c_str()));
    MemoryFile m;
    // The count is a single byte, so 255 is the limit. Save returns false to report the loss, yet
    // writes a complete block that loads without error.
    EXPECT_FALSE(d.Save(m.f));
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Test script has 300 commands: only the first 255 are saved" }));
    EXPECT_EQ(d.GetTestScriptCommandCount(), 300u);
    m.f.Goto(0);
    GameData e;
    EXPECT_TRUE(e.Load(m.f));
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
    ASSERT_EQ(e.GetTestScriptCommandCount(), 255u);
    // Index 254 is the last of 255 commands, which shows that the end was cut off and not the
    // beginning.
    EXPECT_STREQ(e.GetTestScriptCommandAt(254).GetSafeBuffer(), "254");
}

TEST_F(GameEditionDataTest, ImplicitReferencesFromTheAdditionalModels)
{
    // A and B together list four references, but type 1 "Tex" occurs in both, so three distinct
    // pairs remain. The same name under type 6 counts separately.
    t.AddFile("Models/A.mdo", ModelFile({ { 1, "Tex" }, { 3, "Mat" } }));
    t.AddFile("Models/Sub/B.mdo", ModelFile({ { 1, "Tex" }, { 6, "Tex" } }));
    t.AddFile("escape.mdo", ModelFile({ { 2, "Outside" } }));
    t.AddFile("Models/Bad.mdo", "not a model");
    Game *g = NewGame();
    GameEditionData *d = g->GetEditionData();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(g->HasEditionData());
    // "Missing" has no file, "Bad" is no model, and the two names leading out of the Models folder
    // must not be followed: "../escape" would otherwise bring in "Outside". One bad name does not
    // stop the others.
    for (const char *p : { "A", "Sub/B", "Missing", "../escape", "/etc/passwd", "Bad" }) g->AddAdditionalObjectModelReference(String(p));
    aWarnings.clear();
    d->RebuildImplicitResourcesReferences();
    EXPECT_TRUE(d->HasImplicitResourceReference(1, String("Tex")));
    EXPECT_TRUE(d->HasImplicitResourceReference(6, String("Tex")));
    EXPECT_TRUE(d->HasImplicitResourceReference(3, String("Mat")));
    EXPECT_FALSE(d->HasImplicitResourceReference(3, String("Tex")));
    EXPECT_FALSE(d->HasImplicitResourceReference(2, String("Outside")));
    ASSERT_FALSE(aMessages.empty());
    EXPECT_EQ(aMessages.back(), std::make_pair(6, std::string("Rebuilt implicit resources references (3)")));

    // Without a game the table is emptied and nothing is logged.
    GameData e;
    e = *static_cast<GameData *>(d);
    EXPECT_TRUE(e.HasImplicitResourceReference(1, String("Tex")));
    e.SetGame(nullptr);
    aMessages.clear();
    e.RebuildImplicitResourcesReferences();
    EXPECT_FALSE(e.HasImplicitResourceReference(1, String("Tex")));
    EXPECT_TRUE(aMessages.empty());
    g->Release();
}

TEST_F(GameEditionDataTest, GameFileKeepsTheScriptInAuthoringModeOnly)
{
    Game *g = NewGame();
    ASSERT_NE(g->GetEditionData(), nullptr);
    g->GetEditionData()->AddTestScriptCommand(String("step"));
    g->SetNetworkID(5);
    t.AddFolder("Games");
    ASSERT_TRUE(g->Save());
    const std::string sAuthoring = t.Read("Games/G.gam");
    ByteWriter oBlock;
    // The block sits in a section of its own, whose length lets a reader skip it without
    // understanding it.
    oBlock.BeginSection().Hex("01 01").Str("step").EndSection();
    EXPECT_NE(sAuthoring.find(oBlock.String()), std::string::npos);
    g->GetEditionData()->RemoveAllTestScriptCommands();
    g->Release();

    // Read again by the authoring host: the commands come back (not added twice on a reload).
    Game *h = NewGame();
    ASSERT_TRUE(h->Load());
    // Loading a block appends commands, as shown above, so a game that is loaded twice must empty
    // the list first, or "step" would appear twice.
    ASSERT_TRUE(h->Load());
    EXPECT_EQ(Commands(*h->GetEditionData()), (std::vector<std::string>{ "step" }));
    h->GetEditionData()->RemoveAllTestScriptCommands();
    ASSERT_TRUE(h->Save());
    std::string sPlayer = sAuthoring;
    // Without edition data the section has length 0, so just its four length bytes remain.
    sPlayer.replace(sAuthoring.find(oBlock.String()), oBlock.Size(), std::string(4, '\0'));
    std::string sEmptyScript = sPlayer;
    // The place is counted from the end of the file, because a search for four zero bytes could
    // stop at another field. The six new bytes are the length 2, version 1 and count 0.
    sEmptyScript.replace(sPlayer.size() - (sAuthoring.size() - sAuthoring.find(oBlock.String()) - oBlock.Size()) - 4, 4, std::string("\x02\0\0\0\x01\0", 6));
    EXPECT_EQ(t.Read("Games/G.gam"), sEmptyScript);                // an empty script is a block of two bytes
    h->Release();
    k.Shutdown();

    // The player skips the block, keeps no edition data and writes the file it always wrote.
    Start(Kernel::kModeClient);
    // Puts the authoring file back, since the save above replaced it with one that has an empty
    // script.
    t.AddFile("Games/G.gam", sAuthoring);
    Game *p = NewGame();
    EXPECT_FALSE(p->HasEditionData());
    EXPECT_EQ(p->GetEditionData(), nullptr);
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetNetworkID(), 5u);
    ASSERT_TRUE(p->Save());
    // Loading and saving in client mode therefore removes the script from the file and leaves the
    // other bytes as they were.
    EXPECT_EQ(t.Read("Games/G.gam"), sPlayer);
    p->Release();
}
