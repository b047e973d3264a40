/*
 * Pins down how the player turns its command line into settings, in two steps. SplitCommandLine
 * cuts one line of text, SplitProgramArguments takes an argv that the shell has cut already, and
 * both append words to a table of Strings with a running count. ParsePlayerCommandLine then reads
 * that table into a PlayerSettings. The helpers here run either the split alone or both steps. The
 * usage text is checked against the same parser, so the options it names and the ones the parser
 * knows cannot drift apart unnoticed.
 */
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "Player/PlayerCommandLine.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }

// Splits one line and returns just the new words. iFirst imitates a table that holds words
// already: the count goes in as iFirst, and the split writes from that slot on and raises it.
std::vector<std::string> Split( const char *pLine, uint32_t iFirst = 0 )
{
    String aTable[Player::kMaxArguments];
    uint32_t n = iFirst;
    Player::SplitCommandLine(pLine, n, aTable);
    std::vector<std::string> a;
    for (uint32_t i = iFirst; i < n; ++i) a.push_back(Text(aTable[i]));
    return a;
}

// Takes a line through both steps. A line that asks for help ends the process inside the parser,
// so such lines belong in the death test.
Player::PlayerSettings Parse( const char *pLine )
{
    String aTable[Player::kMaxArguments];
    uint32_t n = 0;
    Player::SplitCommandLine(pLine, n, aTable);
    Player::PlayerSettings o;
    Player::ParsePlayerCommandLine(n, aTable, o);
    return o;
}

// Like Split, for words cut by the shell. Slot 0 of argv holds a program name, which the split
// leaves out of its result. The pointers refer to the strings in aWords, which outlive the call.
std::vector<std::string> SplitArguments( const std::vector<std::string> &aWords, uint32_t iFirst = 0 )
{
    std::vector<const char *> aArgv{ "VLMEngine" };
    for (const std::string &s : aWords) aArgv.push_back(s.c_str());
    String aTable[Player::kMaxArguments];
    uint32_t n = iFirst;
    Player::SplitProgramArguments(int(aArgv.size()), aArgv.data(), n, aTable);
    std::vector<std::string> a;
    for (uint32_t i = iFirst; i < n; ++i) a.push_back(Text(aTable[i]));
    return a;
}

// The argv counterpart of Parse. The arguments are not joined into a line and split again, so a
// blank in a folder name survives into the settings.
Player::PlayerSettings ParseArguments( const std::vector<std::string> &aWords )
{
    std::vector<const char *> aArgv{ "VLMEngine" };
    for (const std::string &s : aWords) aArgv.push_back(s.c_str());
    String aTable[Player::kMaxArguments];
    uint32_t n = 0;
    Player::SplitProgramArguments(int(aArgv.size()), aArgv.data(), n, aTable);
    Player::PlayerSettings o;
    Player::ParsePlayerCommandLine(n, aTable, o);
    return o;
}

} // namespace

TEST(PlayerCommandLine, Split)
{
    using V = std::vector<std::string>;
    // On a line, blanks and "=" both separate, so -c=URL?b=c falls into three words. A blank
    // before the "=" protects the value: --config =URL?b=c keeps the URL whole, and a --width=800
    // after it splits again. Quotes group words when they open one, and an empty pair still counts
    // as a word.
    struct Case { const char *pLine; V aWords; } aCases[] = {
        { "-w=800 -h=600 -f=0 Demo.zvk",                   V{ "-w", "800", "-h", "600", "-f", "0", "Demo.zvk" } },
        { "-w 800   Demo.zvk",                             V{ "-w", "800", "Demo.zvk" } },
        // After a separator followed by "=", "=" stops separating until the next separator.
        { "--config =http://h/a?b=c&d=e --width=800 D.zvk", V{ "--config", "http://h/a?b=c&d=e", "--width", "800", "D.zvk" } },
        { "-c=http://h/a?b=c D.zvk",                       V{ "-c", "http://h/a?b", "c", "D.zvk" } },
        { "-w = 800 x",                                    V{ "-w", "800", "x" } },
        { "-w  =800 x",                                    V{ "-w", "800", "x" } },
        { "\"My Game.zvk\"",                               V{ "My Game.zvk" } },
        { "-wd \"/a b/c\" x.zvk",                          V{ "-wd", "/a b/c", "x.zvk" } },
        { "-wd \"/a b=c",                                  V{ "-wd", "/a b=c" } },              // unclosed: the rest of the line
        { "ab\"cd ef",                                     V{ "ab\"cd", "ef" } },               // a quote inside a word is a character
        { "\"ab\"cd",                                      V{ "ab", "cd" } },
        { "\"\" x",                                        V{ "", "x" } },
        { "  a b  ",                                       V{ "a", "b" } },
        { "x \"",                                          V{ "x" } },
        { "",                                              V{ } },
    };
    for (const Case &c : aCases) EXPECT_EQ(Split(c.pLine), c.aWords) << c.pLine;
    EXPECT_TRUE(Split(nullptr).empty());
}

