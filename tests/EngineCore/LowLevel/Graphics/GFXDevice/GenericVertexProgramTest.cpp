/*
 * Checks the ARB vertex program text generated from an identifier, an options word and two device
 * limits, the texture units and the program parameters. Whole texts are compared with stored
 * files, and tables count expected lines. Further tests cover the number of skin matrices that fit
 * the parameter limit and the differences between the GL and DX9 texts. The fixture sets both
 * limits in its constructor, and tests that vary one write it before each text they generate. The
 * last test also drives GFXProgramText directly with tiny buffers to see how it handles overflow.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramText.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// GL is bit 8 alone. DX9 has bits 0, 1 and 7, and DX11 adds bit 10, which stands for two-component
// coordinate attributes in the table below.
constexpr uint32_t kOptionsGL = 0x100, kOptionsDX9 = 0x83, kOptionsDX11 = 0x483;

// An unreadable file yields an empty string, which GoldenTexts rejects before comparing.
std::string ReadData( const std::string &sName )
{
    const char *pRoot = std::getenv("VELMO_TEST_DATA");
    std::ifstream in(std::string(pRoot ? pRoot : "tests/data") + "/programs/" + sName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Count( const std::string &s, const std::string &sWhat )
{
    size_t n = 0;
    for (size_t i = s.find(sWhat); i != std::string::npos; i = s.find(sWhat, i + 1)) ++n;
    return n;
}

class GenericVertexProgram : public ::testing::Test
{
protected:
    // The body can already use d, although it is declared further down, because member
    // initialisers run before the constructor body.
    GenericVertexProgram( )
    {
        d->MutableCaps().iMaxTextureUnits = 8;
        d->MutableCaps().iMaxVertexProgramParameters = 256;
    }
    // pCount receives the number of skin matrices the program declares and may be left null.
    std::string Text( uint64_t iId, uint32_t iOptions, uint16_t *pCount = nullptr )
    {
        return d->GenGenericVertexProgramString_ARBVP(iId, pCount, BitField32(iOptions));
    }
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
};

} // namespace

TEST_F(GenericVertexProgram, GoldenTexts)
{
    struct Case { uint64_t iId; uint32_t iOptions; const char *pFile; } aCases[] = {
        { 0x0000000000000000, kOptionsGL,  "vp-0000000000000000-gl.txt" },
        { 0x0000000000000000, kOptionsDX9, "vp-0000000000000000-dx9.txt" },
        { 0x0000000008000008, kOptionsGL,  "vp-0000000008000008-gl.txt" },     // directional light with specular
        { 0x0000000008000008, kOptionsDX9, "vp-0000000008000008-dx9.txt" },
        { 0x0000001500000040, kOptionsGL,  "vp-0000001500000040-gl.txt" },     // point lights strong and weak, attenuation-only strong
        { 0x0000000000000001, kOptionsGL,  "vp-0000000000000001-gl.txt" },     // one bone
        { 0x0000000000200004, kOptionsGL,  "vp-0000000000200004-gl.txt" },     // four bones, tangent space
        { 0x0000000001000000, kOptionsGL,  "vp-0000000001000000-gl.txt" },     // distance fog
        { 0x0000000043000000, kOptionsGL,  "vp-0000000043000000-gl.txt" },     // modulated height and distance fog
        { 0x000000000011ea00, kOptionsGL,  "vp-000000000011ea00-gl.txt" },     // generation modes 1-3, texture matrices
        { 0x000000000011ea00, kOptionsDX9, "vp-000000000011ea00-dx9.txt" },
        { 0x0000000004400000, kOptionsGL,  "vp-0000000004400000-gl.txt" },     // light map and a second coordinate set
    };
    for (const Case &k : aCases)
    {
        const std::string sExpected = ReadData(k.pFile);
        ASSERT_FALSE(sExpected.empty()) << k.pFile;
        EXPECT_EQ(Text(k.iId, k.iOptions), sExpected) << k.pFile;
    }
}

// Each matrix takes three parameters, so the count is (limit - fixed) / 3 rounded down, kept
// between 0 and 64. With 6 fixed parameters, a limit of 198 gives 64, 197 gives 63 and 8 gives 0.
// For 0x10000011 the fixed part is 6 + 4 + 3 + 4 = 17, and (96 - 17) / 3 gives 26.
TEST_F(GenericVertexProgram, SkinMatrixCountFollowsTheParameterLimit)
{
    // Fixed parameters of a bare skinned program: 4 projection rows, the constant, the emission
    struct Case { uint64_t iId; int32_t iLimit; uint16_t iCount; } aCases[] = {
        { 0x1, 256, 64 }, { 0x1, 198, 64 }, { 0x1, 197, 63 }, { 0x1, 96, 30 }, { 0x1, 9, 1 }, { 0x1, 8, 0 }, { 0x1, 0, 0 },
        { 0x4, 256, 64 },
        // Modelview (4) and inverse-transpose (3) rows and two lights (4) take their slots first
        { 0x10000011, 96, 26 },
        { 0x0, 256, 0 }, { 0x0, 9, 0 },
    };
    for (const Case &k : aCases)
    {
        d->MutableCaps().iMaxVertexProgramParameters = k.iLimit;
        // A start value that no case expects, so a count that is not written shows up even where 0
        // is the right answer.
        uint16_t n = 999;
        const std::string s = Text(k.iId, kOptionsGL, &n);
        EXPECT_EQ(n, k.iCount) << std::hex << k.iId << std::dec << " limit " << k.iLimit;
        // The array starts at local 2, after the constant and the emission. For 30 matrices it
        // runs from 2 to 91, which is 90 slots. A count of zero must leave the declaration out
        // altogether.
        if (k.iCount) { EXPECT_EQ(Count(s, "PARAM uVPSkinMatrices[] = { program.local[2.." + std::to_string(3 * k.iCount + 1) + "] };\n"), 1u); }
        else          { EXPECT_EQ(Count(s, "uVPSkinMatrices[]"), 0u); }
    }
    // The last case leaves the limit at 9, room for one matrix at most, so it is put back before
    // the texts below are compared.
    d->MutableCaps().iMaxVertexProgramParameters = 256;
    // Weights 5 to 7 act as 4
    for (uint64_t w : { 5u, 6u, 7u }) EXPECT_EQ(Text(w, kOptionsGL), Text(4, kOptionsGL)) << w;
    // A null count pointer must not change the text.
    EXPECT_EQ(d->GenGenericVertexProgramString_ARBVP(1, nullptr, BitField32(kOptionsGL)), Text(1, kOptionsGL));
}

TEST_F(GenericVertexProgram, Properties)
{
    // Each unit has three bits from bit 9 up: two for the generation mode and one for the texture
    // matrix. So 0x800 is the matrix of unit 0 alone, and 0x2800 adds mode 2 on unit 1.
    const uint64_t kAllUnits = 0x1FFE00;        // every unit: eye linear with a texture matrix
    struct Case { const char *pName; uint64_t iId; uint32_t iOptions; int32_t iUnits; const char *pWhat; size_t iCount; } aCases[] = {
        // Units: min(capability, 4); none: no coordinate parameters, outputs or moves
        { "no units: outputs",      kAllUnits, kOptionsGL, 0, "vTexCoord", 0 },
        { "no units: parameters",   kAllUnits, kOptionsGL, 0, "uVPTexGen", 0 },
        { "no units: matrices",     kAllUnits, kOptionsGL, 0, "uVPTexMod", 0 },
        { "two units",              0x0,       kOptionsGL, 2, "OUTPUT vTexCoord", 2 },
        { "eight units act as four",0x0,       kOptionsGL, 8, "OUTPUT vTexCoord", 4 },
        // Per-pixel lighting: base and alpha of the colour, no light parameters or loops
        { "per pixel: no lights",   0x0000000008000128, kOptionsGL, 4, "uVPLight", 0 },
        { "per pixel: no half",     0x0000000008000128, kOptionsGL, 4, "rHalf", 0 },
        { "per pixel: base",        0x0000000008000128, kOptionsGL, 4, "MOV rTmp1, uVPEmissive;\n", 1 },
        { "per pixel: normal out",  0x0000000008000128, kOptionsGL, 4, "OUTPUT vNormal =  result.texcoord[4];\n", 1 },
        // Attenuation-only lights: eye position, no inverse-transpose rows, no half vector
        { "att only: eye position", 0x0000000308000000, kOptionsGL, 4, "TEMP rEyePos;\n", 1 },
        { "att only: no IT rows",   0x0000000308000000, kOptionsGL, 4, "uVPModelViewITRow", 0 },
        { "att only: no rHalf",     0x0000000308000000, kOptionsGL, 4, "TEMP rHalf;", 0 },
        { "att only: no shininess use", 0x0000000308000000, kOptionsGL, 4, "POW", 0 },
        // No lights and the eye normal: the normal written a second time
        { "eye normal twice",       0x0000000020000000, kOptionsGL, 4, "MOV vNormal, rTmp3;\n", 2 },
        // Point light specular: NRM with options bit 1, the six-line half vector without
        { "half NRM",               0x0000000008000020, kOptionsDX9, 4, "NRM rHalf.xyz, rHalf.xyz;\n", 1 },
        { "half long",              0x0000000008000020, kOptionsGL,  4, "MUL rHalf,   rHalf,   rHalf.w;\n", 1 },
        // Options bit 7: whole outputs
        { "normal w",               0x0000000000200000, kOptionsDX9, 4, "MOV vNormal.w, uVPConstant0.z;\n", 1 },
        { "normal w (GL)",          0x0000000000200000, kOptionsGL,  4, "vNormal.w", 0 },
        { "cleared before matrix",  0x0000000000002800, kOptionsDX9, 4, "MOV vTexCoord0, uVPConstant0.wwwz;\n", 1 },
        { "not cleared without gen",0x0000000000000800, kOptionsDX9, 4, "MOV vTexCoord0, uVPConstant0.wwwz;\n", 0 },
        { "cleared with bit 8",     0x0000000000000800, kOptionsGL,  4, "MOV vTexCoord0, uVPConstant0.wwwz;\n", 1 },
        // Options bit 10: two-component coordinate attributes
        { "dx11 copy",              0x0, kOptionsDX11, 4, "MOV vTexCoord0,    uVPConstant0.wwwz;\nMOV vTexCoord0.xy, aTexCoord0;\n", 1 },
        { "dx11 matrix",            0x0000000000000800, kOptionsDX11, 4,
          "MOV rTmp1, uVPConstant0.wwwz;\nMOV rTmp1.xy, aTexCoord0;\nDP4 vTexCoord0.x, rTmp1, uVPTexMod0Row0;\nDP4 vTexCoord0.y, rTmp1, uVPTexMod0Row1;\n", 1 },
        // Sources: unit 1 reads the second set without a light map; unit 2 with one
        { "second set",             0x0000000004000000, kOptionsDX9, 4, "MOV vTexCoord1.xy, aTexCoord1;\n", 1 },
        { "packed depth",           0x0000000080000000, kOptionsGL, 4, "MOV vEyePos, rTmp1;\n", 1 },
        { "eye position",           0x0000000010000000, kOptionsGL, 4, "MOV vEyePos, rEyePos;\n", 1 },
        { "packed depth wins",      0x0000000090000000, kOptionsGL, 4, "MOV vEyePos, rEyePos;", 0 },
        { "vertex colour",          0x0000000000800080, kOptionsGL, 4, "MOV vColor, aColor;\nMOV vColor.w, aColor.w;\n", 1 },
        { "height and distance",    0x0000000003000000, kOptionsGL, 4, "MAX vFogCoord.x, rTmp1.x, rTmp1.y;\n", 1 },
        { "height only",            0x0000000002000000, kOptionsGL, 4, "SUB rTmp1.x,     uVPHeightFogParams.x, rTmp1.y;\nMUL rTmp1.x,     rTmp1.x, uVPHeightFogParams.y;\nMAX vFogCoord.x, rTmp1.x, uVPConstant0.w;\n", 1 },
    };
    for (const Case &k : aCases)
    {
        // Set for every row, so that no row depends on the unit count of the one before.
        d->MutableCaps().iMaxTextureUnits = k.iUnits;
        EXPECT_EQ(Count(Text(k.iId, k.iOptions), k.pWhat), k.iCount) << k.pName;
    }
}

TEST_F(GenericVertexProgram, OpenGLAndDirect3D9DifferOnlyWhereTheyMay)
{
    // Identifiers without normalisations, w writes or matrices: only the coordinate copies differ
    for (uint64_t iId : { 0x0ull, 0x1ull, 0x4400000ull, 0x0000001500000000ull, 0x43000000ull, 0x0000000000800080ull })
    {
        std::string sGL = Text(iId, kOptionsGL);
        for (int n = 0; n < 4; ++n)
        {
            // Both forms have the same length, as ",    " and ".xy, " are five characters each, so
            // the columns after them stay in line and the texts can be compared exactly.
            const std::string a = "MOV vTexCoord" + std::to_string(n) + ",    ", b = "MOV vTexCoord" + std::to_string(n) + ".xy, ";
            // The replacement no longer contains the searched form, so searching again from the
            // same position moves on and the loop ends.
            for (size_t i = sGL.find(a); i != std::string::npos; i = sGL.find(a, i)) sGL.replace(i, a.size(), b);
        }
        EXPECT_EQ(Text(iId, kOptionsDX9), sGL) << std::hex << iId;
    }
}

TEST_F(GenericVertexProgram, TextShapeAndBoundedAssembly)
{
    // Every field at its top under every options word stays far below the buffer
    const uint64_t iLongest = 0x0000003FFFFFFFFF;
    size_t iMax = 0;
    for (uint32_t iOptions : { kOptionsGL, kOptionsDX9, kOptionsDX11, 0xFFFFFFFFu })
    {
        const std::string s = Text(iLongest, iOptions);
        // Fatal, because the substr below needs at least four characters.
        ASSERT_GT(s.size(), 100u);
        EXPECT_EQ(s.rfind("!!ARBvp1.0\n", 0), 0u);
        // Unlike the fragment program text, this one ends without a newline after END.
        EXPECT_EQ(s.substr(s.size() - 4), "\nEND");
        EXPECT_EQ(s.find("\n\n"), std::string::npos);
        iMax = std::max(iMax, s.size());
    }
    EXPECT_LT(iMax, 16384u) << "longest text " << iMax;

    // Overflow gives an empty text, and nothing is written past the buffer
    char aBuffer[40], aLine[16];
    // The writer below is told of 32 bytes out of 40. The last eight keep their 'x' unless
    // something writes too far.
    std::memset(aBuffer, 'x', sizeof(aBuffer));
    GFXProgramText t(aBuffer, 32, aLine, sizeof(aLine));
    t.Line("!!ARBvp1.0");
    t.LineF("PARAM a%d;", 1);
    // The two lines take 11 + 10 = 21 characters with their newlines. Finish can be called here
    // and lines still added afterwards.
    EXPECT_STREQ(t.Finish(), "!!ARBvp1.0\nPARAM a1;\n");
    // Needs 24 more characters with its newline, 45 in all, which is past the 32 available.
    t.Line("MOV rObjPos, aPosition;");
    EXPECT_TRUE(t.HasOverflowed());
    // After an overflow the whole text is dropped, so a caller gets an empty string and not a
    // program cut short.
    EXPECT_STREQ(t.Finish(), "");
    for (size_t i = 32; i < sizeof(aBuffer); ++i) EXPECT_EQ(aBuffer[i], 'x');
    GFXProgramText u(aBuffer, 32, aLine, sizeof(aLine));
    // These 26 characters would fit the 32-byte text buffer but not the 16-byte line buffer, so
    // this tests the limit on a formatted line by itself.
    u.LineF("%s", "a line longer than sixteen");
    EXPECT_STREQ(u.Finish(), "");
}
