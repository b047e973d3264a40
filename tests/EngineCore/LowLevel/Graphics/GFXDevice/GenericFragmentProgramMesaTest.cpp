/*
 * Loads generated fragment programs into a Mesa OpenGL context, where one test compiles many ids
 * and the others draw. A drawing comes back as 4 x 4 RGBA pixels in 64 bytes and is compared with
 * values computed on the CPU. Constants reach the programs as numbered locals. The vertex side is
 * the small program below, except in the fog test, which generates its own.
 */
#include "support/ArbProgramHarness.h"
#include "support/TestNeeds.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr uint64_t kGeneric = 0x100;

// A vertex program for the pixel tests: position and colour through, texture set 7 = 0.9 x (the
// eye position whose z the packed depth reads), set 4 = (x, 0, 0.2) (the normal)
const char *const kTestVertexProgram =
    "!!ARBvp1.0\n"
    "PARAM k = { 0.9, 0.2, 0.0, 1.0 };\n"
    "TEMP t;\n"
    "MOV result.position, vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "MUL result.texcoord[7], vertex.position.xxxx, k.x;\n"
    "MOV t, k.zzzz;\n"
    "MOV t.x, vertex.position.x;\n"
    "MOV t.z, k.y;\n"
    "MOV result.texcoord[4], t;\n"
    "END";

class GenericFragmentProgramMesa : public ::testing::Test
{
protected:
    // The framework builds a new fixture for each test, so the texture unit cap changed by the fog
    // test does not reach the others.
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

std::set<uint32_t> UnitsRead( const std::string &s )
{
    // The offset 8 is the length of the search text, and atoi stops at the closing bracket. The
    // set folds repeated reads of a unit into one.
    std::set<uint32_t> o;
    for (size_t i = s.find("texture["); i != std::string::npos; i = s.find("texture[", i + 1)) o.insert(uint32_t(std::atoi(s.c_str() + i + 8)));
    return o;
}

} // namespace

TEST_F(GenericFragmentProgramMesa, PerPixelLightCombinationsCompileUnderNativeLimits)
{
    VELMO_MESA_HARNESS(h)
    // Per-pass pixel light limits of the device: six in all
    std::mt19937_64 r(47);
    // Bits 0 to 5 and everything above bit 31 are clear, so the random booleans cannot disturb the
    // r() % 11 value or the light counts.
    const uint64_t kSampled = 0xF7FFFEC0ull & ~uint64_t(1u << 30);   // booleans; no alpha test (OpenGL tests in the pipeline)
    uint32_t iCompiled = 0;
    for (uint32_t iDir = 0; iDir <= 6; ++iDir)
    for (uint32_t iPnt = 0; iPnt + iDir <= 6; ++iPnt)
    for (uint32_t iAtt = 0; iAtt + iPnt + iDir <= 6; ++iAtt)
        for (int iSample = 0; iSample < 6; ++iSample)
        {
            const uint32_t iPntStrong = iPnt ? uint32_t(r() % (iPnt + 1)) : 0, iAttStrong = iAtt ? uint32_t(r() % (iAtt + 1)) : 0;
            // Each count has its own bit range: iDir = 1, iPnt = 2 and iAtt = 3, with both strong
            // counts and the low value at 0, give 0x0000019100000100.
            uint64_t iId = kGeneric | (uint64_t(iDir) << 32) | (uint64_t(iPnt) << 35) | (uint64_t(iAtt) << 39)
                         | (uint64_t(iPntStrong) << 43) | (uint64_t(iAttStrong) << 47) | (r() % 11);
            if (iSample) iId |= r() & kSampled;
            const std::string sText = d->GenGenericFragmentProgramString_ARBFP(iId, BitField32(0));
            const ArbProgramHarness::LoadResult o = h->Load(ArbProgramHarness::kFragment, sText.c_str());
            char aId[17];
            std::snprintf(aId, sizeof(aId), "%016llx", static_cast<unsigned long long>(iId));
            ASSERT_EQ(o.iErrorPosition, -1) << aId << ": " << o.sError << "\n" << sText;
            // A program can load without an error and still exceed the native limits, so this
            // needs its own check.
            ASSERT_TRUE(o.bUnderNativeLimits) << aId << ": " << o.iInstructions << " instructions, " << o.iTemporaries << " temporaries";
            const GFXDevice::ProgramUnits u = GFXDevice::GetGenericFragmentProgramUnits(iId);
            std::set<uint32_t> oExpected;
            for (uint32_t i = 0; i < u.iCount; ++i) oExpected.insert(i);
            // Units have to be read without gaps from 0 to iCount - 1. A unit that is counted but
            // not read fails too.
            ASSERT_EQ(UnitsRead(sText), oExpected) << aId;
            ++iCompiled;
        }
    // Six lights or fewer split among three kinds in 84 ways, and six samples of each make 504
    // programs.
    EXPECT_GT(iCompiled, 400u);
    std::printf("%u fragment programs compiled on %s\n", iCompiled, h->GetRenderer().c_str());
}