TEST(PlayerCommandLine, AtMostThirtyWords)
{
    // Forty words are offered, w0 to w39; the thirty kept are the first ones, hence w29 at the
    // end.
    std::string sLine;
    for (int i = 0; i < 40; ++i) sLine += "w" + std::to_string(i) + " ";
    const std::vector<std::string> a = Split(sLine.c_str());
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a.back(), "w29");
    // Words are added after those already in the table, up to the same cap.
    EXPECT_EQ(Split(sLine.c_str(), 25).size(), 5u);
    EXPECT_EQ(Split("a b", 2), (std::vector<std::string>{ "a", "b" }));
}

// The shell has split the words already: each argument reaches the parser as the word it is,
// whatever blanks, quotes or "=" it holds; an option written -x=VALUE splits at its first "=" only,
// and "=" signs in front of a word separate it from the one before, as on a line.
TEST(PlayerCommandLine, ProgramArgumentsReachTheParserAsWords)
{
    using V = std::vector<std::string>;
    // What an argument starts with decides whether it is cut: -w=800 becomes two words, while
    // /games/a=b/Game=2.zvk stays one. Extra "=" signs at the front of a value go too, so -w==800
    // also gives -w and 800. An empty value is kept, -c= giving -c and an empty word; without it
    // the parser would take the next word as the value.
    struct Case { V aArgv; V aWords; } aCases[] = {
        { V{ "-f=0", "http://127.0.0.1:8080/Served.zvk?v=2&x=y" },
          V{ "-f", "0", "http://127.0.0.1:8080/Served.zvk?v=2&x=y" } },
        { V{ "-w=800", "-f", "0", "/games/My Game.zvk" },        V{ "-w", "800", "-f", "0", "/games/My Game.zvk" } },
        { V{ "-w=800", "/games/a=b/Game=2.zvk" },                V{ "-w", "800", "/games/a=b/Game=2.zvk" } },
        { V{ "--config", "=", "a=b", "D.zvk" },                  V{ "--config", "a=b", "D.zvk" } },
        { V{ "--config", "=a=b", "D.zvk" },                      V{ "--config", "a=b", "D.zvk" } },
        { V{ "-c", "http://h/start.xml?s=1", "D.zvk" },          V{ "-c", "http://h/start.xml?s=1", "D.zvk" } },
        { V{ "-c=cfg.xml", "x" },                                V{ "-c", "cfg.xml", "x" } },
        { V{ "-w==800", "x" },                                   V{ "-w", "800", "x" } },
        { V{ "", "x" },                                          V{ "", "x" } },
        // A value with blanks, quotes or "=" of its own stays whole
        { V{ "-f=0", "-wd=/home/me/my games", "Game.zvk" },      V{ "-f", "0", "-wd", "/home/me/my games", "Game.zvk" } },
        { V{ "-c=/my cfg/start \"1\".xml", "x" },               V{ "-c", "/my cfg/start \"1\".xml", "x" } },
        { V{ "-c=http://h/s?a=b&c=d", "x" },                     V{ "-c", "http://h/s?a=b&c=d", "x" } },
        { V{ "-c=", "x" },                                       V{ "-c", "", "x" } },
        { V{ "--workingdirectory=/a b/", "x" },                  V{ "--workingdirectory", "/a b/", "x" } },
        // Quotes are characters of the word, wherever they stand
        { V{ "-f=0", "games/My \"Best\" Game/Game.zvk" },        V{ "-f", "0", "games/My \"Best\" Game/Game.zvk" } },
        { V{ "\"Game.zvk", "-w=1" },                             V{ "\"Game.zvk", "-w", "1" } },
        { V{ "-wd", "\"/a b", "x" },                             V{ "-wd", "\"/a b", "x" } },
        { V{ "a\"", "\"" },                                      V{ "a\"", "\"" } },
    };
    for (const Case &c : aCases)
    {
        // Brackets show in a failure message where each argument begins and ends, which blanks
        // inside the words would hide.
        std::string sArgv;
        for (const std::string &s : c.aArgv) sArgv += "[" + s + "]";
        EXPECT_EQ(SplitArguments(c.aArgv), c.aWords) << sArgv;
    }
    // At most thirty words, after those already in the table
    V aMany;
    // Twenty arguments make forty words, two each. The cap of thirty is reached after fifteen
    // arguments, so the last word is the value of -w=14.
    for (int i = 0; i < 20; ++i) aMany.push_back("-w=" + std::to_string(i));
    EXPECT_EQ(SplitArguments(aMany).size(), 30u);
    EXPECT_EQ(SplitArguments(aMany).back(), "14");
    // The cap can fall inside one argument: slots 28 and 29 take a and -b, and the value c is
    // dropped.
    EXPECT_EQ(SplitArguments(V{ "a", "-b=c" }, 28), (V{ "a", "-b" }));
    String aTable[Player::kMaxArguments];
    uint32_t n = 0;
    Player::SplitProgramArguments(3, nullptr, n, aTable);
    EXPECT_EQ(n, 0u);

    // What the shell hands over plays: the two commands of a user who quotes for the shell
    Player::PlayerSettings o = ParseArguments(V{ "-f=0", "-wd=/home/me/my games", "Game.zvk" });
    EXPECT_TRUE(o.sUnknownOption.IsEmpty()) << Text(o.sUnknownOption);
    EXPECT_FALSE(o.bFullscreen);
    EXPECT_EQ(Text(o.sWorkFolder), "/home/me/my games");
    EXPECT_EQ(Text(o.sPackName), "Game.zvk");
    o = ParseArguments(V{ "-f=0", "games/My \"Best\" Game/Game.zvk" });
    EXPECT_TRUE(o.sUnknownOption.IsEmpty());
    EXPECT_EQ(Text(o.sPackName), "games/My \"Best\" Game/Game.zvk");
    o = ParseArguments(V{ "-w=800", "-f", "0", "http://127.0.0.1:8080/Served.zvk?v=2" });
    EXPECT_EQ(o.iWindowWidth, 800);
    EXPECT_FALSE(o.bFullscreen);
    EXPECT_EQ(Text(o.sPackName), "http://127.0.0.1:8080/Served.zvk?v=2");
    // An option that is none is named without its value
    EXPECT_EQ(Text(ParseArguments(V{ "--workingdirectory=/a b/", "x.zvk" }).sUnknownOption), "--workingdirectory");
    o = ParseArguments(V{ "-c=/my cfg/start.xml", "x.zvk" });
    EXPECT_TRUE(o.bHasConfigReference);
    EXPECT_EQ(Text(o.sConfigReference), "/my cfg/start.xml");
    EXPECT_EQ(Text(o.sPackName), "x.zvk");
}

