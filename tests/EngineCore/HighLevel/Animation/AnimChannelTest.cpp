/*
 * Adds, removes and copies the tracks of a channel and checks after each stage that its mask, its
 * track table and its quick references agree. Tracks sit in one table sorted by type, at most one
 * per type, and the table may move in memory when it grows. The danger is thus a quick reference
 * that still points to an old place, which ExpectConsistent finds by comparing pointers. The last
 * test covers scaling, optimising and the memory count.
 */
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

// Every invariant of the masks and quick references at once: the mask has a bit exactly for each
// table entry, and GetTrack of 1 to 3 designates the table's element of that type.
void ExpectConsistent( AnimChannel &c )
{
    // Rebuilt from the table, independently of the channel's own bookkeeping. A type is a bit
    // number here, so types 0 to 15 fit in the 16 bits.
    uint16_t iMask = 0;
    for (uint32_t i = 0; i < c.GetTracksCount(); ++i) iMask |= uint16_t(1u << c.GetTrackTypeAt(i));
    EXPECT_EQ(c.GetTrackMask(), iMask);
    EXPECT_EQ(c.HasTracks(), c.GetTracksCount() != 0);
    for (uint32_t t = 0; t < AnimTrack::kTypeCount; ++t)
    {
        const AnimTrack::Type e = AnimTrack::Type(t);
        // An index beyond any table in these tests, so a lookup that answers true without setting
        // i does not pass by luck.
        uint32_t i = 0xFFFF;
        const bool bHas = c.GetTrackIndex(e, i);
        EXPECT_EQ(bHas, c.HasTrack(e)) << t;
        AnimTrack *p = c.GetTrack(e);
        if (bHas)
        {
            EXPECT_EQ(p, c.GetTrackAt(i)) << t;
            EXPECT_EQ(c.GetTrack(e, true), p) << t;                 // no baked track: the keyed one
            EXPECT_EQ(c.GetTrack(e, false), p) << t;
        }
        else EXPECT_EQ(p, nullptr) << t;
    }
}

} // namespace

TEST(AnimChannelTest, TracksAndQuickReferences)
{
    AnimChannel c;
    ExpectConsistent(c);
    EXPECT_TRUE(c.AddTrack(AnimTrack::kTypeRotation));
    EXPECT_FALSE(c.AddTrack(AnimTrack::kTypeRotation));             // only one per type
    EXPECT_FALSE(c.AddTrack(AnimTrack::Type(16)));                  // beyond the mask
    ExpectConsistent(c);
    // Enough insertions before and after to move the table's storage: references follow
    const uint32_t aOrder[] = { 3, 0, 15, 1, 7, 5, 9, 4, 11, 2 };
    // Checked after each insertion, not just at the end, because a reference left stale by one
    // insertion could be put right by a later one.
    for (uint32_t t : aOrder)
    {
        // The result is not checked because the last type, 2, is the rotation added above and is
        // refused. Nine new tracks and that first one make the 10 expected below.
        c.AddTrack(AnimTrack::Type(t));
        ExpectConsistent(c);
    }
    EXPECT_EQ(c.GetTracksCount(), 10u);
    // The order is by type and not by insertion: 0 comes first although 2 and 3 were added before
    // it.
    EXPECT_EQ(c.GetTrackTypeAt(0), AnimTrack::Type(0));
    EXPECT_EQ(c.GetTrackTypeAt(9), AnimTrack::Type(15));
    ASSERT_TRUE(c.GetTrack(AnimTrack::kTypeRotation)->GetCurve().IsEmpty());

    c.RemoveTrack(AnimTrack::kTypeTranslation);
    ExpectConsistent(c);
    c.RemoveTrack(AnimTrack::kTypeTranslation);                     // absent: nothing
    c.RemoveTrackAt(0);                                             // type 0
    c.RemoveTrackAt(100);
    ExpectConsistent(c);
    // Of four removals only two took effect, translation and type 0: 10 - 2 = 8. The absent type
    // and index 100 changed nothing.
    EXPECT_EQ(c.GetTracksCount(), 8u);
    EXPECT_FALSE(c.HasTrack(AnimTrack::Type(0)));
    c.RemoveAllTracks();
    ExpectConsistent(c);
    EXPECT_EQ(c.GetTrackMask(), 0u);
}

