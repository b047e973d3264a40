/*
 * Checks how the device turns configurations into program identifiers, creates and caches programs
 * through the active driver's back-end, and writes them into the current context's slots.
 * Identifiers are packed bit fields that serve as cache keys, and a linked pair is keyed by both
 * its identifiers. The fixture makes its own context current and fills the slots with junk, so
 * set, cleared and untouched slots can be told apart. A back-end is installed and its driver
 * selected before anything is created; set-up calls then look in the caches first and reach the
 * back-end on a miss. The counting back-end's recorded calls reveal repeated or missing creations.
 */
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Corvane::EngineCore;
using Dev = GFXDeviceTestAccess;

namespace {

// Both program capabilities start switched on, because the identifier functions return 0 without
// them. Tests that need linking switch on bLinkedPrograms themselves.
class GFXDevicePrograms : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        GFXDeviceContext::SetCurrent(&oContext);
        d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = true;
        FillSlots();
    }
    // The current context points at a member of this fixture, so it must be reset before the
    // fixture is destroyed.
    void TearDown( ) override { GFXDeviceContext::ResetCurrentForTests(); }

    // Junk in every program slot, so that a step that clears or sets a slot shows
    void FillSlots( )
    {
        // The value 7 and the address of oContext are arbitrary non-empty markers. A slot still
        // holding them was not written, which differs from a slot that was cleared to zero or
        // null.
        oContext.hVertexProgram = 7; oContext.aVertexProgramData[0] = 7; oContext.aVertexProgramData[1] = 7;
        oContext.hFragmentProgram = 7; oContext.iFragmentProgramData = 7;
        oContext.pLinkedProgramCode = &oContext; oContext.iLinkedProgramEntryCount = 7;
        oContext.aLinkedProgramTables[0] = &oContext;
    }
    bool VertexSlotClear( ) const   { return oContext.hVertexProgram == 0 && oContext.aVertexProgramData[0] == 0 && oContext.aVertexProgramData[1] == 0; }
    bool FragmentSlotClear( ) const { return oContext.hFragmentProgram == 0 && oContext.iFragmentProgramData == 0; }
    bool LinkedSlotClear( ) const   { return oContext.pLinkedProgramCode == nullptr && oContext.iLinkedProgramEntryCount == 0 && oContext.aLinkedProgramTables[0] == nullptr; }
    // A null v makes the result false, so a program missing from its cache fails the expectation
    // instead of being dereferenced.
    bool VertexSlotIs( const GFXDevice::VertexProgram *v ) const
    {
        return v && oContext.hVertexProgram == v->iDeviceID && oContext.aVertexProgramData[0] == reinterpret_cast<GFXHandle>(v->pByteCode)
            && oContext.aVertexProgramData[1] == v->iByteCodeSize;
    }

    GFXDeviceContext oContext;
    Dev d;
};

} // namespace

