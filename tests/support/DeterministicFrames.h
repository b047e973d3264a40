#pragma once
// Golden scenes draw the same pixels on every run. For the scope of this object every timer of the
// process reads one fixed instant, so that the device's animation time and the kernel's main timer
// (both made after it) stand at 0 from frame to frame, and Math::Rand and its Gaussian twin start
// from seed 1. Make it before the kernel or device that draws the scene; Restart before drawing the
// scene again from scratch.
//
//   DeterministicFrames oFixed;            // a fixture member, before the kernel starts in SetUp

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Timer.h"

class DeterministicFrames
{
public:
    DeterministicFrames( )                                          { Restart(); }
    void Restart( )
    {
        Corvane::EngineCore::Timer::PinClock(true);
        Corvane::EngineCore::Math::SetRandomSeed(1);
        Corvane::EngineCore::Math::SetGaussianRandomSeed(1);
    }
    ~DeterministicFrames( )                                         { Corvane::EngineCore::Timer::PinClock(false); }
    DeterministicFrames( const DeterministicFrames & ) = delete;
    DeterministicFrames &operator=( const DeterministicFrames & ) = delete;
};
