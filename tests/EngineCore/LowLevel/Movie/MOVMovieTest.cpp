// Movies made by the fixture generator, opened through the resource factory and played by passes of
// the player that the test runs itself with a fake clock, the main thread's texture taken after
// each pass. Solid frames of distinct luma tell which frame a picture came from.
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::MovieFixture;

namespace {

constexpr float kSixteenth = 1.0f / 16.0f;                          // one frame at 16 frames/s, exact in binary

// Grey frames of luma 40, 56, 72, ... at 16 frames/s
MovieFixture GreyFrames( uint32_t iFrames, uint32_t w = 32, uint32_t h = 32 )
{
    MovieFixture o;
    o.iWidth = w;
    o.iHeight = h;
    o.iFrames = iFrames;
    o.iFpsNumerator = 16;
    o.aColors.clear();
    for (uint32_t i = 0; i < iFrames; ++i) o.aColors.push_back({ uint8_t(40 + 16 * i), 128, 128 });
    return o;
}

// Full-range BT.601 in floating point, for pictures that went through the lossy encoder.
std::array<int, 3> Rgb( int y, int u, int v )
{
    auto c = []( double x ) { return int(std::lround(std::min(255.0, std::max(0.0, x)))); };
    return { c(y + 1.402 * (v - 128)), c(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)), c(y + 1.772 * (u - 128)) };
}

bool Has( const std::string &s )
{
    const auto &a = VelmoTest::ResourceSandbox::aWarnings;
    return std::find(a.begin(), a.end(), s) != a.end();
}

class MOVMovieTest : public ::testing::Test
{
protected:
    void TearDown( ) override
    {
        for (MOVMovie *p : aMovies)
        {
            oPlayer.UnregisterMovie(p);
            p->Release();
        }
        aMovies.clear();
        EXPECT_EQ(s.oResources.LoadedCount(), 0u);
        EXPECT_TRUE(s.oTextures.oLive.empty());
    }

    // Loaded from a whole file and put in the test's player list.
    MOVMovie *Open( const std::string &sName, const MovieFixture &o )
    {
        const std::string sBytes = VelmoTest::MakeMovie(o);
        EXPECT_FALSE(sBytes.empty());
        return Keep(s.Load(sName, sBytes));
    }
    MOVMovie *Keep( MOVMovie *p )
    {
        if (p == nullptr) return nullptr;
        aMovies.push_back(p);
        oPlayer.RegisterMovie(p);
        return p;
    }

    // The luma of the picture's first pixel, as the frame buffer holds it now; -1 without one.
    static int Luma( const MOVMovie *p ) { return p->GetFrameBuffer() ? p->GetFrameBuffer()[0] : -1; }
    static int FrameOf( const MOVMovie *p ) { return (Luma(p) - 40 + 8) / 16; }

    // One pass of the player, then the main thread's texture; the frame uploaded by it, or -1.
    int Pass( MOVMovie *p, float fElapsed )
    {
        oPlayer.RunOneFrame(fElapsed);
        const size_t n = s.oTextures.aUpdates.size();
        p->GetTexture();
        return s.oTextures.aUpdates.size() > n ? FrameOf(p) : -1;
    }

    VelmoTest::MovieSandbox s;
    MOVPlayerThread         oPlayer;                                // never started: the test runs its passes
    std::vector<MOVMovie *> aMovies;
};

} // namespace

