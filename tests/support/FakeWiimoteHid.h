#pragma once
// A Wii remote's HID transport for tests: input reports typed as hex and replayed in order, and a
// remote that answers what it is sent as a real one does: memory reads with 0x21 replies of up to
// 16 bytes (an error without a Nunchuk in the extension's space), memory writes with 0x22
// acknowledgements, status requests with 0x20 reports (extension, IR camera and LED bits). When
// nothing is queued it is silent (reads time out) or repeats one report forever. Every report
// written is recorded. Time is the fake's own: a time-out, a pause and a report move it on, so that
// waits of a second run at once. Thread-safe; installs itself and uninstalls when destroyed.
//
//   FakeWiimoteHid h;
//   h.bNunchuk = true;
//   Wiimote::SetClock(FakeWiimoteHid::Now);  Wiimote::SetSleep(FakeWiimoteHid::Sleep);
//   h.Push("30 08 00");                      // a short report: Up held
//   h.PushTimeOut();                         // one read that times out

#include "Platform/WiimoteHid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

class FakeWiimoteHid : public Corvane::EngineCore::WiimoteHid
{
public:
    typedef std::array<uint8_t, kReportSize> Report;

    static constexpr uint32_t kCalibrationAddress   = 0x0016;
    static constexpr uint8_t  kBattery              = 0xC8;
    static constexpr uint8_t  kNoMemoryError        = 0x07;     // reply error of a read or write where nothing answers

                FakeWiimoteHid          ( );                    // a remote with a calibration of zero 0x80, 1 g 0x9A
               ~FakeWiimoteHid          ( ) override;

    bool        Open                    ( ) override;
    void        Close                   ( ) override;
    bool        IsOpen                  ( ) const override;
    bool        Write                   ( const uint8_t *pReport ) override;
    int32_t     Read                    ( uint8_t *pReport, uint32_t iTimeoutMs ) override;

    // What the remote is (set before use)
    bool        bPresent                = true;                 // Open finds it
    bool        bNunchuk                = false;                // its extension answers
    bool        bAnswer                 = true;                 // reads, writes and status requests are answered
    bool        bRepeatReplies          = false;                // every read reply is sent twice
    uint8_t     iReadError              = 0;                    // error nibble of every read reply
    uint8_t     iFailWrites             = 0;                    // writes of this report id fail (0: none)
    bool        bSleepOnTimeOut         = false;                // a time-out also takes its time on the system's clock
    void        SetMemory               ( uint32_t iAddress, const std::vector<uint8_t> &a );

    // Input
    void        Push                    ( const char *pHex );   // one report; fewer than 22 bytes come as a short read
    void        Push                    ( const Report &a, uint32_t iSize = kReportSize );
    void        PushTimeOut             ( );
    void        PushFailure             ( );                    // one read that fails
    void        SetStream               ( const char *pHex );   // repeated while nothing is queued; null: silence
    static Report Parse                 ( const char *pHex, uint32_t *pSize = nullptr );

    // Record
    std::vector<Report> Written         ( ) const;
    std::vector<Report> WrittenWithID   ( uint8_t iID ) const;
    void        ClearWritten            ( );
    uint32_t    GetReadCount            ( ) const;
    uint32_t    GetOpenCount            ( ) const;
    bool        IsIRCameraOn            ( ) const;              // both IR enable reports last said on
    size_t      GetQueued               ( ) const;

    // The fake's time, in milliseconds
    static uint64_t Now                 ( )                     { return iNow.load(); }
    static void Sleep                   ( uint32_t iMs )        { iNow.fetch_add(iMs); }

private:
    struct Entry { Report a; int32_t iSize; };                  // size 0: time-out, -1: failure

    void        Answer                  ( const Report &a );    // under the lock
    void        Queue                   ( const Report &a );
    uint8_t     MemoryAt                ( uint32_t iAddress ) const;
    bool        IsExtensionSpace        ( uint32_t iAddress ) const { return (iAddress & 0xFFFF0000u) == 0x04A40000u; }

    mutable std::mutex          oLock;
    std::deque<Entry>           aQueue;
    bool                        bStream = false;
    Report                      aStream = { };
    uint32_t                    iStreamSize = 0;
    std::map<uint32_t, uint8_t> aMemory;
    std::vector<Report>         aWritten;
    bool                        bOpen = false;
    uint32_t                    iOpenCount = 0;
    uint32_t                    iReadCount = 0;
    uint8_t                     iLEDs = 0;
    bool                        bIRClock = false;
    bool                        bIRLogic = false;

    static std::atomic<uint64_t> iNow;
};
