// Stored HLSL texts: which identifier has one, the conventions they share with translated programs
// (registers, semantics, attributes, precision), the shadow receivers against their overlays, and
// the Direct3D 11 creators taking a stored text before translation.
#include "support/GFXDeviceTestAccess.h"
#include "support/HlslProgramTexts.h"

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXProgramNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace Corvane::EngineCore;
using namespace VelmoTest;
using Strings = std::vector<std::string>;

namespace {

// A number without a stored text gives an empty string rather than null, so the tests below read
// the first character directly: zero there means nothing is stored.
const char *SV( uint64_t i ) { return HlslLookups::GenSpecialVertexProgramString_HLSL(i); }
const char *SF( uint64_t i ) { return HlslLookups::GenSpecialFragmentProgramString_HLSL(i); }
const char *GF( uint64_t i ) { return HlslLookups::GenGenericFragmentProgramString_HLSL(i); }

// Both ends are included, and the numbers in s are merged in: Range(0, 2, { 5 }) gives 0, 1, 2 and
// 5. The set is taken by value, so the caller's copy stays as it was.
std::set<uint32_t> Range( uint32_t a, uint32_t b, std::set<uint32_t> s = { } )
{
    for (uint32_t i = a; i <= b; ++i) s.insert(i);
    return s;
}

// 58 numbers: 0 to 49 and eight more. 50, 51, 56 and 57 lie among them but have no text, and the
// sweep in the first test fails if one of them gains one.
const std::set<uint32_t> kVertexNumbers = Range(0, 49, { 52, 53, 54, 55, 58, 59, 60, 61 });
// The 98 numbers from 0 to 97 less the twelve erased ones, which leaves 86. Several tests loop
// over this set, so a number added here must also meet their rules on precision, discard and
// distinct texts.
const std::set<uint32_t> kFragmentNumbers = [] {
    std::set<uint32_t> s = Range(0, 97);
    for (uint32_t i : { 4, 5, 35, 36, 52, 53, 54, 73, 74, 75, 76, 79 }) s.erase(i);
    return s;
}();

bool Has( const std::string &s, const char *p ) { return s.find(p) != std::string::npos; }

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count( const std::string &s, const std::string &p )
{
    size_t n = 0;
    for (size_t i = s.find(p); i != std::string::npos; i = s.find(p, i + 1)) ++n;
    return n;
}

} // namespace

TEST(HlslPrograms, LookupsAnswerTheListedNumbersOnly)
{
    // The sweep runs well past the highest listed number, 97, so a text stored under an unlisted
    // number below 0x200 shows up as well as a listed one that is missing.
    for (uint32_t i = 0; i < 0x200; ++i)
    {
        EXPECT_EQ(*SV(i) != 0, kVertexNumbers.count(i) == 1) << "vertex " << i;
        EXPECT_EQ(*SF(i) != 0, kFragmentNumbers.count(i) == 1) << "fragment " << i;
        // Rectangle variants, any bit above 15 and any high half: nothing stored
        for (uint64_t iHigh : { 0x10000ull, 0x20000ull, 0x30000ull, 0x40000ull, 0x100000000ull, 0x8000000000000000ull })
        {
            // i stays below 0x200 and the lowest high bit is 0x10000, so the OR never disturbs the
            // number itself. A lookup that dropped the upper bits would answer with the text of i
            // and fail here.
            EXPECT_STREQ(SV(i | iHigh), "") << std::hex << (i | iHigh);
            EXPECT_STREQ(SF(i | iHigh), "") << std::hex << (i | iHigh);
        }
    }
    // Generic programs: every vertex one is translated; three fragment combinations are stored
    for (uint64_t i : { 0x0ull, 0x100ull, 0x3e07ull, 0x80000000ull, 0x7FFFFFFFFFull })
        EXPECT_STREQ(HlslLookups::GenGenericVertexProgramString_HLSL(i), "");
    EXPECT_NE(*GF(0x100), 0);
    // Two C string pointers are compared by address here, so both identifiers must return the same
    // stored array, not two equal copies.
    EXPECT_EQ(GF(0x100), GF(0x20100));
    EXPECT_NE(*GF(0x1100), 0);
    EXPECT_NE(*GF(0x40001101), 0);
    // With std::string on one side this compares the characters, so the two texts must really
    // differ and not just sit at different addresses.
    EXPECT_NE(std::string(GF(0x1100)), GF(0x40001101));
    // Near misses of the stored identifiers: 0x101 is 0x100 with one more bit, 0x40001100 is
    // 0x40001101 with one less, and 0x140001101 would become 0x40001101 if it were cut to 32 bits.
    for (uint64_t i : { 0x0ull, 0x101ull, 0x1101ull, 0x20101ull, 0x40001100ull, 0x100000100ull, 0x100001100ull, 0x140001101ull })
        EXPECT_STREQ(GF(i), "") << std::hex << i;
}

