/*
 * Tests the texture clip, a timed list of texture frames, both in memory and through its clip
 * files. The fixture points the Kernel singleton at a temporary folder tree and at its own
 * ResourceFactory, and collects warnings for a test to search. Named textures come from that
 * factory, so names read from a clip file resolve to the very pointers a test holds. Ownership is
 * checked through reference counts: the test holds one reference per texture and a clip holds one
 * per frame. Teardown gives these back and then expects an empty factory.
 */
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// Kept outside the fixture because the callback is a plain function with no object to reach. SetUp
// empties it for each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

class GFXTextureClipTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        ASSERT_TRUE(GFXTextureClip::Create(&pClip));
    }
    // The order matters: the clip goes first and gives back its frame references, then the test's
    // own reference to each texture is dropped, and only then can the factory count be zero. A
    // resource that a test did not release fails here. pClip is null when the test has destroyed
    // the clip itself.
    void TearDown( ) override
    {
        if (pClip) pClip->Release();
        for (GFXTexture *p : aOwned) p->Release();
        Log::SetWarningCallback(nullptr);
        Kernel *k = Kernel::GetInstance();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // A named texture registered with the factory, as a loaded one would be.
    GFXTexture *Named( const char *pName )
    {
        GFXTexture *p = static_cast<GFXTexture *>(oFactory.CreatePersistantResource(Resource::kTypeTexture, String(pName)));
        // The reference from creation now belongs to aOwned, so a test must not release the
        // returned pointer; TearDown does that.
        aOwned.push_back(p);
        return p;
    }
    GFXTexture *Temporary( )
    {
        GFXTexture *p = static_cast<GFXTexture *>(oFactory.CreateTemporaryResource(Resource::kTypeTexture));
        aOwned.push_back(p);
        return p;
    }
    void ClipFile( const std::string &sRelative, const ByteWriter &w ) { t.AddFile("Resources/TextureClips/" + sRelative, w.String()); }

    TempTree                    t;
    ResourceFactory             oFactory;
    GFXTextureClip             *pClip = nullptr;
    std::vector<GFXTexture *>   aOwned;
};

} // namespace

TEST_F(GFXTextureClipTest, NewClipIsEmptyWithLoopTimeOne)
{
    EXPECT_EQ(pClip->GetType(), Resource::kTypeTextureClip);
    EXPECT_TRUE(pClip->CanBeSaved());
    EXPECT_EQ(pClip->GetTextureCount(), 0u);
    EXPECT_EQ(pClip->GetLoopTime(), 1.0f);
    EXPECT_EQ(pClip->GetTextureAtTime(0.5f), nullptr);
}

// The time is wrapped into the loop, divided by the loop time and scaled by the four frames. With
// loop 2, time 5 wraps to 1, and 1 / 2 * 4 gives frame 2. Negative times wrap backwards: -0.25 in
// a loop of 1 is 0.75, frame 3.
TEST_F(GFXTextureClipTest, FrameAtTime)
{
    GFXTexture *a[4] = { Temporary(), Temporary(), Temporary(), Temporary() };
    for (GFXTexture *p : a) ASSERT_TRUE(pClip->AddTexture(p));
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    struct Case { float fLoop, fTime; int iFrame; };
    // The edge rows keep the index inside the list. 0.9999999 must not round up to frame 4, a zero
    // or tiny loop time must not be divided by, and NaN, infinity or 1e38 / 1e-6, which is too
    // large for a float, fall back to frame 0.
    const Case aCases[] = {
        { 2.0f, 0.0f, 0 }, { 2.0f, 0.5f, 1 }, { 2.0f, 1.9f, 3 }, { 2.0f, 2.0f, 0 }, { 2.0f, 5.0f, 2 },
        { 1.0f, -0.25f, 3 }, { 1.0f, -1.0f, 0 }, { 1.0f, 0.9999999f, 3 },
        { 0.0f, 0.7f, 0 }, { 1e-7f, 123.0f, 0 },
        { 1.0f, fNaN, 0 }, { 1.0f, fInf, 0 }, { 1.0f, -fInf, 0 }, { 1e-6f, 1e38f, 0 },
    };
    for (const Case &c : aCases)
    {
        pClip->SetLoopTime(c.fLoop);
        EXPECT_EQ(pClip->GetTextureAtTime(c.fTime), a[c.iFrame]) << "loop " << c.fLoop << " time " << c.fTime;
    }
}

