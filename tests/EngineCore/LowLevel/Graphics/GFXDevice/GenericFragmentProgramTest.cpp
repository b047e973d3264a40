/*
 * Checks the ARB fragment program text that the device generates from a 64-bit identifier and an
 * options word. GoldenTexts compares whole texts with stored files, while the table tests count
 * how often chosen lines or fragments occur in a text. The unit test parses the texture reads back
 * out of the text and holds them against GetGenericFragmentProgramUnits, so the two results must
 * agree on which map sits on which unit. The last test checks the frame and length of texts with
 * nearly every identifier field filled.
 */
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// The tables below tie single bits to text: bit 1 gives NRM, bit 5 fog arithmetic instead of the
// ARB_fog_exp option, and bit 6 the DSC alpha test. 0x23 holds bits 0, 1 and 5, and 0x63 adds bit
// 6.
constexpr uint32_t kOptionsGL = 0x0, kOptionsDX9 = 0x23, kOptionsDX11 = 0x63;
// Bit 8 is set in each identifier used here, including the literal ones in GoldenTexts.
constexpr uint64_t kGeneric = 0x100;

// A file that cannot be opened gives an empty string, not an error, so the caller has to test for
// it. The default root is relative to the working directory.
std::string ReadData( const std::string &sName )
{
    const char *pRoot = std::getenv("VELMO_TEST_DATA");
    std::ifstream in(std::string(pRoot ? pRoot : "tests/data") + "/programs/" + sName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping matches count too. sWhat must
// not be empty, because an empty string matches at every position.
size_t Count( const std::string &s, const std::string &sWhat )
{
    size_t n = 0;
    for (size_t i = s.find(sWhat); i != std::string::npos; i = s.find(sWhat, i + 1)) ++n;
    return n;
}

// The units of every "texture[n]" reference, with the register the line writes
std::vector<std::pair<std::string, uint32_t>> TextureReads( const std::string &s )
{
    std::vector<std::pair<std::string, uint32_t>> a;
    std::istringstream in(s);
    for (std::string sLine; std::getline(in, sLine);)
    {
        // Only the first reference on a line is taken, so this relies on the text having one
        // instruction per line.
        const size_t i = sLine.find("texture[");
        if (i == std::string::npos) continue;
        std::istringstream l(sLine);
        std::string sOp, sRegister;
        l >> sOp >> sRegister;
        // "TEX  rTmp0.xyz, fragment.texcoord[1], texture[1], 2D;" gives "rTmp0.xyz," as the second
        // word, cut at the dot to rTmp0. The 8 skips "texture[", and atoi stops at the closing
        // bracket, which leaves unit 1.
        a.emplace_back(sRegister.substr(0, sRegister.find_first_of(".,")), uint32_t(std::atoi(sLine.c_str() + i + 8)));
    }
    return a;
}

class GenericFragmentProgram : public ::testing::Test
{
protected:
    // The text comes back as a std::string of its own, so a later call cannot change one already
    // held.
    std::string Text( uint64_t iId, uint32_t iOptions ) { return d->GenGenericFragmentProgramString_ARBFP(iId, BitField32(iOptions)); }
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

} // namespace

TEST_F(GenericFragmentProgram, GoldenTexts)
{
    // Each file name carries the identifier as 16 hex digits and the options set. 0x10a and 0xb01
    // appear under both GL and DX11, which pins the differences between the two.
    struct Case { uint64_t iId; uint32_t iOptions; const char *pFile; } aCases[] = {
        { 0x0000000000000100, kOptionsGL,   "fp-0000000000000100-gl.txt" },     // generic only
        { 0x0000000000200102, kOptionsGL,   "fp-0000000000200102-gl.txt" },     // type 2, light map
        { 0x0000000080100185, kOptionsGL,   "fp-0000000080100185-gl.txt" },     // type 5, frame buffer (RECT), projective
        { 0x000000000000010a, kOptionsGL,   "fp-000000000000010a-gl.txt" },     // type 10 parallax
        { 0x000000000000010a, kOptionsDX11, "fp-000000000000010a-dx11.txt" },
        { 0x000008890042c101, kOptionsGL,   "fp-000008890042c101-gl.txt" },     // per-pixel lights, specular map, two-channel normal map
        { 0x0000000003000101, kOptionsGL,   "fp-0000000003000101-gl.txt" },     // fresnel colour and opacity
        { 0x0000000000001100, kOptionsGL,   "fp-0000000000001100-gl.txt" },     // packed depth
        { 0x0000000000000b01, kOptionsGL,   "fp-0000000000000b01-gl.txt" },     // RT1 with fog
        { 0x0000000000000b01, kOptionsDX11, "fp-0000000000000b01-dx11.txt" },
        { 0x0000000000002100, kOptionsGL,   "fp-0000000000002100-gl.txt" },     // RT0
    };
    for (const Case &k : aCases)
    {
        const std::string sExpected = ReadData(k.pFile);
        // Stops at a missing or empty file, so that it is reported by name and not as a text
        // mismatch.
        ASSERT_FALSE(sExpected.empty()) << k.pFile;
        EXPECT_EQ(Text(k.iId, k.iOptions), sExpected) << k.pFile;
    }
}

TEST_F(GenericFragmentProgram, TextureUnitsFollowTheUnitList)
{
    // Light map, type 2, normal map, specular map and per-pixel lights: 0 light, 1 base, 2 effect, 3 normal, 4 specular
    const uint64_t iId = kGeneric | 2 | (1u << 21) | (1u << 15) | (1u << 14) | (1u << 17) | (uint64_t(1) << 32);
    const GFXDevice::ProgramUnits u = GFXDevice::GetGenericFragmentProgramUnits(iId);
    // Must be fatal, since the loop below indexes five entries of aMaps.
    ASSERT_EQ(u.iCount, 5);
    const GFXDevice::ProgramMap aExpected[] = { GFXDevice::kProgramMapLight, GFXDevice::kProgramMapBase, GFXDevice::kProgramMapEffect,
                                                GFXDevice::kProgramMapNormal, GFXDevice::kProgramMapSpecular };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(u.aMaps[i], aExpected[i]) << i;
    // The vectors compare in order, so this also fixes the sequence of the reads in the text, not
    // just the unit of each register.
    EXPECT_EQ(TextureReads(Text(iId, kOptionsGL)), (std::vector<std::pair<std::string, uint32_t>>{
        { "rLightMap", 0 }, { "rOut0", 1 }, { "rTmp0", 2 }, { "rNormalMap", 3 }, { "rSpecularMap", 4 } }));
    // Types 5 and 10 read the effect map first
    for (uint64_t iType : { 5u, 10u })
    {
        const GFXDevice::ProgramUnits v = GFXDevice::GetGenericFragmentProgramUnits(kGeneric | iType);
        ASSERT_EQ(v.iCount, 2);
        EXPECT_EQ(v.aMaps[0], GFXDevice::kProgramMapEffect);
        EXPECT_EQ(v.aMaps[1], GFXDevice::kProgramMapBase);
    }

    // A sweep: the units read are exactly 0 .. count - 1, each map on the unit the list gives it
    std::mt19937_64 r(47);
    for (int i = 0; i < 3000; ++i)
    {
        // The mask clears bit 27 and bits 51 to 63 and leaves the other fields random. The
        // generator has a fixed seed, so a failing identifier comes up again on the next run.
        const uint64_t iSample = (r() & 0x0007FFFFF7FFFFFFull) | kGeneric;
        const std::string s = Text(iSample, i & 1 ? kOptionsGL : kOptionsDX11);
        const GFXDevice::ProgramUnits w = GFXDevice::GetGenericFragmentProgramUnits(iSample);
        // A set, because one unit may be read by more than one line.
        std::set<uint32_t> oUnits;
        for (const auto &o : TextureReads(s))
        {
            oUnits.insert(o.second);
            // Checked before the unit is used as an index into aMaps on the next line.
            ASSERT_LT(o.second, w.iCount) << std::hex << iSample;
            const GFXDevice::ProgramMap e = w.aMaps[o.second];
            // Only registers that stand for one kind of map are checked against the list. A read
            // into another register, such as rOut0, is held to the unit range alone.
            if (o.first == "rLightMap")     { EXPECT_EQ(e, GFXDevice::kProgramMapLight) << std::hex << iSample; }
            if (o.first == "rNormalMap" || o.first == "rNormalMapHD") { EXPECT_EQ(e, GFXDevice::kProgramMapNormal) << std::hex << iSample; }
            if (o.first == "rSpecularMap")  { EXPECT_EQ(e, GFXDevice::kProgramMapSpecular) << std::hex << iSample; }
            if (o.first == "rBurstMap" || o.first == "rOverlayMap" || o.first == "rTmp0") { EXPECT_EQ(e, GFXDevice::kProgramMapEffect) << std::hex << iSample; }
        }
        // Each unit is below the count, so having as many distinct units as the count leaves no
        // gaps: five distinct values below 5 can only be 0 to 4.
        ASSERT_EQ(oUnits.size(), w.iCount) << std::hex << iSample;
        // An empty set has no last element to read, so identifiers without maps skip this.
        if (w.iCount) { EXPECT_EQ(*oUnits.rbegin(), w.iCount - 1u) << std::hex << iSample; }
    }
}

TEST_F(GenericFragmentProgram, OptionsWordLines)
{
    const uint64_t iAlphaTest = kGeneric | 1 | (1u << 30), iFog = kGeneric | 1 | (1u << 9);
    // Rows that expect 0 search for a short fragment such as "DSC" or "Fog", so that no variant of
    // the line can slip through. Rows that expect 1 give the exact line with its newline. The 0x40
    // and 0x20 rows set one bit alone, to show that this bit, and not the rest of the DX11 or DX9
    // word, brings the line in.
    struct Case { const char *pName; uint64_t iId; uint32_t iOptions; const char *pWhat; size_t iCount; } aCases[] = {
        { "alpha test GL",      iAlphaTest, kOptionsGL,   "DSC", 0 },
        { "alpha test DX9",     iAlphaTest, kOptionsDX9,  "DSC", 0 },
        { "alpha test DX11",    iAlphaTest, kOptionsDX11, "DSC rOut0.w, uFPAlphaParams.x;\n", 1 },
        { "alpha test bit 6",   iAlphaTest, 0x40,         "DSC rOut0.w, uFPAlphaParams.x;\n", 1 },
        { "no test, DX11",      kGeneric | 1, kOptionsDX11, "DSC", 0 },
        { "fog GL: option",     iFog, kOptionsGL,   "OPTION ARB_fog_exp;\n", 1 },
        { "fog GL: no math",    iFog, kOptionsGL,   "vFogCoord", 0 },
        { "fog DX9: no option", iFog, kOptionsDX9,  "ARB_fog_exp", 0 },
        { "fog DX9: math",      iFog, kOptionsDX9,  "EX2     rTmp0.x, -rTmp0.x;\n", 1 },
        { "fog bit 5 alone",    iFog, 0x20,         "LRP     rOut0.xyz, rTmp0.x, rOut0, uFPFogParams;\n", 1 },
        { "no fog, bit 5",      kGeneric | 1, 0x20, "Fog", 0 },
        { "overlay fog",        kGeneric | 9 | (1u << 9), kOptionsDX9, "LRP rOut0.xyz, rOut0.w, rOut0, rOverlayMap;\nMUL rTmp0.x, vFogCoord.x, uFPFogParams.w;\n", 1 },
        { "overlay no fog",     kGeneric | 9, kOptionsGL, "LRP  rOut0.xyz, rOut0.w, rOut0, rOverlayMap;\n", 1 },
        { "NRM with bit 1",     kGeneric | 10, 0x2, "NRM", 3 + 1 },
        { "no NRM without",     kGeneric | 10, 0x0, "NRM", 0 },
    };
    for (const Case &k : aCases) EXPECT_EQ(Count(Text(k.iId, k.iOptions), k.pWhat), k.iCount) << k.pName;
}

TEST_F(GenericFragmentProgram, LightingProperties)
{
    const uint64_t kSharp = 1u << 16, kSpecular = 1u << 17, kNormalMap = 1u << 15;
    // The light fields hold counts, so uint64_t(2) << 32 means two directional lights. The cast is
    // needed because shifting a 32-bit 1u by 32 or more is undefined.
    const uint64_t kDir1 = uint64_t(1) << 32, kPnt1 = uint64_t(1) << 35, kAtt1 = uint64_t(1) << 39;
    // Lights are numbered in one run: directional, point, attenuation-only. With two directional
    // lights, light 1 starts at 5 + 3 = 8 and has its colour in the third slot, 10. The point
    // light, m = 0, starts at 3 x 2 + 5 = 11, and the attenuation-only light, m = 1, at 13 with
    // its colour at 14.
    struct Case { const char *pName; uint64_t iId; const char *pWhat; size_t iCount; } aCases[] = {
        // Sharp lighting: each diffuse term and each specular term of a light becomes a step
        { "sharp dir diffuse",      kGeneric | kSharp | kSpecular | kDir1, "SGE rTmp0.y, rTmp0.y, uFPConstant1.z;\n", 1 },
        { "sharp dir specular",     kGeneric | kSharp | kSpecular | kDir1, "SGE rTmp0.z, rTmp0.z, uFPConstant1.z;\n", 1 },
        { "sharp point and att",    kGeneric | kSharp | kPnt1 | kAtt1, "SGE rTmp0.y, rTmp0.y, uFPConstant1.z;\n", 2 },
        { "sharp, no specular",     kGeneric | kSharp | kPnt1 | kAtt1, "SGE rTmp0.z", 0 },
        { "att: no specular",       kGeneric | kSharp | kSpecular | kAtt1, "SGE rTmp0.z", 0 },
        { "not sharp",              kGeneric | kSpecular | kDir1 | kPnt1, "SGE", 0 },
        // Local slots: directional n at 5 + 3n (half counted when not declared), then 3 x dirs + 5 + 2m
        { "dir 1 colour",           kGeneric | (uint64_t(2) << 32), "PARAM  uFPLight1Color = program.local[10];\n", 1 },
        { "half undeclared",        kGeneric | (uint64_t(2) << 32), "uFPLight0Half", 0 },
        { "point after two dirs",   kGeneric | (uint64_t(2) << 32) | kPnt1 | kAtt1, "PARAM  uFPLight2Pos  = program.local[11];\n", 1 },
        { "att after the point",    kGeneric | (uint64_t(2) << 32) | kPnt1 | kAtt1, "PARAM  uFPLight3Color = program.local[14];\n", 1 },
        // Strong forms: leading point lights, then leading attenuation-only lights
        { "strong att",             kGeneric | kAtt1 | (uint64_t(1) << 47), "MAX rTmp4.w, rTmp4.w, uFPAlphaParams.z;\n", 1 },
        { "weak att",               kGeneric | kAtt1, "MUL_SAT rTmp4.w, rTmp4.w, uFPLight0Pos.w;\n", 1 },
        // A normal map without directional or point lights: not read, the frame still applied
        { "normal map, att only",   kGeneric | kNormalMap | kAtt1, "texture[", 0 },
        { "frame applied",          kGeneric | kNormalMap | kAtt1, "MAD rEyeSpaceNormal.xyz, rTangent, rEyeSpaceNormal.x, rTmp0;\n", 1 },
        { "interpolated normal",    kGeneric | kNormalMap | kAtt1, "MOV rEyeSpaceNormal, vNormal;\n", 1 },
        { "light map lit",          kGeneric | (1u << 21) | kDir1, "ADD rTmp2.xyz, rTmp2, rLightMap;\n", 1 },
        // RT1 with packed depth: no colour written
        { "rt1 and packed depth",   kGeneric | (1u << 11) | (1u << 12), "result.color", 0 },
        { "inverse fresnel",        kGeneric | 1 | (1u << 26), "LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, rOut0.w;\n", 1 },
        { "inverse fresnel mode 3", kGeneric | 1 | (1u << 26) | (1u << 10), "LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, uFPAlphaParams.w;\n", 1 },
        { "vertex alpha",           kGeneric | 1 | (1u << 6), "MUL rOut0.w, rOut0.w, vColor.w;\n", 1 },
    };
    for (const Case &k : aCases) EXPECT_EQ(Count(Text(k.iId, kOptionsGL), k.pWhat), k.iCount) << k.pName;
}

TEST_F(GenericFragmentProgram, TwoMapEffectTypes)
{
    const uint64_t kIntensity = 1u << 28, kMode2 = 1u << 23;
    // pLines may span several lines, which must then follow each other directly, so the order of
    // the steps is tested as well. In type 6 with both flags, rOut0.w is first scaled by
    // uFPEffectParams.x and only then weights the effect map.
    struct Case { uint64_t iType, iFlags; const char *pLines; } aCases[] = {
        { 2, 0,                     "TEX  rTmp0.xyz, fragment.texcoord[1], texture[1], 2D;\nMUL  rOut0.xyz, rOut0, rTmp0;\n" },
        { 2, kMode2 | kIntensity,   "LRP rTmp0.xyz, rOut0.w, rTmp0, uFPConstant1.wwww;\nLRP rTmp0.xyz, uFPEffectParams.x, rTmp0, uFPConstant1.wwww;\nMUL  rOut0.xyz, rOut0, rTmp0;\n" },
        { 3, kIntensity,            "LRP rTmp0.xyz, uFPEffectParams.x, rTmp0, rOut0;\nLRP  rOut0.xyz, vColor.w, rOut0, rTmp0;\n" },
        { 3, kMode2,                "LRP rTmp0.xyz, rOut0.w, rTmp0, rOut0;\nLRP  rOut0.xyz, vColor.w, rOut0, rTmp0;\n" },
        { 4, kMode2 | kIntensity,   "MUL rTmp0.w, rOut0.w, rTmp0.w;\nMUL rTmp0.w, uFPEffectParams.x, rTmp0.w;\nLRP  rOut0.xyz, rTmp0.w, rTmp0, rOut0;\n" },
        { 6, 0,                     "ADD rOut0.xyz, rTmp0, rOut0;\n" },
        { 6, kIntensity,            "MAD rOut0.xyz, rTmp0, uFPEffectParams.x, rOut0;\n" },
        { 6, kMode2 | kIntensity,   "MUL rOut0.w, rOut0.w, uFPEffectParams.x;\nMAD rOut0.xyz, rOut0.w, rTmp0, rOut0;\n" },
        { 7, 0,                     "ADD_SAT rOut0.xyz, rBurstMap, rOut0;\n" },
        { 7, kIntensity,            "MAD_SAT rOut0.xyz, uFPEffectParams.x, rBurstMap, rOut0;\n" },
        { 7, kMode2 | kIntensity,   "MUL rOut0.w, rOut0.w, uFPEffectParams.x;\nMAD_SAT rOut0.xyz, rOut0.w, rBurstMap, rOut0;\nMOV rOut0.w, uFPAlphaParams.w;\n" },
        { 7, 0,                     "MOV  rBaseUV" },      // none without the base coordinate register
        { 8, kMode2 | kIntensity,   "LRP rTmp0.w, rOut0.w, rTmp0, uFPConstant1.wwww;\nLRP rTmp0.w, uFPEffectParams.x, rTmp0, uFPConstant1.wwww;\nMUL  rOut0.w, rOut0.w, rTmp0.w;\n" },
        { 9, 0,                     "TEX  rOverlayMap, fragment.texcoord[1], texture[1], 2D;\nMUL rOut0.w, rOut0.w, rOverlayMap.w;\n" },
    };
    for (const Case &k : aCases)
    {
        const std::string s = Text(kGeneric | k.iType | k.iFlags, kOptionsGL);
        // This one string marks the row that must find nothing. Wrapping it in std::string
        // compares the characters and not the pointers.
        const bool bAbsent = std::string(k.pLines) == "MOV  rBaseUV";
        EXPECT_EQ(Count(s, k.pLines), bAbsent ? 0u : 1u) << k.iType << " " << std::hex << k.iFlags << "\n" << s;
    }
    // Burst with a light map: the base coordinates are copied with the burst's spacing
    EXPECT_EQ(Count(Text(kGeneric | 7 | (1u << 21), kOptionsGL), "MOV  rBaseUV, fragment.texcoord[1];\n"), 1u);
}

TEST_F(GenericFragmentProgram, TextShapeStaysWithinTheBuffer)
{
    size_t iMax = 0;
    for (uint32_t iOptions : { kOptionsGL, kOptionsDX9, kOptionsDX11, 0xFFFFFFFFu })
        for (uint64_t iType = 0; iType < 64; ++iType)
        {
            // Sets every bit from 6 to 50 and runs the low six bits through 0 to 63, which gives
            // 256 texts over the four options words. Bit 27, left out of the random sweep, is set
            // here.
            const std::string s = Text(0x0007FFFFFFFFFFC0ull | iType, iOptions);
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(s.rfind("!!ARBfp1.0\n", 0), 0u);
            // The text must have at least four characters, or the subtraction wraps and substr
            // throws.
            EXPECT_EQ(s.substr(s.size() - 4), "END\n");
            EXPECT_EQ(s.find("\n\n"), std::string::npos);
            iMax = std::max(iMax, s.size());
        }
    // Tested once after the loops, so a failure reports the longest length of all the texts.
    EXPECT_LT(iMax, 32768u) << "longest text " << iMax;
}
