#pragma once
// Descriptor of a block of audio samples handed to the forward spectrum transform. A plain record:
// the caller fills it, the transform reads the samples and moves the position on.

#include <cstdint>

class FFTSampleIter
{
public:
                FFTSampleIter       ( )                         { }
                FFTSampleIter       ( const uint8_t *pBytes, int32_t iBytes, int32_t iBytesPerSample_, bool bStereo_ )
                                    : pData(pBytes), iByteCount(iBytes), iBytesPerSample(iBytesPerSample_), bStereo(bStereo_) { }

    // Samples per channel: 0 without data, else bytes / sample width, halved for interleaved stereo
    int32_t     GetSampleCount      ( ) const
    {
        if (pData == nullptr || iByteCount <= 0 || iBytesPerSample <= 0) return 0;
        const int32_t n = iByteCount / iBytesPerSample;
        return bStereo ? n / 2 : n;
    }

    int32_t         iChannel        = 3;        // 1 reads the second sample of each frame, anything else the first
    const uint8_t  *pData           = nullptr;  // not owned
    int32_t         iByteCount      = 0;
    int32_t         iBytesPerSample = 2;        // 1: unsigned 8-bit, 2: signed 16-bit little-endian
    bool            bStereo         = false;    // frames hold two samples
    int32_t         iPosition       = 0;        // byte offset of the next frame
};