TEST_F(MOVMovieTest, OpensWithATextureOfPowerOfTwoSides)
{
    struct Case { uint32_t w, h, iChannels, tw, th; } aCases[] = {
        { 320, 240, 0, 512, 256 },
        { 256, 256, 2, 256, 256 },
        { 64,  48,  1, 64,  64 },
    };
    for (const Case &c : aCases)
    {
        MovieFixture o;
        o.iWidth = c.w;
        o.iHeight = c.h;
        o.iFrames = 2;
        o.iChannels = c.iChannels;
        const size_t iCreates = s.oTextures.aCreates.size(), iUpdates = s.oTextures.aUpdates.size();
        MOVMovie *m = Open("Size" + std::to_string(c.w), o);
        ASSERT_NE(m, nullptr) << c.w;
        EXPECT_EQ(m->GetStateFlags(), 0x41u);
        EXPECT_EQ(m->GetStreamKind(), MOVMovie::kStreamOgg);
        EXPECT_EQ(m->GetWidth(), c.w);
        EXPECT_EQ(m->GetHeight(), c.h);
        EXPECT_EQ(m->GetTextureWidth(), c.tw);
        EXPECT_EQ(m->GetTextureHeight(), c.th);
        EXPECT_EQ(m->GetFrameRate(), 25.0f);

        // A dynamic texture of that size in the device's picture format, cleared black and opaque
        ASSERT_EQ(s.oTextures.aCreates.size(), iCreates + 1);
        const TextureBackend::Create &t = s.oTextures.aCreates.back();
        EXPECT_EQ(t.eFormat, uint32_t(GFXTexture::kFormatR8G8B8A8));
        EXPECT_EQ(t.eUsage, uint32_t(GFXTexture::kUsageDynamic));
        EXPECT_EQ(t.iWidth, c.tw);
        EXPECT_EQ(t.iHeight, c.th);
        EXPECT_EQ(t.iMipCount, 1u);
        ASSERT_EQ(s.oTextures.aUpdates.size(), iUpdates + 1);
        EXPECT_EQ(s.oTextures.aUpdates.back().iWidth, c.tw);
        EXPECT_EQ(s.oTextures.aUpdates.back().iHeight, c.th);
        const uint8_t *p = m->GetFrameBuffer();
        for (size_t i = 0; i < size_t(c.tw) * c.th * 4; ++i) ASSERT_EQ(p[i], i % 4 == 3 ? 255 : 0) << i;

        // Known to the sound device, which decides whether it streams the sound
        EXPECT_EQ(s.oAudio.aMovies.count(m), 1u);
        EXPECT_EQ(m->HasVorbisAudioData(), c.iChannels > 0);
        EXPECT_EQ(m->GetAudioChannelCount(), c.iChannels);
        EXPECT_EQ(m->GetAudioFrequency(), c.iChannels ? 22050u : 0u);
        if (c.iChannels == 0) { EXPECT_EQ(m->GetAudioNominalBitRate(), 0); }
        EXPECT_EQ(m->GetBufferringProgress(), 1.0f);
        EXPECT_EQ(m->GetPlaybackProgress(), 0.0f);
    }
}

TEST_F(MOVMovieTest, PicturesComeInTheTexturesByteOrder)
{
    struct Case { uint32_t eFormat; int iR, iG, iB, iA; } aCases[] = {
        { GFXTexture::kFormatR8G8B8A8, 0, 1, 2, 3 },
        { GFXTexture::kFormatB8G8R8A8, 2, 1, 0, 3 },
        { GFXTexture::kFormatA8R8G8B8, 1, 2, 3, 0 },
        { GFXTexture::kFormatA8B8G8R8, 3, 2, 1, 0 },
    };
    MovieFixture o;
    o.iFrames = 3;
    o.aColors = { { 100, 100, 120 } };
    const std::string sBytes = VelmoTest::MakeMovie(o);
    const std::array<int, 3> oExpected = Rgb(100, 100, 120);
    for (const Case &c : aCases)
    {
        s.oTextures.Caps().eColorFormat32 = c.eFormat;
        MOVMovie *m = Keep(s.Load("Order" + std::to_string(c.eFormat), sBytes));
        ASSERT_NE(m, nullptr);
        m->GetTexture();
        Pass(m, 0.0f);
        const uint8_t *p = m->GetFrameBuffer();
        ASSERT_NE(p, nullptr);
        for (size_t i : { size_t(0), size_t(32 * 16 + 7), size_t(32 * 31 + 31) })
        {
            const uint8_t *q = p + i * 4;
            EXPECT_NEAR(q[c.iR], oExpected[0], 4) << c.eFormat << " pixel " << i;
            EXPECT_NEAR(q[c.iG], oExpected[1], 4) << c.eFormat;
            EXPECT_NEAR(q[c.iB], oExpected[2], 4) << c.eFormat;
            EXPECT_EQ(q[c.iA], 255) << c.eFormat;
        }
    }
}

// A frame is decoded once it is due (one frame ahead of the clock) and uploaded once a frame
// duration has passed since the last upload; a frame decoded while the previous one still waits
// for upload is not shown. A whole file ends paused with progress 1.
TEST_F(MOVMovieTest, FramesArePacedByTheClock)
{
    MOVMovie *m = Open("Paced", GreyFrames(10));
    ASSERT_NE(m, nullptr);
    m->GetTexture();                                                // starts on first use
    EXPECT_FALSE(m->IsPaused());

    std::vector<int> aShown;
    float fLastProgress = 0.0f;
    for (int i = 0; i < 40 && !m->IsPaused(); ++i)
    {
        const int f = Pass(m, i == 0 ? 0.0f : kSixteenth);
        if (f >= 0) aShown.push_back(f);
        if (i < 8)
        {
            EXPECT_EQ(m->GetClock(), float(i) * kSixteenth);
            EXPECT_EQ(m->GetFrameTime(), double(i + 1) * kSixteenth) << i;
            EXPECT_EQ(m->GetPlaybackCursorInSeconds(), float(i + 1) * kSixteenth);
            EXPECT_GT(m->GetPlaybackProgress(), fLastProgress);
            EXPECT_LT(m->GetPlaybackProgress(), 0.99f);
            fLastProgress = m->GetPlaybackProgress();
        }
    }
    ASSERT_GE(aShown.size(), 4u);
    EXPECT_EQ(std::vector<int>(aShown.begin(), aShown.begin() + 4), (std::vector<int>{ 0, 2, 3, 4 }));
    EXPECT_TRUE(std::is_sorted(aShown.begin(), aShown.end()));
    EXPECT_TRUE(m->IsPaused());
    EXPECT_EQ(m->GetStateFlags() & MOVMovie::kStateStartOnFirstUse, 0u);
    EXPECT_EQ(m->GetPlaybackProgress(), 1.0f);
}

