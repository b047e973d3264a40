/*
 * Implements a 4x4 float matrix: composition, placements, projections, decomposition, inversion
 * and vector transforms. Four consecutive elements form one axis, so a point becomes x * e[0..3] +
 * y * e[4..7] + z * e[8..11] + e[12..15], with the translation in e[12..14]. In A * B, B reaches
 * the point first, and Translate, Rotate, Scale and Shear likewise act before what the matrix
 * already holds. The Create functions overwrite the whole matrix and return it for chaining.
 * Products and single-vector transforms use SSE where it is compiled in and Math::SupportSSE()
 * agrees, otherwise scalar code with the same formula.
 */
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Plane.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
// Left undefined on other targets, where the preprocessor reads the name as 0 and only the scalar
// paths are compiled.
#define VELMO_MATRIX_SSE 1
#endif

namespace Corvane { namespace EngineCore {

// ------------------------------------------------------------------------------------------------
// Access

Matrix44 &Matrix44::Set( const float *p )
{
    // Copies the 16 floats in storage order, so the translation is expected at p[12..14]. The
    // sixteen-argument Set takes its values in another order.
    std::memcpy(e, p, sizeof(e));
    return *this;
}

// Arguments are read as written on paper for column vectors, row by row, while storage runs column
// by column. The fourth argument, a03, is therefore the x translation and lands in e[12].
Matrix44 &Matrix44::Set( float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
                         float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33 )
{
    e[0] = a00; e[4] = a01; e[8]  = a02; e[12] = a03;
    e[1] = a10; e[5] = a11; e[9]  = a12; e[13] = a13;
    e[2] = a20; e[6] = a21; e[10] = a22; e[14] = a23;
    e[3] = a30; e[7] = a31; e[11] = a32; e[15] = a33;
    return *this;
}

// Each vector becomes the image of one local axis, and the fixed 0, 0, 0, 1 makes the matrix
// affine.
Matrix44 &Matrix44::Set( const Vector3 &vX, const Vector3 &vY, const Vector3 &vZ, const Vector3 &vT )
{
    e[0]  = vX.x; e[1]  = vX.y; e[2]  = vX.z; e[3]  = 0.0f;
    e[4]  = vY.x; e[5]  = vY.y; e[6]  = vY.z; e[7]  = 0.0f;
    e[8]  = vZ.x; e[9]  = vZ.y; e[10] = vZ.z; e[11] = 0.0f;
    e[12] = vT.x; e[13] = vT.y; e[14] = vT.z; e[15] = 1.0f;
    return *this;
}

// Drops e[3], e[7], e[11] and e[15], and does not divide by e[15] as GetTranslation does. The two
// agree when e[15] is 1.
void Matrix44::Get( Vector3 &vX, Vector3 &vY, Vector3 &vZ, Vector3 &vT ) const
{
    vX.Set(e[0], e[1], e[2]);
    vY.Set(e[4], e[5], e[6]);
    vZ.Set(e[8], e[9], e[10]);
    vT.Set(e[12], e[13], e[14]);
}

Matrix44 &Matrix44::SetIdentity( )
{
    static const float aIdentity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    return Set(aIdentity);
}

// Divides by e[15] to undo a homogeneous scale. When e[15] is within 1e-6 of zero the factor is 0
// and the result is the zero vector.
Vector3 Matrix44::GetTranslation( ) const
{
    const float k = Math::InvIfNotNull(e[15]);
    return Vector3(e[12] * k, e[13] * k, e[14] * k);
}

Matrix44 &Matrix44::Transpose( )
{
    std::swap(e[1], e[4]);  std::swap(e[2], e[8]);  std::swap(e[3], e[12]);
    std::swap(e[6], e[9]);  std::swap(e[7], e[13]); std::swap(e[11], e[14]);
    return *this;
}

// The copy makes SetTransposed(*this) work; without it, elements would be overwritten before they
// were read.
Matrix44 &Matrix44::SetTransposed( const Matrix44 &m )
{
    const Matrix44 t(m);                                            // m may be this matrix
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e[4 * r + c] = t.e[4 * c + r];
    return *this;
}

// For a pure rotation this is the inverse of the 3x3 part. The translation stays as it is, so the
// whole matrix is not inverted.
Matrix44 &Matrix44::Transpose33( )
{
    std::swap(e[1], e[4]);
    std::swap(e[2], e[8]);
    std::swap(e[6], e[9]);
    return *this;
}

// A negative result means that the three axes include a reflection; zero means that they are
// linearly dependent.
float Matrix44::Determinant33( ) const
{
    return e[0] * (e[5] * e[10] - e[9] * e[6]) - e[1] * (e[4] * e[10] - e[6] * e[8]) + e[2] * (e[4] * e[9] - e[5] * e[8]);
}

// Each of the six minors s0 to s5 serves two of the four cofactors, so computing them once halves
// that work.
float Matrix44::Determinant44( ) const
{
    // Expansion along the first row through the 2x2 minors of the lower two rows.
    const float s0 = e[8] * e[13] - e[9] * e[12], s1 = e[8] * e[14] - e[10] * e[12], s2 = e[8] * e[15] - e[11] * e[12];
    const float s3 = e[9] * e[14] - e[10] * e[13], s4 = e[9] * e[15] - e[11] * e[13], s5 = e[10] * e[15] - e[11] * e[14];
    return e[0] * (e[5] * s5 - e[6] * s4 + e[7] * s3)
         - e[1] * (e[4] * s5 - e[6] * s2 + e[7] * s1)
         + e[2] * (e[4] * s4 - e[5] * s2 + e[7] * s0)
         - e[3] * (e[4] * s3 - e[5] * s1 + e[6] * s0);
}

// Compares exactly, so a rotation that has drifted by rounding is not identity. Negative zero
// still equals 0.
bool Matrix44::IsIdentity33( ) const
{
    return e[0] == 1.0f && e[1] == 0.0f && e[2] == 0.0f && e[4] == 0.0f && e[5] == 1.0f && e[6] == 0.0f &&
           e[8] == 0.0f && e[9] == 0.0f && e[10] == 1.0f;
}

bool Matrix44::IsIdentity44( ) const
{
    // The diagonal lies at 0, 5, 10 and 15, the multiples of 5. A NaN element compares unequal and
    // gives false.
    for (int k = 0; k < 16; ++k)
        if (e[k] != ((k % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
}

void Matrix44::DebugPrint( ) const
{
    // Prints one row of the column-vector reading per line, so the translation appears as the last
    // column.
    for (int i = 0; i < 4; ++i)
        Log::MessageF(1, "%.2f %.2f %.2f %.2f", double(e[i]), double(e[4 + i]), double(e[8 + i]), double(e[12 + i]));
}

// ------------------------------------------------------------------------------------------------
// Arithmetic

Matrix44 Matrix44::operator-( ) const
{
    Matrix44 r;
    for (int k = 0; k < 16; ++k) r.e[k] = -e[k];
    return r;
}

Matrix44 Matrix44::operator+( const Matrix44 &m ) const { Matrix44 r(*this); return r += m; }
Matrix44 Matrix44::operator-( const Matrix44 &m ) const { Matrix44 r(*this); return r -= m; }
Matrix44 Matrix44::operator*( float s ) const           { Matrix44 r(*this); return r *= s; }
Matrix44 Matrix44::operator/( float s ) const           { Matrix44 r(*this); return r /= s; }
Matrix44 &Matrix44::operator+=( const Matrix44 &m )     { for (int k = 0; k < 16; ++k) e[k] += m.e[k]; return *this; }
Matrix44 &Matrix44::operator-=( const Matrix44 &m )     { for (int k = 0; k < 16; ++k) e[k] -= m.e[k]; return *this; }
Matrix44 &Matrix44::operator*=( float s )               { for (int k = 0; k < 16; ++k) e[k] *= s; return *this; }
// Divides element by element with no check, so an s of 0 yields infinities or NaN.
Matrix44 &Matrix44::operator/=( float s )               { for (int k = 0; k < 16; ++k) e[k] /= s; return *this; }

// Row i of A * B is the combination of A's rows weighted by row i of B.
Matrix44 Matrix44::operator*( const Matrix44 &b ) const
{
    // The product is built in a separate matrix, so either operand may also be the one it is
    // assigned to, as in a = a * b.
    Matrix44 r;
#if VELMO_MATRIX_SSE
    if (Math::SupportSSE())
    {
        // Unaligned loads are used, so the matrix needs no 16-byte alignment.
        const __m128 a0 = _mm_loadu_ps(e), a1 = _mm_loadu_ps(e + 4), a2 = _mm_loadu_ps(e + 8), a3 = _mm_loadu_ps(e + 12);
        for (int i = 0; i < 4; ++i)
        {
            // The four weights are one stored group of b. For a pure translation b the last group
            // is (x, y, z, 1), which gives x, y and z times this matrix's axes plus its own
            // translation.
            const float *w = b.e + 4 * i;
            __m128 s = _mm_mul_ps(_mm_set1_ps(w[0]), a0);
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w[1]), a1));
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w[2]), a2));
            s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w[3]), a3));
            _mm_storeu_ps(r.e + 4 * i, s);
        }
        return r;
    }
