#include "support/ArbProgramHarness.h"
#include "support/TestNeeds.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class GenericVertexProgramMesa : public ::testing::Test
{
protected:
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

} // namespace

TEST_F(GenericVertexProgramMesa, EveryLightCombinationCompilesUnderNativeLimits)
{
    VELMO_MESA_HARNESS(h)
    d->MutableCaps().iMaxTextureUnits = 8;
    d->MutableCaps().iMaxVertexProgramParameters = h->GetLimit(ArbProgramHarness::kVertex, GL_MAX_PROGRAM_PARAMETERS_ARB);
    ASSERT_GE(d->GetCaps()->iMaxVertexProgramParameters, 96);

    // Booleans and generation fields sampled with a fixed seed, crossed with every light combination
    std::mt19937_64 r(45);
    const uint64_t kSampled = 0x7FFFFE87ull & ~uint64_t(0x100);    // every field but the light counts and per-pixel
    uint32_t iCompiled = 0;
    for (uint32_t iDir = 0; iDir <= 3; ++iDir)
    for (uint32_t iPnt = 0; iPnt <= 3; ++iPnt)
    for (uint32_t iAtt = 0; iAtt <= 3; ++iAtt)
    {
        if (iDir + iPnt + iAtt > 6) continue;
        for (uint32_t iPntStrong = 0; iPntStrong <= iPnt; ++iPntStrong)
        for (uint32_t iAttStrong = 0; iAttStrong <= iAtt; ++iAttStrong)
        {
            const uint64_t iLights = (uint64_t(iDir) << 3) | (uint64_t(iPnt) << 5) | (uint64_t(iAtt) << 32)
                                   | (uint64_t(iPntStrong) << 34) | (uint64_t(iAttStrong) << 36);
            for (int iSample = 0; iSample < 8; ++iSample)
            {
                uint64_t iId = iLights | (r() & kSampled);
                if ((iId & 7) > 4) iId &= ~uint64_t(3);                 // weights 5-7 are 4's text
                if (iSample == 0) iId = iLights;
                uint16_t iMatrices = 0;
                const char *pText = d->GenGenericVertexProgramString_ARBVP(iId, &iMatrices, BitField32(0x100));
                const ArbProgramHarness::LoadResult o = h->Load(ArbProgramHarness::kVertex, pText);
                char aId[17];
                std::snprintf(aId, sizeof(aId), "%016llx", static_cast<unsigned long long>(iId));
                ASSERT_EQ(o.iErrorPosition, -1) << aId << ": " << o.sError << "\n" << pText;
                ASSERT_TRUE(o.bUnderNativeLimits) << aId << ": " << o.iInstructions << " instructions, "
                                                  << o.iParameters << " parameters, " << o.iTemporaries << " temporaries";
                ++iCompiled;
            }
        }
    }
    EXPECT_GT(iCompiled, 2000u);
    std::printf("%u vertex programs compiled on %s\n", iCompiled, h->GetRenderer().c_str());
}

TEST_F(GenericVertexProgramMesa, FogCoordinatesReachTheFragmentProgram)
{
    VELMO_MESA_HARNESS(h)
    d->MutableCaps().iMaxTextureUnits = 4;
    // The fragment program shows the interpolated fog coordinate as grey
    const char *pShow = "!!ARBfp1.0\nMOV result.color, fragment.fogcoord.xxxx;\nEND";
    ArbProgramHarness::DrawInput in;
    in.pFragmentProgram = pShow;
    // Height: model row 1 = (0, 1, 0, 0), level 1, factor 0.5; distance: offset -0.25 (clip w is 1)
    in.aVertexLocals = { { 0, { 0, 1, 0, 0 } }, { 1, { 1.0f, 0.5f, -0.25f, 0 } } };
    // The coordinate is computed at the vertices (y = -1 and y = 1) and interpolated to the pixel
    // centres of the rows, y = -0.75, -0.25, 0.25, 0.75 from the bottom
    struct Case { uint64_t iId; float fBottom, fTop; } aCases[] = {
        { 0x01000000, 0.75f, 0.75f },           // distance: max(0, w - 0.25)
        { 0x02000000, 1.0f,  0.0f },            // height: max(0, (1 - y) x 0.5)
        { 0x03000000, 1.0f,  0.75f },           // both: the larger
        { 0x43000000, 0.75f, 0.0f },            // modulated: the smaller
    };
    for (const Case &k : aCases)
    {
        const std::string sVertex = d->GenGenericVertexProgramString_ARBVP(k.iId, nullptr, BitField32(0x100));
        in.pVertexProgram = sVertex.c_str();
        const std::vector<uint8_t> a = h->Draw(in);
        ASSERT_EQ(a.size(), 64u) << std::hex << k.iId;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(a[(y * 4 + x) * 4], (k.fBottom + (k.fTop - k.fBottom) * (0.125f + 0.25f * float(y))) * 255.0f, 2.0f) << std::hex << k.iId << std::dec << " at " << x << "," << y;
    }
}
