// PlayStation ADPCM sounds (VAG): a 48-byte header, then frames of 16 bytes that each hold a
// predictor and shift byte, a flags byte and 28 four-bit samples.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint64_t kFirstSoundFrame = 64;                   // the header and a first frame are skipped
constexpr uint32_t kFrameSize       = 16;
constexpr uint32_t kSamplesPerFrame = 28;
constexpr uint8_t  kFlagsEnd        = 7;

// The filter of each predictor: the previous output and the one before it.
constexpr double kCoefficients[5][2] = {
    { 0.0, 0.0 }, { 0.9375, 0.0 }, { 1.796875, -0.8125 }, { 1.53125, -0.859375 }, { 1.90625, -0.9375 },
};

} // namespace

// Only whole frames inside the data are decoded, and only samples that fit the capacity. A predictor
// outside the five filters ends the sound like the end flag does.
bool SNDDevice::DecompressVAG( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput,
                               uint32_t &iOutputSize, bool &bOverflow )
{
    iOutputSize = 0;
    bOverflow = false;
    if (pData == nullptr || pOutput == nullptr || iCapacity == 0) return true;
    const uint8_t *pIn = reinterpret_cast<const uint8_t *>(pData);
    uint8_t *pOut = reinterpret_cast<uint8_t *>(pOutput);
    double s1 = 0.0, s2 = 0.0;
    for (uint64_t iFrame = kFirstSoundFrame; iFrame + kFrameSize <= iSize; iFrame += kFrameSize)
    {
        const uint8_t *f = pIn + iFrame;
        const uint32_t iPredictor = f[0] >> 4;
        const uint32_t iShift = f[0] & 0x0F;
        if (f[1] == kFlagsEnd || iPredictor > 4) break;
        const double c0 = kCoefficients[iPredictor][0];
        const double c1 = kCoefficients[iPredictor][1];
        for (uint32_t i = 0; i < kSamplesPerFrame; ++i)
        {
            if (iCapacity - iOutputSize < 2)
            {
                bOverflow = true;
                return true;
            }
            const uint8_t b = f[2 + i / 2];
            const uint32_t n = (i & 1) ? uint32_t(b >> 4) : uint32_t(b & 0x0F);
            const int32_t iSample = int32_t(int16_t(uint16_t(n << 12))) >> iShift;
            const double v = double(iSample) + s1 * c0 + s2 * c1;
            s2 = s1;
            s1 = v;
            // Rounded as v + 0.5 toward zero; beyond 16 bits the sample is clamped, since a wrapped one
            // would be a full-scale click.
            const double r = std::trunc(v + 0.5);
            const int32_t o = r >= 32767.0 ? 32767 : (r <= -32768.0 ? -32768 : int32_t(r));
            pOut[iOutputSize]     = uint8_t(uint32_t(o) & 0xFF);
            pOut[iOutputSize + 1] = uint8_t((uint32_t(o) >> 8) & 0xFF);
            iOutputSize += 2;
        }
    }
    return true;
}

}} // namespace Corvane::EngineCore
