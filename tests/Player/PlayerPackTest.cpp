/*
 * Checks how the player picks the pack it plays, using real files laid out in a temporary tree.
 * The settings object carries the request in (pack name, mode, configuration reference) and takes
 * the answer out (root folder, pack and configuration addresses), which the pack check and the
 * window title then read. Tests add files to the tree step by step and choose again with fresh
 * settings, so a later expectation also rests on the files added earlier in that test. The last
 * two tests need no tree: one runs the title rule over a table, the other looks at the folder of
 * the running test program.
 */
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "Player/PlayerPack.h"
#include "tools/lib/PakWriter.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <string>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }
String S( const std::string &s ) { return String(s.c_str()); }

// A program folder, a current folder and a per-user folder, all inside one temporary tree.
class PlayerPack : public ::testing::Test
{
protected:
    // The per-user folder is looked up through XDG_DATA_HOME, so pointing it into the tree keeps
    // packs installed for the real user out of the search. The data folder is not made here: that
    // place is empty until a test puts a file in it.
    PlayerPack( ) : oData("XDG_DATA_HOME", (oTree.Root() + "/data").c_str())
    {
        oTree.AddFolder("prog");
        oTree.AddFolder("cwd");
    }
    std::string Path( const std::string &s ) const { return oTree.Root() + "/" + s; }
    // Both folders are passed with their closing slash, the same form in which sRootFolder is
    // expected back.
    bool Choose( Player::PlayerSettings &o ) { return Player::ChoosePlayerPack(o, S(Path("prog/")), S(Path("cwd/"))); }

    // Must stay declared before oData: members are initialised in declaration order, and oData's
    // initialiser already calls oTree.Root().
    VelmoTest::TempTree oTree;
    ScopedEnv           oData;
};

} // namespace

TEST_F(PlayerPack, FirstPackInNameOrder)
{
    // A folder without any pack gives an empty name.
    EXPECT_EQ(Text(Player::FindFirstPackFile(S(Path("prog/")))), "");
    // None of the next five may be picked: two names are reserved for the start-up and options
    // packs, one has nothing before its extension, one has another extension, and a.zvk, though
    // first by name, is a folder.
    oTree.AddFile("prog/VLMStartup.zvk", "s");
    oTree.AddFile("prog/VLMOptions.zvk", "o");
    oTree.AddFile("prog/.zvk", "too short");
    oTree.AddFile("prog/notes.txt", "t");
    oTree.AddFolder("prog/a.zvk");
    EXPECT_EQ(Text(Player::FindFirstPackFile(S(Path("prog/")))), "");
    oTree.AddFile("prog/c.zvk", "c");
    oTree.AddFile("prog/B.ZVK", "b");
    // B.ZVK was added last and still wins, so the name decides and not the order of creation. Its
    // extension also counts in capitals.
    EXPECT_EQ(Text(Player::FindFirstPackFile(S(Path("prog/")))), "B.ZVK");
}

// With no argument the pack beside the program is chosen, and the start-up pack and a
// configuration document of the same name beside it are used.
TEST_F(PlayerPack, PackBesideTheProgram)
{
    oTree.AddFile("prog/VLMStartup.zvk", "s");
    oTree.AddFile("prog/VLMOptions.zvk", "o");
    oTree.AddFile("prog/Game.zvk", "g");
    Player::PlayerSettings o;
    ASSERT_TRUE(Choose(o));
    EXPECT_EQ(o.iMode, 0);
    // The name was empty on input; the search fills in the bare file name, while the addresses
    // below carry the full path.
    EXPECT_EQ(Text(o.sPackName), "Game.zvk");
    EXPECT_EQ(Text(o.sRootFolder), Path("prog/"));
    EXPECT_EQ(Text(o.sStartupPackAddress), "file://" + Path("prog/VLMStartup.zvk"));
    EXPECT_EQ(Text(o.sDataPackAddress), "file://" + Path("prog/Game.zvk"));
    EXPECT_EQ(Text(o.sConfigAddress), "");
    EXPECT_EQ(Text(Player::BuildPlayerWindowTitle(o.sDataPackAddress)), "Game");

    // The document is found by swapping the extension of the chosen pack: Game.zvk leads to
    // Game.xml.
    oTree.AddFile("prog/Game.xml", "<x/>");
    Player::PlayerSettings o2;
    ASSERT_TRUE(Choose(o2));
    EXPECT_EQ(Text(o2.sConfigAddress), "file://" + Path("prog/Game.xml"));

    // A reference given by the caller wins over Game.xml, which still lies beside the pack, and is
    // kept exactly as written.
    Player::PlayerSettings o3;
    o3.bHasConfigReference = true;
    o3.sConfigReference = "http://host/start.xml";
    ASSERT_TRUE(Choose(o3));
    EXPECT_EQ(Text(o3.sConfigAddress), "http://host/start.xml");
}

