/*
 * Loads the special vertex and fragment programs into Mesa through a harness and checks what they
 * really compute. The first two tests look at loading and at the slots that pass between paired
 * stages. The others draw a textured quad into 16 pixels, read back 64 bytes and compare them with
 * the same formula worked out on the CPU, or with the output of a sibling program. The texts come
 * from a device whose capability record is filled in SetUp, before any text is requested. Small
 * tolerances absorb the rounding to 8 bits per channel.
 */
#include "support/ArbProgramHarness.h"
#include "support/TestNeeds.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class SpecialProgramsMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        GFXDevice::Caps &k = d->MutableCaps();
        k.bRectangleTextures = k.bVolumeTextures = true;
        k.iMaxFragmentProgramAluInstructions = 128;
        // Enough for identifier 36, which needs 11, but not for 0x10049 to 0x1004b, which need 19
        // or more and so answer null in this fixture.
        k.iMaxFragmentProgramTexInstructions = 16;
        k.iVersion = 14;
    }
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
    const char *Vertex  ( uint32_t i ) { return d->GenSpecialVertexProgramString_ARBVP(i); }
    const char *Fragment( uint32_t i ) { return d->GenSpecialFragmentProgramString_ARBFP(i); }
};

// Interface slots named in a text: "texcoord[N]" after the given prefix, plus "color" and "fogcoord"
std::set<std::string> Slots( const std::string &s, const char *pPrefix )
{
    // The prefix is cut off, so "result.texcoord[0]" and "fragment.texcoord[0]" give the same
    // entry and the sets of two stages can be compared. Names of other kinds, such as a position,
    // are passed over.
    std::set<std::string> o;
    const std::string sPrefix = pPrefix;
    for (size_t i = s.find(sPrefix); i != std::string::npos; i = s.find(sPrefix, i + 1))
    {
        // 12 characters hold "texcoord[" with up to two digits and the closing bracket.
        const std::string sRest = s.substr(i + sPrefix.size(), 12);
        if (sRest.rfind("texcoord[", 0) == 0) o.insert(sRest.substr(0, sRest.find(']') + 1));
        else if (sRest.rfind("color", 0) == 0) o.insert("color");
        else if (sRest.rfind("fogcoord", 0) == 0) o.insert("fogcoord");
    }
    return o;
}

std::vector<uint8_t> Solid( uint32_t n, uint8_t r, uint8_t g, uint8_t b, uint8_t a )
{
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < n; ++i) v.insert(v.end(), { r, g, b, a });
    return v;
}

// 4 x 4 texels, each distinct
std::vector<uint8_t> Pattern( uint32_t iSeed )
{
    // Seeds up to 15 keep red within a byte: texel 15 with seed 11 gives 16 * 15 + 11 = 251. Red
    // climbs by 16 per texel, so a lookup that lands on the wrong texel shows up in the result.
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < 16; ++i)
        v.insert(v.end(), { uint8_t(16 * i + iSeed), uint8_t(255 - 13 * i - iSeed), uint8_t((77 * i + 31 * iSeed) & 255), uint8_t(40 + 12 * i) });
    return v;
}

// The coordinates run from 0 to 1. Across 4 pixels the centres fall at 0.125, 0.375, 0.625 and
// 0.875, which are also the texel centres of a 4 x 4 texture, so pixel i reads texel i.
void SetQuad( ArbProgramHarness::DrawInput &o )
{
    o.aCornerTexCoords[0] = { 0, 0, 0, 1 };
    o.aCornerTexCoords[1] = { 1, 0, 0, 1 };
    o.aCornerTexCoords[2] = { 1, 1, 0, 1 };
    o.aCornerTexCoords[3] = { 0, 1, 0, 1 };
}

} // namespace

