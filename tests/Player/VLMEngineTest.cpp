// The player program itself: usage text, exit codes, and a run under the window system's offscreen
// driver ended by SIGTERM. Failures after the start and packs at network addresses: VLMEngineFailuresTest.
#include "support/ChildProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <climits>
#include <fcntl.h>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using VelmoTest::TempTree;

namespace {

std::vector<std::string> Environment( const TempTree &t, bool bNullDevice = true )
{
    std::vector<std::string> a = { "HOME=" + t.Path("home"), "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1" };
    if (bNullDevice) a.push_back("VLM_GFX_NULL=1");
    // The window system unloads the GL driver before the process ends, and the leak check cannot tell
    // the blocks that driver held from the engine's: with OpenGL the child runs without it (the
    // null-device run and the in-process Mesa tests keep the engine's side checked).
    else a.push_back("ASAN_OPTIONS=detect_leaks=0");
    // Blocks the GL driver and the window system's D-Bus connection keep for the life of the process
    const std::string sSuppressions = t.Path("lsan.supp");
    if (FILE *f = std::fopen(sSuppressions.c_str(), "w"))
    {
        std::fputs("leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libdbus-1.so\nleak:libEGL_mesa.so\nleak:libLLVM\n", f);
        std::fclose(f);
        a.push_back("LSAN_OPTIONS=suppressions=" + sSuppressions);
    }
    return a;
}

// The warning lines ("!!! ...") of a log that are not part of the device's capability report:
// the extensions it looks for and does not find, and the Direct3D library it probes first
std::vector<std::string> UnexpectedWarnings( const std::string &sLog )
{
    std::vector<std::string> a;
    for (size_t i = 0, j; (j = sLog.find('\n', i)) != std::string::npos; i = j + 1)
    {
        const std::string l = sLog.substr(i, j - i);
        if (l.find("!!! ") == std::string::npos) continue;
        if (l.find("Extension Not Found : ") != std::string::npos || l.find("DirectX 9 may not be installed") != std::string::npos) continue;
        a.push_back(l);
    }
    return a;
}

} // namespace

TEST(VLMEngineTest, HelpPrintsTheUsageTextAndExitsWithZero)
{
    for (const char *pOption : { "-?", "--help" })
    {
        TempTree t;
        t.AddFolder("home");
        t.AddFolder("run");
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=800", pOption }, Environment(t));
        ASSERT_EQ(p.Wait(60), 0) << pOption;
        const std::string sOut = t.Read("stdout.txt");
        EXPECT_EQ(sOut.rfind("\nVelmo Standalone Engine 1.9.0.0\n\nUsage : VLMEngine [OPTIONS] [ZVKfile]\n\n\n", 0), 0u) << sOut;
        EXPECT_NE(sOut.find("different from VLMStartup.zvk .\n"), std::string::npos);
    }
}

TEST(VLMEngineTest, NoPackAndNoOptionsPackExitsWithOne)
{
    TempTree t;
    t.AddFolder("home");
    t.AddFolder("run");
    for (const std::vector<std::string> &aArgs : { std::vector<std::string>{}, std::vector<std::string>{ "--options" } })
    {
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), aArgs, Environment(t));
        EXPECT_EQ(p.Wait(60), 1) << aArgs.size();
    }
}

