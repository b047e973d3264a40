#include "Platform/V4L2/CaptureSource_V4L2.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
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
