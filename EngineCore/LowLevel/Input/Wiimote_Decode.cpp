// The Wii remote's input reports: dispatch by id, buttons, status, memory read replies,
// accelerometer, IR dots and Nunchuk. Every field is read inside the 22 bytes of the report.
#include "EngineCore/LowLevel/Input/Wiimote.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint8_t kStatusExtension  = 0x02;
constexpr uint8_t kStatusSpeaker    = 0x04;
constexpr uint8_t kStatusIRCamera   = 0x08;
constexpr uint8_t kStatusLED1       = 0x10;
constexpr uint16_t kBasicInvalidY   = 1023;
constexpr uint8_t kBasicDotSize     = 8;
constexpr uint8_t kNunchukKey       = 0x17;

uint8_t DecodeNunchukByte( uint8_t b )
{
    return uint8_t((b ^ kNunchukKey) + kNunchukKey);
}

} // namespace

bool Wiimote::IsKnownReport( uint8_t iID ) const
{
    switch (iID)
    {
    case kInStatus: case kInReadReply:
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x37:
    case 0x3D: case 0x3E: case 0x3F:
        return true;
    default:
        return false;
    }
}

void Wiimote::DispatchReport( )
{
    const uint8_t *r = aInputReport;
    if (!IsKnownReport(r[0])) return;
    DecodeButtons();
    switch (r[0])
    {
    case kInStatus:         DecodeStatus(); break;
    case kInReadReply:      DecodeReadReply(); break;
    case kInAccel:          DecodeAccel(r + 3); break;
    case kInAccelIR:        DecodeAccel(r + 3); DecodeIRFirstHalf(r + 6); break;
    case kInAccelExt:       DecodeAccel(r + 3); DecodeNunchuk(r + 6); break;
    case kInAccelIRExt:     DecodeAccel(r + 3); DecodeNunchuk(r + 16); DecodeIRFirstHalf(r + 6); break;
    case kInIRFirstHalf:    DecodeIRFirstHalf(r + 6); break;
    case kInIRSecondHalf:   DecodeIRSecondHalf(r + 6); break;
    default:                break;                          // buttons only
    }
}

void Wiimote::DecodeButtons( )
{
    const uint16_t iWord = uint16_t((aInputReport[1] | (aInputReport[2] << 8)) & kButtonMask);
    iPreviousButtons = iButtons;
    iButtons = iWord;
    iPressedButtons  = uint16_t(iButtons & ~iPreviousButtons);
    iReleasedButtons = uint16_t(iPreviousButtons & ~iButtons);
}

// Every status report is answered by a reporting-mode report with no mode. When the extension
// came or went, it is set up again and the reporting restarted as it was.
void Wiimote::DecodeStatus( )
{
    const uint8_t iFlags = aInputReport[3];
    const bool bExtension = (iFlags & kStatusExtension) != 0;
    bSpeakerOn  = (iFlags & kStatusSpeaker) != 0;
    bIRCameraOn = (iFlags & kStatusIRCamera) != 0;
    for (uint8_t i = 0; i < 4; ++i) aLEDOn[i] = (iFlags & (kStatusLED1 << i)) != 0;
    iBattery = aInputReport[6];
    SendSimple(kOutMode, 0);

    if (bExtension == bExtensionConnected) return;
    bExtensionConnected = bExtension;
    const bool bWasReporting = bIRReportingActive;
    if (bWasReporting) StopIRReporting();
    bReady = false;
    if (bExtension) InitExtension();
    else            bExtensionAttached = false;
    if (bWasReporting) StartReporting();
}

// Payload from byte 3: size - 1 and error in one byte, the offset high byte first, then 16 data
// bytes. A reply is taken only where the read stands and only for what is still missing, so a
// reply handled twice is not appended twice.
void Wiimote::DecodeReadReply( )
{
    if (eReadState != kReadReading || pReadDestination == nullptr) return;
    const uint8_t *p = aInputReport + 3;
    if ((p[0] & 0x0F) != 0)
    {
        eReadState = kReadFailed;
        return;
    }
    const uint16_t iOffset   = uint16_t((p[1] << 8) | p[2]);
    const uint16_t iLength   = uint16_t((p[0] >> 4) + 1);
    const uint16_t iExpected = uint16_t(iReadAddress + iReadReceived);
    if (iOffset != iExpected || iLength > iReadSize - iReadReceived) return;
    std::memcpy(pReadDestination + iReadReceived, p + 3, iLength);
    iReadReceived = uint16_t(iReadReceived + iLength);
    if (iReadReceived == iReadSize) eReadState = kReadDone;
}

void Wiimote::DecodeAccel( const uint8_t *p )
{
    std::memcpy(aAccelRaw, p, 3);
    aComputed[kCachedAccel] = aComputed[kCachedOrientation] = false;
    aFed[kCachedAccel] = aFed[kCachedOrientation] = false;
}

// Beside an extension the camera sends its basic format: two dots in 5 bytes, fixed size;
// without one, the extended format: 3 bytes per dot with its size.
void Wiimote::DecodeIRFirstHalf( const uint8_t *p )
{
    if (bExtensionAttached)
    {
        IRDot &a = aIRDots[0], &b = aIRDots[1];
        a.x = uint16_t(((p[2] & 0x30) << 4) | p[0]);
        a.y = uint16_t(((p[2] & 0xC0) << 2) | p[1]);
        b.x = uint16_t(((p[2] & 0x03) << 8) | p[3]);
        b.y = uint16_t(((p[2] & 0x0C) << 6) | p[4]);
        a.iSize = b.iSize = kBasicDotSize;
        a.bValid = a.y != kBasicInvalidY;
        b.bValid = b.y != kBasicInvalidY;
    }
    else
    {
        DecodeExtendedDot(p, aIRDots[0]);
        DecodeExtendedDot(p + 3, aIRDots[1]);
    }
    aComputed[kCachedPointer] = aFed[kCachedPointer] = false;
}

void Wiimote::DecodeIRSecondHalf( const uint8_t *p )
{
    if (bExtensionAttached) return;
    DecodeExtendedDot(p, aIRDots[2]);
    DecodeExtendedDot(p + 3, aIRDots[3]);
    aComputed[kCachedPointer] = aFed[kCachedPointer] = false;
}

void Wiimote::DecodeExtendedDot( const uint8_t *p, IRDot &o )
{
    o.x = uint16_t(((p[2] & 0x30) << 4) | p[0]);
    o.y = uint16_t(((p[2] & 0xC0) << 2) | p[1]);
    o.iSize = uint8_t(p[2] & 0x0F);
    o.bValid = (p[0] & p[1] & p[2]) != 0xFF;
}

void Wiimote::DecodeNunchuk( const uint8_t *p )
{
    for (uint8_t i = 0; i < 5; ++i) aNunchukRaw[i] = DecodeNunchukByte(p[i]);
    const uint8_t iButtonsByte = DecodeNunchukByte(p[5]);
    bNunchukZ = (iButtonsByte & 0x01) == 0;
    bNunchukC = (iButtonsByte & 0x02) == 0;
    aComputed[kCachedNunchukAccel] = aComputed[kCachedNunchukStick] = false;
    aFed[kCachedNunchukAccel] = aFed[kCachedNunchukStick] = false;
}

}} // namespace Corvane::EngineCore
