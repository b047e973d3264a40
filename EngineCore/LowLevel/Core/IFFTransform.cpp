/*
 * Turns a borrowed grid of complex values into a real-valued grid by running one-dimensional
 * inverse transforms over the rows, then the columns. Initialize and SetSource, in either order,
 * must succeed before Execute, which refills both work arrays from the source on each run.
 * Normalize then rewrites the real array in place, so it belongs once after each Execute.
 */
#include "EngineCore/LowLevel/Core/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector2.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Mirrors the low iBits bits: with 3 bits, 1 (001) becomes 4 (100) and 6 (110) becomes 3 (011).
inline uint32_t ReverseBits( uint32_t v, uint32_t iBits )
{
    uint32_t r = 0;
    for (uint32_t b = 0; b < iBits; ++b) { r = (r << 1) | (v & 1u); v >>= 1; }
    return r;
}

} // namespace

IFFTransform::IFFTransform( )
{
}

IFFTransform::~IFFTransform( )
{
    FreeArrays();
}

void IFFTransform::FreeArrays( )
{
    Memory::FreeArray(pReal);
    Memory::FreeArray(pImaginary);
}

bool IFFTransform::isPowerOf2( int32_t n )
{
    // 64 bits let the doubling pass the largest int32_t without overflow; zero and negative n stop
    // at 1 and fail the comparison.
    int64_t b = 1;
    while (b < n) b *= 2;
    return n == b;
}

bool IFFTransform::Initialize( int32_t N )
{
    // Tested before anything is freed, so a rejected size leaves the current grid usable.
    if (!isPowerOf2(N)) return false;
    FreeArrays();
    iResolution = N;
    // Widened before multiplying: 32768 gives 2^30 cells and passes, 65536 gives 2^32 and is
    // refused.
    const uint64_t iCells = uint64_t(N) * uint64_t(N);
    if (iCells > 0xFFFFFFFFull) return false;
    // Both arrays or neither: a transform must never run with only one of them.
    if (!Memory::AllocArray(uint32_t(iCells), pReal) || !Memory::AllocArray(uint32_t(iCells), pImaginary))
    {
        FreeArrays();
        return false;
    }
    return true;
}

bool IFFTransform::SetSource( Vector2 *pValues )
{
    if (pValues == nullptr) return false;
    pSource = pValues;
    return true;
}

// Radix-2 inverse transform (no scaling) of one line of the grid whose values are already in
// bit-reversed order; the twiddle advances by the half-angle recurrence.
void IFFTransform::InverseLine( float *pRe, float *pIm, uint32_t iStride, uint32_t iLevels ) const
{
    const uint32_t N = 1u << iLevels;
    double c1 = -1.0, c2 = 0.0;
    uint32_t l2 = 1;
    for (uint32_t iLevel = 0; iLevel < iLevels; ++iLevel)
    {
        const uint32_t l1 = l2;
        l2 <<= 1;
        double u1 = 1.0, u2 = 0.0;
        for (uint32_t j = 0; j < l1; ++j)
        {
            for (uint32_t i = j; i < N; i += l2)
            {
                float &ri  = pRe[i * iStride],        &ii  = pIm[i * iStride];
                float &ri1 = pRe[(i + l1) * iStride], &ii1 = pIm[(i + l1) * iStride];
                // Both products are taken before either cell changes, and the lower cell is
                // written while ri and ii still hold their old values.
                const float t1 = float(u1 * ri1 - u2 * ii1);
                const float t2 = float(u1 * ii1 + u2 * ri1);
                ri1 = ri - t1;
                ii1 = ii - t2;
                ri += t1;
                ii += t2;
            }
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        // The sine must come first because both roots read the old c1. From (-1, 0) the steps give
        // (0, 1), then about (0.707, 0.707): half a turn, a quarter, an eighth.
        c2 = std::sqrt((1.0 - c1) / 2.0);
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }
}

bool IFFTransform::Execute( )
{
    if (pReal == nullptr || pImaginary == nullptr || pSource == nullptr) return false;

    uint32_t m = 0;
    while ((int64_t(1) << m) < iResolution) ++m;
    iResolution = int32_t(1u << m);
    const uint32_t N = uint32_t(iResolution);

    for (uint32_t y = 0; y < N; ++y)
    {
        const uint32_t ry = ReverseBits(y, m);
        for (uint32_t x = 0; x < N; ++x)
        {
            const Vector2 &v = pSource[ry * N + ReverseBits(x, m)];
            pReal[y * N + x] = v.x;
            pImaginary[y * N + x] = v.y;
        }
    }
    for (uint32_t y = 0; y < N; ++y) InverseLine(pReal + y * N, pImaginary + y * N, 1, m);
    // A column's neighbours lie N cells apart, hence the stride.
    for (uint32_t x = 0; x < N; ++x) InverseLine(pReal + x, pImaginary + x, N, m);

    // Shift the spectrum's origin to the grid's centre: the checkerboard sign.
    for (uint32_t y = 0; y < N; ++y)
        for (uint32_t x = 0; x < N; ++x)
            if (((x + y) & 1u) == 0) pReal[y * N + x] = -pReal[y * N + x];
    return true;
}

bool IFFTransform::Normalize( float fScale )
{
    if (pReal == nullptr) return false;
    const uint32_t iCells = uint32_t(iResolution) * uint32_t(iResolution);
    if (fScale == 0.0f)
    {
        float fMin = 1e7f, fMax = -1e7f;
        for (uint32_t k = 0; k < iCells; ++k)
        {
            if (pReal[k] < fMin) fMin = pReal[k];
            if (pReal[k] > fMax) fMax = pReal[k];
        }
        const float fLargest = std::fabs(fMin) > std::fabs(fMax) ? std::fabs(fMin) : std::fabs(fMax);
        // The maximum only grows and is kept between calls, so successive grids share one scale
        // instead of each stretching to its own peak.
        if (fLargest > fMaximalValue) fMaximalValue = fLargest;
        // The small addition keeps the divisor above zero when the whole grid is zero.
        fScale = fMaximalValue + 1e-6f;
    }
    const float fDen = 2.0f * fScale;
    for (uint32_t k = 0; k < iCells; ++k)
    {
        // Maps -fScale to 0, 0 to 0.5 and +fScale to 1; with a scale of 2, a value of 3 gives 1.25
        // and is cut to 1.
        float v = (fScale + pReal[k]) / fDen;
        if (v < 0.0f) v = 0.0f;
        else if (v > 1.0f) v = 1.0f;
        pReal[k] = v;
    }
    return true;
}

}} // namespace Corvane::EngineCore
