#pragma once
// Classic gradient noise in one, two and three dimensions over fixed tables built once at start-up
// (lattice cells 0 to 255, so the noise repeats every 256 units), and signed turbulence sums of it.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Perlin
{
public:
    static constexpr uint32_t kTableSize  = 4096;                   // B
    static constexpr uint32_t kEntryCount = 2 * kTableSize + 2;
    static constexpr int      kLatticeMask = 255;
    static constexpr float    kOffset     = 4096.0f;                // N

    Perlin             &operator=       ( const Perlin & )          { return *this; }   // no instance state

    // Tables (Init must run before any noise call; it always gives the same tables)
    static bool         Init            ( );

    // Noise: 0 at every lattice point
    static float        Noise           ( float x );
    static float        Noise           ( float x, float y );
    static float        Noise           ( float x, float y, float z );

    // Octaves from the given frequency down to the last one not below 1, summed with their sign;
    // a frequency that is not positive and finite gives 0
    static float        Turbulence      ( float x, float fFrequency );
    static float        Turbulence      ( float x, float y, float fFrequency );
    static float        Turbulence      ( float x, float y, float z, float fFrequency );

private:
    static int32_t      aP [kEntryCount];
    static float        aG1[kEntryCount];
    static float        aG2[kEntryCount][2];
    static float        aG3[kEntryCount][3];
};

} } // namespace Corvane::EngineCore
