#include "EngineCore/LowLevel/Core/Math.h"

#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace Corvane { namespace EngineCore {

bool                 Math::bSupportSSE   = false;
bool                 Math::bSupportVFP   = false;
bool                 Math::bSupportVFPU  = false;
bool                 Math::bSupportNEON  = false;
std::atomic<int32_t> Math::iRandomSeed   { 1 };
std::atomic<int32_t> Math::iGaussianSeed { 61829450 };

bool Math::SupportSSE_NotInline ( ) { return bSupportSSE; }
bool Math::SupportVFP_NotInline ( ) { return bSupportVFP; }
bool Math::SupportVFPU_NotInline( ) { return bSupportVFPU; }
bool Math::SupportNEON_NotInline( ) { return bSupportNEON; }

bool Math::DetectSSE( )
{
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

bool Math::Init( )
{
    if (DetectSSE())
    {
        bSupportSSE = true;
        Log::Message(0, "SSE Processor detected. Using fast math function");
    }
    int32_t iSeed = int32_t(uint32_t(std::time(nullptr)) & 0x7FFFFFFFu);
    SetRandomSeed(iSeed);
    iSeed = int32_t(uint32_t(std::time(nullptr)) & 0x7FFFFFFFu);
    SetGaussianRandomSeed(iSeed);
    for (int i = 0; i < 8; ++i) NextRandom();
    return true;
}

// --- Basic operations --------------------------------------------------------------------------

float Math::FastRSqrt( float x )
{
    uint32_t i;
    std::memcpy(&i, &x, 4);
    // 0x5F375A86 - (i >> 1) with an arithmetic shift, in wrapping 32-bit arithmetic
    uint32_t j = 0x5F375A86u - uint32_t(int32_t(i) >> 1);
    float y;
    std::memcpy(&y, &j, 4);
    const float h = float(double(x) * 0.5);
    return float(double(y) * (1.5 - double(h) * double(y) * double(y)));
}

bool Math::IsInteger( float x )
{
    float r = (x > 0.0f) ? x - Floor(x) : x - Ceil(x);
    return std::fabs(r) < 1e-6f;
}

// --- Rounding ----------------------------------------------------------------------------------

float Math::GetNearestInteger( float x )
{
    float f = Floor(x);
    return (x - f > 0.5f) ? f + 1.0f : f;
}

float Math::Round( float x, int iDigits )
{
    if (iDigits == 0) return GetNearestInteger(x);
    float k = Power(10.0f, float(iDigits));
    float y = x * k;
    return GetNearestInteger(y) / k;
}

float Math::Trunc( float x, uint32_t iDigits )
{
    if (iDigits == 0) return (x >= 0.0f) ? Floor(x) : Ceil(x);
    const float k = Power(10.0f, float(iDigits));
    const float d = x * k;
    // Past the float range the cut would be inf / inf or 0 * inf: the value has no more digits to cut
    if (!std::isfinite(k) || !std::isfinite(d)) return x;
    return ((x >= 0.0f) ? Floor(d) : Ceil(d)) / k;
}

float Math::WrapBetweenMinusPiAndPi( float x )
{
    float a = Mod(x, 6.2831855f);
    if (a < -3.1415927f) return a + 6.2831855f;
    if (a >  3.1415927f) return a - 6.2831855f;
    return a;
}

// --- Fast sine and cosine ----------------------------------------------------------------------

float Math::FastSin( float x )
{
    // Parabola through (-pi, 0), (0, 0), (pi, 0), then one refinement step towards the sine
    const double dx = double(x);
    const float  y  = float(double(1.2732395f) * dx - double(0.4052847f) * dx * std::fabs(dx));
    const double dy = double(y);
    return float(dy + double(0.225f) * (dy * std::fabs(dy) - dy));
}

float Math::FastCos( float x )
{
    float a = x + 1.5707964f;
    if (a > 3.1415927f) a -= 6.2831855f;
    return FastSin(a);
}

// --- Powers of two -----------------------------------------------------------------------------

uint32_t Math::GetNextPowerOf2( uint32_t n )
{
    // No 32-bit power of two lies above 2^31: saturate there rather than wrap to 0
    if (n >= 0x80000000u) return 0x80000000u;
    uint32_t r = 2;
    while (r <= n) r <<= 1;
    return r;
}

uint32_t Math::GetPrevPowerOf2( uint32_t n )
{
    if (n > 0x80000000u) return 0x80000000u;
    uint32_t r = 2;
    while (r < n) r <<= 1;
    return r >> 1;
}

uint32_t Math::GetNearestPowerOf2( uint32_t n, bool bPreferUpper )
{
    if (n == 1 || IsPowerOf2(n)) return n;
    if (n == 0) return 2;
    if (n > 0x80000000u) return 0x80000000u;
    uint32_t hi = 2;
    while (hi < n) hi <<= 1;
    uint32_t lo = hi >> 1;
    if (bPreferUpper) return (n - lo >= hi - n) ? hi : lo;
    return (n - lo > hi - n) ? hi : lo;
}

// --- Curves ------------------------------------------------------------------------------------

static float Cubic( float c3, float c2, float c1, float c0, float t )
{
    t = Math::Clamp(t, 0.0f, 1.0f);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

float Math::EvaluateBSpline( float p0, float p1, float p2, float p3, float t )
{
    const float k = 0.16666667f;
    return Cubic((-p0 + 3.0f * p1 - 3.0f * p2 + p3) * k, (3.0f * p0 - 6.0f * p1 + 3.0f * p2) * k,
                 (-3.0f * p0 + 3.0f * p2) * k, (p0 + 4.0f * p1 + p2) * k, t);
}

float Math::EvaluateBezier( float p0, float p1, float p2, float p3, float t )
{
    return Cubic(-p0 + 3.0f * p1 - 3.0f * p2 + p3, 3.0f * p0 - 6.0f * p1 + 3.0f * p2, -3.0f * p0 + 3.0f * p1, p0, t);
}

float Math::EvaluateCatmullRom( float p0, float p1, float p2, float p3, float t )
{
    return Cubic((-p0 + 3.0f * p1 - 3.0f * p2 + p3) / 2.0f, (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) / 2.0f,
                 (-p0 + p2) / 2.0f, p1, t);
}

// --- Random numbers ----------------------------------------------------------------------------

// Minimal-standard Park-Miller step (16807, 2^31 - 1), Schrage's method above 127773.
static int32_t ParkMillerStep( int32_t s )
{
    if (s <= 127773) return int32_t((int64_t(s) * 16807) % 2147483647);
    uint32_t r = uint32_t(s) * 16807u - uint32_t(s / 127773) * 2147483647u;
    if (int32_t(r) <= 0) r += 2147483647u;
    return int32_t(r);
}

// The generator's step needs a state in 1 .. 2^31 - 2: any other seed is reduced modulo 2^31 - 1,
// a remainder of 0 becoming 1, so seeds already in range are kept as they are.
void Math::SetRandomSeed( int iSeed )
{
    int64_t r = int64_t(iSeed) % 2147483647;
    if (r < 0) r += 2147483647;
    iRandomSeed.store(r ? int32_t(r) : 1, std::memory_order_relaxed);
}

// The seed is shared by the main thread and the workers: a compare-and-swap keeps each step whole,
// so a single thread sees exactly the plain sequence.
int Math::NextRandom( )
{
    int32_t s = iRandomSeed.load(std::memory_order_relaxed);
    int32_t n;
    do n = ParkMillerStep(s);
    while (!iRandomSeed.compare_exchange_weak(s, n, std::memory_order_relaxed));
    return n;
}

float Math::Rand( )
{
    return float(double(uint32_t(NextRandom())) * (1.0 / 2147483648.0));
}

float Math::Rand( float a, float b )
{
    if (std::fabs(b - a) < 1e-6f) return a;
    return a + (b - a) * Rand();
}

static uint32_t XorShift( uint32_t x )
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

float Math::GaussianRand( float fMean, float fDeviation )
{
    int32_t iSeed = iGaussianSeed.load(std::memory_order_relaxed);
    uint32_t s0, s1, s2, s3;
    do
    {
        s0 = uint32_t(iSeed);
        s1 = XorShift(s0);
        s2 = XorShift(s1);
        s3 = XorShift(s2);
    }
    while (!iGaussianSeed.compare_exchange_weak(iSeed, int32_t(s3), std::memory_order_relaxed));
    // Each pairwise sum wraps in 32 bits and reads signed; their total is taken in 64 bits, so
    // |g| stays at most 3 and the result within the mean +- the deviation
    const int64_t iTotal = int64_t(int32_t(s0 + s1)) + int64_t(int32_t(s1 + s2)) + int64_t(int32_t(s2 + s3));
    const float   g      = float(double(iTotal) / 2147483647.0);
    return fMean + fDeviation * g / 3.0f;
}

// --- Geometry ----------------------------------------------------------------------------------

float Math::Calculate3DPolygonArea( const float *pXYZ, uint32_t iCount )
{
    if (pXYZ == nullptr || iCount == 0) return 0.0f;
    // Newell's method: the projected areas on the three axis planes
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    const float *p = pXYZ + 3 * (iCount - 1);
    for (uint32_t i = 0; i < iCount; ++i)
    {
        const float *c = pXYZ + 3 * i;
        sx += 0.5f * (c[2] + p[2]) * (c[1] - p[1]);
        sy += 0.5f * (c[2] - p[2]) * (c[0] + p[0]);
        sz += 0.5f * (c[1] + p[1]) * (c[0] - p[0]);
        p = c;
    }
    return Sqrt(sx * sx + sy * sy + sz * sz);
}

bool Math::TestOBBIntersection( const float *a, const float *pCentreA, const float *pAxesA,
                                const float *b, const float *pCentreB, const float *pAxesB )
{
    const float D[3] = { pCentreB[0] - pCentreA[0], pCentreB[1] - pCentreA[1], pCentreB[2] - pCentreA[2] };
    auto Dot = []( const float *u, const float *v ) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    float T[3], C[3][3], AbsC[3][3];
    for (int i = 0; i < 3; ++i)
    {
        T[i] = Dot(D, pAxesA + 3 * i);
        for (int j = 0; j < 3; ++j)
        {
            C[i][j]    = Dot(pAxesA + 3 * i, pAxesB + 3 * j);
            AbsC[i][j] = std::fabs(C[i][j]);
        }
    }
    // Axes of A
    for (int i = 0; i < 3; ++i)
        if (std::fabs(T[i]) > a[i] + b[0] * AbsC[i][0] + b[1] * AbsC[i][1] + b[2] * AbsC[i][2]) return false;
    // Axes of B
    for (int j = 0; j < 3; ++j)
    {
        float t = T[0] * C[0][j] + T[1] * C[1][j] + T[2] * C[2][j];
        if (std::fabs(t) > b[j] + a[0] * AbsC[0][j] + a[1] * AbsC[1][j] + a[2] * AbsC[2][j]) return false;
    }
    // Cross products Ai x Bj
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float t = T[i2] * C[i1][j] - T[i1] * C[i2][j];
            float r = a[i1] * AbsC[i2][j] + a[i2] * AbsC[i1][j] + b[j1] * AbsC[i][j2] + b[j2] * AbsC[i][j1];
            if (std::fabs(t) > r) return false;
        }
    }
    return true;
}

} } // namespace Corvane::EngineCore
