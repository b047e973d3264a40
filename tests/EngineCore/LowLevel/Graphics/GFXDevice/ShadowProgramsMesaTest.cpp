#include "support/ArbProgramHarness.h"
#include "support/TestNeeds.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Feeds the overlays: every map coordinate = local 0, eye position (0, 0, -(l1.x + l1.y u)) with u
// the quad's texcoord x (columns 0 to 3 at u = 1/8, 3/8, 5/8, 7/8), normal = local 2, no fog
const char kOverlayFeed[] = R"(!!ARBvp1.0
ATTRIB aTexCoord0 = vertex.texcoord[0];
PARAM p0 = program.local[0];
PARAM p1 = program.local[1];
PARAM p2 = program.local[2];
PARAM zero = { 0.0, 0.0, 0.0, 1.0 };
TEMP r;
MOV result.position, vertex.position;
MOV result.texcoord[0], p0;
MOV result.texcoord[1], p0;
MOV result.texcoord[2], p0;
MOV result.texcoord[3], p0;
MOV result.texcoord[4], p2;
MOV r, zero;
MAD r.z, aTexCoord0.x, -p1.y, -p1.x;
MOV result.texcoord[7], r;
MOV result.fogcoord.x, zero.x;
END)";

using Pixel = std::array<int, 4>;
const Pixel kShadow = { 64, 128, 191, 255 };    // c0
const Pixel kWhite0 = { 255, 255, 255, 0 };     // outside the shadow
const Pixel kKilled = { 0, 0, 0, 0 };           // the clear colour: discarded
const std::array<float, 4> kC0 = { 0.25f, 0.5f, 0.75f, 1.0f };
const float kFar = 1e30f;

std::vector<uint8_t> Solid( uint8_t r, uint8_t g, uint8_t b, uint8_t a )
{
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < 16; ++i) v.insert(v.end(), { r, g, b, a });
    return v;
}

// A 4 x 4 map of one stored depth: 0 lies in front of every receiver (shadowed), 255 behind (lit)
ArbProgramHarness::Texture Map( uint32_t iUnit, bool bShadowed )
{
    return { iUnit, 4, 4, Solid(bShadowed ? 0 : 255, 0, 0, 255), true, ArbProgramHarness::k2D, 1, true };
}

// Constants of one overlay family as the shadow draw writes them (fade off unless given)
enum Family { kOneMap, kSpot, kCascades, kFiltered4, kFiltered8, kOneFiltered4, kOneFiltered8 };
std::vector<ArbProgramHarness::Local> Constants( Family e, std::array<float, 4> vSplits, float fFade, float k, std::array<float, 4> vLight )
{
    const float t = 0.25f;
    std::vector<ArbProgramHarness::Local> a = { { 0, kC0 } };
    const std::array<float, 4> vFade = { fFade, k, 0, 0 };
    switch (e)
    {
        case kOneMap:   a.insert(a.end(), { { 1, vFade }, { 2, { 1, 0.001f, 0.1f, -0.5f } }, { 3, vLight } }); break;
        case kSpot:     a.insert(a.end(), { { 1, vFade }, { 2, { 0, 0, 0, 100 } }, { 3, { 1, 0.00005f, 0.1f, -0.5f } } }); break;
        case kCascades: a.insert(a.end(), { { 1, vSplits }, { 2, vFade }, { 3, { 1, 0, 0.1f, -0.5f } }, { 4, vLight } }); break;
        case kFiltered4: case kFiltered8:
            a.insert(a.end(), { { 1, vSplits }, { 2, vFade }, { 3, { t, 2, -1, 0.25f } }, { 4, { 1, 1, 0, 0 } }, { 5, { -1, 1, 0, 0 } } });
            if (e == kFiltered8) a.insert(a.end(), { { 6, { 2, 0, 0, 0 } }, { 7, { 0, 2, 0, 0 } }, { 8, vLight } });
            else a.push_back({ 6, vLight });
            break;
        case kOneFiltered4: case kOneFiltered8:
            a.insert(a.end(), { { 1, vFade }, { 2, { t, 2, -1, 0.25f } }, { 3, { 1, 1, 0, 0 } }, { 4, { -1, 1, 0, 0 } } });
            if (e == kOneFiltered8) a.insert(a.end(), { { 5, { 2, 0, 0, 0 } }, { 6, { 0, 2, 0, 0 } }, { 7, vLight } });
            else a.push_back({ 5, vLight });
            break;
    }
    return a;
}

class ShadowProgramsMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        GFXDevice::Caps &k = d->MutableCaps();
        k.bRectangleTextures = true;
        k.iMaxFragmentProgramAluInstructions = 1024;
        k.iMaxFragmentProgramTexInstructions = 64;
        k.iVersion = 20;
    }
    // The four columns of a draw (every row alike)
    std::array<Pixel, 4> Draw( ArbProgramHarness *h, uint32_t iProgram, const std::vector<ArbProgramHarness::Local> &aLocals,
                               const std::vector<ArbProgramHarness::Texture> &aMaps, std::array<float, 4> vCoord, float fDepth0,
                               float fDepthStep, std::array<float, 4> vNormal = { 0, 0, 1, 0 } )
    {
        ArbProgramHarness::DrawInput o;
        o.aCornerTexCoords[0] = { 0, 0, 0, 1 };
        o.aCornerTexCoords[1] = { 1, 0, 0, 1 };
        o.aCornerTexCoords[2] = { 1, 1, 0, 1 };
        o.aCornerTexCoords[3] = { 0, 1, 0, 1 };
        o.pVertexProgram = kOverlayFeed;
        o.pFragmentProgram = d->GenSpecialFragmentProgramString_ARBFP(iProgram);
        o.aVertexLocals = { { 0, vCoord }, { 1, { fDepth0, fDepthStep, 0, 0 } }, { 2, vNormal } };
        o.aFragmentLocals = aLocals;
        o.aTextures = aMaps;
        const std::vector<uint8_t> a = h->Draw(o);
        std::array<Pixel, 4> r = { };
        EXPECT_EQ(a.size(), 64u) << iProgram;
        if (a.size() != 64u) return r;
        for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t c = 0; c < 4; ++c)
        {
            if (i < 4) r[i][c] = a[4 * i + c];
            else EXPECT_EQ(a[4 * i + c], a[4 * (i % 4) + c]) << iProgram << " pixel " << i;
        }
        return r;
    }
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

void ExpectPixel( const Pixel &a, const Pixel &e, const std::string &sWhat )
{
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], e[k], 2) << sWhat << " channel " << k;
}

} // namespace

// One map: the stored depth in front of the receiver gives c0, behind it white with alpha 0, or a
// discarded pixel for the overlays that discard
TEST_F(ShadowProgramsMesa, OneMapShadowsInFrontAndDiscardsWhereItShould)
{
    VELMO_MESA_HARNESS(h)
    const struct { uint32_t iProgram; Family e; bool bDiscards; } kCases[] =
    {
        { 13, kOneMap, true }, { 24, kOneMap, true }, { 81, kOneMap, true }, { 82, kOneMap, true }, { 14, kSpot, true }, { 25, kSpot, true },
        { 47, kOneFiltered4, false }, { 49, kOneFiltered4, false }, { 83, kOneFiltered4, false }, { 85, kOneFiltered4, false },
        { 48, kOneFiltered8, false }, { 50, kOneFiltered8, false }, { 84, kOneFiltered8, false }, { 86, kOneFiltered8, false },
    };
    for (const auto &c : kCases)
    for (bool bShadowed : { true, false })
    {
        const auto a = Draw(h, c.iProgram, Constants(c.e, { }, kFar, 0.001f, { 0, 0, 1, 0 }), { Map(0, bShadowed) }, { 0.5f, 0.5f, 0.5f, 1 }, 1, 1);
        const Pixel e = bShadowed ? kShadow : c.bDiscards ? kKilled : kWhite0;
        for (int i = 0; i < 4; ++i) ExpectPixel(a[i], e, std::to_string(c.iProgram) + (bShadowed ? " shadowed" : " lit"));
    }
    // The spot light counts nothing behind its plane (w below c3.y)
    const auto a = Draw(h, 14, Constants(kSpot, { }, kFar, 0.001f, { }), { Map(0, true) }, { 0.5f, 0.5f, 0.5f, 0 }, 1, 1);
    ExpectPixel(a[0], kKilled, "spot behind the light");
}

