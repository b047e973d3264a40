/*
 * Computes a signal value by reducing the time to a position in the period, shaping that position,
 * then scaling and offsetting it.
 */
#include "EngineCore/LowLevel/Core/Wave.h"

#include "EngineCore/LowLevel/Core/Math.h"

namespace Corvane { namespace EngineCore {

float Wave::Evaluate( float fTime ) const
{
    // Position in the period: [0, 1) for non-negative arguments, (-1, 0] for negative ones
    const float p = Math::Mod(fFrequency * fTime + fPhase, 1.0f);
    float v;
    switch (eShapeType)
    {
    case kShapeTypeConstant:    v = 1.0f; break;
    case kShapeTypeSinus:       v = Math::Sin(6.2831855f * p); break;
    // Two straight pieces meeting at +1: p = 0.25 and p = 0.75 both give 0.
    case kShapeTypeTriangle:    v = (p < 0.5f) ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
    case kShapeTypeSquare:      v = (p < 0.5f) ? 1.0f : -1.0f; break;
    // Spans 0 to 1 rather than -1 to 1, so base 2 and amplitude 3 rise from 2 towards 5.
    case kShapeTypeSawtooth:    v = p; break;
    case kShapeTypeSawtoothInv: v = 1.0f - p; break;
    case kShapeTypeSinusNoise:
    {
        const float a = 6.2831855f * p;
        v = Math::Sin(2.0f * a) * Math::Sin(a) * Math::Sin(10.0f * a);
        break;
    }
    default:                    v = 0.0f; break;
    }
    return fAmplitude * v + fBase;
}

} } // namespace Corvane::EngineCore
