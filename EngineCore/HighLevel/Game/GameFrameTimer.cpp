// The game's frame timer: the measured time of each frame, clamped and scaled, with a trimmed mean
// of the recent frames that can stand in for it.

#include "EngineCore/HighLevel/Game/Game.h"

#include <cfloat>
#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

void Game::SetMinFrameTime( float f )           { fMinFrameTime = f > 0.0001f ? f : 0.0001f; }
void Game::SetMaxFrameTime( float f )           { fMaxFrameTime = f < 1.0f ? f : 1.0f; }
void Game::SetTotalFrameTime( float f )         { fTotalFrameTime = f > 0.0f ? f : 0.0f; }
void Game::SetFrameTimeFactor( float f )        { fFrameTimeFactor = f > 0.0f ? f : 0.0f; }

void Game::SetUseAverageFrameTime( bool b )
{
    iFlags = uint8_t(b ? (iFlags | kFlagUseAverageFrameTime) : (iFlags & ~kFlagUseAverageFrameTime));
}

void Game::ResetAverageFrameTimeSampleQueue( uint32_t n )
{
    n = n < 3 ? 3 : (n > 64 ? 64 : n);
    oFrameTimeSamples.Empty();
    if (oFrameTimeSamples.GetSize() != n) oFrameTimeSamples.Create(n);
}

void Game::UpdateFrameTimer( )
{
    oFrameTimer.Update();
    fLastFrameTime = fFrameTimeFactor * oFrameTimer.GetElapsed();
    if (fMinFrameTime > fLastFrameTime)
    {
        // The sleep is not measured: the clamped value below stands for it. At most a second a
        // frame, so that a script's huge minimum cannot stall the player.
        const float fSleep = (fMinFrameTime - fLastFrameTime) * 1000.0f;
        const uint32_t iMilliseconds = uint32_t(fSleep < 1000.0f ? fSleep : 1000.0f);
        if (iMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
    }
    fLastFrameTime = fLastFrameTime < fMaxFrameTime ? fLastFrameTime : fMaxFrameTime;
    fLastFrameTime = fMinFrameTime > fLastFrameTime ? fMinFrameTime : fLastFrameTime;
    fTotalFrameTime += fLastFrameTime;
    oFrameTimer.Reset();

    fAverageFrameTime = fLastFrameTime;
    if (oFrameTimeSamples.GetSize() != 0)
    {
        if (oFrameTimeSamples.IsFull()) oFrameTimeSamples.PopFirst();
        oFrameTimeSamples.PushBack(fLastFrameTime);
        // The smallest and the largest sample are left out; a sample of 0 is never the largest.
        const uint32_t n = oFrameTimeSamples.GetCount();
        uint32_t iMin = 0, iMax = n;
        float fMin = FLT_MAX, fMax = FLT_MIN;
        for (uint32_t i = 0; i < n; ++i)
        {
            const float f = *oFrameTimeSamples.GetAt(i);
            if (f < fMin) { fMin = f; iMin = i; }
            if (f > fMax) { fMax = f; iMax = i; }
        }
        float fSum = 0.0f;
        uint32_t nKept = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (i == iMin || i == iMax) continue;
            fSum += *oFrameTimeSamples.GetAt(i);
            ++nKept;
        }
        if (nKept) fAverageFrameTime = fSum / float(nKept);
    }
    if (iFlags & kFlagUseAverageFrameTime) fLastFrameTime = fAverageFrameTime;
}

}} // namespace Corvane::EngineCore
