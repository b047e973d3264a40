#include "EngineCore/HighLevel/Hud/HUDTimer.h"

namespace Corvane { namespace EngineCore {

void HUDTimer::Start( )
{
    // Start after Pause resumes the period; on a running or stopped timer it starts a fresh one.
    if (!IsPaused()) fElapsed = 0.0f;
    iFlags = (iFlags & ~kFlagPaused) | kFlagRunning;
}

bool HUDTimer::RunOneFrame( float fElapsedTime )
{
    if (!IsRunning()) return false;
    fElapsed += fElapsedTime;
    // One tick at most per step: the time beyond the tick time is dropped, not carried over.
    if (!(fElapsed >= fTickTime)) return false;
    fElapsed = 0.0f;
    return true;
}

}} // namespace Corvane::EngineCore
