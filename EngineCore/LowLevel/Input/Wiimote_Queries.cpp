// Values computed from the Wii remote's decoded state: calibrated acceleration and Nunchuk values,
// IR dot positions, orientation, the IR pointer and their smoothed forms. Each is computed at most
// once per report that brought its data.
#include "EngineCore/LowLevel/Input/Wiimote.h"

#include "EngineCore/LowLevel/Core/Math.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// The remote's calibration comes from its memory: a 1 g value equal to the zero value gives 0
// instead of a division by zero.
float Ratio( int32_t iNumerator, int32_t iDenominator )
{
    return iDenominator == 0 ? 0.0f : float(iNumerator) / float(iDenominator);
}

// pRange holds the lowest, centre and highest raw value; each side of the centre is scaled by its
// own span. With {30, 128, 230}, raw 79 gives 49/98 - 1 = -0.5 and raw 179 gives 51/102 = 0.5.
// Nothing is clamped, so a raw value outside the range goes past -1 or 1.
float StickAxis( uint8_t iRaw, const uint8_t *pRange )
{
    if (iRaw < pRange[1]) return Ratio(iRaw - pRange[0], pRange[1] - pRange[0]) - 1.0f;
    return Ratio(iRaw - pRange[1], pRange[2] - pRange[1]);
}

// Into (-180, 180]
float WrapDegrees( float f )
{
    while (f > 180.0f)   f -= 360.0f;
    while (f <= -180.0f) f += 360.0f;
    return f;
}

// The clamp absorbs rounding: a quotient slightly above 1 would otherwise make the arc sine NaN.
float DegreesOfSine( float f )
{
    return Math::RadToDeg(Math::ASin(Math::Clamp(f, -1.0f, 1.0f)));
}

// True strictly between 45 and 135 degrees on either side: 50 is 40 away from 90 and passes, 45
// and 140 do not.
bool NearVertical( float fDegrees )
{
    return std::fabs(90.0f - fDegrees) < 45.0f || std::fabs(-90.0f - fDegrees) < 45.0f;
}

} // namespace

Vector3 Wiimote::GetAcceleration( )
{
    if (!aComputed[kCachedAccel])
    {
        // In g per axis: with zero 512 and 1 g at 612, a raw 562 gives 50/100 = 0.5.
        for (uint8_t i = 0; i < 3; ++i)
            vAcceleration[i] = Ratio(aAccelRaw[i] - oCalibration.aZero[i], oCalibration.aOneG[i] - oCalibration.aZero[i]);
        aComputed[kCachedAccel] = true;
    }
    return vAcceleration;
}

Vector3 Wiimote::GetNunchukAcceleration( )
{
    if (!aComputed[kCachedNunchukAccel])
    {
        for (uint8_t i = 0; i < 3; ++i)
        {
            const NunchukCalibration &c = oNunchukCalibration;
            // Bytes 0 and 1 of the raw data are the stick, so the axes start at byte 2. A detached
            // Nunchuk gives a zero vector, which ComputeOrientation rejects, leaving the last
            // angles in place.
            vNunchukAcceleration[i] = bExtensionAttached ? Ratio(aNunchukRaw[2 + i] - c.aZero[i], c.aOneG[i] - c.aZero[i]) : 0.0f;
        }
        aComputed[kCachedNunchukAccel] = true;
    }
    return vNunchukAcceleration;
}

Vector2 Wiimote::GetNunchukStick( )
{
    if (!aComputed[kCachedNunchukStick])
    {
        if (bExtensionAttached)
            vNunchukStick.Set(StickAxis(aNunchukRaw[0], oNunchukCalibration.aStickX), StickAxis(aNunchukRaw[1], oNunchukCalibration.aStickY));
        else
            vNunchukStick.SetNull();
        aComputed[kCachedNunchukStick] = true;
    }
    return vNunchukStick;
}

// The result is not tied to bValid; callers that need a visible dot test that themselves, as
// GetIRPointer does.
Vector2 Wiimote::GetIRDotPosition( uint8_t i ) const
{
    if (i >= kIRDotCount) return Vector2(0.0f, 0.0f);
    return Vector2(float(aIRDots[i].x) / float(kIRMaxX), float(aIRDots[i].y) / float(kIRMaxY));
}

