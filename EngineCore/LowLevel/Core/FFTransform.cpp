#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/FFTSampleIter.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Corvane { namespace EngineCore {

float FFTransform::aCosTable[FFTransform::kTableSize];
float FFTransform::aSinTable[FFTransform::kTableSize];
bool  FFTransform::bTablesBuilt = false;

namespace {

// Reciprocal square-root estimate with one Newton step, computed as Math::FastRSqrt does (the step
// in double, rounded once); this transform's magic constant differs from that one by two units.
inline float SpectrumRSqrt( float x )
{
    uint32_t i;
    std::memcpy(&i, &x, 4);
    const uint32_t j = 0x5F375A84u - uint32_t(int32_t(i) >> 1);
    float y;
    std::memcpy(&y, &j, 4);
    const float h = float(double(x) * 0.5);
    return float(double(y) * (1.5 - double(h) * double(y) * double(y)));
}

inline uint32_t ReverseBits( uint32_t v, uint32_t iBits )
{
    uint32_t r = 0;
    for (uint32_t b = 0; b < iBits; ++b) { r = (r << 1) | (v & 1u); v >>= 1; }
    return r;
}

// One sample at a byte offset; bytes beyond the buffer read as silence rather than past its end.
inline float ReadSample( const FFTSampleIter &oIter, int64_t iOffset )
{
    const int32_t w = oIter.iBytesPerSample;
    if (w != 1 && w != 2) return -1.0f;
    if (iOffset < 0 || iOffset > int64_t(oIter.iByteCount) - w) return 0.0f;
    const uint8_t *p = oIter.pData + iOffset;
    if (w == 1) return float(p[0]);
    return float(int16_t(uint16_t(p[0] | (uint16_t(p[1]) << 8))));
}

} // namespace

FFTransform::FFTransform( )
{
    if (!bTablesBuilt) InitTables();
}

FFTransform::~FFTransform( )
{
    FreeArrays();
}

void FFTransform::InitTables( )
{
    // Angles accumulate in double by the float step 2*pi/8192; each is rounded to float before use.
    const double dStep = double(0.00076699042f);
    double a = 0.0;
    for (uint32_t i = 0; i < kTableSize; ++i)
    {
        const float fAngle = float(a);
        aCosTable[i] = float(std::cos(double(fAngle)));
        aSinTable[i] = float(std::sin(double(fAngle)));
        a += dStep;
    }
    bTablesBuilt = true;
}

void FFTransform::FreeArrays( )
{
    Memory::FreeArray(pOutput);
    Memory::FreeArray(pReal);
    Memory::FreeArray(pImaginary);
}

bool FFTransform::Init( int32_t iRate, int32_t iCap )
{
    FreeArrays();
    iSampleRate = iRate;
    iCapacity   = iCap > 0 ? iCap : 0;
    iSampleCount = 0;
    if (iCapacity == 0) return iCap == 0;
    if (!Memory::AllocArray(uint32_t(iCapacity), pOutput) ||
        !Memory::AllocArray(uint32_t(iCapacity), pReal) ||
        !Memory::AllocArray(uint32_t(iCapacity), pImaginary))
    {
        FreeArrays();
        iCapacity = 0;
        return false;
    }
    std::memset(pOutput, 0, sizeof(float) * size_t(iCapacity));
    return true;
}

bool FFTransform::fftTransformMag( FFTSampleIter &oSamples, bool bRealOnly )
{
    if (pOutput == nullptr || pReal == nullptr || pImaginary == nullptr) return false;
    const int32_t n = oSamples.GetSampleCount();
    if (n > iCapacity) return false;
    // Only powers of two from 2 up have a radix-2 transform.
    if (n < 2 || (n & (n - 1)) != 0) return false;

    const uint32_t N = uint32_t(n);
    uint32_t iStages = 0;
    while ((1u << iStages) < N) ++iStages;
    iSampleCount = n;

    const int64_t w = oSamples.iBytesPerSample;
    const int64_t iChannelOffset = oSamples.iChannel == 1 ? w : 0;
    const int64_t iFrame = oSamples.bStereo ? 2 * w : w;
    int64_t iPos = oSamples.iPosition;
    for (uint32_t k = 0; k < N; ++k)
    {
        const float s = ReadSample(oSamples, iPos + iChannelOffset);
        pReal[k] = s;
        pImaginary[k] = 0.0f;
        if (bRealOnly) pOutput[k] = s;
        iPos += iFrame;
    }
    oSamples.iPosition = iPos > INT32_MAX ? INT32_MAX : int32_t(iPos);

    // Each group of pairs shares one twiddle, from the bit reversal of (l >> (stages - 1 - k)), the
    // same for every l of the group; the angle 2*pi*h/N maps to the table index 8192*h/N exactly.
    for (uint32_t k = 0; k < iStages; ++k)
    {
        const uint32_t iHalf = N >> (k + 1);
        for (uint32_t g = 0; g < N; g += 2 * iHalf)
        {
            const uint32_t h = ReverseBits(g >> (iStages - 1 - k), iStages);
            const uint32_t iQuarter = uint32_t((uint64_t(h) * 8192u) / N);       // in [0, 4096)
            float c, s;
            if (iQuarter < kTableSize) { c = aCosTable[iQuarter]; s = aSinTable[iQuarter]; }
            else { c = -aSinTable[iQuarter - kTableSize]; s = aCosTable[iQuarter - kTableSize]; }

            for (uint32_t l = g; l < g + iHalf; ++l)
            {
                const uint32_t j = l + iHalf;
                const float tr = pReal[j] * c + pImaginary[j] * s;
                const float ti = pImaginary[j] * c - pReal[j] * s;
                pReal[j] = pReal[l] - tr;
                pImaginary[j] = pImaginary[l] - ti;
                pReal[l] += tr;
                pImaginary[l] += ti;
            }
        }
    }

    for (uint32_t k = 0; k < N; ++k)
    {
        const uint32_t r = ReverseBits(k, iStages);
        if (k < r)
        {
            std::swap(pReal[k], pReal[r]);
            std::swap(pImaginary[k], pImaginary[r]);
        }
    }

    if (bRealOnly)
    {
        for (uint32_t j = 0; j < N / 2; ++j) pOutput[j] = 2.0f * pReal[j] / float(N);
    }
    else
    {
        for (uint32_t j = 0; j < N / 2; ++j)
        {
            const float fMag = 1.0f / SpectrumRSqrt(pReal[j] * pReal[j] + pImaginary[j] * pImaginary[j]);
            pOutput[j] = (j == 0 ? fMag / float(N) : 2.0f * fMag / float(N));
        }
    }
    return true;
}

}} // namespace Corvane::EngineCore