// Frames already behind the clock are decoded at post-processing level 0 and never shown; the next
// pass lowers post-processing by one level, and raises it again once a frame is early.
TEST_F(MOVMovieTest, LateFramesAreSkippedAndPostProcessingAdapts)
{
    MOVMovie *m = Open("Late", GreyFrames(12));
    ASSERT_NE(m, nullptr);
    const int iMax = m->GetPostProcessingMaximum();
    ASSERT_GT(iMax, 0);
    EXPECT_EQ(m->GetPostProcessingLevel(), iMax);
    m->GetTexture();
    EXPECT_EQ(Pass(m, 0.0f), -1);                                   // frame 0 decoded, not yet a frame old

    // Five frames later: frames 1 to 3 are late, frame 4 is due now.
    EXPECT_EQ(Pass(m, 5 * kSixteenth), 0);
    EXPECT_EQ(m->GetFrameTime(), 5.0 * kSixteenth);
    EXPECT_EQ(m->GetPostProcessingAdjustment(), -1);
    EXPECT_EQ(m->GetPostProcessingLevel(), iMax);
    EXPECT_EQ(m->GetSkipCount(), 4u);
    EXPECT_EQ(m->GetSkippedTime(), 4 * kSixteenth);

    // Frame 5 is early by a whole frame: level lowered now, raised at the next pass.
    EXPECT_EQ(Pass(m, 0.0f), -1);
    EXPECT_EQ(Luma(m), 40 + 16 * 5);
    EXPECT_EQ(m->GetPostProcessingLevel(), iMax - 1);
    EXPECT_EQ(m->GetPostProcessingAdjustment(), 1);
    EXPECT_EQ(m->GetSkipCount(), 3u);
    EXPECT_EQ(m->GetSkippedTime(), 0.0f);
    EXPECT_EQ(Pass(m, kSixteenth), 5);
    EXPECT_EQ(m->GetPostProcessingLevel(), iMax);
}

// Frames due exactly when the clock reaches them revise no adjustment: the level keeps moving the
// same way, but never below 0.
TEST_F(MOVMovieTest, PostProcessingStaysWithinTheDecodersRange)
{
    MOVMovie *m = Open("Range", GreyFrames(24));
    ASSERT_NE(m, nullptr);
    const int iMax = m->GetPostProcessingMaximum();
    m->GetTexture();
    Pass(m, 0.0f);
    Pass(m, 5 * kSixteenth);                                        // late frames: adjustment -1
    for (int i = 1; i <= iMax + 3; ++i)
    {
        Pass(m, kSixteenth);
        EXPECT_EQ(m->GetFrameTime(), double(5 + i) * kSixteenth) << i;     // each one due right now
        EXPECT_EQ(m->GetPostProcessingLevel(), std::max(iMax - i, 0)) << i;
    }
}

TEST_F(MOVMovieTest, PauseKeepsTheClock)
{
    MOVMovie *m = Open("Pause", GreyFrames(8));
    ASSERT_NE(m, nullptr);
    m->GetTexture();
    Pass(m, 0.0f);
    EXPECT_EQ(Pass(m, kSixteenth), 0);
    oPlayer.RunOneFrame(kSixteenth);                                // frame 2 converted, not uploaded yet
    m->Pause();
    const double fFrameTime = m->GetFrameTime();
    EXPECT_EQ(Pass(m, 1.0f), 2);                                    // a paused movie shows its waiting frame at once
    Pass(m, 1.0f);
    EXPECT_EQ(m->GetClock(), 2 * kSixteenth);
    EXPECT_EQ(m->GetFrameTime(), fFrameTime);
    EXPECT_TRUE(m->Play());
    Pass(m, kSixteenth);
    EXPECT_EQ(m->GetClock(), 3 * kSixteenth);
    EXPECT_EQ(m->GetFrameTime(), 4.0 * kSixteenth);
}

