// The ADPCM voice codec: the decoder of received voices, and the encoder of captured sound with its
// noise floor and fixed gain. The sample difference is (step x code) / 4 + step / 8 in integers,
// which is not the textbook IMA sum of shifted steps: both sides must compute it this way.
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Corvane { namespace EngineCore {

const int16_t SNDStream::aStepTable[89] =
{
        7,     8,     9,    10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
       31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,   107,   118,
      130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
      544,   598,   658,   724,   796,   876,   963,  1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
     2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
     9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};

const int8_t SNDStream::aIndexTable[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

namespace {

constexpr int kMaxStepIndex = 88;

int32_t ClampSample( int32_t v )
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

int32_t ClampIndex( int32_t i )
{
    return i < 0 ? 0 : (i > kMaxStepIndex ? kMaxStepIndex : i);
}

int32_t Difference( int32_t iStep, int32_t iCode )
{
    return ((iStep * iCode) >> 2) + (iStep >> 3);
}

// One 4-bit sample: the step index moves first, the difference uses the step from before the move.
inline void DecodeNibble( int32_t n, int32_t &iPred, int32_t &iIndex, int32_t &iStep, uint32_t &iPeak, uint8_t *&pOut )
{
    iIndex = ClampIndex(iIndex + SNDStream::aIndexTable[n]);
    const int32_t iDiff = Difference(iStep, n & 7);
    iPred = ClampSample((n & 8) ? iPred - iDiff : iPred + iDiff);
    iStep = SNDStream::aStepTable[iIndex];
    pOut[0] = uint8_t(uint32_t(iPred) & 0xFF);
    pOut[1] = uint8_t((uint32_t(iPred) >> 8) & 0xFF);
    pOut += 2;
    iPeak = std::max<uint32_t>(iPeak, uint32_t(std::abs(iPred)));
}

int16_t ReadSample( const uint8_t *p )
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void WriteSample( uint8_t *p, int32_t v )
{
    p[0] = uint8_t(uint32_t(v) & 0xFF);
    p[1] = uint8_t((uint32_t(v) >> 8) & 0xFF);
}

int32_t ClampToInt32( int64_t v )
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Decoder. Its timing follows the converter's clock: it decodes what is due since its cursor, waits
// (and starts its timing again) when the input cannot cover that, and counts a growing delay as lag.
// Whatever the input holds, nothing is read past its size.

void SNDStream::DecodeADPCM( )
{
    const uint32_t iSize = oInput.GetDataSize();
    const int64_t iLeft = int64_t(iSize) - int64_t(iInputReadOffset);   // negative: bytes still owed
    if (iPendingInput <= 0)
    {
        iPendingInput = ClampToInt32(iLeft);
        fCursor = fClock;
        return;
    }
    const int32_t iDue = ToInt32((fClock - fCursor + fLag) * float(iFrequency)) / 2;    // bytes of 4-bit data
    if (iDue <= 0) return;
    // Room for the due data and its headers, one counted for every 64 data bytes
    if (int64_t(iDue) + int64_t(iDue / 64) * 4 >= iLeft)
    {
        iPendingInput = ClampToInt32(iLeft);
        fLag = 0.0f;
        fCursor = fClock;
        return;
    }

    oOutput.oLock.Lock();
    Buffer &o = oOutput.oBuffer;
    const uint32_t iOutputStart = o.GetDataSize();
    const uint64_t iOutputEnd = uint64_t(iOutputStart) + uint64_t(iDue) * 4;
    if (!GrowOutput(o, iOutputEnd) || !o.AddData(uint32_t(iOutputEnd - iOutputStart), nullptr))
    {
        oOutput.oLock.Unlock();
        return;
    }
    const uint8_t *pIn = oInput.GetData();
    uint8_t *pOut = o.GetData() + iOutputStart;

    uint32_t iPos = iInputReadOffset;                       // headers and data
    uint32_t iBytes = uint32_t(iDue);
    uint32_t iDone = 0;
    int32_t iPred = iPredictor;
    int32_t iIndex = ClampIndex(iStepIndex);
    int32_t iStep = aStepTable[iIndex];
    uint32_t iPeak = iOutputPeak;
    uint8_t iCounter = iBlockCounter;
    while (iDone < iBytes)
    {
        if (iPos >= iSize) break;
        uint8_t c = pIn[iPos];
        if (iCounter++ == 0)
        {
            if (c == kHeaderMark)
            {
                // Too near the end of the due data: the header is passed over, not applied.
                if (2 * (iBytes - iDone) <= 8)
                {
                    iPos = uint32_t(std::min<uint64_t>(uint64_t(iPos) + kHeaderSize, 0xFFFFFFFFull));
                    break;
                }
                // The header and a data byte after it must be there; else wait for more input.
                if (uint64_t(iPos) + kHeaderSize >= iSize)
                {
                    iCounter = 0;
                    break;
                }
                // A remote value indexes the step table: kept within it.
                iIndex  = ClampIndex(pIn[iPos + 1]);
                iPred   = ReadSample(pIn + iPos + 2);
                iStep   = aStepTable[iIndex];
                iPos   += kHeaderSize;
                c       = pIn[iPos];
            }
            else
            {
                iCounter = 0;
            }
        }
        DecodeNibble(c >> 4, iPred, iIndex, iStep, iPeak, pOut);
        DecodeNibble(c & 15, iPred, iIndex, iStep, iPeak, pOut);
        ++iPos;
        ++iDone;
    }
    o.SetDataSize(iOutputStart + iDone * 4);
    iOutputPeak     = uint16_t(iPeak);
    bDecoded        = true;
    oOutput.oLock.Unlock();

    iInputReadOffset = iPos;
    iPredictor      = int16_t(iPred);
    iStepIndex      = uint8_t(iIndex);
    iBlockCounter   = iCounter;
    iPendingInput   = iPos >= iSize ? 0 : ClampToInt32(int64_t(iSize) - iPos);

    const float fStep = fClock - fCursor;
    if (fLastStep > 0.0f && 2.0f * fLastStep < fStep + fLag) fLag += fStep - fLastStep;
    fLastStep   = fStep;
    fCursor     = fClock;
}

// ---------------------------------------------------------------------------------------------
// Encoder. It takes the largest power-of-two block below the input available, and only once the
// reader has emptied the output: each block of output is sent whole. At the end of the encoding the
// blocks left follow each other behind the unread output, which the reader then takes whole.

void SNDStream::EncodeADPCM( )
{
    EncodeADPCMBlock(false);
}

void SNDStream::FinishEncoding( )
{
    ScopedLock oInputLocked(oInputLock);
    if ((iTaskBits.load() & kTaskEncode) && iCodec == kCodecADPCM)
        while (EncodeADPCMBlock(true)) { }
    Close();
}

bool SNDStream::EncodeADPCMBlock( bool bBehindOutput )
{
    if (iFlags.load() & kFlagClosed) return false;
    oOutput.oLock.Lock();
    Buffer &o = oOutput.oBuffer;
    const int64_t iAvailable = int64_t(oInput.GetDataSize()) - int64_t(iInputReadOffset);
    uint32_t iBlock = 1;
    while (int64_t(iBlock) * 2 < iAvailable) iBlock *= 2;
    // A one-byte block would split a sample and shift every later one.
    if ((!bBehindOutput && o.GetDataSize() != 0) || iBlock <= iFrequency / 8u || iBlock < 2)
    {
        oOutput.oLock.Unlock();
        return false;
    }
    const uint32_t n = iBlock / 2;                          // samples
    uint8_t *pSamples = oInput.GetData() + iInputReadOffset;

    // Work space: the n samples then n zeros, read as n complex points
    aWork.RemoveAll(false, false);
    if (aWork.AddEmpty(2 * n, false) == Array<float, kMemDefault>::kInvalidIndex)
    {
        oOutput.oLock.Unlock();
        return false;
    }
    float *pWork = aWork.GetData();
    for (uint32_t i = 0; i < n; ++i) pWork[i] = float(ReadSample(pSamples + 2 * i));
    std::fill(pWork + n, pWork + 2 * n, 0.0f);
    FFT(pWork, n, 1);

    float fMin = FLT_MAX;
    for (uint32_t k = 0; k < (n + 1) / 2; ++k) fMin = std::min(fMin, std::fabs(pWork[2 * k]));

    // Noise floor: weak components are raised to it, which keeps the codec's steps from chasing noise.
    if (fNoiseFloor > 0.0f && fNoiseFloor < 16000.0f)
    {
        fNoiseFloor = 0.8f * fNoiseFloor + 0.2f * fMin;
        const float t = 1.5f * fNoiseFloor;
        for (uint32_t k = 0; k < n / 2; ++k)
        {
            float &re = pWork[2 * k];
            if (std::fabs(re) < t) re = re < 0.0f ? -t : t;
        }
        FFT(pWork, n, -1);
        const float fCount = float(n);
        for (uint32_t i = 0; i < n; ++i) WriteSample(pSamples + 2 * i, ToInt32(pWork[i] / fCount));
    }
    else
    {
        fNoiseFloor = fMin;
    }

    // At most n / 2 + 1 data bytes and a header before every 256 of them
    const uint32_t iOutputStart = o.GetDataSize();
    const uint64_t iMaxBytes = n / 2 + 1 + uint64_t(kHeaderSize) * (n / 2 / kBytesPerHeader + 2);
    if (!GrowOutput(o, iOutputStart + iMaxBytes) || !o.AddData(uint32_t(iMaxBytes), nullptr))
    {
        oOutput.oLock.Unlock();
        return false;
    }
    uint8_t *pOut = o.GetData() + iOutputStart;
    int32_t iPred = iPredictor;
    int32_t iIndex = ClampIndex(iStepIndex);
    int32_t iStep = aStepTable[iIndex];
    int32_t iGain = iEncodeGain;
    uint8_t iCounter = iBlockCounter;
    uint8_t iHigh = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        iGain = (iGain + kEncodeGainTarget) >> 1;
        const int32_t s = int16_t(uint16_t(uint32_t((int64_t(ReadSample(pSamples + 2 * i)) * iGain) >> 16)));
        if ((i & 1) == 0 && iCounter++ == 0)
        {
            *pOut++ = kHeaderMark;
            *pOut++ = uint8_t(iIndex);
            WriteSample(pOut, iPred);
            pOut += 2;
        }
        const int32_t d = s - iPred;
        const int32_t iSign = d < 0 ? 8 : 0;
        const int32_t iCode = std::min((4 * std::abs(d)) / iStep, 7);
        const int32_t iDiff = Difference(iStep, iCode);
        iPred = ClampSample(iSign ? iPred - iDiff : iPred + iDiff);
        const int32_t iNibble = iCode | iSign;
        iIndex = ClampIndex(iIndex + aIndexTable[iNibble]);
        iStep = aStepTable[iIndex];
        if ((i & 1) == 0)
        {
            iHigh = uint8_t(iNibble << 4);
            if (i + 1 == n) *pOut++ = iHigh;                // an odd last nibble goes alone
        }
        else
        {
            *pOut++ = uint8_t(iHigh | iNibble);
        }
    }
    o.SetDataSize(uint32_t(pOut - o.GetData()));
    oOutput.oLock.Unlock();

    iInputReadOffset += iBlock;
    iPredictor      = int16_t(iPred);
    iStepIndex      = uint8_t(iIndex);
    iBlockCounter   = iCounter;
    iEncodeGain     = iGain;
    // Whole seconds only, as for PCM
    const uint32_t iBytesPerSecond = uint32_t(iChannelCount) * iFrequency * 2u;
    if (iBytesPerSecond != 0) fCursor += float(iBlock / iBytesPerSecond);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The classic in-place radix-2 complex transform over 2n floats (real, imaginary pairs): bit-reversal
// reordering, then butterflies of lengths 2, 4, ... whose twiddle factors advance by the recurrence
// w += w (cos t - 1) + i w sin t, all in single precision. The inverse (sign -1) is not scaled.

void SNDStream::FFT( float *d, uint32_t nn, int iSign )
{
    const size_t n = size_t(nn) << 1;
    size_t j = 1;
    for (size_t i = 1; i < n; i += 2)
    {
        if (j > i)
        {
            std::swap(d[j - 1], d[i - 1]);
            std::swap(d[j], d[i]);
        }
        size_t m = nn;
        while (m >= 2 && j > m)
        {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    size_t iMax = 2;
    while (n > iMax)
    {
        const size_t iStepSize = iMax << 1;
        const float fTheta = float(iSign) * (6.2831855f / float(iMax));
        float fTemp = std::sin(0.5f * fTheta);
        const float fPr = -2.0f * fTemp * fTemp;
        const float fPi = std::sin(fTheta);
        float wr = 1.0f, wi = 0.0f;
        for (size_t m = 1; m < iMax; m += 2)
        {
            for (size_t i = m; i <= n; i += iStepSize)
            {
                const size_t k = i + iMax;
                const float fRe = wr * d[k - 1] - wi * d[k];
                const float fIm = wr * d[k] + wi * d[k - 1];
                d[k - 1] = d[i - 1] - fRe;
                d[k]     = d[i] - fIm;
                d[i - 1] += fRe;
                d[i]     += fIm;
            }
            fTemp = wr;
            wr = wr * fPr - wi * fPi + wr;
            wi = wi * fPr + fTemp * fPi + wi;
        }
        iMax = iStepSize;
    }
}

}} // namespace Corvane::EngineCore
