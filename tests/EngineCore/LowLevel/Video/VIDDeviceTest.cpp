#include "EngineCore/LowLevel/Video/VIDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/V4L2/CaptureSource_V4L2.h"
#include "support/FakeCaptureSource.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/ResourceSandbox.h"
#include "support/TempTree.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ResourceSandbox;

TEST(VIDDevice, KeepsTheWantedCaptureSettings)
{
    VIDDevice d;
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_FALSE(d.IsCapturing());
    EXPECT_EQ(d.GetDesiredWidth(), 320);
    EXPECT_EQ(d.GetDesiredHeight(), 240);
    EXPECT_EQ(d.GetDesiredRate(), 15);
    d.CaptureSetDesiredWidth(640);
    d.CaptureSetDesiredHeight(480);
    d.CaptureSetDesiredRate(0);
    d.CaptureSetDesiredDevice(2);
    EXPECT_EQ(d.GetDesiredRate(), 1);               // 0 is stored as 1
    EXPECT_EQ(d.GetDesiredDevice(), 2);
    EXPECT_TRUE(d.Update());
    d.CaptureToPixelMapStop();
    d.CaptureStop();
    d.Reset();
    EXPECT_EQ(d.GetDesiredWidth(), 320);
    EXPECT_EQ(d.GetDesiredHeight(), 240);
    EXPECT_EQ(d.GetDesiredRate(), 15);
    EXPECT_EQ(d.GetDesiredDevice(), 0);
}

namespace {

struct DeviceAccess : VIDDevice
{
    using VIDDevice::bInitialized;
    using VIDDevice::oRateTimer;
    using VIDDevice::pPixelMapPicture;
    using VIDDevice::iPixelMapPictureSize;
    using VIDDevice::pTexturePicture;
    using VIDDevice::iTexturePictureSize;
};

std::vector<std::string> aWarnings, aMessages;

std::string ToHex( const uint8_t *p, size_t n )
{
    std::string s;
    char a[3];
    for (size_t i = 0; i < n; ++i) { std::snprintf(a, sizeof(a), "%02X", p[i]); s += a; }
    return s;
}

// A null graphics device whose window render target has a window, a resource factory, a scripted
// camera with two devices, and the device under test made last (it lists the cameras).
class VIDDeviceCaptureTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        b.Caps().iMaxTextureSize = 4096;
        b.Caps().bNonPowerOfTwoTextures = true;
        b.Caps().eColorFormat32 = GFXTexture::kFormatR8G8B8A8;
        Window() = &iWindowToken;
        aWarnings.clear();
        aMessages.clear();
        Log::SetWarningCallback([]( int, const char *p ) { aWarnings.emplace_back(p); });
        Log::SetMessageCallback([]( int, const char *p ) { aMessages.emplace_back(p); });
        cam.aDevices = { "Front", "Back" };
        d = std::make_unique<DeviceAccess>();
    }
    void TearDown( ) override
    {
        d.reset();
        for (GFXPixelMap *p : aMaps) p->Release();
        Window() = nullptr;
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        EXPECT_EQ(s.LoadedCount(), 0u);
    }
    void *&Window( ) { return GFXRenderTargetTestAccess::Window(*b.oDevice.GetDefaultRenderTarget()); }
    GFXPixelMap *Map( uint16_t w, uint16_t h )
    {
        GFXPixelMap *p = nullptr;
        EXPECT_TRUE(GFXPixelMap::Create(&p));
        aMaps.push_back(p);
        EXPECT_TRUE(p->Resize(w, h));
        return p;
    }
    static std::string Pixel( const GFXPixelMap *p, uint32_t x, uint32_t y )
    {
        return ToHex(p->GetPixelBytes() + (size_t(y) * p->GetWidth() + x) * 4, 4);
    }
    // One Update well after the rate allows it
    bool UpdateLate( )
    {
        d->oRateTimer.Backdate(10.0);
        return d->Update();
    }

    ResourceSandbox             s;
    TextureBackend              b;
    FakeCaptureSource           cam;
    std::unique_ptr<DeviceAccess> d;
    std::vector<GFXPixelMap *>  aMaps;
    int                         iWindowToken = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Starting

