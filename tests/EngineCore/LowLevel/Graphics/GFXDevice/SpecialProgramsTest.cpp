/*
 * Checks which identifiers of the special programs yield text, under which capabilities, and
 * whether the texts carry the expected interface names. A table gives each fragment identifier its
 * needs as letters, and Holds evaluates those letters against a capability record. The first test
 * walks through the identifiers and compares every answer with the table. The others look at
 * single limits, stray high bits, shared pointers and particular lines of text. Everything works
 * on strings, so no graphics context is used, but the capabilities must be set before a fragment
 * text is requested.
 */
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Requirements as letters: R rectangle textures, V volume textures, P 128 ALU and 16 texture
// instructions with version 14, T 9 texture instructions; a to d the ambient occlusion programs:
// R, 128 ALU, version 14 and 11, 19, 27 or 35 texture instructions. "e:X": no program when X holds,
// null otherwise.
struct Expected { uint32_t iId; const char *pNeeds; };

// Every fragment identifier with an entry, from the table of special fragment programs
const Expected kFragments[] =
{
    { 0, "" }, { 0x10000, "R" }, { 1, "" }, { 0x10001, "R" }, { 2, "" }, { 0x10002, "R" }, { 3, "" }, { 0x10003, "R" },
    { 4, "" }, { 0x10004, "R" }, { 5, "" }, { 0x10005, "R" }, { 6, "" }, { 0x10006, "R" }, { 7, "" }, { 0x10007, "R" },
    { 8, "" }, { 0x10008, "R" }, { 0x20008, "R" }, { 0x30008, "R" },
    { 9, "" }, { 0x10009, "R" }, { 0x20009, "R" }, { 0x30009, "R" },
    { 0x3000a, "RP" }, { 0x1000a, "e:R" }, { 0x2000a, "e:R" },
    { 11, "" }, { 0x1000b, "R" }, { 12, "" }, { 0x1000c, "R" },
    // shadow overlays and ambient occlusion
    { 13, "" }, { 14, "" }, { 15, "" }, { 18, "" }, { 21, "" }, { 22, "P" }, { 23, "P" },
    { 24, "" }, { 25, "" }, { 26, "" }, { 29, "" }, { 32, "" }, { 33, "P" }, { 34, "P" },
    { 47, "" }, { 48, "" }, { 49, "" }, { 50, "" }, { 81, "" }, { 82, "" }, { 83, "" }, { 84, "" }, { 85, "" }, { 86, "" },
    { 35, "e:P" }, { 73, "e:P" }, { 74, "e:P" }, { 75, "e:P" },
    { 36, "a" }, { 0x10049, "b" }, { 0x1004a, "c" }, { 0x1004b, "d" },
    { 37, "e:P" }, { 0x10025, "RP" },
    { 38, "" }, { 39, "" }, { 56, "" }, { 40, "" }, { 0x10028, "R" }, { 41, "" }, { 42, "" }, { 43, "" }, { 44, "" }, { 65, "" },
    { 0x1002d, "" }, { 57, "" }, { 0x10039, "" }, { 58, "" }, { 0x1003a, "" }, { 59, "P" }, { 0x1003b, "RP" },
    { 60, "" }, { 0x1003c, "R" }, { 61, "R" }, { 0x1003d, "R" }, { 0x1003e, "R" }, { 0x1003f, "R" }, { 0x10040, "RT" },
    { 66, "" }, { 0x10042, "" }, { 76, "" }, { 0x1004c, "" }, { 77, "V" }, { 0x1004d, "RV" }, { 78, "V" }, { 0x1004e, "RV" },
    { 80, "" }, { 0x10050, "" }, { 93, "" }, { 0x1005d, "" }, { 94, "" }, { 0x1005e, "" }, { 95, "" }, { 0x1005f, "" },
    { 96, "" }, { 0x10060, "" }, { 97, "" }, { 0x10061, "" },
};

// These numbers have a vertex text only without variant bits; 0x10005, for example, must give an
// empty string.
const uint32_t kVertices[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 53, 54, 55, 58, 59, 60, 61 };

struct CapsCase { const char *pName; bool bR, bV; int iAlu, iTex, iVersion; };
// The last record misses each need by its own limit: 8 texture instructions, for instance, are one
// fewer than T asks for.
const CapsCase kCaps[] =
{
    { "all met", true, true, 128, 16, 14 },
    { "no rectangle", false, true, 128, 16, 14 },
    { "nothing met", false, false, 64, 8, 13 },
};