#endif
    for (int i = 0; i < 4; ++i)
    {
        const float *w = b.e + 4 * i;
        for (int j = 0; j < 4; ++j)
            r.e[4 * i + j] = w[0] * e[j] + w[1] * e[4 + j] + w[2] * e[8 + j] + w[3] * e[12 + j];
    }
    return r;
}

// ------------------------------------------------------------------------------------------------
// Composition

Matrix44 &Matrix44::Translate( const Vector3 &v )
{
    // The offset is turned and scaled by the 3x3 part first, so v is measured along the local
    // axes. With a scale of 2, moving by (1, 0, 0) shifts e[12] by 2.
    const Vector3 d = TransformVector33(v);
    e[12] += d.x;
    e[13] += d.y;
    e[14] += d.z;
    return *this;
}

// Multiplies each axis by its own factor, so points are scaled before the existing rotation and
// translation. The translation is left alone.
Matrix44 &Matrix44::Scale( float sx, float sy, float sz )
{
    e[0] *= sx; e[1] *= sx; e[2]  *= sx;
    e[4] *= sy; e[5] *= sy; e[6]  *= sy;
    e[8] *= sz; e[9] *= sz; e[10] *= sz;
    return *this;
}

Matrix44 &Matrix44::Scale( float s )
{
    // A factor within 1e-6 of 1 leaves the matrix untouched, which avoids needless rounding.
    if (std::fabs(s - 1.0f) < 1e-6f) return *this;
    return Scale(s, s, s);
}

