#include "Platform/V4L2/CaptureSource_V4L2.h"
#include "support/HangBound.h"
#include "support/TempTree.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;

// No node of the folder is a camera: regular files named like nodes, a character device that is
// not a capture device, other names. Nothing is listed and no start succeeds.
TEST(CaptureSource_V4L2, FolderWithoutACameraListsNothingAndCannotStart)
{
    VelmoTest::TempTree oDev;
    oDev.AddFile("video0", "not a device");
    oDev.AddFile("video", "");
    oDev.AddFile("videoX1", "");
    oDev.AddFile("audio0", "");
    ASSERT_EQ(symlink("/dev/null", oDev.Path("video1").c_str()), 0);      // a character device without capture
    oDev.AddFolder("video2");

    CaptureSource_V4L2 s(oDev.Root().c_str());
    std::vector<std::string> aNames = { "stale" };
    EXPECT_EQ(s.ListDevices(aNames), 0u);
    EXPECT_TRUE(aNames.empty());

    struct Case { uint32_t iDevice; uint8_t iRate; };
    for (const Case &c : { Case { 0, 15 }, Case { 1, 0 }, Case { 19, 30 } })
    {
        SCOPED_TRACE(c.iDevice);
        EXPECT_FALSE(s.Start(c.iDevice, 320, 240, c.iRate));
        EXPECT_EQ(std::string(s.GetLastError()), "no capture device " + std::to_string(c.iDevice) + " in " + oDev.Root() + " (0 found)");
        EXPECT_FALSE(s.IsStarted());
        EXPECT_EQ(s.GetWidth(), 0);
        EXPECT_EQ(s.GetHeight(), 0);
        uint32_t n = 7;
        EXPECT_EQ(s.PollFrame(n), nullptr);
        EXPECT_EQ(n, 0u);
    }
    s.Stop();                                                   // stopping a stopped source is harmless
}

TEST(CaptureSource_V4L2, MissingFolderListsNothing)
{
    CaptureSource_V4L2 s("/nonexistent/velmo-devices");
    std::vector<std::string> aNames;
    EXPECT_EQ(s.ListDevices(aNames), 0u);
    EXPECT_FALSE(s.Start(0, 320, 240, 15));
    EXPECT_FALSE(s.IsStarted());
}

// A real camera, for the check by hand (CI has none): skipped without one, failed instead when
// VELMO_REQUIRE_CAMERA is set. The first camera starts at 320 x 240, 15 frames a second, gives a
// whole frame, and that frame is written upright as camera-frame.ppm among the test artefacts for
// a look.
TEST(CaptureSource_V4L2, RealCameraGivesAFrame)
{
    CaptureSource_V4L2 s;
    std::vector<std::string> aNames;
    if (s.ListDevices(aNames) == 0)
        VELMO_NEEDS(kCamera, "no camera");
    std::printf("camera 0: %s\n", aNames[0].c_str());
    ASSERT_TRUE(s.Start(0, 320, 240, 15)) << s.GetLastError();
    const uint32_t w = s.GetWidth(), h = s.GetHeight();
    ASSERT_GT(w * h, 0u);
    const uint8_t *p = nullptr;
    uint32_t n = 0;
    const auto tEnd = VelmoTest::HangDeadline();
    while ((p = s.PollFrame(n)) == nullptr && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(p, nullptr) << "no frame within " << VelmoTest::kHangSeconds << " s";
    ASSERT_EQ(n, w * h * 3);

    // PPM rows run top down, red first; the source's run bottom up, blue first.
    const char *pFolder = std::getenv("VELMO_TEST_ARTEFACTS");
    const std::filesystem::path oFolder = pFolder ? pFolder : ".";
    std::filesystem::create_directories(oFolder);
    std::ofstream o(oFolder / "camera-frame.ppm", std::ios::binary);
    o << "P6\n" << w << " " << h << "\n255\n";
    for (uint32_t y = h; y-- > 0; )
        for (uint32_t x = 0; x < w; ++x)
        {
            const uint8_t *q = p + (size_t(y) * w + x) * 3;
            const char a[3] = { char(q[2]), char(q[1]), char(q[0]) };
            o.write(a, 3);
        }
    std::printf("%ux%u frame written to %s\n", w, h, (oFolder / "camera-frame.ppm").c_str());
    s.Stop();
    EXPECT_FALSE(s.IsStarted());
}
