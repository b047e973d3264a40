/*
 * Writes small configuration files into a temporary tree, reads them back and checks what comes
 * out. ClientConfigFile gives a table of text entries, while ReadPlayerConfigFile fills a
 * PlayerSettings, so the first tests give both the same file and pin down where their results
 * differ. The later tests cover the work folder and the search by LookUpPlayerConfig, with the XDG
 * variables pointed into the tree so that the real user folders play no part.
 */
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "Player/PlayerConfig.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <string>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }

// Lines of the form K5=5, used to fill the client's table; Keys(0, 70) runs from K0 to K69.
std::string Keys( int iFirst, int iCount )
{
    std::string s;
    for (int i = iFirst; i < iFirst + iCount; ++i) s += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    return s;
}

} // namespace

// The same file through the client's reader (trimmed, first key wins, 64 entries) and the shell's
// (untrimmed, every line applied in turn).
TEST(ConfigReaders, SideBySide)
{
    // Longer than the 1023 characters a reader keeps of a line. The row using it checks that the
    // rest of the line does not spoil the ResWidth line after it.
    const std::string sLong(3000, 'a');
    // Rows hold what the code does, including results that may surprise: a last line without a
    // line feed is dropped by both readers, and an empty first line leaves the shell with 0 where
    // the client still finds 800.
    struct Case
    {
        const char     *pName;
        std::string     sContent;
        const char     *pClientWidth, *pClientHeight;  // null: no entry
        int32_t         iShellWidth, iShellHeight;
        bool            bShellFullscreen;
    } aCases[] = {
        { "plain",              "ResWidth=1024\nResHeight=768\n",                       "1024", "768",  1024, 768, true },
        { "blanks around =",    "ResWidth = 1024\n ResHeight\t=\t768 \n",               "1024", "768",  0, 0, true },
        { "CR LF and section",  "[Display]\r\nResWidth=1024\r\nResHeight=768\r\n",      "1024", "768",  1024, 768, true },
        { "no final line feed", "[Display]\r\nResWidth=1024\r\nResHeight=768",          "1024", nullptr, 1024, 0, true },
        { "full screen CR LF",  "Fullscreen=0\nFullscreen=1\r\n",                       nullptr, nullptr, 0, 0, true },
        { "full screen text",   "Fullscreen=true\n",                                    nullptr, nullptr, 0, 0, false },
        { "after empty line",   "\nResWidth=800\n",                                     "800", nullptr, 0, 0, true },
        { "empty line, section","ResWidth=800\n\n[Sec]\nResHeight=600\n",               "800", "600", 800, 600, true },
        { "repeated key",       "ResWidth=800\nResWidth=1024\n",                        "800", nullptr, 1024, 0, true },
        { "not positive",       "ResWidth=-5\nResHeight=0\n",                           "-5", "0", 0, 0, true },
        { "lower-case key",     "reswidth=640\n",                                       nullptr, nullptr, 0, 0, true },
        { "huge line",          "WindowResWidth=" + sLong + "\nResWidth=640\n",        "640", nullptr, 640, 0, true },
        { "more than 64 keys",  Keys(0, 70) + "ResWidth=320\n",                         nullptr, nullptr, 320, 0, true },
        { "no equals sign",     "ResWidth 640\nResHeight=480\n",                        nullptr, "480", 0, 480, true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        VelmoTest::TempTree oTree;
        const std::string sPath = oTree.AddFile("VLMClient.cfg", c.sContent);

        ClientCore::ClientConfigFile oClient{String(sPath.c_str())};
        String s;
        EXPECT_EQ(oClient.GetString("ResWidth", s), c.pClientWidth != nullptr);
        // The text is compared for expected entries alone: a null pointer can't be compared with a
        // string, and s is shared by both lookups.
        if (c.pClientWidth) { EXPECT_EQ(Text(s), c.pClientWidth); }
        EXPECT_EQ(oClient.GetString("ResHeight", s), c.pClientHeight != nullptr);
        if (c.pClientHeight) { EXPECT_EQ(Text(s), c.pClientHeight); }

        Player::PlayerSettings o;
        // True means that the file was read, not that a key applied: the lower-case row passes
        // here with 0, 0 and true. A failure ends the whole test, so later rows would not run.
        ASSERT_TRUE(Player::ReadPlayerConfigFile(String(sPath.c_str()), o));
        EXPECT_EQ(o.iFullscreenWidth, c.iShellWidth);
        EXPECT_EQ(o.iFullscreenHeight, c.iShellHeight);
        EXPECT_EQ(o.bFullscreen, c.bShellFullscreen);
    }
}

TEST(ConfigReaders, LongLinesAreCutNotOverrun)
{
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("VLMClient.cfg", "WorkingDirectory=" + std::string(5000, 'w') + "\nUpdatePath=" + std::string(2000, 'u') + "\n");
    ClientCore::ClientConfigFile oClient{String(sPath.c_str())};
    ASSERT_EQ(oClient.GetCount(), 2u);
    // The limit counts the key and the equals sign: "WorkingDirectory=" takes 17 of the 1023
    // characters, which leaves 1006 of the value. "UpdatePath=" takes 11 and leaves 1012.
    EXPECT_EQ(Text(oClient.GetValueAt(0)), std::string(1023 - 17, 'w'));
    EXPECT_EQ(Text(oClient.GetValueAt(1)), std::string(1023 - 11, 'u'));

    Player::PlayerSettings o;
    ASSERT_TRUE(Player::ReadPlayerConfigFile(String(sPath.c_str()), o));
    EXPECT_EQ(Text(o.sWorkFolder), std::string(1023 - 17, 'w'));
}

TEST(ConfigReaders, ClientTableKeepsTheFirst64AndEmptyKeys)
{
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("VLMClient.cfg", "=orphan\n" + Keys(0, 70));
    ClientCore::ClientConfigFile oClient{String(sPath.c_str())};
    ASSERT_EQ(oClient.GetCount(), 64u);
    EXPECT_EQ(Text(oClient.GetKeyAt(0)), "");
    // The empty key of "=orphan" uses up entry 0, so K0 to K62 fill entries 1 to 63 and K63 is the
    // first one left out.
    EXPECT_EQ(Text(oClient.GetKeyAt(63)), "K62");
    // A value the file can't give, to show that a failed GetInteger leaves its output alone.
    int32_t i = -1;
    EXPECT_FALSE(oClient.GetInteger("K63", i));
    EXPECT_EQ(i, -1);
}

TEST(PlayerConfig, WorkFolderKeys)
{
    VelmoTest::TempTree oTree;
    ScopedEnv oData("XDG_DATA_HOME", (oTree.Root() + "/data").c_str());
    const std::string sPath = oTree.AddFile("a.cfg", "WorkingDirectory=/srv/game/\nUserWorkingDirectory=/Games/Mine/\n");
    Player::PlayerSettings o;
    ASSERT_TRUE(Player::ReadPlayerConfigFile(String(sPath.c_str()), o));
    // Both keys set the same field. The user key's value is appended to XDG_DATA_HOME, and its
    // leading slash is the separator.
    EXPECT_EQ(Text(o.sWorkFolder), oTree.Root() + "/data/Games/Mine/");
    EXPECT_FALSE(Player::ReadPlayerConfigFile(String((oTree.Root() + "/missing.cfg").c_str()), o));
}

// The current folder first, then the per-user folders (local data, then configuration), and then
// once more in the work folder that a key chose.
TEST(PlayerConfig, LookUpOrder)
{
    VelmoTest::TempTree oTree;
    ScopedEnv oData("XDG_DATA_HOME", (oTree.Root() + "/data").c_str());
    ScopedEnv oConfig("XDG_CONFIG_HOME", (oTree.Root() + "/config").c_str());
    const String sCurrent((oTree.Root() + "/cwd/").c_str());
    // The folder exists but stays empty until the last block. The blocks depend on their order,
    // since files added for one are still there for the next.
    oTree.AddFolder("cwd");

    {   // nothing anywhere: the work folder is the configuration folder's player folder
        Player::PlayerSettings o;
        Player::LookUpPlayerConfig(o, sCurrent);
        EXPECT_EQ(Text(o.sWorkFolder), oTree.Root() + "/config/Quarryfen/Player/");
    }
    oTree.AddFile("config/Quarryfen/Player/VLMClient.cfg", "ResWidth=111\n");
    oTree.AddFile("data/Quarryfen/Player/VLMClient.cfg", "ResWidth=222\nWorkingDirectory=" + oTree.Root() + "/work\n");
    // Holds just the height, so 222 with 333 below proves that the second read adds to the
    // settings of the first instead of replacing them.
    oTree.AddFile("work/VLMClient.cfg", "ResHeight=333\n");
    {   // the local data folder wins over the configuration folder; its key moves the work folder
        Player::PlayerSettings o;
        Player::LookUpPlayerConfig(o, sCurrent);
        EXPECT_EQ(o.iFullscreenWidth, 222);
        EXPECT_EQ(o.iFullscreenHeight, 333);
        // The folder is kept as written, without a final slash, yet the file inside it was found.
        EXPECT_EQ(Text(o.sWorkFolder), oTree.Root() + "/work");
    }
    oTree.AddFile("cwd/VLMClient.cfg", "ResWidth=444\n");
    {   // the current folder first; the work folder stays there
        Player::PlayerSettings o;
        Player::LookUpPlayerConfig(o, sCurrent);
        EXPECT_EQ(o.iFullscreenWidth, 444);
        // Zero because the search ended at the current folder: the data folder's WorkingDirectory
        // was not applied, so the 333 in work was never reached.
        EXPECT_EQ(o.iFullscreenHeight, 0);
        EXPECT_EQ(Text(o.sWorkFolder), Text(sCurrent));
    }
}
