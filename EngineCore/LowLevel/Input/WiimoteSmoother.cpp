/*
 * Easing advances one step per feed, however much time has passed.
 */
#include "EngineCore/LowLevel/Input/WiimoteSmoother.h"

namespace Corvane { namespace EngineCore {

WiimoteSmoother::WiimoteSmoother( )
    : vTarget(0.0f), vCurrent(0.0f), vFactor(kDefaultFactor)
{
}

void WiimoteSmoother::Feed( const Vector3 &v, uint64_t iNowMs )
{
    vTarget = v;
    // With factor 0.05, a target held at 1 takes 0 to 0.05, then 0.0975.
    vCurrent += (vTarget - vCurrent) * vFactor;
    iLastStepMs = iNowMs;
}

}} // namespace Corvane::EngineCore
