/*
 * Checks the translation of ARB assembly programs into HLSL, first one step at a time and then as
 * whole texts. Step wraps a fresh Context around a text buffer, so no flag carries over from one
 * case to the next, while Translate runs the full chain. Much of the coverage sits in tables that
 * pair a source text with its exact output, so even a changed blank or line feed in the emitted
 * text fails a row. The last tests fix the size limits and show that two devices do not share a
 * result buffer.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramTranslation.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramNames.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using T = GFXProgramTranslation;

namespace {

// Runs one step over a text, with the program kind and wide coordinates given
template <typename F> std::string Step( F f, const char *pText, bool bFragment, bool bWide = false )
{
    // All calls with the same step type share this buffer, so the result is returned as a
    // std::string copy before a later call writes over it.
    static char aOut[T::kOutputSize];
    char aLine[8];
    GFXProgramText o(aOut, sizeof aOut, aLine, sizeof aLine);
    T::Context c { o };
    c.bFragment = bFragment;
    c.bWide = bWide;
    f(c, pText);
    // A step that sets bUnsupported gives a marker that equals no expected text in the tables, so
    // the case fails visibly instead of comparing half-written output.
    return c.bUnsupported ? std::string("<unsupported>") : std::string(o.Finish());
}

// Runs the whole translation into one reused buffer and returns a copy. A null result is recorded
// as a failure and becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string Translate( uint64_t iId, const std::string &s )
{
    static std::unique_ptr<char[]> pOut(new char[T::kOutputSize]);
    const char *p = T::Translate(iId, s.c_str(), pOut.get());
    EXPECT_NE(p, nullptr);
    return p ? p : "";
}

// Reads below VELMO_TEST_DATA, or below tests/data in the working directory when the variable is
// not set. A file that cannot be opened gives an empty string and no error, so callers have to
// check. Binary mode keeps the line ends as stored, which the exact comparisons rely on.
std::string ReadData( const char *pName )
{
    const char *pRoot = std::getenv("VELMO_TEST_DATA");
    std::ifstream f(std::string(pRoot ? pRoot : "tests/data") + "/programs/hlsl/" + pName, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class DeviceWithTranslator : public GFXDevice
{
public:
    using GFXDevice::TranslateProgramString_ARB_to_HLSL;
};

} // namespace

TEST(GFXProgramTranslation, StatementReaderSplitsAtLineFeedsAndSemicolons)
{
    // Holds a blank statement, an empty one between two semicolons, and statements ended by a line
    // feed, a semicolon or both. The reader moves p forward, drops leading blanks and skips empty
    // statements, so five remain.
    const char *p = "  ;\n!!ARBfp1.0\nMOV rOut0, rTmp0;\nEND;;A; B\n";
    std::vector<std::string> a;
    char s[T::kStatementSize];
    bool bTooLong = false;
    while (T::ReadStatement(p, s, bTooLong)) a.emplace_back(s);
    EXPECT_EQ(a, (std::vector<std::string> { "!!ARBfp1.0", "MOV rOut0, rTmp0", "END", "A", "B" }));
    EXPECT_FALSE(bTooLong);
    // Blanks before the header do not matter, and the first statement decides: a fragment header
    // after a vertex header changes nothing.
    EXPECT_TRUE(T::IsFragmentProgramString("\n !!ARBfp1.0\nEND"));
    EXPECT_FALSE(T::IsFragmentProgramString("!!ARBvp1.0\n!!ARBfp1.0"));
}

TEST(GFXProgramTranslation, WideTexCoordsComeFromProjectiveLookupsOrEyeLinearGeneration)
{
    EXPECT_TRUE(T::HasWideTexCoords(uint64_t(1) << 20, true));
    EXPECT_TRUE(T::HasWideTexCoords(uint64_t(1) << 31, true));
    // These bits make a vertex program wide but mean nothing of the kind in a fragment id, so the
    // program kind has to be passed along with the id.
    EXPECT_FALSE(T::HasWideTexCoords(0x3u << 9, true));
    for (uint32_t iShift : { 9u, 12u, 15u, 18u })
    {
        // The value of the field counts, not a single bit: at shift 9 the value 3 is 0x600 and
        // gives wide coordinates, while 2 is 0x400 and does not, although both have bit 10 set.
        EXPECT_TRUE(T::HasWideTexCoords(uint64_t(3) << iShift, false)) << iShift;
        EXPECT_FALSE(T::HasWideTexCoords(uint64_t(2) << iShift, false)) << iShift;
    }
    // Counted from bit 18, bit 20 is the value 4 and not 3, so a vertex program stays narrow.
    EXPECT_FALSE(T::HasWideTexCoords(uint64_t(1) << 20, false));
}

TEST(GFXProgramTranslation, EveryEngineNameSitsInTheRegisterOfItsPosition)
{
    // Expects each name's register to equal its index in the table, so inserting or removing a
    // name shifts the registers of all names behind it.
    const auto Check = []( const char *const *pNames, uint32_t n )
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // The text asks for register 7 whatever the name, so a look-up that trusted the text
            // would fail at every index but 7.
            const std::string s = std::string("PARAM ") + pNames[i] + " = program.local[7]";
            EXPECT_EQ(T::FindRegister(s.c_str()), int32_t(i)) << pNames[i];
        }
    };
    Check(GFXProgramNames::aVertexConstants, GFXProgramNames::kVertexConstantCount);
    Check(GFXProgramNames::aFragmentConstants, GFXProgramNames::kFragmentConstantCount);
    EXPECT_EQ(T::FindRegister("PARAM uFPLight23Dir = program.local[3]"), -1);

    // The device context's look-ups search the same tables
    using Ctx = GFXDeviceContext;
    EXPECT_EQ(Ctx::GetVPConstantIndex("uVPModelViewRow0", GFXProgramNames::VertexConstants()), 0);
    EXPECT_EQ(Ctx::GetVPConstantIndex("uVPSkinMatrices", GFXProgramNames::VertexConstants()), 72);
    // The light registers are not evenly spaced: light 23 has Color at 107 and Pos at 108 but no
    // Dir, so light 24 starts at 109. A register computed from the light number alone would be
    // wrong from there on.
    EXPECT_EQ(Ctx::GetFPConstantIndex("uFPLight22Pos", GFXProgramNames::FragmentConstants()), 106);
    EXPECT_EQ(Ctx::GetFPConstantIndex("uFPLight23Color", GFXProgramNames::FragmentConstants()), 107);
    EXPECT_EQ(Ctx::GetFPConstantIndex("uFPLight24Dir", GFXProgramNames::FragmentConstants()), 109);
    EXPECT_EQ(Ctx::GetFPConstantIndex("uFPLight31Pos", GFXProgramNames::FragmentConstants()), 140);
    EXPECT_EQ(Ctx::GetFPConstantIndex("uFPLight23Dir", GFXProgramNames::FragmentConstants()), -1);
    EXPECT_EQ(Ctx::GetFPTextureIndex("uFPTexture7", GFXProgramNames::FragmentTextures()), 7);
    EXPECT_STREQ(Ctx::GetFPConstantName(14, GFXProgramNames::FragmentConstants()), "uFPCustom9");
}

TEST(GFXProgramTranslation, Declarations)
{
    struct Case { bool bFragment; const char *pArb; const char *pHlsl; };
    // Registers follow the name and not the number in the source: uVPModelMatrixRow1 asks for
    // local 9 and gets c11, uFPLight24Dir asks for 111 and gets c109. The skin matrix array gets
    // 180 entries at c72, whatever its source range says. A name outside the tables is still
    // declared, but without a register. Values in braces become a static const instead of a
    // uniform.
    const Case kCases[] =
    {
        { false, "PARAM uVPConstant0 = { 3.0, 2.0, 1.0, 0.0 };\n",          "static const half4 uVPConstant0 = half4( 3.0, 2.0, 1.0, 0.0 );\n" },
        { true,  "PARAM  uFPConstant1={2.0, 0.5, 0.01, 1.0}",               "static const half4 uFPConstant1 = half4( 2.0, 0.5, 0.01, 1.0);\n" },
        { false, "PARAM uVPModelViewRow2 = state.matrix.modelview.row[2];", "uniform float4 uVPModelViewRow2 :register(c2);\n" },
        { false, "PARAM uVPModelViewITRow1 = state.matrix.modelview.invtrans.row[1];", "uniform float4 uVPModelViewITRow1 :register(c5);\n" },
        { false, "PARAM uVPModelMatrixRow1 = program.local[9];",           "uniform float4 uVPModelMatrixRow1 :register(c11);\n" },
        { false, "PARAM uVPSkinMatrices[] = { program.local[2..193] };",   "uniform float4 uVPSkinMatrices[180] :register(c72);\n" },
        { false, "PARAM uVPTexGen3Row2 = state.texgen[3].eye.r ;",          "uniform half4 uVPTexGen3Row2 :register(c23);\n" },
        { false, "PARAM uVPLight5Pos = program.local[63];",                 "uniform half4 uVPLight5Pos :register(c63);\n" },
        { true,  "PARAM uFPCustom9 = program.local[14];",                   "uniform half4 uFPCustom9 :register(c14);\n" },
        { true,  "PARAM uFPLight11Dir = program.local[59];",                "uniform half4 uFPLight11Dir :register(c59);\n" },
        { true,  "PARAM uFPLight23Pos = program.local[108];",               "uniform half4 uFPLight23Pos :register(c108);\n" },
        { true,  "PARAM uFPLight24Dir = program.local[111];",               "uniform half4 uFPLight24Dir :register(c109);\n" },
        { true,  "PARAM uFPSomething = program.local[5];",                  "uniform half4 uFPSomething;\n" },
        { true,  "TEX rOut0, fragment.texcoord[0], texture[0], 2D;",        "uniform sampler2D uFPTexture0 :register(s0);\n" },
        { true,  "TXP rOut0, fragment.texcoord[3], texture[5], RECT;",      "uniform samplerRECT uFPTexture5 :register(s5);\n" },
        { true,  "TEX a, b, texture[6], RECT;\nTEX c, d, texture[6], 2D;\nTEX e, f, texture[2], 2D;",
                 "uniform samplerRECT uFPTexture6 :register(s6);\nuniform sampler2D uFPTexture2 :register(s2);\n" },
        { false, "TEX rOut0, vertex.texcoord[0], texture[0], 2D;",          "" },
        { true,  "MOV rOut0, texture;",                                     "" },
        { true,  "ATTRIB vColor = fragment.color;\nTEMP rTmp0;\nEND",      "" },
    };
    // Samplers come from the texture reads, as the source has no declarations for them. The target
    // gives the type, and a unit is declared once with the type of its first read: unit 6 is read
    // as RECT and then as 2D, and stays samplerRECT. Vertex programs get no samplers.
    for (const Case &c : kCases)
        EXPECT_EQ(Step(&T::TranslateDeclarations, c.pArb, c.bFragment), c.pHlsl) << c.pArb;
}

TEST(GFXProgramTranslation, InputsAndOutputs)
{
    struct Case { bool bFragment; bool bWide; const char *pArb; const char *pHlsl; };
    // The main result does not depend on a declaration: oPosition is appended unless an OUTPUT
    // line already covers result.position, and a fragment program gets oColor whatever its OUTPUT
    // line calls it. Using result.color[1] adds oColor1, placed after oColor even if it is written
    // first. Fragment coordinates need no ATTRIB line either: sets 2 and 1 used inside
    // instructions are listed once each, in ascending order.
    const Case kCases[] =
    {
        { false, false, "ATTRIB aTexCoord0 = vertex.texcoord[1];\n",    "half2 aTexCoord0 : TEXCOORD1, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aPosition = vertex.position;",          "float4 aPosition : POSITION, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aNormal = vertex.normal;",              "half4 aNormal : NORMAL, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aColor = vertex.color;",                "half4 aColor : COLOR0, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aLmpCoord = vertex.texcoord[2];",       "half2 aLmpCoord : TEXCOORD2, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aTangent = vertex.attrib[6];",          "half4 aTangent : TANGENT, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aWeight = vertex.attrib[1];",           "half4 aWeight : BLENDWEIGHT, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aMatrix = vertex.attrib[5];",           "uint4 aMatrix : BLENDINDICES, out float4 oPosition : POSITION" },
        { false, false, "ATTRIB aOther = vertex.attrib[9];",            "half4 aOther, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT vFogCoord = result.fogcoord;",          "out half vFogCoord : FOG, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT vTexCoord1 = result.texcoord[1];",      "out half2 vTexCoord1 : TEXCOORD1, out float4 oPosition : POSITION" },
        { false, true,  "OUTPUT vTexCoord7 = result.texcoord[7];",      "out half4 vTexCoord7 : TEXCOORD7, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT vEyePos = result.texcoord[7];",         "out half4 vEyePos : TEXCOORD7, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT vColor = result.color;",                "out half4 vColor : COLOR0, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT vColor = result.color.secondary;",      "out half4 vColor : COLOR0, out float4 oPosition : POSITION" },
        { false, false, "OUTPUT oPos = result.position;\nMOV oPos, a;", "out half4 oPos : POSITION" },
        { true,  false, "ATTRIB vColor = fragment.color;",              "half4 vColor : COLOR0, out half4 oColor : COLOR0" },
        { true,  false, "ATTRIB vFogCoord = fragment.fogcoord;",        "float vFogCoord : FOG, out half4 oColor : COLOR0" },
        { true,  false, "ATTRIB vTexCoord3 = fragment.texcoord[3];",    "half2 vTexCoord3 : TEXCOORD3, out half4 oColor : COLOR0" },
        { true,  true,  "ATTRIB vTexCoord3 = fragment.texcoord[3];",    "half4 vTexCoord3 : TEXCOORD3, out half4 oColor : COLOR0" },
        { true,  false, "OUTPUT oOut = result.color;\nMOV result.color, rOut0;", "out half4 oColor : COLOR0" },
        { true,  false, "MUL r, fragment.texcoord[2], fragment.texcoord[1];\nADD r, fragment.texcoord[2], r;",
                        "half2 vTexCoord1 : TEXCOORD1, half2 vTexCoord2 : TEXCOORD2, out half4 oColor : COLOR0" },
        { true,  true,  "TEX r, fragment.texcoord[0], texture[0], 2D;", "half4 vTexCoord0 : TEXCOORD0, out half4 oColor : COLOR0" },
        { true,  false, "MOV result.color[1], r;\nMOV result.color, r;", "out half4 oColor : COLOR0, out half4 oColor1 : COLOR1" },
    };
    for (const Case &c : kCases)
    {
        // Inputs run before outputs on the same Context, because both write into one parameter
        // list and the outputs need a comma only if something stands before them.
        const auto Both = []( T::Context &x, const char *p ) { T::TranslateInputs(x, p); T::TranslateOutputs(x, p); };
        EXPECT_EQ(Step(Both, c.pArb, c.bFragment, c.bWide), c.pHlsl) << c.pArb;
    }
}

TEST(GFXProgramTranslation, Temporaries)
{
    // TEMP gives a half4, while ADDRESS gives an int because it indexes arrays. Extra blanks after
    // the keyword are skipped, and other statements give nothing.
    EXPECT_EQ(Step(&T::TranslateTemporaries, "TEMP rTmp0;\nTEMP     rEyePos;\nADDRESS  a0;\nMOV rTmp0, a;", false),
              "half4 rTmp0;\nhalf4 rEyePos;\nint a0;\n");
    // rBaseUV is singled out by name and follows the width of the texture coordinates. The
    // instruction step cuts a value moved into it to .xy in the same narrow case, so the two steps
    // have to agree.
    EXPECT_EQ(Step(&T::TranslateTemporaries, "TEMP rBaseUV;", true, false), "half2 rBaseUV;\n");
    EXPECT_EQ(Step(&T::TranslateTemporaries, "TEMP rBaseUV;", true, true), "half4 rBaseUV;\n");
}

// TEX adds .xy to a coordinate without a swizzle, while TXP hands over the whole vector, because
// the projective functions divide by its last component. KIL maps straight to clip, as both
// discard when a component is below zero. DSC subtracts its second operand first, so a value below
// that operand discards.
TEST(GFXProgramTranslation, Instructions)
{
    struct Case { bool bWide; const char *pArb; const char *pHlsl; };
    // A plain MOV cuts an unswizzled source to the width of its destination: mask .xy takes .xy,
    // and vFogCoord takes .x because it is a scalar. The saturating forms differ by instruction,
    // so one common wrapper would not match these rows. LRP reverses its operands, since ARB
    // weights the second operand by the first: with a = 1, both LRP r, a, b, c and lerp(c, b, a)
    // give b. SGE swaps too, because step takes the edge first.
    const Case kCases[] =
    {
        { false, "MOV rOut0, rTmp0",                        "rOut0 = rTmp0;\n" },
        { false, "MOV rOut0.w, rTmp0",                      "rOut0.w = rTmp0.x;\n" },
        { false, "MOV rOut0.xy, rTmp0",                     "rOut0.xy = rTmp0.xy;\n" },
        { false, "MOV rOut0.xyz, rTmp0",                    "rOut0.xyz = rTmp0.xyz;\n" },
        { false, "MOV rOut0.xyzw, rTmp0",                   "rOut0.xyzw = rTmp0;\n" },
        { false, "MOV rOut0.w, rTmp0.z",                    "rOut0.w = rTmp0.z;\n" },
        { false, "MOV vFogCoord, rTmp0",                    "vFogCoord = rTmp0.x;\n" },
        { false, "MOV vTexCoord0, aTexCoord0",              "vTexCoord0 = aTexCoord0.xy;\n" },
        { true,  "MOV vTexCoord0, aTexCoord0",              "vTexCoord0 = aTexCoord0;\n" },
        { false, "MOV rBaseUV, rTmp0",                      "rBaseUV = rTmp0.xy;\n" },
        { false, "MOV_SAT rOut0.w, rTmp0",                  "rOut0.w = clamp(rTmp0, 0.0, 1.0);\n" },
        { false, "ARL a0.x, rTmp1.y",                       "a0 = rTmp1.y;\n" },
        { false, "ADD r, a, b",                             "r = a + b;\n" },
        { false, "ADD_SAT r, a, b",                         "r = min(a + b, 1.0);\n" },
        { false, "SUB r, a, -b.x",                          "r = a - -b.x;\n" },
        { false, "SUB_SAT r, a, b",                         "r = clamp(a - b, 0.0, 1.0);\n" },
        { false, "MUL r, a, b",                             "r = a * b;\n" },
        { false, "MUL_SAT r, a, b",                         "r = min(a * b, 1.0);\n" },
        { false, "MAD r, a, b, c",                          "r = a * b + c;\n" },
        { false, "MAD_SAT r, a, b, c",                      "r = min(a * b + c, 1.0);\n" },
        { false, "DP3 r.x, a, b.xyz",                       "r.x = dot(a.xyz, b.xyz);\n" },
        { false, "DP3_SAT rTmp0.y, rEyeSpaceNormal, uFPLight0Dir", "rTmp0.y = max(dot(rEyeSpaceNormal.xyz, uFPLight0Dir.xyz), 0.0);\n" },
        { false, "DP4 result.position.x, uVPModelViewProjRow0, aPosition", "oPosition.x = dot(uVPModelViewProjRow0, aPosition);\n" },
        { false, "DP4_SAT r, a, b",                         "r = clamp(dot(a, b), 0.0, 1.0);\n" },
        { false, "ABS r, a",                                "r = abs(a);\n" },
        { false, "ABS_SAT r, a",                            "r = clamp(abs(a), 0.0, 1.0);\n" },
        { false, "MAX r, a, b",                             "r = max(a, b);\n" },
        { false, "MAX_SAT r, a, b",                         "r = clamp(max(a, b), 0.0, 1.0);\n" },
        { false, "MIN r, a, b",                             "r = min(a, b);\n" },
        { false, "MIN_SAT r, a, b",                         "r = clamp(min(a, b), 0.0, 1.0);\n" },
        { false, "FRC r, a",                                "r = frac(a);\n" },
        { false, "FRC_SAT r, a",                            "r = clamp(frac(a), 0 ,1);\n" },
        { false, "POW r.x, a.x, b.y",                       "r.x = pow(a.x, b.y);\n" },
        { false, "POW_SAT r.x, a.x, b.y",                   "r.x = min(pow(a.x, b.y), 1.0);\n" },
        { false, "RSQ r.w, a.w",                            "r.w = rsqrt(a.w);\n" },
        { false, "RSQ_SAT r.w, a.w",                        "r.w = min(rsqrt(a.w), 1.0);\n" },
        { false, "RCP r.w, a.w",                            "r.w = 1.0 / a.w;\n" },
        { false, "RCP_SAT r.w, a.w",                        "r.w = clamp(1.0 / a.w, 0.0, 1.0);\n" },
        { false, "EX2 r, a",                                "r = exp2(a);\n" },
        { false, "EX2_SAT r, a",                            "r = clamp(exp2(a), 0.0, 1.0);\n" },
        { false, "XPD r, a, b",                             "r = half4(cross(a.xyz, b.xyz), 0.0);\n" },
        { false, "XPD_SAT r, a, b",                         "r = clamp(half4(cross(a.xyz, b.xyz), 0.0), 0.0, 1.0);\n" },
        { false, "LRP r, a, b, c",                          "r = lerp(c, b, a);\n" },
        { false, "LRP_SAT r, a, b, c",                      "r = clamp(lerp(c, b, a), 0.0, 1.0);\n" },
        { false, "SGE r, a, b",                             "r = step(b, a);\n" },
        { false, "SGE_SAT r, a, b",                         "r = step(b, a);\n" },
        { false, "SLT r, a, b",                             "r = (a<b)?1.0:0.0;\n" },
        { false, "SLT_SAT r, a, b",                         "r = (a<b)?1.0:0.0;\n" },
        { false, "TEX rOut0, fragment.texcoord[0], texture[0], 2D", "rOut0 = tex2D(uFPTexture0, vTexCoord0.xy);\n" },
        { false, "TEX rOut0, fragment.texcoord[1], texture[1], RECT", "rOut0 = texRECT(uFPTexture1, vTexCoord1.xy);\n" },
        { false, "TEX_SAT r, a.zw, texture[2], 2D",         "r = clamp(tex2D(uFPTexture2, a.zw), 0.0, 1.0);\n" },
        { false, "TEX_SAT r, a, texture[2], CUBE",          "r = clamp(texRECT(uFPTexture2, a.xy), 0.0, 1.0);\n" },
        { false, "TXP r, fragment.texcoord[3], texture[3], 2D", "r = tex2Dproj(uFPTexture3, vTexCoord3);\n" },
        { false, "TXP r, a, texture[3], RECT",              "r = texRECTproj(uFPTexture3, a);\n" },
        { false, "TXP_SAT r, a, texture[3], 2D",            "r = clamp(tex2Dproj(uFPTexture3, a), 0.0, 1.0);\n" },
        { false, "TXP_SAT r, a, texture[3], RECT",          "r = clamp(texRECTproj(uFPTexture3, a), 0.0, 1.0);\n" },
        { false, "NRM r, a",                                "r = normalize(a);\n" },
        { false, "KIL rTmp0",                               "clip(rTmp0);\n" },
        { false, "DSC rOut0.w, uFPAlphaParams.x",           "clip(rOut0.w - uFPAlphaParams.x);\n" },
        // Renames
        { false, "MOV result.color, rOut0",                 "oColor = rOut0;\n" },
        { false, "MOV result.color[0].rgb, rOut0.rgb",      "oColor.rgb = rOut0.rgb;\n" },
        { false, "MOV result.color.a, rOut0.a",             "oColor.a = rOut0.a;\n" },
        { false, "MOV result.color[1].a, rOut0.a",          "oColor1.a = rOut0.a;\n" },
        { false, "MUL r, fragment.texcoord[6].z, uFPConstant1.y", "r = vTexCoord6.z * 0.5f;\n" },
        { false, "MAD r, uFPConstant1.x, uFPConstant1.z, uFPConstant1.w", "r = 2.0f * 0.01f + 1.0f;\n" },
        { false, "MUL vFogCoord.x, a.z, b.x",               "vFogCoord = a.z * b.x;\n" },
        { false, "DP4 r.y, uVPSkinMatrices[a0.x+1], aPosition", "r.y = dot(uVPSkinMatrices[a0+1], aPosition);\n" },
        { false, "DP4 r.y, uVPSkinMatrices[a0.x+3], aPosition", "r.y = dot(uVPSkinMatrices[a0.x+3], aPosition);\n" },
        { false, "MOV r, -fragment.texcoord[0]",            "r = -fragment.texcoord[0];\n" },
        // Operands: blanks after commas only; a blank before a comma gives an empty operand
        { false, "MAD rObjPos,    rTmp3,      aWeight.w,   rObjPos", "rObjPos = rTmp3 * aWeight.w + rObjPos;\n" },
        { false, "ADD r , a, b",                            "r =  + a;\n" },
        // Not instructions
        { false, "M34 r, a, b",                             "" },
        { false, "NRM_SAT r, a",                            "" },
        { false, "ARL_SAT a0.x, r.x",                       "" },
        { false, "MOVE r, a",                               "" },
        { false, "PARAM r = { 1, 2, 3, 4 }",                "" },
    };
    // All rows run as a fragment program, even those with vertex names. Components of uFPConstant1
    // turn into literals, x to w being 2.0, 0.5, 0.01 and 1.0 as in its declaration above, so both
    // places must change together. An unknown instruction such as MOVE gives an empty text and
    // leaves bUnsupported unset, or the marker from Step would appear here.
    for (const Case &c : kCases)
        EXPECT_EQ(Step(&T::TranslateInstructions, c.pArb, true, c.bWide), c.pHlsl) << c.pArb;
}

TEST(GFXProgramTranslation, ReorderingPutsParametersInKeyOrder)
{
    struct Case { bool bFragment; const char *pIn; const char *pOut; };
    // Inputs stand before outputs, and within a group the order follows the parameter and not the
    // number of its semantic: vNormal in TEXCOORD4 comes before the fog and before vTexCoord0.
    const Case kCases[] =
    {
        { false, "void main(out half4 vColor : COLOR0, float4 aPosition : POSITION, out float4 oPosition : POSITION, half2 aTexCoord0 : TEXCOORD1, out half2 vTexCoord1 : TEXCOORD1)\n",
                 "void main(float4 aPosition : POSITION, half2 aTexCoord0 : TEXCOORD1, out half4 vColor : COLOR0, out half2 vTexCoord1 : TEXCOORD1, out float4 oPosition : POSITION)\n" },
        { false, "void main(out half4 vTexCoord0 : TEXCOORD0, out half vFogCoord : FOG, out half4 vNormal : TEXCOORD4, half4 aTangent : TANGENT)",
                 "void main(half4 aTangent : TANGENT, out half4 vNormal : TEXCOORD4, out half vFogCoord : FOG, out half4 vTexCoord0 : TEXCOORD0)" },
        { true,  "void main(half2 vTexCoord0 : TEXCOORD0, half4 vEyePos : TEXCOORD7, half4 vColor : COLOR0, out half4 oColor : COLOR0, out half4 oColor1 : COLOR1)",
                 "void main(half4 vColor : COLOR0, half4 vEyePos : TEXCOORD7, half2 vTexCoord0 : TEXCOORD0, out half4 oColor : COLOR0, out half4 oColor1 : COLOR1)" },
        // A parameter without a key is dropped and leaves its separator; the blanks stand before ')'
        { true,  "void main(half4 vOther, out half4 oColor : COLOR0)",
                 "void main(out half4 oColor : COLOR0,             )" },
        { true,  "void main()",     "void main()" },
        { true,  "void mane(b, a)", "void mane(b, a)" },
    };
    for (const Case &c : kCases)
    {
        // The text is rearranged in place, so it has to be a writable copy and keeps its length.
        // That is why a dropped parameter leaves blanks: half4 vOther has 12 characters, which
        // with the blank of the separator makes 13 before the closing parenthesis.
        std::string s = c.pIn;
        // A main without parameters, or a text without main, also counts as success and stays
        // unchanged.
        EXPECT_TRUE(T::ReorderMainParameters(s.data(), c.bFragment));
        EXPECT_EQ(s, c.pOut);
    }
}

TEST(GFXProgramTranslation, SmallProgramsMatchTheirHandWrittenTexts)
{
    for (const char *pName : { "vp-small", "fp-small" })
    {
        const std::string sArb = ReadData((std::string(pName) + ".arb").c_str());
        // ReadData gives an empty text for a missing file, which would still translate to a bare
        // main. Stopping here names the missing program instead of showing a misleading
        // difference.
        ASSERT_FALSE(sArb.empty()) << pName;
        EXPECT_EQ(Translate(0, sArb), ReadData((std::string(pName) + ".hlsl").c_str())) << pName;
    }
}

TEST(GFXProgramTranslation, NothingRecognisableStillGivesTheSkeletonOfMain)
{
    // Without a fragment header a text counts as a vertex program, so the empty one gets
    // oPosition.
    EXPECT_EQ(Translate(0, ""), "[optimizeAutoZ(true)]\nvoid main(out float4 oPosition : POSITION)\n{\n}\n");
    EXPECT_EQ(Translate(0, "!!ARBfp1.0\nEND\n"), "[removeUnusedInputs]\nvoid main(out half4 oColor : COLOR0)\n{\n}\n");
    char aOut[T::kOutputSize];
    // A null source gives an empty string rather than the skeleton, and the returned pointer can
    // still be read.
    EXPECT_STREQ(T::Translate(0, nullptr, aOut), "");
}

TEST(GFXProgramTranslation, TextsPastTheBoundsGiveAnEmptyText)
{
    const std::string sHead = "!!ARBvp1.0\n";
    // Statements: 255 characters pass, 256 do not
    const std::string s255 = "PARAM uVPConstant0 = { " + std::string(232, '1');
    // The part before the digits has 23 characters, and 23 + 232 = 255. The assertion catches an
    // edit that would move the text off the limit.
    ASSERT_EQ(s255.size(), 255u);
    EXPECT_NE(Translate(0, sHead + s255 + ";\n"), "");
    EXPECT_EQ(Translate(0, sHead + s255 + "x;\n"), "");
    // Operands: 31 characters pass, 32 do not
    EXPECT_NE(Translate(0, sHead + "MOV r, " + std::string(31, 'a') + ";\n"), "");
    EXPECT_EQ(Translate(0, sHead + "MOV r, " + std::string(32, 'a') + ";\n"), "");
    // Parameters of main: 64 pass (63 inputs and the position), 65 do not; 63 characters each at most
    std::string sInputs;
    for (int i = 0; i < 63; ++i) sInputs += "ATTRIB aIn" + std::to_string(i) + " = vertex.attrib[9];\n";
    EXPECT_NE(Translate(0, sHead + sInputs), "");
    EXPECT_EQ(Translate(0, sHead + sInputs + "ATTRIB aMore = vertex.attrib[9];\n"), "");
    // An ATTRIB without a known source becomes a half4 with no semantic. The type and its blank
    // take 6 characters and the name 57, which makes 63; one more n gives 64 and is refused.
    EXPECT_NE(Translate(0, sHead + "ATTRIB a" + std::string(56, 'n') + ";\n"), "");
    EXPECT_EQ(Translate(0, sHead + "ATTRIB a" + std::string(57, 'n') + ";\n"), "");
    // Output: at most 65,535 bytes
    std::string sLong = sHead;
    // Operands of 30 characters and a short statement keep the other limits out of play. A source
    // line of 132 bytes becomes at least 131 bytes of output, and the 531 lines needed to pass
    // 70,000 give at least 69,561.
    const std::string sLine = "MAD " + std::string(30, 'd') + ", " + std::string(30, 'a') + ", " + std::string(30, 'b') + ", " + std::string(30, 'c') + ";\n";
    while (sLong.size() < 70000) sLong += sLine;
    EXPECT_EQ(Translate(0, sLong), "");
}

TEST(GFXProgramTranslation, EachDeviceTranslatesIntoItsOwnBuffer)
{
    auto a = std::make_unique<DeviceWithTranslator>();
    auto b = std::make_unique<DeviceWithTranslator>();
    const char *pA = a->TranslateProgramString_ARB_to_HLSL(0, "!!ARBfp1.0\nMOV result.color, rOut0;\n");
    // The copy is taken before the second device translates. With a shared buffer the two pointers
    // would be equal and the first text would be gone.
    const std::string sA = pA;
    const char *pB = b->TranslateProgramString_ARB_to_HLSL(0, "!!ARBvp1.0\nMOV result.position, r;\n");
    EXPECT_NE(pA, pB);
    EXPECT_EQ(std::string(pA), sA);
    EXPECT_NE(std::string(pB).find("oPosition = r;\n"), std::string::npos);
}
