// The Wii remote's connection, output reports, memory reads and reader thread.
#include "EngineCore/LowLevel/Input/Wiimote.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Input/CWiimoteHandlerCallback.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

uint64_t SystemNow( )
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void SystemSleep( uint32_t iMs )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(iMs));
}

std::atomic<uint64_t (*)( )>       pfnNow   { SystemNow };
std::atomic<void (*)( uint32_t )>  pfnSleep { SystemSleep };

// Reporting modes by selector; any other selector gives the first mode, continuous
struct Mode { uint8_t iMode; bool bContinuous; bool bNeedsExtension; };
constexpr Mode aModes[] =
{
    { 0x30, false, false },     // buttons
    { 0x31, true,  false },     // + accelerometer
    { 0x35, true,  true  },     // + accelerometer, extension
    { 0x33, true,  false },     // + accelerometer, IR
    { 0x37, true,  true  },     // + accelerometer, IR, extension
    { 0x3E, true,  true  },     // interleaved IR
};
constexpr Mode kOtherMode       = { 0x30, true, false };
constexpr uint8_t kContinuous   = 0x04;
constexpr uint8_t kEnable       = 0x04;     // byte 1 of the IR camera reports: on

// The IR camera's set-up: sensitivity blocks and the data formats
constexpr uint8_t aIRSensitivity1[9]    = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0xC0 };
constexpr uint8_t aIRSensitivity2[2]    = { 0x40, 0x00 };
constexpr uint8_t kIRControlStart       = 0x01;
constexpr uint8_t kIRControlReady       = 0x08;
constexpr uint8_t kIRModeBasic          = 0x01;     // 10 bytes for two dots, beside an extension
constexpr uint8_t kIRModeExtended       = 0x03;     // 3 bytes per dot