TEST_F(ShadowProgramsMesa, LambertTermWeighsTheLitOverlays)
{
    VELMO_MESA_HARNESS(h)
    // Light at 0.8 to the normal: s = 0.8, colour = 0.8 c0 + 0.2 white, alpha 0.8
    const Pixel e = { int(std::lround(255 * (0.8 * 0.25 + 0.2))), int(std::lround(255 * (0.8 * 0.5 + 0.2))),
                      int(std::lround(255 * (0.8 * 0.75 + 0.2))), int(std::lround(255 * 0.8)) };
    const struct { uint32_t iProgram; Family e; } kCases[] = { { 24, kOneMap }, { 82, kOneMap }, { 26, kCascades }, { 33, kFiltered4 },
                                                               { 34, kFiltered8 }, { 49, kOneFiltered4 }, { 86, kOneFiltered8 } };
    for (const auto &c : kCases)
    {
        const auto a = Draw(h, c.iProgram, Constants(c.e, { kFar, kFar, kFar, kFar }, kFar, 0.001f, { 0, 0.6f, 0.8f, 0 }),
                            { Map(0, true), Map(1, true), Map(2, true), Map(3, true) }, { 0.5f, 0.5f, 0.5f, 1 }, 1, 1, { 0, 0, 2, 0 });
        ExpectPixel(a[0], e, std::to_string(c.iProgram));
    }
}

// Fade from full at the start distance to none at its end: eye depths 1.25, 3.75, 6.25, 8.75
// against a start of 1.25 and a length of 5
TEST_F(ShadowProgramsMesa, FadeEndsAtItsEndDistance)
{
    VELMO_MESA_HARNESS(h)
    const auto Mix = []( float f ) { return Pixel{ int(std::lround(255 * (f * 0.25f + 1 - f))), int(std::lround(255 * (f * 0.5f + 1 - f))),
                                                   int(std::lround(255 * (f * 0.75f + 1 - f))), int(std::lround(255 * f)) }; };
    const struct { uint32_t iProgram; Family e; } kCases[] = { { 13, kOneMap }, { 15, kCascades }, { 22, kFiltered4 }, { 47, kOneFiltered4 } };
    for (const auto &c : kCases)
    {
        const auto a = Draw(h, c.iProgram, Constants(c.e, { kFar, kFar, kFar, kFar }, 1.25f, 0.2f, { }),
                            { Map(0, true), Map(1, true), Map(2, true), Map(3, true) }, { 0.5f, 0.5f, 0.5f, 1 }, 0, 10);
        const std::string s = std::to_string(c.iProgram);
        ExpectPixel(a[0], kShadow, s + " before the start");
        ExpectPixel(a[1], Mix(0.5f), s + " half way");
        ExpectPixel(a[2], kWhite0, s + " at the end");
        ExpectPixel(a[3], kWhite0, s + " beyond the end");
    }
}

