/*
 * Plays a camera from memory: Start fixes the frame size, and PollFrame then hands out queued or
 * generated frames until Stop. The scripted members steer the answers, and the counters and start
 * list record what the code under test did.
 */
#include "support/FakeCaptureSource.h"

#include <algorithm>

using namespace Corvane::EngineCore;

FakeCaptureSource::FakeCaptureSource( )
{
    CaptureSource::Install(this);
}

FakeCaptureSource::~FakeCaptureSource( )
{
    CaptureSource::Install(nullptr);
}

uint32_t FakeCaptureSource::ListDevices( std::vector<std::string> &aNames )
{
    aNames.assign(aDevices.begin(), aDevices.begin() + std::min<size_t>(aDevices.size(), kMaxDevices));
    return uint32_t(aNames.size());
}

bool FakeCaptureSource::Start( uint32_t iDevice, uint16_t w, uint16_t h, uint8_t iRate )
{
    // Recorded before the checks, so refused starts are listed too.
    aStarts.push_back({ iDevice, w, h, iRate });
    if (bFailStart || iDevice >= aDevices.size()) return false;
    bStarted = true;
    iWidth = iGivenWidth ? iGivenWidth : w;
    iHeight = iGivenHeight ? iGivenHeight : h;
    return true;
}

void FakeCaptureSource::Stop( )
{
    ++iStopCount;
    bStarted = false;
}

const uint8_t *FakeCaptureSource::PollFrame( uint32_t &iBytes )
{
    ++iPollCount;
    iBytes = 0;
    // Polls while stopped are counted but leave the queue as it is.
    if (!bStarted) return nullptr;
    if (!aQueue.empty())
    {
        // The frame moves into a member because the caller gets a bare pointer, which holds until
        // a later poll replaces the frame.
        aCurrent = std::move(aQueue.front());
        aQueue.pop_front();
    }
    else if (bNewFrameEachPoll)
        aCurrent = NumberedFrame(kBGR24, iWidth, iHeight, ++iLastNumber);
    else
        return nullptr;
    iBytes = uint32_t(aCurrent.size());
    return aCurrent.data();
}

std::vector<uint8_t> FakeCaptureSource::NumberedFrame( Format e, uint16_t w, uint16_t h, uint32_t n )
{
    std::vector<uint8_t> a;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            if (e == kBGR24)
                a.insert(a.end(), { uint8_t(n), uint8_t(x), uint8_t(y) });
            else if (e == kRGB565)
            {
                // Pixel (1, 2) of frame 3 is 4096 | 32 | 3 = 0x1023, stored as 0x23, 0x10.
                const uint32_t v = ((y & 31) << 11) | ((x & 63) << 5) | (n & 31);
                a.insert(a.end(), { uint8_t(v), uint8_t(v >> 8) });
            }
            else if ((x & 1) == 0)
                a.insert(a.end(), { uint8_t(x), uint8_t(n), uint8_t(x + 1), uint8_t(y) });
        }
    return a;
}
