#pragma once
// A Wii remote on its HID transport: the connection (accelerometer calibration, the Nunchuk
// extension, the reporting mode, the infrared camera), the 22-byte report protocol, the decoding of
// buttons, accelerometer, IR dots and Nunchuk, the reader thread, and queries for orientation, an
// IR pointer and smoothed values. Output reports from any thread share one write lock, the rumble
// bit with them; everything else belongs to the reader thread while it runs and to the thread that
// connects before it starts and after it stopped. Reports are outside input: every decoder reads
// inside the 22 bytes, and memory read replies are checked against the read in progress.

#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Input/WiimoteSmoother.h"
#include "Platform/WiimoteHid.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore {

class CWiimoteHandlerCallback;

class Wiimote
{
public:
    static constexpr uint32_t kReportSize       = WiimoteHid::kReportSize;
    static constexpr uint32_t kReadTimeoutMs    = 50;
    static constexpr uint32_t kConnectingSleepMs= 10;           // pause after each report, as created
    static constexpr uint32_t kRunningSleepMs   = 5;            // once connected
    static constexpr uint32_t kIRStepPauseMs    = 10;           // after each step of the IR camera sequences
    static constexpr uint32_t kReadWaitReports  = 100;          // a memory read gives up after this many reports
    static constexpr uint32_t kReadWaitMs       = 1000;         // or this long
    static constexpr uint32_t kMaxWriteSize     = 16;           // bytes of one memory write
    static constexpr uint32_t kMaxReplySize     = 16;           // bytes of one read reply
    static constexpr uint8_t  kIRDotCount       = 4;
    static constexpr uint16_t kIRMaxX           = 1023;
    static constexpr uint16_t kIRMaxY           = 767;
    static constexpr uint8_t  kLEDMask          = 0xF1;         // LEDs 1 to 4 in bits 4 to 7, rumble in bit 0

    // Bits of the button word (report bytes 1 and 2, little-endian)
    enum Button : uint16_t
    {
        kButtonLeft = 0x0001, kButtonRight = 0x0002, kButtonDown = 0x0004, kButtonUp = 0x0008,
        kButtonPlus = 0x0010, kButtonTwo = 0x0100, kButtonOne = 0x0200, kButtonB = 0x0400,
        kButtonA = 0x0800, kButtonMinus = 0x1000, kButtonHome = 0x8000,
        kButtonMask = 0x9F1F
    };
    // Reports sent to the remote
    enum OutputReport : uint8_t
    {
        kOutLEDs = 0x11, kOutMode = 0x12, kOutIRClock = 0x13, kOutStatusRequest = 0x15,
        kOutWriteMemory = 0x16, kOutReadMemory = 0x17, kOutIRLogic = 0x1A
    };
    // Reports the remote sends
    enum InputReport : uint8_t
    {
        kInStatus = 0x20, kInReadReply = 0x21, kInAcknowledge = 0x22,
        kInButtons = 0x30, kInAccel = 0x31, kInAccelIR = 0x33, kInAccelExt = 0x35, kInAccelIRExt = 0x37,
        kInIRFirstHalf = 0x3E, kInIRSecondHalf = 0x3F
    };
    // The memory read in progress
    enum ReadState : uint32_t { kReadReading = 0, kReadIdle = 1, kReadDone = 2, kReadFailed = 3 };
    // Reporting mode selectors
    enum Selector : uint32_t
    {
        kSelectButtons, kSelectAccel, kSelectAccelExt, kSelectAccelIR, kSelectAccelIRExt, kSelectIR
    };

    // Remote memory
    static constexpr uint32_t kCalibrationAddress       = 0x0016;
    static constexpr uint16_t kCalibrationSize          = 7;
    static constexpr uint32_t kExtensionInitAddress     = 0x04A40040;
    static constexpr uint32_t kExtensionReadAddress     = 0x04A40020;
    static constexpr uint16_t kExtensionReadSize        = 16;
    static constexpr uint32_t kIRControlAddress         = 0x04B00030;
    static constexpr uint32_t kIRSensitivity1Address    = 0x04B00000;
    static constexpr uint32_t kIRSensitivity2Address    = 0x04B0001A;
    static constexpr uint32_t kIRModeAddress            = 0x04B00033;