// Moves 0 to 1 onto -1 to 1, so 0.75 becomes 0.5. An index out of range gives the centre with size
// 0.
Vector3 Wiimote::GetIRDotCentred( uint8_t i ) const
{
    if (i >= kIRDotCount) return Vector3(0.0f, 0.0f, 0.0f);
    const Vector2 v = GetIRDotPosition(i);
    return Vector3((v.x - 0.5f) * 2.0f, (v.y - 0.5f) * 2.0f, float(aIRDots[i].iSize) / 15.0f);
}

bool Wiimote::IsAnyIRDotVisible( ) const
{
    for (const IRDot &d : aIRDots) if (d.bValid) return true;
    return false;
}

// Angles from the direction of gravity, kept while the device is shaken (|1 - n| > 0.8). Facing
// down (z < 0) mirrors one angle: the camera seeing dots tells which; otherwise an angle near
// vertical on the previous reading decides.
void Wiimote::ComputeOrientation( const Vector3 &a, Orientation &o ) const
{
    const float n = Math::Sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // Also protects the division by n below: whatever passes has a length of about 0.2 to 1.8.
    if (std::fabs(1.0f - n) > 0.8f) return;
    const float fXZ = Math::Sqrt(a.x * a.x + a.z * a.z);
    // With gravity almost along y, x and z are too small to give a roll, so the previous one is
    // used.
    float fRoll  = WrapDegrees(fXZ > 0.4f ? DegreesOfSine(a.x / fXZ) : o.fRoll);
    float fPitch = WrapDegrees(DegreesOfSine(a.y / n));

    const bool bDown = a.z < 0.0f;
    // The mirror flags must be settled before o.fPitch and o.fRoll are overwritten at the end,
    // because NearVertical looks at the previous reading. Away from vertical without dots, the
    // flags keep their earlier choice.
    if (bIRCameraOn && IsAnyIRDotVisible())
    {
        o.bPitchMirror = false;
        o.bRollMirror = bDown;
    }
    else
    {
        if (NearVertical(o.fPitch)) o.bPitchMirror = bDown;
        if (NearVertical(o.fRoll))  o.bRollMirror = bDown;
    }
    // An arc sine only covers -90 to 90, so facing down needs the supplement: x 0.5 and z -0.87
    // give a roll of 30, mirrored to 150. With both flags set or both clear, neither angle
    // changes.
    if (bDown && o.bPitchMirror && !o.bRollMirror) fPitch = 180.0f - fPitch;
    if (bDown && o.bRollMirror && !o.bPitchMirror) fRoll = 180.0f - fRoll;
    o.fPitch = WrapDegrees(fPitch);
    o.fRoll  = WrapDegrees(fRoll);
}

void Wiimote::GetOrientation( float &fPitch, float &fRoll )
{
    if (!aComputed[kCachedOrientation])
    {
        ComputeOrientation(GetAcceleration(), oOrientation);
        aComputed[kCachedOrientation] = true;
    }
    fPitch = oOrientation.fPitch;
    fRoll  = oOrientation.fRoll;
}

void Wiimote::GetSmoothedOrientation( float &fPitch, float &fRoll )
{
    if (!aFed[kCachedOrientation])
    {
        ComputeOrientation(GetSmoothedAcceleration(), oOrientation);
        aFed[kCachedOrientation] = true;
        // Both orientation getters write oOrientation, so the next GetOrientation has to work from
        // the unsmoothed acceleration again.
        aComputed[kCachedOrientation] = false;
    }
    fPitch = oOrientation.fPitch;
    fRoll  = oOrientation.fRoll;
}

void Wiimote::GetNunchukOrientation( float &fPitch, float &fRoll )
{
    // The angles are worked out on each call; only the acceleration beneath them is cached.
    // oNunchukOrientation also carries the previous angles and mirror flags into the calculation.
    ComputeOrientation(GetNunchukAcceleration(), oNunchukOrientation);
    fPitch = oNunchukOrientation.fPitch;
    fRoll  = oNunchukOrientation.fRoll;
}