Matrix44 &Matrix44::Shear( float a, float b, float c )
{
    // Each coefficient below 1e-6 in magnitude skips its step.
    if (std::fabs(a) >= 1e-6f) for (int k = 0; k < 3; ++k) e[4 + k] += a * e[k];
    if (std::fabs(b) >= 1e-6f) for (int k = 0; k < 3; ++k) e[8 + k] += b * e[k];
    if (std::fabs(c) >= 1e-6f) for (int k = 0; k < 3; ++k) e[8 + k] += c * e[4 + k];
    return *this;
}

Matrix44 &Matrix44::Rotate( const Quaternion &q )
{
    if (q.IsNeutral()) return *this;
    Matrix44 r;
    r.CreateRotation(q);
    float aOld[12];
    // All three old axes go into each new one, so they are saved before the loop overwrites them.
    // Only the 3x3 part changes; translation and the fourth elements stay.
    std::memcpy(aOld, e, sizeof(aOld));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[4 * i + j] = r.e[4 * i] * aOld[j] + r.e[4 * i + 1] * aOld[4 + j] + r.e[4 * i + 2] * aOld[8 + j];
    return *this;
}

// ------------------------------------------------------------------------------------------------
// Builders

Matrix44 &Matrix44::CreateTranslation( float x, float y, float z )
{
    // The identity must come first, as SetTranslation is relied on only for the offset.
    SetIdentity();
    return SetTranslation(x, y, z);
}

Matrix44 &Matrix44::CreateScale( float x, float y, float z )
{
    SetIdentity();
    e[0] = x; e[5] = y; e[10] = z;
    return *this;
}

Matrix44 &Matrix44::CreateTranslationScale( const Vector3 &t, const Vector3 &s )
{
    // CreateScale resets the whole matrix, so the translation has to follow it. Points are scaled
    // first and then moved, which leaves t itself unscaled.
    CreateScale(s);
    return SetTranslation(t);
}

// a adds X to the Y axis, while b and c add X and Y to the Z axis. A point (0, 1, 0) therefore
// moves to (a, 1, 0).
Matrix44 &Matrix44::CreateShear( float a, float b, float c )
{
    SetIdentity();
    e[4] = a; e[8] = b; e[9] = c;
    return *this;
}