TEST_F(GFXDevicePrograms, VertexIdentifierPacksEachFieldMaskedToItsWidth)
{
    using C = GFXDevice::VPUConfig;
    // The fields lie from bit 0 upwards: three bits of skin weights, two each for directional and
    // point lights, two flags, then three bits for each of four texture units, starting at bit 9.
    // Unit 1 with generator 1 and a matrix gives 1 << 12 plus 1 << 14, or 0x5000. An oversized
    // value is cut to its field's width and must not spill into the next: 0xFF directional lights
    // give 0x18. Units 4 to 7 and the unused byte leave no trace.
    struct Case { const char *pName; std::function<void(C &)> f; uint64_t iId; } aCases[] = {
        { "empty",              []( C & ) { },                                              0 },
        { "skin weights",       []( C &c ) { c.iSkinWeights = 4; },                        0x4 },
        { "skin oversized",     []( C &c ) { c.iSkinWeights = 0xFF; },                     0x7 },
        { "dir lights",         []( C &c ) { c.iDirLights = 3; },                          0x18 },
        { "dir oversized",      []( C &c ) { c.iDirLights = 0xFF; },                       0x18 },
        { "pnt lights",         []( C &c ) { c.iPntLights = 2; },                          0x40 },
        { "prelighting",        []( C &c ) { c.bVertexColorPreLighting = 1; },             0x80 },
        { "per pixel",          []( C &c ) { c.bPerPixelLighting = 1; },                   0x100 },
        { "unit 0",             []( C &c ) { c.aTexGen[0] = 3; c.aTexMatrix[0] = 1; },     0xE00 },
        { "unit 1",             []( C &c ) { c.aTexGen[1] = 1; c.aTexMatrix[1] = 1; },     0x5000 },
        { "unit 2",             []( C &c ) { c.aTexGen[2] = 2; },                          0x10000 },
        { "unit 3",             []( C &c ) { c.aTexGen[3] = 2; c.aTexMatrix[3] = 1; },     0x180000 },
        { "gen oversized",      []( C &c ) { c.aTexGen[0] = 0xFF; c.aTexMatrix[0] = 0xFE; }, 0x600 },
        { "flags 21-31",        []( C &c ) { c.bTangentSpace = c.bLightMap = c.bVertexAlpha = c.bDistanceFog = c.bHeightFog = c.bTexCoord1
                                             = c.bVertexSpecular = c.bEyePosition = c.bEyeNormal = c.bModulatedFog = c.bPackedDepth = 1; }, 0xFFE00000 },
        { "fog pair",           []( C &c ) { c.bDistanceFog = 1; c.bHeightFog = 1; },      0x3000000 },
        { "att lights",         []( C &c ) { c.iAttLights = 3; },                          0x300000000 },
        { "strong counts",      []( C &c ) { c.iPntLightsStrong = 1; c.iAttLightsStrong = 2; }, 0x2400000000 },
        { "strong oversized",   []( C &c ) { c.iAttLightsStrong = 0xFF; },                 0x3000000000 },
        { "outside bytes",      []( C &c ) { c.iUnused19 = 0xFF; for (int i = 4; i < 8; ++i) { c.aTexGen[i] = 3; c.aTexMatrix[i] = 1; } }, 0 },
    };
    for (const Case &k : aCases)
    {
        C c;
        k.f(c);
        EXPECT_EQ(d.GetGenericVertexProgramID(c), k.iId) << k.pName;
    }
    C c;
    // One directional light would give 0x8, so the 0 expected below comes from the missing
    // capability and not from an empty configuration.
    c.iDirLights = 1;
    d.MutableCaps().bVertexPrograms = false;
    EXPECT_EQ(d.GetGenericVertexProgramID(c), 0u);
}

