/*
 * Checks the trail resource itself: its defaults, its setters, its file format and its search for
 * references. Most file tests build the bytes with Body, write them through File, create the trail
 * by name with Trail, and compare the result of Load with ExpectBodyValues or with the defaults.
 * Log warnings are collected in a list at file scope, because some loads succeed and differ only
 * in the warning they give. Textures from the fixture are released in TearDown, while each test
 * releases its own trails before the count of loaded resources is checked.
 */
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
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

// This list outlives the fixtures, so SetUp clears it. Otherwise one test would see the warnings
// of the test before it.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

class GFXPolygonTrailTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        t.AddFolder("Resources/Trails");
    }
    void TearDown( ) override
    {
        // The callback goes first, so messages logged during the releases below are not collected.
        Log::SetWarningCallback(nullptr);
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // The texture stays loaded until TearDown, which lets a trail's Load find it by name. aHeld
    // owns this reference, and a trail using the texture holds another.
    GFXTexture *Texture( const char *pName )
    {
        Resource *p = oFactory.CreatePersistantResource(Resource::kTypeTexture, String(pName));
        EXPECT_NE(p, nullptr);
        aHeld.push_back(p);
        return static_cast<GFXTexture *>(p);
    }
    // Unlike a texture, the trail is not added to aHeld. The caller must release it, or the count
    // check in TearDown fails.
    GFXPolygonTrail *Trail( const char *pName ) { return static_cast<GFXPolygonTrail *>(oFactory.CreatePersistantResource(Resource::kTypeTrail, String(pName))); }
    void File( const char *pName, const ByteWriter &w ) { t.AddFile(std::string("Resources/Trails/") + pName + ".tra", w.String()); }

    TempTree                t;
    ResourceFactory         oFactory;
    std::vector<Resource *> aHeld;
};

// A version-1 body up to the texture name, typed field by field
ByteWriter &Body( ByteWriter &w )
{
    // These fields take 31 bytes: 4 + 2 + 4 + 1 + 4, three colours of 4, and 4. The flags value
    // 0x5 is expected to read back as additive blending and auto start on, with texture wrapping
    // off. The caller's writer is returned, so a temporary one lasts only until the end of the
    // full expression, long enough for File to take its bytes.
    return w.U32(0x5).U16(300).F32(2.5f).U8(64).F32(0.05f).Hex("11223344").Hex("55667788").Hex("99AABBCC").F32(0.25f);
}

void ExpectBodyValues( const GFXPolygonTrail *p )
{
    EXPECT_TRUE(p->UseAdditiveBlending());
    EXPECT_FALSE(p->UseTextureWrapping());
    EXPECT_TRUE(p->UseAutoStart());
    EXPECT_EQ(p->GetSegmentMaxCount(), 300);
    EXPECT_EQ(p->GetSegmentLifeTime(), 2.5f);
    // The file stores this time as one byte, so 64 reads as about 0.251. The product is formed in
    // double and then narrowed, which allows an exact comparison.
    EXPECT_EQ(p->GetSegmentMiddleTime(), float(64 * (1.0 / 255.0)));
    EXPECT_EQ(p->GetSegmentGenerationStep(), 0.05f);
    EXPECT_EQ(p->GetSegmentStartColor().GetR8G8B8A8(), 0x44332211u);    // little-endian words
    EXPECT_EQ(p->GetSegmentMiddleColor().GetR8G8B8A8(), 0x88776655u);
    EXPECT_EQ(p->GetSegmentEndColor().GetR8G8B8A8(), 0xCCBBAA99u);
    EXPECT_EQ(p->GetSegmentEndSpacing(), 0.25f);
}

} // namespace

TEST_F(GFXPolygonTrailTest, NewTrailDefaultsAndFactoryCreatesIt)
{
    GFXPolygonTrail *p = nullptr;
    // Created without the factory, so the trail has no name or file, and the test must release it
    // by hand.
    ASSERT_TRUE(GFXPolygonTrail::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeTrail);
    EXPECT_TRUE(p->CanBeSaved());
    EXPECT_FALSE(p->UseAdditiveBlending() || p->UseTextureWrapping() || p->UseAutoStart());
    EXPECT_EQ(p->GetTexture(), nullptr);
    EXPECT_EQ(p->GetSegmentStartColor().GetR8G8B8A8(), 0x80808080u);
    EXPECT_EQ(p->GetSegmentMiddleColor().GetR8G8B8A8(), 0x80808040u);
    EXPECT_EQ(p->GetSegmentEndColor().GetR8G8B8A8(), 0x80808000u);
    EXPECT_EQ(p->GetSegmentEndSpacing(), 0.0f);
    EXPECT_EQ(p->GetSegmentGenerationStep(), 0.1f);
    EXPECT_EQ(p->GetSegmentMaxCount(), 32);
    // The same value that setting 0.5 gives, because half of 255 is cut to 127.
    EXPECT_EQ(p->GetSegmentMiddleTime(), float(127 * (1.0 / 255.0)));
    EXPECT_EQ(p->GetSegmentLifeTime(), 1.0f);
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);
    EXPECT_EQ(p->ComputeDeviceMemoryUsed(), 0u);
    p->Release();

    Resource *q = oFactory.CreatePersistantResource(Resource::kTypeTrail, String("made"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetType(), Resource::kTypeTrail);
    q->Release();
}

