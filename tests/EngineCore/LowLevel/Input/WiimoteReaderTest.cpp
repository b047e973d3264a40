// The Wii remote in joypad slot 0 of the input device: the scan finds it on a scripted HID device,
// its reader thread decodes the reports, and each frame copies the handler's values into the slot.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Input/Wiimote.h"
#include "EngineCore/LowLevel/Input/WiimoteReader.h"
#include "support/FakeJoypadSource.h"
#include "support/FakeWiimoteHid.h"
#include "support/HangBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aLog;
void OnMessage( int iCategory, const char *p ) { if (iCategory == 1) aLog.push_back(std::string("M1:") + p); }
void OnWarning( int iCategory, const char *p ) { aLog.push_back("W" + std::to_string(iCategory) + ":" + p); }

// The byte a Nunchuk sends for a value it means
uint8_t NunchukByte( uint8_t v ) { return uint8_t(uint8_t(v - 0x17) ^ 0x17); }

class WiimoteReaderTest : public ::testing::Test
{
protected:
    FakeJoypadSource s;
    FakeWiimoteHid h;
    WiimoteReader r { &h };
    int iWindow = 0;
    INPDevice d;

    void SetUp( ) override
    {
        INPDevice::SetWindow(&iWindow);
        INPDevice::SetWiimoteHook(&r);
        aLog.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        d.DisableJoypadHandling();
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        INPDevice::SetWindow(nullptr);
        INPDevice::SetWiimoteHook(nullptr);
    }

