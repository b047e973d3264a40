// The player's memory on the window system's offscreen driver, the headless path: the player's run
// on the demo pack through OpenGL (Mesa), ended by the test's harness after a fixed number of
// frames. The peak resident memory after 600 frames stays within 10 % of that after 100.
#include "support/ChildProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using VelmoTest::TempTree;

namespace {

// The peaks the harness printed, by frame
std::map<long, long> Peaks( const std::string &sOut )
{
    std::map<long, long> m;
    for (size_t i = 0, j; (j = sOut.find('\n', i)) != std::string::npos; i = j + 1)
    {
        long iFrame = 0, iKiB = 0;
        if (std::sscanf(sOut.c_str() + i, "PlayerFrameHarness: frame %ld, peak resident %ld kB", &iFrame, &iKiB) == 2) m[iFrame] = iKiB;
    }
    return m;
}

} // namespace

TEST(VLMEngineMemoryTest, PeakMemoryLevelsOffOverSixHundredFramesThroughOpenGL)
{
    TempTree t;
    t.AddFolder("home");
    t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
    // The allocator's quarantine would hold freed blocks and grow on its own: it is kept small, so
    // that what grows is what the program holds. The GL driver's blocks are not leak-checked (see
    // VLMEngineTest).
    const std::vector<std::string> aEnv = { "HOME=" + t.Path("home"), "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                            "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=4" };
    VelmoTest::ChildProgram p(VELMO_PLAYER_FRAME_HARNESS, t, t.Path("run"), { "600", "-w=640", "-h=480", "-f=0", VELMO_DEMO_PACK }, aEnv);
    ASSERT_EQ(p.Wait(240), 0) << t.Read("stderr.txt");

    const std::string sLog = t.Read("run/VLMClient.log");
    ASSERT_NE(sLog.find("Using OpenGL device driver\n"), std::string::npos) << sLog;
    const std::string sOut = t.Read("stdout.txt");
    EXPECT_NE(sOut.find("Demo: started\n"), std::string::npos) << sOut;
    const std::map<long, long> m = Peaks(sOut);
    ASSERT_EQ(m.size(), 6u) << sOut;
    ASSERT_GT(m.at(100), 0);
    EXPECT_LE(m.at(600), m.at(100) + m.at(100) / 10) << sOut;
}
