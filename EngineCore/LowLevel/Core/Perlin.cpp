/*
 * Computes repeatable gradient noise and octave sums of it from static tables shared by all
 * callers. Init fills the tables with a shuffled permutation and random gradients; until it has
 * run they are zero, and so is the noise. SetUp turns each coordinate into two neighbouring
 * lattice indices and the offsets from them, the permutation picks a gradient for each corner, and
 * SCurve and Lerp blend the results. Init writes without a lock, so it has to finish before other
 * threads ask for noise.
 */
#include "EngineCore/LowLevel/Core/Perlin.h"

#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

int32_t Perlin::aP [Perlin::kEntryCount];
float   Perlin::aG1[Perlin::kEntryCount];
float   Perlin::aG2[Perlin::kEntryCount][2];
float   Perlin::aG3[Perlin::kEntryCount][3];

namespace {

// The tables come from a fixed generator of our own (the portable linear congruential generator
// with outputs 0..32767, seeded with 0), so they are the same on every platform and C library.
class TableRandom
{
public:
    int         Next            ( )                                 { iState = iState * 1103515245u + 12345u; return int((iState / 65536u) % 32768u); }
    // 8192 divides 32768, so the remainder favours no step. From state 0 the first Next gives
    // 12345 / 65536 = 0, hence a first draw of -1.
    float       Draw            ( )                                 { return float(Next() % 8192 - 4096) / 4096.0f; } // in [-1, 1)
private:
    uint32_t    iState          = 0;
};

struct Lattice
{
    int         b0, b1;
    float       r0, r1;
};

inline Lattice SetUp( float v )
{
    Lattice l;
    // The offset is a multiple of 256, so it leaves the masked index alone, and it keeps t
    // non-negative down to v = -4096, where the cast rounds down. For v = -0.25, t is 4095.75: b0
    // = 255, b1 wraps to 0, r0 = 0.75, r1 = -0.25.
    float t = v + Perlin::kOffset;
    // Outside the int range (or not a number) the coordinate is taken as the lattice point 0;
    // floats that large have no fraction anyway, and the noise is 0 at every lattice point.
    int i = 0;
    if (t > -2147483648.0f && t < 2147483648.0f) i = int(t);
    else t = 0.0f;
    l.b0 = i & Perlin::kLatticeMask;
    l.b1 = (l.b0 + 1) & Perlin::kLatticeMask;
    l.r0 = t - float(i);
    l.r1 = l.r0 - 1.0f;
    return l;
}

// Flat at 0 and 1, so neighbouring cells join without a kink; 0.25 gives 0.15625.
inline float SCurve( float r )                          { return r * r * (3.0f - 2.0f * r); }
inline float Lerp( float w, float a, float b )          { return a + w * (b - a); }

} // namespace

bool Perlin::Init( )
{
    TableRandom oRandom;
    for (uint32_t i = 0; i < kTableSize; ++i)
    {
        aP[i]  = int32_t(i);
        // The order of the draws is part of the result: moving, adding or dropping one changes
        // every later gradient and the shuffle.
        aG1[i] = oRandom.Draw();
        Vector2 v2;
        v2.x = oRandom.Draw();
        v2.y = oRandom.Draw();
        v2.Normalize();
        aG2[i][0] = v2.x;
        aG2[i][1] = v2.y;
        Vector3 v3;
        v3.x = oRandom.Draw();
        v3.y = oRandom.Draw();
        v3.z = oRandom.Draw();
        v3.Normalize();
        aG3[i][0] = v3.x;
        aG3[i][1] = v3.y;
        aG3[i][2] = v3.z;
    }
    for (uint32_t i = 0; i < kTableSize; ++i)
    {
        uint32_t j = uint32_t(oRandom.Next()) % kTableSize;
        int32_t t = aP[i];
        // Swapping keeps each index present exactly once.
        aP[i] = aP[j];
        aP[j] = t;
    }
    // Repeat the head so that lookups of index + offset need no wrap
    for (uint32_t i = 0; i < kTableSize + 2; ++i)
    {
        // Ascending order matters: the last two passes read entries 4096 and 4097, which the first
        // two have just written.
        aP [kTableSize + i]    = aP[i];
        aG1[kTableSize + i]    = aG1[i];
        aG2[kTableSize + i][0] = aG2[i][0];
        aG2[kTableSize + i][1] = aG2[i][1];
        aG3[kTableSize + i][0] = aG3[i][0];
        aG3[kTableSize + i][1] = aG3[i][1];
        aG3[kTableSize + i][2] = aG3[i][2];
    }
    return true;
}

