// The Wii remote's report protocol, connection, decoders and queries on a scripted HID device, one
// report at a time on the test's thread.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/Wiimote.h"
#include "support/FakeWiimoteHid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
typedef FakeWiimoteHid::Report Report;

namespace {

// Log takes plain function pointers, so what the callbacks record has to live outside the fixture.
// Tests that look at messages clear it right before the call they check; SetUp clears it too.
std::vector<std::string> aLog;
void OnMessage( int iCategory, const char *p ) { aLog.push_back("M" + std::to_string(iCategory) + ":" + p); }
void OnWarning( int iCategory, const char *p ) { aLog.push_back("W" + std::to_string(iCategory) + ":" + p); }

// A report as hex, up to its last non-zero byte
std::string Hex( const Report &a )
{
    // Trailing zeros are dropped, so zero data bytes at the end don't show: a one-byte write of 0
    // to 0x04A40040 reads "16 04 A4 00 40 01", where 01 is the length. The id byte stays even when
    // the whole report is zero.
    size_t n = a.size();
    while (n > 1 && a[n - 1] == 0) --n;
    std::string s;
    // Room for the longest piece: a space, two digits and the terminator.
    char aByte[4];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(aByte, sizeof(aByte), i ? " %02X" : "%02X", a[i]);
        s += aByte;
    }
    return s;
}

std::vector<std::string> Hex( const std::vector<Report> &a )
{
    std::vector<std::string> s;
    for (const Report &r : a) s.push_back(Hex(r));
    return s;
}

// The byte a Nunchuk sends for a value it means
uint8_t NunchukByte( uint8_t v ) { return uint8_t(uint8_t(v - 0x17) ^ 0x17); }

// The remote holds a pointer to the device, so h is declared before w: members are built in that
// order and destroyed in reverse, which keeps the device alive for as long as the remote.
class WiimoteTest : public ::testing::Test
{
protected:
    FakeWiimoteHid h;
    Wiimote w { &h };

    void SetUp( ) override
    {
        // Clock and sleep are static settings of Wiimote, so they also apply to the remotes that
        // tests create locally. TearDown sets them back to null, or later tests in the same
        // process would keep running on the scripted time.
        Wiimote::SetClock(FakeWiimoteHid::Now);
        Wiimote::SetSleep(FakeWiimoteHid::Sleep);
        aLog.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Wiimote::SetClock(nullptr);
        Wiimote::SetSleep(nullptr);
    }

    // Connected and reporting, the answers to the start handled, the record cleared
    void Start( )
    {
        // ASSERT macros return from the function they stand in, so this helper has to return void.
        ASSERT_TRUE(w.Connect());
        ASSERT_TRUE(w.StartReporting());
        while (h.GetQueued() != 0) Feed();
        // Tests compare the record from its first entry, so the reports of the connection must be
        // gone before they begin.
        h.ClearWritten();
    }
    // Handles one report. A pushed report goes behind those already queued, so the queue has to be
    // empty for the given text to be the one handled. Without an argument it takes the next queued
    // entry, or a time-out when there is none.
    void Feed( const char *pHex = nullptr )
    {
        if (pHex != nullptr) h.Push(pHex);
        w.ReadReport();
        w.DispatchReport();
    }
};