TEST_F(GFXTextureClipTest, FramesHoldOneReferenceEach)
{
    GFXTexture *a = Temporary(), *b = Temporary();
    EXPECT_FALSE(pClip->AddTexture(nullptr));
    // An index far past the end is accepted for a real texture, and the variable keeps its value
    // through both calls.
    uint32_t iIndex = 77;
    EXPECT_FALSE(pClip->AddTexture(nullptr, iIndex));
    EXPECT_EQ(pClip->GetTextureCount(), 0u);
    ASSERT_TRUE(pClip->AddTexture(a));
    ASSERT_TRUE(pClip->AddTexture(b, iIndex));
    EXPECT_EQ(iIndex, 77u);
    ASSERT_TRUE(pClip->AddTexture(a));
    // One reference is the test's own and two belong to the frames, since the same texture may
    // appear more than once.
    EXPECT_EQ(a->GetRefCount(), 3u);

    // Every occurrence goes, each with its reference; the others keep their order.
    pClip->RemoveTexture(nullptr);
    pClip->RemoveTexture(a);
    EXPECT_EQ(a->GetRefCount(), 1u);
    ASSERT_EQ(pClip->GetTextureCount(), 1u);
    EXPECT_EQ(pClip->GetTextureAt(0), b);

    ASSERT_TRUE(pClip->AddTexture(a));
    ASSERT_TRUE(pClip->AddTexture(b));
    // The frames are b, a, b here, so index 1 takes out the a and leaves b twice: two frame
    // references plus the test's own make 3.
    pClip->RemoveTextureAt(1);
    ASSERT_EQ(pClip->GetTextureCount(), 2u);
    EXPECT_EQ(pClip->GetTextureAt(0), b);
    EXPECT_EQ(pClip->GetTextureAt(1), b);
    EXPECT_EQ(b->GetRefCount(), 3u);
    pClip->RemoveAllTextures();
    EXPECT_EQ(b->GetRefCount(), 1u);

    // Destroying the clip releases what it holds.
    ASSERT_TRUE(pClip->AddTexture(a));
    pClip->Release();
    pClip = nullptr;
    EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST_F(GFXTextureClipTest, SaveAndLoadKeepFramesAndLoopTime)
{
    GFXTexture *a = Named("a"), *b = Named("b"), *c = Named("c");
    for (GFXTexture *p : { c, a, b, a }) pClip->AddTexture(p);
    pClip->SetLoopTime(2.5f);
    // pClip came from Create without a name, so its frames are copied into a clip registered as
    // "clip", the name that the file path is built from.
    GFXTextureClip *pSaved = static_cast<GFXTextureClip *>(oFactory.CreatePersistantResource(Resource::kTypeTextureClip, String("clip")));
    for (uint32_t i = 0; i < pClip->GetTextureCount(); ++i) pSaved->AddTexture(pClip->GetTextureAt(i));
    pSaved->SetLoopTime(2.5f);
    t.AddFolder("Resources/TextureClips");
    EXPECT_TRUE(pSaved->Save());
    // Layout of version 2: header, frame count, one name per frame with repeats written out, then
    // the loop time as a float.
    EXPECT_EQ(t.Read("Resources/TextureClips/clip.txc"),
              ByteWriter().Header("NcX", 2).U32(4).Str("c").Str("a").Str("b").Str("a").F32(2.5f).String());
    // The saved clip is released before the lookup, so the next call has to build the clip from
    // the file instead of finding this one still registered.
    pSaved->Release();

    GFXTextureClip *pLoaded = static_cast<GFXTextureClip *>(oFactory.GetResource(Resource::kTypeTextureClip, String("clip")));
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_EQ(pLoaded->GetTextureCount(), 4u);
    EXPECT_EQ(pLoaded->GetTextureAt(0), c);
    EXPECT_EQ(pLoaded->GetTextureAt(1), a);
    EXPECT_EQ(pLoaded->GetTextureAt(2), b);
    EXPECT_EQ(pLoaded->GetTextureAt(3), a);
    EXPECT_EQ(pLoaded->GetLoopTime(), 2.5f);
    EXPECT_EQ(a->GetRefCount(), 5u);        // ours, the first clip's two and the loaded clip's two
    pLoaded->Release();
}

TEST_F(GFXTextureClipTest, VersionOneFileNamesInThePackAndMissingFrames)
{
    // Names are looked up with the pack of the clip in front; a missing one is skipped.
    GFXTexture *a = Named("Pack/a"), *b = Named("Pack/b");
    // Under the pack folder, as the resource layer builds the clip's own path.
    t.AddFile("Pack/Resources/TextureClips/clip.txc", ByteWriter().Header("NcX", 1).U32(3).Str("a").Str("missing").Str("b").String());
    // The clip name "Pack/clip" supplies the folder, so the stored name "a" is looked up as
    // "Pack/a". Of the three stored names two resolve, and the frames close up without a gap.
    // Version 1 has no loop time, so the clip keeps the default of 1.
    GFXTextureClip *p = static_cast<GFXTextureClip *>(oFactory.GetResource(Resource::kTypeTextureClip, String("Pack/clip")));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetTextureCount(), 2u);
    EXPECT_EQ(p->GetTextureAt(0), a);
    EXPECT_EQ(p->GetTextureAt(1), b);
    EXPECT_EQ(p->GetLoopTime(), 1.0f);
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not load texture"), aWarnings.end());
    p->Release();
}