Matrix44 &Matrix44::CreateRotation( const Quaternion &q )
{
    SetIdentity();
    if (q.IsNeutral()) return *this;
    // Dividing by the squared length lets q have any non-zero length; for a unit quaternion h is
    // simply 2.
    const float h = 2.0f / (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    e[0]  = 1.0f - h * (q.y * q.y + q.z * q.z);
    // The signs fix the turning direction. With w = z = 0.7071 and x = y = 0, e[1] is -1 and e[4]
    // is 1, so the X axis maps to -Y and the Y axis to X.
    e[1]  = h * (q.x * q.y - q.z * q.w);
    e[2]  = h * (q.y * q.w + q.x * q.z);
    e[4]  = h * (q.x * q.y + q.z * q.w);
    e[5]  = 1.0f - h * (q.x * q.x + q.z * q.z);
    e[6]  = h * (q.y * q.z - q.w * q.x);
    e[8]  = h * (q.x * q.z - q.y * q.w);
    e[9]  = h * (q.y * q.z + q.w * q.x);
    e[10] = 1.0f - h * (q.x * q.x + q.y * q.y);
    return *this;
}

Matrix44 &Matrix44::CreateTransfo( const Vector3 &t, const Quaternion &q )
{
    // CreateRotation resets the matrix, so the translation must be written after it.
    CreateRotation(q);
    return SetTranslation(t);
}

Matrix44 &Matrix44::CreateTransfo( const Vector3 &t, const Quaternion &q, const Vector3 &s )
{
    // Scaling comes last in the code and so acts first on a point: scale, rotate, then translate.
    CreateTransfo(t, q);
    return Scale(s);
}

Matrix44 &Matrix44::CreateTransfo( const Vector3 &t, const Quaternion &q, float s )
{
    CreateTransfo(t, q);
    return Scale(s, s, s);
}

Matrix44 &Matrix44::CreateTransfo( const Vector3 &t, const Quaternion &q, const Vector3 &s, const Vector3 &vShear )
{
    CreateTransfo(t, q);
    // The same rule puts the shear between scale and rotation: a point is scaled, sheared, rotated
    // and then moved.
    Shear(vShear);
    return Scale(s);
}

// ------------------------------------------------------------------------------------------------
// Projections

Matrix44 &Matrix44::CreatePersp( float l, float r, float b, float t, float n, float f )
{
    std::memset(e, 0, sizeof(e));
    // Opposite planes must differ: l from r, b from t and n from f, or these divisions fail to
    // give finite numbers.
    const float irl = 1.0f / (r - l), itb = 1.0f / (t - b), ifn = 1.0f / (f - n);
    e[0]  = 2.0f * n * irl;
    // These two terms are the off-centre shift and vanish for a symmetric window, where l = -r and
    // b = -t.
    e[8]  = (r + l) * irl;
    e[5]  = 2.0f * n * itb;
    e[9]  = (t + b) * itb;
    // Depth runs from -1 at the near plane to 1 at the far one, looking along -z. With n = 1 and f
    // = 3, e[10] is -2 and e[14] is -3: z = -3 gives 3, divided by w = 3 is 1.
    e[10] = -(f + n) * ifn;
    e[14] = -2.0f * f * n * ifn;
    // Makes w equal to -z, so the later divide by w produces the perspective.
    e[11] = -1.0f;
    return *this;
}

Matrix44 &Matrix44::CreatePersp( float a, float fAngle, float n, float f, bool bZeroToOne )
{
    const float fTop = n * Math::Tan(fAngle), fBottom = -fTop;
    const float k = (1.0f / a) * fAngle;
    const float fRight = fTop * k, fLeft = fBottom * k;
    std::memset(e, 0, sizeof(e));
    e[0] = 2.0f * n / (fRight - fLeft);
    e[5] = 2.0f * n / (fTop - fBottom);
    // Selects the depth range, [0, 1] here or [-1, 1] below. With n = 1 and f = 3 both terms are
    // -1.5, so z = -1 gives 0 and z = -3 gives 3 / 3 = 1.
    if (bZeroToOne)
    {
        e[10] = -f / (f - n);
        e[14] = -f * n / (f - n);
    }
    else
    {
        e[10] = -(f + n) / (f - n);
        e[14] = -2.0f * n * f / (f - n);
    }
    e[11] = -1.0f;
    return *this;
}

Matrix44 &Matrix44::CreatePerspTile( float a, float fAngle, float n, float f, float x0, float y0, float x1, float y1 )
{
    const float fTop = n * Math::Tan(fAngle), fBottom = -fTop;
    const float k = (1.0f / a) * fAngle;
    const float fLeft = fBottom * k;
    const float fWidth = fTop * k - fLeft, fHeight = fTop - fBottom;
    // The tile corners are fractions of the full window, with 0 at left or bottom and 1 at right
    // or top. An x range of 0.5 to 1 gives l = 0 and r at the full right edge. Depth is always
    // [-1, 1].
    return CreatePersp(fLeft + fWidth * x0, fLeft + fWidth * x1, fBottom + fHeight * y0, fBottom + fHeight * y1, n, f);
}

Matrix44 &Matrix44::CreatePerspStereo( float a, float fAngle, float n, float f, float fShift, float fFocus )
{
    const float fTop = n * Math::Tan(fAngle);
    const float k = (1.0f / a) * fAngle;
    const float s = (n / (n + fFocus)) * fShift;
    // Both side edges move by the same s, so the window keeps its width and only becomes
    // off-centre. A shift of 0 restores the symmetric frustum.
    return CreatePersp(s - fTop * k, s + fTop * k, -fTop, fTop, n, f);
}

Matrix44 &Matrix44::CreateOrtho( const Vector2 &vMin, const Vector2 &vMax, float n, float f, bool bZeroToOne )
{
    // An extent below 1e-6 gives a factor of 0, so that axis collapses to 0 instead of becoming
    // infinite.
    const float ix = Math::InvIfNotNull(vMax.x - vMin.x);
    const float iy = Math::InvIfNotNull(vMax.y - vMin.y);
    const float iz = Math::InvIfNotNull(f - n);
    std::memset(e, 0, sizeof(e));
    e[0]  = 2.0f * ix;
    // Centres the range. For x from 0 to 800, e[0] is 0.0025 and e[12] is -1, so 0 maps to -1 and
    // 800 to 1.
    e[12] = -ix * (vMin.x + vMax.x);
    e[5]  = 2.0f * iy;
    e[13] = -iy * (vMin.y + vMax.y);
    // As in the perspective form, this maps -n to 0 and -f to 1, while the other branch maps them
    // to -1 and 1.
    if (bZeroToOne)
    {
        e[10] = -iz;
        e[14] = -iz * n;
    }
    else
    {
        e[10] = -2.0f * iz;
        e[14] = -iz * (n + f);
    }
    e[15] = 1.0f;
    return *this;
}

Matrix44 &Matrix44::CreateOblique( const Matrix44 &m, const Plane &oPlane, bool bZeroToOne )
{
    // The plane goes to clip space through the inverse transpose; a singular m is used as it is.
    Matrix44 k(m);
    // The inversion works on the copy k, so m may be this matrix, which is overwritten only
    // afterwards.
    k.Invert();
    k.Transpose();
    SetIdentity();
    Vector4 c = k.TransformVector44(oPlane.AsVector4());
    if (std::fabs(c.z) > 1e-6f)
    {
        const float fDiv = std::fabs(c.z);
        c.x /= fDiv; c.y /= fDiv; c.z /= fDiv; c.w /= fDiv;
    }
    c.w -= 1.0f;
    if (c.z < 0.0f) c = -c;
    if (bZeroToOne && c.w < 0.0f) c.w += 1.0f;
    // Only the row that produces z is replaced. Multiplying a clip-space vector by this matrix
    // changes its depth and passes x, y and w through.
    e[2] = c.x; e[6] = c.y; e[10] = c.z; e[14] = c.w;
    return *this;
}

// ------------------------------------------------------------------------------------------------
// Placements

Matrix44 &Matrix44::CreateLookAt( const Vector3 &vEye, const Vector3 &vTarget, const Vector3 &vUp )
{
    // Builds the placement of an object at vEye whose local Z axis points to vTarget. It maps
    // local to world space, so a view matrix needs its inverse.
    Vector3 f = vTarget - vEye;
    f.Normalize();
    Vector3 s = vUp.CrossProduct(f);
    Vector3 u = f.CrossProduct(s);
    // u is computed from the unnormalised s, which affects its length but not its direction, so
    // normalising both at the end is enough. vUp must not be parallel to the viewing direction, or
    // s has no direction.
    s.Normalize();
    u.Normalize();
    return Set(s, u, f, vEye);
}

Matrix44 &Matrix44::CreatePointBillboardTransfo( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vUp, const Vector3 &vScale )
{
    // The local Z axis points from the eye through vPos, away from the viewer. For s and u to have
    // unit length, vUp must be a unit vector at right angles to that line.
    Vector3 f = vPos - vEye;
    f.Normalize();
    const Vector3 s = vUp.CrossProduct(f);
    const Vector3 u = f.CrossProduct(s);
    Set(s, u, f, vPos);
    return Scale(vScale);
}

Matrix44 &Matrix44::CreatePointBillboardTransfo( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vUp, float fScale )
{
    return CreatePointBillboardTransfo(vPos, vEye, vUp, Vector3(fScale));
}

Matrix44 &Matrix44::CreateAxisBillboardTransfo( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vAxis, const Vector3 &vScale )
{
    const Vector3 d = vPos - vEye;
    // The axis is kept exactly and the quad turns only around it, unlike the point form. The
    // length of d does not matter because s is normalised, but d must not run along vAxis.
    Vector3 s = vAxis.CrossProduct(d);
    s.Normalize();
    // s is a unit vector perpendicular to vAxis, so f has unit length when vAxis does.
    const Vector3 f = s.CrossProduct(vAxis);
    Set(s, vAxis, f, vPos);
    return Scale(vScale);
}

Matrix44 &Matrix44::CreateAxisBillboardTransfo( const Vector3 &vPos, const Vector3 &vEye, const Vector3 &vAxis, float fScale )
{
    return CreateAxisBillboardTransfo(vPos, vEye, vAxis, Vector3(fScale));
}

// ------------------------------------------------------------------------------------------------
// Decomposition and inversion

bool Matrix44::ExtractTransfo( Vector3 &t, Quaternion &q, Vector3 &vScale, Vector3 &vShear ) const
{
    // Fails before any output is written, so the caller's values survive a false return.
    if (std::fabs(e[15]) < 1e-6f) return false;
    // Dividing everything by e[15] removes the homogeneous scale. e[3], e[7] and e[11] are not
    // read, so a projection is not represented in the result.
    const float k = 1.0f / e[15];
    t.Set(e[12] * k, e[13] * k, e[14] * k);
    Vector3 r0(e[0] * k, e[1] * k, e[2] * k);
    Vector3 r1(e[4] * k, e[5] * k, e[6] * k);
    Vector3 r2(e[8] * k, e[9] * k, e[10] * k);

    // Gram-Schmidt: the scales are the lengths, the shears the projections removed on the way.
    vScale.x = r0.Length();
    r0.Normalize();
    // For axes (2, 0, 0) and (3, 4, 0) the projection is 3 and the remainder (0, 4, 0) has length
    // 4. The division below then stores a shear of 3 / 4 = 0.75.
    vShear.x = r0.DotProduct(r1);
    r1 -= r0 * vShear.x;
    vScale.y = r1.Length();
    r1.Normalize();
    vShear.x /= vScale.y;
    vShear.y = r0.DotProduct(r2);
    r2 -= r0 * vShear.y;
    vShear.z = r1.DotProduct(r2);
    r2 -= r1 * vShear.z;
    vScale.z = r2.Length();
    r2.Normalize();
    vShear.y /= vScale.z;
    vShear.z /= vScale.z;

    // A negative triple product means a reflection, which a quaternion cannot hold. Negating all
    // three axes makes the basis a proper rotation, and negating the scales cancels that. The
    // shears are ratios and stay unchanged.
    if (r0.DotProduct(r1.CrossProduct(r2)) < 0.0f)
    {
        vScale = -vScale;
        r0 = -r0;
        r1 = -r1;
        r2 = -r2;
    }
    q.SetAxis(r0, r1, r2);
    return true;
}

// Gauss-Jordan over the column-vector reading with the pivot swaps cascading upward; only an
// exactly zero pivot fails, and the matrix changes only once everything succeeded.
bool Matrix44::Invert( )
{
    // The left half holds the matrix and the right half the identity. Steps that turn the left
    // into the identity turn the right into the inverse.
    float aWork[4][8];
    for (int i = 0; i < 4; ++i)
    {
        aWork[i][0] = e[i]; aWork[i][1] = e[4 + i]; aWork[i][2] = e[8 + i]; aWork[i][3] = e[12 + i];
        for (int j = 0; j < 4; ++j) aWork[i][4 + j] = (i == j) ? 1.0f : 0.0f;
    }
    // Pivoting swaps these pointers, not the row contents.
    float *r0 = aWork[0], *r1 = aWork[1], *r2 = aWork[2], *r3 = aWork[3];

    // Three comparisons from the bottom up bring the largest entry of the column to r0. The
    // multipliers then stay at or below 1 in magnitude, which limits the growth of rounding
    // errors.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f) return false;
    {
        const float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        // Starts at column 1: the entries below the pivot count as zero from now on and are never
        // read again, so they are not cleared.
        for (int c = 1; c < 4; ++c) { const float s = r0[c]; r1[c] -= m1 * s; r2[c] -= m2 * s; r3[c] -= m3 * s; }
        for (int c = 4; c < 8; ++c)
        {
            const float s = r0[c];
            // Much of the right half is still zero at this stage, and the test skips those
            // columns.
            if (s != 0.0f) { r1[c] -= m1 * s; r2[c] -= m2 * s; r3[c] -= m3 * s; }
        }
    }

    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f) return false;
    {
        const float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        for (int c = 2; c < 4; ++c) { const float s = r1[c]; r2[c] -= m2 * s; r3[c] -= m3 * s; }
        for (int c = 4; c < 8; ++c)
        {
            const float s = r1[c];
            if (s != 0.0f) { r2[c] -= m2 * s; r3[c] -= m3 * s; }
        }
    }

    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f) return false;
    {
        const float m3 = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c) r3[c] -= m3 * r2[c];
    }

    if (r3[3] == 0.0f) return false;

    // Back substitution runs from the last row up, since each row needs the finished rows below
    // it. Only the right half is updated; the left entries are read as multipliers.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c) r3[c] *= s;
    float m = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c) r2[c] = s * (r2[c] - r3[c] * m);
    m = r1[3];
    for (int c = 4; c < 8; ++c) r1[c] -= r3[c] * m;
    m = r0[3];
    for (int c = 4; c < 8; ++c) r0[c] -= r3[c] * m;
    m = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c) r1[c] = s * (r1[c] - r2[c] * m);
    m = r0[2];
    for (int c = 4; c < 8; ++c) r0[c] -= r2[c] * m;
    m = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c) r0[c] = s * (r0[c] - r1[c] * m);

    const float *aRows[4] = { r0, r1, r2, r3 };
    // The pointers are already in pivot order, so r0 holds the first row of the inverse whatever
    // swaps took place. The indices are exchanged to return to storage order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e[4 * j + i] = aRows[i][4 + j];
    return true;
}

