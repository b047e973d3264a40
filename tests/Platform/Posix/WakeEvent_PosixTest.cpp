// The wake-up descriptor: readable from a signal until drained, signals between drains coalesce,
// and a signal after a drain is never lost (the relay thread's queue-then-wake order relies on it).
#include "Platform/Posix/WakeEvent_Posix.h"
#include "Platform/Posix/Socket_Posix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Corvane::EngineCore;

namespace {

bool IsReadable( const WakeEvent_Posix &o )
{
    Socket_Posix::WaitEntry w;
    w.iSocket = o.GetDescriptor();
    w.bRead = true;
    return Socket_Posix::WaitReady(&w, 1, 0) == 1 && w.bReadable;
}

TEST(WakeEvent_PosixTest, SignalsCoalesceUntilTheDrainAndASignalAfterItWakesAgain)
{
    WakeEvent_Posix o;
    ASSERT_NE(o.GetDescriptor(), -1);
    EXPECT_FALSE(IsReadable(o));
    EXPECT_FALSE(o.Drain());
    for (int i = 0; i < 3; ++i) o.Signal();
    EXPECT_TRUE(IsReadable(o));
    EXPECT_TRUE(o.IsSignalled());
    EXPECT_TRUE(o.Drain());
    EXPECT_FALSE(IsReadable(o));                                    // three signals, one drain
    o.Signal();
    EXPECT_TRUE(IsReadable(o));
    EXPECT_TRUE(o.Drain());
    EXPECT_FALSE(IsReadable(o));
}

TEST(WakeEvent_PosixTest, AWaiterThatDrainsBeforeLookingNeverMissesWork)
{
    // One side posts work then signals; the other drains, takes the work, waits. Every post is
    // taken and the waiter never sleeps on posted work: each wait ends within its bound.
    WakeEvent_Posix o;
    ASSERT_NE(o.GetDescriptor(), -1);
    std::atomic<int> iPosted { 0 }, iTaken { 0 };
    std::atomic<bool> bStop { false };
    std::atomic<int> iLongWaits { 0 };
    std::thread oWaiter([&]
    {
        while (!bStop.load() || iTaken.load() < iPosted.load())
        {
            o.Drain();
            iTaken = iPosted.load();
            if (bStop.load()) continue;
            Socket_Posix::WaitEntry w;
            w.iSocket = o.GetDescriptor();
            w.bRead = true;
            // Work posted before the drain was taken above; work after it signals this wait
            if (Socket_Posix::WaitReady(&w, 1, 2000000) == 0 && iTaken.load() < iPosted.load()) ++iLongWaits;
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        ++iPosted;
        o.Signal();
        if (i % 64 == 0) std::this_thread::yield();
    }
    bStop = true;
    o.Signal();
    oWaiter.join();
    EXPECT_EQ(iTaken.load(), 2000);
    EXPECT_EQ(iLongWaits.load(), 0);
}

} // namespace