void Wiimote::GetSmoothedNunchukOrientation( float &fPitch, float &fRoll )
{
    ComputeOrientation(GetSmoothedNunchukAcceleration(), oNunchukOrientation);
    fPitch = oNunchukOrientation.fPitch;
    fRoll  = oNunchukOrientation.fRoll;
}

// The average of the visible dots; the distance of the first two tells how far the remote is
// (0 with a single dot). Without the camera or a dot the last pointer stays.
Vector3 Wiimote::GetIRPointer( )
{
    if (aComputed[kCachedPointer]) return vIRPointer;
    // Set before the early returns, so a report without camera or dots also counts as handled.
    aComputed[kCachedPointer] = true;
    if (!bIRCameraOn) return vIRPointer;
    Vector2 vSum(0.0f, 0.0f), aFirst[2];
    uint32_t n = 0;
    for (uint8_t i = 0; i < kIRDotCount; ++i)
    {
        if (!aIRDots[i].bValid) continue;
        const Vector2 v = GetIRDotPosition(i);
        vSum += v;
        // Keeps the first two visible dots in index order, whichever slots they occupy.
        if (n < 2) aFirst[n] = v;
        ++n;
    }
    if (n == 0) return vIRPointer;
    const float fDistance = n >= 2 ? Math::Sqrt((aFirst[1].x - aFirst[0].x) * (aFirst[1].x - aFirst[0].x) + (aFirst[1].y - aFirst[0].y) * (aFirst[1].y - aFirst[0].y)) : 0.0f;
    // Dots at (0.4, 0.5) and (0.6, 0.5) average to the centre, giving 0 and 0, and their distance
    // 0.2 gives z = -0.6. A single dot gives z = -1.
    vIRPointer.Set(vSum.x / float(n) * 2.0f - 1.0f, vSum.y / float(n) * 2.0f - 1.0f, fDistance * 2.0f - 1.0f);
    // Added to a freshly set value, so the offset does not build up from report to report.
    vIRPointer += vIRPointerOffset;
    return vIRPointer;
}

Vector3 Wiimote::GetSmoothedAcceleration( )
{
    // aFed is separate from aComputed: reading the raw value first does not stop the smoother from
    // getting it, and repeated calls feed it once.
    if (!aFed[kCachedAccel])
    {
        aSmoothers[kSmoothAccel].Feed(GetAcceleration(), Now());
        aFed[kCachedAccel] = true;
    }
    return aSmoothers[kSmoothAccel].GetCurrent();
}

Vector3 Wiimote::GetSmoothedIRPointer( )
{
    if (!aFed[kCachedPointer])
    {
        aSmoothers[kSmoothPointer].Feed(GetIRPointer(), Now());
        aFed[kCachedPointer] = true;
    }
    return aSmoothers[kSmoothPointer].GetCurrent();
}

Vector3 Wiimote::GetSmoothedNunchukAcceleration( )
{
    if (!aFed[kCachedNunchukAccel])
    {
        aSmoothers[kSmoothNunchukAccel].Feed(GetNunchukAcceleration(), Now());
        aFed[kCachedNunchukAccel] = true;
    }
    return aSmoothers[kSmoothNunchukAccel].GetCurrent();
}

Vector2 Wiimote::GetSmoothedNunchukStick( )
{
    if (!aFed[kCachedNunchukStick])
    {
        const Vector2 v = GetNunchukStick();
        // The smoother takes three components, so the stick travels with z = 0, dropped again on
        // return.
        aSmoothers[kSmoothNunchukStick].Feed(Vector3(v.x, v.y, 0.0f), Now());
        aFed[kCachedNunchukStick] = true;
    }
    const Vector3 &c = aSmoothers[kSmoothNunchukStick].GetCurrent();
    return Vector2(c.x, c.y);
}

void Wiimote::SnapSmoothers( )
{
    for (WiimoteSmoother &s : aSmoothers) s.Snap();
}

}} // namespace Corvane::EngineCore