// The parser reads words in pairs, an option and its value; a single word left at the end is the
// pack or a last-word mode such as -o. Case matters in names, so -f and -F are separate options.
TEST(PlayerCommandLine, Options)
{
    // -uwd puts its folder below the user's data folder, so the variable is fixed here: /data and
    // /Sub/ give /data/Sub/. -wd takes its path as it stands.
    ScopedEnv oData("XDG_DATA_HOME", "/data");
    Player::PlayerSettings o = Parse("-w=800 -h=600 -f=0 Demo-1.0.zvk");
    EXPECT_EQ(o.iWindowWidth, 800);
    EXPECT_EQ(o.iWindowHeight, 600);
    EXPECT_FALSE(o.bFullscreen);
    EXPECT_EQ(Text(o.sPackName), "Demo-1.0.zvk");
    EXPECT_EQ(o.iMode, 0);

    // Nine pairs, eighteen words: nothing is left over for a pack. --fullscreen=2 counts as on,
    // while -F 1 goes to iFailSafeLevel.
    o = Parse("--fullwidth 1280 -fh=720 --fullscreen=2 -F 1 --antialias 3 -s 1 --post-render-effects 1 --appreflectlevel 1 -c=cfg.xml");
    EXPECT_EQ(o.iFullscreenWidth, 1280);
    EXPECT_EQ(o.iFullscreenHeight, 720);
    EXPECT_TRUE(o.bFullscreen);
    EXPECT_EQ(o.iFailSafeLevel, 1);
    EXPECT_EQ(o.iAALevel, 3);
    EXPECT_EQ(o.iShadowLevel, 1);
    EXPECT_EQ(o.iPostRELevel, 1);
    EXPECT_EQ(o.iReflectLevel, 1);
    EXPECT_EQ(Text(o.sPackName), "");                           // "-c=cfg.xml" is two words: an option and its value
    EXPECT_TRUE(o.bHasConfigReference);
    EXPECT_EQ(Text(o.sConfigReference), "cfg.xml");

    o = Parse("--server=http://h/s -wd /srv/work/ x.zvk");
    EXPECT_TRUE(o.bHasConfigReference);
    EXPECT_EQ(Text(o.sConfigReference), "http://h/s");
    EXPECT_EQ(Text(o.sWorkFolder), "/srv/work/");
    EXPECT_EQ(Text(Parse("-uwd /Sub/ x.zvk").sWorkFolder), "/data/Sub/");

    // A pack named before an option is the value of nothing; the option's value becomes the pack.
    o = Parse("Demo.zvk -w=800");
    // The pairing explains both results: Demo.zvk is read as an option with -w as its value, so
    // the width stays 0 and 800 is the word left over.
    EXPECT_EQ(o.iWindowWidth, 0);
    EXPECT_EQ(Text(o.sPackName), "800");
    EXPECT_EQ(Parse("-o").iMode, 1);
    EXPECT_EQ(Parse("--options").iMode, 1);
    EXPECT_EQ(Parse("--about").iMode, 2);
    EXPECT_EQ(Parse("-o x.zvk").iMode, 0);                      // "-o" not last: an unknown option
    EXPECT_EQ(Parse("-w -? x.zvk").iWindowWidth, 0);            // "-?" as a value is no request for help
}

