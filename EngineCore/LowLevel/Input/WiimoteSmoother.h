#pragma once
// Eases a value of the Wii remote towards its latest reading: every step moves the current value a
// fixed fraction of the way to the target, per axis.

#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class WiimoteSmoother
{
public:
    static constexpr float kDefaultFactor = 0.05f;

                WiimoteSmoother ( );                                // all zero, factor 0.05 per axis

    void        Feed            ( const Vector3 &vTarget, uint64_t iNowMs );    // new target, then one step
    void        Snap            ( )                                 { vCurrent = vTarget; }
    void        SetFactor       ( const Vector3 &v )                { vFactor = v; }

    const Vector3 &GetCurrent   ( ) const                           { return vCurrent; }
    const Vector3 &GetTarget    ( ) const                           { return vTarget; }
    const Vector3 &GetFactor    ( ) const                           { return vFactor; }
    uint64_t    GetLastStepTime ( ) const                           { return iLastStepMs; }

private:
    Vector3     vTarget;
    Vector3     vCurrent;
    Vector3     vFactor;
    uint64_t    iLastStepMs     = 0;
};

}} // namespace Corvane::EngineCore
