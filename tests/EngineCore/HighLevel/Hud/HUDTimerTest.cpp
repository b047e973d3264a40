// A HUD timer on its own: the state table of Start, Pause and Stop, and the ticks of scripted frame
// sequences (one tick per step at most, the time beyond the tick time dropped).

#include "EngineCore/HighLevel/Hud/HUDTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A script: 'S' Start, 'P' Pause, 'T' Stop, a number a frame of that many seconds.
struct Step { char cOp; float fDt; };
constexpr Step S{ 'S', 0.0f }, P{ 'P', 0.0f }, T{ 'T', 0.0f };
constexpr Step F( float f ) { return Step{ 'F', f }; }

// The frames (1 for the first frame of the script) in which the timer ticked
std::vector<int> Ticks( float fTickTime, const std::vector<Step> &aSteps )
{
    HUDTimer t;
    t.SetTickTime(fTickTime);
    std::vector<int> aTicks;
    int iFrame = 0;
    for (const Step &s : aSteps)
    {
        switch (s.cOp)
        {
        case 'S': t.Start(); break;
        case 'P': t.Pause(); break;
        case 'T': t.Stop();  break;
        default:  ++iFrame; if (t.RunOneFrame(s.fDt)) aTicks.push_back(iFrame); break;
        }
    }
    return aTicks;
}

} // namespace

TEST(HUDTimerTest, ANewTimerIsStoppedWithATickTimeOfOneSecond)
{
    HUDTimer t;
    EXPECT_EQ(t.GetFlags(), 0u);
    EXPECT_EQ(t.GetElapsedTime(), 0.0f);
    EXPECT_EQ(t.GetTickTime(), 1.0f);
    EXPECT_EQ(t.GetOnTickAction(), nullptr);
    EXPECT_EQ(t.GetTree(), nullptr);
    EXPECT_FALSE(t.RunOneFrame(5.0f));
    EXPECT_EQ(t.GetElapsedTime(), 0.0f);                            // only a running timer advances
}

TEST(HUDTimerTest, StateTable)
{
    // From each state (reached after 0.25 s of running), each operation: flags and elapsed time after it
    struct Row { const char *pFrom; char cOp; uint32_t iFlags; float fElapsed; } aRows[] = {
        { "stopped", 'S', HUDTimer::kFlagRunning, 0.0f  }, { "stopped", 'P', HUDTimer::kFlagPaused, 0.25f }, { "stopped", 'T', 0, 0.25f },
        { "running", 'S', HUDTimer::kFlagRunning, 0.0f  }, { "running", 'P', HUDTimer::kFlagPaused, 0.25f }, { "running", 'T', 0, 0.25f },
        { "paused",  'S', HUDTimer::kFlagRunning, 0.25f }, { "paused",  'P', HUDTimer::kFlagPaused, 0.25f }, { "paused",  'T', 0, 0.25f },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(std::string(r.pFrom) + " " + r.cOp);
        HUDTimer t;
        t.Start();
        t.RunOneFrame(0.25f);
        const std::string sFrom = r.pFrom;
        if (sFrom == "stopped") t.Stop();
        if (sFrom == "paused")  t.Pause();
        switch (r.cOp) { case 'S': t.Start(); break; case 'P': t.Pause(); break; default: t.Stop(); break; }
        EXPECT_EQ(t.GetFlags(), r.iFlags);
        EXPECT_EQ(t.GetElapsedTime(), r.fElapsed);
        EXPECT_EQ(t.IsRunning(), (r.iFlags & HUDTimer::kFlagRunning) != 0);
        EXPECT_EQ(t.IsPaused(), (r.iFlags & HUDTimer::kFlagPaused) != 0);
    }
}

TEST(HUDTimerTest, TicksOfFrameSequences)
{
    struct Row { const char *pName; float fTickTime; std::vector<Step> aSteps; std::vector<int> aTicks; } aRows[] = {
        { "started: once per second",           1.0f,  { S, F(0.25f), F(0.25f), F(0.25f), F(0.25f), F(0.25f), F(0.25f), F(0.25f), F(0.25f) }, { 4, 8 } },
        { "0.5 s in frames of 0.3 s: excess dropped", 0.5f, { S, F(0.3f), F(0.3f), F(0.3f), F(0.3f), F(0.3f), F(0.3f) }, { 2, 4, 6 } },
        { "one frame of 5 s: one tick",         1.0f,  { S, F(5.0f), F(0.5f) }, { 1 } },
        { "pause keeps the elapsed time",       1.0f,  { S, F(0.25f), P, F(1.0f), F(1.0f), S, F(0.5f), F(0.25f) }, { 5 } },
        { "stop then start: a full period",     1.0f,  { S, F(0.25f), T, S, F(0.5f), F(0.25f), F(0.25f) }, { 4 } },
        { "start on a running timer restarts",  1.0f,  { S, F(0.5f), S, F(0.5f), F(0.5f) }, { 3 } },
        { "tick time 0: every step",            0.0f,  { S, F(0.0f), F(0.1f), F(0.0f) }, { 1, 2, 3 } },
        { "negative tick time: every step",     -1.0f, { S, F(0.1f), F(0.1f) }, { 1, 2 } },
        { "never started",                      0.0f,  { F(1.0f), F(1.0f) }, { } },
        { "stopped after a tick",               0.5f,  { S, F(0.5f), T, F(1.0f) }, { 1 } },
    };
    for (const Row &r : aRows) EXPECT_EQ(Ticks(r.fTickTime, r.aSteps), r.aTicks) << r.pName;
}
