/*
 * Checks the shadow overlay and ambient occlusion fragment programs as plain strings, with nothing
 * loaded or drawn. A test writes a set of limits into the device's capability record, asks for an
 * identifier and searches the returned text for the lines that matter. The answer depends on that
 * record, so the limits must be set before the request. Identifiers stand in tables next to the
 * properties expected of them. The occlusion texts share one buffer, so a text must be copied
 * before the next one is requested if both are to be compared.
 */
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class ShadowPrograms : public ::testing::Test
{
protected:
    // The device is kept between calls, so a test can change the limits halfway, and the next
    // request must be judged by the new ones.
    void SetCaps( bool bR, int iAlu, int iTex, int iVersion )
    {
        GFXDevice::Caps &k = d->MutableCaps();
        k.bRectangleTextures = bR;
        k.iMaxFragmentProgramAluInstructions = iAlu;
        k.iMaxFragmentProgramTexInstructions = iTex;
        k.iVersion = iVersion;
    }
    // Three answers are told apart: null when the limits fall short, an empty string when the
    // identifier has no text, otherwise the program.
    const char *Fragment( uint32_t i ) { return d->GenSpecialFragmentProgramString_ARBFP(i); }
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

uint32_t Count( const std::string &s, const char *p )
{
    uint32_t n = 0;
    for (size_t i = s.find(p); i != std::string::npos; i = s.find(p, i + 1)) ++n;
    return n;
}

} // namespace

// The overlay table: which discard, which fog, where the light direction lies, what needs P
TEST_F(ShadowPrograms, OverlaysFollowTheirTable)
{
    SetCaps(true, 128, 16, 14);
    // A light slot of -1 demands that the text never names uFPLight0Dir, and a null pFadeBase that
    // it never touches rF.x.
    struct Case { uint32_t iId; bool bDiscards, bFog; int iLightSlot; const char *pFadeBase; };
    const Case kCases[] =
    {
        { 13, true, true, -1, "uFPCustom2.x" }, { 14, true, true, -1, "uFPCustom3.x" }, { 15, true, true, -1, "uFPCustom3.x" },
        { 18, true, true, -1, "uFPCustom3.x" }, { 21, true, true, -1, "uFPCustom3.x" }, { 22, false, true, -1, "uFPConstant0.x" },
        { 23, false, true, -1, "uFPConstant0.x" }, { 24, true, true, 3, "uFPCustom2.x" }, { 25, true, true, -1, "uFPCustom3.x" },
        { 26, true, true, 4, "uFPCustom3.x" }, { 29, true, true, 4, "uFPCustom3.x" }, { 32, true, true, 4, "uFPCustom3.x" },
        { 33, false, true, 6, "uFPConstant0.x" }, { 34, false, true, 8, "uFPConstant0.x" },
        { 47, false, false, -1, "uFPConstant0.x" }, { 48, false, false, -1, "uFPConstant0.x" }, { 49, false, false, 5, "uFPConstant0.x" },
        { 50, false, false, 7, "uFPConstant0.x" }, { 81, true, true, -1, nullptr }, { 82, true, true, 3, nullptr },
        { 83, false, false, -1, nullptr }, { 84, false, false, -1, nullptr }, { 85, false, false, 5, nullptr }, { 86, false, false, 7, nullptr },
    };
    for (const Case &c : kCases)
    {
        const char *p = Fragment(c.iId);
        // Stops the test here, as building a std::string from a null pointer is undefined.
        ASSERT_TRUE(p && *p) << c.iId;
        const std::string s = p;
        EXPECT_EQ(s.find("KIL ") != std::string::npos, c.bDiscards) << c.iId;
        EXPECT_EQ(s.find("OPTION ARB_fog_exp;") != std::string::npos, c.bFog) << c.iId;
        EXPECT_NE(s.find("PARAM white0 = { 1.0, 1.0, 1.0, 0.0 };"), std::string::npos) << c.iId;
        EXPECT_NE(s.find("LRP result.color, rS.x, uFPCustom0, white0;"), std::string::npos) << c.iId;
        if (c.iLightSlot >= 0)
            EXPECT_NE(s.find("PARAM uFPLight0Dir = program.local[" + std::to_string(c.iLightSlot) + "];"), std::string::npos) << c.iId;
        else
            EXPECT_EQ(s.find("uFPLight0Dir"), std::string::npos) << c.iId;
        if (c.pFadeBase) EXPECT_NE(s.find(std::string("SUB rF.x, ") + c.pFadeBase + ", rF.x;"), std::string::npos) << c.iId;
        else EXPECT_EQ(s.find("rF.x"), std::string::npos) << c.iId;
    }
    // No overlay for the other numbers of 16 to 34
    for (uint32_t i : { 16u, 17u, 19u, 20u, 27u, 28u, 30u, 31u }) EXPECT_STREQ(Fragment(i), "") << i;
    // 22, 23, 33 and 34 need P; the others nothing
    SetCaps(false, 127, 15, 13);
    // Each limit is now one step below what P asks for, and rectangle textures are off as well.
    for (uint32_t i : { 22u, 23u, 33u, 34u }) EXPECT_EQ(Fragment(i), nullptr) << i;
    for (uint32_t i : { 13u, 14u, 21u, 32u, 47u, 50u, 81u, 86u }) EXPECT_TRUE(Fragment(i) && *Fragment(i)) << i;
}