TEST_F(SpecialProgramsMesa, EveryTextLoadsUnderNativeLimits)
{
    VELMO_MESA_HARNESS(h)
    uint32_t iLoaded = 0;
    for (uint32_t n = 0; n <= 0xFF; ++n)
    for (uint32_t iVariant = 0; iVariant < 4; ++iVariant)
    {
        // The variant goes into bits 16 and 17: n = 0x3b with variant 1 is 0x1003b.
        const uint32_t iId = n | iVariant << 16;
        // The stage also serves as a truth value below, which relies on kVertex being 0 and
        // kFragment being non-zero.
        const struct { ArbProgramHarness::Stage e; const char *p; } aTexts[2] = {
            { ArbProgramHarness::kVertex, Vertex(iId) }, { ArbProgramHarness::kFragment, Fragment(iId) } };
        for (const auto &t : aTexts)
        {
            // Null and empty are ordinary answers for most identifiers here; the total at the end
            // notices a text that has gone missing.
            if (!t.p || !*t.p) continue;
            // The shadow overlays and occlusion programs are loaded by their own test, after its draws:
            // this Mesa build crashes now and then drawing after they were loaded here
            if (t.e && (iId == 36 || (iId >= 0x10049 && iId <= 0x1004b) || (n >= 13 && n <= 34) || (n >= 47 && n <= 50) || (n >= 81 && n <= 86))) continue;
            const ArbProgramHarness::LoadResult r = h->Load(t.e, t.p);
            EXPECT_EQ(r.iErrorPosition, -1) << (t.e ? "fragment " : "vertex ") << std::hex << iId << ": " << r.sError << "\n" << t.p;
            EXPECT_TRUE(r.bUnderNativeLimits) << (t.e ? "fragment " : "vertex ") << std::hex << iId;
            ++iLoaded;
        }
    }
    // 17 vertex texts and 74 fragment texts, the latter without those skipped above. Adding or
    // removing a program means adjusting these numbers.
    EXPECT_EQ(iLoaded, 17u + 74u);
}

// A slot that is read but not written would hold an undefined value, and each text would still
// load without an error. So the names read by the fragment text must be a subset of those written
// by the vertex text.
TEST_F(SpecialProgramsMesa, FragmentTextsReadOnlyWhatTheirVertexTextsWrite)
{
    VELMO_MESA_HARNESS(h)
    // Pairs that the draws bind: post effects, blur, downsample, bloom, ocean, particles, 2D,
    // stereo stencil, grass, flat colour, FXAA
    const struct { uint32_t iVertex, iFragment; } kPairs[] =
    {
        { 59, 41 }, { 58, 6 }, { 58, 57 }, { 58, 60 }, { 58, 1 }, { 58, 66 }, { 58, 0 }, { 58, 2 }, { 58, 8 }, { 53, 61 },
        { 53, 63 }, { 58, 77 }, { 58, 78 }, { 58, 58 }, { 1, 3 }, { 2, 3 }, { 1, 59 }, { 2, 59 }, { 60, 95 }, { 58, 7 },
        { 8, 80 }, { 60, 97 }, { 61, 96 }, { 8, 94 }, { 8, 93 }, { 58, 10 }, { 58, 11 }, { 8, 12 }, { 58, 76 }, { 58, 9 },
        { 58, 37 }, { 54, 64 }, { 3, 38 }, { 4, 39 }, { 4, 56 }, { 5, 65 }, { 6, 45 }, { 7, 40 }, { 9, 43 }, { 0, 44 },
    };
    for (const auto &p : kPairs)
    for (uint32_t iVariant : { 0u, 0x10000u, 0x20000u, 0x30000u })
    {
        const char *pF = Fragment(p.iFragment | iVariant);
        // Some numbers have text in only some variants: 10 has it as 0x3000a alone, so the other
        // three variants are skipped.
        if (!pF || !*pF) continue;
        const std::set<std::string> oWritten = Slots(Vertex(p.iVertex), "result."), oRead = Slots(pF, "fragment.");
        for (const std::string &s : oRead)
            EXPECT_TRUE(oWritten.count(s)) << "vertex " << p.iVertex << " does not write " << s << " read by fragment " << std::hex << (p.iFragment | iVariant);
    }
}