// The letters add up, so "RP" needs both and an empty string holds under any record. A letter
// without a line here passes as met, so a new one must be added to this loop.
bool Holds( const CapsCase &c, const char *p )
{
    for (; *p; ++p)
    {
        if (*p == 'R' && !c.bR) return false;
        if (*p == 'V' && !c.bV) return false;
        if (*p == 'P' && (c.iAlu < 128 || c.iTex < 16 || c.iVersion < 14)) return false;
        if (*p == 'T' && c.iTex < 9) return false;
        // Each step in the alphabet adds 8 samples and thus 8 texture instructions: 'c' is 2 steps
        // from 'a' and needs 11 + 8 * 2 = 27.
        if (*p >= 'a' && *p <= 'd' && (!c.bR || c.iAlu < 128 || c.iVersion < 14 || c.iTex < 11 + 8 * (*p - 'a'))) return false;
    }
    return true;
}

class SpecialPrograms : public ::testing::Test
{
protected:
    std::unique_ptr<GFXDeviceTestAccess> d = std::make_unique<GFXDeviceTestAccess>();
    void SetCaps( const CapsCase &c )
    {
        GFXDevice::Caps &k = d->MutableCaps();
        k.bRectangleTextures = c.bR;
        k.bVolumeTextures = c.bV;
        k.iMaxFragmentProgramAluInstructions = c.iAlu;
        k.iMaxFragmentProgramTexInstructions = c.iTex;
        k.iVersion = c.iVersion;
    }
};

bool IsProgram( const char *p, const char *pHeader )
{
    const size_t n = std::strlen(p);
    // The length is tested before the comparison of the ending, since p + n - 3 would point in
    // front of a shorter string. The ending must match exactly, so even a newline after END fails.
    return std::strncmp(p, pHeader, std::strlen(pHeader)) == 0 && n >= 3 && std::strcmp(p + n - 3, "END") == 0;
}

} // namespace

TEST_F(SpecialPrograms, EveryIdentifierGivesTheTableResultUnderEachCapabilityRecord)
{
    // Turns the table into a lookup by identifier, as the loops below ask for 262144 identifiers
    // per record and most have no entry.
    std::map<uint32_t, const char *> oFragments;
    for (const Expected &e : kFragments) oFragments[e.iId] = e.pNeeds;
    for (const CapsCase &c : kCaps)
    {
        SetCaps(c);
        uint32_t iTexts = 0, iNulls = 0, iExpectedTexts = 0;
        // Counts the entries that should yield text; those marked "e:" are left out because they
        // give an empty string at best.
        for (const Expected &e : kFragments) iExpectedTexts += std::strncmp(e.pNeeds, "e:", 2) != 0 && Holds(c, e.pNeeds);
        for (uint32_t n = 0; n <= 0xFFFF; ++n)
        for (uint32_t iVariant = 0; iVariant < 4; ++iVariant)
        {
            const uint32_t iId = n | iVariant << 16;
            const char *pVertex = d->GenSpecialVertexProgramString_ARBVP(iId);
            // Vertex requests do not depend on the capabilities and answer with an empty string,
            // not null, when there is no text. The dereference below relies on that.
            ASSERT_NE(pVertex, nullptr);
            bool bVertex = iVariant == 0;
            // Compares with the bare number, which is enough because this branch runs only for
            // variant 0.
            if (bVertex) { bVertex = false; for (uint32_t v : kVertices) bVertex |= v == n; }
            EXPECT_EQ(*pVertex != 0, bVertex) << std::hex << "vertex " << iId;
            if (bVertex) { EXPECT_TRUE(IsProgram(pVertex, "!!ARBvp1.0\n")) << std::hex << iId; }

            const char *pFragment = d->GenSpecialFragmentProgramString_ARBFP(iId);
            const auto it = oFragments.find(iId);
            // An identifier outside the table must give an empty string under every record, since
            // null is kept for programs whose needs are not met.
            if (it == oFragments.end()) { EXPECT_TRUE(pFragment && !*pFragment) << c.pName << std::hex << " fragment " << iId; continue; }
            const bool bEmptyWhenMet = std::strncmp(it->second, "e:", 2) == 0;
            // Moves past the "e:" mark so that only the need itself is evaluated: "e:P" becomes
            // "P".
            const bool bHolds = Holds(c, it->second + (bEmptyWhenMet ? 2 : 0));
            if (!bHolds) { EXPECT_EQ(pFragment, nullptr) << c.pName << std::hex << " fragment " << iId; ++iNulls; continue; }
            ASSERT_NE(pFragment, nullptr) << c.pName << std::hex << " fragment " << iId;
            if (bEmptyWhenMet) { EXPECT_EQ(*pFragment, 0) << c.pName << std::hex << " fragment " << iId; }
            else { EXPECT_TRUE(IsProgram(pFragment, "!!ARBfp1.0\n")) << std::hex << iId; ++iTexts; }
        }
        // Guards the table as well: an entry listed twice, or one above 0x3FFFF that the loops
        // never reach, would make the expected number too large.
        EXPECT_EQ(iTexts, iExpectedTexts) << c.pName;
        // A lower bound and not an exact number, so that a few changes to the table do not break
        // it.
        if (!c.bR) { EXPECT_GE(iNulls, 30u); }
    }
}

