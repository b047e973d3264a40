// Movies registered from another thread while the main thread runs the device's frame update: the
// device lock keeps each back-end call of one whole, never inside an update.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;

TEST(SNDDeviceMovieThread, RegistrationsNeverOverlapAnUpdate)
{
    RecordingAudioBackend b;
    TestSoundDevice d(&b);
    ASSERT_TRUE(d.Init());
    std::vector<MOVMovie *> aMovies(4, nullptr);
    for (MOVMovie *&p : aMovies) ASSERT_TRUE(MOVMovie::Create(&p));
    b.TakeJournal();

    constexpr int kRounds = 300;
    std::thread oPlayer([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            MOVMovie *p = aMovies[size_t(i) % aMovies.size()];
            d.RegisterMovie(p);
            d.UnregisterMovie(p);
        }
    });
    for (int i = 0; i < kRounds; ++i) d.Update(Vector3(float(i), 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    oPlayer.join();

    const std::vector<std::string> a = b.TakeJournal();
    ASSERT_EQ(a.size(), size_t(4 * kRounds));
    size_t iUpdates = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].rfind("UpdateListener", 0) != 0) continue;
        ++iUpdates;
        ASSERT_LT(i + 1, a.size());
        EXPECT_EQ(a[i + 1], "GetCapturedData -> false") << i;  // nothing came between the two calls of one update
    }
    EXPECT_EQ(iUpdates, size_t(kRounds));
    EXPECT_TRUE(b.aMovies.empty());
    d.Shutdown();
    for (MOVMovie *p : aMovies) p->Release();
}