// Eye depths 1.25, 3.75, 6.25, 8.75 against splits 2.5, 5, 7.5, 10: each column reads the map of
// its band; beyond the last band nothing is shadowed
TEST_F(ShadowProgramsMesa, CascadesReadTheMapOfTheirBand)
{
    VELMO_MESA_HARNESS(h)
    const std::array<float, 4> vSplits = { 2.5f, 5, 7.5f, 10 };
    const struct { uint32_t iProgram; Family e; uint32_t iMaps; std::array<bool, 4> aShadowed; std::array<char, 4> aExpected; } kCases[] =
    {
        // S shadow, L lit and discarded, W white with alpha 0
        { 15, kCascades, 2, { false, true }, { 'L', 'S', 'S', 'S' } },
        { 15, kCascades, 2, { true, false }, { 'S', 'L', 'L', 'L' } },
        { 18, kCascades, 3, { true, false, true }, { 'S', 'L', 'S', 'L' } },
        { 18, kCascades, 3, { false, true, false }, { 'L', 'S', 'L', 'L' } },
        { 21, kCascades, 4, { true, false, true, false }, { 'S', 'L', 'S', 'L' } },
        { 21, kCascades, 4, { false, true, false, true }, { 'L', 'S', 'L', 'S' } },
        { 22, kFiltered4, 4, { true, false, true, false }, { 'S', 'W', 'S', 'W' } },
        { 22, kFiltered4, 4, { false, true, false, true }, { 'W', 'S', 'W', 'S' } },
        { 23, kFiltered8, 4, { false, true, true, false }, { 'W', 'S', 'S', 'W' } },
    };
    for (const auto &c : kCases)
    {
        std::vector<ArbProgramHarness::Texture> aMaps;
        for (uint32_t k = 0; k < c.iMaps; ++k) aMaps.push_back(Map(k, c.aShadowed[k]));
        const auto a = Draw(h, c.iProgram, Constants(c.e, vSplits, kFar, 0.001f, { }), aMaps, { 0.5f, 0.5f, 0.5f, 1 }, 0, 10);
        for (int i = 0; i < 4; ++i)
            ExpectPixel(a[i], c.aExpected[i] == 'S' ? kShadow : c.aExpected[i] == 'L' ? kKilled : kWhite0,
                        std::to_string(c.iProgram) + " column " + std::to_string(i));
    }
    // Four filtered maps beyond the last split: white with alpha 0
    const auto a = Draw(h, 22, Constants(kFiltered4, { 1, 1, 1, 1 }, kFar, 0.001f, { }), { Map(0, true), Map(1, true), Map(2, true), Map(3, true) },
                        { 0.5f, 0.5f, 0.5f, 1 }, 0, 10);
    ExpectPixel(a[3], kWhite0, "22 outside every band");
}

// The filter averages its taps: a map shadowed on its left half gives half a shadow at its middle
TEST_F(ShadowProgramsMesa, FilterAveragesItsTaps)
{
    VELMO_MESA_HARNESS(h)
    std::vector<uint8_t> aHalf;
    for (uint32_t y = 0; y < 4; ++y) for (uint32_t x = 0; x < 4; ++x) aHalf.insert(aHalf.end(), { uint8_t(x < 2 ? 0 : 255), 0, 0, 255 });
    const ArbProgramHarness::Texture oHalf { 0, 4, 4, aHalf, true, ArbProgramHarness::k2D, 1, true };
    // Taps at x +- 0.25 around the middle: (a, a), (-a, -a), (-a, a), (a, -a) -> two of four in shadow
    const auto a = Draw(h, 83, Constants(kOneFiltered4, { }, kFar, 0.001f, { }), { oHalf }, { 0.5f, 0.5f, 0.5f, 1 }, 1, 1);
    ExpectPixel(a[0], { int(std::lround(255 * 0.625)), int(std::lround(255 * 0.75)), int(std::lround(255 * 0.875)), 128 }, "83 at the edge");
}