// The occlusion text: the head with sample 0, samples - 1 blocks with their kernel index, the tail
TEST_F(ShadowPrograms, OcclusionTextHasOneBlockPerSample)
{
    // The largest program takes 35 texture instructions, 32 samples plus 3, so one record serves
    // all four identifiers.
    SetCaps(true, 128, 35, 14);
    const struct { uint32_t iId, iSamples; } kCases[] = { { 36, 8 }, { 0x10049, 16 }, { 0x1004a, 24 }, { 0x1004b, 32 } };
    for (const auto &c : kCases)
    {
        const char *p = Fragment(c.iId);
        ASSERT_TRUE(p && *p) << c.iId;
        const std::string s = p;
        EXPECT_EQ(s.rfind("!!ARBfp1.0\n", 0), 0u);
        EXPECT_EQ(s.substr(s.size() - 3), "END");
        EXPECT_NE(s.find("PARAM  uFPKernel[] = { program.local[9..40] };"), std::string::npos);
        // The first sample starts the sum with MUL and the others add to it with MAD, so 8 samples
        // give one MUL and seven MADs.
        EXPECT_EQ(Count(s, "MUL rSum.x, rS.y, rS.z;"), 1u);
        EXPECT_EQ(Count(s, "MAD rSum.x, rS.y, rS.z, rSum.x;"), c.iSamples - 1) << c.iId;
        for (uint32_t i = 0; i < c.iSamples; ++i)
        {
            // The closing bracket keeps index 1 from also matching 10 to 19.
            const std::string k = "uFPKernel[" + std::to_string(i) + "].";
            EXPECT_EQ(Count(s, (k + "x").c_str()) + Count(s, (k + "y").c_str()) + Count(s, (k + "z").c_str()), 3u) << c.iId << " " << k;
        }
        EXPECT_EQ(s.find("uFPKernel[" + std::to_string(c.iSamples) + "]"), std::string::npos) << c.iId;
        // 8 samples give 11 lookups and 32 give 35, the same figures that OcclusionRequirements
        // uses as limits.
        EXPECT_EQ(Count(s, "TEX "), c.iSamples + 3) << c.iId;
        // The last block is the one of the last kernel index, and the tail follows it
        EXPECT_LT(s.rfind("uFPKernel[" + std::to_string(c.iSamples - 1) + "].z"), s.find("MUL_SAT rSum.x"));
    }
}

TEST_F(ShadowPrograms, OcclusionRequirements)
{
    // R, 128 ALU, samples + 3 texture instructions, version 14; empty or null for the 2D inputs
    struct Case { bool bR; int iAlu, iTex, iVersion; uint32_t iId; int iResult; };    // 0 null, 1 empty, 2 text
    // Rows sit on both sides of a limit: 36 has 8 samples, so 11 texture instructions yield text
    // and 10 yield null. Identifier 35 stays empty even without rectangle textures, but turns null
    // at 15 texture instructions.
    const Case kCases[] =
    {
        { true, 128, 11, 14, 36, 2 }, { true, 128, 10, 14, 36, 0 }, { false, 128, 11, 14, 36, 0 }, { true, 127, 11, 14, 36, 0 },
        { true, 128, 11, 13, 36, 0 }, { true, 128, 19, 14, 0x10049, 2 }, { true, 128, 18, 14, 0x10049, 0 },
        { true, 128, 26, 14, 0x1004a, 0 }, { true, 128, 27, 14, 0x1004a, 2 }, { true, 128, 35, 14, 0x1004b, 2 },
        { true, 128, 34, 14, 0x1004b, 0 }, { true, 128, 16, 14, 35, 1 }, { false, 128, 16, 14, 35, 1 }, { true, 128, 15, 14, 35, 0 },
        { true, 128, 16, 14, 73, 1 }, { true, 128, 16, 13, 74, 0 }, { true, 128, 16, 14, 75, 1 }, { true, 127, 16, 14, 75, 0 },
        { true, 128, 16, 14, 37, 1 }, { true, 128, 35, 14, 0x10023, 1 }, { true, 128, 35, 14, 0x10024, 1 }, { true, 128, 35, 14, 0x20024, 1 },
    };
    for (const Case &c : kCases)
    {
        SetCaps(c.bR, c.iAlu, c.iTex, c.iVersion);
        const char *p = Fragment(c.iId);
        // Null is tested first, because the second test dereferences the pointer.
        EXPECT_EQ(!p ? 0 : !*p ? 1 : 2, c.iResult) << std::hex << c.iId << std::dec << " R " << c.bR << " alu " << c.iAlu << " tex "
                                                   << c.iTex << " version " << c.iVersion;
    }
}

// The text is assembled in the device's buffer: it stays until the next assembly
TEST_F(ShadowPrograms, OcclusionTextLivesInTheTextBuffer)
{
    SetCaps(true, 128, 35, 14);
    const char *p8 = Fragment(36);
    // Must be copied before the next request, which overwrites the characters that p8 points to.
    const std::string s8 = p8;
    const char *p32 = Fragment(0x1004b);
    EXPECT_EQ(p8, p32);
    EXPECT_GT(std::strlen(p32), s8.size());
    // Going back to the shorter text shows that nothing of the longer one is left behind its end.
    EXPECT_EQ(std::string(Fragment(36)), s8);
}