TEST_F(VIDDeviceCaptureTest, StartAsksForTheWantedCameraAndLogsItsImage)
{
    struct Case { const char *pName; uint8_t iDevice; uint16_t w, h; uint8_t iRate; uint16_t iGivenW, iGivenH; FakeCaptureSource::StartCall oWant; const char *pInfo; };
    const Case aCases[] = {
        { "defaults",          0, 0,   0,   15, 640, 480, { 0, 320, 240, 15 }, "Digital video capture device infos : 640x480, 24bpp" },
        { "rate 0 stored as 1",0, 0,   0,   0,  0,   0,   { 0, 320, 240, 1 },  "Digital video capture device infos : 320x240, 24bpp" },
        { "second camera",     1, 160, 120, 30, 0,   0,   { 1, 160, 120, 30 }, "Digital video capture device infos : 160x120, 24bpp" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        d->Reset();
        cam.aStarts.clear();
        aMessages.clear();
        cam.iGivenWidth = c.iGivenW;
        cam.iGivenHeight = c.iGivenH;
        d->CaptureSetDesiredDevice(c.iDevice);
        if (c.w) { d->CaptureSetDesiredWidth(c.w); d->CaptureSetDesiredHeight(c.h); }
        d->CaptureSetDesiredRate(c.iRate);
        ASSERT_TRUE(d->CaptureToTextureAddRef());
        EXPECT_TRUE(d->IsCapturing());
        EXPECT_TRUE(d->CaptureToTextureAddRef());               // already capturing: nothing asked
        ASSERT_EQ(cam.aStarts.size(), 1u);
        EXPECT_EQ(cam.aStarts[0].iDevice, c.oWant.iDevice);
        EXPECT_EQ(cam.aStarts[0].iWidth, c.oWant.iWidth);
        EXPECT_EQ(cam.aStarts[0].iHeight, c.oWant.iHeight);
        EXPECT_EQ(cam.aStarts[0].iRate, c.oWant.iRate);
        ASSERT_EQ(aMessages.size(), 1u);
        EXPECT_EQ(aMessages[0], c.pInfo);
        uint16_t w = 0, h = 0;
        EXPECT_TRUE(d->CaptureGetImageSize(w, h));
        EXPECT_EQ(w, c.iGivenW ? c.iGivenW : cam.aStarts[0].iWidth);
        d->CaptureStop();
        EXPECT_FALSE(d->CaptureGetImageSize(w, h));
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST_F(VIDDeviceCaptureTest, NothingStartsThatCannot)
{
    struct Case { const char *pName; bool bInitialized, bWindow, bFail; uint8_t iDevice; size_t iAsked; const char *pWarning; };
    const Case aCases[] = {
        { "not initialised",  false, true,  false, 0,  0, nullptr },
        { "no main window",   true,  false, false, 0,  0, "You must have a main window in order to use video device..." },
        { "camera refuses",   true,  true,  true,  0,  1, "Digital video capture device 0 could not be started : scripted failure" },
        { "device 20",        true,  true,  false, 20, 0, "Digital video capture device 20 cannot be used : only devices 0 to 19 can" },
    };
    cam.aDevices.assign(21, "Cam");
    GFXPixelMap *pMap = Map(8, 8);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        cam.aStarts.clear();
        aWarnings.clear();
        d->bInitialized = c.bInitialized;
        Window() = c.bWindow ? &iWindowToken : nullptr;
        cam.bFailStart = c.bFail;
        d->CaptureSetDesiredDevice(c.iDevice);
        EXPECT_FALSE(d->CaptureToPixelMapStart(pMap));
        EXPECT_FALSE(d->CaptureToTextureAddRef());
        EXPECT_FALSE(d->IsCapturing());
        EXPECT_EQ(d->GetTextureUserCount(), 0u);
        EXPECT_EQ(d->CaptureGetPixelMap(), nullptr);
        EXPECT_EQ(pMap->GetRefCount(), 1u);
        EXPECT_EQ(cam.aStarts.size(), c.iAsked * 2);            // each user tried once
        if (c.pWarning) { ASSERT_EQ(aWarnings.size(), 2u); EXPECT_EQ(aWarnings[0], c.pWarning); EXPECT_EQ(aWarnings[1], c.pWarning); }
        else            EXPECT_TRUE(aWarnings.empty());
        EXPECT_EQ(d->Update(), c.bInitialized);
    }
    d->bInitialized = true;
    EXPECT_FALSE(d->CaptureToPixelMapStart(nullptr));
    EXPECT_TRUE(cam.aStarts.empty());
}

// The V4L2 source with no camera in its folder: the start fails with the source's reason.
TEST_F(VIDDeviceCaptureTest, V4L2WithoutACameraFailsWithItsLogLine)
{
    VelmoTest::TempTree oDev;
    CaptureSource_V4L2 oSource(oDev.Root().c_str());
    CaptureSource::Install(&oSource);
    d->UpdateCaps();
    EXPECT_EQ(d->GetCaps().iDeviceCount, 0);
    EXPECT_FALSE(d->CaptureToTextureAddRef());
    CaptureSource::Install(&cam);
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Digital video capture device 0 could not be started : no capture device 0 in " + oDev.Root() + " (0 found)");
}

// ---------------------------------------------------------------------------------------------
// Users

TEST_F(VIDDeviceCaptureTest, UsersKeepTheCaptureRunning)
{
    // T texture user added, t released, P and Q pixel-map starts with maps A and B, p pixel-map stop, S stop
    struct Case { const char *pOps; bool bCapturing; uint32_t iUsers; char cMap; uint32_t iStops; };
    const Case aCases[] = {
        { "TTt",  true,  1, 0,   0 },
        { "TTtt", false, 0, 0,   1 },
        { "t",    false, 0, 0,   0 },
        { "PTp",  true,  1, 0,   0 },
        { "PTpt", false, 0, 0,   1 },
        { "TPt",  true,  0, 'A', 0 },
        { "TPtp", false, 0, 0,   1 },
        { "PQ",   true,  0, 'B', 0 },
        { "PP",   true,  0, 'A', 0 },
        { "TTPS", false, 0, 0,   1 },
        { "PpP",  true,  0, 'A', 1 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pOps);
        GFXPixelMap *a = Map(4, 4), *q = Map(4, 4);
        cam.iStopCount = 0;
        for (const char *o = c.pOps; *o; ++o)
            switch (*o)
            {
            case 'T': EXPECT_TRUE(d->CaptureToTextureAddRef()); break;
            case 't': d->CaptureToTextureRelease(); break;
            case 'P': EXPECT_TRUE(d->CaptureToPixelMapStart(a)); break;
            case 'Q': EXPECT_TRUE(d->CaptureToPixelMapStart(q)); break;
            case 'p': d->CaptureToPixelMapStop(); break;
            case 'S': d->CaptureStop(); break;
            }
        EXPECT_EQ(d->IsCapturing(), c.bCapturing);
        EXPECT_EQ(d->GetTextureUserCount(), c.iUsers);
        EXPECT_EQ(d->CaptureGetPixelMap(), c.cMap == 'A' ? a : c.cMap == 'B' ? q : nullptr);
        EXPECT_EQ(a->GetRefCount(), c.cMap == 'A' ? 2u : 1u);
        EXPECT_EQ(q->GetRefCount(), c.cMap == 'B' ? 2u : 1u);
        EXPECT_EQ(cam.iStopCount, c.iStops);
        d->CaptureStop();
    }
}

TEST_F(VIDDeviceCaptureTest, PixelMapStartPaintsItsPictureOpaqueBlack)
{
    ASSERT_TRUE(d->CaptureToPixelMapStart(Map(3, 2)));
    ASSERT_EQ(d->iPixelMapPictureSize, 3u * 2 * 4);
    EXPECT_EQ(ToHex(d->pPixelMapPicture, d->iPixelMapPictureSize), "000000FF000000FF000000FF000000FF000000FF000000FF");
    d->CaptureToPixelMapStop();
    EXPECT_EQ(d->pPixelMapPicture, nullptr);
    EXPECT_FALSE(d->IsCapturing());
}

TEST_F(VIDDeviceCaptureTest, ShutdownResetAndTheWantedDevice)
{
    ASSERT_TRUE(d->CaptureToTextureAddRef());
    d->CaptureSetDesiredDevice(1);                              // ignored while capturing
    EXPECT_EQ(d->GetDesiredDevice(), 0);
    ASSERT_TRUE(d->CaptureToPixelMapStart(Map(4, 4)));
    d->CaptureSetDesiredWidth(64);
    d->Reset();                                                 // the pixel map goes, the texture user stays
    EXPECT_TRUE(d->IsCapturing());
    EXPECT_EQ(d->CaptureGetPixelMap(), nullptr);
    EXPECT_EQ(d->GetDesiredWidth(), 320);
    EXPECT_TRUE(d->Shutdown());
    EXPECT_FALSE(d->IsCapturing());
    EXPECT_EQ(d->GetTextureUserCount(), 0u);
    EXPECT_EQ(cam.iStopCount, 1u);
    d->CaptureSetDesiredDevice(1);
    EXPECT_EQ(d->GetDesiredDevice(), 1);
    EXPECT_TRUE(d->Init());
    EXPECT_TRUE(d->IsInitialized());
}

// ---------------------------------------------------------------------------------------------
// Update

TEST_F(VIDDeviceCaptureTest, UpdateFillsOnlyAMapThatHoldsTheImage)
{
    cam.iGivenWidth = 640;
    cam.iGivenHeight = 480;
    struct Case { uint16_t w, h; bool bCopied; };
    const Case aCases[] = { { 512, 512, false }, { 1024, 512, true }, { 640, 480, true }, { 639, 480, false }, { 640, 479, false } };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        GFXPixelMap *p = Map(c.w, c.h);
        ASSERT_TRUE(d->CaptureToPixelMapStart(p));
        const uint32_t iFrames = cam.iLastNumber;
        const size_t iUploads = b.aUpdates.size();
        EXPECT_TRUE(UpdateLate());
        EXPECT_EQ(cam.iLastNumber, iFrames + (c.bCopied ? 1 : 0));
        EXPECT_FALSE(p->IsLocked());
        if (c.bCopied)
        {
            // Flipped: the leftmost camera pixel (green 0) at the right end; rows as the camera gives them
            const std::string n = ToHex(reinterpret_cast<const uint8_t *>(&cam.iLastNumber), 1);
            EXPECT_EQ(Pixel(p, 639, 0), "0000" + n + "FF");
            EXPECT_EQ(Pixel(p, 0, 479), "DF7F" + n + "FF");       // y 479, x 639
            if (c.w > 640) { EXPECT_EQ(Pixel(p, 640, 0), "00000000"); }   // outside the image: untouched
            ASSERT_EQ(b.aUpdates.size(), iUploads + 1);         // the changed map went up
            EXPECT_EQ(b.aUpdates.back().hTexture, p->GetTexture()->GetHardwareHandle());
        }
        else
        {
            EXPECT_EQ(Pixel(p, 0, 0), "00000000");
            EXPECT_EQ(b.aUpdates.size(), iUploads);
        }
        d->CaptureToPixelMapStop();
    }
}

TEST_F(VIDDeviceCaptureTest, UpdateKeepsAScriptsLockAndTheMirrorSetting)
{
    cam.iGivenWidth = 3;
    cam.iGivenHeight = 1;
    GFXPixelMap *p = Map(3, 1);
    ASSERT_TRUE(d->CaptureToPixelMapStart(p));
    ASSERT_TRUE(p->Lock());
    d->CaptureSetHorizontalFlip(false);
    EXPECT_FALSE(d->CaptureGetHorizontalFlip());
    EXPECT_TRUE(UpdateLate());
    EXPECT_TRUE(p->IsLocked());
    EXPECT_EQ(Pixel(p, 0, 0), "000001FF");
    EXPECT_EQ(Pixel(p, 2, 0), "000201FF");
    p->Unlock(false);
}

TEST_F(VIDDeviceCaptureTest, UpdateFollowsTheRateOnASteppedClock)
{
    // A small picture: the real time between steps stays far below the margins.
    cam.iGivenWidth = 8;
    cam.iGivenHeight = 8;
    ASSERT_TRUE(d->CaptureToPixelMapStart(Map(8, 8)));
    struct Step { uint8_t iRate; double fAdvance; bool bCopied; };
    const Step aSteps[] = {
        { 10, 0.04, false }, { 10, 0.08, true },                // 0.12 s since the fill
        { 10, 0.06, false }, { 10, 0.06, true },
        { 10, 0.5,  true },
        { 0,  0.8,  false }, { 0,  0.4,  true },                // rate 0 is 1 per second
    };
    d->oRateTimer.Reset();
    int i = 0;
    for (const Step &o : aSteps)
    {
        SCOPED_TRACE(i++);
        d->CaptureSetDesiredRate(o.iRate);
        const uint32_t iFrames = cam.iLastNumber;
        d->oRateTimer.Backdate(o.fAdvance);
        EXPECT_TRUE(d->Update());
        EXPECT_EQ(cam.iLastNumber, iFrames + (o.bCopied ? 1 : 0));
    }
}

TEST_F(VIDDeviceCaptureTest, FrameOfTheWrongByteCountIsNotCopied)
{
    cam.iGivenWidth = 4;
    cam.iGivenHeight = 2;
    GFXPixelMap *p = Map(4, 2);
    ASSERT_TRUE(d->CaptureToPixelMapStart(p));
    std::vector<uint8_t> aShort = FakeCaptureSource::NumberedFrame(FakeCaptureSource::kBGR24, 4, 2, 77);
    aShort.pop_back();
    cam.QueueFrame(aShort);
    cam.QueueFrame(FakeCaptureSource::NumberedFrame(FakeCaptureSource::kBGR24, 4, 3, 78));
    EXPECT_TRUE(UpdateLate());
    EXPECT_TRUE(UpdateLate());
    EXPECT_EQ(Pixel(p, 0, 0), "00000000");                      // neither landed
    EXPECT_TRUE(UpdateLate());
    EXPECT_EQ(Pixel(p, 3, 0), "000001FF");                      // the next numbered frame did
}

// ---------------------------------------------------------------------------------------------
// Texture

TEST_F(VIDDeviceCaptureTest, TextureSidesAreTheNextPowersOfTwo)
{
    struct Case { uint16_t w, h, tw, th; };
    const Case aCases[] = { { 640, 480, 1024, 512 }, { 512, 256, 1024, 512 }, { 320, 240, 512, 256 }, { 1, 1, 2, 2 } };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        cam.iGivenWidth = c.w;
        cam.iGivenHeight = c.h;
        EXPECT_EQ(d->CaptureGetTexture(), nullptr);             // no texture user
        ASSERT_TRUE(d->CaptureToTextureAddRef());
        const size_t iCreates = b.aCreates.size();
        GFXTexture *t = d->CaptureGetTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetWidth(), c.tw);
        EXPECT_EQ(t->GetHeight(), c.th);
        ASSERT_EQ(b.aCreates.size(), iCreates + 1);
        EXPECT_EQ(b.aCreates.back().eFormat, uint32_t(GFXTexture::kFormatR8G8B8A8));
        EXPECT_EQ(b.aCreates.back().eUsage, uint32_t(GFXTexture::kUsageDynamic));
        ASSERT_EQ(d->iTexturePictureSize, uint32_t(c.tw) * c.th * 4);

        // Updated at the image size from the picture; past the image the picture is opaque black.
        const TextureBackend::Update &u = b.aUpdates.back();
        EXPECT_EQ(u.hTexture, t->GetHardwareHandle());
        EXPECT_EQ(u.iWidth, c.w);
        EXPECT_EQ(u.iHeight, c.h);
        EXPECT_EQ(u.pData, d->pTexturePicture);
        const std::string n = ToHex(reinterpret_cast<const uint8_t *>(&cam.iLastNumber), 1);
        EXPECT_EQ(ToHex(d->pTexturePicture + (c.w - 1) * 4, 4), "0000" + n + "FF");
        EXPECT_EQ(ToHex(d->pTexturePicture + size_t(c.w) * c.h * 4, 4), "000000FF");

        EXPECT_EQ(d->CaptureGetTexture(), t);                   // big enough: kept
        EXPECT_EQ(b.aCreates.size(), iCreates + 1);
        d->CaptureToTextureRelease();
        EXPECT_EQ(d->CaptureGetTexture(), nullptr);
        EXPECT_EQ(d->pTexturePicture, nullptr);
    }
}