    struct IRDot
    {
        uint16_t    x;                                          // 0 to 1023
        uint16_t    y;                                          // 0 to 767
        uint8_t     iSize;                                      // 0 to 15
        bool        bValid;
    };
    struct Calibration                                          // per axis x, y, z
    {
        uint8_t     aZero[3];
        uint8_t     aOneG[3];
    };
    struct NunchukCalibration
    {
        uint8_t     aZero[3];
        uint8_t     aOneG[3];
        uint8_t     aStickX[3];                                 // minimum, centre, maximum
        uint8_t     aStickY[3];
    };

    // Lifetime
    explicit    Wiimote             ( WiimoteHid *pHid = WiimoteHid::GetInstance() );
               ~Wiimote             ( );                        // reader stopped, device closed
                Wiimote             ( const Wiimote & )         = delete;
    Wiimote    &operator=           ( const Wiimote & )         = delete;

    // Connection (before the reader thread starts)
    bool        Connect             ( );                        // opened, calibrated, extension tried; false when a step but the extension's failed
    bool        StartReporting      ( );                        // mode, IR camera, status request; sets ready on success
    void        Disconnect          ( );                        // IR reporting stopped, mode 0, rumble off, closed
    bool        IsOpen              ( ) const                   { return pHid->IsOpen(); }
    bool        IsReady             ( ) const                   { return bReady; }
    bool        InitExtension       ( );                        // the Nunchuk: attached when it answered
    void        SetHandler          ( CWiimoteHandlerCallback *p ) { pHandler = p; }
    void        SetSleepInterval    ( uint32_t iMs )            { iSleepMs.store(iMs, std::memory_order_relaxed); }
    uint32_t    GetSleepInterval    ( ) const                   { return iSleepMs.load(std::memory_order_relaxed); }

    // The reader thread
    bool        StartReader         ( );                        // only when ready
    void        StopReader          ( );                        // asks it to stop and waits until its body ended
    bool        IsReaderRunning     ( ) const                   { return oReader.IsRunning(); }
    void        HandleOneReport     ( );                        // one turn of its loop: read, dispatch, handler
    bool        ReadReport          ( );                        // into the input report; false on failure (the last report stays)
    void        DispatchReport      ( );                        // decodes the input report by its id

    // Output reports; false when the report could not be sent
    bool        SendLEDs            ( );
    bool        SendReportingMode   ( uint32_t iSelector );     // selectors needing the extension fail without one
    bool        SendStatusRequest   ( );
    bool        WriteMemory         ( uint32_t iAddress, const uint8_t *pData, uint32_t iSize );   // at most 16 bytes
    bool        RequestMemoryRead   ( uint32_t iAddress, uint8_t *pOut, uint16_t iSize );   // only when no read is in progress
    bool        ReadMemory          ( uint32_t iAddress, uint8_t *pOut, uint16_t iSize );   // request, then bounded wait
    bool        SwitchIRCameraOn    ( );
    void        SwitchIRCameraOff   ( );
    void        StopIRReporting     ( );
    void        SetRumble           ( bool bOn );               // sends the LED report

    // LEDs (the byte is masked with 0xF1; the rumble bit goes with it)
    void        SetLEDs             ( uint8_t i, bool bSend );
    void        ToggleLEDs          ( uint8_t i, bool bSend );
    void        SetLEDBits          ( uint8_t i, bool bSend );
    void        ClearLEDBits        ( uint8_t i, bool bSend );
    uint8_t     GetLEDs             ( ) const;