TEST_F(SpecialPrograms, HighBitsSharedTextsAndStablePointers)
{
    SetCaps(kCaps[0]);
    // The identifier has 64 bits. Cut down to 32 bits, (1 << 32) | 5 would become 5 and wrongly
    // yield a text. Bit 18 is the first one above the two variant bits.
    for (uint64_t iHigh : { uint64_t(1) << 32, uint64_t(1) << 63, uint64_t(1) << 18, uint64_t(0xFFFFFFFF) << 32 })
    {
        EXPECT_STREQ(d->GenSpecialVertexProgramString_ARBVP(iHigh | 5), "");
        EXPECT_STREQ(d->GenSpecialFragmentProgramString_ARBFP(iHigh | 6), "");
        EXPECT_STREQ(d->GenSpecialFragmentProgramString_ARBFP(iHigh | 0x10006), "");
    }
    // EXPECT_EQ on character pointers compares addresses, so this demands one shared text and not
    // merely equal contents.
    EXPECT_EQ(d->GenSpecialVertexProgramString_ARBVP(53), d->GenSpecialVertexProgramString_ARBVP(58));
    EXPECT_EQ(d->GenSpecialFragmentProgramString_ARBFP(44), d->GenSpecialFragmentProgramString_ARBFP(65));
    EXPECT_NE(d->GenSpecialFragmentProgramString_ARBFP(6), d->GenSpecialFragmentProgramString_ARBFP(0x10006));
    // Constants: the same pointer on every call, and another device answers the same text
    auto d2 = std::make_unique<GFXDeviceTestAccess>();
    // Both devices need the same record, because 0x3000a would be null on one without rectangle
    // textures or the P limits.
    d2->MutableCaps() = d->MutableCaps();
    EXPECT_EQ(d->GenSpecialFragmentProgramString_ARBFP(0x3000a), d2->GenSpecialFragmentProgramString_ARBFP(0x3000a));
    EXPECT_EQ(d->GenSpecialVertexProgramString_ARBVP(0), GFXDeviceTestAccess::GenSpecialVertexProgramString_ARBVP(0));
}

TEST_F(SpecialPrograms, RequirementEdges)
{
    struct Case { int iAlu, iTex, iVersion; bool bR; uint32_t iId; int iResult; };   // 0 null, 1 empty, 2 text
    // The rows take one limit at a time down by a step, as with 0x10040, which has text at 9
    // texture instructions and none at 8. They also show that variant bits alone decide nothing:
    // 61 needs rectangle textures without any, while 0x1002d has one and needs none.
    const Case kCases[] =
    {
        { 128, 16, 14, false, 0x10001, 0 }, { 128, 16, 14, false, 1, 2 },
        { 128, 16, 14, true, 0x2000a, 1 }, { 128, 16, 14, false, 0x2000a, 0 }, { 0, 0, 0, true, 0x1000a, 1 },
        { 128, 16, 14, true, 37, 1 }, { 127, 16, 14, true, 37, 0 }, { 128, 15, 14, true, 37, 0 }, { 128, 16, 13, true, 37, 0 },
        { 127, 16, 14, true, 59, 0 }, { 128, 16, 14, true, 59, 2 }, { 128, 16, 14, false, 0x1003b, 0 },
        { 0, 9, 0, true, 0x10040, 2 }, { 0, 8, 0, true, 0x10040, 0 }, { 0, 9, 0, false, 0x10040, 0 },
        { 0, 0, 0, false, 61, 0 }, { 0, 0, 0, true, 61, 2 },
        { 0, 0, 0, false, 0x1002d, 2 }, { 0, 0, 0, false, 0x10039, 2 }, { 0, 0, 0, false, 0x10042, 2 },
        { 0, 0, 0, true, 45, 1 }, { 0, 0, 0, true, 10, 1 }, { 0, 0, 0, true, 62, 1 }, { 0, 0, 0, true, 64, 1 },
        { 0, 0, 0, true, 46, 1 }, { 0, 0, 0, true, 55, 1 }, { 0, 0, 0, true, 79, 1 }, { 0, 0, 0, true, 0x20000, 1 },
    };
    for (const Case &c : kCases)
    {
        // Volume textures stay on, since none of these identifiers depends on them.
        SetCaps({ "", c.bR, true, c.iAlu, c.iTex, c.iVersion });
        const char *p = d->GenSpecialFragmentProgramString_ARBFP(c.iId);
        const int iResult = !p ? 0 : !*p ? 1 : 2;
        EXPECT_EQ(iResult, c.iResult) << std::hex << c.iId << std::dec << " alu " << c.iAlu << " tex " << c.iTex << " version " << c.iVersion << " R " << c.bR;
    }
}