// The next texture after a stop rewinds the movie to its start and leaves it paused with a black
// picture; a Stop followed by Play in the same frame still rewinds, and then plays on.
TEST_F(MOVMovieTest, StopRewindsOnTheNextTexture)
{
    MovieFixture o = GreyFrames(8);
    o.iChannels = 1;
    MOVMovie *m = Open("Stop", o);
    ASSERT_NE(m, nullptr);
    m->GetTexture();
    for (int i = 0; i < 4; ++i) Pass(m, i ? kSixteenth : 0.0f);
    ASSERT_GT(m->GetClock(), 0.0f);
    s.oAudio.TakeJournal();

    m->Stop();
    EXPECT_TRUE(m->WantStop());
    m->GetTexture();
    EXPECT_FALSE(m->WantStop());
    EXPECT_TRUE(m->IsPaused());
    EXPECT_EQ(m->GetClock(), 0.0f);
    EXPECT_EQ(m->GetFrameTime(), 0.0);
    EXPECT_EQ(m->GetFrameRate(), 16.0f);
    EXPECT_EQ(m->GetPlaybackProgress(), 0.0f);
    EXPECT_EQ(m->GetFrameBuffer()[0], 0);                           // cleared: black, opaque
    EXPECT_EQ(m->GetFrameBuffer()[3], 255);
    const std::vector<std::string> aJournal = s.oAudio.TakeJournal();
    EXPECT_EQ(std::count_if(aJournal.begin(), aJournal.end(), []( const std::string &l ) { return l.rfind("UnregisterMovie", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(aJournal.begin(), aJournal.end(), []( const std::string &l ) { return l.rfind("RegisterMovie", 0) == 0; }), 1);

    Pass(m, 1.0f);
    EXPECT_EQ(m->GetClock(), 0.0f);                                 // paused
    m->Stop();
    m->Play();
    m->GetTexture();
    EXPECT_FALSE(m->WantStop());
    EXPECT_FALSE(m->IsPaused());
    EXPECT_EQ(m->GetClock(), 0.0f);
    Pass(m, 0.0f);
    EXPECT_EQ(FrameOf(m), 0);                                       // from the start again
}

// A movie whose reopen after a stop failed keeps frame rate 0: it stays in the player's list and
// is not served, its clock does not move.
TEST_F(MOVMovieTest, FrameRateZeroIsNotServed)
{
    MOVMovie *m = Open("Gone", GreyFrames(4));
    ASSERT_NE(m, nullptr);
    m->GetTexture();
    Pass(m, 0.0f);
    const std::string sPath = s.oResources.Tree().Path("Resources/Movies/Gone.ogg");
    std::filesystem::remove(sPath);
    s.oFiles.RemovePreloadedFile(String(sPath.c_str()));
    m->Stop();
    m->GetTexture();
    EXPECT_EQ(m->GetFrameRate(), 0.0f);
    m->Play();
    EXPECT_TRUE(oPlayer.RunOneFrame(1.0f));
    EXPECT_EQ(m->GetClock(), 0.0f);
    EXPECT_EQ(oPlayer.GetMovieCount(), 1u);

    MOVMovie *pNever = nullptr;                                     // never opened: no frame rate either
    ASSERT_TRUE(MOVMovie::Create(&pNever));
    pNever->Play();
    oPlayer.RegisterMovie(pNever);
    EXPECT_TRUE(oPlayer.RunOneFrame(1.0f));
    EXPECT_EQ(pNever->GetClock(), 0.0f);
    oPlayer.UnregisterMovie(pNever);
    pNever->Release();
}

TEST_F(MOVMovieTest, SoundIsDecodedForTheSoundDevice)
{
    MovieFixture o = GreyFrames(16);
    o.iChannels = 2;
    o.fAmplitude = 0.5f;
    MOVMovie *m = Open("Sound", o);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->IsDecodedAudioBufferReady());
    m->GetTexture();
    size_t iTotal = 0;
    int iPeak = 0;
    for (int i = 0; i < 8; ++i)
    {
        Pass(m, i ? kSixteenth : 0.0f);
        m->LockDecodedAudioBuffer();
        if (m->IsDecodedAudioBufferReady())
        {
            const Array<int16_t, 0> &a = m->GetDecodedAudioBuffer();
            EXPECT_EQ(a.GetCount() % 2, 0u);
            for (int16_t v : a) iPeak = std::max(iPeak, std::abs(int(v)));
            iTotal += a.GetCount();
            m->ClearDecodedAudioBuffer();
            EXPECT_FALSE(m->IsDecodedAudioBufferReady());
            EXPECT_TRUE(m->GetDecodedAudioBuffer().IsEmpty());
        }
        m->UnlockDecodedAudioBuffer();
    }
    // About the clock's half second of sound, a little ahead of it, at the tone's amplitude
    EXPECT_GT(iTotal, size_t(2 * 22050 * 6 / 16));
    EXPECT_LT(iTotal, size_t(2 * 22050 * 12 / 16));
    EXPECT_NEAR(iPeak, 16384, 1200);

    MOVMovie *pSilent = Open("Silent", GreyFrames(4));
    ASSERT_NE(pSilent, nullptr);
    pSilent->GetTexture();
    EXPECT_FALSE(pSilent->BufferAndDecodeAudio());
    EXPECT_FALSE(pSilent->IsDecodedAudioBufferReady());
}

TEST_F(MOVMovieTest, ColorKeyMakesTheKeyedFramePixelsTransparent)
{
    MovieFixture o = GreyFrames(4, 48, 32);                         // a 64 x 32 texture: 16 columns beyond the frame
    o.aColors = { { 100, 128, 128 } };
    MOVMovie *m = Open("Keyed", o);
    ASSERT_NE(m, nullptr);
    GFXColor oKey;
    oKey.SetR8G8B8A8(0x64646406);                                   // grey 100, tolerance 6
    m->EnableTransparentColorKey(oKey);
    m->GetTexture();
    Pass(m, 0.0f);
    const uint8_t *p = m->GetFrameBuffer();
    ASSERT_NE(p, nullptr);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) ASSERT_EQ(p[(y * 64 + x) * 4 + 3], x < 48 ? 0 : 255) << x << "," << y;
    m->DisableTransparentColorKey();
    for (uint32_t i = 0; i < 64 * 32; ++i) ASSERT_EQ(p[i * 4 + 3], 255) << i;
    EXPECT_EQ(m->GetStateFlags() & MOVMovie::kStateColorKey, 0u);
}

TEST_F(MOVMovieTest, ReloadOpensTheFileAgain)
{
    MOVMovie *m = Open("Again", GreyFrames(4));
    ASSERT_NE(m, nullptr);
    m->GetTexture();
    Pass(m, 0.0f);
    EXPECT_TRUE(m->Reload());
    EXPECT_EQ(s.oAudio.aMovies.count(m), 1u);
    EXPECT_EQ(m->GetClock(), 0.0f);
    EXPECT_EQ(m->GetTextureWidth(), 32);
    EXPECT_EQ(s.oTextures.oLive.size(), 1u);                        // the old texture went
}

// Files typed by hand: the movie opens only a 4:2:0 Theora stream whose frame fits a texture of the
// device; streams of other codecs are dropped; a whole file that ends early fails.
TEST_F(MOVMovieTest, OpensOnlyWhatItCanShow)
{
    MovieFixture oSmall;
    const std::vector<std::string> aHeaders = VelmoTest::TheoraHeaderPackets(oSmall);
    ASSERT_EQ(aHeaders.size(), 3u);
    auto Typed = [&]( const VelmoTest::TheoraIdentification &t ) {
        // The encoder's comment and setup, an empty frame after them: the setup page is whole.
        return VelmoTest::OggPages(0x51, { { VelmoTest::TheoraIdentificationHeader(t) }, { aHeaders[1] }, { aHeaders[2] }, { std::string(), 0 } });
    };
    VelmoTest::TheoraIdentification oSquare, oWide, oFull;
    oWide.iFrameWidth = oWide.iPictureWidth = 65536;
    oWide.iFrameHeight = oWide.iPictureHeight = 16;
    oFull.iPixelFormat = 3;                                         // 4:4:4
    MovieFixture oLarge;
    oLarge.iWidth = 320;
    oLarge.iHeight = 240;
    oLarge.iFrames = 1;
    MovieFixture oSound;
    oSound.iChannels = 1;
    const std::string sMovie = VelmoTest::MakeMovie(oSmall);
    const std::string sUnknown = VelmoTest::OggPages(0x77, { { std::string("\x01unknown codec", 14) } });
    std::string sVorbisOnly;
    {
        // The sound pages alone: every page of the Theora stream's serial dropped.
        const std::string sBoth = VelmoTest::MakeMovie(oSound);
        for (size_t i = 0; i + 27 <= sBoth.size(); )
        {
            const size_t iSegments = uint8_t(sBoth[i + 26]);
            size_t n = 27 + iSegments;
            for (size_t k = 0; k < iSegments; ++k) n += uint8_t(sBoth[i + 27 + k]);
            const uint32_t iSerial = uint8_t(sBoth[i + 14]) | uint8_t(sBoth[i + 15]) << 8 | uint8_t(sBoth[i + 16]) << 16 | uint32_t(uint8_t(sBoth[i + 17])) << 24;
            if (iSerial == oSound.iVorbisSerial) sVorbisOnly += sBoth.substr(i, n);
            i += n;
        }
    }

    struct Case { const char *pName; std::string sBytes; uint32_t iMaxTexture; bool bOpens; } aCases[] = {
        { "Typed",     Typed(oSquare),                     2048, true },
        { "Wide",      Typed(oWide),                       2048, false },       // 65536 x 16
        { "Full",      Typed(oFull),                       2048, false },       // 4:4:4
        { "Large",     VelmoTest::MakeMovie(oLarge),       256,  false },       // above the device's maximum
        { "Unknown",   sUnknown + sMovie,                  2048, true },
        { "Cut",       sMovie.substr(0, 200),              2048, false },
        { "VorbisOnly", sVorbisOnly,                       2048, false },
        { "Noise",     std::string(3000, '\x5A'),          2048, false },
    };
    for (const Case &c : aCases)
    {
        s.oTextures.Caps().iMaxTextureSize = int32_t(c.iMaxTexture);
        VelmoTest::ResourceSandbox::aWarnings.clear();
        const size_t iLive = s.oTextures.oLive.size();
        MOVMovie *m = Keep(s.Load(c.pName, c.sBytes));
        EXPECT_EQ(m != nullptr, c.bOpens) << c.pName;
        EXPECT_EQ(Has(std::string("Error while opening movie '") + c.pName + "'"), !c.bOpens) << c.pName;
        if (!c.bOpens) { EXPECT_EQ(s.oTextures.oLive.size(), iLive) << c.pName; }
    }
    s.oTextures.Caps().iMaxTextureSize = 2048;
    EXPECT_TRUE(s.oAudio.aMovies.size() == 2u);                     // the two that opened
}

// External paths: local names and "file://" addresses as the confinement of local names allows them
// (the work folder; nothing outside it, not even through "file://"); the extension decides, whatever
// its case; only a plain file opens.
TEST_F(MOVMovieTest, LoadExternalPaths)
{
    const std::string sBytes = VelmoTest::MakeMovie(GreyFrames(2));
    VelmoTest::TempTree &t = s.oResources.Tree();
    t.AddFile("Clip.ogg", sBytes);
    t.AddFile("Upper.OGG", sBytes);
    t.AddFile("movies/clip.avi", sBytes);
    t.AddFolder("Folder.ogg");
    ASSERT_EQ(::mkfifo(t.Path("Pipe.ogg").c_str(), 0600), 0);
    std::filesystem::create_symlink(t.Path("Clip.ogg"), t.Path("Link.ogg"));
    VelmoTest::TempTree oOutside;
    oOutside.AddFile("Outside.ogg", sBytes);
    t.AddFile("c.ogg", sBytes);
    for (const std::string &sPath : { t.Path("Clip.ogg"), t.Path("Upper.OGG"), t.Path("Link.ogg"), t.Path("c.ogg"), oOutside.Path("Outside.ogg") })
        ASSERT_TRUE(s.Preload(sPath)) << sPath;

    const std::string sUnsupported = " : unsupported file extension.";
    const std::string sEscape = "../" + oOutside.Root().substr(oOutside.Root().rfind('/') + 1) + "/Outside.ogg";
    struct Case { std::string sPath; bool bOpens; std::string sWarning; } aCases[] = {
        { "Clip.ogg",                           true,  "" },
        { "Upper.OGG",                          true,  "" },
        { "Link.ogg",                           true,  "" },
        { "file://" + t.Path("Clip.ogg"),       true,  "" },
        { "file://" + oOutside.Path("Outside.ogg"), false, "Local file 'file://" + oOutside.Path("Outside.ogg") + "' is outside the allowed folders" },
        { "movies/clip.avi",                    false, "Error while opening movie 'movies/clip.avi'" + sUnsupported },
        { "Clip.mp4",                           false, "Error while opening movie 'Clip.mp4'" + sUnsupported },
        { "Missing.ogg",                        false, "Error while opening movie 'Missing.ogg'" },
        { "Folder.ogg",                         false, "Local file 'Folder.ogg' is not a regular file" },
        { "Pipe.ogg",                           false, "Local file 'Pipe.ogg' is not a regular file" },
        { sEscape,                              false, "Local file '" + sEscape + "' is outside the allowed folders" },
        { ".ogg",                               false, "" },        // four characters
        { "clipogg",                            false, "" },        // no '.'
        { "c.ogg",                              true,  "" },
    };
    for (const Case &c : aCases)
    {
        VelmoTest::ResourceSandbox::aWarnings.clear();
        MOVMovie *m = nullptr;
        ASSERT_TRUE(MOVMovie::Create(&m));
        const bool bOpened = m->LoadExternal(String(c.sPath.c_str()));
        EXPECT_EQ(bOpened, c.bOpens) << c.sPath;
        EXPECT_EQ(m->GetStreamKind(), c.bOpens ? MOVMovie::kStreamOgg : MOVMovie::kStreamNone) << c.sPath;
        if (!c.sWarning.empty()) { EXPECT_TRUE(Has(c.sWarning)) << c.sPath; }
        if (c.bOpens) { EXPECT_EQ(m->GetWidth(), 32) << c.sPath; }
        else if (c.sWarning.empty()) { EXPECT_TRUE(VelmoTest::ResourceSandbox::aWarnings.empty()) << c.sPath; }
        m->Release();
    }
}

// An external movie reopens from its path when it is stopped.
TEST_F(MOVMovieTest, ExternalMovieRewindsFromItsPath)
{
    ASSERT_TRUE(s.Preload(s.oResources.Tree().AddFile("Ext.ogg", VelmoTest::MakeMovie(GreyFrames(6)))));
    MOVMovie *m = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&m));
    ASSERT_TRUE(m->LoadExternal(String("Ext.ogg")));
    Keep(m);
    m->GetTexture();
    for (int i = 0; i < 3; ++i) Pass(m, i ? kSixteenth : 0.0f);
    m->Stop();
    m->GetTexture();
    EXPECT_EQ(m->GetFrameRate(), 16.0f);
    m->Play();
    Pass(m, 0.0f);
    EXPECT_EQ(FrameOf(m), 0);
}