TEST(PlayerCommandLine, UsageText)
{
    const std::string s = Text(Player::BuildPlayerUsageText());
    // rfind with position 0 can match nowhere but at the start, so this tests how the text opens.
    EXPECT_EQ(s.rfind("\nVelmo Standalone Engine 1.9.0.0\n\nUsage : VLMEngine [OPTIONS] [ZVKfile]\n\n\n-c=PATH/URL, --server=PATH/URL\n"
                      "  set the path or the url to retrieve the start environnement xml.\n\n-w=NUM, --width=NUM\n", 0), 0u);
    EXPECT_NE(s.find("\n\n-a=0-3, --appaalevel=0-3\n  set antialias level\n  \t- set 0 to use user settings for antialias (default)\n"
                     "  \t- set 1 for antialias to None\n  \t- set 2 for antialias to 2x\n  \t- set 3 for antialias to 4x\n\n"), std::string::npos);
    EXPECT_NE(s.find("\n\nNote: if ZVKfile is not specified, Velmo Engine will launch the first .zvk file found different from VLMStartup.zvk .\n\n"
                     "Example: VLMEngine -w=800 -h=600 -f=0 Demo-1.0.zvk\n\nExample: VLMEngine --server="), std::string::npos);
    const std::string sEnd = " --width=800 --height=600 --fullscreen=0 Demo-2.0.zvk\n";
    EXPECT_EQ(s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd), 0);
}

// Every name the command line takes is one the parser knows and the usage text lists, each on a
// line of its own
TEST(PlayerCommandLine, UsageListsEveryOptionTheParserTakes)
{
    const std::string s = Text(Player::BuildPlayerUsageText());
    // bLast marks the names that work alone as the last word. They take no value, so the parsing
    // check below leaves them out.
    struct Case { const char *pName; bool bLast; } aCases[] = {
        { "-c", false }, { "--config", false }, { "--server", false }, { "-w", false }, { "--width", false },
        { "-h", false }, { "--height", false }, { "-fw", false }, { "--fullwidth", false }, { "-fh", false },
        { "--fullheight", false }, { "-f", false }, { "--fullscreen", false }, { "-F", false }, { "--failsafe", false },
        { "--forcefailsafe", false }, { "-a", false }, { "--antialias", false }, { "--appaalevel", false },
        { "-s", false }, { "--shadows", false }, { "--appshadowlevel", false }, { "-p", false },
        { "--post-render-effects", false }, { "--apppostrelevel", false }, { "-r", false }, { "--reflections", false },
        { "--appreflectlevel", false }, { "-wd", false }, { "-uwd", false },
        { "-o", true }, { "--options", true }, { "--about", true }, { "-?", true }, { "--help", true },
    };
    for (const Case &c : aCases)
    {
        const std::string n = c.pName;
        // The characters around the name make the match exact: a bare search for -f would also hit
        // -fw and -fh. A name may stand at the start of a line, after a comma, on a line of its
        // own, or behind two blanks with "=" after it.
        const bool bListed = s.find("\n" + n + "=") != std::string::npos || s.find("\n" + n + ",") != std::string::npos
                          || s.find(", " + n + "=") != std::string::npos || s.find(", " + n + "\n") != std::string::npos
                          || s.find("\n" + n + "\n") != std::string::npos || s.find("\n  " + n + "=") != std::string::npos;
        EXPECT_TRUE(bListed) << n;
        // Help names must not get past this point: --help followed by more words still prints the
        // usage and ends the process, and the test with it.
        if (c.bLast || n == "-?") continue;
        // For -w this parses "-w=1 x.zvk", three words. The pack coming out as x.zvk shows that
        // the option took exactly one value.
        const Player::PlayerSettings o = Parse((n + "=1 x.zvk").c_str());
        EXPECT_EQ(Text(o.sUnknownOption), "") << n;
        EXPECT_EQ(Text(o.sPackName), "x.zvk") << n;
    }
}