TEST_F(GFXDevicePrograms, FragmentIdentifierPacksEachFieldMaskedToItsWidth)
{
    using C = GFXDevice::FPUConfig;
    // Bit 8 is set in every result, so even an empty configuration gives 0x100. Light counts begin
    // at bit 32 with three bits for directional lights, followed by four fields of four bits each.
    // Fifteen point lights give 15 << 35, or 0x7800000000, plus bit 8. Filling every byte sets
    // bits 0 to 50 except bit 27, which stays clear.
    struct Case { const char *pName; std::function<void(C &)> f; uint64_t iId; } aCases[] = {
        { "empty: bit 8 only",  []( C & ) { },                                              0x100 },
        { "generic byte unread",[]( C &c ) { c.bGeneric = 0xFF; },                          0x100 },
        { "effect type",        []( C &c ) { c.iEffectType = 10; },                         0x10A },
        { "effect oversized",   []( C &c ) { c.iEffectType = 0xFF; },                       0x13F },
        { "vertex alpha, fb",   []( C &c ) { c.bVertexAlpha = 1; c.bFramebufferMap = 1; },  0x1C0 },
        { "fog",                []( C &c ) { c.bFog = 1; },                                 0x300 },
        { "alpha mode 3",       []( C &c ) { c.bEffectMap0AlphaMode3 = 1; },                0x500 },
        { "outputs",            []( C &c ) { c.bEyeNormalToRT1 = c.bPackedDepth = c.bEyeNormalToRT0 = 1; }, 0x3900 },
        { "maps",               []( C &c ) { c.bSpecularMap = 1; c.bNormalMap = 1; },       0xC100 },
        { "sharp, specular",    []( C &c ) { c.bSharpLighting = 1; c.bPixelSpecular = 1; }, 0x30100 },
        { "map 0 uvs",          []( C &c ) { c.bNormalMapUsesMap0UVs = c.bSpecularMapUsesMap0UVs = 1; }, 0xC0100 },
        { "modifier 5 of 0",    []( C &c ) { c.bEffectMap0Modifier5 = 1; },                 0x100100 },
        { "light map",          []( C &c ) { c.bLightMap = 1; },                            0x200100 },
        { "normal map alpha",   []( C &c ) { c.bNormalMapAlpha = 1; },                      0x400100 },
        { "alpha mode 2",       []( C &c ) { c.bEffectMap0AlphaMode2 = 1; },                0x800100 },
        { "fresnel forms",      []( C &c ) { c.bFresnelOpacity = c.bFresnel = c.bFresnelInvOpacity = 1; }, 0x7000100 },
        { "byte 22: bit 27 clear", []( C &c ) { c.iUnused22 = 0xFF; },                      0x100 },
        { "intensities",        []( C &c ) { c.bEffectIntensity = c.bNormalMapIntensity = 1; }, 0x30000100 },
        { "alpha test",         []( C &c ) { c.bAlphaTest = 1; },                           0x40000100 },
        { "modifier 5 of 1",    []( C &c ) { c.bEffectMap1Modifier5 = 1; },                 0x80000100 },
        { "dir lights",         []( C &c ) { c.iDirLights = 7; },                           0x700000100 },
        { "dir oversized",      []( C &c ) { c.iDirLights = 0xFF; },                        0x700000100 },
        { "pnt lights",         []( C &c ) { c.iPntLights = 15; },                          0x7800000100 },
        { "att lights",         []( C &c ) { c.iAttLights = 1; },                           0x8000000100 },
        { "pnt strong",         []( C &c ) { c.iPntLightsStrong = 0xFF; },                  0x780000000100 },
        { "att strong",         []( C &c ) { c.iAttLightsStrong = 15; },                    0x7800000000100 },
        { "every byte full",    []( C &c ) { std::memset(static_cast<void *>(&c), 0xFF, sizeof(c)); },           0x7FFFFF7FFFFFF },
    };
    for (const Case &k : aCases)
    {
        C c;
        k.f(c);
        EXPECT_EQ(d.GetGenericFragmentProgramID(c), k.iId) << k.pName;
    }
    d.MutableCaps().bFragmentPrograms = false;
    // With the capability on, this empty configuration would give 0x100, so 0 cannot be mistaken
    // for a real generic fragment identifier.
    EXPECT_EQ(d.GetGenericFragmentProgramID(C()), 0u);
}

TEST_F(GFXDevicePrograms, PlatformValidIdentifiersPrintedFormAndLinkedKeys)
{
    // Kind 0 is generic and 1 special; stage 0 is vertex and 1 fragment. Generic fragment
    // identifiers lose bit 7, and the special fragment identifier 0x30005 loses bits 16 and 17.
    // Vertex identifiers and unknown kinds or stages pass through unchanged, and the platform
    // number makes no difference for the values tried.
    struct Case { uint8_t iKind, iStage; uint64_t iIn, iOut; } aCases[] = {
        { 1, 1, 0x30005, 0x5 }, { 0, 1, 0x81, 0x1 }, { 0, 0, 0x81, 0x81 }, { 1, 0, 0x30005, 0x30005 },
        { 0, 1, 0x7FFFFF7FFFFFF, 0x7FFFFF7FFFF7F }, { 2, 1, 0x30085, 0x30085 }, { 1, 2, 0x30085, 0x30085 },
    };
    for (const Case &k : aCases)
        for (uint32_t iPlatform : { 0u, 3u, 0xFFFFFFFFu })
            EXPECT_EQ(GFXDevice::GetPlatformValidShaderID(iPlatform, k.iKind, k.iStage, k.iIn), k.iOut) << k.iIn;

    // Sixteen digits plus the terminating null. Leading zeros are kept, so every identifier prints
    // at the same width.
    char a[17];
    GFXDevice::FormatProgramID(0x00000001000000a8, a);
    EXPECT_STREQ(a, "00000001000000a8");
    GFXDevice::FormatProgramID(0xFEDCBA9876543210, a);
    EXPECT_STREQ(a, "fedcba9876543210");

    // The vertex identifier goes into the low half and the fragment identifier into the high half.
    // Swapping them gives another key, so pairs (1, 2) and (2, 1) cannot share a cache entry.
    const uint128 vf = GFXDevice::GetLinkedProgramID(1, 2), fv = GFXDevice::GetLinkedProgramID(2, 1);
    EXPECT_EQ(vf.GetLow(), 1u);
    EXPECT_EQ(vf.GetHigh(), 2u);
    EXPECT_NE(vf, fv);
    EXPECT_EQ(GFXDevice::GetDowngradedGenericVertexProgramID(0x1234), 0x1234u);
    EXPECT_EQ(GFXDevice::GetDowngradedGenericFragmentProgramID(0x1234), 0x1234u);
}

