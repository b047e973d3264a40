// The movie player's own thread decodes while the main thread takes the textures, pauses, stops,
// reads the sound as the sound device does, and releases movies (run under ThreadSanitizer).
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/HangBound.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The device reads every uploaded byte, as a driver copying the pixels would (the sandbox's texture
// back-end puts the device's operations back).
std::atomic<uint64_t> iUploadedSum;
std::atomic<uint32_t> iUploads;
void ReadEveryUploadedByte( )
{
    iUploadedSum = 0;
    iUploads = 0;
    GFXDevice::oVariantsNULL.pUpdateHardwareTexture2D = []( GFXDevice &, GFXHandle, uint32_t, uint32_t, uint32_t, uint32_t w, uint32_t h,
                                                            uint32_t iRow, const void *p, uint32_t e, GFXHandle, uint32_t ) {
        const uint8_t *q = static_cast<const uint8_t *>(p);
        const size_t iTexel = GFXTexture::GetTexelSize(e);
        uint64_t n = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (size_t i = 0; i < size_t(w) * iTexel; ++i) n += q[size_t(y) * iRow * iTexel + i];
        iUploadedSum += n;
        ++iUploads;
        return true;
    };
}

} // namespace

// Nothing else ties the two threads here (no sound, no locks the main thread takes): only the frame
// hand-off keeps a conversion away from the upload that reads the same frame buffer.
TEST(MOVPlayerThread, UploadsNeverOverlapAConversion)
{
    VelmoTest::MovieSandbox s;
    MOVPlayer oPlayer;
    Kernel::GetInstance()->pMoviePlayer = &oPlayer;
    ReadEveryUploadedByte();
    VelmoTest::MovieFixture o;
    o.iWidth = 64;
    o.iHeight = 48;
    o.iFrames = 100;
    o.iFpsNumerator = 100;
    o.aColors = { { 40, 128, 128 }, { 200, 90, 160 } };
    MOVMovie *p = s.Load("Handoff", VelmoTest::MakeMovie(o));
    ASSERT_NE(p, nullptr);
    p->Play();
    const uint32_t iBefore = iUploads;
    // Until the movie has played to its end, however slow the thread on a loaded machine
    const auto tEnd = VelmoTest::HangDeadline();
    while (!p->IsPaused() && std::chrono::steady_clock::now() < tEnd)
    {
        p->GetTexture();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_GT(iUploads, iBefore + 10);
    p->Release();
    Kernel::GetInstance()->pMoviePlayer = nullptr;
}

// The thread's passes decode the sound before the frames: a sound used up long before the last
// frame, its pages first in the file, must not end the movie while frames wait to be decoded.
TEST(MOVPlayerThread, PlaysAWholeFileToItsLastFrame)
{
    VelmoTest::MovieSandbox s;
    MOVPlayer oPlayer;
    Kernel::GetInstance()->pMoviePlayer = &oPlayer;
    VelmoTest::MovieFixture o;
    o.iFrames = 40;
    o.iFpsNumerator = 50;
    o.iFramesPerPage = 10;
    o.iChannels = 2;
    o.fSoundSeconds = 0.25;
    o.bVorbisFirst = true;
    const std::string sBytes = VelmoTest::MakeMovie(o);
    ASSERT_EQ(VelmoTest::LengthsOf(sBytes, o).iFrames, 40);
    MOVMovie *p = s.Load("ToTheEnd", sBytes);
    ASSERT_NE(p, nullptr);
    p->Play();
    size_t iSound = 0;
    const auto tEnd = VelmoTest::HangDeadline();
    while (!p->IsPaused() && std::chrono::steady_clock::now() < tEnd)
    {
        p->GetTexture();
        iSound += VelmoTest::MovieSandbox::TakeSound(p);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(p->IsPaused());
    EXPECT_EQ(std::lround(p->GetFrameTime() * 50.0), 40);           // the last frame taken is the file's last
    EXPECT_EQ(p->GetPlaybackProgress(), 1.0f);
    EXPECT_GT(iSound, 0u);
    p->Release();
    Kernel::GetInstance()->pMoviePlayer = nullptr;
}

TEST(MOVPlayerThread, DecodesWhileTheMainThreadPlaysPausesStopsAndReleases)
{
    VelmoTest::MovieSandbox s;
    MOVPlayer oPlayer;
    Kernel::GetInstance()->pMoviePlayer = &oPlayer;
    ReadEveryUploadedByte();

    VelmoTest::MovieFixture o;
    o.iWidth = 64;
    o.iHeight = 48;
    o.iFrames = 40;
    o.iFpsNumerator = 50;
    o.iChannels = 2;
    o.aColors = { { 40, 128, 128 }, { 200, 90, 160 }, { 120, 60, 200 } };
    const std::string sBytes = VelmoTest::MakeMovie(o);
    ASSERT_FALSE(sBytes.empty());
    std::vector<MOVMovie *> aMovies;
    for (const char *pName : { "A", "B", "C" })
    {
        MOVMovie *p = s.Load(pName, sBytes);
        ASSERT_NE(p, nullptr);
        p->Play();
        aMovies.push_back(p);
    }
    GFXColor oKey;
    oKey.SetR8G8B8A8(0x28282810);

    size_t iSound = 0;
    bool bMoved = false;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int i = 0; std::chrono::steady_clock::now() < tEnd; ++i)
    {
        for (MOVMovie *p : aMovies)
        {
            p->GetTexture();
            iSound += VelmoTest::MovieSandbox::TakeSound(p);
            p->GetPlaybackProgress();
            p->GetBufferringProgress();
            p->GetPlaybackCursorInSeconds();
            bMoved |= p->GetClock() > 0.0f;
        }
        MOVMovie *p = aMovies[size_t(i) % aMovies.size()];
        switch (i % 40)
        {
        case 5:  p->Pause(); break;
        case 9:  p->Play(); break;
        case 13: p->EnableTransparentColorKey(oKey); break;
        case 21: p->DisableTransparentColorKey(); break;
        case 27: p->Stop(); break;
        case 31: p->Play(); break;
        default: break;
        }
        // A movie released and opened again while the thread runs
        if (i % 60 == 59)
        {
            aMovies.back()->Release();
            aMovies.back() = s.Load("C", sBytes);
            ASSERT_NE(aMovies.back(), nullptr);
            aMovies.back()->Play();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(bMoved);
    EXPECT_GT(iUploadedSum.load(), 0u);
    EXPECT_GT(iSound, 0u);
    EXPECT_TRUE(oPlayer.GetThread().IsRunning());
    for (MOVMovie *p : aMovies) p->Release();
    EXPECT_EQ(oPlayer.GetThread().GetMovieCount(), 0u);

    // The list is empty: the thread ends by itself.
    const auto tStop = VelmoTest::HangDeadline();
    while (oPlayer.GetThread().IsRunning() && std::chrono::steady_clock::now() < tStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(oPlayer.GetThread().IsRunning());
    Kernel::GetInstance()->pMoviePlayer = nullptr;
}