// Every start that cannot work ends before any window with exit code 1 and one line on standard
// error that names what went wrong ({prog}: the program's folder, {home}: the home folder).
TEST(VLMEngineTest, EveryFailedStartSaysWhyInOneLineAndExitsWithOne)
{
    char aProgram[PATH_MAX];
    ASSERT_NE(realpath(VELMO_PLAYER_PROGRAM, aProgram), nullptr);
    const std::string sProgramFolder = std::string(aProgram).substr(0, std::string(aProgram).rfind('/') + 1);
    struct Case { const char *pWhat; std::vector<std::string> aArgs; std::string sLine; } aCases[] = {
        { "missing pack", { "-f=0", "nothere.zvk" },
          "cannot open the pack \"nothere.zvk\": no such file (nor \"{prog}nothere.zvk\")" },
        { "not a pack", { "x.zvk" }, "cannot open the pack \"x.zvk\": not a game pack (no valid pack header and entry table)" },
        { "empty file", { "empty.zvk" }, "cannot open the pack \"empty.zvk\": not a game pack (no valid pack header and entry table)" },
        { "folder", { "folder.zvk" }, "cannot open the pack \"folder.zvk\": it is a folder, not a pack file" },
        { "folder by path", { "--width=640", "./folder.zvk" }, "cannot open the pack \"./folder.zvk\": it is a folder, not a pack file" },
        { "file address", { "file:///nothere/x.zvk" }, "cannot open the pack \"/nothere/x.zvk\": No such file or directory" },
        { "nothing to play", { },
          "nothing to play: no pack given, no .zvk file in \"{prog}\", and no VLMOptions.zvk in the current folder, in \"{prog}\" or "
          "in \"{home}/.local/share/Quarryfen/Player/\"" },
        { "no options pack", { "--options" },
          "no options pack VLMOptions.zvk in the current folder, in \"{prog}\" or in \"{home}/.local/share/Quarryfen/Player/\"" },
        { "unknown option", { "--frobnicate=1", "x.zvk" }, "unknown option \"--frobnicate\" (VLMEngine -? lists the options)" },
        { "unknown last word", { "-w=800", "-x" }, "unknown option \"-x\" (VLMEngine -? lists the options)" },
    };
    for (const Case &c : aCases)
    {
        TempTree t;
        t.AddFolder("home");
        t.AddFile("run/x.zvk", "no pack, only text, but long enough to hold a pack header\n");
        t.AddFile("run/empty.zvk", "");
        t.AddFolder("run/folder.zvk");
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), c.aArgs, Environment(t));
        ASSERT_EQ(p.Wait(60), 1) << c.pWhat << "\n" << t.Read("stderr.txt");
        std::string sLine = "VLMEngine: " + c.sLine + "\n";
        for (const auto &[sName, sValue] : { std::pair<std::string, std::string>{ "{prog}", sProgramFolder }, { "{home}", t.Path("home") } })
            for (size_t i; (i = sLine.find(sName)) != std::string::npos; ) sLine.replace(i, sName.size(), sValue);
        // One line and nothing else: the shell's start-up lines come only once the window system is up.
        EXPECT_EQ(t.Read("stderr.txt"), sLine) << c.pWhat;
        EXPECT_EQ(t.Read("stdout.txt"), "") << c.pWhat;
    }
}

// The demo drawn through OpenGL (Mesa under the offscreen driver), then with the null device that
// VLM_GFX_NULL=1 asks for
class VLMEngineDemoTest : public ::testing::TestWithParam<bool> { };