TEST(AnimChannelTest, CopyRefersToItsOwnTracks)
{
    AnimChannel a;
    ASSERT_TRUE(a.AddTrack(AnimTrack::kTypeTranslation));
    ASSERT_TRUE(a.AddTrack(AnimTrack::kTypeScale));
    AnimCurve &oCurve = a.GetTrack(AnimTrack::kTypeTranslation)->GetCurve();
    oCurve.SetKeyType(AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(oCurve.AddKey(0, Vector3(1, 2, 3)));
    ASSERT_TRUE(oCurve.AddKey(10, Vector3(4, 5, 6)));

    AnimChannel b;
    // Gives b a track that a lacks. It must be gone after Copy, which replaces the tracks and does
    // not merge them.
    ASSERT_TRUE(b.AddTrack(AnimTrack::kTypeRotation));
    b.Copy(a);
    ExpectConsistent(b);
    EXPECT_EQ(b.GetTrackMask(), a.GetTrackMask());
    EXPECT_NE(b.GetTrack(AnimTrack::kTypeTranslation), a.GetTrack(AnimTrack::kTypeTranslation));
    EXPECT_EQ(b.GetTrack(AnimTrack::kTypeRotation), nullptr);
    // Emptying the source before reading the copy shows that b does not depend on a's tracks.
    a.RemoveAllTracks();
    Vector3 v;
    ASSERT_TRUE(b.GetTrack(AnimTrack::kTypeTranslation)->GetCurve().Evaluate(5.0f, v));
    // Frame 5 lies halfway between the keys at 0 and 10: 1 + (4 - 1) * 0.5 = 2.5, and likewise for
    // y and z.
    EXPECT_EQ(v, Vector3(2.5f, 3.5f, 4.5f));

    AnimChannel d(b);
    ExpectConsistent(d);
    // Two translation keys of 16 bytes, a 4-byte frame and three floats each. The scale track has
    // no key and adds nothing.
    EXPECT_EQ(d.ComputeSystemMemoryUsed(), 32u);
}

TEST(AnimChannelTest, OptimizeScaleAndMemory)
{
    AnimChannel c;
    ASSERT_TRUE(c.AddTrack(AnimTrack::kTypeTranslation));
    ASSERT_TRUE(c.AddTrack(AnimTrack::kTypeRotation));
    ASSERT_TRUE(c.AddTrack(AnimTrack::kTypeScale));
    // Curve references are taken only after the last AddTrack: another insertion could move the
    // table and leave them pointing at old storage.
    AnimCurve &oTranslation = c.GetTrack(AnimTrack::kTypeTranslation)->GetCurve();
    AnimCurve &oRotation = c.GetTrack(AnimTrack::kTypeRotation)->GetCurve();
    AnimCurve &oScale = c.GetTrack(AnimTrack::kTypeScale)->GetCurve();
    oTranslation.SetKeyType(AnimCurve::kKeyTypeVector3);
    oRotation.SetKeyType(AnimCurve::kKeyTypeQuaternion);
    oScale.SetKeyType(AnimCurve::kKeyTypeVector3);
    for (uint32_t f = 0; f < 3; ++f)
    {
        ASSERT_TRUE(oTranslation.AddKey(f, Vector3(1, 1, 1)));
        ASSERT_TRUE(oRotation.AddKey(f, Quaternion(0, 0, 0, 1)));
        ASSERT_TRUE(oScale.AddKey(f, Vector3(1, 1, 1)));
    }
    // A vector key takes 4 + 12 = 16 bytes and a quaternion key 4 + 16 = 20, so the sum is 48 + 60
    // + 48 = 156.
    EXPECT_EQ(c.ComputeSystemMemoryUsed(), 3u * 16 + 3u * 20 + 3u * 16);

    EXPECT_TRUE(c.Scale(3.0f));                                     // translation only
    Vector3 v;
    ASSERT_TRUE(oTranslation.Evaluate(0.0f, v));
    EXPECT_EQ(v, Vector3(3, 3, 3));
    ASSERT_TRUE(oScale.Evaluate(0.0f, v));
    EXPECT_EQ(v, Vector3(1, 1, 1));

    // The three keys of a curve hold equal values, so one is redundant and two remain per curve:
    // 32 + 40 + 32 = 104 bytes.
    EXPECT_TRUE(c.Optimize());
    EXPECT_EQ(c.ComputeSystemMemoryUsed(), 2u * 16 + 2u * 20 + 2u * 16);

    AnimChannel oNoTranslation;
    // Having no translation track counts as success with nothing to do. False is left for a track
    // whose curve cannot be scaled.
    EXPECT_TRUE(oNoTranslation.Scale(2.0f));
    ASSERT_TRUE(oNoTranslation.AddTrack(AnimTrack::kTypeTranslation));
    EXPECT_FALSE(oNoTranslation.Scale(2.0f));                       // an untyped curve refuses
}
