/*
 * Converts rotations between quaternion, axis and angle, axis triple and angle sets, and blends
 * them. The conversions use the half angle: the vector part carries its sine and w its cosine.
 * Since q and -q are the same rotation, some methods flip signs or ignore that of w. Many formulas
 * assume unit length, which only some methods restore, so callers normalise where it matters.
 */
#include "EngineCore/LowLevel/Core/Quaternion.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"

#include <cmath>
#include <cstdio>

namespace Corvane { namespace EngineCore {

static constexpr float kPi     = 3.1415927f;
static constexpr float kHalfPi = 1.5707964f;

Quaternion &Quaternion::operator/=( float s )
{
    // Division by nearly zero is skipped, so the components stay finite but the call has no
    // effect.
    if (std::fabs(s) < 1e-6f) return *this;
    float k = 1.0f / s;
    x *= k; y *= k; z *= k; w *= k;
    return *this;
}

Quaternion &Quaternion::Normalize( )
{
    float s = x * x + y * y + z * z + w * w;
    // s is the squared length, so the limit corresponds to a length of 0.001. Shorter quaternions,
    // zero included, keep their values.
    if (s > 1e-6f)
    {
        float k = float(1.0 / std::sqrt(double(s)));
        x *= k; y *= k; z *= k; w *= k;
    }
    return *this;
}

bool Quaternion::IsNeutralEps( ) const
{
    // The sign of w is ignored because (0, 0, 0, -1) is the identity rotation too.
    return std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f && std::fabs(z) < 1e-6f && Math::IsEqualEps(std::fabs(w), 1.0f, 1e-6f);
}

bool Quaternion::IsEqualTo( const Quaternion &q, float fEps ) const
{
    // Compares components, not rotations: q and -q come out different. The test is strict, so an
    // fEps of 0 never matches.
    return std::fabs(x - q.x) < fEps && std::fabs(y - q.y) < fEps && std::fabs(z - q.z) < fEps && std::fabs(w - q.w) < fEps;
}

Quaternion &Quaternion::Round( int iDigits )
{
    // Components are rounded one by one, so the result may no longer have unit length.
    x = Math::Round(x, iDigits);
    y = Math::Round(y, iDigits);
    z = Math::Round(z, iDigits);
    w = Math::Round(w, iDigits);
    return *this;
}

Vector3 Quaternion::TransformVector( const Vector3 &v ) const
{
    // t = q (x) (v, 0), then the vector part of t (x) conj(q)
    const float tx = w * v.x + y * v.z - z * v.y;
    const float ty = w * v.y + z * v.x - x * v.z;
    const float tz = w * v.z + x * v.y - y * v.x;
    const float tw = -(x * v.x + y * v.y + z * v.z);
    return Vector3(y * tz - z * ty + w * tx - x * tw,
                   z * tx - x * tz + w * ty - y * tw,
                   x * ty - y * tx + w * tz - z * tw);
}

Quaternion &Quaternion::SetAxisAngle( const Vector3 &vAxis, float fAngle )
{
    float s = vAxis.SqrLength();
    // A squared length this small gives no usable direction, so the identity is set whatever the
    // angle.
    if (s <= 1e-6f) return SetNeutral();
    float h = fAngle * 0.5f;
    float k = Math::Sin(h);
    // A non-unit axis is scaled down here rather than normalised by the caller
    if (std::fabs(s - 1.0f) >= 1e-6f) k = k / Math::Sqrt(s);
    // Axis (0, 2, 0) with a half turn: s is 4, k is 1 / 2 = 0.5, giving (0, 1, 0, 0).
    return Set(vAxis.x * k, vAxis.y * k, vAxis.z * k, Math::Cos(h));
}

bool Quaternion::GetAxisAngle( Vector3 &vAxis, float &fAngle ) const
{
    if (std::fabs(w - 1.0f) < 1e-6f)
    {
        fAngle = 0.0f;
        // vAxis is read as well as written: a caller's non-null axis is kept, and only a null one
        // becomes Y. It must therefore be initialised before the call.
        if (vAxis.Length() < 1e-6f) vAxis.Set(0.0f, 1.0f, 0.0f);
        return false;
    }
    float h = Math::ACos(Math::Clamp(w, -1.0f, 1.0f));
    fAngle = 2.0f * h;
    float k = 1.0f / Math::Sin(h);
    vAxis.Set(x * k, y * k, z * k);
    return true;
}

Quaternion &Quaternion::SetAxis( const Vector3 &vX, const Vector3 &vY, const Vector3 &vZ )
{
    const Vector3 *aAxes[3] = { &vX, &vY, &vZ };
    // m(r, c): component r of axis c
    auto m = [&aAxes]( int r, int c ) -> float { return static_cast<const float *>(*aAxes[c])[r]; };

    // The three axes must be orthonormal. A positive trace means w is large enough to divide by;
    // otherwise the largest vector component is computed first.
    float t = vX.x + vY.y + vZ.z;
    if (t > 0.0f)
    {
        float s = Math::Sqrt(t + 1.0f);
        w = s / 2.0f;
        s = 0.5f / s;
        x = (vZ.y - vY.z) * s;
        y = (vX.z - vZ.x) * s;
        z = (vY.x - vX.y) * s;
        return *this;
    }
    // Largest diagonal element first; ties keep the lower index
    int i = (vX.x < vY.y) ? 1 : 0;
    if (vZ.z > m(i, i)) i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    // Indexing from x relies on x, y and z being declared next to each other in that order.
    float *pComponents = &x;
    // Half turn about X, diagonal (1, -1, -1): i is 0, s is sqrt(1 + 2 + 1) = 2, so x is 1 and w
    // is 0.
    float s = Math::Sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
    pComponents[i] = s / 2.0f;
    s = 0.5f / s;
    w              = (m(j, k) - m(k, j)) * s;
    pComponents[j] = (m(i, j) + m(j, i)) * s;
    pComponents[k] = (m(i, k) + m(k, i)) * s;
    return *this;
}

Quaternion &Quaternion::SetAngles( float fX, float fY, float fZ )
{
    const float sx = float(std::sin(double(fX) * 0.5)), cx = float(std::cos(double(fX) * 0.5));
    const float sy = float(std::sin(double(fY) * 0.5)), cy = float(std::cos(double(fY) * 0.5));
    const float sz = float(std::sin(double(fZ) * 0.5)), cz = float(std::cos(double(fZ) * 0.5));
    w = cx * cy * cz - sx * sy * sz;
    x = sx * cy * cz + cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
    return *this;
}

bool Quaternion::GetAngles( Vector3 &vOut ) const
{
    // Comparing and dividing by the squared length n lets a non-unit quaternion give the same
    // angles.
    const float n = x * x + y * y + z * z + w * w;
    const float r = z * w + x * y;
    // Poles: Z at +-90 degrees, where X and Y are not separable
    if (r > 0.499f * n)
    {
        // X is fixed at 0 and Y takes the whole turn, which is the sum of the two angles here. The
        // branch starts where the sine of Z passes 0.998, about 86.4 degrees, and sets Z to
        // exactly 90.
        vOut.Set(0.0f, 2.0f * Math::ATan2(x, w), kHalfPi);
        return true;
    }
    if (r < -0.499f * n)
    {
        // At this pole Y receives the original Y minus X, hence the minus sign.
        vOut.Set(0.0f, -2.0f * Math::ATan2(x, w), -kHalfPi);
        return true;
    }
    vOut.x = Math::ATan2(2.0f * (x * w - y * z), w * w + y * y - x * x - z * z);
    vOut.y = Math::ATan2(2.0f * (y * w - x * z), w * w + x * x - y * y - z * z);
    vOut.z = Math::ASin(2.0f * r / n);
    return true;
}

Quaternion &Quaternion::SetYawPitchRoll( float fYaw, float fPitch, float fRoll )
{
    SetAngles(0.0f, fYaw, 0.0f);
    // Yaw is set first, then pitch and roll are multiplied on the right; changing this order
    // changes the rotation. Angles near zero skip a product that would alter nothing.
    if (std::fabs(fPitch) >= 1e-6f) *this *= Quaternion().SetAngles(fPitch, 0.0f, 0.0f);
    if (std::fabs(fRoll)  >= 1e-6f) *this *= Quaternion().SetAngles(0.0f, 0.0f, fRoll);
    return *this;
}

// The arc cosines take dot products of unit vectors that rounding can push just past +-1: they
// are clamped so that a valid rotation never yields a non-number.
static float SafeACos( float c )
{
    return Math::ACos(Math::Clamp(c, -1.0f, 1.0f));
}

bool Quaternion::GetYawPitchRoll( float &fYaw, float &fPitch, float &fRoll ) const
{
    const Vector3 vX = GetXAxis();
    const Vector3 vY = GetYAxis();
    const Vector3 vZ = GetZAxis();
    // Upside down (or not a number): no meaningful decomposition
    if (!(vY.y >= 0.0f))
    {
        // The negated comparison brings a non-number here; vY.y < 0 would be false for it and let
        // it through.
        fYaw = fPitch = fRoll = 0.0f;
        return true;
    }
    Vector3 v(vZ.x, 0.0f, vZ.z);
    v.Normalize();
    fYaw = SafeACos(v.x) - kHalfPi;
    // The arc cosine covers only half a turn, so the sign of v.z selects the other half. Yaw 120
    // degrees: v.x is -0.866, the line above gives 60, and 180 - 60 restores 120.
    if (v.z <= 0.0f) fYaw = (fYaw > 0.0f) ? kPi - fYaw : -kPi - fYaw;
    fPitch = kHalfPi - SafeACos(vZ.y);
    // Rebuilds the rotation without roll; the angle between its Y axis and the real X axis then
    // yields the roll.
    const Vector3 vY2 = Quaternion().SetYawPitchRoll(fYaw, fPitch, 0.0f).GetYAxis();
    fRoll = SafeACos(vY2.DotProduct(vX)) - kHalfPi;
    return true;
}

Quaternion &Quaternion::Lerp( const Quaternion &a, const Quaternion &b, float t )
{
    *this = a * (1.0f - t) + b * t;
    // A straight blend is shorter than its ends: halfway between two perpendicular unit
    // quaternions its length is about 0.707.
    return Normalize();
}

Quaternion &Quaternion::Slerp( const Quaternion &a, const Quaternion &b, float t )
{
    const Quaternion qA = a;
    Quaternion qB = b;
    float c = qA.x * qB.x + qA.y * qB.y + qA.z * qB.z + qA.w * qB.w;
    // Take the shorter arc: q and -q are the same rotation
    if (c < 0.0f)
    {
        c = -c;
        // Changes the local copy, so the caller's b keeps its sign.
        qB.Neg();
    }
    float k0, k1;
    if (1.0f - c > 1e-6f)
    {
        // c is below 1 here, so the sine is not zero. With c = 0 and t = 0.5 both weights are
        // 0.7071.
        const float fOmega = Math::ACos(c);
        const float s = Math::Sin(fOmega);
        k0 = Math::Sin((1.0f - t) * fOmega) / s;
        k1 = Math::Sin(t * fOmega) / s;
    }
    else
    {
        // For nearly equal rotations the sine would be close to zero, so linear weights replace
        // the division.
        k0 = 1.0f - t;
        k1 = t;
    }
    *this = qA * k0 + qB * k1;
    return *this;
}

void Quaternion::Scale( float s )
{
    // Makes w non-negative so that the shorter of the two equivalent turns is scaled.
    if (w < 0.0f) Neg();
    float k0, k1;
    if (1.0f - w > 1e-6f)
    {
        const float fOmega = Math::ACos(w);
        const float fSin = Math::Sin(fOmega);
        k0 = Math::Sin((1.0f - s) * fOmega) / fSin;
        k1 = Math::Sin(s * fOmega) / fSin;
    }
    else
    {
        k0 = 1.0f - s;
        k1 = s;
    }
    x *= k1;
    y *= k1;
    z *= k1;
    // This is Slerp from the identity, whose only non-zero component is w, so k0 appears here
    // alone. A half turn with s = 0.5 gives w = 0.7071, a quarter turn.
    w = w * k1 + k0;
}

void Quaternion::DebugPrint( ) const
{
    char aText[256];
    std::snprintf(aText, sizeof(aText), "%f %f %f %f", double(x), double(y), double(z), double(w));
    Log::Message(0, aText);
}

bool Quaternion::TestValidity( )
{
    int iErrors = 0;
    for (int ax = -170; ax <= 180; ax += 10)
    for (int ay = -170; ay <= 180; ay += 10)
    for (int az = -170; az <= 180; az += 10)
    {
        const float aIn[3] = { float(ax) * 0.017453292f, float(ay) * 0.017453292f, float(az) * 0.017453292f };
        Quaternion q;
        q.SetAngles(aIn[0], aIn[1], aIn[2]).Normalize();
        Vector3 vOut;
        q.GetAngles(vOut);
        const float *aOut = vOut;
        static const char *const aFormats[3] = { "X Error : %f", "Y Error : %f", "Z Error : %f" };
        for (int c = 0; c < 3; ++c)
        {
            // Differences are turned back into degrees, so the tolerance below is one degree.
            float fDiff = std::fabs(aOut[c] - aIn[c]) * 57.29578f;
            if (fDiff > 1.0f)
            {
                Log::MessageF(1, aFormats[c], double(fDiff));
                ++iErrors;
            }
        }
    }
    // Each loop takes 36 values, so 36 * 36 * 36 * 3 = 139968 angles are compared; changing the
    // range or step means changing this number.
    Log::MessageF(1, "Errors : %d/%d ", iErrors, 139968);
    return true;
}

} } // namespace Corvane::EngineCore
