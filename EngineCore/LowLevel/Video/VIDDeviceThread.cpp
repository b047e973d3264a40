/*
 * Runs one camera of the platform's capture source and turns its frames into pixels for the
 * caller. CaptureStart records the source once it reports a usable size; from then on the size and
 * picture queries go to that source, and a picture read polls a frame on the calling thread and
 * converts it straight into the caller's buffer. Most converters share one row walker; the camera
 * path has an SSSE3 version beside it, and YUY2 works on pixel pairs. The thread touches no frame,
 * but destruction has to wake it and wait for it.
 */
#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Platform/CaptureSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <tmmintrin.h>

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

VIDDeviceThread::VIDDeviceThread( )
{
    SetName("VIDDeviceThread");
}

VIDDeviceThread::~VIDDeviceThread( )
{
    {
        // Setting the flag under the mutex keeps it from falling between Run's test and its wait;
        // there the wake-up would be lost and the thread would sleep out its 100 ms step.
        std::lock_guard<std::mutex> l(oWaitMutex);
        bStop.store(true, std::memory_order_release);
    }
    // The loop that follows holds back the destruction of the mutex, the condition variable and
    // the flag while the thread, which uses them in Run, is still running.
    oWake.notify_all();
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t VIDDeviceThread::Run( )
{
    std::unique_lock<std::mutex> l(oWaitMutex);
    while (!bStop.load(std::memory_order_acquire)) oWake.wait_for(l, std::chrono::milliseconds(100));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The camera

bool VIDDeviceThread::CaptureStart( uint8_t iDevice, uint16_t iWidth, uint16_t iHeight, uint8_t iRate )
{
    // A second start keeps the running camera, whatever device, size or rate it asks for; new
    // settings need CaptureStop first.
    if (bStarted) return true;
    if (iDevice >= kMaxDevices)
    {
        Log::WarningF(0, "Digital video capture device %d cannot be used : only devices 0 to %u can", int(iDevice), kMaxDevices - 1);
        return false;
    }
    CaptureSource *p = CaptureSource::GetInstance();
    if (!p->Start(iDevice, iWidth, iHeight, iRate))
    {
        Log::WarningF(0, "Digital video capture device %d could not be started : %s", int(iDevice), p->GetLastError());
        return false;
    }
    const int w = p->GetWidth(), h = p->GetHeight();
    // The source already runs here but bStarted is still false, so CaptureStop would not stop it:
    // it has to be stopped on the spot. The test also keeps zero out of the divisions in the log
    // line below.
    if (w == 0 || h == 0)
    {
        p->Stop();
        Log::WarningF(0, "Digital video capture device %d could not be started : it gives empty pictures", int(iDevice));
        return false;
    }
    pSource = p;
    iStartedDevice = iDevice;
    bStarted = true;
    // Frames are 24-bit: the picture size over the pixel count gives the bits per pixel.
    const int64_t iPictureSize = int64_t(w) * h * 3;
    Log::MessageF(1, "Digital video capture device infos : %dx%d, %dbpp", w, h, int(iPictureSize / w / h * 8));
    // A failed thread start costs a warning and no more, since pictures are read on the caller's
    // thread.
    if (!Start()) Log::Warning(0, "VIDDeviceThread could not be started");
    return true;
}

void VIDDeviceThread::CaptureStop( )
{
    if (bStarted && pSource != nullptr && pSource->IsStarted()) pSource->Stop();
    pSource = nullptr;
    bStarted = false;
}

bool VIDDeviceThread::CaptureGetImageSize( uint16_t &iWidth, uint16_t &iHeight ) const
{
    iWidth = iHeight = 0;
    if (!bStarted || pSource == nullptr || !pSource->IsStarted()) return false;
    iWidth = pSource->GetWidth();
    iHeight = pSource->GetHeight();
    return true;
}

bool VIDDeviceThread::CaptureGetImageData( uint8_t *pPixels, size_t iBytes )
{
    if (pPixels == nullptr || !bStarted || pSource == nullptr || !pSource->IsStarted()) return false;
    uint32_t n = 0;
    const uint8_t *pFrame = pSource->PollFrame(n);
    if (pFrame == nullptr) return false;
    // The byte count comes from the driver: only a frame of exactly the picture's size is taken,
    // and only into a buffer that holds all of it.
    const uint64_t iPixels = uint64_t(pSource->GetWidth()) * pSource->GetHeight();
    // For 320 x 240 that is 76800 pixels: the frame must be 230400 bytes and the buffer at least
    // 307200. Any mismatch leaves pPixels untouched.
    if (iPixels == 0 || uint64_t(n) != iPixels * 3 || uint64_t(iBytes) < iPixels * 4) return false;
    RGB24ToRGB32(pFrame, n, pPixels, iBytes, bHorizontalFlip, false, pSource->GetWidth());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pixel converters

namespace {

// Whole rows of S-byte source pixels into D-byte destination pixels, by the flip rules; the pixel
// function converts one pixel. Rows are bounded by what both buffers hold.
template<size_t S, size_t D, class F>
void ConvertRows( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth, F fPixel )
{
    if (pSrc == nullptr || pDst == nullptr || iWidth == 0) return;
    const size_t iSrcRow = size_t(iWidth) * S, iDstRow = size_t(iWidth) * D;
    // With width 4, 3 to 4 bytes a pixel and 30 source bytes, 30 / 12 gives 2 rows and the last 6
    // bytes are left out; a destination of 16 bytes lowers that to 1 row.
    const size_t iRows = std::min(iSrcBytes / iSrcRow, iDstBytes / iDstRow);
    for (size_t y = 0; y < iRows; ++y)
    {
        const uint8_t *s = pSrc + y * iSrcRow;
        uint8_t *d = pDst + (bVFlip ? iRows - 1 - y : y) * iDstRow;
        if (bHFlip)
            for (size_t x = 0; x < iWidth; ++x) fPixel(s + x * S, d + (iWidth - 1 - x) * D);
        else
            for (size_t x = 0; x < iWidth; ++x) fPixel(s + x * S, d + x * D);
    }
}

inline void BGRToRGB( const uint8_t *s, uint8_t *d )      { d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; }

inline void RGB565ToRGB( const uint8_t *s, uint8_t *d )
{
    // Low byte first. The low bits of each channel stay zero instead of being filled from the high
    // ones, so 0xFFFF becomes 248, 252, 248.
    const uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8);
    d[0] = uint8_t((v >> 8) & 0xF8);
    d[1] = uint8_t((v >> 3) & 0xFC);
    d[2] = uint8_t((v << 3) & 0xFF);
}

inline uint8_t Clamp255( int32_t v )                        { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One pixel of studio-range BT.601 in 16.16 fixed point
inline void YUVToRGB( int32_t y, int32_t u, int32_t v, uint8_t *d )
{
    // With u and v at 128 the colour terms vanish: y 16 gives 0 and y 235 gives 76283 x 219 >> 16
    // = 254, while y 255 gives 278 and y 0 a negative value, which need the clamp.
    const int32_t c = 76283 * (y - 16);
    d[0] = Clamp255((c + 104595 * (v - 128)) >> 16);
    d[1] = Clamp255((c - 53280 * (v - 128) - 25624 * (u - 128)) >> 16);
    d[2] = Clamp255((c + 132251 * (u - 128)) >> 16);
}

// The camera path, 4 pixels at a time: 16 source bytes are loaded for 12 (so only while 4 more
// bytes lie in the source), shuffled into R, G, B words, and merged with the destination's fourth
// bytes. Reversed, the group lands mirrored at the other end of the row.
template<bool bReverse>
__attribute__((target("ssse3"))) void RowBGRToRGBX_SSSE3( const uint8_t *s, size_t iSrcLeft, uint8_t *d, size_t n )
{
    // An index of -128 makes the shuffle write a zero, which leaves the fourth byte free for the
    // OR below. The reversed mask also takes the last of the four pixels first.
    const __m128i oShuffle = bReverse ? _mm_setr_epi8(11, 10, 9, -128, 8, 7, 6, -128, 5, 4, 3, -128, 2, 1, 0, -128)
                                      : _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    const __m128i oKeep = _mm_set1_epi32(int32_t(0xFF000000u));
    size_t x = 0;
    // In the last row of width 8, 24 bytes are left: the group at x = 0 needs 16, the one at x = 4
    // would need 28, so the single-pixel loop does the last four.
    for (; x + 4 <= n && 3 * x + 16 <= iSrcLeft; x += 4)
    {
        uint8_t *p = bReverse ? d + (n - 4 - x) * 4 : d + x * 4;
        const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 3 * x)), oShuffle);
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_or_si128(_mm_and_si128(o, oKeep), v));
    }
    for (; x < n; ++x) BGRToRGB(s + 3 * x, d + (bReverse ? n - 1 - x : x) * 4);
}