// Ambient occlusion of a flat depth image facing the camera is none; turned away every sample
// whose kernel vector leaves the surface is occluded
TEST_F(ShadowProgramsMesa, OcclusionOfAFlatImage)
{
    VELMO_MESA_HARNESS(h)
    const float *pKernel = d->GetHemisphereKernel();
    const float a = 0.5f, fRadius = 0.1f, fBias = 0.01f;
    for (uint32_t iProgram : { 36u, 0x10049u, 0x1004au, 0x1004bu })
    for (bool bFacing : { true, false })
    {
        const uint32_t n = iProgram == 36 ? 8 : 16 + 8 * (iProgram - 0x10049);
        ArbProgramHarness::DrawInput o;
        o.aCornerTexCoords[0] = { 0, 0, 0, 1 };
        o.aCornerTexCoords[1] = { 1, 0, 0, 1 };
        o.aCornerTexCoords[2] = { 1, 1, 0, 1 };
        o.aCornerTexCoords[3] = { 0, 1, 0, 1 };
        o.pVertexProgram = d->GenSpecialVertexProgramString_ARBVP(55);
        o.pFragmentProgram = d->GenSpecialFragmentProgramString_ARBFP(iProgram);
        ASSERT_TRUE(o.pFragmentProgram && *o.pFragmentProgram) << iProgram;
        // View rays (a (2u - 1), a (2v - 1), -1); packed distance 128/255 of a far distance of 1
        o.aVertexLocals = { { 0, { 2, -1, 1, 0 } }, { 1, { 4, 4, 1, 1 } }, { 2, { 1, 1, 1, 1 } }, { 3, { a, 0, 0, 0 } }, { 4, { 0, a, 0, 0 } },
                            { 5, { 0, 0, -1, 0 } }, { 6, { 0, 0, 0, 1 } }, { 7, { 4, 4, 1, 1 } } };
        o.aFragmentLocals = { { 0, { 4, 4, 0, fRadius } }, { 1, { 1, 1 / fRadius, 0.5f, 1.0f / float(n) } }, { 2, { 1, fBias, 2, 0 } },
                              { 3, { 1 / a, 0, 0, 0 } }, { 4, { 0, 1 / a, 0, 0 } }, { 5, { 0, 0, -1, 0 } }, { 6, { 100, 0.1f, 0, 0 } },
                              { 7, { 1, 1 / 255.0f, 1 / 65025.0f, 1 / 16581375.0f } }, { 8, { 0.25f, 0.5f, 0.75f, 0 } } };
        uint32_t iOccluded = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            o.aFragmentLocals.push_back({ 9 + i, { pKernel[4 * i], pKernel[4 * i + 1], pKernel[4 * i + 2], 0 } });
            iOccluded += pKernel[4 * i + 2] * fRadius > fBias;
        }
        o.aTextures = { { 0, 4, 4, Solid(128, 0, 0, 0), true, ArbProgramHarness::kRectangle },
                        { 1, 4, 4, Solid(128, 128, bFacing ? 255 : 0, 255), true, ArbProgramHarness::kRectangle },
                        { 2, 4, 4, Solid(255, 128, 128, 255), true, ArbProgramHarness::k2D } };
        const std::vector<uint8_t> p = h->Draw(o);
        ASSERT_EQ(p.size(), 64u) << iProgram;
        const float f = bFacing ? 0.0f : float(iOccluded) / float(n);
        ASSERT_TRUE(bFacing || iOccluded > n / 2) << "the kernel points out of its surface";
        const Pixel e = { int(std::lround(255 * (f * 0.25f + 1 - f))), int(std::lround(255 * (f * 0.5f + 1 - f))),
                          int(std::lround(255 * (f * 0.75f + 1 - f))), 255 };
        for (uint32_t i = 0; i < 16; ++i)
            ExpectPixel({ p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3] }, e,
                        std::to_string(iProgram) + (bFacing ? " facing" : " turned away") + " pixel " + std::to_string(i));
    }
}

// Last in this program: this Mesa build crashes now and then in a draw that follows loading these
// texts into the harness's reused program objects
TEST_F(ShadowProgramsMesa, EveryTextLoadsUnderNativeLimits)
{
    VELMO_MESA_HARNESS(h)
    d->MutableCaps().iMaxFragmentProgramAluInstructions = 128;
    d->MutableCaps().iMaxFragmentProgramTexInstructions = 35;
    d->MutableCaps().iVersion = 14;
    uint32_t iLoaded = 0;
    for (uint32_t iId : { 13u, 14u, 15u, 18u, 21u, 22u, 23u, 24u, 25u, 26u, 29u, 32u, 33u, 34u, 47u, 48u, 49u, 50u, 81u, 82u, 83u, 84u,
                          85u, 86u, 36u, 0x10049u, 0x1004au, 0x1004bu })
    {
        const char *p = d->GenSpecialFragmentProgramString_ARBFP(iId);
        ASSERT_TRUE(p && *p) << std::hex << iId;
        const ArbProgramHarness::LoadResult r = h->Load(ArbProgramHarness::kFragment, p);
        EXPECT_EQ(r.iErrorPosition, -1) << std::hex << iId << ": " << r.sError << "\n" << p;
        EXPECT_TRUE(r.bUnderNativeLimits) << std::hex << iId;
        ++iLoaded;
    }
    EXPECT_EQ(iLoaded, 28u);
}
