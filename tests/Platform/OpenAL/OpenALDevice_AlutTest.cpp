// The scripted capture of tests (the seam that test programs set): the file's samples are ready a
// block at each poll once the capture is started, whole samples only, a file that cannot be read
// opens no capture.
#include "Platform/OpenAL/OpenALDevice_Alut.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::EngineCore::OpenALDevice_Alut;
using VelmoTest::TempTree;

namespace {

constexpr uint32_t kBlock = OpenALDevice_Alut::kTestCaptureBlock;

TEST(OpenALDevice_AlutTest, AScriptedCaptureHandsItsFileOutABlockAPollAfterTheStart)
{
    // 2.5 blocks of samples numbered from 0, and a stray byte that makes no sample
    TempTree t;
    std::string s;
    const uint32_t n = 2 * kBlock + kBlock / 2;
    for (uint32_t i = 0; i < n; ++i) { s.push_back(char(i & 0xFF)); s.push_back(char(i >> 8)); }
    s.push_back('x');
    OpenALDevice_Alut::SetScriptedCaptureFile(t.AddFile("capture.pcm", s).c_str());

    OpenALDevice_Alut d;
    ASSERT_TRUE(d.OpenCapture(11025, 16384));
    EXPECT_TRUE(d.IsCaptureOpen());
    EXPECT_EQ(d.GetCapturedSampleCount(), 0);                       // not started
    d.StartCapture();
    std::vector<uint16_t> aGot;
    for (int32_t iExpected : { int32_t(kBlock), int32_t(kBlock), int32_t(kBlock / 2), 0 })
    {
        const int32_t iReady = d.GetCapturedSampleCount();
        ASSERT_EQ(iReady, iExpected);
        std::vector<uint16_t> a(size_t(iReady) + 1, 0xFFFF);
        d.ReadCapturedSamples(a.data(), iReady);
        EXPECT_EQ(a.back(), 0xFFFF);                                // nothing written past the samples asked
        aGot.insert(aGot.end(), a.begin(), a.end() - 1);
    }
    ASSERT_EQ(aGot.size(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(aGot[i], uint16_t(i)) << i;
    // Stopped, nothing is ready; closed, the capture is gone
    d.StopCapture();
    EXPECT_EQ(d.GetCapturedSampleCount(), 0);
    d.CloseCapture();
    EXPECT_FALSE(d.IsCaptureOpen());

    // A file that cannot be read opens nothing
    OpenALDevice_Alut::SetScriptedCaptureFile(t.Path("missing.pcm").c_str());
    EXPECT_FALSE(d.OpenCapture(11025, 16384));
    EXPECT_FALSE(d.IsCaptureOpen());
    OpenALDevice_Alut::SetScriptedCaptureFile(nullptr);
}

} // namespace
