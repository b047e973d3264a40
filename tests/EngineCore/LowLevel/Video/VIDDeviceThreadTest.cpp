#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/ByteWriter.h"
#include "support/FakeCaptureSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Converter = void (*)( const uint8_t *, size_t, uint8_t *, size_t, bool, bool, uint32_t );

std::vector<uint8_t> Hex( const std::string &s )          { return VelmoTest::ByteWriter().Hex(s).Data(); }

std::string ToHex( const uint8_t *p, size_t n )
{
    std::string s;
    char a[3];
    for (size_t i = 0; i < n; ++i) { std::snprintf(a, sizeof(a), "%02X", p[i]); s += a; }
    return s;
}

std::vector<std::string> aWarnings, aMessages;

class VIDDeviceThreadTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        aMessages.clear();
        Log::SetWarningCallback([]( int, const char *p ) { aWarnings.emplace_back(p); });
        Log::SetMessageCallback([]( int, const char *p ) { aMessages.emplace_back(p); });
        cam.aDevices = { "Front" };
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
    }
    FakeCaptureSource cam;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pixel converters

// Pictures of 2 x 2 and 3 x 2 pixels typed by hand, each converter with every flip combination.
// Destinations start as 0xEE: a 4-byte pixel keeps it in byte 3, an untouched pixel ("....") in all.
TEST(VIDDeviceThreadConverters, ConvertEveryFlipCombination)
{
    struct Flip { bool h, v; const char *p2, *p3; };       // destination pixel j = source pixel p[j], 2 and 3 wide
    const Flip aFlips[] = {
        { false, false, "0123", "012345" },
        { true,  false, "1032", "210543" },
        { false, true,  "2301", "345012" },
        { true,  true,  "3210", "543210" },
    };
    struct Case { const char *pName; Converter f; uint32_t w; const char *pSource; size_t iDstPixel; bool bOnlyVFlip; std::vector<std::string> aPixels; };
    const Case aCases[] = {
        { "RGB24ToRGB32", VIDDeviceThread::RGB24ToRGB32, 2, "010203 111213 212223 313233", 4, false,
          { "030201", "131211", "232221", "333231" } },
        { "RGB24ToRGB32", VIDDeviceThread::RGB24ToRGB32, 3, "010203 111213 212223 313233 414243 515253", 4, false,
          { "030201", "131211", "232221", "333231", "434241", "535251" } },
        { "RGB24ToRGB24", VIDDeviceThread::RGB24ToRGB24, 2, "010203 111213 212223 313233", 3, false,
          { "030201", "131211", "232221", "333231" } },
        { "RGB24ToRGB24", VIDDeviceThread::RGB24ToRGB24, 3, "010203 111213 212223 313233 414243 515253", 3, false,
          { "030201", "131211", "232221", "333231", "434241", "535251" } },
        { "RGB16ToRGB24", VIDDeviceThread::RGB16ToRGB24, 2, "00F8 E007 1F00 FFFF", 3, false,
          { "F80000", "00FC00", "0000F8", "F8FCF8" } },
        { "RGB16ToRGB24", VIDDeviceThread::RGB16ToRGB24, 3, "00F8 E007 1F00 FFFF 3412 1084", 3, false,
          { "F80000", "00FC00", "0000F8", "F8FCF8", "1044A0", "808080" } },
        { "RGB16ToRGBA32", VIDDeviceThread::RGB16ToRGBA32, 2, "00F8 E007 1F00 FFFF", 4, false,
          { "F80000", "00FC00", "0000F8", "F8FCF8" } },
        { "RGB16ToRGBA32", VIDDeviceThread::RGB16ToRGBA32, 3, "00F8 E007 1F00 FFFF 3412 1084", 4, false,
          { "F80000", "00FC00", "0000F8", "F8FCF8", "1044A0", "808080" } },
        // Y0 U Y1 V per pair; the lone last pixel of an odd row is left as it was
        { "YUY2ToRGBA32", VIDDeviceThread::YUY2ToRGBA32, 2, "1080EB80 515A91F0", 4, true,
          { "000000", "FEFEFE", "FE0000", "FF4949" } },
        { "YUY2ToRGBA32", VIDDeviceThread::YUY2ToRGBA32, 3, "1080EB80 6464 515A91F0 6464", 4, true,
          { "000000", "FEFEFE", "....", "FE0000", "FF4949", "...." } },
        { "YUY2ToRGB24", VIDDeviceThread::YUY2ToRGB24, 2, "1080EB80 515A91F0", 3, true,
          { "....", "....", "....", "...." } },
    };
    for (const Case &c : aCases)
        for (const Flip &f : aFlips)
        {
            SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.w) + " wide, flips " + std::to_string(f.h) + std::to_string(f.v));
            const std::vector<uint8_t> src = Hex(c.pSource);
            std::vector<uint8_t> dst(c.aPixels.size() * c.iDstPixel, 0xEE);
            c.f(src.data(), src.size(), dst.data(), dst.size(), f.h, f.v, c.w);
            const bool bConverts = c.pName != std::string("YUY2ToRGB24") && (!c.bOnlyVFlip || f.v);
            const char *pOrder = c.w == 2 ? f.p2 : f.p3;
            for (size_t j = 0; j < c.aPixels.size(); ++j)
            {
                const std::string &s = c.aPixels[size_t(pOrder[j] - '0')];
                std::string sWant = (!bConverts || s == "....") ? std::string(c.iDstPixel * 2, 'E') : s;
                if (sWant.size() < c.iDstPixel * 2) sWant += "EE";
                EXPECT_EQ(ToHex(dst.data() + j * c.iDstPixel, c.iDstPixel), sWant) << "pixel " << j;
            }
        }
}