float Perlin::Noise( float x )
{
    const Lattice lx = SetUp(x);
    const float u = lx.r0 * aG1[aP[lx.b0]];
    const float v = lx.r1 * aG1[aP[lx.b1]];
    return Lerp(SCurve(lx.r0), u, v);
}

float Perlin::Noise( float x, float y )
{
    const Lattice lx = SetUp(x);
    const Lattice ly = SetUp(y);
    const int i = aP[lx.b0];
    const int j = aP[lx.b1];
    // A permutation value plus a lattice index reaches at most 4095 + 255 = 4350, which is why the
    // tables run on past 4096.
    const int b00 = aP[i + ly.b0];
    const int b10 = aP[j + ly.b0];
    const int b01 = aP[i + ly.b1];
    const int b11 = aP[j + ly.b1];
    auto Dot = []( const float *g, float a, float b ) { return g[0] * a + g[1] * b; };
    const float sx = SCurve(lx.r0);
    const float a = Lerp(sx, Dot(aG2[b00], lx.r0, ly.r0), Dot(aG2[b10], lx.r1, ly.r0));
    const float b = Lerp(sx, Dot(aG2[b01], lx.r0, ly.r1), Dot(aG2[b11], lx.r1, ly.r1));
    return Lerp(SCurve(ly.r0), a, b);
}

float Perlin::Noise( float x, float y, float z )
{
    const Lattice lx = SetUp(x);
    const Lattice ly = SetUp(y);
    const Lattice lz = SetUp(z);
    const int i = aP[lx.b0];
    const int j = aP[lx.b1];
    const int b00 = aP[i + ly.b0];
    const int b10 = aP[j + ly.b0];
    const int b01 = aP[i + ly.b1];
    const int b11 = aP[j + ly.b1];
    auto Dot = []( const float *g, float a, float b, float c ) { return g[0] * a + g[1] * b + g[2] * c; };
    const float sx = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    // z is added to the hashed xy corner without another permutation lookup. c blends the four
    // corners at the lower z, d those at the upper.
    const float c = Lerp(sy, Lerp(sx, Dot(aG3[b00 + lz.b0], lx.r0, ly.r0, lz.r0), Dot(aG3[b10 + lz.b0], lx.r1, ly.r0, lz.r0)),
                             Lerp(sx, Dot(aG3[b01 + lz.b0], lx.r0, ly.r1, lz.r0), Dot(aG3[b11 + lz.b0], lx.r1, ly.r1, lz.r0)));
    const float d = Lerp(sy, Lerp(sx, Dot(aG3[b00 + lz.b1], lx.r0, ly.r0, lz.r1), Dot(aG3[b10 + lz.b1], lx.r1, ly.r0, lz.r1)),
                             Lerp(sx, Dot(aG3[b01 + lz.b1], lx.r0, ly.r1, lz.r1), Dot(aG3[b11 + lz.b1], lx.r1, ly.r1, lz.r1)));
    return Lerp(SCurve(lz.r0), c, d);
}

// A frequency of 0 would divide by zero and an infinite one would never halve below 1.
static bool IsUsableFrequency( float f )
{
    // NaN fails both comparisons and is refused too.
    return f > 0.0f && f <= 3.4028235e38f;
}

float Perlin::Turbulence( float x, float fFrequency )
{
    if (!IsUsableFrequency(fFrequency)) return 0.0f;
    float fSum = 0.0f;
    float f = fFrequency;
    for (;;)
    {
        fSum += Noise(x * f) / f;
        // Tested after adding, so one octave is always summed, even for a frequency below 1.
        // Frequency 5 sums 5, 2.5 and 1.25, then stops because 0.625 is below 1.
        if (!(f / 2.0f >= 1.0f)) return fSum;
        f /= 2.0f;
    }
}

float Perlin::Turbulence( float x, float y, float fFrequency )
{
    if (!IsUsableFrequency(fFrequency)) return 0.0f;
    float fSum = 0.0f;
    float f = fFrequency;
    for (;;)
    {
        fSum += Noise(x * f, y * f) / f;
        if (!(f / 2.0f >= 1.0f)) return fSum;
        f /= 2.0f;
    }
}

float Perlin::Turbulence( float x, float y, float z, float fFrequency )
{
    if (!IsUsableFrequency(fFrequency)) return 0.0f;
    float fSum = 0.0f;
    float f = fFrequency;
    for (;;)
    {
        // Dividing by f gives low octaves the most weight: frequency 4 weighs its three octaves
        // 1/4, 1/2 and 1.
        fSum += Noise(x * f, y * f, z * f) / f;
        if (!(f / 2.0f >= 1.0f)) return fSum;
        f /= 2.0f;
    }
}

} } // namespace Corvane::EngineCore
