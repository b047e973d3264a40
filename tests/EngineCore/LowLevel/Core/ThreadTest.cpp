#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include "support/HangBound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

using namespace Corvane::EngineCore;

namespace {

void WaitUntilStopped( const Thread &oThread )
{
    for (const auto tEnd = VelmoTest::HangDeadline(); oThread.IsRunning() && std::chrono::steady_clock::now() < tEnd; )
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class CountingThread : public Thread
{
public:
    uint32_t Run( ) override
    {
        char aSystemName[32] = { };
        pthread_getname_np(pthread_self(), aSystemName, sizeof(aSystemName));
        sSystemName = aSystemName;
        iRuns.fetch_add(1);
        while (!bRelease.load()) std::this_thread::yield();
        return 7;
    }
    std::atomic<int>  iRuns { 0 };
    std::atomic<bool> bRelease { false };
    std::string       sSystemName;
};

class ExitingThread : public Thread
{
public:
    uint32_t Run( ) override
    {
        bBeforeExit.store(true);
        ExitThread();
    }
    std::atomic<bool> bBeforeExit { false };
};

} // namespace

TEST(Thread, SetPriorityClamps)
{
    struct Case { float in, stored; } aCases[] = {
        { 2.0f, 1.0f }, { -5.0f, -1.0f }, { 0.3f, 0.3f }, { -1.0f, -1.0f }, { NAN, -1.0f }, { 1.0f, 1.0f },
    };
    for (const Case &c : aCases)
    {
        CountingThread t;
        t.SetPriority(c.in);
        EXPECT_EQ(t.GetPriority(), c.stored) << c.in;
    }
}

TEST(Thread, PriorityLevels)
{
    struct Case { float f; int level; } aCases[] = {
        { 1.0f, 2 }, { 0.75f, 2 }, { 0.5f, 1 }, { 0.25f, 1 }, { 0.0f, 0 }, { 0.2f, 0 }, { -0.2f, 0 },
        { -0.25f, -1 }, { -0.5f, -1 }, { -0.75f, -2 }, { -1.0f, -2 },
    };
    for (const Case &c : aCases) EXPECT_EQ(Thread::GetPriorityLevel(c.f), c.level) << c.f;
}

TEST(Thread, NameKeeps63Characters)
{
    CountingThread t;
    EXPECT_STREQ(t.GetName(), "");
    const std::string sLong(100, 'n');
    t.SetName(sLong.c_str());
    EXPECT_EQ(std::strlen(t.GetName()), 63u);
    t.SetName(nullptr);
    EXPECT_STREQ(t.GetName(), "");
}

TEST(Thread, StartRunsOnceAndClearsRunningAtEnd)
{
    CountingThread t;
    t.SetName("FileManagerThreadWithALongName");
    t.SetPriority(-0.5f);
    EXPECT_FALSE(t.IsRunning());
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(t.IsRunning());
    while (t.iRuns.load() == 0) std::this_thread::yield();
    EXPECT_TRUE(t.Start());                 // already running: no second thread
    t.bRelease.store(true);
    WaitUntilStopped(t);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.iRuns.load(), 1);
    EXPECT_EQ(t.sSystemName, "FileManagerThre");   // the system keeps 15 characters
}

TEST(Thread, ExitThreadEndsTheBody)
{
    ExitingThread t;
    t.SetPriority(1.0f);                    // may be refused by the system: must not matter
    ASSERT_TRUE(t.Start());
    WaitUntilStopped(t);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.bBeforeExit.load());
}

TEST(Thread, CallingThreadIdentifiersDiffer)
{
    const uint64_t iMain = Thread::GetCallingThreadID();
    uint64_t iOther = 0;
    std::thread([&] { iOther = Thread::GetCallingThreadID(); }).join();
    EXPECT_NE(iMain, 0u);
    EXPECT_NE(iMain, iOther);
    EXPECT_EQ(iMain, Thread::GetCallingThreadID());
}

TEST(ThreadMutex, IsRecursive)
{
    Thread::Mutex m;
    m.Lock();
    m.Lock();
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
    m.Unlock();
    m.Unlock();
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
}

TEST(ThreadMutex, TryLockFailsAtOnceWhenHeldElsewhere)
{
    Thread::Mutex m;
    m.Lock();
    bool bTaken = true;
    const auto tStart = std::chrono::steady_clock::now();
    std::thread([&] { bTaken = m.TryLock(); }).join();
    EXPECT_FALSE(bTaken);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
    m.Unlock();
    std::thread([&] { bTaken = m.TryLock(); if (bTaken) m.Unlock(); }).join();
    EXPECT_TRUE(bTaken);
}

TEST(ThreadMutex, ProtectsSharedCounter)
{
    Thread::Mutex m;
    int iCounter = 0;
    auto fWork = [&] { for (int i = 0; i < 20000; ++i) { m.Lock(); ++iCounter; m.Unlock(); } };
    std::thread a(fWork), b(fWork);
    a.join();
    b.join();
    EXPECT_EQ(iCounter, 40000);
}

TEST(Timer, MeasuresFromLastReset)
{
    Timer t;
    EXPECT_TRUE(Timer::bProcessorCalibrated);
    EXPECT_TRUE(Timer::bProcessorHRTimerAvailable);
    EXPECT_GT(Timer::iProcessorFrequency, 0);
    EXPECT_EQ(t.GetElapsed(), 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const float f1 = t.UpdateAndGetDt();
    EXPECT_GE(f1, 0.019f);
    EXPECT_LT(f1, 5.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.Update();                             // the reference does not move
    EXPECT_GT(t.GetElapsed(), f1);
    t.Reset();
    EXPECT_EQ(t.GetElapsed(), 0.0f);
    t.Update();
    EXPECT_GE(t.GetElapsed(), 0.0f);
    EXPECT_LT(t.GetElapsed(), 1.0f);
}

// While the clock is pinned a timer reset meanwhile stays at 0, and one backdated reads exactly the
// seconds it was moved back; unpinned, time flows again
TEST(Timer, APinnedClockStandsStill)
{
    Timer tOld;
    Timer::PinClock(true);
    EXPECT_TRUE(Timer::IsClockPinned());
    Timer t, tBack;
    tBack.Backdate(2.5);
    tOld.Update();
    const float fOld = tOld.GetElapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.Update();
    tBack.Update();
    tOld.Update();
    EXPECT_EQ(t.GetElapsed(), 0.0f);
    EXPECT_EQ(tBack.GetElapsed(), 2.5f);
    EXPECT_EQ(tOld.GetElapsed(), fOld);
    Timer::PinClock(false);
    EXPECT_FALSE(Timer::IsClockPinned());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.Update();
    EXPECT_GE(t.GetElapsed(), 0.019f);
}

TEST(Timer, TimersOnSeveralThreads)
{
    std::atomic<int> iOk { 0 };
    auto fWork = [&] { Timer t; t.Update(); if (t.GetElapsed() >= 0.0f) iOk.fetch_add(1); };
    std::thread a(fWork), b(fWork), c(fWork);
    a.join(); b.join(); c.join();
    EXPECT_EQ(iOk.load(), 3);
}