TEST_P(VLMEngineDemoTest, PlaysTheDemoUntilSigtermAndEndsCleanly)
{
    const bool bNullDevice = GetParam();
    TempTree t;
    t.AddFolder("home");
    t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=640", "-h=480", "-f=0", VELMO_DEMO_PACK }, Environment(t, bNullDevice));
    ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: state Playing\n", 120)) << t.Read("stdout.txt") << t.Read("stderr.txt");
    EXPECT_EQ(p.Wait(0), -1) << "ended before the signal";
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(60), 0) << t.Read("stderr.txt");

    const std::string sOut = t.Read("stdout.txt");
    EXPECT_EQ(sOut.rfind("Demo: started\n", 0), 0u) << sOut;
    EXPECT_NE(sOut.find("Demo: tick 3 after 2 counted frames\n"), std::string::npos) << sOut;
    const std::string sLast = "Demo: quit after 3 ticks\n";             // the quit handler, last
    EXPECT_EQ(sOut.substr(sOut.size() - std::min(sOut.size(), sLast.size())), sLast) << sOut;
    // Standard error carries nothing for a game that runs well: the shell's start-up lines are the log's
    EXPECT_EQ(t.Read("stderr.txt"), "");

    // The log ends in order: the game was told that the application quits, then its user went
    const std::string sLog = t.Read("run/VLMClient.log");
    ASSERT_FALSE(sLog.empty());
    EXPECT_NE(sLog.find(std::string("Data Pack : file://") + VELMO_DEMO_PACK + "\n"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.back(), '\n');
    const size_t iQuit = sLog.find("Sent application message: onApplicationWillQuit to user: 0\n");
    ASSERT_NE(iQuit, std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Destroyed player 0\n", iQuit), std::string::npos) << sLog;

    // The device that drew, the scene it drew, and no warning beyond the capability report
    EXPECT_NE(sLog.find(bNullDevice ? "Using NULL device driver\n" : "Using OpenGL device driver\n"), std::string::npos) << sLog;
    if (!bNullDevice)
    {
        EXPECT_NE(sLog.find("GL Device : llvmpipe"), std::string::npos) << sLog;
    }
    EXPECT_NE(sLog.find("Changing current user scene to : 'Demo'\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Scene 'Demo' loaded in "), std::string::npos) << sLog;
    EXPECT_EQ(UnexpectedWarnings(sLog), std::vector<std::string>()) << sLog;
}

INSTANTIATE_TEST_SUITE_P(Devices, VLMEngineDemoTest, ::testing::Values(false, true),
                         []( const ::testing::TestParamInfo<bool> &i ) { return std::string(i.param ? "Null" : "OpenGL"); });

// Without a sound device (OpenAL's ALSA driver alone, over an ALSA configuration whose default
// device names a card that no machine has) the game runs silent: ALSA's probing lines go to the log
// with the reason the sound device stayed off, and standard error stays empty. OpenAL's own lines
// reach it only when the user asks for them (ALSOFT_LOGLEVEL): the player does not override that.
TEST(VLMEngineTest, WithoutASoundDeviceTheSoundLibrariesSayNothingOnStandardError)
{
    for (const char *pUserLevel : { "", "ALSOFT_LOGLEVEL=1" })
    {
        SCOPED_TRACE(pUserLevel);
        TempTree t;
        t.AddFolder("home");
        t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
        t.AddFile("asound.conf", "pcm.!default { type hw card VelmoNoSuchCard }\n");
        std::vector<std::string> aEnvironment = Environment(t);
        std::replace(aEnvironment.begin(), aEnvironment.end(), std::string("ALSOFT_DRIVERS=null"), std::string("ALSOFT_DRIVERS=alsa"));
        aEnvironment.push_back("ALSA_CONFIG_PATH=" + t.Path("asound.conf"));
        if (*pUserLevel) aEnvironment.push_back(pUserLevel);
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-f=0", VELMO_DEMO_PACK }, aEnvironment);
        ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: state Playing\n", 120)) << t.Read("stdout.txt") << t.Read("stderr.txt");
        p.Signal(SIGTERM);
        ASSERT_EQ(p.Wait(60), 0) << t.Read("stderr.txt");

        const std::string sErr = t.Read("stderr.txt"), sLog = t.Read("run/VLMClient.log");
        EXPECT_EQ(sErr.find("ALSA lib "), std::string::npos) << sErr;
        if (*pUserLevel) EXPECT_NE(sErr.find("AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'"), std::string::npos) << sErr;
        else EXPECT_EQ(sErr, "");
        EXPECT_NE(sLog.find("!!! OpenAL could not be initialized.\n"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("... ALSA lib confmisc.c:"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find("VelmoNoSuchCard"), std::string::npos) << sLog;
    }
}

// With no display at all (no X server, no Wayland compositor, no runtime folder: a server, a
// container, a CI runner) and no driver chosen, the player goes to the window system's offscreen
// driver without probing for a compositor: the demo plays through OpenGL (Mesa) and standard error
// stays empty, the window system's and the GL driver's probing included.
TEST(VLMEngineTest, WithoutADisplayThePlayerDrawsOffscreenAndSaysNothingOnStandardError)
{
    TempTree t;
    t.AddFolder("home");
    t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
    std::vector<std::string> aEnvironment = Environment(t, false);
    aEnvironment.erase(std::find(aEnvironment.begin(), aEnvironment.end(), std::string("SDL_VIDEODRIVER=offscreen")));
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-f=0", "-w=640", "-h=480", VELMO_DEMO_PACK }, aEnvironment,
                              { "DISPLAY", "XAUTHORITY" });
    ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: state Playing\n", 120)) << t.Read("stdout.txt") << t.Read("stderr.txt");
    p.Signal(SIGTERM);
    ASSERT_EQ(p.Wait(60), 0) << t.Read("stderr.txt");

    EXPECT_EQ(t.Read("stderr.txt"), "");
    const std::string sLog = t.Read("run/VLMClient.log");
    EXPECT_NE(sLog.find("Using OpenGL device driver\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("GL Device : llvmpipe"), std::string::npos) << sLog;
}