TEST_F(GFXPolygonTrailTest, SettersStoreWithoutClampingAndMiddleTimeKeepsTheLowByte)
{
    GFXPolygonTrail *p = nullptr;
    ASSERT_TRUE(GFXPolygonTrail::Create(&p));
    p->SetSegmentLifeTime(-3.0f);
    p->SetSegmentGenerationStep(0.0f);
    p->SetSegmentEndSpacing(7.5f);
    p->SetSegmentMaxCount(0);
    EXPECT_EQ(p->GetSegmentLifeTime(), -3.0f);
    EXPECT_EQ(p->GetSegmentGenerationStep(), 0.0f);
    EXPECT_EQ(p->GetSegmentEndSpacing(), 7.5f);
    EXPECT_EQ(p->GetSegmentMaxCount(), 0);

    // The time is multiplied by 255, cut towards zero and reduced to its low byte. So 0.999 gives
    // 254.745 and 254, 1.5 gives 382 and 382 - 256 = 126, and -0.1 gives -25 and 256 - 25 = 231,
    // which is 0xE7.
    struct { float f; int iByte; } const aCases[] = {
        { 0.5f, 127 }, { 1.0f, 255 }, { 0.0f, 0 }, { 0.999f, 254 }, { 1.5f, 126 },   // 382 & 0xFF
        { -0.1f, 0xE7 },                                                                // -25 & 0xFF
    };
    for (const auto &c : aCases)
    {
        p->SetSegmentMiddleTime(c.f);
        EXPECT_EQ(p->GetSegmentMiddleTime(), float(c.iByte * (1.0 / 255.0))) << c.f;
    }

    p->SetUseTextureWrapping(true);
    p->SetUseAutoStart(true);
    p->SetUseAutoStart(false);
    EXPECT_TRUE(p->UseTextureWrapping());
    // Clearing one flag must leave the others as they were: wrapping stays on, and blending was
    // not touched.
    EXPECT_FALSE(p->UseAutoStart() || p->UseAdditiveBlending());

    GFXTexture *pTex = Texture("tex");
    p->SetTexture(pTex);
    p->SetTexture(pTex);
    // One reference from the test and one from the trail. Setting the same texture twice must not
    // count it twice.
    EXPECT_EQ(pTex->GetRefCount(), 2u);
    p->SetTexture(nullptr);
    EXPECT_EQ(pTex->GetRefCount(), 1u);
    p->Release();
}

TEST_F(GFXPolygonTrailTest, VersionOneFileReadsFieldByFieldAndSavesTheSameBytes)
{
    // The texture must exist before Load, which looks it up by the name in the file.
    Texture("tex");
    ByteWriter w;
    Body(w.Header("NcX", 1)).Str("tex");
    File("a", w);
    GFXPolygonTrail *p = Trail("a");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Load());
    ExpectBodyValues(p);
    ASSERT_NE(p->GetTexture(), nullptr);
    EXPECT_EQ(std::string(p->GetTexture()->GetName().GetSafeBuffer()), "tex");
    EXPECT_TRUE(aWarnings.empty());

    ASSERT_TRUE(p->Save());
    EXPECT_EQ(t.Read("Resources/Trails/a.tra"), w.String());
    // This drops the last reference to the trail, so the one created next under the same name
    // cannot pass by still holding the old values.
    p->Release();

    // Loaded back from the saved file: every member equal.
    GFXPolygonTrail *q = Trail("a");
    ASSERT_TRUE(q->Load());
    ExpectBodyValues(q);
    EXPECT_NE(q->GetTexture(), nullptr);
    q->Release();
}

