/*
 * Checks how a polygon trail instance turns two moving anchors into a ring of ageing segments. The
 * tests take a trail from the fixture's factory, hand it to an instance, step it with RunOneFrame
 * at chosen frame times and read back the ring, the bounding box, the saved record or the
 * reference counts. A frame that builds or resets the ring makes no segment, so the first segment
 * needs at least one more frame. The kernel singleton is shared state: SetUp points it at the
 * fixture's folder and factory, and TearDown undoes that after checking that no resource is still
 * loaded.
 */
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// gtest builds a new fixture for each test, so the factory starts empty and several tests can
// reuse the trail name "t".
class GFXPolygonTrailInstanceTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        t.AddFolder("Resources/Trails");
        Log::Enable(false);
    }
    void TearDown( ) override
    {
        Log::Enable(true);
        // The test's own references go first, so a count above zero below means that something
        // else kept one. Instances are locals of the test bodies and are already destroyed at this
        // point.
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        // oFactory dies with the fixture while the kernel singleton lives on, so the pointer must
        // not outlast this function.
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // A trail the factory knows, held by the test until it ends
    GFXPolygonTrail *Trail( const char *pName, uint16_t iMaxCount, float fStep, float fLifeTime, bool bAutoStart = true )
    {
        auto *p = static_cast<GFXPolygonTrail *>(oFactory.CreatePersistantResource(Resource::kTypeTrail, String(pName)));
        EXPECT_NE(p, nullptr);
        // The reference from the factory now belongs to aHeld. An instance using the trail adds
        // its own, hence the expected count of 2 with one instance.
        aHeld.push_back(p);
        p->SetSegmentMaxCount(iMaxCount);
        p->SetSegmentGenerationStep(fStep);
        p->SetSegmentLifeTime(fLifeTime);
        p->SetUseAutoStart(bAutoStart);
        return p;
    }
    // The alive segments run from the oldest index and may wrap past the end of the ring: with
    // first 2, alive 3 and a ring of 3, the newest is (2 + 3 - 1) % 3 = 1. At least one segment
    // must be alive, and the ring must not be empty, or the index and the modulo are invalid.
    static const GFXPolygonTrailSegment &Newest( const GFXPolygonTrailInstance &o )
    {
        return o.GetSegmentList()[(o.GetSegmentAliveFirst() + o.GetSegmentAliveCount() - 1) % o.GetSegmentCount()];
    }

    TempTree                t;
    ResourceFactory         oFactory;
    std::vector<Resource *> aHeld;
};

void ExpectVector( const Vector3 &a, const Vector3 &b )
{
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

} // namespace