// Pixel tests: one-input passes through vertex 58 on a 4 x 4 texture
struct PixelCase { const char *pName; uint32_t iFragment; std::array<float, 4> c0, c1; std::array<float, 4> (*pExpected)( const std::array<float, 4> &t ); };

float Dot3( const std::array<float, 4> &t, float a, float b, float c ) { return t[0] * a + t[1] * b + t[2] * c; }

// Each row names a fragment program, its two locals and a function that computes the expected
// colour from the texel. The two high-pass rows differ in the last component of local 1: with 1
// each channel is compared with the threshold by itself, with 0 the luminance decides for all
// three.
TEST_F(SpecialProgramsMesa, OneInputPassesComputeTheirFormulas)
{
    VELMO_MESA_HARNESS(h)
    const PixelCase kCases[] =
    {
        { "luminance", 0, { 0.299f, 0.587f, 0.114f, 0.5f }, { }, []( const std::array<float, 4> &t ) { const float l = Dot3(t, 0.299f, 0.587f, 0.114f); return std::array<float, 4>{ l, l, l, 0.5f }; } },
        { "monochrome", 1, { 1.0f, 0.5f, 0.25f, 0.75f }, { }, []( const std::array<float, 4> &t ) { const float l = Dot3(t, 0.299f, 0.587f, 0.114f); return std::array<float, 4>{ l, l * 0.5f, l * 0.25f, 0.75f }; } },
        { "gamma", 61, { 0.5f, 0.5f, 0.5f, 0 }, { }, []( const std::array<float, 4> &t ) { return std::array<float, 4>{ std::sqrt(t[0]), std::sqrt(t[1]), std::sqrt(t[2]), t[3] }; } },
        { "copy", 6, { 0, 0, 0, 0.25f }, { }, []( const std::array<float, 4> &t ) { return std::array<float, 4>{ t[0], t[1], t[2], 0.25f }; } },
        { "high-pass", 7, { 0.5f, 0, 1, 0.625f }, { 0.299f, 0.587f, 0.114f, 1.0f }, []( const std::array<float, 4> &t )
            { return std::array<float, 4>{ t[0] >= 0.5f ? t[0] : 0, t[1] >= 0.5f ? t[1] : 0, t[2] >= 0.5f ? t[2] : 0, 0.625f }; } },
        { "high-pass, no saturation", 7, { 0.4f, 0, 1, 1 }, { 0.299f, 0.587f, 0.114f, 0.0f }, []( const std::array<float, 4> &t )
            { const float l = Dot3(t, 0.299f, 0.587f, 0.114f); return std::array<float, 4>{ l >= 0.4f ? l : 0, l >= 0.4f ? l : 0, l >= 0.4f ? l : 0, 1 }; } },
        { "contrast", 2, { 0.5f, 0.5f, 0.5f, 0.5f }, { 2, 2, 2, 2 }, []( const std::array<float, 4> &t )
            { std::array<float, 4> o; for (int i = 0; i < 3; ++i) o[i] = std::fmin(1.0f, std::fmax(0.0f, (t[i] - 0.5f) * 2 + t[i])); o[3] = 1; return o; } },
    };
    // Texel 0 becomes (3, 252, 93, 40).
    const std::vector<uint8_t> aTexels = Pattern(3);
    for (const PixelCase &c : kCases)
    {
        ArbProgramHarness::DrawInput o;
        SetQuad(o);
        o.pVertexProgram = Vertex(58);
        o.pFragmentProgram = Fragment(c.iFragment);
        // Local 1 scales the texture coordinates, and a scale of 1 leaves them between 0 and 1, as
        // a normalised 2D texture needs.
        o.aVertexLocals = { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } } };
        o.aFragmentLocals = { { 0, c.c0 }, { 1, c.c1 } };
        o.aTextures = { { 0, 4, 4, aTexels } };
        const std::vector<uint8_t> aPixels = h->Draw(o);
        ASSERT_EQ(aPixels.size(), 64u) << c.pName;
        for (uint32_t i = 0; i < 16; ++i)
        {
            const std::array<float, 4> t = { aTexels[4 * i] / 255.0f, aTexels[4 * i + 1] / 255.0f, aTexels[4 * i + 2] / 255.0f, aTexels[4 * i + 3] / 255.0f };
            // Traced for "contrast" on texel 0: red 0.012 gives -0.965 and is clamped to 0, green
            // 0.988 gives 1.965 and is clamped to 1, blue 0.365 gives about 0.094.
            const std::array<float, 4> e = c.pExpected(t);
            // The allowance is two and a half steps of an 8-bit channel.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(aPixels[4 * i + k] / 255.0f, e[k], 2.5f / 255) << c.pName << " pixel " << i << " channel " << k;
        }
    }
}