    // Frames until the condition holds (the reader runs on its own thread); false only after a hang
    bool UpdateUntil( const std::function<bool( )> &fnDone )
    {
        const auto tEnd = VelmoTest::HangDeadline();
        while (std::chrono::steady_clock::now() < tEnd)
        {
            d.Update();
            if (fnDone()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Reports written since the last call with this id
    std::vector<FakeWiimoteHid::Report> Sent( uint8_t iID ) { return h.WrittenWithID(iID); }
};

} // namespace

TEST_F(WiimoteReaderTest, TheScanPutsARemoteInSlotZero)
{
    s.Attach(false, "Stick", 0x03);
    ASSERT_TRUE(d.EnableJoypadHandling());
    EXPECT_EQ(aLog, std::vector<std::string>{ "M1:Wiimote device detected" });
    EXPECT_EQ(d.GetJoypadType(0), INPDevice::Joypad::kTypeWiimote);
    EXPECT_EQ(d.GetJoypadType(1), INPDevice::Joypad::kTypeStandard);
    ASSERT_NE(r.GetRemote(), nullptr);
    EXPECT_TRUE(r.GetRemote()->IsReaderRunning());
    EXPECT_EQ(r.GetRemote()->GetSleepInterval(), Wiimote::kRunningSleepMs);
    EXPECT_FALSE(r.Connect());                                  // one remote at a time

    // The slot holds the remote's buttons; the slot's other fields stay as they were.
    h.SetStream("30 08 98");
    EXPECT_TRUE(UpdateUntil([&] { return d.IsJoypadButtonDown(0, 0); }));
    const bool aExpected[13] = { true, false, false, false, true, true, false, true, false, false, false, false, false };
    for (uint8_t b = 0; b < 13; ++b) EXPECT_EQ(d.IsJoypadButtonDown(0, b), aExpected[b]) << int(b);
    EXPECT_FLOAT_EQ(d.GetJoypadBatteryLevel(0), 1.0f);
    EXPECT_FALSE(d.IsJoypadExtensionAttached(0));
    EXPECT_EQ(d.GetJoypadAxis(0, 0), Vector3(0.0f, 0.0f, 1.0f));    // motion sensing is off

    // Teardown: the thread is joined, IR reporting stopped, the device closed and the slot emptied.
    h.ClearWritten();
    d.DisableJoypadHandling();
    EXPECT_EQ(r.GetRemote(), nullptr);
    EXPECT_FALSE(h.IsOpen());
    EXPECT_FALSE(Sent(0x12).empty());
    EXPECT_EQ(Sent(0x12).back()[2], 0x30);
    EXPECT_EQ(d.GetJoypadType(0), INPDevice::Joypad::kTypeNone);

    // Without a remote the scan says so and the joysticks start at slot 0.
    h.bPresent = false;
    aLog.clear();
    ASSERT_TRUE(d.EnableJoypadHandling());
    EXPECT_EQ(aLog, std::vector<std::string>{ "W1:No Wiimote device found." });
    EXPECT_EQ(d.GetJoypadType(0), INPDevice::Joypad::kTypeStandard);
    EXPECT_FALSE(r.IsConnected());
}

TEST_F(WiimoteReaderTest, MotionSensorsAndNunchukReachTheSlot)
{
    h.bNunchuk = true;
    ASSERT_TRUE(d.EnableJoypadHandling());
    // Accelerometer (1, 0, 0) g, stick (0, 1.25 -> 1), Nunchuk acceleration (0, 0, -1), C down
    char a[80];
    std::snprintf(a, sizeof(a), "37 00 00 9A 80 80 00 00 00 00 00 00 00 00 00 00 %02X %02X %02X %02X %02X %02X",
                  NunchukByte(124), NunchukByte(255), NunchukByte(128), NunchukByte(128), NunchukByte(80), NunchukByte(0x01));
    h.SetStream(a);
    EXPECT_TRUE(UpdateUntil([&] { return d.IsJoypadButtonDown(0, 12); }));
    EXPECT_FALSE(d.IsJoypadButtonDown(0, 11));
    EXPECT_EQ(d.GetJoypadStickAxis(0, 0), Vector2(0.0f, 1.0f));
    EXPECT_EQ(d.GetJoypadAxis(0, 0), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.GetJoypadAxis(0, 1), Vector3(0.0f, 0.0f, 1.0f));

    d.EnableJoypadMotionSensors(1, true);                       // other slots: nothing
    d.EnableJoypadMotionSensors(0, true);
    EXPECT_TRUE(UpdateUntil([&] { return d.GetJoypadAxis(0, 1) == Vector3(0.0f, 0.0f, -1.0f); }));
    EXPECT_EQ(d.GetJoypadAxis(0, 0), Vector3(1.0f, 0.0f, 0.0f));

    // Switched off, the accelerations read at rest and the stick centred until it is on again.
    d.EnableJoypadMotionSensors(0, false);
    for (int i = 0; i < 10; ++i)
    {
        d.Update();
        EXPECT_EQ(d.GetJoypadAxis(0, 0), Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(d.GetJoypadAxis(0, 1), Vector3(0.0f, 0.0f, 1.0f));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    d.EnableJoypadMotionSensors(0, true);
    EXPECT_TRUE(UpdateUntil([&] { return d.GetJoypadAxis(0, 0) == Vector3(1.0f, 0.0f, 0.0f); }));
}

// Report 0x33 carries dots 0 and 1: dots 2 and 3 read absent; positions are clamped to [-1, 1].
TEST_F(WiimoteReaderTest, IRPointsReachTheSlotWhileTheSwitchIsOn)
{
    ASSERT_TRUE(d.EnableJoypadHandling());
    h.SetStream("33 00 00 80 80 9A 00 00 00 FF FF FE");
    d.EnableJoypadIRMotionSensors(0, true);
    EXPECT_TRUE(UpdateUntil([&] { return d.GetJoypadIRPoint(0, 0, 0).z == 0.0f; }));
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 0), Vector3(-1.0f, -1.0f, 0.0f));
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 1), Vector3(1.0f, 1.0f, 14.0f / 15.0f));  // y 1023 of 767 clamped
    h.SetStream("33 00 00 80 80 9A 00 00 00 FF FF FE 01 02 03 04 05 06");
    for (int i = 0; i < 10; ++i) d.Update();
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 2), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 3), Vector3(0.0f, 0.0f, -1.0f));

    d.EnableJoypadIRMotionSensors(0, false);
    d.Update();
    EXPECT_EQ(d.GetJoypadIRPoint(0, 0, 0), Vector3(0.0f, 0.0f, -1.0f));
}

TEST_F(WiimoteReaderTest, RumbleFollowsTheMagnitudeAboveOneHalf)
{
    ASSERT_TRUE(d.EnableJoypadHandling());
    struct Case { float fMagnitude; uint8_t iLEDs; };
    for (const Case &c : { Case{ 0.75f, 0x01 }, Case{ 0.5f, 0x00 }, Case{ -0.51f, 0x01 }, Case{ 0.0f, 0x00 } })
    {
        h.ClearWritten();
        EXPECT_TRUE(d.SetForceFeedbackMagnitude(0, c.fMagnitude));
        d.Update();
        const std::vector<FakeWiimoteHid::Report> a = Sent(0x11);
        ASSERT_EQ(a.size(), 1u) << c.fMagnitude;
        EXPECT_EQ(a[0][1], c.iLEDs) << c.fMagnitude;
        d.Update();
        EXPECT_EQ(Sent(0x11).size(), 1u);                       // sent once per change
    }
}
