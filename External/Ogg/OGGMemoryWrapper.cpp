/*
 * Decodes Ogg Vorbis held in memory to interleaved 16-bit PCM by giving vorbisfile four callbacks
 * that walk a byte range. Open records the range, starts the decoder and finds the channel count
 * that Read uses to size its requests; Read then pulls float frames and passes them to
 * ConvertFrames. Seeking and position queries translate between byte offsets in the decoded sound
 * and vorbisfile's frame numbers. They all share one decoder state, so a seek changes where the
 * next Read starts, and Close resets everything to the state before Open.
 */
#include "External/Ogg/OGGMemoryWrapper.h"

#include <climits>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvane { namespace EngineCore {

namespace {

// Vorbis allows at most 255 channels.
constexpr uint32_t kMaxVorbisChannels = 255;

} // namespace

OGGMemoryWrapper::OGGMemoryWrapper( )
{
}

OGGMemoryWrapper::~OGGMemoryWrapper( )
{
    Close();
}

// ---------------------------------------------------------------------------------------------
// Callbacks. The position never leaves 0 .. size, whatever vorbisfile asks.

size_t OGGMemoryWrapper::ReadCallback( void *pTarget, size_t iSize, size_t iCount, void *pSource )
{
    Source *s = static_cast<Source *>(pSource);
    // Returning here at the end of the range also keeps the subtraction below from wrapping.
    if (s == nullptr || pTarget == nullptr || s->iPosition >= s->iSize) return 0;
    // A product too large for size_t saturates instead of wrapping to a small number; the copy is
    // then limited by the bytes left.
    const size_t iWanted = (iCount != 0 && iSize > SIZE_MAX / iCount) ? SIZE_MAX : iSize * iCount;
    const uint64_t iLeft = s->iSize - s->iPosition;
    const size_t n = iWanted < iLeft ? iWanted : size_t(iLeft);
    std::memcpy(pTarget, s->pData + s->iPosition, n);
    s->iPosition += n;
    return n;
}

int OGGMemoryWrapper::SeekCallback( void *pSource, ogg_int64_t iOffset, int iWhence )
{
    Source *s = static_cast<Source *>(pSource);
    if (s == nullptr) return 0;
    switch (iWhence)
    {
        case SEEK_SET:
            s->iPosition = iOffset <= 0 ? 0 : (uint64_t(iOffset) < s->iSize ? uint64_t(iOffset) : s->iSize);
            break;
        case SEEK_CUR:
            // Backwards past the start stops at the start; forwards past the end at the end.
            if (iOffset < 0)
            {
                // Negating INT64_MIN would overflow a signed value, so its magnitude, 2^63, is
                // built unsigned.
                const uint64_t iBack = iOffset == INT64_MIN ? uint64_t(INT64_MAX) + 1 : uint64_t(-iOffset);
                s->iPosition = iBack < s->iPosition ? s->iPosition - iBack : 0;
            }
            else
            {
                // The offset is compared with the room left, not added first, so a huge offset
                // cannot overflow the sum.
                const uint64_t iLeft = s->iSize - s->iPosition;
                s->iPosition = uint64_t(iOffset) < iLeft ? s->iPosition + uint64_t(iOffset) : s->iSize;
            }
            break;
        case SEEK_END:
            s->iPosition = s->iSize;
            break;
        default:
            break;
    }
    return 0;
}

int OGGMemoryWrapper::CloseCallback( void * )
{
    return 1;
}

