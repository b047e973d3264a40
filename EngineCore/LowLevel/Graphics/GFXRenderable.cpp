#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Timer.h"

namespace Corvane { namespace EngineCore {

namespace {

// The main timer advances once per frame, so everything drawn in one frame gets the same time.
float CurrentTime( )
{
    const Timer *pTimer = Kernel::GetInstance()->GetMainTimer();
    return pTimer ? pTimer->GetElapsed() : 0.0f;
}

} // namespace

GFXRenderable::GFXRenderable( )
    : fLastRenderingTime(CurrentTime())
{
}

void GFXRenderable::UpdateRenderingTime( )
{
    fLastRenderingTime = CurrentTime();
}

float GFXRenderable::GetLastRenderingTimeDelta( ) const
{
    return CurrentTime() - fLastRenderingTime;
}

} } // namespace Corvane::EngineCore