bool HasSSSE3( )
{
    static const bool b = [] { __builtin_cpu_init(); return __builtin_cpu_supports("ssse3") != 0; }();
    return b;
}

} // namespace

void VIDDeviceThread::RGB24ToRGB32( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth )
{
    if (!HasSSSE3() || pSrc == nullptr || pDst == nullptr || iWidth == 0)
    {
        ConvertRows<3, 4>(pSrc, iSrcBytes, pDst, iDstBytes, bHFlip, bVFlip, iWidth, []( const uint8_t *s, uint8_t *d ) { BGRToRGB(s, d); });
        return;
    }
    const size_t iSrcRow = size_t(iWidth) * 3, iDstRow = size_t(iWidth) * 4;
    const size_t iRows = std::min(iSrcBytes / iSrcRow, iDstBytes / iDstRow);
    for (size_t y = 0; y < iRows; ++y)
    {
        uint8_t *d = pDst + (bVFlip ? iRows - 1 - y : y) * iDstRow;
        // The length handed over runs to the end of the whole source, not of the row, so that only
        // pixels near that end fall back to the single-pixel loop.
        if (bHFlip) RowBGRToRGBX_SSSE3<true>(pSrc + y * iSrcRow, iSrcBytes - y * iSrcRow, d, iWidth);
        else        RowBGRToRGBX_SSSE3<false>(pSrc + y * iSrcRow, iSrcBytes - y * iSrcRow, d, iWidth);
    }
}