// A streamed file whose bytes have not come yet opens with a reopen pending and no picture; each
// texture asked for tries again.
TEST_F(MOVMovieTest, NoBytesYetLeavesAReopenPending)
{
    static std::atomic<int> iOpens;
    iOpens = 0;
    File::SetOpenCacheFileCallback([]( String &, Buffer &, float &fProgress, uint32_t &, uint32_t &iSize, void * ) {
        ++iOpens;
        fProgress = 0.0f;
        iSize = 100000;                                             // on its way
        return true;
    }, nullptr);
    MOVMovie *m = static_cast<MOVMovie *>(s.oResources.Factory().GetResource(Resource::kTypeMovie, String("Later")));
    ASSERT_NE(m, nullptr);
    aMovies.push_back(m);
    EXPECT_NE(m->GetStateFlags() & MOVMovie::kStateStreamClosed, 0u);
    EXPECT_EQ(m->GetTexture(), nullptr);                            // starts, tries again
    EXPECT_NE(m->GetStateFlags() & MOVMovie::kStateStreamClosed, 0u);
    EXPECT_GE(iOpens, 1);
    File::SetOpenCacheFileCallback(nullptr, nullptr);
}

// A short file read as a stream cannot give its headers until the whole of it has come (the reader
// waits for 16384 bytes): the open is retried by the texture once the movie plays.
TEST_F(MOVMovieTest, ShortStreamedFileIsRetried)
{
    MOVMovie *m = Keep(s.Load("Short", VelmoTest::MakeMovie(GreyFrames(3)), false));
    ASSERT_NE(m, nullptr);
    if (m->IsStreamed())
    {
        EXPECT_EQ(m->GetStateFlags(), 0x51u);                       // paused, first use, reopen pending
        EXPECT_EQ(m->GetTextureWidth(), 0);
        EXPECT_TRUE(s.oAudio.aMovies.empty());
    }
    ASSERT_TRUE(s.WaitUntilWhole(m));
    EXPECT_NE(m->GetTexture(), nullptr);
    EXPECT_EQ(m->GetStateFlags() & MOVMovie::kStateStreamClosed, 0u);
    EXPECT_EQ(m->GetTextureWidth(), 32);
    EXPECT_EQ(m->GetFrameRate(), 16.0f);
    EXPECT_EQ(s.oAudio.aMovies.count(m), 1u);
    Pass(m, 0.0f);
    EXPECT_EQ(FrameOf(m), 0);
}