// What a remote is sent from the connection to the end of the start of reporting
std::vector<std::string> ConnectionReports( bool bNunchuk )
{
    // Memory reports hold the id, a four-byte address with its high byte first, and a length: one
    // byte followed by the data for a write (0x16), two bytes with the high one first for a read
    // (0x17). "17 00 00 00 16 00 07" thus reads 7 bytes at 0x0016. A Nunchuk changes two entries,
    // the reporting mode (0x37 for 0x33) and the last camera write (01 for 03).
    return
    {
        "12 00 30", "11", "17 00 00 00 16 00 07",                   // mode, LEDs, calibration
        "16 04 A4 00 40 01", "17 04 A4 00 20 00 10",                // the extension
        bNunchuk ? "12 04 37" : "12 04 33",
        "13 04", "1A 04", "16 04 B0 00 30 01 01",
        "16 04 B0 00 00 09 00 00 00 00 00 00 90 00 C0",
        "16 04 B0 00 1A 02 40", "16 04 B0 00 30 01 08",
        bNunchuk ? "16 04 B0 00 33 01 01" : "16 04 B0 00 33 01 03",
        "15"
    };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

TEST_F(WiimoteTest, ConnectsWithAndWithoutANunchuk)
{
    for (const bool bNunchuk : { false, true })
    {
        SCOPED_TRACE(bNunchuk);
        // A device and remote of its own for each pass: the fixture's pair would carry the first
        // pass's connection and extension state into the second.
        FakeWiimoteHid f;
        f.bNunchuk = bNunchuk;
        // Zero points in bytes 0 to 2 and the 1 g values in bytes 4 to 6. The values all differ,
        // so a decoder that is off by one byte or swaps two axes fails here.
        f.SetMemory(0x0016, { 0x81, 0x82, 0x83, 0x00, 0x9B, 0x9C, 0x9D });
        Wiimote r(&f);
        aLog.clear();
        ASSERT_TRUE(r.Connect());
        EXPECT_EQ(aLog, std::vector<std::string>{ "M1:Wiimote device detected" });
        const Wiimote::Calibration &c = r.GetCalibration();
        EXPECT_EQ(std::vector<uint8_t>(c.aZero, c.aZero + 3), (std::vector<uint8_t>{ 0x81, 0x82, 0x83 }));
        EXPECT_EQ(std::vector<uint8_t>(c.aOneG, c.aOneG + 3), (std::vector<uint8_t>{ 0x9B, 0x9C, 0x9D }));
        // The extension answered despite the acknowledgement of its initialisation coming first.
        EXPECT_EQ(r.IsExtensionAttached(), bNunchuk);
        // Without a Nunchuk its calibration is left at zero; 231 comes from the scripted one.
        EXPECT_EQ(r.GetNunchukCalibration().aStickY[2], bNunchuk ? 231 : 0);
        // Connecting alone does not make the remote ready; that takes a successful StartReporting.
        EXPECT_FALSE(r.IsReady());

        ASSERT_TRUE(r.StartReporting());
        EXPECT_TRUE(r.IsReady());
        EXPECT_TRUE(r.IsIROn());
        EXPECT_TRUE(r.IsIRReportingActive());
        EXPECT_TRUE(f.IsIRCameraOn());
        EXPECT_EQ(r.GetModeSelector(), bNunchuk ? Wiimote::kSelectAccelIRExt : Wiimote::kSelectAccelIR);
        // The order counts as well as the content, and the record spans both calls, since nothing
        // was cleared between Connect and StartReporting.
        EXPECT_EQ(Hex(f.Written()), ConnectionReports(bNunchuk));

        // The status answer: flags, battery, an empty mode report sent back
        f.ClearWritten();
        // StartReporting ends with a status request (0x15) whose answer is still queued. It is the
        // last report handled here, which is why the input buffer checked below still holds it.
        while (f.GetQueued() != 0) { r.ReadReport(); r.DispatchReport(); }
        EXPECT_EQ(r.GetInputReport()[0], Wiimote::kInStatus);
        // This is the flag from the status report, while IsExtensionAttached tells whether the
        // set-up of the extension worked.
        EXPECT_EQ(r.IsExtensionConnected(), bNunchuk);
        EXPECT_TRUE(r.IsIRCameraOn());
        EXPECT_EQ(r.GetBatteryLevel(), FakeWiimoteHid::kBattery);
        ASSERT_FALSE(f.Written().empty());
        // All bytes after the id are zero, unlike the "12 00 30" that SendReportingMode(0) writes.
        EXPECT_EQ(Hex(f.Written()[0]), "12");
    }
}

// The extension is optional: when its set-up fails, Connect still succeeds and the remote runs
// without it. A failure in one of the other steps listed ends the connection.
TEST_F(WiimoteTest, ConnectionFailsAtEveryStepButTheExtension)
{
    struct Case
    {
        const char *pName;
        std::function<void( FakeWiimoteHid & )> fnSetUp;
        bool        bConnects;
    };
    const Case aCases[] =
    {
        { "no remote",              []( FakeWiimoteHid &f ) { f.bPresent = false; },      false },
        { "mode refused",           []( FakeWiimoteHid &f ) { f.iFailWrites = 0x12; },    false },
        { "LEDs refused",           []( FakeWiimoteHid &f ) { f.iFailWrites = 0x11; },    false },
        { "read refused",           []( FakeWiimoteHid &f ) { f.iFailWrites = 0x17; },    false },
        { "read error",             []( FakeWiimoteHid &f ) { f.iReadError = 0x08; },     false },
        { "silent remote",          []( FakeWiimoteHid &f ) { f.bAnswer = false; },       false },
        { "extension write refused",[]( FakeWiimoteHid &f ) { f.bNunchuk = true; f.iFailWrites = 0x16; }, true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        FakeWiimoteHid f;
        c.fnSetUp(f);
        Wiimote r(&f);
        aLog.clear();
        EXPECT_EQ(r.Connect(), c.bConnects);
        // A failed Connect must close the device it had opened, so the open state follows the
        // result.
        EXPECT_EQ(f.IsOpen(), c.bConnects);
        EXPECT_FALSE(r.IsExtensionAttached());
        // The message depends on finding the device alone: "detected" is logged even when a later
        // step fails.
        EXPECT_EQ(aLog, std::vector<std::string>{ f.bPresent ? "M1:Wiimote device detected" : "W1:No Wiimote device found." });
    }

    // A refused IR step fails the start: the remote is not ready.
    FakeWiimoteHid f;
    Wiimote r(&f);
    ASSERT_TRUE(r.Connect());
    // Connect sends no 0x1A, so the refusal is set after it and first takes effect in the camera
    // part of StartReporting.
    f.iFailWrites = 0x1A;
    EXPECT_FALSE(r.StartReporting());
    EXPECT_FALSE(r.IsReady());
    EXPECT_FALSE(r.IsIROn());
    // The reader does not start on a remote that isn't ready, so no thread is left behind.
    EXPECT_FALSE(r.StartReader());
    EXPECT_FALSE(r.IsReaderRunning());
}

TEST_F(WiimoteTest, DisconnectStopsIRReportingAndTheMotor)
{
    Start();
    // The motor is switched on so that the reports below can show it stopping. SetRumble writes a
    // report of its own, hence the clearing after it.
    w.SetRumble(true);
    h.ClearWritten();
    w.Disconnect();
    // There is no separate 0x11 report. The second byte of these reports carries the rumble bit,
    // and it is already 0 in the first one, so that report stops the motor too.
    EXPECT_EQ(Hex(h.Written()), (std::vector<std::string>{ "13", "1A", "12 00 30" }));
    EXPECT_FALSE(h.IsOpen());
    EXPECT_FALSE(w.IsReady());
    EXPECT_FALSE(w.IsIRReportingActive());
}

// ---------------------------------------------------------------------------------------------
// Output reports

TEST_F(WiimoteTest, OutputReportsCarryTheRumbleBitOfTheLEDByte)
{
    // The rows run in order on one remote and build on each other: the LED byte and the read in
    // progress carry over, so moving or removing a row changes what later rows expect. From
    // "rumble off" on, the LED byte goes 0x00, 0xF1, 0xC0 (0xF1 ^ 0x31), 0x40, 0x41 and 0x20.
    Start();
    struct Case { const char *pName; std::function<bool( Wiimote & )> fnSend; bool bSent; const char *pReport; };
    const uint8_t aData[17] = { 1, 2, 3 };
    // RequestMemoryRead returns before the data arrives, so its target must outlive the row and
    // hold the 0x0102 = 258 bytes asked for. The pieces arrive when the last row handles the
    // queue.
    uint8_t aOut[300];
    const Case aCases[] =
    {
        { "rumble on",          []( Wiimote &r ) { r.SetRumble(true); return true; },    true,  "11 01" },
        { "mode 0",             []( Wiimote &r ) { return r.SendReportingMode(0); },     true,  "12 01 30" },
        { "mode 1",             []( Wiimote &r ) { return r.SendReportingMode(1); },     true,  "12 05 31" },
        { "mode 3",             []( Wiimote &r ) { return r.SendReportingMode(3); },     true,  "12 05 33" },
        { "other selector",     []( Wiimote &r ) { return r.SendReportingMode(9); },     true,  "12 05 30" },
        { "2 needs extension",  []( Wiimote &r ) { return r.SendReportingMode(2); },     false, nullptr },
        { "4 needs extension",  []( Wiimote &r ) { return r.SendReportingMode(4); },     false, nullptr },
        { "5 needs extension",  []( Wiimote &r ) { return r.SendReportingMode(5); },     false, nullptr },
        { "status request",     []( Wiimote &r ) { return r.SendStatusRequest(); },      true,  "15 01" },
        { "write 16 bytes",     [&]( Wiimote &r ) { return r.WriteMemory(0x04B00000, aData, 16); }, true, "16 05 B0 00 00 10 01 02 03" },
        { "write 17 bytes",     [&]( Wiimote &r ) { return r.WriteMemory(0x04B00000, aData, 17); }, false, nullptr },
        { "read: bit 0 is rumble, size high first", [&]( Wiimote &r ) { return r.RequestMemoryRead(0x04A40020, aOut, 0x0102); }, true, "17 05 A4 00 20 01 02" },
        { "only one read at a time", [&]( Wiimote &r ) { return r.RequestMemoryRead(0x0016, aOut, 7); }, false, nullptr },
        { "IR clock off",       []( Wiimote &r ) { r.SwitchIRCameraOff(); return true; }, true, "1A 01" },
        { "rumble off",         []( Wiimote &r ) { r.SetRumble(false); return true; },   true,  "11" },
        { "LEDs masked",        []( Wiimote &r ) { r.SetLEDs(0xFF, true); return true; }, true, "11 F1" },
        { "LEDs toggled",       []( Wiimote &r ) { r.ToggleLEDs(0x31, true); return true; }, true, "11 C0" },
        { "LED bits cleared",   []( Wiimote &r ) { r.ClearLEDBits(0x80, true); return true; }, true, "11 40" },
        { "LED bits set",       []( Wiimote &r ) { r.SetLEDBits(0x0F, true); return true; }, true, "11 41" },
        { "mode 1 with rumble from the LED byte", []( Wiimote &r ) { return r.SendReportingMode(1); }, true, "12 05 31" },
        { "LEDs kept unsent",   []( Wiimote &r ) { r.SetLEDs(0x20, false); return false; }, false, nullptr },
        { "read at an odd high byte, rumble off", [&]( Wiimote &r ) {
            // ReadMemory would be refused while the 258-byte read is unfinished, as one read runs
            // at a time.
            while (h.GetQueued() != 0) { r.ReadReport(); r.DispatchReport(); }     // the read above ends
            r.SetRumble(false);
            h.ClearWritten();
            // Bit 0 of the top address byte is replaced by the rumble bit: 0x05 with the motor off
            // goes out as 0x04.
            return r.ReadMemory(0x05000000, aOut, 1); }, true, "17 04 00 00 00 00 01" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Each row is judged by its own reports. A null pReport expects nothing to be written, and
        // for the other rows the last report written is compared.
        h.ClearWritten();
        EXPECT_EQ(c.fnSend(w), c.bSent);
        const std::vector<Report> a = h.Written();
        if (c.pReport == nullptr) EXPECT_TRUE(a.empty());
        else
        {
            ASSERT_FALSE(a.empty());
            EXPECT_EQ(Hex(a.back()), c.pReport);
        }
    }
    // The unsent LED value was still stored, and switching the rumble off afterwards cleared bit 0
    // without touching the LED bits.
    EXPECT_EQ(w.GetLEDs(), 0x20);
}

// ---------------------------------------------------------------------------------------------
// Input reports

TEST_F(WiimoteTest, ButtonWordsAreMaskedAndTracked)
{
    Start();
    // Sets each bit of both button bytes; those that aren't buttons must be masked out of the
    // word.
    Feed("30 FF FF");
    EXPECT_EQ(w.GetButtons(), Wiimote::kButtonMask);
    EXPECT_EQ(w.GetPressedButtons(), Wiimote::kButtonMask);
    Feed("31 08 08 80 80 9A");
    EXPECT_EQ(w.GetButtons(), Wiimote::kButtonA | Wiimote::kButtonUp);
    EXPECT_EQ(w.GetPreviousButtons(), Wiimote::kButtonMask);
    // Pressed means down now and up in the report before. A and Up were already down in the full
    // word, so neither counts as new, and the other buttons count as released.
    EXPECT_EQ(w.GetPressedButtons(), 0);
    EXPECT_EQ(w.GetReleasedButtons(), Wiimote::kButtonMask & ~(Wiimote::kButtonA | Wiimote::kButtonUp));
    EXPECT_EQ(w.GetButtons(Wiimote::kButtonA), Wiimote::kButtonA);

    // A time-out handles the last report again: nothing is newly pressed.
    h.PushTimeOut();
    Feed();
    // The repeat makes the previous word equal to the current one, so the releases seen before are
    // not reported a second time.
    EXPECT_EQ(w.GetButtons(), Wiimote::kButtonA | Wiimote::kButtonUp);
    EXPECT_EQ(w.GetReleasedButtons(), 0);

    // Ids the dispatch does not know leave the words alone; a short report reads as zero-padded.
    for (const char *p : { "22 00 00 00 16", "36 00 00", "38 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF", "00" })
    {
        Feed(p);
        EXPECT_EQ(w.GetButtons(), Wiimote::kButtonA | Wiimote::kButtonUp) << p;
    }
    Feed("31 00 04 7F");
    EXPECT_EQ(w.GetButtons(), Wiimote::kButtonB);
    EXPECT_EQ(w.GetRawAcceleration()[0], 0x7F);
    // An earlier 0x31 report left 0x80 here, so the 0 shows that the missing bytes are read as
    // zero and not taken from old contents.
    EXPECT_EQ(w.GetRawAcceleration()[1], 0);
    EXPECT_EQ(w.GetInputReport()[21], 0);
}

TEST_F(WiimoteTest, ReportsDecodeIntoTheirFields)
{
    struct Case
    {
        const char *pReport;
        bool        bNunchuk;
        std::function<void( Wiimote & )> fnCheck;
    };
    // Extended dots: x = ((b2 & 0x30) << 4) | b0, y = ((b2 & 0xC0) << 2) | b1, size b2 & 0x0F
    auto Dot = []( Wiimote &r, uint8_t i, uint16_t x, uint16_t y, uint8_t s, bool v )
    {
        const Wiimote::IRDot &d = r.GetIRDot(i);
        EXPECT_EQ(d.x, x) << int(i);
        EXPECT_EQ(d.y, y) << int(i);
        EXPECT_EQ(d.iSize, s) << int(i);
        EXPECT_EQ(d.bValid, v) << int(i);
    };
    // Both buttons are active low: in 0x02 bit 0 is clear, so Z is down, and bit 1 is set, so C is
    // up. NunchukByte applies the encoding that the decoder has to undo.
    const std::string sNunchuk = [&]
    {
        // stick (229, 35), acceleration (176, 128, 80), buttons byte 0x02: Z down, C up
        char a[64];
        std::snprintf(a, sizeof(a), "%02X %02X %02X %02X %02X %02X", NunchukByte(229), NunchukByte(35),
                      NunchukByte(176), NunchukByte(128), NunchukByte(80), NunchukByte(0x02));
        return std::string(a);
    }();
    // The table stores bare c_str() pointers, so these strings must stay alive and unchanged until
    // the loop below is done.
    const std::string s35 = "35 00 00 80 80 80 " + sNunchuk;
    const std::string s37 = "37 00 00 9A 80 80 10 20 F5 30 40 00 00 00 00 00 " + sNunchuk;
    const Case aCases[] =
    {
        { "31 00 00 01 02 03", false, []( Wiimote &r ) {
            EXPECT_EQ(r.GetRawAcceleration()[2], 3); } },
        { "33 00 00 80 80 9A 10 20 35 FF FF FF 04 05 06", false, [&]( Wiimote &r ) {
            // Bytes 10 20 35: x = (0x30 << 4) | 0x10 = 0x310, y = 0 | 0x20 = 0x020, size 5.
            Dot(r, 0, 0x310, 0x020, 5, true);
            Dot(r, 1, 0x3FF, 0x3FF, 15, false);                                 // all three bytes 0xFF
            Dot(r, 2, 0, 0, 0, false); } },                                     // 0x33 carries dots 0 and 1 only
        { "33 00 00 80 80 9A 10 20 FD 30 FF", true, [&]( Wiimote &r ) {        // basic format beside an extension
            // Two basic dots share five bytes, with the high bits of both in the middle one. 0xFD
            // gives dot 0 y bits 3 and x bits 3 (0x320 and 0x310), and dot 1 y bits 3 and x bits 1
            // (0x3FF and 0x130). This format has no size, so 8 is filled in.
            Dot(r, 0, 0x310, 0x320, 8, true);
            Dot(r, 1, 0x130, 0x3FF, 8, false); } },                            // y 1023: no dot
        { "3E 00 00 00 00 00 01 02 00 03 04 C1", false, [&]( Wiimote &r ) {
            Dot(r, 0, 1, 2, 0, true);
            // 0xC1 holds the high bits of y and the size: y = (0xC0 << 2) | 0x04 = 0x304, size 1.
            Dot(r, 1, 3, 0x304, 1, true); } },
        { "3F 00 00 00 00 00 01 02 00 03 04 C1", false, [&]( Wiimote &r ) {
            // The same bytes as in the 0x3E row land in dots 2 and 3: the two report ids each
            // carry half of the dots.
            Dot(r, 2, 1, 2, 0, true);
            Dot(r, 3, 3, 0x304, 1, true); } },
        { "3F 00 00 00 00 00 01 02 00 03 04 C1", true, [&]( Wiimote &r ) {     // not decoded beside an extension
            Dot(r, 2, 0, 0, 0, false); } },
        { s35.c_str(), true, []( Wiimote &r ) {
            const uint8_t *n = r.GetRawNunchuk();
            EXPECT_EQ(std::vector<uint8_t>(n, n + 5), (std::vector<uint8_t>{ 229, 35, 176, 128, 80 }));
            EXPECT_TRUE(r.IsNunchukZPressed());
            EXPECT_FALSE(r.IsNunchukCPressed());
            EXPECT_EQ(r.GetNunchukStick(), Vector2(1.0f, -1.0f));
            // The scripted calibration has its zero at 128 and 1 g at 48 steps, so 176, 128 and 80
            // give 1, 0 and -1.
            EXPECT_EQ(r.GetNunchukAcceleration(), Vector3(1.0f, 0.0f, -1.0f)); } },
        { s37.c_str(), true, [&]( Wiimote &r ) {
            EXPECT_EQ(r.GetRawAcceleration()[0], 0x9A);
            EXPECT_EQ(r.GetRawNunchuk()[0], 229);
            Dot(r, 0, 0x310, 0x320, 8, true); } },
        { "20 00 00 5E 00 00 33", false, []( Wiimote &r ) {                    // status: speaker, IR, LEDs 1 and 3
            // The high half of 0x5E is the LED state: 5 has bits 0 and 2 set, and the queries
            // count LEDs from 0.
            EXPECT_TRUE(r.IsSpeakerOn());
            EXPECT_TRUE(r.IsIRCameraOn());
            EXPECT_TRUE(r.IsLEDOn(0));
            EXPECT_FALSE(r.IsLEDOn(1));
            EXPECT_TRUE(r.IsLEDOn(2));
            EXPECT_EQ(r.GetBatteryLevel(), 0x33);
            // The battery byte counts half percents: 0x33 is 51, so 25.5 %.
            EXPECT_FLOAT_EQ(r.GetBatteryPercentage(), 25.5f); } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pReport);
        // A new remote for each report, so that a dot expected to be absent can't have been filled
        // by an earlier row.
        FakeWiimoteHid f;
        f.bNunchuk = c.bNunchuk;
        Wiimote r(&f);
        ASSERT_TRUE(r.Connect());
        ASSERT_EQ(r.IsExtensionAttached(), c.bNunchuk);
        f.Push(c.pReport);
        r.ReadReport();
        r.DispatchReport();
        c.fnCheck(r);
    }
}

// Plugging a Nunchuk in sets it up and restarts reporting in mode 0x37 with the camera in basic
// mode; pulling it out goes back to 0x33 and the extended mode.
TEST_F(WiimoteTest, AnExtensionChangeRestartsTheReporting)
{
    Start();
    ASSERT_FALSE(w.IsExtensionAttached());
    h.bNunchuk = true;
    // In the flags byte 0x0A, 0x02 reports an extension and 0x08 the camera. The extension bit
    // disagrees with the current state, and the whole restart, memory read included, runs inside
    // this one dispatch. The device therefore needs its Nunchuk before the report is fed.
    Feed("20 00 00 0A 00 00 C8");
    const std::vector<std::string> aPlugged =
    {
        "12", "13", "1A", "12 00 30",                                   // answer; IR reporting stopped
        "16 04 A4 00 40 01", "17 04 A4 00 20 00 10",                    // the extension set up
        "12 04 37", "13 04", "1A 04", "16 04 B0 00 30 01 01",
        "16 04 B0 00 00 09 00 00 00 00 00 00 90 00 C0",
        "16 04 B0 00 1A 02 40", "16 04 B0 00 30 01 08", "16 04 B0 00 33 01 01", "15"
    };
    EXPECT_EQ(Hex(h.Written()), aPlugged);
    EXPECT_TRUE(w.IsExtensionAttached());
    EXPECT_TRUE(w.IsReady());
    EXPECT_EQ(w.GetModeSelector(), Wiimote::kSelectAccelIRExt);

    // The same status again changes nothing but the answer.
    while (h.GetQueued() != 0) Feed();
    // The restart sent a status request of its own, so its answer is handled first and cleared
    // from the record.
    h.ClearWritten();
    Feed("20 00 00 0A 00 00 C8");
    EXPECT_EQ(Hex(h.Written()), std::vector<std::string>{ "12" });

    h.bNunchuk = false;
    h.ClearWritten();
    Feed("20 00 00 08 00 00 C8");
    const std::vector<Report> a = h.Written();
    // The 15 reports of plugging in, less the write and the read that set up the extension.
    ASSERT_EQ(a.size(), 13u);                                           // no extension read this time
    EXPECT_EQ(Hex(a[4]), "12 04 33");
    EXPECT_EQ(Hex(a[11]), "16 04 B0 00 33 01 03");
    EXPECT_FALSE(w.IsExtensionAttached());
}

// ---------------------------------------------------------------------------------------------
// Memory reads

TEST_F(WiimoteTest, ReadRepliesAreCheckedAgainstTheReadInProgress)
{
    Start();
    // With the device's own answers off, a read sees just the replies pushed here.
    h.bAnswer = false;
    uint8_t a[32] = { };
    // Builds a read reply: the high half of byte 3 is the length less one, the low half an error
    // code, bytes 4 and 5 the low 16 bits of the address, then 16 data bytes. 0xF0 is thus 16
    // bytes without error, 0x30 is 4 bytes, and 0x07 is error 7.
    auto Reply = []( uint8_t iSizeAndError, uint16_t iOffset, uint8_t iFirst )
    {
        Report r = { 0x21, 0, 0, iSizeAndError, uint8_t(iOffset >> 8), uint8_t(iOffset) };
        for (int i = 0; i < 16; ++i) r[6 + i] = uint8_t(iFirst + i);
        return r;
    };
    // A reply outside a read is ignored.
    const Wiimote::ReadState eBefore = w.GetReadState();
    ASSERT_NE(eBefore, Wiimote::kReadReading);
    h.Push(Reply(0xF0, 0x0100, 1));
    Feed();
    EXPECT_EQ(w.GetReadState(), eBefore);

    // Two replies of 16 bytes; the first is handled again after a time-out, a wrong offset and a
    // length beyond what is missing are ignored.
    h.Push(Reply(0xF0, 0x0100, 1));
    h.PushTimeOut();
    h.Push(Reply(0xF0, 0x0120, 50));
    h.Push(Reply(0xF0, 0x0110, 17));
    h.Push(Reply(0xF0, 0x0120, 99));
    // ReadMemory blocks on this thread until the read ends, so the whole script has to be queued
    // before the call. After the first piece it waits for offset 0x0110: the repeated 0x0100 and
    // the early 0x0120 don't match and are passed over.
    ASSERT_TRUE(w.ReadMemory(0x04A40100, a, 32));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(a[i], i + 1) << i;
    // The second 0x0120 reply is still queued, because reading stops once 32 bytes are in.
    EXPECT_EQ(h.GetQueued(), 1u);                                       // done at the last piece

    uint8_t b[20] = { };
    h.Push(Reply(0xF0, 0x0000, 1));
    // Taking this piece would write bytes 16 to 31 of a 20-byte buffer, so its length must be
    // checked before the copy.
    h.Push(Reply(0xF0, 0x0010, 99));                                    // 16 bytes where 4 are missing
    h.Push(Reply(0x30, 0x0010, 17));                                    // 4 bytes
    ASSERT_TRUE(w.ReadMemory(0x00000000, b, 20));
    EXPECT_EQ(b[19], 20);

    // An error nibble ends the read at once.
    h.Push(Reply(0x07, 0x0016, 0));
    // A valid 7-byte reply (0x60) that would complete the read if it went on after the error. It
    // has to be still in the queue afterwards.
    h.Push(Reply(0x60, 0x0016, 0));
    EXPECT_FALSE(w.ReadMemory(0x0016, b, 7));
    EXPECT_EQ(w.GetReadState(), Wiimote::kReadFailed);
    EXPECT_EQ(h.GetQueued(), 1u);
}

// A remote that sends every reply twice: the copy of a piece already taken is ignored, whether it
// comes before the next piece or after the last.
TEST_F(WiimoteTest, RepeatedReadRepliesAreTakenOnce)
{
    h.bNunchuk = true;
    h.bRepeatReplies = true;
    h.SetMemory(0x0016, { 0x81, 0x82, 0x83, 0x00, 0x9B, 0x9C, 0x9D });
    // 40 bytes arrive as pieces of 16, 16 and 8, so there are copies between pieces as well as one
    // after the end.
    std::vector<uint8_t> aMemory(40);
    for (size_t i = 0; i < aMemory.size(); ++i) aMemory[i] = uint8_t(0xA0 + i);
    h.SetMemory(0x1000, aMemory);
    ASSERT_TRUE(w.Connect());
    EXPECT_EQ(w.GetCalibration().aOneG[2], 0x9D);
    EXPECT_TRUE(w.IsExtensionAttached());

    // One byte more than is read, filled with a marker, shows a write past the end.
    uint8_t a[41];
    std::memset(a, 0xEE, sizeof(a));
    ASSERT_TRUE(w.ReadMemory(0x1000, a, 40));
    EXPECT_EQ(std::vector<uint8_t>(a, a + 40), aMemory);
    EXPECT_EQ(a[40], 0xEE);                                             // nothing past the read
    EXPECT_EQ(h.GetQueued(), 1u);                                       // the last piece's copy
    // The late copy arrives when no read is running: it must change neither the state nor the
    // buffer.
    Feed();
    EXPECT_EQ(w.GetReadState(), Wiimote::kReadDone);
    EXPECT_EQ(a[40], 0xEE);
}

TEST_F(WiimoteTest, AReadWaitIsBounded)
{
    Start();
    uint8_t a[7];
    struct Case { const char *pName; std::function<void( FakeWiimoteHid & )> fnScript; uint32_t iReads; uint64_t iMinMs; };
    // A wait ends in one of four ways: a second passes, 100 reports have been read, a report
    // arrives that it doesn't accept, or a read fails. In the first row the 21 reads are the
    // pushed report and 20 time-outs, roughly 50 ms each. In the third row 0x22 is tolerated and
    // 0x3B ends the wait at the second read.
    const Case aCases[] =
    {
        // Every time-out handles the last report (buttons) again, until a second has passed.
        { "silent remote",          []( FakeWiimoteHid &f ) { f.Push("30"); },                  21, 1000 },
        { "endless button reports", []( FakeWiimoteHid &f ) { f.SetStream("30 00 08"); },       100, 0 },
        { "an unknown report",      []( FakeWiimoteHid &f ) { f.Push("22 00 00 17 00"); f.Push("3B"); }, 2, 0 },
        { "a failed read",          []( FakeWiimoteHid &f ) { f.Push("30"); f.PushFailure(); }, 2, 0 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        h.bAnswer = false;
        // Removes the stream of the row before, which would otherwise keep supplying reports.
        h.SetStream(nullptr);
        c.fnScript(h);
        // The device counts reads from its creation, so the row's share is a difference.
        const uint32_t iReads = h.GetReadCount();
        const uint64_t t0 = FakeWiimoteHid::Now();
        EXPECT_FALSE(w.ReadMemory(0x0016, a, 7));
        EXPECT_EQ(w.GetReadState(), Wiimote::kReadFailed);
        EXPECT_EQ(h.GetReadCount() - iReads, c.iReads);
        EXPECT_GE(FakeWiimoteHid::Now() - t0, c.iMinMs);
        EXPECT_LE(FakeWiimoteHid::Now() - t0, 1100u);
        // The next read is not held back by the failed one.
        h.SetStream(nullptr);
        h.bAnswer = true;
        // Succeeds only if the failed read was really given up, since a second read is refused
        // while one is in progress.
        EXPECT_TRUE(w.ReadMemory(0x0016, a, 7));
        EXPECT_EQ(a[4], 0x9A);
    }
}

// ---------------------------------------------------------------------------------------------
// Calibrated values and queries

TEST_F(WiimoteTest, CalibrationOfOneGEqualToZeroGivesZero)
{
    // Set before Start, because Connect reads the calibration. The 1 g value equals zero on x,
    // lies above it on y and below it on z.
    h.SetMemory(0x0016, { 0x80, 0x80, 0x80, 0x00, 0x80, 0x9A, 0x66 });
    Start();
    Feed("31 00 00 FF 9A 59");
    // The x span is 0, so the axis gives 0 instead of dividing by it. y is 26 / 26 = 1, and z is
    // (0x59 - 0x80) / (0x66 - 0x80) = -39 / -26 = 1.5.
    EXPECT_EQ(w.GetAcceleration(), Vector3(0.0f, 1.0f, 1.5f));
    // Computed once per report: a new report brings a new value.
    Feed("31 00 00 FF 80 80");
    EXPECT_EQ(w.GetAcceleration(), Vector3(0.0f, 0.0f, 0.0f));

    // Without the extension the Nunchuk values stay neutral, whatever a report carries.
    Feed("35 00 00 80 80 80 00 00 00 00 00 00");
    EXPECT_EQ(w.GetNunchukStick(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(w.GetNunchukAcceleration(), Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(WiimoteTest, OrientationFollowsGravity)
{
    // Calibration: zero 0x80, 1 g 0x9A (26 steps per g)
    struct Case { const char *pReport; float fPitch; float fRoll; };
    // The order matters: the rows that expect a kept angle rely on the 90 degrees of the rows
    // before them. In the last row y and z are both 13 / 26 = 0.5 g, which gives a pitch of 45,
    // and with x at 0 the roll returns to 0.
    const Case aCases[] =
    {
        { "31 00 00 80 80 9A", 0.0f, 0.0f },            // flat
        { "31 00 00 9A 80 80", 0.0f, 90.0f },           // on its side
        { "31 00 00 80 9A 80", 90.0f, 90.0f },          // pointing up: roll kept
        { "31 00 00 80 80 FF", 90.0f, 90.0f },          // shaken (about 4.9 g): both kept
        { "31 00 00 80 8D 8D", 45.0f, 0.0f },
    };
    Start();
    for (const Case &c : aCases)
    {
        Feed(c.pReport);
        // Reset to -1 for each row, so a kept angle has to come from the remote and not from the
        // caller's variables.
        float fPitch = -1.0f, fRoll = -1.0f;
        w.GetOrientation(fPitch, fRoll);
        EXPECT_NEAR(fPitch, c.fPitch, 1e-3f) << c.pReport;
        EXPECT_NEAR(fRoll, c.fRoll, 1e-3f) << c.pReport;
    }
    // Facing down after pitching up mirrors the pitch.
    Feed("31 00 00 80 9A 80");
    float fPitch, fRoll;
    w.GetOrientation(fPitch, fRoll);
    Feed("31 00 00 80 8D 73");
    w.GetOrientation(fPitch, fRoll);
    // y is 0.5 g and z is -0.5 g. The 45 degrees between them are mirrored to 180 - 45 = 135
    // because the remote had been pitched up before.
    EXPECT_NEAR(fPitch, 135.0f, 1e-3f);
}

TEST_F(WiimoteTest, PointerSmoothersAndDotPositions)
{
    Start();
    // Known from the status answer that Start has already handled.
    ASSERT_TRUE(w.IsIRCameraOn());
    // Dots at (0, 0) and (1023, 767), the others absent
    Feed("33 00 00 80 80 9A 00 00 00 FF FF B0 FF FF FF FF FF FF");
    // Bytes FF FF B0 give x = 0x3FF = 1023 and y = 0x2FF = 767, the far corner. Positions run from
    // 0 to 1 and centred ones from -1 to 1, with the dot's size, here 0, as z.
    EXPECT_EQ(w.GetIRDotPosition(1), Vector2(1.0f, 1.0f));
    EXPECT_EQ(w.GetIRDotCentred(1), Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(w.GetIRDotCentred(0), Vector3(-1.0f, -1.0f, 0.0f));
    EXPECT_TRUE(w.IsAnyIRDotVisible());
    w.SetIRPointerOffset(Vector3(0.25f, 0.0f, 0.0f));
    // The middle of the two corner dots is (0, 0), so x shows just the offset. z comes from the
    // distance between their 0 to 1 positions, sqrt(2), stretched by 2d - 1.
    const Vector3 v = w.GetIRPointer();
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, std::sqrt(2.0f) * 2.0f - 1.0f);

    // Each smoothed query steps its smoother once per report, by 5 % of the way.
    EXPECT_FLOAT_EQ(w.GetSmoothedAcceleration().z, 0.05f);
    // Asking again for the same report must not step the smoother a second time.
    EXPECT_FLOAT_EQ(w.GetSmoothedAcceleration().z, 0.05f);
    Feed("31 00 00 80 80 9A");
    // The next step covers 5 % of what is left: 0.05 + 0.05 * (1 - 0.05) = 0.0975.
    EXPECT_FLOAT_EQ(w.GetSmoothedAcceleration().z, 0.0975f);
    // Jumps straight to the current values instead of approaching them.
    w.SnapSmoothers();
    EXPECT_FLOAT_EQ(w.GetSmoothedAcceleration().z, 1.0f);

    // No dot: the pointer stays where it was.
    Feed("33 00 00 80 80 9A FF FF FF FF FF FF");
    EXPECT_FALSE(w.IsAnyIRDotVisible());
    // The offset is not added again either: the pointer keeps its last result.
    EXPECT_FLOAT_EQ(w.GetIRPointer().x, 0.25f);

    struct Battery { uint8_t iRaw; int32_t iLevel; float fPercent; };
    // A raw 0 counts as no reading, and both queries give -1. The percentage is half the raw value
    // up to 100; at 101 it is -1, while the level is still passed on.
    for (const Battery &b : { Battery{ 0, -1, -1.0f }, Battery{ 1, 1, 0.5f }, Battery{ 100, 100, 50.0f }, Battery{ 101, 101, -1.0f } })
    {
        char a[32];
        // Flags 0x08 report no extension, which matches the current state, so these reports don't
        // restart the reporting.
        std::snprintf(a, sizeof(a), "20 00 00 08 00 00 %02X", b.iRaw);
        Feed(a);
        EXPECT_EQ(w.GetBatteryLevel(), b.iLevel);
        EXPECT_FLOAT_EQ(w.GetBatteryPercentage(), b.fPercent);
    }
}