    // Decoded state
    const uint8_t *GetInputReport   ( ) const                   { return aInputReport; }
    ReadState   GetReadState        ( ) const                   { return eReadState; }
    uint32_t    GetModeSelector     ( ) const                   { return iModeSelector; }
    bool        IsExtensionAttached ( ) const                   { return bExtensionAttached; }
    bool        IsExtensionConnected( ) const                   { return bExtensionConnected; }     // from the last status report
    bool        IsIRCameraOn        ( ) const                   { return bIRCameraOn; }             // from the last status report
    bool        IsSpeakerOn         ( ) const                   { return bSpeakerOn; }
    bool        IsLEDOn             ( uint8_t i ) const         { return i < 4 && aLEDOn[i]; }      // from the last status report
    bool        IsIROn              ( ) const                   { return bIROn; }                   // switched on by this reader
    bool        IsIRReportingActive ( ) const                   { return bIRReportingActive; }
    const Calibration &GetCalibration( ) const                  { return oCalibration; }
    const NunchukCalibration &GetNunchukCalibration( ) const    { return oNunchukCalibration; }
    const uint8_t *GetRawAcceleration( ) const                  { return aAccelRaw; }
    const uint8_t *GetRawNunchuk    ( ) const                   { return aNunchukRaw; }          // stick x, y, acceleration x, y, z
    bool        IsNunchukCPressed   ( ) const                   { return bNunchukC; }
    bool        IsNunchukZPressed   ( ) const                   { return bNunchukZ; }
    const IRDot &GetIRDot           ( uint8_t i ) const         { return aIRDots[i < kIRDotCount ? i : 0]; }

    // Buttons: each word and-ed with the mask
    uint16_t    GetButtons          ( uint16_t iMask = 0xFFFF ) const { return iButtons & iMask; }
    uint16_t    GetPreviousButtons  ( uint16_t iMask = 0xFFFF ) const { return iPreviousButtons & iMask; }
    uint16_t    GetPressedButtons   ( uint16_t iMask = 0xFFFF ) const { return iPressedButtons & iMask; }
    uint16_t    GetReleasedButtons  ( uint16_t iMask = 0xFFFF ) const { return iReleasedButtons & iMask; }

    // Battery
    int32_t     GetBatteryLevel     ( ) const                   { return iBattery != 0 ? int32_t(iBattery) : -1; }
    float       GetBatteryPercentage( ) const                   { return (iBattery > 0 && iBattery < 101) ? float(iBattery) * 0.5f : -1.0f; }

    // Calibrated values, computed once per report that brought their data
    Vector3     GetAcceleration     ( );                        // in g
    Vector3     GetNunchukAcceleration( );                      // (0, 0, 0) without the extension
    Vector2     GetNunchukStick     ( );                        // -1 to 1; (0, 0) without the extension
    Vector2     GetIRDotPosition    ( uint8_t i ) const;        // 0 to 1
    Vector3     GetIRDotCentred     ( uint8_t i ) const;        // x, y from -1 to 1, size / 15
    bool        IsAnyIRDotVisible   ( ) const;

    // Orientation (degrees) and the IR pointer, plain and smoothed
    void        GetOrientation      ( float &fPitch, float &fRoll );
    void        GetSmoothedOrientation( float &fPitch, float &fRoll );      // of the smoothed acceleration
    void        GetNunchukOrientation( float &fPitch, float &fRoll );
    void        GetSmoothedNunchukOrientation( float &fPitch, float &fRoll );
    Vector3     GetIRPointer        ( );                        // x, y from -1 to 1, distance of the first two dots; offset added
    Vector3     GetSmoothedIRPointer( );
    Vector3     GetSmoothedAcceleration( );
    Vector3     GetSmoothedNunchukAcceleration( );
    Vector2     GetSmoothedNunchukStick( );
    void        SetIRPointerOffset  ( const Vector3 &v )        { vIRPointerOffset = v; }
    const Vector3 &GetIRPointerOffset( ) const                  { return vIRPointerOffset; }
    void        SnapSmoothers       ( );                        // every smoother at its target

    // Time, replaceable by tests: milliseconds of a monotonic clock, and the pause
    static void SetClock            ( uint64_t (*pfn)( ) );     // null restores the system's
    static void SetSleep            ( void (*pfn)( uint32_t iMs ) );    // null restores the system's
    static uint64_t Now             ( );
    static void Sleep               ( uint32_t iMs );

private:
    // The values whose computation a report invalidates
    enum Cached : uint8_t { kCachedAccel, kCachedOrientation, kCachedPointer, kCachedNunchukAccel, kCachedNunchukStick, kCachedCount };
    enum Smoother : uint8_t { kSmoothAccel, kSmoothPointer, kSmoothNunchukAccel, kSmoothNunchukStick, kSmootherCount };
    struct Orientation { float fPitch; float fRoll; bool bPitchMirror; bool bRollMirror; };