TEST_F(GenericFragmentProgramMesa, GenericOnlyDoublesTheVertexColour)
{
    VELMO_MESA_HARNESS(h)
    const std::string sText = d->GenGenericFragmentProgramString_ARBFP(kGeneric, BitField32(0));
    ArbProgramHarness::DrawInput in;
    in.pVertexProgram = kTestVertexProgram;
    in.pFragmentProgram = sText.c_str();
    in.vColor = { 0.25f, 0.3f, 0.1f, 1.0f };
    in.aFragmentLocals = { { 0, { 0, 0, 0, 0.5f } } };      // opacity
    const std::vector<uint8_t> a = h->Draw(in);
    ASSERT_EQ(a.size(), 64u);
    for (int i = 0; i < 16; ++i)
    {
        // Red is 0.25 doubled, while alpha is the opacity from local 0 and not the doubled vertex
        // alpha.
        EXPECT_NEAR(a[i * 4 + 0], 0.5f * 255, 1.5f);
        EXPECT_NEAR(a[i * 4 + 1], 0.6f * 255, 1.5f);
        EXPECT_NEAR(a[i * 4 + 2], 0.2f * 255, 1.5f);
        EXPECT_NEAR(a[i * 4 + 3], 0.5f * 255, 1.5f);
    }
}

TEST_F(GenericFragmentProgramMesa, PackedDepthDecodes)
{
    VELMO_MESA_HARNESS(h)
    const std::string sText = d->GenGenericFragmentProgramString_ARBFP(kGeneric | (1u << 12), BitField32(0));
    ArbProgramHarness::DrawInput in;
    in.pVertexProgram = kTestVertexProgram;
    in.pFragmentProgram = sText.c_str();
    const std::vector<uint8_t> a = h->Draw(in);
    ASSERT_EQ(a.size(), 64u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t *p = &a[(y * 4 + x) * 4];
            // The channels are digits in base 255: 65025 is 255 squared and 16581375 is 255 cubed.
            const double fDecoded = p[0] / 255.0 + p[1] / 255.0 / 255.0 + p[2] / 255.0 / 65025.0 + p[3] / 255.0 / 16581375.0;
            // Pixel centres lie at -0.75, -0.25, 0.25 and 0.75, so x = 0 gives 0.9 * -0.75 * 0.5 +
            // 0.5 = 0.1625.
            const double fDepth = 0.9 * (-0.75 + 0.5 * x) * 0.5 + 0.5;
            // Sixteen steps of the third channel are far less than one step of the second, so an
            // error of one in either of the first two channels fails.
            EXPECT_NEAR(fDecoded, fDepth, 16.0 / 16581375.0) << x << "," << y;
        }
}

TEST_F(GenericFragmentProgramMesa, FogExpBlendsTowardTheFogColour)
{
    VELMO_MESA_HARNESS(h)
    d->MutableCaps().iMaxTextureUnits = 4;
    // Distance fog with the vertex colour: coordinate max(0, 1 - 0.25) = 0.75 everywhere
    const std::string sVertex = d->GenGenericVertexProgramString_ARBVP(0x01000080, nullptr, BitField32(0x100));
    const std::string sText = d->GenGenericFragmentProgramString_ARBFP(kGeneric | (1u << 9), BitField32(0));
    // The option leaves the blend to the pipeline, so fog colour and density are set for the draw
    // and not as program locals.
    ASSERT_NE(sText.find("OPTION ARB_fog_exp;"), std::string::npos);
    ArbProgramHarness::DrawInput in;
    in.pVertexProgram = sVertex.c_str();
    in.pFragmentProgram = sText.c_str();
    in.aVertexLocals = { { 1, { 0, 0, -0.25f, 0 } } };
    in.aFragmentLocals = { { 0, { 0, 0, 0, 1 } } };
    in.vColor = { 0.25f, 0.25f, 0.25f, 1 };
    in.vFogColor = { 1, 0, 0, 1 };
    in.fFogDensity = 1.0f;
    const std::vector<uint8_t> a = h->Draw(in);
    ASSERT_EQ(a.size(), 64u);
    const float f = std::exp(-1.0f * 0.75f);
    for (int i = 0; i < 16; ++i)
    {
        // With f = exp(-0.75), about 0.472, red is 0.236 + 0.528 = 0.764 or about 195, and green
        // is 0.236 or about 60.
        EXPECT_NEAR(a[i * 4 + 0], (f * 0.5f + (1 - f)) * 255, 2.0f) << i;
        EXPECT_NEAR(a[i * 4 + 1], f * 0.5f * 255, 2.0f) << i;
    }
}

TEST_F(GenericFragmentProgramMesa, SharpLightingIsAllOrNothing)
{
    VELMO_MESA_HARNESS(h)
    // One per-pixel directional light along +x; the normal turns from -x to +x across the quad
    for (bool bSharp : { false, true })
    {
        const uint64_t iId = kGeneric | (uint64_t(1) << 32) | (bSharp ? (1u << 16) : 0);
        const std::string sText = d->GenGenericFragmentProgramString_ARBFP(iId, BitField32(0));
        ArbProgramHarness::DrawInput in;
        in.pVertexProgram = kTestVertexProgram;
        in.pFragmentProgram = sText.c_str();
        // Black vertex colour leaves the light as the source of all red that is measured.
        in.vColor = { 0, 0, 0, 1 };
        in.aFragmentLocals = { { 0, { 0, 0, 0, 1 } }, { 5, { 1, 0, 0, 0 } }, { 7, { 0.25f, 0.25f, 0.25f, 0 } } };
        const std::vector<uint8_t> a = h->Draw(in);
        ASSERT_EQ(a.size(), 64u);
        std::set<int> oLevels;
        for (int i = 0; i < 16; ++i) oLevels.insert(a[i * 4]);
        if (bSharp)
        {
            // A lit pixel shows the full light colour, 0.25 doubled to 0.5 and so about 128. Any
            // value between that and 0 would mean graded light.
            for (int v : oLevels) EXPECT_TRUE(v == 0 || std::abs(v - 128) <= 1) << v;
            EXPECT_EQ(oLevels.size(), 2u);
        }
        else EXPECT_GT(oLevels.size(), 2u);         // graded light without the steps
    }
}