TEST_F(SpecialPrograms, InterfaceNamesAndSlots)
{
    SetCaps(kCaps[0]);
    struct Case { bool bFragment; uint32_t iId; const char *pLine; };
    // The lines are matched character by character, so spacing counts too, as in the double blanks
    // around vWind. A slot number that changes here must also change wherever the value for that
    // slot is set.
    const Case kCases[] =
    {
        { false, 0, "PARAM  vWind  = program.local[0];" }, { false, 0, "PARAM  vSin   = program.local[1];" },
        { false, 0, "PARAM  vCos   = program.local[2];" }, { false, 0, "PARAM  c0 = { 3.141592, 0.5, 6.283184, 0.159154 };" },
        { false, 3, "PARAM uVPTexGen0Row0 = program.local[0];" }, { false, 3, "PARAM uVPTexGen1Row3 = program.local[7];" },
        { false, 4, "PARAM uVPCustom0 = program.local[8];" }, { false, 4, "PARAM uVPCustom4 = program.local[12];" },
        { false, 7, "PARAM uVPEmissive = state.material.emission;" }, { false, 61, "PARAM uVPCustom5 = program.local[5];" },
        { false, 55, "PARAM uVPCustom7 = program.local[7];" }, { false, 9, "PARAM uVPModelViewProjRow3 = state.matrix.mvp.row[3];" },
        { true, 0x3000a, "PARAM mPrevVP0 = program.local[2];" }, { true, 0x3000a, "PARAM mPrevVP3 = program.local[5];" },
        { true, 0x3000a, "PARAM mCurrVPInv0 = program.local[6];" }, { true, 0x3000a, "PARAM mCurrVPInv3 = program.local[9];" },
        { true, 0x3000a, "{ 0.089, 0.067, 0.044, 0.022 }" }, { true, 0x3000a, "{ 0.285, 0.213, 0.160, 0.120 }" },
        { true, 4, "PARAM coefs = program.local[0];" }, { true, 5, "PARAM offsets = program.local[1];" },
        { true, 0x10005, "PARAM color = program.local[2];" }, { true, 0x1003e, "PARAM lumacoefs = { 0.299, 0.587, 0.114, 0.0 };" },
        { true, 1, "{ 0.299, 0.587, 0.114, 1.0 }" }, { true, 40, "{ 2.0, 2.0, 2.0, 1.0 }" },
        { true, 38, "PARAM uFPCustom8 = program.local[8];" }, { true, 56, "PARAM uFPCustom7 = program.local[7];" },
        { true, 38, "POW " }, { true, 0x10025, "texture[0], RECT;" }, { true, 0x1002d, "texture[1], RECT;" },
        { true, 0x30008, "texture[1], RECT;" }, { true, 0x10008, "texture[1], 2D;" }, { true, 0x20008, "texture[0], 2D;" },
        { true, 77, "texture[1], 3D;" }, { true, 78, "texture[2], 3D;" }, { true, 9, "PARAM uFPCustom3 = program.local[3];" },
    };
    for (const Case &c : kCases)
    {
        const char *p = c.bFragment ? d->GenSpecialFragmentProgramString_ARBFP(c.iId) : d->GenSpecialVertexProgramString_ARBVP(c.iId);
        // Ends the test before strstr could be handed a null pointer.
        ASSERT_TRUE(p && *p) << std::hex << c.iId;
        EXPECT_NE(std::strstr(p, c.pLine), nullptr) << (c.bFragment ? "fragment " : "vertex ") << std::hex << c.iId << ": " << c.pLine;
    }
    // 38 has no c4 and c7
    const char *p38 = d->GenSpecialFragmentProgramString_ARBFP(38);
    EXPECT_EQ(std::strstr(p38, "uFPCustom4"), nullptr);
    EXPECT_EQ(std::strstr(p38, "uFPCustom7"), nullptr);
    // Twins differ only in the targets (and the scaling of normalised coordinates)
    std::string s6 = d->GenSpecialFragmentProgramString_ARBFP(6), s6r = d->GenSpecialFragmentProgramString_ARBFP(0x10006);
    // Replaces the five characters of ", 2D;" until none are left. The loop ends because the
    // replacement does not contain the pattern again.
    for (size_t i; (i = s6.find(", 2D;")) != std::string::npos; ) s6.replace(i, 5, ", RECT;");
    // Program 6 suits this comparison because it does no scaling of its own, so nothing but the
    // target differs.
    EXPECT_EQ(s6, s6r);
}