// ------------------------------------------------------------------------------------------------
// Transforms

Vector3 Matrix44::TransformVector33( const Vector3 &v ) const
{
#if VELMO_MATRIX_SSE
    if (Math::SupportSSE())
    {
        // Meant for directions: translation is left out. The load also brings in the fourth
        // elements, which are dropped when the result is returned.
        __m128 s = _mm_mul_ps(_mm_set1_ps(v.x), _mm_loadu_ps(e));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(v.y), _mm_loadu_ps(e + 4)));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(v.z), _mm_loadu_ps(e + 8)));
        float a[4];
        _mm_storeu_ps(a, s);
        return Vector3(a[0], a[1], a[2]);
    }
#endif
    return Vector3(v.x * e[0] + v.y * e[4] + v.z * e[8],
                   v.x * e[1] + v.y * e[5] + v.z * e[9],
                   v.x * e[2] + v.y * e[6] + v.z * e[10]);
}

Vector3 Matrix44::TransformVector34( const Vector3 &p ) const
{
#if VELMO_MATRIX_SSE
    if (Math::SupportSSE())
    {
        __m128 s = _mm_mul_ps(_mm_set1_ps(p.x), _mm_loadu_ps(e));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(p.y), _mm_loadu_ps(e + 4)));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(p.z), _mm_loadu_ps(e + 8)));
        // Adding the translation group treats the point as having w = 1. The resulting w is
        // discarded, so this suits affine matrices; projections need TransformVector44.
        s = _mm_add_ps(s, _mm_loadu_ps(e + 12));
        float a[4];
        _mm_storeu_ps(a, s);
        return Vector3(a[0], a[1], a[2]);
    }
