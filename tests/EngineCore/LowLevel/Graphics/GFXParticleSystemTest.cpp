/*
 * Tests particle system resources by composing .par files byte by byte in a temporary folder,
 * loading them through a resource factory and comparing what the getters return. The fixture
 * points the Kernel singleton at that folder and factory for one test, then undoes both. A typical
 * test writes a header, Common, a texture name and, for the newest layout, Tail13, then calls Load
 * and hands the result to ExpectCommon and ExpectTail13. Those pairs share their literals, so a
 * changed value or field order has to be changed on both sides. Creating a system does not load
 * it, which leaves room to set members before Load and see which ones survive.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// Global because the log callback is a plain function with no context argument. The text is copied
// into a std::string, and SetUp empties the list so that counts start at zero in each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Owns everything a test shares with the kernel. Members are destroyed in reverse order, so the
// factory goes before the folder it reads from; the kernel is detached earlier, in TearDown.
class GFXParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        t.AddFolder("Resources/Particles");
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        // Textures handed out by Texture are released first, otherwise they would show up in the
        // count below. Whatever is still loaded after this is a reference the test body forgot to
        // release.
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        // The kernel is a singleton and outlives the fixture, so it must not keep a pointer to
        // oFactory. This comes after the releases, while the factory is still installed.
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // The creation reference goes into aHeld and is dropped in TearDown, so callers must not
    // release the result. It also means a texture nobody else uses has a reference count of 1.
    GFXTexture *Texture( const char *pName )
    {
        Resource *p = oFactory.CreatePersistantResource(Resource::kTypeTexture, String(pName));
        EXPECT_NE(p, nullptr);
        aHeld.push_back(p);
        return static_cast<GFXTexture *>(p);
    }
    // Unlike Texture, this gives the reference to the caller, who must call Release before the
    // test ends. The resource is created but not loaded.
    GFXParticleSystem *System( const char *pName ) { return static_cast<GFXParticleSystem *>(oFactory.CreatePersistantResource(Resource::kTypeParticleSystem, String(pName))); }
    // Tests that loop write the same name again and rely on the new contents replacing the old.
    void File( const char *pName, const ByteWriter &w ) { t.AddFile(std::string("Resources/Particles/") + pName + ".par", w.String()); }
    void File( const char *pName, const std::string &s ) { t.AddFile(std::string("Resources/Particles/") + pName + ".par", s); }

    TempTree                t;
    ResourceFactory         oFactory;
    std::vector<Resource *> aHeld;
};

// The fields every version has, up to the texture name, typed one by one
ByteWriter &Common( ByteWriter &w, uint8_t iEmitterType, bool bParams )
{
    // Expects the header to be written already. bParams adds the three emitter parameters, which
    // the version 1 and 2 files in these tests do not have.
    w.U32(0x8109).U8(iEmitterType);
    if (bParams) w.F32(0.25f).F32(2.0f).F32(-3.0f);
    // Layout: a two-byte maximum count (300 would not fit in one), eleven one-byte fields, four
    // colours of four bytes and four float sizes. Gravity and friction are the signed bytes. The
    // numbers differ from one another, so two swapped fields make a check fail.
    return w.U16(300).U8(10).U8(20).U8(30).U8(40).U8(50).U8(60).I8(-70).U8(80).I8(90).U8(100).U8(110)
            .Hex("01020304").Hex("05060708").Hex("090A0B0C").Hex("0D0E0F10")
            .F32(0.5f).F32(1.5f).F32(2.5f).F32(3.5f);
}

// Version 13 after the texture name
ByteWriter &Tail13( ByteWriter &w )
{
    // These 36 bytes are in the order ExpectTail13 checks them. The 7 is a byte with no use that
    // must still survive a load and a save.
    return w.F32(2.0f).U8(7).U8(200).U8(201).U8(99).U8(202).F32(4.0f).F32(1.25f).U8(4).U8(3).U8(203)
            .F32(12.0f).F32(0.75f).F32(6.0f).F32(2.5f);
}

void ExpectCommon( const GFXParticleSystem *p )
{
    // The mask removes auto start from the loaded flags, so 0x8109 must not contain that bit. This
    // lets one check serve version 1, where Load sets the bit itself, and later versions, where it
    // does not.
    EXPECT_EQ(p->GetFlags() & ~GFXParticleSystem::kFlagAutoStart, 0x8109u);           // old files add auto start
    EXPECT_EQ(p->GetParticleMaxCount(), 300);
    EXPECT_EQ(p->GetParticleInitialyAlive(), GFXParticleSystem::Unsigned(10));
    EXPECT_EQ(p->GetParticleGenerationRate(), GFXParticleSystem::Unsigned(20));
    EXPECT_EQ(p->GetParticleInitialSpeed(), GFXParticleSystem::Unsigned(30));
    EXPECT_EQ(p->GetParticleInitialSpeedRandom(), GFXParticleSystem::Unsigned(40));
    EXPECT_EQ(p->GetParticleLifeTime(), GFXParticleSystem::Unsigned(50));
    EXPECT_EQ(p->GetParticleLifeTimeRandom(), GFXParticleSystem::Unsigned(60));
    EXPECT_EQ(p->GetParticleGravity(), GFXParticleSystem::Signed(-70));
    EXPECT_EQ(p->GetParticleGravityRandom(), GFXParticleSystem::Unsigned(80));
    EXPECT_EQ(p->GetParticleFriction(), GFXParticleSystem::Signed(90));
    EXPECT_EQ(p->GetParticleTime1(), GFXParticleSystem::Unsigned(100));
    EXPECT_EQ(p->GetParticleTime2(), GFXParticleSystem::Unsigned(110));
    EXPECT_EQ(p->GetParticleColor0().GetR8G8B8A8(), 0x04030201u);        // little-endian words
    EXPECT_EQ(p->GetParticleColor3().GetR8G8B8A8(), 0x100F0E0Du);
    EXPECT_EQ(p->GetParticleSize0(), 0.5f);
    EXPECT_EQ(p->GetParticleSize3(), 3.5f);
}

// Exact comparison is fine for the floats here: they are stored as floats in the file, and values
// such as 1.25 and 0.75 have exact binary forms.
void ExpectTail13( const GFXParticleSystem *p )
{
    EXPECT_EQ(p->GetParticleScale(), 2.0f);
    EXPECT_EQ(p->GetUnusedByte(), 7);
    EXPECT_EQ(p->GetParticleRotationSpeed(), GFXParticleSystem::Unsigned(200));
    EXPECT_EQ(p->GetParticleRotationSpeedRandom(), GFXParticleSystem::Unsigned(201));
    EXPECT_EQ(p->GetPriority(), 99);
    EXPECT_EQ(p->GetParticleScaleRandom(), GFXParticleSystem::Unsigned(202));
    EXPECT_EQ(p->GetParticleSoftness(), 4.0f);
    EXPECT_EQ(p->GetParticleInitialSpeedFactor(), 1.25f);
    EXPECT_EQ(p->GetParticleTextureSheetRowCount(), 4);
    EXPECT_EQ(p->GetParticleTextureSheetColumnCount(), 3);
    EXPECT_EQ(p->GetParticleCustomForceRandom(), GFXParticleSystem::Unsigned(203));
    EXPECT_EQ(p->GetParticleTextureSheetFrequency(), 12.0f);
    EXPECT_EQ(p->GetParticleGenerationInitialDelay(), 0.75f);
    EXPECT_EQ(p->GetParticleGenerationDuration(), 6.0f);
    EXPECT_EQ(p->GetParticleAspectRatio(), 2.5f);
}

} // namespace

TEST_F(GFXParticleSystemTest, NewSystemDefaultsAndFactoryCreatesIt)
{
    GFXParticleSystem *p = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeParticleSystem);
    EXPECT_TRUE(p->CanBeSaved());
    EXPECT_EQ(p->GetFlags(), GFXParticleSystem::kFlagAutoStart);
    EXPECT_EQ(p->GetParticleTexture(), nullptr);
    EXPECT_EQ(p->GetPriority(), 127);
    EXPECT_EQ(p->GetEmitterType(), 0);
    EXPECT_EQ(p->GetParticleMaxCount(), 128);
    // Fractions are kept as bytes, and byte 128 reads back as 128/255, about 0.502, not 0.5. The
    // product is formed in double and then narrowed, since the comparison is exact.
    EXPECT_EQ(p->GetParticleInitialyAlive(), float(128 * (1.0 / 255.0)));
    EXPECT_EQ(p->GetParticleFriction(), 0.0f);
    EXPECT_EQ(p->GetParticleRotationSpeed(), 0.0f);
    // 85 and 170 are one third and two thirds of 255.
    EXPECT_EQ(p->GetParticleTime1(), float(85 * (1.0 / 255.0)));
    EXPECT_EQ(p->GetParticleTime2(), float(170 * (1.0 / 255.0)));
    EXPECT_EQ(p->GetParticleColor0().GetR8G8B8A8(), 0xFFFF22FFu);
    EXPECT_EQ(p->GetParticleColor1().GetR8G8B8A8(), 0xFF2222FFu);
    EXPECT_EQ(p->GetParticleColor2().GetR8G8B8A8(), 0x222222FFu);
    EXPECT_EQ(p->GetParticleColor3().GetR8G8B8A8(), 0x00000000u);
    EXPECT_EQ(p->GetParticleSize0(), 0.1f);
    EXPECT_EQ(p->GetParticleSize1(), 1.0f);
    EXPECT_EQ(p->GetParticleSize2(), 0.5f);
    EXPECT_EQ(p->GetParticleSize3(), 0.0f);
    EXPECT_EQ(p->GetParticleSoftness(), 0.5f);
    EXPECT_EQ(p->GetParticleScale(), 1.0f);
    EXPECT_EQ(p->GetParticleAspectRatio(), 1.0f);
    EXPECT_EQ(p->GetParticleGenerationDuration(), 1.0f);
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    EXPECT_EQ(p->ComputeDeviceMemoryUsed(), 0u);
    p->Release();

    Resource *q = oFactory.CreatePersistantResource(Resource::kTypeParticleSystem, String("made"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetType(), Resource::kTypeParticleSystem);
    q->Release();
}

TEST_F(GFXParticleSystemTest, SettersQuantiseAndClamp)
{
    GFXParticleSystem *p = nullptr;
    ASSERT_TRUE(GFXParticleSystem::Create(&p));
    using S = GFXParticleSystem;
    // Byte-backed values are clamped, scaled and truncated toward zero. Unsigned: 0.5 * 255 =
    // 127.5 gives 127, and 0.999 * 255 = 254.7 gives 254. Signed ones scale by 127: -0.5 gives
    // -63.5 and so -63, and -1.5 is clamped to -1, giving -127. Float-backed values are not
    // quantised: scale is held to 0.1 to 32, softness to 0 to 32, and a negative delay becomes 0,
    // while size and sheet frequency accept negative numbers.
    struct { void (S::*pSet)( float ); float (S::*pGet)( ) const; float fIn; float fOut; } const aCases[] = {
        { &S::SetParticleLifeTime,            &S::GetParticleLifeTime,            0.5f,   S::Unsigned(127) },
        { &S::SetParticleLifeTime,            &S::GetParticleLifeTime,            1.5f,   1.0f },
        { &S::SetParticleLifeTime,            &S::GetParticleLifeTime,            -0.2f,  0.0f },
        { &S::SetParticleGenerationRate,      &S::GetParticleGenerationRate,      0.999f, S::Unsigned(254) },
        { &S::SetParticleTime1,               &S::GetParticleTime1,               0.0f,   0.0f },
        { &S::SetParticleScaleRandom,         &S::GetParticleScaleRandom,         0.1f,   S::Unsigned(25) },
        { &S::SetParticleGravity,             &S::GetParticleGravity,             -1.5f,  S::Signed(-127) },
        { &S::SetParticleGravity,             &S::GetParticleGravity,             0.5f,   S::Signed(63) },
        { &S::SetParticleFriction,            &S::GetParticleFriction,            -0.5f,  S::Signed(-63) },
        { &S::SetParticleFriction,            &S::GetParticleFriction,            2.0f,   S::Signed(127) },
        { &S::SetParticleScale,               &S::GetParticleScale,               0.05f,  0.1f },
        { &S::SetParticleScale,               &S::GetParticleScale,               40.0f,  32.0f },
        { &S::SetParticleScale,               &S::GetParticleScale,               3.0f,   3.0f },
        { &S::SetParticleAspectRatio,         &S::GetParticleAspectRatio,         0.1f,   0.1f },
        { &S::SetParticleAspectRatio,         &S::GetParticleAspectRatio,         10.0f,  10.0f },
        { &S::SetParticleSoftness,            &S::GetParticleSoftness,            -1.0f,  0.0f },
        { &S::SetParticleSoftness,            &S::GetParticleSoftness,            33.0f,  32.0f },
        { &S::SetParticleGenerationInitialDelay, &S::GetParticleGenerationInitialDelay, -2.0f, 0.0f },
        { &S::SetParticleGenerationDuration,  &S::GetParticleGenerationDuration,  4.0f,   4.0f },
        { &S::SetParticleInitialSpeedFactor,  &S::GetParticleInitialSpeedFactor,  0.0f,   0.0f },
        { &S::SetParticleSize2,               &S::GetParticleSize2,               -7.0f,  -7.0f },
        { &S::SetParticleTextureSheetFrequency, &S::GetParticleTextureSheetFrequency, -1.0f, -1.0f },
    };
    for (const auto &c : aCases)
    {
        (p->*c.pSet)(c.fIn);
        EXPECT_EQ((p->*c.pGet)(), c.fOut) << c.fIn;
    }
    p->SetParticleLifeTime(0.5f);
    EXPECT_EQ(p->GetParticleLifeTimeByte(), 127);
    p->SetParticleGravity(0.5f);
    EXPECT_EQ(p->GetParticleGravityByte(), 63);

    // Additive and modulating blending exclude each other; clearing one leaves the other.
    p->SetParticleUseAdditiveBlending(true);
    p->SetParticleUseModulateBlending(true);
    EXPECT_TRUE(p->UseParticleModulateBlending());
    EXPECT_FALSE(p->UseParticleAdditiveBlending());
    p->SetParticleUseAdditiveBlending(true);
    EXPECT_FALSE(p->UseParticleModulateBlending());
    // Modulate is already off here, so this shows that passing false leaves the additive flag
    // alone.
    p->SetParticleUseModulateBlending(false);
    EXPECT_TRUE(p->UseParticleAdditiveBlending());

    // Texture sheet: rows plus columns above 2
    struct { uint8_t iRows, iColumns; bool bSheet; } const aSheets[] = { { 1, 1, false }, { 2, 0, false }, { 2, 1, true }, { 0, 3, true } };
    // The sum decides, not the product: 2 and 0 add up to 2 and give no sheet, while 0 and 3 do. A
    // true result therefore does not mean that both counts are nonzero.
    for (const auto &c : aSheets)
    {
        p->SetParticleTextureSheetRowCount(c.iRows);
        p->SetParticleTextureSheetColumnCount(c.iColumns);
        EXPECT_EQ(p->UseParticleTextureSheet(), c.bSheet) << int(c.iRows) << "x" << int(c.iColumns);
    }

    GFXTexture *pTex = Texture("tex");
    p->SetParticleTexture(pTex);
    // Setting the same texture twice must not take a second reference. The count of 2 is one for
    // aHeld and one for the system, and releasing the system gives back its own.
    p->SetParticleTexture(pTex);
    EXPECT_EQ(pTex->GetRefCount(), 2u);
    p->Release();
    EXPECT_EQ(pTex->GetRefCount(), 1u);
}

TEST_F(GFXParticleSystemTest, Version13FileReadsFieldByFieldAndSavesTheSameBytes)
{
    // Created before Load so that the name stored in the file can be resolved.
    Texture("tex");
    ByteWriter w;
    Tail13(Common(w.Header("NcX", 13), 2, true).Str("tex"));
    File("a", w);
    GFXParticleSystem *p = System("a");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Load());
    ExpectCommon(p);
    ExpectTail13(p);
    EXPECT_EQ(p->GetEmitterType(), 2);
    EXPECT_EQ(p->GetEmitterParam(0), 0.25f);
    EXPECT_EQ(p->GetEmitterParam(1), 2.0f);
    EXPECT_EQ(p->GetEmitterParam(2), -3.0f);
    ASSERT_NE(p->GetParticleTexture(), nullptr);
    EXPECT_TRUE(aWarnings.empty());

    ASSERT_TRUE(p->Save());
    // Equality of the whole file means Save writes version 13, the same field order, the texture
    // name and the unused byte, and that quantised fields return to the byte they came from.
    EXPECT_EQ(t.Read("Resources/Particles/a.par"), w.String());
    p->Release();

    // A newer version is read by the same rules, with the warning.
    ByteWriter n;
    Tail13(Common(n.Header("NcX", 14), 2, true).Str("tex"));
    File("b", n);
    p = System("b");
    ASSERT_TRUE(p->Load());
    ExpectCommon(p);
    ExpectTail13(p);
    // The list was empty after the version 13 load, so the single entry belongs to the steps since
    // then, and a second warning would fail too.
    EXPECT_EQ(aWarnings.size(), 1u);
    p->Release();
}

TEST_F(GFXParticleSystemTest, OldVersionsKeepLaterFieldsAndTakeTheOldEmitterDefaults)
{
    // Files this old carry no emitter parameters, so Load fills them in by emitter type. Types 2,
    // 3 and 4 replace both checked parameters, type 1 replaces the first and leaves the second at
    // 9, and types 0 and 5 replace neither.
    struct { uint8_t iVersion, iType; float fP0, fP1; bool bAutoStart; } const aCases[] = {
        { 1, 2, -1.5707964f, 50.0f, true },
        { 2, 2, -1.5707964f, 50.0f, false },
        { 2, 1, 0.3926991f, 9.0f, false },
        { 2, 3, -1.5707964f, 7.0f, false },
        { 2, 4, -1.0f, 10.0f, false },
        { 2, 5, 8.0f, 9.0f, false },                                  // no defaults: kept
        { 2, 0, 8.0f, 9.0f, false },
    };
    for (const auto &c : aCases)
    {
        ByteWriter w;
        Common(w.Header("NcX", c.iVersion), c.iType, false).Str("");
        File("old", w);
        GFXParticleSystem *p = System("old");
        // 8 and 9 are not among the defaults for their slots, so a kept value can be told from a
        // replaced one. Likewise 3.0 and 5 below differ from a new system's 1.0 and 127.
        p->SetEmitterParam(0, 8.0f);
        p->SetEmitterParam(1, 9.0f);
        p->SetParticleAspectRatio(3.0f);
        p->SetPriority(5);
        ASSERT_TRUE(p->Load()) << int(c.iVersion);
        ExpectCommon(p);
        EXPECT_EQ(p->GetEmitterParam(0), c.fP0) << int(c.iVersion) << " type " << int(c.iType);
        EXPECT_EQ(p->GetEmitterParam(1), c.fP1) << int(c.iVersion) << " type " << int(c.iType);
        // A new system starts with auto start on, so false for version 2 shows that the flags from
        // the file replace the old ones instead of being merged in.
        EXPECT_EQ(p->UseSystemAutoStart(), c.bAutoStart);
        EXPECT_EQ(p->GetParticleAspectRatio(), 3.0f);                  // absent fields keep their value
        EXPECT_EQ(p->GetPriority(), 5);
        p->Release();
    }
}

TEST_F(GFXParticleSystemTest, TextureNameRulesAndReferences)
{
    GFXTexture *pOld = Texture("old");
    Texture("pack/tex");
    // The unnamed ByteWriter lives until the end of the full expression, so the reference passed
    // through Common and Tail13 is still valid inside File.
    File("empty", Tail13(Common(ByteWriter().Header("NcX", 13), 0, true).Str("")));
    File("missing", Tail13(Common(ByteWriter().Header("NcX", 13), 0, true).Str("nowhere")));
    File("packed", Tail13(Common(ByteWriter().Header("NcX", 13), 0, true).Str("tex")));

    GFXParticleSystem *p = System("empty");
    p->SetParticleTexture(pOld);
    ASSERT_TRUE(p->Load());
    // An empty name means no change: the texture set beforehand stays.
    EXPECT_EQ(p->GetParticleTexture(), pOld);
    p->Release();

    p = System("missing");
    p->SetParticleTexture(pOld);
    ASSERT_TRUE(p->Load());
    // A name that cannot be resolved does not fail the load, but it does clear the texture. The
    // system's reference to the old one is dropped, leaving the one in aHeld.
    EXPECT_EQ(p->GetParticleTexture(), nullptr);
    EXPECT_EQ(pOld->GetRefCount(), 1u);
    p->Release();

    Kernel::GetInstance()->PushPackName(String("pack/"));
    p = System("packed");
    const bool bLoaded = p->Load();
    // Popped before the assertion on bLoaded, because a failed ASSERT returns at once and would
    // leave the pack name on the singleton for later tests. No plain "tex" exists in this test, so
    // the match has to come from the pack prefix.
    Kernel::GetInstance()->PopPackName();
    ASSERT_TRUE(bLoaded);
    ASSERT_NE(p->GetParticleTexture(), nullptr);
    EXPECT_EQ(std::string(p->GetParticleTexture()->GetName().GetSafeBuffer()), "pack/tex");

    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeMesh, aRefs, false, false));
    EXPECT_TRUE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    // The result tells whether something was added, not whether something matched: the texture is
    // already in the list, so the answer is false and the count stays 1.
    EXPECT_FALSE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));  // already there
    EXPECT_EQ(aRefs.GetCount(), 1u);
    p->Release();
}

TEST_F(GFXParticleSystemTest, MalformedFilesFailAndKeepTheMembers)
{
    ByteWriter w;
    Tail13(Common(w.Header("NcX", 13), 1, true).Str("tex"));
    const std::string sWhole = w.String();
    // Cut at every length past the header; then a name length running past the end.
    std::vector<std::string> aFiles;
    // Starts with the bare header and stops one byte short of the whole file, which would load.
    // Cuts near the end have nearly all fields readable, so Load must not change members until the
    // last one has been read.
    for (size_t n = 4; n < sWhole.size(); ++n) aFiles.push_back(sWhole.substr(0, n));
    ByteWriter x;
    // A bounds check that adds offset and length in 32 bits would wrap. The name starts at byte
    // 70, and 70 + 0xFFFFFFF0 wraps to 54, which looks as if it lies inside the file.
    Common(x.Header("NcX", 13), 1, true).U32(0xFFFFFFF0u).Chars("tex");
    aFiles.push_back(x.String());
    aFiles.push_back("");
    aFiles.push_back(ByteWriter().Header("XYZ", 13).String());
    for (size_t i = 0; i < aFiles.size(); ++i)
    {
        File("bad", aFiles[i]);
        GFXParticleSystem *p = System("bad");
        ASSERT_NE(p, nullptr);
        // 77 is neither the default 128 nor the 300 in the file. The aspect ratio is the last
        // field in the file and the flags checked below are the first, so a partial update at
        // either end is noticed.
        p->SetParticleMaxCount(77);
        p->SetParticleAspectRatio(4.0f);
        EXPECT_FALSE(p->Load()) << "cut at " << aFiles[i].size();
        EXPECT_EQ(p->GetParticleMaxCount(), 77);
        EXPECT_EQ(p->GetParticleAspectRatio(), 4.0f);
        EXPECT_EQ(p->GetFlags(), GFXParticleSystem::kFlagAutoStart);
        p->Release();
    }

    // A maximum count of 0 loads.
    ByteWriter z;
    // The version 2 layout without emitter parameters: flags, type, count, then 11 bytes of small
    // fields, 16 of colours and 16 of sizes, and an empty name.
    z.Header("NcX", 2).U32(0).U8(0).U16(0).Fill(11).Fill(16).Fill(16).Str("");
    File("zero", z);
    GFXParticleSystem *p = System("zero");
    ASSERT_TRUE(p->Load());
    // The zero is kept as it is, not replaced by the default of 128, so code using the count has
    // to cope with 0.
    EXPECT_EQ(p->GetParticleMaxCount(), 0);
    p->Release();
}