TEST_F(PlayerPack, NamedPack)
{
    oTree.AddFile("packs/A.zvk", "a");
    Player::PlayerSettings o;
    o.sPackName = S(Path("packs/A.zvk"));
    ASSERT_TRUE(Choose(o));
    EXPECT_EQ(Text(o.sRootFolder), Path("packs/"));
    // The start-up pack is optional: this tree holds none, so its address stays empty and the
    // choice still succeeds.
    EXPECT_EQ(Text(o.sStartupPackAddress), "");
    EXPECT_EQ(Text(o.sDataPackAddress), "file://" + Path("packs/A.zvk"));

    // A name that is no file: the program's folder is the root, and the name is kept as an address.
    Player::PlayerSettings oRemote;
    oRemote.sPackName = "http://host/B.zvk";
    ASSERT_TRUE(Choose(oRemote));
    EXPECT_EQ(Text(oRemote.sRootFolder), Path("prog/"));
    EXPECT_EQ(Text(oRemote.sDataPackAddress), "http://host/B.zvk");
    EXPECT_EQ(Text(oRemote.sConfigAddress), "");

    // A bare name found beside the program.
    oTree.AddFile("prog/C.zvk", "c");
    Player::PlayerSettings oBare;
    // Only the program folder holds this file, so the address shows which folder completed the
    // bare name.
    oBare.sPackName = "C.zvk";
    ASSERT_TRUE(Choose(oBare));
    EXPECT_EQ(Text(oBare.sDataPackAddress), "file://" + Path("prog/C.zvk"));
}

// The options pack: in the current folder, else beside the root, else in the per-user folder;
// without one the process must end (false).
TEST_F(PlayerPack, OptionsPack)
{
    // Nothing is named and the tree holds no pack at all, so there is neither a game nor an
    // options pack to fall back on.
    Player::PlayerSettings o;
    EXPECT_FALSE(Choose(o));

    oTree.AddFile("data/Quarryfen/Player/VLMOptions.zvk", "u");
    Player::PlayerSettings oUser;
    ASSERT_TRUE(Choose(oUser));
    // The mode moved from 0 to 1 by itself: with no game pack, the options pack becomes the data
    // pack.
    EXPECT_EQ(oUser.iMode, 1);
    EXPECT_EQ(Text(oUser.sDataPackAddress), "file://" + Path("data/Quarryfen/Player/VLMOptions.zvk"));

    // The places are filled from the last one searched to the first. Earlier files stay, so each
    // new address proves that its folder is searched before the ones already filled.
    oTree.AddFile("prog/VLMOptions.zvk", "p");
    Player::PlayerSettings oRoot;
    ASSERT_TRUE(Choose(oRoot));
    EXPECT_EQ(Text(oRoot.sDataPackAddress), "file://" + Path("prog/VLMOptions.zvk"));

    oTree.AddFile("cwd/VLMOptions.zvk", "c");
    oTree.AddFile("prog/Game.zvk", "g");
    Player::PlayerSettings oAbout;
    oAbout.iMode = Player::PlayerSettings::kModeAbout;
    ASSERT_TRUE(Choose(oAbout));
    EXPECT_EQ(oAbout.iMode, 2);                                 // a pack is known: the mode stays
    EXPECT_EQ(Text(oAbout.sDataPackAddress), "file://" + Path("cwd/VLMOptions.zvk"));
}

// What the process says when the options pack is needed and missing: where it looked
TEST_F(PlayerPack, MissingOptionsPackSaysWhereItLooked)
{
    // The folders appear in the order of the search, each with its closing slash.
    const std::string sWhere = " in \"" + Path("cwd/") + "\", in \"" + Path("prog/") + "\" or in \"" + Path("data/Quarryfen/Player/") + "\"";
    Player::PlayerSettings o;
    String sMissing;
    EXPECT_FALSE(Player::ChoosePlayerPack(o, S(Path("prog/")), S(Path("cwd/")), &sMissing));
    EXPECT_EQ(Text(sMissing), "nothing to play: no pack given, no .zvk file in \"" + Path("prog/") + "\", and no VLMOptions.zvk" + sWhere);

    // With a game pack present the message speaks of the options pack alone. The whole text is
    // compared, so it must replace what the first call left in sMissing.
    oTree.AddFile("prog/Game.zvk", "g");
    Player::PlayerSettings oOptions;
    oOptions.iMode = Player::PlayerSettings::kModeOptions;
    EXPECT_FALSE(Player::ChoosePlayerPack(oOptions, S(Path("prog/")), S(Path("cwd/")), &sMissing));
    EXPECT_EQ(Text(sMissing), "no options pack VLMOptions.zvk" + sWhere);

    Player::PlayerSettings oHere;
    oHere.iMode = Player::PlayerSettings::kModeAbout;
    // An empty current folder has no path to quote, so the message uses words in its place.
    EXPECT_FALSE(Player::ChoosePlayerPack(oHere, S(Path("prog/")), String(), &sMissing));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(Text(sMissing).rfind("no options pack VLMOptions.zvk in the current folder, in ", 0), 0u) << Text(sMissing);
}