TEST_F(GFXPolygonTrailInstanceTest, FixedFrameTimesTable)
{
    // Frame 1 builds the ring; afterwards the alive count and the oldest index after each frame.
    struct Case
    {
        // Both lists hold one entry per frame, but the loop takes its length from aAlive alone, so
        // aFirst must be just as long.
        const char *pWhat; uint16_t iMax; float fStep, fLifeTime, dt;
        std::vector<int> aAlive, aFirst;
    };
    // First row: four frames of 0.03 make 0.12, which passes the step of 0.1, and the timer
    // restarts from zero. Carrying over the spare 0.02 would bring the second segment at index 7
    // instead of 8. Third row: the segment made at index 1 is exactly 1.0 old at index 4 and
    // survives, then goes at 1.25 in index 5 while a new one keeps the count at 4. Frame times of
    // 0.25 are exact in binary, so rounding cannot blur this limit.
    const Case aCases[] = {
        { "every fourth frame, excess dropped", 32, 0.1f, 1.0f, 0.03f,
          { 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "max count 0 makes nothing", 0, 0.1f, 1.0f, 0.25f, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "retires strictly above the lifetime", 32, 0.1f, 1.0f, 0.25f,
          { 0, 1, 2, 3, 4, 4, 4 }, { 0, 0, 0, 0, 0, 1, 2 } },
        { "full ring overwrites the oldest", 3, 0.1f, 10.0f, 0.25f,
          { 0, 1, 2, 3, 3, 3, 3 }, { 0, 0, 0, 0, 1, 2, 0 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        GFXPolygonTrailInstance o;
        o.SetPolygonTrail(Trail(c.pWhat, c.iMax, c.fStep, c.fLifeTime));
        for (size_t k = 0; k < c.aAlive.size(); ++k)
        {
            SCOPED_TRACE(k);
            // The return value says whether any segment is alive after the frame, not whether one
            // was made in it.
            EXPECT_EQ(o.RunOneFrame(c.dt), c.aAlive[k] != 0);
            EXPECT_EQ(o.GetSegmentCount(), c.iMax);
            EXPECT_EQ(o.GetSegmentAliveCount(), c.aAlive[k]);
            // Once the ring of 3 is full, each new segment replaces the oldest, so this index goes
            // 1, 2 and back to 0.
            EXPECT_EQ(o.GetSegmentAliveFirst(), c.aFirst[k]);
        }
        if (c.iMax == 0) { EXPECT_EQ(o.GetSegmentList(), nullptr); }
    }
}

TEST_F(GFXPolygonTrailInstanceTest, SegmentsAgeInTheirFrameAndTheHeadFollowsUntilPaused)
{
    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(Trail("t", 8, 0.1f, 5.0f));
    o.SetAnchorPosition0(Vector3(1, 0, 0));
    o.SetAnchorPosition1(Vector3(1, 0, -1));
    EXPECT_FALSE(o.RunOneFrame(0.25f));
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    // A segment is aged in the same frame that makes it, so it starts at the frame time and not at
    // zero.
    EXPECT_EQ(Newest(o).fAge, 0.25f);
    EXPECT_EQ(Newest(o).iEndMarker, 0);

    // Made at the next frame's step: the old segment stays, the new head follows.
    o.SetAnchorPosition0(Vector3(2, 0, 0));
    o.SetAnchorPosition1(Vector3(2, 0, -1));
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    // Index 0 is still the first segment. The new anchors went to the segment made in this frame,
    // and the former head was not dragged along.
    ExpectVector(o.GetSegmentList()[0].vPosition0, Vector3(1, 0, 0));
    ExpectVector(Newest(o).vPosition0, Vector3(2, 0, 0));
    o.SetParentTransform(nullptr);

    // Pause ends the strip: no segment is made and the head stays where it was.
    o.Pause();
    EXPECT_TRUE(o.IsPaused());
    // The marker is set by Pause itself, before another frame runs.
    EXPECT_EQ(Newest(o).iEndMarker, 1);
    o.SetAnchorPosition0(Vector3(3, 0, 0));
    // Still true, because the two segments already made are well below their lifetime of 5.
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    EXPECT_EQ(o.GetSegmentAliveCount(), 2);
    ExpectVector(Newest(o).vPosition0, Vector3(2, 0, 0));
    EXPECT_EQ(Newest(o).fAge, 0.5f);    // paused segments still age

    // Play: the next segment starts a new strip at the anchors, the ended one stays.
    o.Play();
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    EXPECT_EQ(o.GetSegmentAliveCount(), 3);
    EXPECT_EQ(Newest(o).iEndMarker, 0);
    ExpectVector(Newest(o).vPosition0, Vector3(3, 0, 0));
    // Nothing has retired or wrapped yet, so index 1 is the head that Pause closed. Its marker
    // keeps the old strip apart from the new one.
    EXPECT_EQ(o.GetSegmentList()[1].iEndMarker, 1);
    ExpectVector(o.GetSegmentList()[1].vPosition0, Vector3(2, 0, 0));
}

TEST_F(GFXPolygonTrailInstanceTest, StopEmptiesAndTheNextStepReinitialises)
{
    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(Trail("t", 8, 0.1f, 5.0f));
    o.SetAnchorPosition0(Vector3(4, 5, 6));
    o.SetAnchorPosition1(Vector3(-4, -5, -6));
    o.RunOneFrame(0.25f);
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    o.Stop();
    EXPECT_EQ(o.GetSegmentAliveCount(), 0);
    // Stop leaves the reset to this frame, which makes no segment but sets the box to the anchors
    // again.
    EXPECT_FALSE(o.RunOneFrame(0.25f));
    // The second anchor is the low corner here, so the box has to sort the anchors by component
    // instead of taking them as min and max.
    ExpectVector(o.GetBoundingBox().min, Vector3(-4, -5, -6));
    ExpectVector(o.GetBoundingBox().max, Vector3(4, 5, 6));
    EXPECT_TRUE(o.IsPaused());
    EXPECT_FALSE(o.RunOneFrame(0.25f));                         // still paused: nothing made
    o.Play();
    // The reset was already done by the frame after Stop, so one frame past the step is enough for
    // a segment.
    EXPECT_TRUE(o.RunOneFrame(0.25f));
}

TEST_F(GFXPolygonTrailInstanceTest, TrailWithoutAutoStartStartsStopped)
{
    GFXPolygonTrail *p = Trail("manual", 8, 0.1f, 5.0f, false);
    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(p);
    EXPECT_EQ(p->GetRefCount(), 2u);
    EXPECT_TRUE(o.IsPaused());
    o.Play();
    // Setting the same trail again must neither add a reference nor apply the missing auto start a
    // second time, which would pause the instance that Play just started.
    o.SetPolygonTrail(p);                                       // unchanged: not stopped again
    EXPECT_FALSE(o.IsPaused());
    EXPECT_EQ(p->GetRefCount(), 2u);
    o.RunOneFrame(0.25f);
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    o.SetPolygonTrail(nullptr);
    EXPECT_EQ(p->GetRefCount(), 1u);
    // Without a trail the frame reports nothing alive, and the ring is gone afterwards, as the two
    // checks below show.
    EXPECT_FALSE(o.RunOneFrame(0.25f));
    EXPECT_EQ(o.GetSegmentCount(), 0);
    EXPECT_EQ(o.GetSegmentList(), nullptr);
}

TEST_F(GFXPolygonTrailInstanceTest, RingRebuiltOnlyWhenTheMaxCountChanges)
{
    GFXPolygonTrail *a = Trail("a", 8, 0.1f, 5.0f), *b = Trail("b", 8, 0.1f, 5.0f);
    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(a);
    o.RunOneFrame(0.25f);
    o.RunOneFrame(0.25f);
    o.RunOneFrame(0.25f);
    // Three frames give two segments, since the first one builds the ring.
    EXPECT_EQ(o.GetSegmentAliveCount(), 2);
    o.SetPolygonTrail(b);                                       // same count: segments kept
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    EXPECT_EQ(o.GetSegmentAliveCount(), 3);
    // The trail is changed directly and the instance is not told. It has to compare its ring with
    // the trail's count when the next frame runs.
    b->SetSegmentMaxCount(4);                                   // changed count: rebuilt empty
    EXPECT_FALSE(o.RunOneFrame(0.25f));
    EXPECT_EQ(o.GetSegmentCount(), 4);
    EXPECT_EQ(o.GetSegmentAliveCount(), 0);
    EXPECT_TRUE(o.RunOneFrame(0.25f));
}

TEST_F(GFXPolygonTrailInstanceTest, BoundingBoxGrowsAtOnceAndShrinksByTheStepsSeconds)
{
    GFXPolygonTrailInstance o;
    // With room for one segment, the old position leaves the ring as soon as a new segment is
    // made, so the box has a reason to shrink.
    o.SetPolygonTrail(Trail("t", 1, 0.1f, 5.0f));
    o.SetAnchorPosition0(Vector3(0, 0, 0));
    o.SetAnchorPosition1(Vector3(0, 1, 0));
    o.RunOneFrame(0.25f);                                       // Reinit: the box jumps to the anchors
    ExpectVector(o.GetBoundingBox().min, Vector3(0, 0, 0));
    ExpectVector(o.GetBoundingBox().max, Vector3(0, 1, 0));
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    o.SetAnchorPosition0(Vector3(10, 0, 0));
    o.SetAnchorPosition1(Vector3(10, 1, 0));
    EXPECT_TRUE(o.RunOneFrame(0.25f));                           // one-segment ring: the head moved to x = 10
    EXPECT_FLOAT_EQ(o.GetBoundingBox().max.x, 10.0f);
    EXPECT_FLOAT_EQ(o.GetBoundingBox().min.x, 2.5f);             // 0 + 0.25 x (10 - 0)
    EXPECT_TRUE(o.RunOneFrame(0.5f));
    // The remaining gap closes by the frame time again: 2.5 + 0.5 x (10 - 2.5) = 6.25.
    EXPECT_FLOAT_EQ(o.GetBoundingBox().min.x, 6.25f);
}

TEST_F(GFXPolygonTrailInstanceTest, RecordRoundTripAndUnknownTrail)
{
    GFXPolygonTrail *p = Trail("pack/t", 8, 0.1f, 5.0f);
    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(p);
    o.SetAnchorPosition0(Vector3(1, 2, 3));
    o.SetAnchorPosition1(Vector3(4, 5, 6));
    File f;
    f.OpenForSave("", true);
    ASSERT_TRUE(o.Save(f));
    const ByteWriter w = ByteWriter().BeginSection().U8(1).Str("pack/t").F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).EndSection();
    // The length is checked first and must match before the bytes are compared. The string is
    // built with an explicit length because the record may contain zero bytes.
    ASSERT_EQ(f.GetLength(), w.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength()), w.String());

    // Read under the pack: the name is prefixed.
    const auto Read = [&]( const ByteWriter &b, GFXPolygonTrailInstance &q ) {
        File r;
        r.OpenForSave("", true);
        r.GetStream().AddData(uint32_t(b.Size()), b.Ptr());
        // Writing leaves the position behind the data, so it is moved back for Load to begin at
        // the first byte.
        r.Goto(0);
        Kernel::GetInstance()->PushPackName(String("pack/"));
        // The result is kept so that the pack name can be popped before returning. A name left on
        // the kernel would also prefix the lookups of later reads.
        const bool bOk = q.Load(r);
        Kernel::GetInstance()->PopPackName();
        return bOk;
    };
    GFXPolygonTrailInstance q;
    EXPECT_TRUE(Read(ByteWriter().BeginSection().U8(1).Str("t").F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).EndSection(), q));
    EXPECT_EQ(q.GetPolygonTrail(), p);
    EXPECT_EQ(p->GetRefCount(), 3u);                            // the test, o and q; the lookup's own released
    ExpectVector(q.GetAnchorPosition1(), Vector3(4, 5, 6));

    // Unknown trail: false, anchors read all the same. Cut or empty records: false, no crash.
    GFXPolygonTrailInstance u;
    // The name is looked up as "pack/nowhere", which the factory does not know.
    EXPECT_FALSE(Read(ByteWriter().BeginSection().U8(1).Str("nowhere").F32(7).F32(8).F32(9).F32(1).F32(1).F32(1).EndSection(), u));
    EXPECT_EQ(u.GetPolygonTrail(), nullptr);
    ExpectVector(u.GetAnchorPosition0(), Vector3(7, 8, 9));
    // Among these are a leading 100 with a single byte behind it, a name length far beyond the
    // data, and a known trail whose record stops after one of the six floats.
    const ByteWriter aBad[] = {
        ByteWriter(), ByteWriter().U32(100).U8(1), ByteWriter().BeginSection().U8(1).U32(0x7FFFFFF0u).EndSection(),
        ByteWriter().BeginSection().U8(1).Str("t").F32(1).EndSection(), ByteWriter().BeginSection().U8(1).Str("").F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).EndSection(),
    };
    for (const ByteWriter &b : aBad)
    {
        GFXPolygonTrailInstance x;
        EXPECT_FALSE(Read(b, x));
    }
}

