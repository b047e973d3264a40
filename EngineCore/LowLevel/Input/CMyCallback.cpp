/*
 * Turns the reports of a Wii remote into one stored set of joypad values. OnReport rewrites that
 * set on the reader thread, GetValues copies it out, and the two Enable methods flip a switch and,
 * when turning it off, put values back to neutral. A single mutex guards the values and both
 * switches. ResetIRPoints takes no lock itself: its callers hold it, except the constructor.
 */
#include "EngineCore/LowLevel/Input/CMyCallback.h"

#include "EngineCore/LowLevel/Input/Wiimote.h"

namespace Corvane { namespace EngineCore {

namespace {

// The remote's button bits by joypad button number; Z and C come from the Nunchuk
constexpr uint16_t aButtonBits[CMyCallback::kZ] =
{
    Wiimote::kButtonA, Wiimote::kButtonB, Wiimote::kButtonOne, Wiimote::kButtonTwo, Wiimote::kButtonMinus,
    Wiimote::kButtonHome, Wiimote::kButtonPlus, Wiimote::kButtonUp, Wiimote::kButtonDown,
    Wiimote::kButtonLeft, Wiimote::kButtonRight
};

const Vector3 kAtRest(0.0f, 0.0f, 1.0f);
// The negative size is what marks absence, since x and y of 0 are also a real position, the
// centre.
const Vector3 kAbsentPoint(0.0f, 0.0f, -1.0f);

} // namespace

CMyCallback::CMyCallback( )
{
    for (bool &b : oValues.aButtons) b = false;
    oValues.vAcceleration = kAtRest;
    oValues.vNunchukStick.SetNull();
    oValues.vNunchukAcceleration = kAtRest;
    ResetIRPoints();
}

void CMyCallback::ResetIRPoints( )
{
    for (Vector3 &v : oValues.aIRPoints) v = kAbsentPoint;
}

// Everything is computed under the lock: a switch turned off between the computation and the
// publication would otherwise be overwritten.
void CMyCallback::OnReport( Wiimote &w )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    Values &v = oValues;
    // The table holds the 11 buttons numbered 0 to 10, in the order of the Button enum; kZ is 11
    // and ends the loop.
    for (uint8_t b = 0; b < kZ; ++b) v.aButtons[b] = w.GetButtons(aButtonBits[b]) != 0;
    v.aButtons[kZ] = w.IsNunchukZPressed();
    v.aButtons[kC] = w.IsNunchukCPressed();
    if (bMotionSensors) v.vAcceleration = w.GetAcceleration();
    if (w.IsExtensionAttached())
    {
        v.vNunchukStick = w.GetNunchukStick();
        if (bMotionSensors) v.vNunchukAcceleration = w.GetNunchukAcceleration();
    }
    else
    {
        // Without this a detached Nunchuk would leave its last stick position behind.
        v.vNunchukStick.SetNull();
        v.vNunchukAcceleration = kAtRest;
    }
    if (bIRSensors)
    {
        for (uint8_t i = 0; i < kIRPointCount; ++i)
            v.aIRPoints[i] = (w.IsIRCameraOn() && w.GetIRDot(i).bValid) ? w.GetIRDotCentred(i) : kAbsentPoint;
    }
}

CMyCallback::Values CMyCallback::GetValues( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    // The copy is made before the guard unlocks.
    return oValues;
}

void CMyCallback::ResetForScan( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    for (bool &b : oValues.aButtons) b = false;
    ResetIRPoints();
}

void CMyCallback::EnableMotionSensors( bool b )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    bMotionSensors = b;
    // Turning on changes no value; the next report brings the first reading.
    if (b) return;
    oValues.vAcceleration = kAtRest;
    oValues.vNunchukAcceleration = kAtRest;
    oValues.vNunchukStick.SetNull();
}

void CMyCallback::EnableIRSensors( bool b )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    bIRSensors = b;
    if (!b) ResetIRPoints();
}

bool CMyCallback::AreMotionSensorsEnabled( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return bMotionSensors;
}

bool CMyCallback::AreIRSensorsEnabled( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return bIRSensors;
}

}} // namespace Corvane::EngineCore
