#pragma once
// Ogg Vorbis decoding from bytes in memory: vorbisfile reading a byte range through the callbacks
// below. The bytes stay the caller's and must outlive the open reader. Decoded sound comes out as
// signed 16-bit little-endian PCM, channels interleaved. One thread at a time uses a reader.

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class OGGMemoryWrapper
{
public:
    // The byte range the callbacks read
    struct Source
    {
        const uint8_t  *pData       = nullptr;
        uint64_t        iSize       = 0;
        uint64_t        iPosition   = 0;                            // 0 .. size
    };

    // Lifetime
                OGGMemoryWrapper    ( );
               ~OGGMemoryWrapper    ( );                            // closes
                OGGMemoryWrapper    ( const OGGMemoryWrapper & )    = delete;
    OGGMemoryWrapper &operator=     ( const OGGMemoryWrapper & )    = delete;
    bool        Open                ( const void *pData, uint32_t iSize );  // false when the bytes are not Ogg Vorbis
    void        Close               ( );
    bool        IsOpen              ( ) const                       { return bOpen; }
    bool        Rewind              ( );                            // to the first sample; false when that fails

    // Decoding
    int32_t     Read                ( void *pTarget, uint32_t n );  // bytes written; 0 at the end; -1 closed, error, or not one whole frame fits
    bool        SeekToDecodedPosition( uint64_t iByte );            // frame iByte / channels / 2; false when that fails

    // The stream (its first link, as opened)
    uint32_t    GetChannelCount     ( ) const                       { return pInfo ? uint32_t(pInfo->channels) : 0; }
    uint32_t    GetRate             ( ) const                       { return pInfo ? uint32_t(pInfo->rate) : 0; }
    int32_t     GetUpperBitRate     ( ) const                       { return pInfo ? int32_t(pInfo->bitrate_upper) : 0; }
    int32_t     GetNominalBitRate   ( ) const                       { return pInfo ? int32_t(pInfo->bitrate_nominal) : 0; }
    int32_t     GetLowerBitRate     ( ) const                       { return pInfo ? int32_t(pInfo->bitrate_lower) : 0; }
    const vorbis_comment *GetComments( ) const                      { return pComments; }
    bool        IsSeekable          ( );
    int64_t     GetTotalDecodedSize ( );                            // bytes; -1 when unknown
    float       GetTotalTime        ( );                            // seconds; 0 when unknown
    float       GetCurrentTime      ( );                            // seconds; 0 when unknown
    int64_t     GetCurrentDecodedPosition( );                       // bytes; -1 when unknown

    // vorbisfile's callbacks over a Source
    static size_t   ReadCallback    ( void *pTarget, size_t iSize, size_t iCount, void *pSource );  // bytes copied
    static int      SeekCallback    ( void *pSource, ogg_int64_t iOffset, int iWhence );           // always 0
    static int      CloseCallback   ( void *pSource );                                              // always 1
    static long     TellCallback    ( void *pSource );

    // Decoded frames as 16-bit samples, interleaved: each one as ToPCM16 gives it
    static void     ConvertFrames   ( const float *const *pChannels, uint32_t iChannels, uint32_t iFrames, uint8_t *pOut );
    // One decoded sample as 16 bits: the nearest integer to x * 32768 (ties to even), clamped; NaN gives 0
    static int16_t  ToPCM16         ( float x )
    {
        float v = x * 32768.0f;
        v = v == v ? v : 0.0f;
        v = v < 32767.0f ? v : 32767.0f;
        v = v > -32768.0f ? v : -32768.0f;
        // Below 2^22 in magnitude, adding and removing 1.5 * 2^23 rounds to the nearest integer.
        return int16_t(int32_t((v + 12582912.0f) - 12582912.0f));
    }

private:
    OggVorbis_File  oFile           = { };
    Source          oSource;
    vorbis_info    *pInfo           = nullptr;
    vorbis_comment *pComments       = nullptr;
    uint32_t        iMaxChannels    = 0;                            // of every link: what one frame may take
    bool            bOpen           = false;
};

}} // namespace Corvane::EngineCore
