/*
 * Turns the text of an ARB vertex or fragment program into HLSL, written to one caller-supplied
 * buffer. Several passes read the same source from the start, and each picks out its own
 * statements: constants and samplers, then the parameters of main, temporaries and instructions.
 * They share a Context with the output, the program kind, the texture coordinate width and the
 * failure flag. The parameter list is sorted in place once the text is complete. A statement,
 * operand or parameter over its bound, or a full buffer, makes the whole result an empty string.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramTranslation.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramNames.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using T = GFXProgramTranslation;

bool StartsWith( const char *p, const char *pPrefix )  { return std::strncmp(p, pPrefix, std::strlen(pPrefix)) == 0; }
// Plain substring search without word limits: "oColor" is also found in "oColor1", so the order of
// tests can matter to callers.
bool Contains( const char *p, const char *pPart )      { return std::strstr(p, pPart) != nullptr; }

// The word after a keyword and its blanks, up to one of the stop characters or the end
void AppendName( GFXProgramText &o, const char *pStatement, uint32_t iSkip, const char *pStops )
{
    const char *p = pStatement + iSkip;
    while (*p == ' ') ++p;
    const char *pEnd = p;
    while (*pEnd && !std::strchr(pStops, *pEnd)) ++pEnd;
    o.Append(p, uint32_t(pEnd - p));
}

void Separator( T::Context &c )
{
    // The flag lives in the context because TranslateInputs and TranslateOutputs write one common
    // parameter list; the second must know whether the first wrote anything.
    if (!c.bFirstParameter) c.oOut.Raw(", ");
    c.bFirstParameter = false;
}

// Lowest unit n whose "<prefix>[n]" the statement contains, -1 for none
int32_t LowestUnit( const char *pStatement, const char *pPrefix )
{
    char a[32];
    // Goes by unit number, not by place in the statement: with both texture[3] and texture[1]
    // present the result is 1.
    for (int32_t i = 0; i < 8; ++i)
    {
        std::snprintf(a, sizeof a, "%s[%d]", pPrefix, int(i));
        if (Contains(pStatement, a)) return i;
    }
    return -1;
}

// Runs f on every statement; a statement over the bound marks the translation unsupported
template <typename F> void ForEachStatement( T::Context &c, const char *pText, F f )
{
    char a[T::kStatementSize];
    bool bTooLong = false;
    while (T::ReadStatement(pText, a, bTooLong)) f(a);
    // f has already run on the cut-off statement by now. That does no harm, because Translate
    // discards the whole output once this flag is set.
    if (bTooLong) c.bUnsupported = true;
}

// Opcodes: plain text and saturated text (null: no saturated form). In the texts %A, %B and %C
// stand for the sources, %3 and %4 for A and B widened to .xyz, %2 for A widened to .xy, %T for
// the texture and %M for A completed to the destination's width. TEX and TXP also have RECT texts.
struct Opcode { const char *pName; const char *pText; const char *pSaturated; };
// The order is fixed by the kOp constants below, which are indexes into this table. Argument order
// differs from ARB where HLSL needs it: LRP computes A * B + (1 - A) * C, so A goes last in lerp,
// and SGE is A >= B, which is step(B, A). A null saturated text makes ParseInstruction reject the
// _SAT form.
const Opcode kOpcodes[] =
{
    { "MOV", "%M",                          "clamp(%A, 0.0, 1.0)" },
    { "ARL", "%M",                          nullptr },
    { "ADD", "%A + %B",                     "min(%A + %B, 1.0)" },
    { "SUB", "%A - %B",                     "clamp(%A - %B, 0.0, 1.0)" },
    { "MUL", "%A * %B",                     "min(%A * %B, 1.0)" },
    { "MAD", "%A * %B + %C",                "min(%A * %B + %C, 1.0)" },
    { "DP3", "dot(%3, %4)",                 "max(dot(%3, %4), 0.0)" },
    { "DP4", "dot(%A, %B)",                 "clamp(dot(%A, %B), 0.0, 1.0)" },
    { "ABS", "abs(%A)",                     "clamp(abs(%A), 0.0, 1.0)" },
    { "MAX", "max(%A, %B)",                 "clamp(max(%A, %B), 0.0, 1.0)" },
    { "MIN", "min(%A, %B)",                 "clamp(min(%A, %B), 0.0, 1.0)" },
    { "FRC", "frac(%A)",                    "clamp(frac(%A), 0 ,1)" },
    { "POW", "pow(%A, %B)",                 "min(pow(%A, %B), 1.0)" },
    { "RSQ", "rsqrt(%A)",                   "min(rsqrt(%A), 1.0)" },
    { "RCP", "1.0 / %A",                    "clamp(1.0 / %A, 0.0, 1.0)" },
    { "EX2", "exp2(%A)",                    "clamp(exp2(%A), 0.0, 1.0)" },
    { "XPD", "half4(cross(%3, %4), 0.0)",   "clamp(half4(cross(%3, %4), 0.0), 0.0, 1.0)" },
    { "LRP", "lerp(%C, %B, %A)",            "clamp(lerp(%C, %B, %A), 0.0, 1.0)" },
    { "SGE", "step(%B, %A)",                "step(%B, %A)" },
    { "SLT", "(%A<%B)?1.0:0.0",             "(%A<%B)?1.0:0.0" },
    { "TEX", "tex2D(%T, %2)",               "clamp(tex2D(%T, %2), 0.0, 1.0)" },
    { "TXP", "tex2Dproj(%T, %A)",           "clamp(tex2Dproj(%T, %A), 0.0, 1.0)" },
    { "NRM", "normalize(%A)",               nullptr },
    { "KIL", "",                            nullptr },
    { "DSC", "",                            nullptr },
};
// Positions in kOpcodes, counted from 0; they must be adjusted whenever an entry is added before
// them.
constexpr int32_t kOpTEX = 20, kOpTXP = 21, kOpKIL = 23, kOpDSC = 24;
// First index: 0 for TEX, 1 for TXP. Second index: 1 for the saturated form.
const char *const kRectTexts[2][2] = { { "texRECT(%T, %2)", "clamp(texRECT(%T, %2), 0.0, 1.0)" },
                                       { "texRECTproj(%T, %A)", "clamp(texRECTproj(%T, %A), 0.0, 1.0)" } };

// Exact operand renames
struct Rename { const char *pFrom; const char *pTo; };
// Only a complete match is replaced. The uFPConstant1 components become fixed numbers without a
// look at the program's own PARAM line. The address register loses its ".x" because it is declared
// as a plain int; this also takes the dot out of the uVPSkinMatrices operands, which the width
// completion would otherwise take for a swizzle.
const Rename kRenames[] =
{
    { "result.position", "oPosition" }, { "result.position.x", "oPosition.x" }, { "result.position.y", "oPosition.y" },
    { "result.position.z", "oPosition.z" }, { "result.position.w", "oPosition.w" },
    { "result.color", "oColor" }, { "result.color[0]", "oColor" },
    { "result.color.rgb", "oColor.rgb" }, { "result.color[0].rgb", "oColor.rgb" },
    { "result.color.a", "oColor.a" }, { "result.color[0].a", "oColor.a" },
    { "result.color[1]", "oColor1" }, { "result.color[1].rgb", "oColor1.rgb" }, { "result.color[1].a", "oColor1.a" },
    { "vFogCoord.x", "vFogCoord" },
    { "uFPConstant1.x", "2.0f" }, { "uFPConstant1.y", "0.5f" }, { "uFPConstant1.z", "0.01f" }, { "uFPConstant1.w", "1.0f" },
    { "a0.x", "a0" },
    { "uVPSkinMatrices[a0.x+0]", "uVPSkinMatrices[a0+0]" }, { "uVPSkinMatrices[a0.x+1]", "uVPSkinMatrices[a0+1]" },
    { "uVPSkinMatrices[a0.x+2]", "uVPSkinMatrices[a0+2]" },
};

// "fragment.texcoord[n]" with an optional ".x" to ".w" -> "vTexCoordn" and the suffix;
// "texture[n]" -> "uFPTexturen"
bool RenameUnit( const char *p, char (&aOut)[T::kOperandSize] )
{
    static const char kTexCoord[] = "fragment.texcoord[";
    static const char kTexture[] = "texture[";
    const uint32_t n = uint32_t(std::strlen(p));
    // sizeof counts the terminator, so this asks for the 18 characters of the prefix plus at least
    // a digit and a bracket, 20 in all.
    if (StartsWith(p, kTexCoord) && n >= sizeof kTexCoord + 1)
    {
        const char *q = p + sizeof kTexCoord - 1;
        if (q[0] < '0' || q[0] > '7' || q[1] != ']') return false;
        const char *pSuffix = q + 2;
        // In ASCII w comes directly before x, y and z, so one range covers the four components. A
        // longer suffix is refused and the operand keeps its ARB name.
        if (*pSuffix && !(pSuffix[0] == '.' && pSuffix[1] >= 'w' && pSuffix[1] <= 'z' && !pSuffix[2])) return false;
        std::snprintf(aOut, sizeof aOut, "vTexCoord%c%s", q[0], pSuffix);
        return true;
    }
    if (StartsWith(p, kTexture) && n == sizeof kTexture + 1 && p[n - 2] >= '0' && p[n - 2] <= '7' && p[n - 1] == ']')
    {
        std::snprintf(aOut, sizeof aOut, "uFPTexture%c", p[n - 2]);
        return true;
    }
    return false;
}

void RenameOperand( char (&a)[T::kOperandSize] )
{
    for (const Rename &r : kRenames)
        if (std::strcmp(a, r.pFrom) == 0) { std::snprintf(a, sizeof a, "%s", r.pTo); return; }
    // A second buffer is needed because the suffix that RenameUnit prints still points into the
    // source operand.
    char aRenamed[T::kOperandSize];
    if (RenameUnit(a, aRenamed)) std::memcpy(a, aRenamed, sizeof a);
}

// The MOV completion: ".x", ".xy", ".xyz" or nothing for a source without a swizzle
const char *MovCompletion( const char *pDest, bool bWide )
{
    // Indexed by the number of destination components less one: "oColor.rgb" has three letters,
    // giving index 2 and ".xyz". Without a dot the width follows from how the destination is
    // declared: vFogCoord is a scalar, and vTexCoord and rBaseUV are half2 unless the wide form is
    // in use.
    static const char *const kSuffixes[4] = { ".x", ".xy", ".xyz", "" };
    int32_t i = 3;
    if (const char *pDot = std::strchr(pDest, '.'))
    {
        i = int32_t(std::strlen(pDot + 1)) - 1;
        i = i < 0 ? 0 : i > 3 ? 3 : i;
    }
    else if (Contains(pDest, "vFogCoord")) i = 0;
    else if ((Contains(pDest, "vTexCoord") || Contains(pDest, "rBaseUV")) && !bWide) i = 1;
    return kSuffixes[i];
}

void AppendWidened( GFXProgramText &o, const char *pOperand, const char *pSuffix )
{
    o.Raw(pOperand);
    // A dot is taken as an existing swizzle, so "r0" becomes "r0.xyz" while "r0.xyz" is left
    // alone.
    if (!std::strchr(pOperand, '.')) o.Raw(pSuffix);
}

} // namespace

// Copies the next statement without its separator and moves the cursor past it. Separators before
// it are skipped first, so an empty result, and with it false, occurs only at the end of the text.
bool GFXProgramTranslation::ReadStatement( const char *&pCursor, char (&aOut)[kStatementSize], bool &bTooLong )
{
    const char *p = pCursor;
    while (*p == '\n' || *p == ' ' || *p == ';') ++p;
    uint32_t n = 0;
    while (*p && *p != '\n' && *p != ';')
    {
        // Keeps one place for the terminator: the longest accepted statement has kStatementSize -
        // 1 characters. The loop still ends normally, so the caller receives the cut-off text
        // together with the flag.
        if (n + 1 >= kStatementSize)
        {
            // Too long: the rest of the statement is skipped and the translation refused
            bTooLong = true;
            while (*p && *p != '\n' && *p != ';') ++p;
            break;
        }
        aOut[n++] = *p++;
    }
    aOut[n] = '\0';
    pCursor = p;
    return n != 0;
}

// Only the first statement is examined, so the header has to come before everything else. Null or
// empty text counts as not being a fragment program.
bool GFXProgramTranslation::IsFragmentProgramString( const char *pText )
{
    char a[kStatementSize];
    bool bTooLong = false;
    return pText && ReadStatement(pText, a, bTooLong) && Contains(a, "!!ARBfp1.0");
}

// Decides between half4 and half2 texture coordinates from the program id. A fragment id needs bit
// 20 or bit 31; a vertex id needs the value 3 in one of four two-bit fields. For example 0x3000
// has 3 in the field at bit 12 and is wide, while 0x1000 has 1 there and is not.
bool GFXProgramTranslation::HasWideTexCoords( uint64_t iId, bool bFragment )
{
    if (bFragment) return ((iId >> 20) & 1u) || ((iId >> 31) & 1u);
    for (uint32_t iShift : { 9u, 12u, 15u, 18u })
        if (((iId >> iShift) & 3u) == 3u) return true;
    return false;
}

// The result is an index into whichever table matched; the uVP and uFP prefixes keep the two
// apart. -1 means that the name has no fixed register.
int32_t GFXProgramTranslation::FindRegister( const char *pStatement )
{
    for (uint32_t i = 0; i < GFXProgramNames::kVertexConstantCount; ++i)
        if (Contains(pStatement, GFXProgramNames::aVertexConstants[i])) return int32_t(i);
    for (uint32_t i = 0; i < GFXProgramNames::kFragmentConstantCount; ++i)
        if (Contains(pStatement, GFXProgramNames::aFragmentConstants[i])) return int32_t(i);
    return -1;
}

void GFXProgramTranslation::TranslateDeclarations( Context &c, const char *pText )
{
    // One flag per unit, so a texture sampled by several instructions is declared once.
    bool aSamplers[8] = { };
    ForEachStatement(c, pText, [&]( const char *s )
    {
        GFXProgramText &o = c.oOut;
        if (StartsWith(s, "PARAM "))
        {
            // These carry their values in the program text and become compile-time constants
            // instead of uniforms: "PARAM uFPConstant1 = { 2.0, 0.5, 0.01, 1.0 }" gives "static
            // const half4 uFPConstant1 = half4( 2.0, 0.5, 0.01, 1.0 );".
            if (Contains(s, "uVPConstant") || Contains(s, "uFPConstant"))
            {
                o.Raw("static const half4 ");
                const char *p = s + 6;
                while (*p == ' ') ++p;
                const char *pName = p;
                while (*p && !std::strchr(" =[;", *p)) ++p;
                o.Append(pName, uint32_t(p - pName));
                o.Raw(" = half4( ");
                while (*p == ' ' || *p == '=' || *p == '{') ++p;
                const char *pValue = p;
                while (*p && *p != '}' && *p != ';') ++p;
                o.Append(pValue, uint32_t(p - pValue));
                o.Raw(");\n");
                return;
            }
            const bool bSkin = Contains(s, "uVPSkinMatrices");
            o.Raw(bSkin || Contains(s, "uVPModelView") || Contains(s, "uVPModelMatrix") ? "uniform float4 " : "uniform half4 ");
            // Stopping at the bracket drops any array size of the source; the skinning array gets
            // its own size next.
            AppendName(o, s, 6, " =[;");
            if (bSkin) o.Raw("[180]");
            const int32_t iRegister = FindRegister(s);
            // A name outside the tables is still declared, but without a register clause.
            if (iRegister >= 0)
            {
                char a[24];
                std::snprintf(a, sizeof a, " :register(c%d)", int(iRegister));
                o.Raw(a);
            }
            o.Raw(";\n");
            return;
        }
        // Samplers have no declaration in the source, so they are derived from the instructions
        // that use them.
        if (!c.bFragment || !Contains(s, "texture")) return;
        const int32_t iUnit = LowestUnit(s, "texture");
        if (iUnit < 0 || aSamplers[iUnit]) return;
        aSamplers[iUnit] = true;
        char a[96];
        // The first statement that uses a unit settles its sampler type. "TEX r0,
        // fragment.texcoord[0], texture[2], 2D" gives "uniform sampler2D uFPTexture2
        // :register(s2);".
        std::snprintf(a, sizeof a, "uniform %s uFPTexture%d :register(s%d);\n", Contains(s, "RECT") ? "samplerRECT" : "sampler2D",
                      int(iUnit), int(iUnit));
        o.Raw(a);
    });
}

void GFXProgramTranslation::TranslateInputs( Context &c, const char *pText )
{
    // The semantic comes from the binding on the right of the statement, whereas the type is
    // chosen from the name on its left. Generic attributes 1, 5 and 6 are mapped to the blend
    // weight, blend index and tangent semantics.
    static const char *const kBindings[][2] =
    {
        { "vertex.position", " : POSITION" }, { "vertex.normal", " : NORMAL" },
        { "vertex.texcoord[0]", " : TEXCOORD0" }, { "vertex.texcoord[1]", " : TEXCOORD1" }, { "vertex.texcoord[2]", " : TEXCOORD2" },
        { "vertex.color", " : COLOR0" }, { "vertex.attrib[6]", " : TANGENT" }, { "vertex.attrib[1]", " : BLENDWEIGHT" },
        { "vertex.attrib[5]", " : BLENDINDICES" }, { "fragment.color", " : COLOR0" }, { "fragment.fogcoord", " : FOG" },
        { "fragment.texcoord[0]", " : TEXCOORD0" }, { "fragment.texcoord[1]", " : TEXCOORD1" }, { "fragment.texcoord[2]", " : TEXCOORD2" },
        { "fragment.texcoord[3]", " : TEXCOORD3" }, { "fragment.texcoord[4]", " : TEXCOORD4" }, { "fragment.texcoord[5]", " : TEXCOORD5" },
        { "fragment.texcoord[6]", " : TEXCOORD6" }, { "fragment.texcoord[7]", " : TEXCOORD7" },
    };
    ForEachStatement(c, pText, [&]( const char *s )
    {
        if (!StartsWith(s, "ATTRIB ")) return;
        Separator(c);
        GFXProgramText &o = c.oOut;
        if (Contains(s, "vFogCoord"))                                o.Raw("float ");
        else if (Contains(s, "vTexCoord"))                           o.Raw(c.bWide ? "half4 " : "half2 ");
        else if (Contains(s, "aTexCoord") || Contains(s, "aLmpCoord")) o.Raw("half2 ");
        else if (Contains(s, "aPosition"))                           o.Raw("float4 ");
        else if (Contains(s, "aMatrix"))                             o.Raw("uint4 ");
        else                                                         o.Raw("half4 ");
        AppendName(o, s, 7, " =;");
        for (const auto &b : kBindings)
            if (Contains(s, b[0])) { o.Raw(b[1]); break; }
    });
}

// Continues the parameter list begun by TranslateInputs. Vertex programs list their OUTPUT
// statements; fragment programs get the coordinates they read directly, followed by their colour
// outputs.
void GFXProgramTranslation::TranslateOutputs( Context &c, const char *pText )
{
    GFXProgramText &o = c.oOut;
    if (!c.bFragment)
    {
        bool bPosition = false;
        ForEachStatement(c, pText, [&]( const char *s )
        {
            if (!StartsWith(s, "OUTPUT ")) return;
            Separator(c);
            if (Contains(s, "vFogCoord"))                               o.Raw("out half ");
            else if (Contains(s, "vTexCoord") && !Contains(s, "vColor")) o.Raw(c.bWide ? "out half4 " : "out half2 ");
            else                                                        o.Raw("out half4 ");
            AppendName(o, s, 7, " =;");
            if (Contains(s, "result.position"))       { o.Raw(" : POSITION"); bPosition = true; }
            else if (Contains(s, "result.color"))     o.Raw(" : COLOR0");
            else if (Contains(s, "result.fogcoord"))  o.Raw(" : FOG");
            else if (const int32_t iUnit = LowestUnit(s, "result.texcoord"); iUnit >= 0)
            {
                char a[32];
                std::snprintf(a, sizeof a, " : TEXCOORD%d", int(iUnit));
                o.Raw(a);
            }
        });
        // Instructions that write result.position are renamed to oPosition, so that parameter has
        // to exist when no OUTPUT statement declares the position.
        if (!bPosition)
        {
            Separator(c);
            o.Raw("out float4 oPosition : POSITION");
        }
        return;
    }
    bool aUnits[8] = { };
    ForEachStatement(c, pText, [&]( const char *s )
    {
        // ATTRIB statements have been handled by TranslateInputs. What remains are instructions
        // naming fragment.texcoord[n] themselves; the parameter name must equal the one RenameUnit
        // gives that operand.
        if (StartsWith(s, "ATTRIB ")) return;
        const int32_t iUnit = LowestUnit(s, "fragment.texcoord");
        if (iUnit < 0 || aUnits[iUnit]) return;
        aUnits[iUnit] = true;
        Separator(c);
        char a[48];
        std::snprintf(a, sizeof a, "%s vTexCoord%d : TEXCOORD%d", c.bWide ? "half4" : "half2", int(iUnit), int(iUnit));
        o.Raw(a);
    });
    Separator(c);
    o.Raw("out half4 oColor : COLOR0");
    // Searches the whole text, so a single mention of the second colour is enough to add its
    // output.
    if (Contains(pText, "result.color[1]"))
    {
        Separator(c);
        o.Raw("out half4 oColor1 : COLOR1");
    }
}

void GFXProgramTranslation::TranslateTemporaries( Context &c, const char *pText )
{
    ForEachStatement(c, pText, [&]( const char *s )
    {
        GFXProgramText &o = c.oOut;
        if (StartsWith(s, "TEMP "))
        {
            // Has to agree with MovCompletion, which completes a source to ".xy" for a narrow
            // rBaseUV.
            o.Raw(Contains(s, "rBaseUV") && !c.bWide ? "half2 " : "half4 ");
            AppendName(o, s, 5, " =;");
            o.Raw(";\n");
        }
        else if (StartsWith(s, "ADDRESS "))
        {
            // A scalar, which is why kRenames turns "a0.x" into "a0".
            o.Raw("int ");
            AppendName(o, s, 8, " =;");
            o.Raw(";\n");
        }
    });
}

// Splits a statement into opcode and operands and renames the operands. False with bTooLong unset
// means that no known opcode starts the statement, as with declarations, and the caller then
// writes nothing for it.
bool GFXProgramTranslation::ParseInstruction( const char *s, Instruction &o, bool &bTooLong )
{
    o = Instruction();
    const char *p = nullptr;
    for (int32_t i = 0; i < int32_t(sizeof kOpcodes / sizeof kOpcodes[0]) && !p; ++i)
    {
        const uint32_t n = uint32_t(std::strlen(kOpcodes[i].pName));
        if (std::strncmp(s, kOpcodes[i].pName, n) != 0) continue;
        // The blank after the name is required, so a longer word that merely begins with an opcode
        // is not accepted. The skip of n + 5 covers "_SAT " with its blank.
        if (s[n] == ' ')                                                       { o.iOpcode = i; p = s + n + 1; }
        else if (kOpcodes[i].pSaturated && StartsWith(s + n, "_SAT "))         { o.iOpcode = i; o.bSaturate = true; p = s + n + 5; }
    }
    if (!p) return false;
    // Runs for the full operand count; once the text is used up, the remaining operands become
    // empty strings.
    for (uint32_t i = 0; i < kOperandCount; ++i)
    {
        while (*p == ' ') ++p;
        const char *pStart = p;
        while (*p && *p != ' ' && *p != ',' && *p != ';') ++p;
        const uint32_t n = uint32_t(p - pStart);
        if (n >= kOperandSize) { bTooLong = true; return false; }
        std::memcpy(o.aOperands[i], pStart, n);
        o.aOperands[i][n] = '\0';
        if (*p) ++p;
        RenameOperand(o.aOperands[i]);
    }
    return true;
}

void GFXProgramTranslation::TranslateInstructions( Context &c, const char *pText )
{
    ForEachStatement(c, pText, [&]( const char *s )
    {
        Instruction in;
        bool bTooLong = false;
        if (!ParseInstruction(s, in, bTooLong))
        {
            if (bTooLong) c.bUnsupported = true;
            return;
        }
        GFXProgramText &o = c.oOut;
        const char *D = in.aOperands[0], *A = in.aOperands[1], *B = in.aOperands[2], *C = in.aOperands[3];
        // clip discards the pixel when a component is negative. DSC therefore discards where its
        // first operand is below the second: 0.3 - 0.5 = -0.2.
        if (in.iOpcode == kOpKIL || in.iOpcode == kOpDSC)
        {
            o.Raw("clip(");
            o.Raw(D);
            if (in.iOpcode == kOpDSC) { o.Raw(" - "); o.Raw(A); }
            o.Raw(");\n");
            return;
        }
        const Opcode &op = kOpcodes[in.iOpcode];
        // Never null here, since ParseInstruction accepts _SAT only for opcodes with a saturated
        // text.
        const char *pForm = in.bSaturate ? op.pSaturated : op.pText;
        // For these two opcodes the fourth operand is the texture target; whatever is not exactly
        // "2D" takes the RECT text.
        if ((in.iOpcode == kOpTEX || in.iOpcode == kOpTXP) && std::strcmp(C, "2D") != 0)
            pForm = kRectTexts[in.iOpcode == kOpTXP][in.bSaturate];
        o.Raw(D);
        o.Raw(" = ");
        // Expands the template. "DP3_SAT r0.x, r1, r2" uses "max(dot(%3, %4), 0.0)" and becomes
        // "r0.x = max(dot(r1.xyz, r2.xyz), 0.0);".
        for (const char *f = pForm; *f; ++f)
        {
            if (*f != '%' || !f[1]) { o.Append(f, 1); continue; }
            switch (*++f)
            {
            case 'A': o.Raw(A); break;
            case 'B': o.Raw(B); break;
            case 'C': o.Raw(C); break;
            case 'T': o.Raw(B); break;                  // the texture operand of TEX and TXP
            case '3': AppendWidened(o, A, ".xyz"); break;
            case '4': AppendWidened(o, B, ".xyz"); break;
            case '2': AppendWidened(o, A, ".xy"); break;
            case 'M': o.Raw(A); if (!std::strchr(A, '.')) o.Raw(MovCompletion(D, c.bWide)); break;
            default:  break;
            }
        }
        o.Raw(";\n");
    });
}

// Sorts the parameters of main by the key lists, inside the space they already occupy. Returns
// false only if there are too many parameters or one is too long; a missing or empty list counts
// as success.
bool GFXProgramTranslation::ReorderMainParameters( char *pFrom, bool bFragment )
{
    // Vertex inputs are matched by name ahead of the semantics. aTexCoord0 also carries TEXCOORD0,
    // so it must be taken first for the later TEXCOORD0 key to find the output. The run from
    // vColor to TEXCOORD3 is the same in both lists.
    static const char *const kVertexKeys[] =
    {
        "aPosition", "aNormal", "aColor", "aTexCoord0", "aTexCoord1", "aWeight", "aMatrix", "aTangent", "aLmpCoord", "vColor",
        "TEXCOORD4", "TEXCOORD5", "TEXCOORD6", "TEXCOORD7", "FOG", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "oPosition",
    };
    static const char *const kFragmentKeys[] =
    {
        "vColor", "TEXCOORD4", "TEXCOORD5", "TEXCOORD6", "TEXCOORD7", "FOG", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3",
        "oColor", "oColor1",
    };
    char *pOpen = std::strstr(pFrom, "void main(");
    if (!pOpen) return true;
    // "void main(" has 10 characters, so this is the first one after the bracket.
    char *pList = pOpen + 10;
    char *pClose = std::strchr(pList, ')');
    if (!pClose || pClose == pList) return true;

    char aSlots[kMaxParameters][kParameterSize];
    uint32_t nSlots = 0;
    for (char *p = pList; ; )
    {
        char *pEnd = p;
        while (pEnd < pClose && *pEnd != ',') ++pEnd;
        if (nSlots == kMaxParameters || pEnd - p >= int(kParameterSize)) return false;
        std::memcpy(aSlots[nSlots], p, size_t(pEnd - p));
        aSlots[nSlots++][pEnd - p] = '\0';
        if (pEnd == pClose) break;
        p = pEnd + 1;
        while (p < pClose && *p == ' ') ++p;
    }
    // The slots hold copies by now. Blanking first leaves spaces, not old text, wherever the
    // rewritten list turns out shorter.
    std::memset(pList, ' ', size_t(pClose - pList));

    bool aTaken[kMaxParameters] = { };
    uint32_t nWritten = 0;
    char *pOut = pList;
    const auto Write = [&]( const char *p )
    {
        // Never past the list: the slots came from it with separators at least as long
        const size_t n = std::min<size_t>(std::strlen(p), size_t(pClose - pOut));
        // No terminator is copied, as the bracket and the body of main follow directly in the same
        // buffer.
        std::memcpy(pOut, p, n);
        pOut += n;
    };
    const char *const *pKeys = bFragment ? kFragmentKeys : kVertexKeys;
    const uint32_t nKeys = bFragment ? sizeof kFragmentKeys / sizeof *kFragmentKeys : sizeof kVertexKeys / sizeof *kVertexKeys;
    // Each key takes at most one slot, and a slot that matches no key is not written back, so a
    // new kind of parameter needs a key here. The oColor key gets oColor and not oColor1 because
    // TranslateOutputs writes oColor first.
    for (uint32_t k = 0; k < nKeys; ++k)
        for (uint32_t i = 0; i < nSlots; ++i)
        {
            if (aTaken[i] || !Contains(aSlots[i], pKeys[k])) continue;
            aTaken[i] = true;
            Write(aSlots[i]);
            if (++nWritten < nSlots) Write(", ");
            break;
        }
    return true;
}

// The order of the passes is the order of the HLSL text, so declarations must precede main and
// temporaries must precede the instructions. Null input gives an empty string.
const char *GFXProgramTranslation::Translate( uint64_t iId, const char *pText, char *pOut )
{
    // Only formatted lines use this buffer, and the translator writes none, so its small size does
    // not matter.
    char aLine[8];
    GFXProgramText o(pOut, kOutputSize, aLine, sizeof aLine);
    if (!pText) return o.Finish();
    Context c { o };
    // Must be known before the width, since the id bits are read differently for the two program
    // kinds.
    c.bFragment = IsFragmentProgramString(pText);
    c.bWide     = HasWideTexCoords(iId, c.bFragment);

    TranslateDeclarations(c, pText);
    o.Raw(c.bFragment ? "[removeUnusedInputs]\n" : "[optimizeAutoZ(true)]\n");
    const uint32_t iMain = o.GetLength();
    o.Raw("void main(");
    TranslateInputs(c, pText);
    TranslateOutputs(c, pText);
    o.Raw(")\n{\n");
    TranslateTemporaries(c, pText);
    TranslateInstructions(c, pText);
    o.Raw("}\n");
    // The sort comes last in the condition, so it only runs on text that is complete.
    if (c.bUnsupported || o.HasOverflowed() || !ReorderMainParameters(pOut + iMain, c.bFragment))
    {
        pOut[0] = '\0';
        return pOut;
    }
    return o.Finish();
}

// The result lies in aTranslatedText, so the next translation into that buffer overwrites it.
const char *GFXDevice::TranslateProgramString_ARB_to_HLSL( uint64_t iId, const char *pText ) const
{
    // Translate is not told the size of the buffer and relies on kOutputSize alone, so the two
    // must stay equal.
    static_assert(sizeof aTranslatedText == GFXProgramTranslation::kOutputSize);
    return GFXProgramTranslation::Translate(iId, pText, aTranslatedText);
}

}} // namespace Corvane::EngineCore