TEST_F(SpecialProgramsMesa, SaturationAddsTheSecondInput)
{
    VELMO_MESA_HARNESS(h)
    ArbProgramHarness::DrawInput o;
    SetQuad(o);
    o.pVertexProgram = Vertex(58);
    o.pFragmentProgram = Fragment(8);
    o.aVertexLocals = { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } } };
    o.aFragmentLocals = { { 0, { 0.5f, 0.25f, 1.0f, 0.75f } } };
    o.aTextures = { { 0, 4, 4, Solid(16, 100, 50, 20, 255) }, { 1, 4, 4, Solid(16, 100, 200, 40, 0) } };
    const std::vector<uint8_t> a = h->Draw(o);
    ASSERT_EQ(a.size(), 64u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        // The second texture is weighted by the local and added to the first: 100 + 0.5 * 100 =
        // 150, 50 + 0.25 * 200 = 100, 20 + 1 * 40 = 60. Alpha ignores both textures and comes from
        // the local, 0.75 * 255 = 191.25.
        EXPECT_NEAR(a[4 * i + 0], 150, 1);
        EXPECT_NEAR(a[4 * i + 1], 100, 1);
        EXPECT_NEAR(a[4 * i + 2], 60, 1);
        EXPECT_NEAR(a[4 * i + 3], 191, 1);
    }
}

TEST_F(SpecialProgramsMesa, LinearisedDepthPacksAndDecodes)
{
    VELMO_MESA_HARNESS(h)
    const float n = 1.0f, f = 100.0f;
    std::vector<uint8_t> aDepth;
    // Depths below 1: a distance of exactly 1 (the far plane) has no packed form
    for (uint32_t i = 0; i < 16; ++i) aDepth.insert(aDepth.end(), { uint8_t(i * 16), 0, 0, 255 });
    ArbProgramHarness::DrawInput o;
    SetQuad(o);
    o.pVertexProgram = Vertex(58);
    o.pFragmentProgram = Fragment(76);
    o.aVertexLocals = { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } } };
    // With n = 1 and f = 100 the first two values are 50.5 and -49.5. The pair 2 and -1 turns a
    // depth from 0 to 1 into the range -1 to 1, so the result is 1 / (50.5 - 49.5 * ndc).
    o.aFragmentLocals = { { 0, { (f + n) / (2 * n), (n - f) / (2 * n), 2, -1 } }, { 1, { 1, 255, 65025, 16581375 } },
                          { 2, { 1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0 } } };
    o.aTextures = { { 0, 4, 4, aDepth } };
    const std::vector<uint8_t> a = h->Draw(o);
    ASSERT_EQ(a.size(), 64u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        const double fNdc = 2.0 * (i * 16 / 255.0) - 1.0;
        // Depth 0 gives 2 / (101 + 99) = 0.01, which is n / f. The last texel, 240 / 255, gives
        // about 0.147.
        const double fExpected = 2.0 * n / ((f + n) - fNdc * (f - n));      // view distance / far
        // Each channel carries the next base 255 digit of the distance, so the divisors are 255 to
        // the powers 1 to 4. Bytes 2 and 140 alone already decode to 0.009996.
        const double fDecoded = a[4 * i] / 255.0 + a[4 * i + 1] / 65025.0 + a[4 * i + 2] / 16581375.0 + a[4 * i + 3] / 4228250625.0;
        // One step of a single channel is 1 / 255, about 0.004, so this tolerance can be met only
        // if the lower digits are right too.
        EXPECT_NEAR(fDecoded, fExpected, 1e-4) << "texel " << i;
    }
}