TEST_F(GFXDevicePrograms, DispatchOnlyToTheThreeProgramDrivers)
{
    CountingProgramBackEnd b1(GFXDevice::kDriverOpenGL), b4(GFXDevice::kDriverDirect3D9);
    EXPECT_EQ(GFXDevice::SetProgramBackEnd(GFXDevice::kDriverNULL, nullptr), nullptr);
    // The two casts pass numbers that have no program back-end, one of them far above the named
    // drivers, so the look-up has to cope with values outside its range.
    for (GFXDevice::Driver e : { GFXDevice::kDriverNone, GFXDevice::kDriverNULL, GFXDevice::Driver(2), GFXDevice::Driver(200) })
    {
        d.SetDriver(e);
        EXPECT_EQ(d.GetProgramBackEnd(), nullptr);
        EXPECT_FALSE(d.CreateGenericVertexProgram(1, nullptr));
        EXPECT_FALSE(d.CreateSpecialFragmentProgram(1, nullptr));
        EXPECT_FALSE(d.CreateGenericLinkedProgram(uint128(1, 2)));
        EXPECT_FALSE(d.DestroyVertexProgram(5));
        EXPECT_FALSE(d.CompileShader(0, 0, 1));
        EXPECT_FALSE(d.SetupSpecialLinkedProgram(1, 2));
    }
    EXPECT_TRUE(b1.aCalls.empty());
    EXPECT_TRUE(b4.aCalls.empty());
    // Without a back-end nothing may be stored, not even a failed marker. CompileShader treats a
    // marker as cached, so a leftover one would make it answer true later without creating
    // anything.
    EXPECT_EQ(d.GetProgramCaches().oGenericVertex.GetCount() + d.GetProgramCaches().oSpecialVertex.GetCount(), 0u);

    // A driver without a back-end installed answers false too
    d.SetDriver(GFXDevice::kDriverDirect3D11);
    EXPECT_FALSE(d.CreateGenericVertexProgram(1, nullptr));
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    EXPECT_TRUE(d.CreateGenericVertexProgram(1, nullptr));
    EXPECT_EQ(b4.Count("CreateGenericVertexProgram 0000000000000001"), 1);
    EXPECT_TRUE(b1.aCalls.empty());
}

TEST_F(GFXDevicePrograms, CompileShaderKindsAndStages)
{
    CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    // The same identifier 9 is used for all four valid combinations. Each still causes one
    // creation, which shows that kind and stage choose separate caches.
    struct Case { uint8_t iKind, iStage; bool bResult; const char *pCreator; } aCases[] = {
        { 0, 0, true,  "CreateGenericVertexProgram" },
        { 1, 0, true,  "CreateSpecialVertexProgram" },
        { 0, 1, true,  "CreateGenericFragmentProgram" },
        { 1, 1, true,  "CreateSpecialFragmentProgram" },
        { 2, 0, false, nullptr }, { 0, 2, false, nullptr }, { 255, 1, false, nullptr },
    };
    for (const Case &k : aCases)
    {
        b.Clear();
        EXPECT_EQ(d.CompileShader(k.iKind, k.iStage, 9), k.bResult) << int(k.iKind) << "/" << int(k.iStage);
        // This also guards the index below: aCalls[0] exists only when exactly one call was
        // recorded.
        ASSERT_EQ(b.aCalls.size(), k.pCreator ? 1u : 0u);
        if (k.pCreator) { EXPECT_EQ(b.aCalls[0], std::string(k.pCreator) + " 0000000000000009"); }
        // Cached now: true at once
        b.Clear();
        if (k.pCreator) { EXPECT_TRUE(d.CompileShader(k.iKind, k.iStage, 9)); EXPECT_TRUE(b.aCalls.empty()); }
    }
    // A failed marker counts as cached; a failure that stored nothing is tried again
    b.oFailVertex.insert(0x20);
    // The first call reports the failed creation, the second finds the marker and returns true. A
    // true result therefore means that the program has been dealt with, not that it can be used;
    // callers that need the latter must look at its device identifier.
    EXPECT_FALSE(d.CompileShader(0, 0, 0x20));
    EXPECT_TRUE(d.CompileShader(0, 0, 0x20));
    EXPECT_EQ(b.Count("CreateGenericVertexProgram 0000000000000020"), 1);
    // In this mode the back-end fails without leaving an entry, so the device has nothing to find
    // and asks again on each call.
    b.eFailMode = CountingProgramBackEnd::kStoreNothing;
    b.oFailFragment.insert(0x21);
    EXPECT_FALSE(d.CompileShader(1, 1, 0x21));
    EXPECT_FALSE(d.CompileShader(1, 1, 0x21));
    EXPECT_EQ(b.Count("CreateSpecialFragmentProgram 0000000000000021"), 2);
}

