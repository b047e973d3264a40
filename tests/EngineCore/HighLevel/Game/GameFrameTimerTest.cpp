/*
 * Checks how Game turns elapsed time into a frame time: the limits on its settings, the clamping
 * and summing of frames, and the trimmed average over a sample queue. Frame makes the results
 * exact without waiting, by moving the timer back and letting the maximum cut the measured time.
 * TimerAccess opens the inner fields that the tests need to read or change. Each test gets a newly
 * created game, but within a test the settings carry over from one frame to the next.
 */
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Never instantiated. Naming the members through a derived class satisfies protected access, and
// the resulting member pointers still apply to a plain Game.
struct TimerAccess : Game
{
    static constexpr auto pTimer    = &TimerAccess::oFrameTimer;
    static constexpr auto pMin      = &TimerAccess::fMinFrameTime;
    static constexpr auto pMax      = &TimerAccess::fMaxFrameTime;
    static constexpr auto pSamples  = &TimerAccess::oFrameTimeSamples;
};

class GameFrameTimerTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    void SetUp( ) override
    {
        // Logging is off from before Init until after Shutdown, so neither adds to the test
        // output.
        Log::Enable(false);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        g = k.pGameFactory->CreateEmptyGame();
    }
    void TearDown( ) override
    {
        // The game goes before the kernel whose factory created it.
        g->Release();
        k.Shutdown();
        Log::Enable(true);
    }
    // One frame whose measured time is exactly f: the timer runs far past it and the maximum cuts it.
    void Frame( float f )
    {
        // With f = 0.05 the timer shows over 2 seconds and is cut to 0.05. This needs f between
        // the minimum and 1, the highest maximum accepted, and a nonzero time factor. The maximum
        // stays at f afterwards.
        g->SetMaxFrameTime(f);
        (g->*TimerAccess::pTimer).Backdate(2.0);
        g->UpdateFrameTimer();
    }
};

} // namespace

TEST_F(GameFrameTimerTest, SettersClampTheirValues)
{
    // Each row sets one value and reads the same one back, so the rows do not depend on their
    // order. The minimum cannot go below 0.0001, the maximum above 1 or the total below 0.
    struct Case { const char *pLabel; std::function<void ( float )> fSet; std::function<float ( )> fGet; float fIn, fOut; } aCases[] = {
        { "min 0",      [this] ( float f ) { g->SetMinFrameTime(f); },  [this] { return g->*TimerAccess::pMin; }, 0.0f,    0.0001f },
        { "min 0.0001", [this] ( float f ) { g->SetMinFrameTime(f); },  [this] { return g->*TimerAccess::pMin; }, 0.0001f, 0.0001f },
        { "min 0.02",   [this] ( float f ) { g->SetMinFrameTime(f); },  [this] { return g->*TimerAccess::pMin; }, 0.02f,   0.02f },
        { "max 2",      [this] ( float f ) { g->SetMaxFrameTime(f); },  [this] { return g->*TimerAccess::pMax; }, 2.0f,    1.0f },
        { "max 1",      [this] ( float f ) { g->SetMaxFrameTime(f); },  [this] { return g->*TimerAccess::pMax; }, 1.0f,    1.0f },
        { "max 0.5",    [this] ( float f ) { g->SetMaxFrameTime(f); },  [this] { return g->*TimerAccess::pMax; }, 0.5f,    0.5f },
        { "total -1",   [this] ( float f ) { g->SetTotalFrameTime(f); }, [this] { return g->GetTotalFrameTime(); }, -1.0f, 0.0f },
        { "total 3",    [this] ( float f ) { g->SetTotalFrameTime(f); }, [this] { return g->GetTotalFrameTime(); }, 3.0f,  3.0f },
        { "factor 0",   [this] ( float f ) { g->SetFrameTimeFactor(f); }, [this] { return g->GetFrameTimeFactor(); }, 0.0f, 0.0f },
        { "factor 2",   [this] ( float f ) { g->SetFrameTimeFactor(f); }, [this] { return g->GetFrameTimeFactor(); }, 2.0f, 2.0f },
    };
    for (const Case &c : aCases)
    {
        c.fSet(c.fIn);
        EXPECT_FLOAT_EQ(c.fGet(), c.fOut) << c.pLabel;
    }
    g->SetUseAverageFrameTime(true);
    EXPECT_TRUE(g->GetUseAverageFrameTime());
    g->SetUseAverageFrameTime(false);
    EXPECT_FALSE(g->GetUseAverageFrameTime());
}