TEST_F(SpecialProgramsMesa, ColorGradingThroughAnIdentityVolume)
{
    VELMO_MESA_HARNESS(h)
    // 2 x 2 x 2 identity: texel (i, j, k) holds (i, j, k) x 255
    std::vector<uint8_t> aVolume;
    // i runs fastest and k slowest, the order in which a 3D image is laid out in memory.
    for (uint32_t k = 0; k < 2; ++k) for (uint32_t j = 0; j < 2; ++j) for (uint32_t i = 0; i < 2; ++i)
        aVolume.insert(aVolume.end(), { uint8_t(255 * i), uint8_t(255 * j), uint8_t(255 * k), 255 });
    const std::vector<uint8_t> aTexels = Pattern(9);
    for (uint32_t iFragment : { 77u, 78u, 0x1004du })
    {
        const bool bRect = iFragment >> 16;
        ArbProgramHarness::DrawInput o;
        SetQuad(o);
        o.pVertexProgram = Vertex(58);
        o.pFragmentProgram = Fragment(iFragment);
        // A rectangle texture is addressed in pixels, so the coordinates must run from 0 to 4
        // instead of 0 to 1.
        o.aVertexLocals = { { 0, { 0, 0, 0, 0 } }, { 1, { bRect ? 4.0f : 1.0f, bRect ? 4.0f : 1.0f, 1, 1 } } };
        // In a volume of 2 texels per side the texel centres lie at 0.25 and 0.75. Half the colour
        // plus 0.25 maps 0 and 1 exactly onto them, and linear filtering in between returns the
        // colour itself.
        o.aFragmentLocals = { { 0, { 0.5f, 0.25f, 0.5f, 0 } }, { 1, { 0.5f, 0.25f, 0.3f, 0 } } };
        ArbProgramHarness::Texture oVolume { 1, 2, 2, aVolume, false, ArbProgramHarness::k3D, 2, true };
        o.aTextures = { { 0, 4, 4, aTexels, true, bRect ? ArbProgramHarness::kRectangle : ArbProgramHarness::k2D }, oVolume };
        // The list already holds its own copy for unit 1, so the object can be reused for unit 2,
        // from which program 78 reads a second volume.
        oVolume.iUnit = 2;
        o.aTextures.push_back(oVolume);
        const std::vector<uint8_t> a = h->Draw(o);
        ASSERT_EQ(a.size(), 64u) << std::hex << iFragment;
        // Colours must come back unchanged, while alpha is expected at half of 255 whatever the
        // texel holds.
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_NEAR(a[i], i % 4 == 3 ? 128 : aTexels[i], 3) << std::hex << iFragment << std::dec << " byte " << i;
    }
}