TEST_F(GFXTextureClipTest, LoadAppendsReloadEmptiesFirst)
{
    GFXTexture *a = Named("a");
    ClipFile("clip.txc", ByteWriter().Header("NcX", 2).U32(1).Str("a").F32(0.5f));
    GFXTextureClip *p = static_cast<GFXTextureClip *>(oFactory.GetResource(Resource::kTypeTextureClip, String("clip")));
    ASSERT_NE(p, nullptr);
    // GetResource has already loaded the file once, so a plain Load adds the same frame again and
    // makes 2. Reload empties the clip first and ends with 1, which leaves a with the test's
    // reference and one from the clip.
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetTextureCount(), 2u);
    ASSERT_TRUE(p->Reload());
    EXPECT_EQ(p->GetTextureCount(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2u);
    p->Release();
}

// The clip starts with one frame and loop time 3. A failing load must change neither, even where
// the frame name was read correctly before the data ran out, so nothing may be applied until the
// whole file has been read.
TEST_F(GFXTextureClipTest, BadFiles)
{
    GFXTexture *a = Named("a");
    GFXTextureClip *p = static_cast<GFXTextureClip *>(oFactory.CreatePersistantResource(Resource::kTypeTextureClip, String("clip")));
    p->AddTexture(a);
    p->SetLoopTime(3.0f);
    struct Case { const char *pName; std::string sBytes; bool bLoads; uint32_t iFrames; };
    const Case aCases[] = {
        { "missing file", "", false, 1 },
        { "bad header", ByteWriter().Header("XYZ", 2).U32(0).String(), false, 1 },
        // A count or a name the bytes cannot hold, a file cut short: the clip keeps what it had.
        { "huge count", ByteWriter().Header("NcX", 2).U32(0xFFFFFFFFu).Str("a").String(), false, 1 },
        { "name longer than the file", ByteWriter().Header("NcX", 2).U32(1).U32(1000).Chars("a").String(), false, 1 },
        { "loop time cut short", ByteWriter().Header("NcX", 2).U32(1).Str("a").U16(0).String(), false, 1 },
        { "whole", ByteWriter().Header("NcX", 2).U32(1).Str("a").F32(3.0f).String(), true, 2 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // A row without bytes writes nothing and so must come first; the later rows overwrite the
        // same file, which stays on disk between them.
        if (!c.sBytes.empty()) t.AddFile("Resources/TextureClips/clip.txc", c.sBytes);
        EXPECT_EQ(p->Load(), c.bLoads);
        EXPECT_EQ(p->GetTextureCount(), c.iFrames);
        EXPECT_EQ(p->GetLoopTime(), 3.0f);
        while (p->GetTextureCount() > 1) p->RemoveTextureAt(1);
    }
    p->Release();
}

// The result is true only if the call added something to the list. The last call finds both
// textures already there and returns false, and the frames a, b, a give two entries in order of
// first appearance.
TEST_F(GFXTextureClipTest, SearchReferencedResourcesListsEachTextureOnce)
{
    GFXTexture *a = Named("a"), *b = Named("b");
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    for (GFXTexture *p : { a, b, a }) pClip->AddTexture(p);
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeMesh, aRefs, false, false));
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeTexture, aRefs, true, false));    // none modified
    EXPECT_TRUE(pClip->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_EQ(aRefs[0], ResourceRef(Resource::kTypeTexture, String("a")));
    EXPECT_EQ(aRefs[1], ResourceRef(Resource::kTypeTexture, String("b")));
    EXPECT_FALSE(pClip->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
}