TEST(HlslPrograms, SharedTextsAndCopies)
{
    EXPECT_EQ(SF(44), SF(65));
    EXPECT_EQ(SF(62), SF(63));
    // The placeholders are one magenta text
    for (uint32_t i : { 14, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 28, 29, 30, 31, 32, 33, 34 })
    {
        EXPECT_EQ(SF(i), SF(14)) << i;
        EXPECT_TRUE(Has(SF(i), "float4( 1.0f, 0.0f, 1.0f, 1.0f )"));
    }
    // Every other text is its own
    std::set<std::string> aSeen;
    for (uint32_t i : kFragmentNumbers)
    {
        // Skips the placeholders by address, and 65 and 63 because they share their text with 44
        // and 62, which are still inserted.
        if (SF(i) == SF(14) || i == 65 || i == 63) continue;
        // The set holds contents rather than addresses, so a second copy of a text under another
        // number fails even when it is stored separately.
        EXPECT_TRUE(aSeen.insert(SF(i)).second) << "fragment " << i;
    }
    // Vertex 53 is 58 in half precision
    std::string s53 = SV(53), s58 = SV(58);
    // Checked before the rewriting below, so that the final match can't come from two texts that
    // were equal all along.
    EXPECT_NE(s53, s58);
    // Type names with a size change too, half4 becoming float4. The search can resume at the same
    // position because "float" does not contain "half", so the loop ends.
    for (size_t i = s53.find("half"); i != std::string::npos; i = s53.find("half", i)) s53.replace(i, 4, "float");
    // Vertex 58 carries this attribute and 53 does not, so it has to go before the two can be
    // equal.
    for (const char *p : { "[optimizeAutoZ(true)]\n" })
        if (size_t i = s58.find(p); i != std::string::npos) s58.erase(i, std::string(p).size());
    EXPECT_EQ(s53, s58);
    // Depth copies write a depth output
    for (uint32_t i : { 46, 51 })
        EXPECT_TRUE(Has(SF(i), "out float oDepth : DEPTH")) << i;
}