// Each rectangle variant reads the same texels as its normalised twin
TEST_F(SpecialProgramsMesa, RectangleVariantsMatchTheirTwins)
{
    VELMO_MESA_HARNESS(h)
    struct Twin
    {
        uint32_t iVertex, iFragment;
        // The entries with -1 leave the vertex scale alone and carry the texture size 4 in a
        // fragment local instead, as 0x10008 does in its local 1.
        int iScaleLocal;                // vertex local that scales the unit 0 coordinates, -1 none
        std::vector<ArbProgramHarness::Local> aVertexLocals, aFragmentLocals;
    };
    const std::vector<ArbProgramHarness::Local> kOne = { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } } };
    const std::vector<ArbProgramHarness::Local> kTwo = { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } }, { 2, { 0, 0, 0, 0 } }, { 3, { 1, 1, 1, 1 } } };
    // Four offsets come first here, so the scale sits in local 4 and not in local 1.
    const std::vector<ArbProgramHarness::Local> kFour = { { 0, { -0.1f, -0.1f, 0, 0 } }, { 1, { 0.1f, -0.1f, 0, 0 } }, { 2, { 0.1f, 0.1f, 0, 0 } },
                                                          { 3, { -0.1f, 0.1f, 0, 0 } }, { 4, { 1, 1, 1, 1 } }, { 5, { 1, 1, 1, 1 } } };
    const ArbProgramHarness::Local kSizes0 { 0, { 4, 4, 0.5f, 0.75f } }, kBloom { 1, { 0.3f, 0.6f, 0.1f, 0.5f } };
    const Twin kTwins[] =
    {
        { 58, 0x10000, 1, kOne, { { 0, { 0.3f, 0.5f, 0.2f, 0.5f } } } },
        { 58, 0x10001, 1, kOne, { { 0, { 1, 0.5f, 0.25f, 0.75f } } } },
        // Short enough to meet Mesa's known read past the instruction array (rerun-on-mesa-fault.sh)
        { 58, 0x10002, 1, kOne, { { 0, { 0.5f, 0.5f, 0.5f, 0.5f } }, { 1, { 2, 2, 2, 2 } } } },
        { 1, 0x10003, 1, { { 0, { 0, 0, 0, 0 } }, { 1, { 1, 1, 1, 1 } } }, { { 0, { 0.4f, 0.2f, 0.1f, 0.05f } }, { 1, { 1, 1, 1, 0.5f } } } },
        { 58, 0x10004, 1, kOne, { { 0, { 0.5f, 0.3f, 0.2f, 0 } }, { 1, { 0, 0, 0, 0 } }, { 2, { 0.2f, 0.2f, 0.2f, 0.2f } } } },
        { 58, 0x10006, 1, kOne, { { 0, { 0, 0, 0, 0.5f } } } },
        { 58, 0x10007, 1, kOne, { { 0, { 0.5f, 0, 1, 0.5f } }, kBloom } },
        { 58, 0x10008, -1, kOne, { { 0, { 0.5f, 0.5f, 0.5f, 0.5f } }, { 1, { 4, 4, 4, 4 } } } },
        { 58, 0x20008, -1, kOne, { { 0, { 0.5f, 0.5f, 0.5f, 0.5f } }, { 1, { 4, 4, 4, 4 } } } },
        { 58, 0x30008, -1, kOne, { { 0, { 0.5f, 0.5f, 0.5f, 0.5f } }, { 1, { 4, 4, 4, 4 } } } },
        { 58, 0x10009, -1, kOne, { { 0, { 2, 0.5f, 0, 1 } }, { 1, { 1, 0.5f, 1, 1 } }, { 2, { 4, 4, 4, 4 } }, { 3, { 1, -0.9f, 1, 0 } } } },
        { 58, 0x30009, -1, kOne, { { 0, { 2, 0.5f, 0, 1 } }, { 1, { 1, 0.5f, 1, 1 } }, { 2, { 4, 4, 4, 4 } }, { 3, { 1, -0.9f, 1, 0 } } } },
        { 58, 0x1000b, -1, kOne, { { 0, { 3, 3, 0.5f, 0.05f } }, { 1, { 2, -1, 1, 5 } }, { 2, { 4, 4, 0, 0 } } } },
        { 8, 0x1000c, -1, kTwo, { kSizes0, { 1, { 2, -1, 0, 0 } } } },
        { 7, 0x10028, 1, kOne, { } },
        { 58, 0x10039, 1, kOne, { } },
        { 58, 0x1003a, 1, kOne, { { 0, { 0.5f, 0.25f, 0.125f, 1 } } } },
        { 1, 0x1003b, 1, kOne, { { 0, { 0.4f, 0.2f, 0.1f, 0.05f } }, { 1, { 10, 2, 0, 0.5f } }, { 2, { 1, 1 / 255.0f, 1 / 65025.0f, 0 } } } },
        { 58, 0x1003c, 1, kOne, { } },
        { 58, 0x1003d, 1, kOne, { { 0, { 0.5f, 0.5f, 0.5f, 0 } } } },
        { 58, 0x10042, 1, kOne, { { 0, { 1, 0.5f, 0.25f, 0.5f } } } },
        { 58, 0x1004c, 1, kOne, { { 0, { 50.5f, -49.5f, 2, -1 } }, { 1, { 1, 255, 65025, 16581375 } }, { 2, { 1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0 } } } },
        { 8, 0x10050, 1, kTwo, { { 0, { 0.3f, 0, 1, 0.5f } }, kBloom } },
        { 8, 0x1005d, 1, kTwo, { { 0, { 0, 0, 1, 0.25f } } } },
        { 8, 0x1005e, 1, kTwo, { { 0, { 0.5f, 0.25f, 1, 0 } } } },
        { 60, 0x1005f, 4, kFour, { } },
        { 61, 0x10060, 4, kFour, { { 0, { 0.3f, 0, 1, 0.5f } }, kBloom } },
        { 60, 0x10061, 4, kFour, { { 0, { 0.3f, 0, 1, 0.5f } }, kBloom } },
    };
    const std::vector<uint8_t> a0 = Pattern(5), a1 = Pattern(11);
    for (const Twin &t : kTwins)
    {
        std::vector<uint8_t> aResults[2];
        for (int iRect = 0; iRect < 2; ++iRect)
        {
            // Dropping the upper bits gives the normalised twin: 0x30009 becomes 9.
            const uint32_t iId = iRect ? t.iFragment : t.iFragment & 0xFFFF;
            ArbProgramHarness::DrawInput o;
            SetQuad(o);
            o.vColor = { 0.5f, 0.25f, 0.75f, 1 };
            o.pVertexProgram = Vertex(t.iVertex);
            o.pFragmentProgram = Fragment(iId);
            ASSERT_TRUE(o.pFragmentProgram && *o.pFragmentProgram) << std::hex << iId;
            o.aVertexLocals = t.aVertexLocals;
            // Works on this draw's copy, so the table row stays intact for the other twin. Only
            // identifiers with bit 16 get the pixel scale, because only they read unit 0 as a
            // rectangle.
            for (ArbProgramHarness::Local &l : o.aVertexLocals)
                if (int(l.iIndex) == t.iScaleLocal && (iId & 0x10000)) l.v = { 4, 4, 1, 1 };
            o.aFragmentLocals = t.aFragmentLocals;
            // Bit 16 chooses the target of unit 0 and bit 17 that of units 1 and 2, so 0x20008
            // mixes a 2D texture with a rectangle one.
            const auto Target = [&]( uint32_t iBit ) { return (iId & iBit) ? ArbProgramHarness::kRectangle : ArbProgramHarness::k2D; };
            // The smart blur and the three taps read units 1 and 2 at the same (pixel) coordinates as unit 0
            const ArbProgramHarness::Target e1 = (t.iFragment == 0x1003b || t.iFragment == 0x10004) && iRect ? ArbProgramHarness::kRectangle : Target(0x20000);
            o.aTextures = { { 0, 4, 4, a0, true, Target(0x10000), 1, true }, { 1, 4, 4, a1, true, e1, 1, true },
                            { 2, 4, 4, a1, true, e1, 1, true } };
            aResults[iRect] = h->Draw(o);
            ASSERT_EQ(aResults[iRect].size(), 64u) << std::hex << iId;
        }
        // Both draws use the same texels and parameters, so no formula is needed here: a
        // difference of more than 2 steps means that the twins sample or compute differently.
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_NEAR(aResults[1][i], aResults[0][i], 2) << std::hex << t.iFragment << std::dec << " byte " << i;
    }
}