long OGGMemoryWrapper::TellCallback( void *pSource )
{
    const Source *s = static_cast<const Source *>(pSource);
    return s ? long(s->iPosition) : 0;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

bool OGGMemoryWrapper::Open( const void *pData, uint32_t iSize )
{
    // Reopening releases the earlier decoder first; a null pointer therefore still leaves the
    // reader closed.
    Close();
    if (pData == nullptr) return false;
    oSource.pData = static_cast<const uint8_t *>(pData);
    oSource.iSize = iSize;
    oSource.iPosition = 0;
    // The decoder keeps the address of oSource, a member, so this object must stay where it is
    // while open; copying is deleted.
    const ov_callbacks oCallbacks = { &ReadCallback, &SeekCallback, &CloseCallback, &TellCallback };
    // On failure vorbisfile clears the record itself.
    if (ov_open_callbacks(&oSource, &oFile, nullptr, 0, oCallbacks) != 0)
    {
        std::memset(&oFile, 0, sizeof(oFile));
        oSource = Source();
        return false;
    }
    bOpen = true;
    // Both pointers lead into memory owned by oFile, which is why Close nulls them together with
    // ov_clear.
    pInfo = ov_info(&oFile, -1);
    pComments = ov_comment(&oFile, -1);
    // A chained stream may change its channel count from link to link: a read asks only for the
    // frames that fit at the largest count, so that those of a new link fit too.
    iMaxChannels = 0;
    // The links are known up front only in a seekable stream; otherwise the format's limit of 255
    // stands in, and a read then needs at least 510 bytes of room.
    if (ov_seekable(&oFile))
    {
        const long iLinks = ov_streams(&oFile);
        for (long i = 0; i < iLinks; ++i)
        {
            const vorbis_info *v = ov_info(&oFile, int(i));
            if (v && uint32_t(v->channels) > iMaxChannels) iMaxChannels = uint32_t(v->channels);
        }
    }
    else iMaxChannels = kMaxVorbisChannels;
    // Read divides by this count, so it must not stay 0.
    if (iMaxChannels == 0 || iMaxChannels > kMaxVorbisChannels) iMaxChannels = kMaxVorbisChannels;
    return true;
}

void OGGMemoryWrapper::Close( )
{
    // ov_clear is due only after a successful open; the resets below are harmless on a reader that
    // is already closed.
    if (bOpen) ov_clear(&oFile);
    std::memset(&oFile, 0, sizeof(oFile));
    oSource = Source();
    pInfo = nullptr;
    pComments = nullptr;
    iMaxChannels = 0;
    bOpen = false;
}

bool OGGMemoryWrapper::Rewind( )
{
    return bOpen && ov_seekable(&oFile) && ov_pcm_seek(&oFile, 0) == 0;
}

// ---------------------------------------------------------------------------------------------
// Decoding

int32_t OGGMemoryWrapper::Read( void *pTarget, uint32_t n )
{
    if (!bOpen || pTarget == nullptr) return -1;
    // The byte count is returned as int32_t, so larger requests are cut to what it can hold.
    if (n > uint32_t(INT32_MAX)) n = uint32_t(INT32_MAX);
    uint8_t *pOut = static_cast<uint8_t *>(pTarget);
    uint32_t iWritten = 0;
    while (iWritten < n)
    {
        // Room is counted in frames of the widest link: 4096 bytes at two channels give 1024
        // frames. If the current link is mono, each pass fills at most half the room, and the read
        // ends at 4094 bytes when the last 2 cannot hold a stereo frame. A short count is thus not
        // the end of the stream; 0 is.
        const uint32_t iFit = (n - iWritten) / (iMaxChannels * 2);
        // Not one frame fits: nothing at all is an error; a filled read ends here.
        if (iFit == 0) return iWritten > 0 ? int32_t(iWritten) : -1;
        float **pPCM = nullptr;
        int iLink = 0;
        // vorbisfile may return fewer frames than asked for, hence the loop.
        const long iFrames = ov_read_float(&oFile, &pPCM, iFit < uint32_t(INT_MAX) ? int(iFit) : INT_MAX, &iLink);
        if (iFrames == 0) return int32_t(iWritten);
        if (iFrames < 0) return -1;
        // The frames may come from a link other than the one opened, so the count is taken from
        // iLink and not from pInfo.
        const vorbis_info *v = ov_info(&oFile, iLink);
        const uint32_t c = v ? uint32_t(v->channels) : 0;
        // These bounds ensure that frames * c * 2 never exceeds the room left in the target.
        if (c == 0 || c > iMaxChannels || uint32_t(iFrames) > iFit) return -1;
        ConvertFrames(pPCM, c, uint32_t(iFrames), pOut + iWritten);
        iWritten += uint32_t(iFrames) * c * 2;
    }
    return int32_t(iWritten);
}

#if defined(__SSE2__)
namespace {

// Eight samples of one channel as eight 16-bit values: NaN to 0, clamped, rounded to the nearest
// (ties to even, the processor's default), as ToPCM16 does.
__m128i EightSamples( const float *p )
{
    const __m128 fScale = _mm_set1_ps(32768.0f), fHigh = _mm_set1_ps(32767.0f), fLow = _mm_set1_ps(-32768.0f);
    __m128 a = _mm_mul_ps(_mm_loadu_ps(p), fScale);
    __m128 b = _mm_mul_ps(_mm_loadu_ps(p + 4), fScale);
    // The ordered compare yields a zero mask for NaN. Clamping must precede the conversion: a
    // float beyond the 32-bit range converts to the lowest integer, which would turn a loud
    // positive sample into -32768.
    a = _mm_max_ps(_mm_min_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), fHigh), fLow);
    b = _mm_max_ps(_mm_min_ps(_mm_and_ps(b, _mm_cmpord_ps(b, b)), fHigh), fLow);
    return _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
}

} // namespace
#endif