TEST_F(GFXDevicePrograms, SpecialPairSetUpOnANonLinkingDevice)
{
    CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    const GFXDevice::ProgramCaches &c = d.GetProgramCaches();

    // Success: both slots set, one creation each however often it is asked
    for (int i = 0; i < 3; ++i)
    {
        // Refilling before each round matters: without it, slots left over from the previous round
        // would pass the checks even if a cached program were no longer put into them.
        FillSlots();
        EXPECT_TRUE(d.SetupSpecialLinkedProgram(7, 40));
        EXPECT_TRUE(VertexSlotIs(c.oSpecialVertex.Get(7)));
        EXPECT_EQ(oContext.hFragmentProgram, c.oSpecialFragment.Get(40)->iDeviceID);
        // The junk 7 has to be overwritten too, so setting the fragment slot covers its data field
        // and not just the handle.
        EXPECT_EQ(oContext.iFragmentProgramData, 0u);
        EXPECT_EQ(oContext.iLinkedProgramEntryCount, 7);       // not a linking device: untouched
    }
    EXPECT_EQ(b.Count("CreateSpecialVertexProgram"), 1);
    EXPECT_EQ(b.Count("CreateSpecialFragmentProgram"), 1);
    EXPECT_EQ(b.Count("CreateSpecialLinked"), 0);

    // The fragment program fails: vertex slot set, fragment slot cleared; the marker stays
    b.oFailFragment.insert(41);
    for (int i = 0; i < 2; ++i)
    {
        // The second round meets the failed marker instead of a fresh failure, and it must clear
        // the fragment slot just the same. Otherwise the previous program's handle would stay in
        // place beside the new vertex program.
        FillSlots();
        EXPECT_FALSE(d.SetupSpecialLinkedProgram(7, 41));
        EXPECT_TRUE(VertexSlotIs(c.oSpecialVertex.Get(7)));
        EXPECT_TRUE(FragmentSlotClear());
    }
    // The recorded name carries the identifier in hexadecimal: 41 is 0x29.
    EXPECT_EQ(b.Count("CreateSpecialFragmentProgram 0000000000000029"), 1);

    // The vertex program fails: its slot cleared, the fragment slot untouched
    b.oFailVertex.insert(9);
    FillSlots();
    // Fragment program 40 is already cached and usable, yet its slot keeps the junk. Set-up
    // handles the vertex program first and stops there when it fails.
    EXPECT_FALSE(d.SetupSpecialLinkedProgram(9, 40));
    EXPECT_TRUE(VertexSlotClear());
    EXPECT_EQ(oContext.hFragmentProgram, 7u);
    // The two creations are those for 40 and 41; the attempts with a failing vertex program added
    // none.
    EXPECT_EQ(b.Count("CreateSpecialFragmentProgram"), 2);

    // Generic and special caches are apart: the same number is one program of each kind
    EXPECT_EQ(c.oGenericVertex.GetCount(), 0u);
    // The look-up tells two cases apart: kProgramFailed for a program that was tried and failed,
    // and 0 for one that is not in the cache.
    EXPECT_EQ(d.GetSpecialVertexProgramDeviceID(9), GFXDevice::kProgramFailed);
    EXPECT_EQ(d.GetGenericVertexProgramDeviceID(7), 0u);
}

