// A movie several times larger than the file manager's stream limit, fed a little at a time by the
// file manager's streaming thread while the test runs the player's passes: the movie drops what it
// has read so that more can come, waits when too little is there, and plays to its end.
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Movie/MOVPlayerThread.h"
#include "support/HangBound.h"
#include "support/MovieFixtures.h"
#include "support/MovieSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Corvane::EngineCore;

TEST(MOVMovieStreaming, PlaysAFileLargerThanTheStreamLimitToItsEnd)
{
    constexpr uint32_t kLimit = 64 * 1024;
    VelmoTest::MovieSandbox s;
    s.oFiles.SetMaxStreamSize(kLimit);
    VelmoTest::MovieFixture o;
    o.iWidth = 128;
    o.iHeight = 96;
    o.iFrames = 64;
    o.iFpsNumerator = 16;
    o.bPattern = true;
    o.iChannels = 1;
    o.iRate = 11025;
    const std::string sBytes = VelmoTest::MakeMovie(o);
    ASSERT_GT(sBytes.size(), size_t(4 * kLimit));

    MOVMovie *m = s.Load("Stream", sBytes, false);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsStreamed());
    EXPECT_EQ(m->GetWidth(), 128);                                  // the headers are in the first chunk
    MOVPlayerThread oPlayer;
    oPlayer.RegisterMovie(m);
    m->GetTexture();

    bool bSawPartialBuffer = false;
    uint32_t iUploads = 0;
    double fLastFrameTime = 0.0;
    const size_t iUpdatesBefore = s.oTextures.aUpdates.size();
    const auto tEnd = VelmoTest::HangDeadline();
    while (!m->IsPaused() && std::chrono::steady_clock::now() < tEnd)
    {
        oPlayer.RunOneFrame(1.0f / 16.0f);
        m->GetTexture();
        EXPECT_GE(m->GetFrameTime(), fLastFrameTime);
        fLastFrameTime = m->GetFrameTime();
        const float fBuffered = m->GetBufferringProgress();
        EXPECT_LE(fBuffered, 1.0f);
        if (m->IsStreamed() && fBuffered < 1.0f) bSawPartialBuffer = true;
        m->LockDecodedAudioBuffer();
        m->ClearDecodedAudioBuffer();
        m->UnlockDecodedAudioBuffer();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    iUploads = uint32_t(s.oTextures.aUpdates.size() - iUpdatesBefore);
    EXPECT_TRUE(m->IsPaused());
    EXPECT_FALSE(m->IsStreamed());
    EXPECT_EQ(m->GetPlaybackProgress(), 1.0f);
    EXPECT_TRUE(bSawPartialBuffer);
    EXPECT_EQ(fLastFrameTime, double(o.iFrames) / 16.0);            // every frame came, the last page's too
    EXPECT_GE(iUploads, o.iFrames / 2);
    oPlayer.UnregisterMovie(m);
    m->Release();
}
