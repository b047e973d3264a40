// The Wii remote's reader thread beside the main thread: rumble reports and sensor switches from the
// main thread while the reader decodes reports and answers extension changes, then the stop and
// join. Runs under ThreadSanitizer.
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Input/Wiimote.h"
#include "EngineCore/LowLevel/Input/WiimoteReader.h"
#include "support/FakeWiimoteHid.h"
#include "support/HangBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Corvane::EngineCore;

namespace {

typedef std::chrono::steady_clock Clock;

uint32_t CountRumble( const FakeWiimoteHid &h, uint8_t iBit )
{
    uint32_t n = 0;
    for (const FakeWiimoteHid::Report &a : h.WrittenWithID(0x11)) n += (a[1] & 0x01) == iBit;
    return n;
}

} // namespace

TEST(WiimoteThreadTest, StopsAndJoinsWhileTheMainThreadSendsRumble)
{
    FakeWiimoteHid h;
    h.bNunchuk = true;
    WiimoteReader r(&h);
    ASSERT_TRUE(r.Connect());
    h.SetStream("37 00 08 9A 80 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    r.EnableMotionSensors(true);
    r.EnableIRSensors(true);

    // The Nunchuk comes and goes: the reader thread writes mode and IR reports of its own.
    INPDevice::Joypad o;
    o.Reset();
    for (int i = 0; i < 200; ++i)
    {
        r.SetRumble((i & 1) ? 1.0f : 0.0f);
        r.CopyInto(o);
        if (i % 50 == 25) h.Push((i / 50) & 1 ? "20 00 00 0A 00 00 C8" : "20 00 00 08 00 00 C8");
        if (i % 40 == 0) r.EnableMotionSensors(i % 80 == 0);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_GE(CountRumble(h, 1), 100u);
    EXPECT_GE(CountRumble(h, 0), 100u);
    // A, from the reader thread
    for (const Clock::time_point tEnd = VelmoTest::HangDeadline(); o.aButtonPressures[0] != 1.0f && Clock::now() < tEnd; )
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r.CopyInto(o);
    }
    EXPECT_EQ(o.aButtonPressures[0], 1.0f);

    const Clock::time_point t0 = Clock::now();
    r.Disconnect();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(r.GetRemote(), nullptr);
    EXPECT_FALSE(h.IsOpen());
    // The last reports leave the motor off.
    const std::vector<FakeWiimoteHid::Report> a = h.Written();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back()[0], 0x12);
    EXPECT_EQ(a.back()[1] & 0x01, 0);
}

// A stop that arrives while the reader waits for a memory read of a silent remote is bounded by the
// read's limit.
TEST(WiimoteThreadTest, StopsWhileTheReaderWaitsForASilentRemote)
{
    FakeWiimoteHid h;
    WiimoteReader r(&h);
    ASSERT_TRUE(r.Connect());
    h.bNunchuk = true;
    h.bAnswer = false;
    h.bSleepOnTimeOut = true;
    h.Push("20 00 00 0A 00 00 C8");                             // the Nunchuk arrives: a read that never ends
    while (h.WrittenWithID(0x17).size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const Clock::time_point t0 = Clock::now();
    r.Disconnect();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(Wiimote::kReadWaitMs + 1000));
    EXPECT_FALSE(h.IsOpen());
}