// The platform is little-endian: a 16-bit store there writes the low byte first.
void OGGMemoryWrapper::ConvertFrames( const float *const *pChannels, uint32_t iChannels, uint32_t iFrames, uint8_t *pOut )
{
    // Counts the frames finished by the vector loops; the scalar loop takes the rest. Of 20 stereo
    // frames, 16 go eight at a time and 4 singly; with three or more channels all go singly.
    uint32_t iDone = 0;
#if defined(__SSE2__)
    if (iChannels == 1)
        for (; iDone + 8 <= iFrames; iDone += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pOut + size_t(iDone) * 2), EightSamples(pChannels[0] + iDone));
    else if (iChannels == 2)
        for (; iDone + 8 <= iFrames; iDone += 8)
        {
            const __m128i l = EightSamples(pChannels[0] + iDone), r = EightSamples(pChannels[1] + iDone);
            // The low halves interleave to frames 0 to 3 and the high halves to frames 4 to 7, 16
            // bytes each.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pOut + size_t(iDone) * 4), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pOut + size_t(iDone) * 4 + 16), _mm_unpackhi_epi16(l, r));
        }
#endif
    const size_t iStride = size_t(iChannels) * 2;
    for (uint32_t k = 0; k < iChannels; ++k)
    {
        const float *pSource = pChannels[k];
        // The second channel of a stereo stream, after 16 finished frames, starts at byte 16 * 4 +
        // 2 = 66.
        uint8_t *pTarget = pOut + size_t(iDone) * iStride + size_t(k) * 2;
        for (uint32_t f = iDone; f < iFrames; ++f, pTarget += iStride)
        {
            const uint16_t s = uint16_t(ToPCM16(pSource[f]));
            pTarget[0] = uint8_t(s & 0xFF);
            pTarget[1] = uint8_t(s >> 8);
        }
    }
}

bool OGGMemoryWrapper::SeekToDecodedPosition( uint64_t iByte )
{
    const uint32_t c = GetChannelCount();
    if (!bOpen || c == 0 || !ov_seekable(&oFile)) return false;
    // Division rounds down to a whole frame: in stereo, byte 10 goes to frame 2, which starts at
    // byte 8.
    return ov_pcm_seek(&oFile, ogg_int64_t(iByte / c / 2)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The stream

bool OGGMemoryWrapper::IsSeekable( )
{
    return bOpen && ov_seekable(&oFile) != 0;
}

int64_t OGGMemoryWrapper::GetTotalDecodedSize( )
{
    if (!IsSeekable() || pInfo == nullptr || pInfo->channels <= 0) return -1;
    const ogg_int64_t iFrames = ov_pcm_total(&oFile, -1);
    if (iFrames < 0) return -1;
    // The count comes from the file's last granule: any 64-bit value. Past 2^63 the size saturates.
    const int64_t iFrameBytes = int64_t(pInfo->channels) * 2;
    // Dividing the limit tests for overflow without performing the multiplication that would
    // overflow.
    if (iFrames > INT64_MAX / iFrameBytes) return INT64_MAX;
    return iFrames * iFrameBytes;
}

float OGGMemoryWrapper::GetTotalTime( )
{
    if (!IsSeekable()) return 0.0f;
    const double t = ov_time_total(&oFile, -1);
    // vorbisfile reports errors as negative values, which become 0 here.
    return t > 0.0 ? float(t) : 0.0f;
}

float OGGMemoryWrapper::GetCurrentTime( )
{
    if (!IsSeekable()) return 0.0f;
    const double t = ov_time_tell(&oFile);
    return t > 0.0 ? float(t) : 0.0f;
}

int64_t OGGMemoryWrapper::GetCurrentDecodedPosition( )
{
    // Unlike the time queries, this one does not require a seekable stream.
    if (!bOpen || pInfo == nullptr || pInfo->channels <= 0) return -1;
    const ogg_int64_t iFrames = ov_pcm_tell(&oFile);
    if (iFrames < 0) return -1;
    const int64_t iFrameBytes = int64_t(pInfo->channels) * 2;
    return iFrames > INT64_MAX / iFrameBytes ? INT64_MAX : iFrames * iFrameBytes;
}

}} // namespace Corvane::EngineCore