// Each example of the usage text does what it shows: its options are ones the text lists and
// the parser knows, and the pack comes last.
TEST(PlayerCommandLine, UsageExamplesParseAsShown)
{
    const std::string s = Text(Player::BuildPlayerUsageText());
    std::vector<Player::PlayerSettings> a;
    // i moves past the heading on each round, so the next search begins inside the example just
    // read and finds the following one; the loop ends on npos.
    for (size_t i = 0; (i = s.find("Example: VLMEngine ", i)) != std::string::npos; )
    {
        i += std::strlen("Example: VLMEngine ");
        const std::string sLine = s.substr(i, s.find('\n', i) - i);
        a.push_back(Parse(sLine.c_str()));
        EXPECT_EQ(Text(a.back().sUnknownOption), "") << sLine;
        // Looks up long names alone. sName runs from the dashes to "=" or a blank: --width=800
        // gives --width, which the list must show as ", --width=". The first example uses short
        // names, so this loop finds nothing to check in it.
        for (size_t j = 0; (j = sLine.find("--", j)) != std::string::npos; j += 2)
        {
            const std::string sName = sLine.substr(j, sLine.find_first_of("= ", j) - j);
            EXPECT_NE(s.find(", " + sName + "="), std::string::npos) << sName << " is not in the option list";
        }
    }
    // Asserted, because the indexing below needs both entries.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(Text(a[0].sPackName), "Demo-1.0.zvk");
    EXPECT_EQ(a[0].iWindowWidth, 800);
    EXPECT_EQ(a[1].iWindowHeight, 600);
    EXPECT_FALSE(a[1].bFullscreen);
    EXPECT_TRUE(a[1].bHasConfigReference);
    EXPECT_EQ(Text(a[1].sConfigReference), "Demo-2.0-start.xml");
    EXPECT_EQ(Text(a[1].sPackName), "Demo-2.0.zvk");
}

// A name that begins with "-" and is no option is kept for the shell to report; its value is
// skipped as before. Option values and the last-word modes are no unknown options.
TEST(PlayerCommandLine, FirstUnknownOptionIsKept)
{
    // Pairing decides these as well. In "-q 1 -z 2 x.zvk" both names are unknown, the first is
    // kept and both values are skipped. In "-wd -odd x.zvk" the word -odd is a value, so it is not
    // reported. An unknown name at the very end is reported and also becomes the pack, as with -x.
    struct Case { const char *pLine, *pUnknown, *pPack; } aCases[] = {
        { "--frobnicate=1 x.zvk",       "--frobnicate", "x.zvk" },
        { "-q 1 -z 2 x.zvk",            "-q",           "x.zvk" },
        { "-w=800 -x",                  "-x",           "-x" },
        { "-",                          "-",            "-" },
        { "-wd -odd x.zvk",             "",             "x.zvk" },
        { "-w 800 --options",           "",             "" },
        { "--about",                    "",             "" },
        { "Demo.zvk -w=800",            "",             "800" },
        { "--config =http://h/?a=b x",  "",             "x" },
    };
    for (const Case &c : aCases)
    {
        const Player::PlayerSettings o = Parse(c.pLine);
        EXPECT_EQ(Text(o.sUnknownOption), c.pUnknown) << c.pLine;
        EXPECT_EQ(Text(o.sPackName), c.pPack) << c.pLine;
    }
}

TEST(PlayerCommandLineDeathTest, HelpPrintsTheUsageAndEnds)
{
    // With this style the child process starts the test program afresh and runs this test up to
    // the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The usage text goes to standard output, silenced here (its content is checked above).
    EXPECT_EXIT({ std::freopen("/dev/null", "w", stdout); Parse("-?"); }, ::testing::ExitedWithCode(0), "");
    // Help is honoured wherever an option may stand, last or not. The redirect happens in the
    // child, so the output of the test run itself is unaffected.
    EXPECT_EXIT({ std::freopen("/dev/null", "w", stdout); Parse("-w 800 --help"); }, ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT({ std::freopen("/dev/null", "w", stdout); Parse("--help x.zvk"); }, ::testing::ExitedWithCode(0), "");
}