TEST_F(GFXPolygonTrailInstanceTest, SearchReferencedResourcesAddsTheTrailAndItsTexture)
{
    GFXPolygonTrailInstance o;
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(o.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false));
    GFXPolygonTrail *p = Trail("t", 8, 0.1f, 5.0f);
    o.SetPolygonTrail(p);
    EXPECT_FALSE(o.SearchReferencedResources(Resource::kTypeTrail, aRefs, true));  // not modified
    EXPECT_TRUE(o.SearchReferencedResources(Resource::kTypeTrail, aRefs, false));
    EXPECT_FALSE(o.SearchReferencedResources(Resource::kTypeTrail, aRefs, false));
    Resource *pTex = oFactory.CreatePersistantResource(Resource::kTypeTexture, String("tex"));
    aHeld.push_back(pTex);
    p->SetTexture(static_cast<GFXTexture *>(pTex));
    // The trail is already listed, but the search still goes on into it, and the texture found
    // there makes the result true.
    EXPECT_TRUE(o.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false));   // the texture, through the trail
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_TRUE(aRefs[0] == ResourceRef(uint8_t(Resource::kTypeTrail), String("t")));
    EXPECT_TRUE(aRefs[1] == ResourceRef(uint8_t(Resource::kTypeTexture), String("tex")));
    p->SetTexture(nullptr);
}