// The chosen game pack is checked before anything starts: a sound pack and an http or https address
// pass; a missing file, a folder, a file that is no pack and an address of another scheme are named
// with the reason.
TEST_F(PlayerPack, CheckNamesThePackAndWhyItCannotBeOpened)
{
    // The scheme is repeated as it was typed: "FTP" stays in capitals in the message.
    auto Unsupported = []( const std::string &sScheme )
    {
        return "its scheme \"" + sScheme + "\" is not supported (only http and https addresses can be downloaded)";
    };
    oTree.AddFolder("packs");
    Corvane::Tools::PakWriter w;
    w.Add("Games/G.gam", "game");
    ASSERT_TRUE(w.Write(Path("packs/Good.zvk"), Corvane::Tools::PakWriter::Options()));
    // This file is long enough for a header, the next is eight bytes in all; both must end in the
    // same message.
    oTree.AddFile("packs/Text.zvk", "no pack, only text, but long enough to hold a pack header\n");
    oTree.AddFile("packs/Short.zvk", "VLMPACK1");
    oTree.AddFolder("packs/Folder.zvk");
    oTree.AddFile("prog/Beside.zvk", "text");
    struct Case { std::string sName, sProblem; } aCases[] = {
        { Path("packs/Good.zvk"),               "" },
        { "file://" + Path("packs/Good.zvk"),   "" },
        { "http://host/Game.zvk",               "" },
        { "https://host/a?b=c",                 "" },
        { Path("packs/Text.zvk"),               "cannot open the pack \"" + Path("packs/Text.zvk") + "\": not a game pack (no valid pack header and entry table)" },
        { Path("packs/Short.zvk"),              "cannot open the pack \"" + Path("packs/Short.zvk") + "\": not a game pack (no valid pack header and entry table)" },
        { "Beside.zvk",                         "cannot open the pack \"" + Path("prog/Beside.zvk") + "\": not a game pack (no valid pack header and entry table)" },
        { Path("packs/Folder.zvk"),             "cannot open the pack \"" + Path("packs/Folder.zvk") + "\": it is a folder, not a pack file" },
        { "file://" + Path("packs/Folder.zvk"), "cannot open the pack \"" + Path("packs/Folder.zvk") + "\": it is a folder, not a pack file" },
        { "Gone.zvk",                           "cannot open the pack \"Gone.zvk\": no such file (nor \"" + Path("prog/Gone.zvk") + "\")" },
        { "file:///nowhere/x.zvk",              "cannot open the pack \"/nowhere/x.zvk\": No such file or directory" },
        // Schemes in any case; one that nothing downloads is named
        { "HTTP://host/Game.zvk",               "" },
        { "Https://host/Game.zvk",              "" },
        { "FILE://" + Path("packs/Text.zvk"),   "cannot open the pack \"" + Path("packs/Text.zvk") + "\": not a game pack (no valid pack header and entry table)" },
        { "ftp://host/Game.zvk",                "cannot open the pack \"ftp://host/Game.zvk\": " + Unsupported("ftp") },
        { "htp://host/Game.zvk",                "cannot open the pack \"htp://host/Game.zvk\": " + Unsupported("htp") },
        { "gopher://host:70/1/Game.zvk",        "cannot open the pack \"gopher://host:70/1/Game.zvk\": " + Unsupported("gopher") },
        { "FTP://host/Game.zvk",                "cannot open the pack \"FTP://host/Game.zvk\": " + Unsupported("FTP") },
        { "my games://x.zvk",                   "cannot open the pack \"my games://x.zvk\": no such file (nor \"" + Path("prog/my games://x.zvk") + "\")" },
    };
    for (const Case &c : aCases)
    {
        Player::PlayerSettings o;
        o.sPackName = S(c.sName);
        // Choosing succeeds even for a missing file, a folder or an unsupported scheme; only the
        // check that follows tells them apart.
        ASSERT_TRUE(Choose(o)) << c.sName;
        EXPECT_EQ(Text(Player::CheckPlayerPack(o)), c.sProblem) << c.sName;
    }
}

TEST(PlayerWindowTitle, LastNameWithoutPackExtension)
{
    // Both kinds of slash end a folder, so "a\b/c\d.zvk" gives "d". The extension goes only in
    // lower case, unlike in the folder search, and only if something is left: ".zvk" stays whole.
    // A query stays part of the name.
    struct Case { const char *pAddress, *pTitle; } aCases[] = {
        { "file:///a/b/Demo-1.0.zvk", "Demo-1.0" }, { "C:\\x\\Game.zvk", "Game" }, { "a\\b/c\\d.zvk", "d" },
        { ".zvk", ".zvk" }, { "a.zvk", "a" }, { "a.ZVK", "a.ZVK" }, { "http://h/p?x=1", "p?x=1" }, { "name", "name" }, { "", "" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Text(Player::BuildPlayerWindowTitle(String(c.pAddress))), c.pTitle) << c.pAddress;
}

TEST(PlayerProgramFolder, EndsWithSlash)
{
    const std::string s = Text(Player::GetProgramFolder());
    // Stops here on an empty result, because back() on an empty string is undefined.
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back(), '/');
    // The running program is this test, so its own file must be in the folder. The folder itself
    // exists but does not count as a file that opens.
    EXPECT_TRUE(Player::FileOpens(String((s + "PlayerPackTest").c_str())));
    EXPECT_FALSE(Player::FileOpens(String(s.c_str())));
}
