// Camera frames driven by hostile bytes: the six pixel converters with a row width, flips and a
// destination size from the input, and the frame read of the capture thread with a picture size
// from the input and the rest as the frame a driver delivered. Buffers have their exact sizes;
// nothing past the rows that both buffers hold may change, and a frame is taken only when its byte
// count is the picture's and the destination holds it whole.
//
// Input: op (bits 0-2 converter 0-5, or 6-7 the frame read; bit 3 horizontal flip; bit 4 vertical
// flip), width (16 bits), height (16 bits), destination bytes (16 bits), then the source bytes.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Video/VIDDeviceThread.h"
#include "../tests/support/FakeCaptureSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

using Converter = void (*)( const uint8_t *, size_t, uint8_t *, size_t, bool, bool, uint32_t );

struct Kind { Converter f; size_t iSrcPixel, iDstPixel; };
const Kind aKinds[] = {
    { VIDDeviceThread::RGB24ToRGB32,  3, 4 },
    { VIDDeviceThread::RGB24ToRGB24,  3, 3 },
    { VIDDeviceThread::RGB16ToRGB24,  2, 3 },
    { VIDDeviceThread::RGB16ToRGBA32, 2, 4 },
    { VIDDeviceThread::YUY2ToRGBA32,  2, 4 },
    { VIDDeviceThread::YUY2ToRGB24,   2, 3 },
};

constexpr uint8_t kUntouched = 0xA5;

void ReadFrame( uint16_t w, uint16_t h, bool bHFlip, const std::vector<uint8_t> &aFrame, size_t iDstBytes )
{
    static bool bQuiet = (Log::Enable(false), true);
    (void)bQuiet;
    FakeCaptureSource cam;
    cam.aDevices = { "Fuzz" };
    cam.iGivenWidth = std::max<uint16_t>(w, 1);
    cam.iGivenHeight = std::max<uint16_t>(h, 1);
    cam.bNewFrameEachPoll = false;
    cam.QueueFrame(aFrame);
    VIDDeviceThread t;
    t.CaptureEnableHorizontalFlip(bHFlip);
    if (!t.CaptureStart(0, w, h, 15)) std::abort();
    std::unique_ptr<uint8_t[]> dst(new uint8_t[std::max<size_t>(iDstBytes, 1)]);
    std::fill(dst.get(), dst.get() + iDstBytes, kUntouched);
    const uint64_t iPixels = uint64_t(cam.iGivenWidth) * cam.iGivenHeight;
    const bool bRead = t.CaptureGetImageData(dst.get(), iDstBytes);
    if (bRead != (aFrame.size() == iPixels * 3 && iDstBytes >= iPixels * 4)) std::abort();
    for (size_t i = bRead ? size_t(iPixels * 4) : 0; i < iDstBytes; ++i)
        if (dst[i] != kUntouched) std::abort();
    t.CaptureStop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 7) return 0;
    const uint8_t iOp = pData[0];
    const uint16_t w = uint16_t(pData[1] | (pData[2] << 8));
    const uint16_t h = uint16_t(pData[3] | (pData[4] << 8));
    const size_t iDstBytes = size_t(pData[5] | (pData[6] << 8));
    const bool bHFlip = (iOp & 8) != 0, bVFlip = (iOp & 16) != 0;
    const std::vector<uint8_t> aSource(pData + 7, pData + iSize);

    if ((iOp & 7) >= 6)
    {
        // Pictures up to 64 x 64 keep each run short.
        ReadFrame(uint16_t(w & 63), uint16_t(h & 63), bHFlip, aSource, iDstBytes);
        return 0;
    }

    const Kind &k = aKinds[iOp & 7];
    std::unique_ptr<uint8_t[]> src(new uint8_t[std::max<size_t>(aSource.size(), 1)]);
    std::copy(aSource.begin(), aSource.end(), src.get());
    std::unique_ptr<uint8_t[]> dst(new uint8_t[std::max<size_t>(iDstBytes, 1)]);
    std::fill(dst.get(), dst.get() + iDstBytes, kUntouched);
    k.f(src.get(), aSource.size(), dst.get(), iDstBytes, bHFlip, bVFlip, w);

    // Whole rows that both buffers hold may be written, nothing after them.
    const size_t iRows = w == 0 ? 0 : std::min(aSource.size() / (size_t(w) * k.iSrcPixel), iDstBytes / (size_t(w) * k.iDstPixel));
    for (size_t i = iRows * w * k.iDstPixel; i < iDstBytes; ++i)
        if (dst[i] != kUntouched) std::abort();
    return 0;
}