TEST_F(GFXPolygonTrailInstanceTest, AnchorsAreDroppedInGlobalSpaceThroughTheParentTransform)
{
    // This local hides the fixture's TempTree of the same name. It is declared before the instance
    // and so outlives it, which matters because the instance is given its address.
    Transform t;
    t.SetTranslation(10.0f, 0.0f, 0.0f, Transform::kGlobalSpace);
    t.SetScale(Vector3(2.0f, 2.0f, 2.0f));

    GFXPolygonTrailInstance o;
    o.SetPolygonTrail(Trail("t", 8, 0.1f, 5.0f));
    o.SetParentTransform(&t);
    o.SetAnchorPosition0(Vector3(1, 0, 0));
    o.SetAnchorPosition1(Vector3(0, 1, 0));
    EXPECT_FALSE(o.RunOneFrame(0.25f));
    EXPECT_TRUE(o.RunOneFrame(0.25f));
    // Scale comes before translation: 1 x 2 + 10 = 12. The second anchor gives 1 x 2 = 2 in y and
    // the bare translation of 10 in x.
    ExpectVector(Newest(o).vPosition0, Vector3(12, 0, 0));
    ExpectVector(Newest(o).vPosition1, Vector3(10, 2, 0));

    // The head follows the parent while the strip is open.
    t.SetTranslation(0.0f, 0.0f, 5.0f, Transform::kGlobalSpace);
    // 0.05 is below the step of 0.1, so no segment is made and the existing head itself moves to 1
    // x 2 + 0 = 2 in x and 5 in z.
    EXPECT_TRUE(o.RunOneFrame(0.05f));
    ExpectVector(Newest(o).vPosition0, Vector3(2, 0, 5));
    o.SetParentTransform(nullptr);
}