    class Reader : public Thread
    {
    public:
        explicit    Reader          ( Wiimote &o )              : oRemote(o) { SetName("WiimoteReader"); }
        uint32_t    Run             ( ) override;
    private:
        Wiimote    &oRemote;
    };

    void        ResetState          ( );
    bool        OpenDevice          ( );                        // logs what it found
    bool        Send                ( uint8_t *pReport, bool bReplaceBit0 = false );    // rumble bit put into byte 1
    bool        SendSimple          ( uint8_t iID, uint8_t iByte1 );
    bool        IsKnownReport       ( uint8_t iID ) const;
    bool        SendModeReport      ( uint32_t iSelector );

    // Decoders (Wiimote_Decode.cpp)
    void        DecodeButtons       ( );
    void        DecodeStatus        ( );
    void        DecodeReadReply     ( );
    void        DecodeAccel         ( const uint8_t *p );
    void        DecodeIRFirstHalf   ( const uint8_t *p );       // dots 0 and 1
    void        DecodeIRSecondHalf  ( const uint8_t *p );       // dots 2 and 3
    void        DecodeNunchuk       ( const uint8_t *p );       // 6 bytes
    static void DecodeExtendedDot   ( const uint8_t *p, IRDot &o );

    void        ComputeOrientation  ( const Vector3 &a, Orientation &o ) const;

    WiimoteHid *pHid;
    CWiimoteHandlerCallback *pHandler   = nullptr;
    Reader      oReader;
    std::atomic<bool>     bStopReader   { false };
    std::atomic<uint32_t> iSleepMs      { kConnectingSleepMs };
    bool        bReady                  = false;

    // The memory read in progress
    ReadState   eReadState              = kReadIdle;
    uint8_t    *pReadDestination        = nullptr;
    uint16_t    iReadSize               = 0;
    uint16_t    iReadReceived           = 0;
    uint32_t    iReadAddress            = 0;

    Calibration         oCalibration;
    NunchukCalibration  oNunchukCalibration;

    // From the last status report
    bool        bExtensionConnected     = false;
    bool        bIRCameraOn             = false;
    bool        bSpeakerOn              = false;
    bool        aLEDOn                  [4];
    uint8_t     iBattery                = 0;

    // Decoded
    uint8_t     aAccelRaw               [3];
    Vector3     vAcceleration;
    Orientation oOrientation;
    Orientation oNunchukOrientation;
    uint8_t     aNunchukRaw             [5];
    bool        bNunchukC               = false;
    bool        bNunchukZ               = false;
    Vector3     vNunchukAcceleration;
    Vector2     vNunchukStick;
    IRDot       aIRDots                 [kIRDotCount];
    Vector3     vIRPointer;
    Vector3     vIRPointerOffset;
    uint16_t    iPreviousButtons        = 0;
    uint16_t    iButtons                = 0;
    uint16_t    iPressedButtons         = 0;
    uint16_t    iReleasedButtons        = 0;
    bool        aComputed               [kCachedCount];         // cleared by a report with new data
    bool        aFed                    [kCachedCount];         // smoothed form computed for this report
    WiimoteSmoother aSmoothers          [kSmootherCount];

    // Configuration
    uint32_t    iModeSelector           = kSelectButtons;
    bool        bExtensionAttached      = false;
    bool        bIROn                   = false;
    bool        bIRReportingActive      = false;

    // Reports
    uint8_t     aInputReport            [kReportSize];
    mutable std::mutex oWriteLock;                                  // the output report, the LED byte and the transport's writes
    uint8_t     aOutputReport           [kReportSize];
    uint8_t     iLEDs                   = 0;
};

}} // namespace Corvane::EngineCore