TEST(HlslPrograms, AttributesPrecisionAndGuards)
{
    // 34 to 49 are the skinned shadow receivers for three and four maps, by the numbering in
    // ShadowReceiversByMapsNormalAndWeights. The other vertex texts must carry the attribute
    // exactly once, so a doubled one fails too.
    const std::set<uint32_t> kNoAutoZ = Range(34, 49, { 1, 2, 53, 54, 55, 60, 61 });
    for (uint32_t i : kVertexNumbers)
        EXPECT_EQ(Count(SV(i), "[optimizeAutoZ(true)]\n"), kNoAutoZ.count(i) ? 0u : 1u) << "vertex " << i;
    // 62 and 63 must be listed together because they share one text. The search is for the bare
    // word anywhere in the text, so a comment containing it would count as well.
    const std::set<uint32_t> kHalf = { 12, 37, 59, 61, 62, 63, 64, 77, 78, 80, 93, 94, 96, 97 };
    for (uint32_t i : kFragmentNumbers)
        EXPECT_EQ(Has(SF(i), "half"), kHalf.count(i) == 1) << "fragment " << i;
    for (uint32_t i : kVertexNumbers)
        EXPECT_EQ(Has(SV(i), "half"), i == 53) << "vertex " << i;
    // Level-0 lookups exactly in the filtered overlays, the smart blur and FXAA; each behind the guard
    const std::set<uint32_t> kTexLod = { 47, 48, 49, 50, 83, 84, 85, 86, 59, 64 };
    for (const StoredHlsl &s : AllStoredHlsl())
    {
        // bSpecial is part of the test because kTexLod holds special fragment numbers only; a
        // generic or vertex text with the same number must not match.
        const bool bLod = s.bSpecial && s.bFragment && kTexLod.count(uint32_t(s.iId));
        EXPECT_EQ(Has(s.sText, "tex2Dlod("), bLod) << s.sName;
        // rfind with position 0 can only match at the very start, so the guard has to be the first
        // thing in the text, ahead of any lookup it redefines. Under the macro the lookup keeps
        // the xy coordinates and drops the level.
        EXPECT_EQ(s.sText.rfind("#ifdef __NO_TEXLOD__\n#define tex2Dlod(s, t) tex2D(s, (t).xy)\n#endif\n", 0) == 0, bLod) << s.sName;
        EXPECT_EQ(Count(s.sText, " main("), 1u) << s.sName;
    }
    // Packed depth constants as written in the format's description
    for (uint32_t i : { 67, 68, 69, 70, 71, 72, 87, 88, 89, 90, 91, 92 })
        EXPECT_TRUE(Has(SF(i), "float4( 1.0f, 1.0f/255.0f, 1.0f/65025.0f, 1.0f/16581375.0f )")) << i;
    // The factors are powers of 255: 255 * 255 = 65025 and 65025 * 255 = 16581375. The special
    // texts above hold their reciprocals, while these two generic texts hold the powers
    // themselves.
    for (uint64_t i : { 0x1100ull, 0x40001101ull })
    {
        EXPECT_TRUE(Has(GF(i), "float4( 1.0f, 255.0f, 65025.0f, 16581375.0f )"));
        EXPECT_TRUE(Has(GF(i), "float4( 1.0f/255.0f, 1.0f/255.0f, 1.0f/255.0f, 0.0f )"));
    }
    // Shadow overlays: white with alpha 0 outside the shadow in 13, 24, 81, 82; discard in 15 and 26 only
    for (uint32_t i : { 13, 24, 81, 82 }) EXPECT_TRUE(Has(SF(i), "return kWhite0;")) << i;
    for (uint32_t i : kFragmentNumbers) EXPECT_EQ(Has(SF(i), "clip("), i == 15 || i == 26) << i;
    // clip discards on a negative value only, so a pixel whose alpha equals uFPAlphaParams.x is
    // kept.
    EXPECT_TRUE(Has(GF(0x40001101), "clip(tex2D(uFPTexture0, vTexCoord0.xy).a - uFPAlphaParams.x)"));
    // No bias in the filtered depth-map overlays
    for (uint32_t i : { 47, 48, 49, 50, 83, 84, 85, 86 }) EXPECT_FALSE(Has(SF(i), "uFPCustom1.w")) << i;
    for (uint32_t i : { 69, 70, 71, 72, 89, 90, 91, 92 }) EXPECT_TRUE(Has(SF(i), "uFPCustom1.w")) << i;
    // The lit overlays, and only they, read the light direction
    for (uint32_t i : { 24, 82, 49, 50, 85, 86, 68, 71, 72, 88, 91, 92, 26 }) EXPECT_TRUE(Has(SF(i), "uFPLight0Dir")) << i;
    for (uint32_t i : { 13, 81, 47, 48, 83, 84, 67, 69, 70, 87, 89, 90, 15 }) EXPECT_FALSE(Has(SF(i), "uFPLight0Dir")) << i;
}

TEST(HlslPrograms, RegistersFollowTheTranslatorsTable)
{
    for (const StoredHlsl &s : AllStoredHlsl())
    {
        for (const HlslRegister &r : Registers(s.sText))
        {
            if (r.cBank == 's')
            {
                // Samplers may appear in fragment texts only. ASSERT leaves the test at once,
                // since the name check below makes sense for fragment samplers alone.
                ASSERT_TRUE(s.bFragment) << s.sName;
                EXPECT_LT(r.iRegister, int(GFXProgramNames::kFragmentTextureCount)) << s.sName;
                EXPECT_EQ(r.sName, "uFPTexture" + std::to_string(r.iRegister)) << s.sName;
                continue;
            }
            // Constants are looked up by name in the table of their own stage, and the same index
            // function serves both despite the VP in its name. Moving a register in a stored text
            // or in the table alone breaks the match.
            const GFXDeviceContext::NameTable t = s.bFragment ? GFXProgramNames::FragmentConstants() : GFXProgramNames::VertexConstants();
            EXPECT_EQ(GFXDeviceContext::GetVPConstantIndex(r.sName.c_str(), t), r.iRegister) << s.sName << ": " << r.sName;
        }
        // Every uniform has its register
        EXPECT_EQ(Count(s.sText, "uniform "), Registers(s.sText).size()) << s.sName;
    }
    // 180 rows from c72 fill c72 to c251. At three rows a bone, that is room for 60 bones.
    EXPECT_TRUE(Has(SV(21), "uniform float4 uVPSkinMatrices[180] :register(c72);"));
    EXPECT_TRUE(Has(SV(0), "uniform float4 uVPCustom0 :register(c64);"));
    EXPECT_TRUE(Has(SF(1), "uniform float4 uFPCustom0 :register(c5);"));
    // Texts that read a constant declare it
    for (const StoredHlsl &s : AllStoredHlsl())
        for (const char *p : { "uFPCustom", "uVPCustom", "uFPTexture", "uFPLight0Dir", "uFPAlphaParams" })
            for (size_t i = s.sText.find(p); i != std::string::npos; i = s.sText.find(p, i + 1))
            {
                // Extends the prefix to the full identifier, stopping at the first character that
                // is not a letter or digit: "uFPCustom1.w" gives uFPCustom1. The cast is needed
                // because isalnum is undefined for negative char values.
                size_t e = i + std::strlen(p);
                while (e < s.sText.size() && std::isalnum(static_cast<unsigned char>(s.sText[e]))) ++e;
                const std::string sName = s.sText.substr(i, e - i);
                const Strings aDeclared = [&] { Strings a; for (const HlslRegister &r : Registers(s.sText)) a.push_back(r.sName); return a; }();
                EXPECT_NE(std::find(aDeclared.begin(), aDeclared.end(), sName), aDeclared.end()) << s.sName << " reads " << sName;
            }
}