#endif
    return Vector3(p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12],
                   p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
                   p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]);
}

Vector3 Matrix44::TransformVector44( const Vector3 &p ) const
{
    const float x = p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12];
    const float y = p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13];
    const float z = p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14];
    const float w = p.x * e[3] + p.y * e[7] + p.z * e[11] + e[15];
    // Only an exact zero skips the divide, returning the undivided coordinates. Such a point lies
    // on the plane through the eye for a perspective matrix.
    if (w == 0.0f) return Vector3(x, y, z);
    const float k = 1.0f / w;
    return Vector3(x * k, y * k, z * k);
}

Vector4 Matrix44::TransformVector44( const Vector4 &v ) const
{
#if VELMO_MATRIX_SSE
    if (Math::SupportSSE())
    {
        __m128 s = _mm_mul_ps(_mm_set1_ps(v.x), _mm_loadu_ps(e));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(v.y), _mm_loadu_ps(e + 4)));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(v.z), _mm_loadu_ps(e + 8)));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(v.w), _mm_loadu_ps(e + 12)));
        Vector4 r;
        // Writes four floats starting at r.x, which relies on Vector4 storing x, y, z and w next
        // to each other in that order.
        _mm_storeu_ps(&r.x, s);
        return r;
    }
#endif
    return Vector4(v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12],
                   v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13],
                   v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14],
                   v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15]);
}