// The Nunchuk's calibration is fixed: what it reports is not used.
constexpr Wiimote::NunchukCalibration kNunchukCalibration =
{
    { 128, 128, 128 }, { 176, 176, 176 }, { 33, 124, 229 }, { 35, 122, 231 }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Time

void Wiimote::SetClock( uint64_t (*pfn)( ) )        { pfnNow.store(pfn ? pfn : SystemNow); }
void Wiimote::SetSleep( void (*pfn)( uint32_t ) )   { pfnSleep.store(pfn ? pfn : SystemSleep); }
uint64_t Wiimote::Now( )                            { return pfnNow.load()(); }
void Wiimote::Sleep( uint32_t iMs )                 { pfnSleep.load()(iMs); }

// ---------------------------------------------------------------------------------------------
// Lifetime and connection

Wiimote::Wiimote( WiimoteHid *pTransport )
    : pHid(pTransport), oReader(*this)
{
    ResetState();
}

Wiimote::~Wiimote( )
{
    StopReader();
    if (pHid->IsOpen()) pHid->Close();
}

void Wiimote::ResetState( )
{
    bReady = false;
    iSleepMs.store(kConnectingSleepMs, std::memory_order_relaxed);
    eReadState = kReadIdle;
    pReadDestination = nullptr;
    iReadSize = iReadReceived = 0;
    iReadAddress = 0;
    oCalibration = Calibration();
    oNunchukCalibration = NunchukCalibration();
    bExtensionConnected = bIRCameraOn = bSpeakerOn = false;
    for (bool &b : aLEDOn) b = false;
    iBattery = 0;
    std::memset(aAccelRaw, 0, sizeof(aAccelRaw));
    vAcceleration.SetNull();
    oOrientation = oNunchukOrientation = Orientation();
    std::memset(aNunchukRaw, 0, sizeof(aNunchukRaw));
    bNunchukC = bNunchukZ = false;
    vNunchukAcceleration.SetNull();
    vNunchukStick.SetNull();
    for (IRDot &d : aIRDots) d = IRDot();
    vIRPointer.SetNull();
    vIRPointerOffset.SetNull();
    iPreviousButtons = iButtons = iPressedButtons = iReleasedButtons = 0;
    for (uint8_t i = 0; i < kCachedCount; ++i) aComputed[i] = aFed[i] = false;
    for (WiimoteSmoother &s : aSmoothers) s = WiimoteSmoother();
    iModeSelector = kSelectButtons;
    bExtensionAttached = bIROn = bIRReportingActive = false;
    std::memset(aInputReport, 0, sizeof(aInputReport));
    std::lock_guard<std::mutex> oGuard(oWriteLock);
    std::memset(aOutputReport, 0, sizeof(aOutputReport));
    iLEDs = 0;
}

bool Wiimote::OpenDevice( )
{
    if (pHid->IsOpen()) pHid->Close();
    if (pHid->Open())
    {
        Log::Message(1, "Wiimote device detected");
        return true;
    }
    Log::Warning(1, "No Wiimote device found.");
    return false;
}

bool Wiimote::Connect( )
{
    ResetState();
    if (!OpenDevice()) return false;
    uint8_t a[kCalibrationSize];
    const bool bOk = SendReportingMode(kSelectButtons) && SendLEDs() && ReadMemory(kCalibrationAddress, a, kCalibrationSize);
    if (!bOk)
    {
        pHid->Close();
        return false;
    }
    // Bytes 0 to 2 are the zero values, 4 to 6 the values at 1 g; byte 3 carries their low bits.
    for (uint8_t i = 0; i < 3; ++i)
    {
        oCalibration.aZero[i] = a[i];
        oCalibration.aOneG[i] = a[4 + i];
    }
    InitExtension();
    return true;
}

bool Wiimote::InitExtension( )
{
    const uint8_t iZero = 0;
    uint8_t a[kExtensionReadSize];
    bExtensionAttached = WriteMemory(kExtensionInitAddress, &iZero, 1) && ReadMemory(kExtensionReadAddress, a, kExtensionReadSize);
    if (bExtensionAttached) oNunchukCalibration = kNunchukCalibration;
    return bExtensionAttached;
}

bool Wiimote::StartReporting( )
{
    if (bIRReportingActive) StopIRReporting();
    bReady = false;
    const bool bMode = SendReportingMode(bExtensionAttached ? kSelectAccelIRExt : kSelectAccelIR);
    const bool bIR = SwitchIRCameraOn();
    bIRReportingActive = bMode;
    const bool bStatus = SendStatusRequest();
    bReady = bMode && bIR && bStatus;
    return bReady;
}

// The rumble bit is cleared first: the last reports would otherwise leave the motor running.
void Wiimote::Disconnect( )
{
    if (pHid->IsOpen())
    {
        {
            std::lock_guard<std::mutex> oGuard(oWriteLock);
            iLEDs &= uint8_t(~1u);
        }
        StopIRReporting();
        pHid->Close();
    }
    bReady = false;
}

// ---------------------------------------------------------------------------------------------
// The reader thread

bool Wiimote::StartReader( )
{
    if (!bReady) return false;
    if (oReader.IsRunning()) return true;
    bStopReader.store(false, std::memory_order_release);
    return oReader.Start();
}

void Wiimote::StopReader( )
{
    bStopReader.store(true, std::memory_order_release);
    // Its wait is bounded by one read time-out, one pause and, at worst, one memory read.
    while (oReader.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t Wiimote::Reader::Run( )
{
    while (!oRemote.bStopReader.load(std::memory_order_acquire))
    {
        oRemote.HandleOneReport();
        Sleep(oRemote.GetSleepInterval());
    }
    return 0;
}

void Wiimote::HandleOneReport( )
{
    if (pHid->IsOpen()) ReadReport();
    DispatchReport();
    if (pHandler != nullptr) pHandler->OnReport(*this);
}

// A time-out keeps the last report, which is then handled again; a short report is padded with
// zeros.
bool Wiimote::ReadReport( )
{
    uint8_t a[kReportSize];
    const int32_t n = pHid->Read(a, kReadTimeoutMs);
    if (n < 0) return false;
    if (n > 0)
    {
        const uint32_t m = uint32_t(n) < kReportSize ? uint32_t(n) : kReportSize;
        std::memcpy(aInputReport, a, m);
        std::memset(aInputReport + m, 0, kReportSize - m);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Output reports

// Every report carries the rumble bit of the LED byte in bit 0 of byte 1: a report without it
// would stop the motor.
bool Wiimote::Send( uint8_t *pReport, bool bReplaceBit0 )
{
    std::lock_guard<std::mutex> oGuard(oWriteLock);
    std::memcpy(aOutputReport, pReport, kReportSize);
    const uint8_t iRumble = iLEDs & 0x01;
    aOutputReport[1] = uint8_t((bReplaceBit0 ? (aOutputReport[1] & 0xFE) : aOutputReport[1]) | iRumble);
    return pHid->Write(aOutputReport);
}

bool Wiimote::SendSimple( uint8_t iID, uint8_t iByte1 )
{
    uint8_t a[kReportSize] = { iID, iByte1 };
    return Send(a);
}

bool Wiimote::SendLEDs( )
{
    std::lock_guard<std::mutex> oGuard(oWriteLock);
    std::memset(aOutputReport, 0, sizeof(aOutputReport));
    aOutputReport[0] = kOutLEDs;
    aOutputReport[1] = iLEDs;
    return pHid->Write(aOutputReport);
}

bool Wiimote::SendReportingMode( uint32_t iSelector )
{
    const Mode &m = iSelector < sizeof(aModes) / sizeof(aModes[0]) ? aModes[iSelector] : kOtherMode;
    if (m.bNeedsExtension && !bExtensionAttached) return false;
    iModeSelector = iSelector;
    uint8_t a[kReportSize] = { kOutMode, uint8_t(m.bContinuous ? kContinuous : 0), m.iMode };
    return Send(a);
}

bool Wiimote::SendStatusRequest( )
{
    return SendSimple(kOutStatusRequest, 0);
}

bool Wiimote::WriteMemory( uint32_t iAddress, const uint8_t *pData, uint32_t iSize )
{
    if (iSize > kMaxWriteSize || (pData == nullptr && iSize != 0)) return false;
    uint8_t a[kReportSize] =
    {
        kOutWriteMemory, uint8_t(iAddress >> 24), uint8_t(iAddress >> 16), uint8_t(iAddress >> 8), uint8_t(iAddress),
        uint8_t(iSize)
    };
    if (iSize != 0) std::memcpy(a + 6, pData, iSize);
    return Send(a);
}

bool Wiimote::RequestMemoryRead( uint32_t iAddress, uint8_t *pOut, uint16_t iSize )
{
    if (eReadState == kReadReading || pOut == nullptr || iSize == 0) return false;
    eReadState = kReadReading;
    pReadDestination = pOut;
    iReadSize = iSize;
    iReadReceived = 0;
    iReadAddress = iAddress;
    // Bit 0 of the address's high byte is the rumble bit; the size goes high byte first.
    uint8_t a[kReportSize] =
    {
        kOutReadMemory, uint8_t(iAddress >> 24), uint8_t(iAddress >> 16), uint8_t(iAddress >> 8), uint8_t(iAddress),
        uint8_t(iSize >> 8), uint8_t(iSize)
    };
    if (Send(a, true)) return true;
    eReadState = kReadFailed;
    pReadDestination = nullptr;
    return false;
}

// Reports are handled one at a time until the read ends. The wait is bounded: a remote that goes
// silent (every time-out handles the last report again) or keeps sending other reports fails the
// read instead of holding the caller. Acknowledgements of earlier memory writes come before the
// reply and do not end the wait; any other report the dispatch does not know does.
bool Wiimote::ReadMemory( uint32_t iAddress, uint8_t *pOut, uint16_t iSize )
{
    if (!RequestMemoryRead(iAddress, pOut, iSize)) return false;
    const uint64_t tStart = Now();
    for (uint32_t i = 0; i < kReadWaitReports && eReadState == kReadReading; ++i)
    {
        if (Now() - tStart >= kReadWaitMs) break;
        if (!ReadReport()) break;
        const uint8_t iID = aInputReport[0];
        DispatchReport();
        if (!IsKnownReport(iID) && iID != kInAcknowledge) break;
    }
    if (eReadState == kReadReading) eReadState = kReadFailed;
    pReadDestination = nullptr;
    return eReadState == kReadDone;
}

// ---------------------------------------------------------------------------------------------
// IR camera

bool Wiimote::SwitchIRCameraOn( )
{
    if (bIROn) SwitchIRCameraOff();
    const uint8_t iStart = kIRControlStart, iReady = kIRControlReady;
    const uint8_t iMode = bExtensionAttached ? kIRModeBasic : kIRModeExtended;
    auto Step = []( bool bOk ) { Sleep(kIRStepPauseMs); return bOk; };
    bIROn = Step(SendSimple(kOutIRClock, kEnable))
         && Step(SendSimple(kOutIRLogic, kEnable))
         && Step(WriteMemory(kIRControlAddress, &iStart, 1))
         && Step(WriteMemory(kIRSensitivity1Address, aIRSensitivity1, sizeof(aIRSensitivity1)))
         && Step(WriteMemory(kIRSensitivity2Address, aIRSensitivity2, sizeof(aIRSensitivity2)))
         && Step(WriteMemory(kIRControlAddress, &iReady, 1))
         && Step(WriteMemory(kIRModeAddress, &iMode, 1));
    return bIROn;
}

void Wiimote::SwitchIRCameraOff( )
{
    SendSimple(kOutIRClock, 0);
    Sleep(kIRStepPauseMs);
    SendSimple(kOutIRLogic, 0);
    Sleep(kIRStepPauseMs);
    bIROn = false;
}

void Wiimote::StopIRReporting( )
{
    bIRReportingActive = false;
    SwitchIRCameraOff();
    SendReportingMode(kSelectButtons);
}

// ---------------------------------------------------------------------------------------------
// LEDs and rumble

void Wiimote::SetRumble( bool bOn )
{
    {
        std::lock_guard<std::mutex> oGuard(oWriteLock);
        iLEDs = uint8_t(bOn ? (iLEDs | 0x01) : (iLEDs & ~0x01));
    }
    SendLEDs();
}

void Wiimote::SetLEDs( uint8_t i, bool bSend )
{
    { std::lock_guard<std::mutex> oGuard(oWriteLock); iLEDs = uint8_t(i & kLEDMask); }
    if (bSend) SendLEDs();
}

void Wiimote::ToggleLEDs( uint8_t i, bool bSend )
{
    { std::lock_guard<std::mutex> oGuard(oWriteLock); iLEDs = uint8_t((iLEDs ^ i) & kLEDMask); }
    if (bSend) SendLEDs();
}

void Wiimote::SetLEDBits( uint8_t i, bool bSend )
{
    { std::lock_guard<std::mutex> oGuard(oWriteLock); iLEDs = uint8_t((iLEDs | i) & kLEDMask); }
    if (bSend) SendLEDs();
}

void Wiimote::ClearLEDBits( uint8_t i, bool bSend )
{
    { std::lock_guard<std::mutex> oGuard(oWriteLock); iLEDs = uint8_t(iLEDs & ~i & kLEDMask); }
    if (bSend) SendLEDs();
}

uint8_t Wiimote::GetLEDs( ) const
{
    std::lock_guard<std::mutex> oGuard(oWriteLock);
    return iLEDs;
}

}} // namespace Corvane::EngineCore