TEST_F(GFXDevicePrograms, SpecialPairSetUpOnALinkingDevice)
{
    CountingProgramBackEnd b(GFXDevice::kDriverDirect3D11);
    d.SetDriver(GFXDevice::kDriverDirect3D11);
    // The capability decides whether a pair is linked, so it has to be set along with the driver.
    d.MutableCaps().bLinkedPrograms = true;
    const GFXDevice::ProgramCaches &c = d.GetProgramCaches();

    EXPECT_TRUE(d.SetupSpecialLinkedProgram(5, 65));
    // The calls below reuse vertex program 5 and add no other to this cache, so v can serve for
    // comparison throughout the test.
    const GFXDevice::VertexProgram *v = c.oSpecialVertex.Get(5);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->pByteCode, nullptr);
    EXPECT_TRUE(VertexSlotIs(v));
    EXPECT_EQ(oContext.aVertexProgramData[1], 4u);
    // The linked slot takes the pair's code, with no entries and no tables. All three fields held
    // junk from SetUp, so the zero and the null below are written values.
    EXPECT_EQ(oContext.pLinkedProgramCode, v->pByteCode);
    EXPECT_EQ(oContext.iLinkedProgramEntryCount, 0);
    EXPECT_EQ(oContext.aLinkedProgramTables[0], nullptr);
    EXPECT_EQ(d.GetSpecialLinkedProgramDeviceID(uint128(5, 65)), v->pByteCode);
    // The reversed key finds nothing, which confirms that the halves of the key are not
    // interchangeable.
    EXPECT_EQ(d.GetSpecialLinkedProgramDeviceID(uint128(65, 5)), nullptr);
    EXPECT_TRUE(d.SetupSpecialLinkedProgram(5, 65));
    EXPECT_EQ(b.Count("CreateSpecialLinkedProgram"), 1);

    // The pair cannot be made: the linked slot cleared, false; tried again next time (no marker)
    b.bFailLinked = true;
    for (int i = 0; i < 2; ++i)
    {
        FillSlots();
        EXPECT_FALSE(d.SetupSpecialLinkedProgram(5, 66));
        EXPECT_TRUE(VertexSlotIs(v));
        // The fragment slot was written although linking failed, so both single programs are in
        // place before the pair is attempted. A failure at this last step does not undo them.
        EXPECT_NE(oContext.hFragmentProgram, 7u);
        EXPECT_TRUE(LinkedSlotClear());
    }
    // The printed key puts the high half first: fragment 66 is 0x42 and vertex 5 follows. Two
    // calls for two rounds show that a failed pair is not remembered, unlike a failed vertex or
    // fragment program.
    EXPECT_EQ(b.Count("CreateSpecialLinkedProgram 00000000000000420000000000000005"), 2);
}

TEST_F(GFXDevicePrograms, GenericPairSetUp)
{
    for (bool bLinking : { false, true })
    {
        SCOPED_TRACE(bLinking);
        // A device of its own for each pass keeps the caches, capabilities and driver of the
        // non-linking pass out of the linking one.
        Dev e;
        e.MutableCaps().bVertexPrograms = e.MutableCaps().bFragmentPrograms = true;
        e.MutableCaps().bLinkedPrograms = bLinking;
        const GFXDevice::Driver eDriver = bLinking ? GFXDevice::kDriverDirect3D11 : GFXDevice::kDriverOpenGL;
        CountingProgramBackEnd b(eDriver);
        e.SetDriver(eDriver);
        // One directional light packs to 1 << 3, or 0x8. Effect type 1 plus the constant bit 8
        // packs to 0x101. These are the iV and iF below.
        e.oVPUConfig.iDirLights = 1;
        e.oFPUConfig.iEffectType = 1;
        const uint64_t iV = 0x8, iF = 0x101;

        // The fragment program comes from the fragment set-up; the pair only refers to both
        if (bLinking) { ASSERT_TRUE(e.CompileShader(0, 1, iF)); }
        for (int i = 0; i < 2; ++i)
        {
            FillSlots();
            EXPECT_TRUE(e.SetupVPU2_PFP());
            EXPECT_TRUE(VertexSlotIs(e.GetProgramCaches().oGenericVertex.Get(iV)));
            // SetupVPU2_PFP leaves the fragment slot alone, in contrast to the special set-up,
            // which fills it.
            EXPECT_EQ(oContext.hFragmentProgram, 7u);
            if (bLinking) { EXPECT_EQ(oContext.pLinkedProgramCode, e.GetProgramCaches().oGenericVertex.Get(iV)->pByteCode); }
            else          { EXPECT_EQ(oContext.iLinkedProgramEntryCount, 7); }
        }
        EXPECT_EQ(b.Count("CreateGenericVertexProgram 0000000000000008"), 1);
        // The linking device makes the pair once in two rounds and finds it in the cache the
        // second time. The other device never asks for one.
        EXPECT_EQ(b.Count("CreateGenericLinkedProgram 00000000000001010000000000000008"), bLinking ? 1 : 0);

        // A failing vertex program clears the slot and is not retried
        e.oVPUConfig.iDirLights = 2;
        b.oFailVertex.insert(0x10);
        for (int i = 0; i < 2; ++i)
        {
            FillSlots();
            EXPECT_FALSE(e.SetupVPU2_PFP());
            EXPECT_TRUE(VertexSlotClear());
            // The linked slot keeps its junk on both devices: set-up ends at the failed vertex
            // program and never gets as far as the pair.
            EXPECT_EQ(oContext.iLinkedProgramEntryCount, 7);
        }
        EXPECT_EQ(b.Count("CreateGenericVertexProgram 0000000000000010"), 1);
    }
}