// The batch forms read and write through byte copies: a stride need not keep floats aligned.
namespace {

inline void LoadVector( const uint8_t *p, float &x, float &y, float &z )
{
    float a[3];
    std::memcpy(a, p, sizeof(a));
    x = a[0]; y = a[1]; z = a[2];
}

// Writes just the three floats, so other data between strided vectors is preserved.
inline void StoreVector( uint8_t *p, float x, float y, float z )
{
    const float a[3] = { x, y, z };
    std::memcpy(p, a, sizeof(a));
}

} // namespace

// The matrix is copied to locals first: the stores could otherwise alias it and force reloads.
// Four vectors per loop turn, all four read before any is written (safe in place), then the rest.
void Matrix44::BatchTransformVector33( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const
{
    // Strides are in bytes, hence the byte pointers. Source and destination should be the same
    // array with equal strides or not overlap, as a shifted overlap would read results already
    // written.
    const uint8_t *s = reinterpret_cast<const uint8_t *>(pSrc);
    uint8_t *d = reinterpret_cast<uint8_t *>(pDst);
    const float m0 = e[0], m1 = e[1], m2 = e[2], m4 = e[4], m5 = e[5], m6 = e[6], m8 = e[8], m9 = e[9], m10 = e[10];
    if (iSrcStride == sizeof(Vector3) && iDstStride == sizeof(Vector3))
    {
        // Packed arrays: a plain indexed loop that the compiler can vectorise.
        for (uint32_t k = 0; k < iCount; ++k)
        {
            const float x = pSrc[k].x, y = pSrc[k].y, z = pSrc[k].z;
            pDst[k].Set(x * m0 + y * m4 + z * m8, x * m1 + y * m5 + z * m9, x * m2 + y * m6 + z * m10);
        }
        return;
    }
    uint32_t k = 0;
    for (; k + 4 <= iCount; k += 4)
    {
        float x[4], y[4], z[4];
        // The index is widened to size_t before the multiplication, so a large stride cannot wrap
        // in 32 bits.
        for (int i = 0; i < 4; ++i) LoadVector(s + size_t(i) * iSrcStride, x[i], y[i], z[i]);
        for (int i = 0; i < 4; ++i)
            StoreVector(d + size_t(i) * iDstStride, x[i] * m0 + y[i] * m4 + z[i] * m8, x[i] * m1 + y[i] * m5 + z[i] * m9,
                        x[i] * m2 + y[i] * m6 + z[i] * m10);
        s += size_t(4) * iSrcStride;
        d += size_t(4) * iDstStride;
    }
    // Handles the last zero to three vectors: a count of 10 takes two turns of four above and two
    // here.
    for (; k < iCount; ++k, s += iSrcStride, d += iDstStride)
    {
        float x, y, z;
        LoadVector(s, x, y, z);
        StoreVector(d, x * m0 + y * m4 + z * m8, x * m1 + y * m5 + z * m9, x * m2 + y * m6 + z * m10);
    }
}

void Matrix44::BatchTransformVector34( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const
{
    const uint8_t *s = reinterpret_cast<const uint8_t *>(pSrc);
    uint8_t *d = reinterpret_cast<uint8_t *>(pDst);
    const float m0 = e[0], m1 = e[1], m2 = e[2], m4 = e[4], m5 = e[5], m6 = e[6], m8 = e[8], m9 = e[9], m10 = e[10];
    // The translation is the only difference from the 33 form; strides, overlap and grouping
    // follow the same rules.
    const float m12 = e[12], m13 = e[13], m14 = e[14];
    if (iSrcStride == sizeof(Vector3) && iDstStride == sizeof(Vector3))
    {
        // Packed arrays: a plain indexed loop that the compiler can vectorise.
        for (uint32_t k = 0; k < iCount; ++k)
        {
            const float x = pSrc[k].x, y = pSrc[k].y, z = pSrc[k].z;
            pDst[k].Set(x * m0 + y * m4 + z * m8 + m12, x * m1 + y * m5 + z * m9 + m13, x * m2 + y * m6 + z * m10 + m14);
        }
        return;
    }
    uint32_t k = 0;
    for (; k + 4 <= iCount; k += 4)
    {
        float x[4], y[4], z[4];
        for (int i = 0; i < 4; ++i) LoadVector(s + size_t(i) * iSrcStride, x[i], y[i], z[i]);
        for (int i = 0; i < 4; ++i)
            StoreVector(d + size_t(i) * iDstStride, x[i] * m0 + y[i] * m4 + z[i] * m8 + m12, x[i] * m1 + y[i] * m5 + z[i] * m9 + m13,
                        x[i] * m2 + y[i] * m6 + z[i] * m10 + m14);
        s += size_t(4) * iSrcStride;
        d += size_t(4) * iDstStride;
    }
    for (; k < iCount; ++k, s += iSrcStride, d += iDstStride)
    {
        float x, y, z;
        LoadVector(s, x, y, z);
        StoreVector(d, x * m0 + y * m4 + z * m8 + m12, x * m1 + y * m5 + z * m9 + m13, x * m2 + y * m6 + z * m10 + m14);
    }
}

void Matrix44::BatchTransformVector44( uint32_t iCount, const Vector3 *pSrc, uint32_t iSrcStride, Vector3 *pDst, uint32_t iDstStride ) const
{
    const uint8_t *s = reinterpret_cast<const uint8_t *>(pSrc);
    uint8_t *d = reinterpret_cast<uint8_t *>(pDst);
    for (uint32_t k = 0; k < iCount; ++k)
    {
        Vector3 p;
        LoadVector(s, p.x, p.y, p.z);
        // Each vector has its own w to divide by, so the work goes one at a time through the
        // single form. That rereads the matrix on every turn, so pDst must not overlap this
        // matrix.
        const Vector3 r = TransformVector44(p);
        StoreVector(d, r.x, r.y, r.z);
        s += iSrcStride;
        d += iDstStride;
    }
}

}} // namespace Corvane::EngineCore