TEST_F(GameFrameTimerTest, FramesAreClampedAndCounted)
{
    Frame(0.05f);
    EXPECT_FLOAT_EQ(g->GetLastFrameTime(), 0.05f);
    EXPECT_FLOAT_EQ(g->GetAverageFrameTime(), 0.05f);           // no sample queue: the last frame time
    Frame(0.25f);
    // The total adds up the clamped times, 0.05 + 0.25, not the 2 seconds the timer showed each
    // time.
    EXPECT_FLOAT_EQ(g->GetTotalFrameTime(), 0.3f);

    // A frame shorter than the minimum becomes the minimum (the difference is slept)
    g->SetMaxFrameTime(0.1f);
    g->SetMinFrameTime(0.004f);
    g->SetFrameTimeFactor(0.0f);                                // measures nothing
    g->UpdateFrameTimer();
    EXPECT_FLOAT_EQ(g->GetLastFrameTime(), 0.004f);
}

TEST_F(GameFrameTimerTest, TrimmedMeanOfTheSamples)
{
    // One lowest and one highest sample are left out, even among equals. In the last row the
    // capacity of 4 pushes out 0.9, then 0.01 and 0.04 are dropped, leaving (0.02 + 0.03) / 2 =
    // 0.025.
    struct Case { const char *pLabel; std::vector<float> aFrames; float fAverage; } aCases[] = {
        { "one sample",       { 0.04f },                    0.04f },
        { "outliers dropped", { 0.01f, 0.02f, 0.5f },       0.02f },
        { "all equal",        { 0.03f, 0.03f, 0.03f },      0.03f },
        { "two samples",      { 0.01f, 0.05f },             0.05f },   // both left out: the last frame time
        { "oldest dropped",   { 0.9f, 0.01f, 0.02f, 0.03f, 0.04f }, 0.025f },
    };
    for (const Case &c : aCases)
    {
        // Empties the queue so that no samples of the previous row enter the average.
        g->ResetAverageFrameTimeSampleQueue(4);
        for (float f : c.aFrames) Frame(f);
        EXPECT_FLOAT_EQ(g->GetAverageFrameTime(), c.fAverage) << c.pLabel;
    }

    // With the average in use, it replaces the last frame time
    g->ResetAverageFrameTimeSampleQueue(3);
    g->SetUseAverageFrameTime(true);
    Frame(0.01f);
    Frame(0.02f);
    Frame(0.5f);
    // The last frame took 0.5, but trimming 0.01 and 0.5 leaves 0.02.
    EXPECT_FLOAT_EQ(g->GetLastFrameTime(), 0.02f);
}

TEST_F(GameFrameTimerTest, SampleQueueCapacityIsClamped)
{
    // Requests are held within 3 to 64; at 3, a full queue still has one sample left after
    // trimming.
    struct Case { uint32_t iIn, iCapacity; } aCases[] = { { 0, 3 }, { 3, 3 }, { 16, 16 }, { 64, 64 }, { 1000, 64 } };
    for (const Case &c : aCases)
    {
        // Gives the queue from the previous row a sample, so the emptiness check below shows that
        // the reset discards it, even when the capacity stays at 3.
        Frame(0.02f);
        g->ResetAverageFrameTimeSampleQueue(c.iIn);
        EXPECT_EQ((g->*TimerAccess::pSamples).GetSize(), c.iCapacity) << c.iIn;
        EXPECT_TRUE((g->*TimerAccess::pSamples).IsEmpty()) << c.iIn;
    }
}