TEST_F(VIDDeviceCaptureTest, TextureWithoutTextureUsersIsReleased)
{
    ASSERT_TRUE(d->CaptureToPixelMapStart(Map(320, 240)));
    EXPECT_EQ(d->CaptureGetTexture(), nullptr);                 // a pixel map alone makes no texture
    ASSERT_TRUE(d->CaptureToTextureAddRef());
    ASSERT_NE(d->CaptureGetTexture(), nullptr);
    d->CaptureToTextureRelease();
    EXPECT_TRUE(d->IsCapturing());
    EXPECT_EQ(d->CaptureGetTexture(), nullptr);
    EXPECT_EQ(d->iTexturePictureSize, 0u);
}

// ---------------------------------------------------------------------------------------------
// Device names

TEST_F(VIDDeviceCaptureTest, DeviceNamesKeepToTheirSlots)
{
    EXPECT_EQ(d->GetCaps().iDeviceCount, 2);
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(0), "Front");
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(1), "Back");
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(2), "");

    // 21 cameras: 20 are kept
    cam.aDevices.clear();
    for (int i = 0; i < 21; ++i) cam.aDevices.push_back("Cam " + std::to_string(i));
    EXPECT_TRUE(d->Init());
    EXPECT_EQ(d->GetCaps().iDeviceCount, 20);
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(19), "Cam 19");
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(20), "");

    // Long names are cut at a character boundary within their slot and leave their neighbours alone.
    std::string sEuro = "a";
    for (int i = 0; i < 40; ++i) sEuro += "\xE2\x82\xAC";
    std::string sAcute;
    for (int i = 0; i < 60; ++i) sAcute += "\xC3\xA9";
    struct Case { std::string sName; size_t iKept; };
    const Case aCases[] = { { std::string(150, 'x'), 99 }, { sAcute, 98 }, { sEuro, 97 }, { std::string(99, 'y'), 99 }, { "", 0 } };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iKept);
        d->ExternalSetCaptureDeviceName(5, c.sName.c_str());
        EXPECT_EQ(std::string(d->GetCaptureDeviceNameAt(5)), c.sName.substr(0, c.iKept));
        EXPECT_STREQ(d->GetCaptureDeviceNameAt(4), "Cam 4");
        EXPECT_STREQ(d->GetCaptureDeviceNameAt(6), "Cam 6");
    }

    // Host indexes at or past 20 write nothing; a host count is held to 20.
    VIDDevice::Caps oBefore = d->GetCaps();
    d->ExternalSetCaptureDeviceName(255, std::string(300, 'z').c_str());
    d->ExternalSetCaptureDeviceName(20, "z");
    d->ExternalSetCaptureDeviceName(3, nullptr);
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(3), "");
    std::memset(oBefore.aNames + 3 * VIDDevice::kDeviceNameSlotSize, 0, VIDDevice::kDeviceNameSlotSize);
    EXPECT_EQ(std::memcmp(&oBefore, &d->GetCaps(), sizeof(oBefore)), 0);
    d->ExternalSetCaptureDeviceCount(255);
    EXPECT_EQ(d->GetCaps().iDeviceCount, 20);
    d->ExternalSetCaptureDeviceCount(1);
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(1), "");
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(0), "Cam 0");
    EXPECT_STREQ(d->GetCaptureDeviceNameAt(0xFFFFFFFFu), "");
}

TEST_F(VIDDeviceCaptureTest, HostCallbacksAreStoredAndNeverCalled)
{
    static int iCalls = 0;
    d->SetExternalCaptureStartCallback([]( int, int, int, int, void * ) { ++iCalls; return false; }, nullptr);
    d->SetExternalCaptureStopCallback([]( int, void * ) { ++iCalls; }, nullptr);
    ASSERT_TRUE(d->CaptureToTextureAddRef());
    d->ExternalSetCapturedImage(nullptr, 0, 0);
    d->CaptureToTextureRelease();
    EXPECT_EQ(iCalls, 0);
    EXPECT_EQ(cam.aStarts.size(), 1u);
}