TEST(HlslPrograms, ShadowReceiversByMapsNormalAndWeights)
{
    struct Case { uint32_t iNumber, m, n, w; };
    for (uint32_t m = 1; m <= 4; ++m)
        for (uint32_t n = 0; n <= 1; ++n)
            for (uint32_t w = 0; w <= 4; ++w)
            {
                // m is the map count, n whether a normal is used, w the number of bone weights.
                // Unskinned receivers take 10 to 17 and skinned ones 18 to 49: m = 2, n = 1, w = 3
                // gives 18 + 8 + 4 + 2 = 32.
                const uint32_t i = w == 0 ? 10 + 2 * (m - 1) + n : 18 + 8 * (m - 1) + 4 * n + (w - 1);
                const std::string s = SV(i);
                SCOPED_TRACE("receiver " + std::to_string(i));
                // Outputs: maps on TEXCOORD0 up, the eye position next, the normal after it
                Strings aExpected;
                for (uint32_t k = 0; k < m; ++k) aExpected.push_back("TEXCOORD" + std::to_string(k));
                aExpected.push_back("TEXCOORD" + std::to_string(m));
                if (n) aExpected.push_back("TEXCOORD" + std::to_string(m + 1));
                // Comparing whole lists fixes the order and rules out extra outputs. Two maps with
                // a normal must give TEXCOORD0 and 1 for the maps, 2 for the eye position and 3
                // for the normal.
                EXPECT_EQ(MainSemantics(s, true), aExpected);
                const Strings aInputs = MainSemantics(s, false);
                Strings aExpectedInputs = { };
                if (n) aExpectedInputs.push_back("NORMAL");
                if (w) { aExpectedInputs.push_back("BLENDWEIGHT"); aExpectedInputs.push_back("BLENDINDICES"); }
                EXPECT_EQ(aInputs, aExpectedInputs);
                // Checks all four map slots, so a receiver for two maps must use the rows of slots
                // 0 and 1 and must not mention those of 2 and 3.
                for (uint32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(Has(s, ("uVPTexGen" + std::to_string(k) + "Row3").c_str()), k < m) << k;
                EXPECT_EQ(Has(s, "vNormal"), n == 1);
                EXPECT_EQ(Has(s, "uint4 i = aMatrix * 3;"), w > 0);
                // Bone weights used: the first w, each selecting three rows
                for (uint32_t b = 0; b < 4; ++b)
                {
                    const char c = "xyzw"[b];
                    EXPECT_EQ(Count(s, std::string("p.xyz += aWeight.") + c + " * "), b < w ? 1u : 0u) << c;
                    // Row 2 is the last of a bone's three rows. It is read once for the position
                    // and a second time when there is a normal to transform.
                    EXPECT_EQ(Count(s, std::string("uVPSkinMatrices[i.") + c + " + 2]"), b < w ? (n ? 2u : 1u) : 0u) << c;
                }
            }
    // 21 has four weights and no normal, so four uses. 49 has four weights applied to position and
    // normal, so eight. 18 has a single weight.
    EXPECT_EQ(Count(SV(21), "aWeight."), 4u);
    EXPECT_EQ(Count(SV(49), "aWeight."), 8u);
    EXPECT_EQ(Count(SV(18), "aWeight."), 1u);
}

TEST(HlslPrograms, ReceiversWriteWhatTheirOverlaysRead)
{
    // The overlays a shadow draw pairs with the receivers of its map count (no normal / normal)
    struct Family { uint32_t m; std::vector<uint32_t> aPlain, aLit; };
    const Family kFamilies[] =
    {
        { 1, { 81, 13, 87, 67, 83, 47, 89, 69, 84, 48, 90, 70, 14 }, { 82, 24, 88, 68, 85, 49, 91, 71, 86, 50, 92, 72, 25 } },
        { 2, { 15 }, { 26 } },
        { 3, { 18 }, { 29 } },
        { 4, { 21, 22, 23 }, { 32, 33, 34 } },
    };
    for (const Family &f : kFamilies)
        for (uint32_t n = 0; n <= 1; ++n)
            for (uint32_t w = 0; w <= 4; ++w)
            {
                // Same numbering as in the test above, so the two must change together.
                const uint32_t iReceiver = w == 0 ? 10 + 2 * (f.m - 1) + n : 18 + 8 * (f.m - 1) + 4 * n + (w - 1);
                const Strings aOut = MainSemantics(SV(iReceiver), true);
                for (uint32_t iOverlay : n ? f.aLit : f.aPlain)
                {
                    // The overlay's inputs appear among the receiver's outputs, in the same order
                    size_t iAt = 0;
                    // iAt moves past each match, so outputs may be skipped but not taken out of
                    // order. With outputs 0, 1, 2 an overlay reading 0 and 2 passes, while one
                    // reading 1 and then 0 fails.
                    for (const std::string &s : MainSemantics(SF(iOverlay), false))
                    {
                        const auto it = std::find(aOut.begin() + iAt, aOut.end(), s);
                        // ASSERT rather than EXPECT: after a miss, iAt would step beyond the end
                        // of aOut and the next search would start from an invalid iterator.
                        ASSERT_NE(it, aOut.end()) << "overlay " << iOverlay << " reads " << s << " that receiver " << iReceiver << " does not write";
                        iAt = size_t(it - aOut.begin()) + 1;
                    }
                }
            }
    EXPECT_EQ(MainSemantics(SV(11), true), (Strings { "TEXCOORD0", "TEXCOORD1", "TEXCOORD2" }));
    EXPECT_EQ(MainSemantics(SF(24), false), (Strings { "TEXCOORD0", "TEXCOORD1", "TEXCOORD2" }));
    EXPECT_EQ(MainSemantics(SV(13), true), (Strings { "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3" }));
    EXPECT_EQ(MainSemantics(SF(26), false), (Strings { "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3" }));
}

TEST(HlslPrograms, GenericFragmentTextsReadWhatTheTranslatedVertexProgramWrites)
{
    // The using declarations make the generator and the translator callable from the test body.
    class Device : public GFXDeviceTestAccess
    {
    public:
        using GFXDevice::GenGenericVertexProgramString_ARBVP;
        using GFXDevice::TranslateProgramString_ARB_to_HLSL;
    };
    auto d = std::make_unique<Device>();
    d->MutableCaps().iMaxTextureUnits = 8;
    d->MutableCaps().iMaxVertexProgramParameters = 256;
    // Fragment identifier, the vertex identifier of the same draw (plain; packed depth)
    const std::pair<uint64_t, uint64_t> kPairs[] = { { 0x100, 0x0 }, { 0x20100, 0x8 }, { 0x1100, 0x80000000 }, { 0x40001101, 0x80000000 } };
    for (uint32_t iOptions : { 0x83u, 0x483u })
        for (const auto &[iFragment, iVertex] : kPairs)
        {
            // The ARB program is generated first and then translated, with the same vertex
            // identifier given to both steps.
            const std::string sVertex = d->TranslateProgramString_ARB_to_HLSL(iVertex, d->GenGenericVertexProgramString_ARBVP(iVertex, nullptr, BitField32(iOptions)));
            const Strings aOut = MainSemantics(sVertex, true);
            // Only presence is checked here, not order as for the shadow receivers. The full
            // translated program is printed on a miss, since it is not stored anywhere to look up.
            for (const std::string &s : MainSemantics(GF(iFragment), false))
                EXPECT_NE(std::find(aOut.begin(), aOut.end(), s), aOut.end()) << std::hex << iFragment << " reads " << s << "\n" << sVertex;
        }
}