// Buffers of the exact sizes (out-of-bounds accesses are caught by the address checks): only whole
// rows that both sides hold are converted, and nothing with a zero width.
TEST(VIDDeviceThreadConverters, ConvertOnlyWholeRowsThatFit)
{
    struct Case { const char *pName; size_t iSrcBytes, iDstBytes; bool bVFlip; uint32_t iWidth; const char *pWant; };
    const Case aCases[] = {
        { "partial last row",    15, 16, false, 2, "030201EE 131211EE 232221EE 333231EE" },
        { "partial row, vflip",  15, 16, true,  2, "232221EE 333231EE 030201EE 131211EE" },
        { "destination 1.5 rows",12, 12, false, 2, "030201EE 131211EE EEEEEEEE" },
        { "destination 1 row",   12,  8, true,  2, "030201EE 131211EE" },
        { "zero width",          12, 16, false, 0, "EEEEEEEE EEEEEEEE EEEEEEEE EEEEEEEE" },
        { "source below a row",   5, 16, false, 2, "EEEEEEEE EEEEEEEE EEEEEEEE EEEEEEEE" },
        { "one pixel",            3,  4, false, 1, "030201EE" },
    };
    const std::vector<uint8_t> aPicture = Hex("010203 111213 212223 313233 414243");
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        std::unique_ptr<uint8_t[]> src(new uint8_t[c.iSrcBytes]), dst(new uint8_t[c.iDstBytes]);
        std::copy(aPicture.begin(), aPicture.begin() + long(c.iSrcBytes), src.get());
        std::fill(dst.get(), dst.get() + c.iDstBytes, 0xEE);
        VIDDeviceThread::RGB24ToRGB32(src.get(), c.iSrcBytes, dst.get(), c.iDstBytes, false, c.bVFlip, c.iWidth);
        EXPECT_EQ(ToHex(dst.get(), c.iDstBytes), ToHex(Hex(c.pWant).data(), c.iDstBytes));
    }
    // Every converter with every flip on exact buffers of odd sizes, and null buffers
    const Converter aAll[] = { VIDDeviceThread::RGB24ToRGB32, VIDDeviceThread::RGB24ToRGB24, VIDDeviceThread::RGB16ToRGB24,
                               VIDDeviceThread::RGB16ToRGBA32, VIDDeviceThread::YUY2ToRGBA32, VIDDeviceThread::YUY2ToRGB24 };
    for (Converter f : aAll)
        for (int iFlips = 0; iFlips < 4; ++iFlips)
            for (uint32_t w : { 0u, 1u, 3u, 7u })
            {
                std::unique_ptr<uint8_t[]> src(new uint8_t[61]()), dst(new uint8_t[37]());
                f(src.get(), 61, dst.get(), 37, iFlips & 1, iFlips & 2, w);
                f(nullptr, 61, dst.get(), 37, iFlips & 1, iFlips & 2, w);
                f(src.get(), 61, nullptr, 37, iFlips & 1, iFlips & 2, w);
            }
}