TEST_F(GFXDevicePrograms, GenericPairSetUpOnALinkingDeviceWithoutItsFragmentProgram)
{
    CountingProgramBackEnd b(GFXDevice::kDriverDirect3D11);
    d.SetDriver(GFXDevice::kDriverDirect3D11);
    d.MutableCaps().bLinkedPrograms = true;
    FillSlots();
    // Both configurations are empty, so the identifiers are 0 for the vertex and 0x100 for the
    // fragment program. No fragment program was compiled beforehand and bFailLinked is not set, so
    // the failure comes from the missing half.
    EXPECT_FALSE(d.SetupVPU2_PFP());
    // Identifier 0 is an ordinary cache key, and the vertex program is created and set before the
    // pair is tried.
    EXPECT_TRUE(VertexSlotIs(d.GetProgramCaches().oGenericVertex.Get(0)));
    EXPECT_TRUE(LinkedSlotClear());
    // The request does reach the back-end, which is where the missing fragment program is noticed.
    EXPECT_EQ(b.Count("CreateGenericLinkedProgram 00000000000001000000000000000000"), 1);
}

TEST_F(GFXDevicePrograms, DestroyAndReloadKeepTheMemoryCountersTrue)
{
    for (GFXDevice::Driver eDriver : { GFXDevice::kDriverOpenGL, GFXDevice::kDriverDirect3D11 })
    {
        SCOPED_TRACE(int(eDriver));
        Dev e;
        e.MutableCaps().bVertexPrograms = e.MutableCaps().bFragmentPrograms = true;
        e.MutableCaps().bLinkedPrograms = eDriver == GFXDevice::kDriverDirect3D11;
        CountingProgramBackEnd b(eDriver);
        e.SetDriver(eDriver);
        // The counters are global and may already include other allocations, so the test works
        // with differences from these starting values.
        const uint32_t iSize = Memory::GetDeviceAllocSize(), iCount = Memory::GetDeviceAllocCount();

        b.oFailVertex.insert(3);
        EXPECT_TRUE(e.SetupSpecialLinkedProgram(1, 2));
        EXPECT_TRUE(e.CompileShader(0, 0, 4));
        EXPECT_TRUE(e.CompileShader(0, 1, 5));
        EXPECT_FALSE(e.CompileShader(1, 0, 3));
        const bool bGL = eDriver == GFXDevice::kDriverOpenGL;
        // OpenGL counts 100 for each of the four usable programs: special vertex 1, special
        // fragment 2, generic vertex 4 and generic fragment 5. The failed vertex program 3 adds
        // nothing. On Direct3D 11 the counters do not move.
        EXPECT_EQ(Memory::GetDeviceAllocSize() - iSize, bGL ? 400u : 0u);
        EXPECT_EQ(Memory::GetDeviceAllocCount() - iCount, bGL ? 4u : 0u);
        // SetupSpecialLinkedProgram produced the single pair; CompileShader makes vertex and
        // fragment programs without linking them.
        EXPECT_EQ(e.GetProgramCaches().oSpecialLinked.GetCount(), bGL ? 0u : 1u);

        b.Clear();
        // Reloading empties the caches and creates nothing by itself. The counters must return to
        // exactly their starting values, so each program's share has to be taken off once, and
        // nothing may be taken off for the failed marker.
        EXPECT_TRUE(e.ReloadShaders());
        EXPECT_EQ(Memory::GetDeviceAllocSize(), iSize);
        EXPECT_EQ(Memory::GetDeviceAllocCount(), iCount);
        const GFXDevice::ProgramCaches &c = e.GetProgramCaches();
        EXPECT_EQ(c.oGenericVertex.GetCount() + c.oSpecialVertex.GetCount() + c.oGenericFragment.GetCount()
                  + c.oSpecialFragment.GetCount() + c.oGenericLinked.GetCount() + c.oSpecialLinked.GetCount(), 0u);
        // Every usable program destroyed once; the failed marker has no object
        EXPECT_EQ(b.Count("DestroyVertexProgram"), 2);
        EXPECT_EQ(b.Count("DestroyFragmentProgram"), 2);

        // Everything is generated again on its next use
        b.Clear();
        // False here proves that the failed marker went with the rest; had it survived,
        // CompileShader would have answered true without a creation. Clear empties the recorded
        // calls but keeps the failure set, so program 3 fails again.
        EXPECT_TRUE(e.CompileShader(1, 0, 3) == false);
        EXPECT_EQ(b.Count("CreateSpecialVertexProgram 0000000000000003"), 1);
        e.ReloadShaders();
    }
}