// Played one frame duration per pass, with the sound taken after each pass as the sound device would, a whole
// file shows its frames to the last one (also those of a last page that holds several), decodes all
// of its sound, and pauses only then: whichever stream comes first, and whether the sound ends
// before the frames, with them, or after them. Sound that nothing takes holds back no end. Frames
// of distinct luma tell which one a picture is.
TEST_F(MOVMovieTest, WholeFilePlaysEveryFrameAndAllItsSound)
{
    struct Case
    {
        const char *pName;
        uint32_t    iFrames, iFps, iPerPage, iChannels, iRate;
        double      fSoundSeconds;                                  // 0: as long as the frames
        bool        bVorbisFirst;
        bool        bTaken          = true;                         // the sound is taken after each pass
    } aCases[] = {
        { "Pictures",       20, 16, 1,  0, 0,     0.0,  false },
        { "PackedPictures", 20, 16, 8,  0, 0,     0.0,  false },    // the last page holds 4 frames
        { "Sound",          20, 16, 1,  2, 22050, 0.0,  false },
        { "SoundFirst",     20, 16, 1,  2, 22050, 0.0,  true },
        { "PackedSound",    24, 16, 8,  1, 22050, 0.0,  false },
        { "PackedFirst",    24, 16, 8,  1, 22050, 0.0,  true },
        { "ShortSound",     32, 16, 4,  2, 22050, 0.5,  false },    // the sound is used up long before the frames
        { "ShortFirst",     32, 16, 4,  2, 22050, 0.5,  true },
        { "LongSound",      16, 16, 4,  1, 11025, 1.75, false },    // sound pages after the last frame's
        { "LongFirst",      16, 16, 4,  1, 11025, 1.75, true },
        { "Second",         48, 32, 32, 2, 44100, 0.0,  false },    // pages of a second, as encoders cut them
        { "SecondFirst",    48, 32, 32, 2, 44100, 0.0,  true },
        { "Untaken",        16, 16, 4,  1, 11025, 1.75, false, false },  // no device takes it: the end waits for the frames only
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        MovieFixture o;
        o.iFrames = c.iFrames;
        o.iFpsNumerator = c.iFps;
        o.iFramesPerPage = c.iPerPage;
        o.iChannels = c.iChannels;
        o.iRate = c.iRate ? c.iRate : o.iRate;
        o.fSoundSeconds = c.fSoundSeconds;
        o.bVorbisFirst = c.bVorbisFirst;
        o.aColors.clear();
        for (uint32_t i = 0; i < c.iFrames; ++i) o.aColors.push_back({ uint8_t(30 + 4 * i), 128, 128 });
        const std::string sBytes = VelmoTest::MakeMovie(o);
        const VelmoTest::MovieLengths n = VelmoTest::LengthsOf(sBytes, o);
        ASSERT_EQ(n.iFrames, int64_t(c.iFrames));
        ASSERT_EQ(n.iSoundFrames > 0, c.iChannels > 0);
        MOVMovie *m = Keep(s.Load(c.pName, sBytes));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->HasVorbisAudioData(), c.iChannels > 0);

        const float fFrame = 1.0f / float(c.iFps);
        auto Frame = []( int iLuma ) { return (iLuma - 30 + 2) / 4; };
        std::vector<int> aTaken, aShown;                            // frames paced in, frames uploaded
        size_t iSamples = 0;
        m->GetTexture();
        const uint32_t iBound = 4 * c.iFrames + 4 * uint32_t(c.fSoundSeconds * c.iFps);
        for (uint32_t i = 0; i < iBound && !m->IsPaused(); ++i)
        {
            ASSERT_EQ(m->GetPlaybackProgress() == 1.0f, false) << "the end came before pass " << i;
            oPlayer.RunOneFrame(fFrame);
            const size_t iUpdates = s.oTextures.aUpdates.size();
            m->GetTexture();
            if (s.oTextures.aUpdates.size() > iUpdates) aShown.push_back(Frame(Luma(m)));
            const int iTaken = int(std::lround(m->GetFrameTime() / double(fFrame))) - 1;
            if (aTaken.empty() || aTaken.back() != iTaken) aTaken.push_back(iTaken);
            if (c.bTaken) iSamples += s.TakeSound(m);
        }
        if (c.bTaken) iSamples += s.TakeSound(m);
        EXPECT_TRUE(m->IsPaused());
        EXPECT_EQ(m->GetPlaybackProgress(), 1.0f);

        // Every frame paced in and shown, in order, to the last one
        std::vector<int> aAll(c.iFrames);
        std::iota(aAll.begin(), aAll.end(), 0);
        EXPECT_EQ(aTaken, aAll);
        EXPECT_EQ(aShown, aAll);
        EXPECT_EQ(m->GetPlaybackCursorInSeconds(), float(double(c.iFrames) * double(fFrame)));
        if (c.bTaken) { EXPECT_EQ(iSamples, size_t(std::max<int64_t>(n.iSoundFrames, 0)) * c.iChannels); }
    }
}