// The camera converter works 4 pixels at a time where the processor allows: at every width and
// flip it must give what the plain 24-bit converter gives, with the fourth byte kept.
TEST(VIDDeviceThreadConverters, CameraConverterMatchesThePlainConversion)
{
    for (uint16_t w : { 1, 2, 3, 4, 5, 8, 13, 16 })
        for (int iFlips = 0; iFlips < 4; ++iFlips)
        {
            SCOPED_TRACE(std::to_string(w) + " wide, flips " + std::to_string(iFlips));
            const bool h = iFlips & 1, v = iFlips & 2;
            const std::vector<uint8_t> src = FakeCaptureSource::NumberedFrame(FakeCaptureSource::kBGR24, w, 3, 7);
            std::vector<uint8_t> rgb(src.size()), rgba(size_t(w) * 3 * 4, 0x5A);
            VIDDeviceThread::RGB24ToRGB24(src.data(), src.size(), rgb.data(), rgb.size(), h, v, w);
            VIDDeviceThread::RGB24ToRGB32(src.data(), src.size(), rgba.data(), rgba.size(), h, v, w);
            for (size_t i = 0; i < size_t(w) * 3; ++i)
                EXPECT_EQ(ToHex(rgba.data() + i * 4, 4), ToHex(rgb.data() + i * 3, 3) + "5A") << "pixel " << i;
        }
}

// ---------------------------------------------------------------------------------------------
// The camera

TEST_F(VIDDeviceThreadTest, StartsOnceAndLogsTheImage)
{
    cam.iGivenWidth = 6;
    cam.iGivenHeight = 4;
    VIDDeviceThread t;
    EXPECT_FALSE(t.IsStarted());
    EXPECT_TRUE(t.CaptureStart(0, 320, 240, 15));
    EXPECT_TRUE(t.CaptureStart(0, 640, 480, 30));             // already started: nothing asked
    ASSERT_EQ(cam.aStarts.size(), 1u);
    EXPECT_EQ(cam.aStarts[0].iWidth, 320);
    EXPECT_EQ(cam.aStarts[0].iRate, 15);
    ASSERT_EQ(aMessages.size(), 1u);
    EXPECT_EQ(aMessages[0], "Digital video capture device infos : 6x4, 24bpp");
    uint16_t w = 0, h = 0;
    EXPECT_TRUE(t.CaptureGetImageSize(w, h));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    t.CaptureStop();
    EXPECT_FALSE(t.IsStarted());
    EXPECT_EQ(cam.iStopCount, 1u);
    EXPECT_FALSE(t.CaptureGetImageSize(w, h));
    EXPECT_EQ(w, 0);
}