TEST_F(GFXDevicePrograms, LookupsFollowTheCachesThroughEveryChange)
{
    // Filled, looked up, emptied and refilled to the same count with other keys (no look-up in
    // between), then grown one entry at a time
    GFXDevice::ProgramCaches &c = d.GetProgramCaches();
    // Replaces the content with 100 entries whose keys are multiples of iStep. Device identifiers
    // count up from iBase, which must not be 0, because 0 is the answer for a missing key.
    auto Fill = [&]( uint64_t iStep, GFXHandle iBase )
    {
        c.oGenericVertex.RemoveAll();
        for (uint64_t k = 0; k < 100; ++k) { GFXDevice::VertexProgram v; v.iDeviceID = iBase + k; c.oGenericVertex.Add(k * iStep, v); }
    };
    Fill(7, 1);
    for (uint64_t k = 0; k < 100; ++k)
    {
        EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 7), 1 + k);
        // k * 7 + 1 is never a multiple of 7, so it lies between stored keys and must be reported
        // as missing.
        EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 7 + 1), 0u);
    }
    // The count is 100 before and after this refill. A look-up aid refreshed merely when the count
    // changes would still hold the multiples of 7 and their old identifiers.
    Fill(5, 1000);
    for (uint64_t k = 0; k < 100; ++k)
    {
        EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 5), 1000 + k);
        // k * 7 is a multiple of 5 exactly when k is, and such a key may exist again: 35 was
        // stored in both fills. Those keys are left out, and the rest must be gone.
        if (k % 5) { EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 7), 0u); }
    }
    for (uint64_t k = 0; k < 50; ++k)
    {
        GFXDevice::VertexProgram v;
        v.iDeviceID = 5000 + k;
        // Each new key falls directly after an existing one, such as 6 after 5, so entries are
        // added among the old keys and not just at the end. Looking up both after every addition
        // shows that the new entry is found at once and its neighbour still gives its own
        // identifier.
        c.oGenericVertex.Add(k * 5 + 1, v);
        EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 5 + 1), 5000 + k);
        EXPECT_EQ(d.GetGenericVertexProgramDeviceID(k * 5), 1000 + k);
    }
    const uint128 k(1, 2);
    // A default LinkedProgram has no device object, so the look-up returns null although the key
    // is present. Null alone therefore does not show that a pair is absent, and the count confirms
    // that the entry is there.
    c.oSpecialLinked.Add(k, GFXDevice::LinkedProgram());
    EXPECT_EQ(d.GetSpecialLinkedProgramDeviceID(k), nullptr);
    EXPECT_EQ(c.oSpecialLinked.GetCount(), 1u);
}