void VIDDeviceThread::RGB24ToRGB24( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth )
{
    ConvertRows<3, 3>(pSrc, iSrcBytes, pDst, iDstBytes, bHFlip, bVFlip, iWidth, []( const uint8_t *s, uint8_t *d ) { BGRToRGB(s, d); });
}

void VIDDeviceThread::RGB16ToRGB24( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth )
{
    ConvertRows<2, 3>(pSrc, iSrcBytes, pDst, iDstBytes, bHFlip, bVFlip, iWidth, []( const uint8_t *s, uint8_t *d ) { RGB565ToRGB(s, d); });
}

void VIDDeviceThread::RGB16ToRGBA32( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth )
{
    ConvertRows<2, 4>(pSrc, iSrcBytes, pDst, iDstBytes, bHFlip, bVFlip, iWidth, []( const uint8_t *s, uint8_t *d ) { RGB565ToRGB(s, d); });
}

void VIDDeviceThread::YUY2ToRGBA32( const uint8_t *pSrc, size_t iSrcBytes, uint8_t *pDst, size_t iDstBytes, bool bHFlip, bool bVFlip, uint32_t iWidth )
{
    // Kept as the converter has always behaved: without the vertical flip it converts nothing.
    if (!bVFlip || pSrc == nullptr || pDst == nullptr || iWidth == 0) return;
    // Two pixels share 4 bytes Y0, U, Y1, V; an odd width leaves the last pixel of each row as it was.
    const size_t iSrcRow = size_t(iWidth) * 2, iDstRow = size_t(iWidth) * 4;
    const size_t iRows = std::min(iSrcBytes / iSrcRow, iDstBytes / iDstRow);
    for (size_t y = 0; y < iRows; ++y)
    {
        const uint8_t *s = pSrc + y * iSrcRow;
        uint8_t *d = pDst + (iRows - 1 - y) * iDstRow;
        for (size_t x = 0; x + 1 < iWidth; x += 2, s += 4)
        {
            // Width 4 flipped sends the pairs to 3, 2 and then 1, 0. With width 5 they go to 4, 3
            // and 2, 1, and destination column 0 is the one left as it was.
            const size_t x0 = bHFlip ? iWidth - 1 - x : x, x1 = bHFlip ? iWidth - 2 - x : x + 1;
            YUVToRGB(s[0], s[1], s[3], d + x0 * 4);
            YUVToRGB(s[2], s[1], s[3], d + x1 * 4);
        }
    }
}

}} // namespace Corvane::EngineCore