TEST_F(VIDDeviceThreadTest, StartFailuresAreLogged)
{
    cam.aDevices.assign(20, "Cam");
    struct Case { uint8_t iDevice; bool bFail; bool bWant; size_t iAsked; const char *pWarning; };
    const Case aCases[] = {
        { 19,  false, true,  1, nullptr },
        { 20,  false, false, 0, "Digital video capture device 20 cannot be used : only devices 0 to 19 can" },
        { 255, false, false, 0, "Digital video capture device 255 cannot be used : only devices 0 to 19 can" },
        { 0,   true,  false, 1, "Digital video capture device 0 could not be started : scripted failure" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(int(c.iDevice));
        aWarnings.clear();
        cam.aStarts.clear();
        cam.bFailStart = c.bFail;
        VIDDeviceThread t;
        EXPECT_EQ(t.CaptureStart(c.iDevice, 8, 8, 15), c.bWant);
        EXPECT_EQ(t.IsStarted(), c.bWant);
        EXPECT_EQ(cam.aStarts.size(), c.iAsked);
        if (c.pWarning) { ASSERT_EQ(aWarnings.size(), 1u); EXPECT_EQ(aWarnings[0], c.pWarning); }
        else            { EXPECT_TRUE(aWarnings.empty()); EXPECT_EQ(t.GetStartedDevice(), c.iDevice); }
    }
}

TEST_F(VIDDeviceThreadTest, ReadsOnlyWholeFramesIntoBuffersThatHoldThem)
{
    cam.iGivenWidth = 3;
    cam.iGivenHeight = 2;
    cam.bNewFrameEachPoll = false;
    VIDDeviceThread t;
    std::vector<uint8_t> aOut(3 * 2 * 4, 0xFF);
    EXPECT_FALSE(t.CaptureGetImageData(aOut.data(), aOut.size()));     // no camera
    ASSERT_TRUE(t.CaptureStart(0, 3, 2, 15));
    EXPECT_FALSE(t.CaptureGetImageData(aOut.data(), aOut.size()));     // no new frame

    const std::vector<uint8_t> aFrame = FakeCaptureSource::NumberedFrame(FakeCaptureSource::kBGR24, 3, 2, 9);
    struct Case { const char *pName; std::vector<uint8_t> aFrame; size_t iOut; bool bWant; };
    const Case aCases[] = {
        { "one byte short",     std::vector<uint8_t>(aFrame.begin(), aFrame.end() - 1), 24, false },
        { "one pixel too many", [&] { auto a = aFrame; a.insert(a.end(), { 1, 2, 3 }); return a; }(), 24, false },
        { "empty",              std::vector<uint8_t>(), 24, false },
        { "buffer too small",   aFrame, 23, false },
        { "whole",              aFrame, 24, true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        std::fill(aOut.begin(), aOut.end(), 0xFF);
        cam.QueueFrame(c.aFrame);
        EXPECT_EQ(t.CaptureGetImageData(aOut.data(), c.iOut), c.bWant);
        if (!c.bWant) { EXPECT_EQ(aOut, std::vector<uint8_t>(24, 0xFF)); }
    }
    // Horizontal flip is on from the start: the leftmost camera pixel (green 0) ends each row.
    EXPECT_EQ(ToHex(aOut.data(), aOut.size()), "000209FF000109FF000009FF010209FF010109FF010009FF");
    t.CaptureEnableHorizontalFlip(false);
    cam.QueueFrame(aFrame);
    ASSERT_TRUE(t.CaptureGetImageData(aOut.data(), aOut.size()));
    EXPECT_EQ(ToHex(aOut.data(), aOut.size()), "000009FF000109FF000209FF010009FF010109FF010209FF");
}

TEST_F(VIDDeviceThreadTest, HostCallbacksAreKeptAndNeverCalled)
{
    static int iCalls = 0;
    VIDDeviceThread t;
    int iUser = 0;
    t.SetExternalCaptureStartCallback([]( int, int, int, int, void * ) { ++iCalls; return true; }, &iUser);
    t.SetExternalCaptureStopCallback([]( int, void * ) { ++iCalls; }, &iUser);
    EXPECT_NE(t.GetExternalCaptureStartCallback(), nullptr);
    EXPECT_NE(t.GetExternalCaptureStopCallback(), nullptr);
    ASSERT_TRUE(t.CaptureStart(0, 4, 4, 15));
    t.ExternalSetCapturedImage(&iUser, 1, 1);
    t.CaptureStop();
    EXPECT_EQ(iCalls, 0);
}

// The idle thread runs from the first start; destroying the object, running or not, stops and
// waits for it (run under ThreadSanitizer).
TEST_F(VIDDeviceThreadTest, ThreadIdlesUntilDestroyed)
{
    for (int i = 0; i < 8; ++i)
    {
        VIDDeviceThread t;
        EXPECT_FALSE(t.IsRunning());
        ASSERT_TRUE(t.CaptureStart(0, 4, 2, 15));
        EXPECT_TRUE(t.IsRunning());
        std::vector<uint8_t> a(4 * 2 * 4);
        EXPECT_TRUE(t.CaptureGetImageData(a.data(), a.size()));
        t.Lock();
        t.Unlock();
        if (i & 1) t.CaptureStop();                            // a stopped camera keeps the thread
        EXPECT_TRUE(t.IsRunning());
    }
    EXPECT_EQ(std::string(VIDDeviceThread().GetName()), "VIDDeviceThread");
}