TEST_F(GFXPolygonTrailTest, TextureNameRules)
{
    GFXTexture *pOld = Texture("old");
    Texture("pack/tex");

    // Empty name: the texture stays. Missing name: released, with the warning. Pack prefix applied.
    File("empty", Body(ByteWriter().Header("NcX", 1)).Str(""));
    File("missing", Body(ByteWriter().Header("NcX", 1)).Str("nowhere"));
    File("packed", Body(ByteWriter().Header("NcX", 1)).Str("tex"));
    GFXPolygonTrail *p = Trail("empty");
    ASSERT_NE(p, nullptr);
    p->SetTexture(pOld);
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetTexture(), pOld);
    EXPECT_TRUE(aWarnings.empty());
    p->Release();

    p = Trail("missing");
    p->SetTexture(pOld);
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetTexture(), nullptr);
    // Only the test's reference is left, so the trail let go of its old texture although no new
    // one was found.
    EXPECT_EQ(pOld->GetRefCount(), 1u);
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load texture"), aWarnings.end());
    p->Release();

    Kernel::GetInstance()->PushPackName(String("pack/"));
    p = Trail("packed");
    const bool bLoaded = p->Load();
    // Popped before the assertion, because a failing ASSERT returns at once and would leave the
    // prefix on the kernel singleton for later tests.
    Kernel::GetInstance()->PopPackName();
    ASSERT_TRUE(bLoaded);
    ASSERT_NE(p->GetTexture(), nullptr);
    EXPECT_EQ(std::string(p->GetTexture()->GetName().GetSafeBuffer()), "pack/tex");

    // Reload drops the texture first, then loads again.
    aWarnings.clear();
    // The pack name is no longer pushed, so the file's "tex" is looked up without its prefix. Only
    // "pack/tex" exists, so the texture is lost with a warning, yet the reload itself still
    // succeeds.
    EXPECT_TRUE(p->Reload());
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load texture"), aWarnings.end());
    EXPECT_EQ(p->GetTexture(), nullptr);
    p->Release();
}

TEST_F(GFXPolygonTrailTest, NewerVersionReadsByVersionOneRulesWithAWarning)
{
    File("v2", Body(ByteWriter().Header("NcX", 2)).Str(""));
    GFXPolygonTrail *p = Trail("v2");
    ASSERT_TRUE(p->Load());
    ExpectBodyValues(p);
    // Exactly one warning: the version notice, and none about a texture.
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_NE(aWarnings[0].find("more recent format"), std::string::npos);
    p->Release();
}

TEST_F(GFXPolygonTrailTest, MalformedFilesFailAndKeepTheMembers)
{
    ByteWriter oFull;
    Body(oFull.Header("NcX", 1)).Str("abc");
    // Cut points: after the header, then after each field, then inside the name.
    const size_t aCuts[] = { 0, 3, 8, 12, 14, 18, 19, 23, 27, 31, 35, 39, 41, 43, 45 };
    for (size_t n : aCuts)
    {
        SCOPED_TRACE(n);
        File("cut", ByteWriter().Bytes(oFull.Ptr(), n));
        GFXPolygonTrail *p = Trail("cut");
        EXPECT_FALSE(p->Load());
        // Later cuts come after the count, lifetime and start colour, so these defaults survive
        // only if Load reads the whole file before it stores anything in the trail.
        EXPECT_EQ(p->GetSegmentMaxCount(), 32);
        EXPECT_EQ(p->GetSegmentLifeTime(), 1.0f);
        EXPECT_EQ(p->GetSegmentStartColor().GetR8G8B8A8(), 0x80808080u);
        p->Release();
    }
    // The body is complete, but the name claims far more characters than the three that follow.
    // Load has to fail on the length and still keep the defaults.
    File("long", Body(ByteWriter().Header("NcX", 1)).U32(0x7FFFFFF0u).Chars("abc"));
    GFXPolygonTrail *p = Trail("long");
    EXPECT_FALSE(p->Load());
    EXPECT_EQ(p->GetSegmentMaxCount(), 32);
    p->Release();

    p = Trail("absent");
    EXPECT_FALSE(p->Load());
    p->Release();
}

TEST_F(GFXPolygonTrailTest, SearchReferencedResourcesFindsTheTextureOnce)
{
    GFXPolygonTrail *p = nullptr;
    ASSERT_TRUE(GFXPolygonTrail::Create(&p));
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    p->SetTexture(Texture("tex"));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeMaterial, aRefs, false, false));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, true, false));   // not modified
    // This type value matches the texture although it is not the texture type, so here it serves
    // as a search for any type.
    EXPECT_TRUE(p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    EXPECT_FALSE(p->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));  // already there
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_TRUE(aRefs[0] == ResourceRef(uint8_t(Resource::kTypeTexture), String("tex")));
    // Releasing the trail also gives up its reference to the texture, leaving the one in aHeld for
    // TearDown.
    p->Release();
}
