/*
 * Builds clip files of versions 1 to 5 byte by byte, loads them, and checks channels, keys, frame
 * range, memory count and the bytes saved again. A clip holds channels by ID, a channel holds
 * tracks by type, and a track holds a curve of keys; in a file, channels and curves are sections
 * that begin with their byte length. Older files are widened to current keys and optimised while
 * loading, and client mode adds baked curves. Tests must release each clip they obtain, because
 * the fixture's destructor expects nothing to remain loaded.
 */
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

struct Key3 { uint32_t iFrame; float x, y, z; };

// Curve section of the current form: key type, byte count, keys (u32 frame, value)
ByteWriter &Curve3( ByteWriter &w, const std::vector<Key3> &aKeys, uint8_t iKeyType = 1 )
{
    // A key is 4 bytes of frame and 12 of value, so the byte count is 16 per key. It covers the
    // keys only, while the section's own length covers the key type and this count as well.
    w.BeginSection().U8(iKeyType).U32(uint32_t(aKeys.size() * 16));
    for (const Key3 &k : aKeys) w.U32(k.iFrame).F32(k.x).F32(k.y).F32(k.z);
    return w.EndSection();
}

// Curve section before version 4: 14-byte keys, a u16 frame then the value
ByteWriter &OldCurve3( ByteWriter &w, const std::vector<Key3> &aKeys )
{
    w.BeginSection().U8(1).U32(uint32_t(aKeys.size() * 14));
    // The frame is cut to 16 bits, so keys given here must stay at or below frame 65535.
    for (const Key3 &k : aKeys) w.U16(uint16_t(k.iFrame)).F32(k.x).F32(k.y).F32(k.z);
    return w.EndSection();
}

// Channel section with one translation track
ByteWriter &Channel( ByteWriter &w, const std::vector<Key3> &aKeys, uint8_t iVersion = 5 )
{
    // One track, then its type: 1 is translation.
    w.BeginSection().U32(1).U32(1);
    // The version chooses the key layout only; the channel's frame around the curve is the same
    // for both.
    if (iVersion >= 4) Curve3(w, aKeys);
    else OldCurve3(w, aKeys);
    return w.EndSection();
}

// Frames 0 to 2 hold the same value and frame 3 another, so exactly one key is redundant.
// Optimising leaves 3 of the 4 keys without changing the curve.
const std::vector<Key3> kFlat = { { 0, 1, 1, 1 }, { 1, 1, 1, 1 }, { 2, 1, 1, 1 }, { 3, 2, 2, 2 } };

// The ID a channel gets from its name alone, when a version 1 file is read or AddChannel is given
// no ID.
uint32_t Crc( const char *p ) { return Crc32::Compute(p, 0); }

std::vector<uint32_t> Frames( const AnimCurve &c )
{
    std::vector<uint32_t> a;
    for (uint32_t i = 0; i < c.GetKeysCount(); ++i) a.push_back(c.GetKeyFrameAt(i));
    return a;
}

const AnimCurve &Translation( AnimClip *p, uint32_t iChannel )
{
    // Nothing is checked on the way, so the channel and its translation track must exist: assert
    // the channel count or the load first.
    return p->GetChannelAt(iChannel)->GetTrack(AnimTrack::kTypeTranslation)->GetCurve();
}

class AnimClipTest : public ::testing::Test
{
protected:
    // In this mode loading adds no baked tracks, so the tests see the keys as the file holds them.
    // The baking test switches the mode itself.
    AnimClipTest( ) : oBox(Kernel::kModeAuthoring) { }
    ~AnimClipTest( ) override { EXPECT_EQ(oBox.LoadedCount(), 0u); }

    AnimClip *Load( const std::string &sName, const ByteWriter &w )
    {
        oBox.AddResourceFile(Resource::kTypeAnimClip, sName, w.String());
        return static_cast<AnimClip *>(oBox.Factory().GetResource(Resource::kTypeAnimClip, String(sName.c_str())));
    }
    // Load called directly, so that a failed load can be inspected
    AnimClip *LoadRaw( const std::string &sName, const ByteWriter &w, bool &bLoaded )
    {
        oBox.AddResourceFile(Resource::kTypeAnimClip, sName, w.String());
        // GetResource answers null when a load fails, which would hide the clip. Here the clip is
        // created first and returned whatever Load says, so the caller must release it after a
        // failure too.
        AnimClip *p = static_cast<AnimClip *>(oBox.Factory().CreatePersistantResource(Resource::kTypeAnimClip, String(sName.c_str())));
        bLoaded = p->Load();
        return p;
    }

    ResourceSandbox oBox;
};

} // namespace

TEST_F(AnimClipTest, CurrentVersionLoadsAndSavesByteForByte)
{
    // Channels in ascending ID order, as the clip saves them; a rotation track and a scale track
    ByteWriter w;
    w.Header("NcX", 5).U32(2);
    w.U32(5).Str("Hips");
    w.BeginSection().U32(2).U32(1);
    Curve3(w, { { 2, 0, 0, 0 }, { 12, 10, 20, 30 } });
    // A rotation track: key type 2 and one 20-byte key at frame 4, a 4-byte frame followed by the
    // four floats 0, 0, 0, 1.
    w.U32(2).BeginSection().U8(2).U32(20).U32(4).F32(0).F32(0).F32(0).F32(1).EndSection();
    w.EndSection();
    w.U32(9).Str("Head");
    // The keys at 40, 41 and 42 are equal, so optimising would drop one. They must survive for the
    // saved file to match byte for byte.
    Channel(w, { { 7, 1, 1, 1 }, { 40, 2, 2, 2 }, { 41, 2, 2, 2 }, { 42, 2, 2, 2 } });

    AnimClip *p = Load("Walk", w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeAnimClip);
    EXPECT_TRUE(p->CanBeSaved());
    ASSERT_EQ(p->GetChannelCount(), 2u);
    EXPECT_EQ(p->GetChannelIDAt(0), 5u);
    EXPECT_EQ(p->GetChannelIDAt(1), 9u);
    EXPECT_STREQ(p->GetChannel(9)->GetName().GetSafeBuffer(), "Head");
    // Bits 1 and 2: translation and rotation.
    EXPECT_EQ(p->GetChannel(5)->GetTrackMask(), 0x6u);
    // The range spans all channels: the minimum 2 comes from "Hips", the maximum 42 from "Head".
    EXPECT_EQ(p->GetKeyFrameRangeMin(), 2u);
    EXPECT_EQ(p->GetKeyFrameRangeMax(), 42u);
    EXPECT_EQ(Frames(Translation(p, 1)), (std::vector<uint32_t>{ 7, 40, 41, 42 }));   // version 5: not optimised
    EXPECT_EQ(p->GetChannel(5)->GetBakedTrackMask(), 0u);           // authoring: no baking
    // 28 bytes for the clip itself, as an empty clip also reports, then two and four translation
    // keys of 16 bytes and one rotation key of 20: 144 in all.
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u + 32 + 20 + 64);
    Vector3 v;
    ASSERT_TRUE(Translation(p, 0).Evaluate(7.0f, v));
    // Frame 7 is halfway between the keys at 2 and 12, so the value is half of 10, 20, 30.
    EXPECT_EQ(v, Vector3(5, 10, 15));

    ASSERT_TRUE(p->Save());
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeAnimClip, "Walk"), w.String());
    p->Release();
}

TEST_F(AnimClipTest, OlderVersions)
{
    // Version 1 files carry only the channel's name, version 2 only its ID, and later ones both.
    // Versions 1 to 3 also use the 14-byte keys.
    const struct { uint8_t iVersion; bool bStoredID; bool bStoredName; uint32_t iKeys; } aCases[] = {
        { 1, false, true,  3 },
        { 2, true,  false, 3 },
        { 3, true,  true,  3 },
        { 4, true,  true,  3 },
        { 5, true,  true,  4 },                                     // only files before 5 are optimised
    };
    for (const auto &c : aCases)
    {
        ByteWriter w;
        w.Header("NcP", c.iVersion).U32(2);
        const char *aNames[2] = { "Spine", "Arm" };
        for (uint32_t i = 0; i < 2; ++i)
        {
            if (c.bStoredID) w.U32(100 + i);
            if (c.bStoredName) w.Str(aNames[i]);
            Channel(w, kFlat, c.iVersion);
        }
        const std::string sName = "Old" + std::to_string(c.iVersion);
        AnimClip *p = Load(sName, w);
        ASSERT_NE(p, nullptr) << int(c.iVersion);
        ASSERT_EQ(p->GetChannelCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            // Without a stored ID the name's checksum becomes the ID. The reverse is not possible:
            // a version 2 channel keeps an empty name.
            const uint32_t iID = c.bStoredID ? 100 + i : Crc(aNames[i]);
            const AnimChannel *pChannel = p->GetChannel(iID);
            ASSERT_NE(pChannel, nullptr) << int(c.iVersion) << " " << i;
            EXPECT_STREQ(pChannel->GetName().GetSafeBuffer(), c.bStoredName ? aNames[i] : "") << int(c.iVersion);
            const AnimCurve &oCurve = pChannel->GetTrack(AnimTrack::kTypeTranslation, false)->GetCurve();
            EXPECT_EQ(oCurve.GetKeysCount(), c.iKeys) << int(c.iVersion);
            // Keys are 16 bytes in memory for every version, including those stored in 14.
            EXPECT_EQ(oCurve.GetKeySize(), 16u);
            Vector3 v;
            ASSERT_TRUE(oCurve.Evaluate(2.5f, v));
            // Frame 2.5 lies between value 1 at frame 2 and value 2 at frame 3. The result must be
            // the same with 3 keys or 4, so optimising may not drop the key at frame 2.
            EXPECT_EQ(v, Vector3(1.5f, 1.5f, 1.5f));
        }
        EXPECT_EQ(p->GetKeyFrameRangeMax(), 3u);
        p->Release();
    }
    EXPECT_TRUE(ResourceSandbox::aWarnings.empty());
}

TEST_F(AnimClipTest, OldKeysWidenToCurrentKeys)
{
    // A version 3 curve section of key type 1 with 28 bytes holds two 14-byte keys
    ByteWriter w;
    w.Header("NcX", 3).U32(1).U32(1).Str("Root");
    w.BeginSection().U32(1).U32(1).BeginSection().U8(1).U32(28);
    // Frame 300 does not fit in one byte, so a reader that takes less than the whole u16 gets it
    // wrong.
    w.U16(2).F32(1).F32(2).F32(3).U16(300).F32(4).F32(5).F32(6);
    w.EndSection().EndSection();
    AnimClip *p = Load("Old", w);
    ASSERT_NE(p, nullptr);
    const AnimCurve &c = Translation(p, 0);
    ASSERT_EQ(c.GetKeysCount(), 2u);
    // The 28 stored bytes become 2 * 16 = 32 once each frame is widened from 2 to 4 bytes.
    EXPECT_EQ(c.ComputeSystemMemoryUsed(), 32u);
    EXPECT_EQ(Frames(c), (std::vector<uint32_t>{ 2, 300 }));
    Vector3 v;
    c.GetKeyValueAt(1, v);
    EXPECT_EQ(v, Vector3(4, 5, 6));
    p->Release();
}

TEST_F(AnimClipTest, DuplicateChannelStopsTheLoad)
{
    ByteWriter w;
    w.Header("NcX", 5).U32(3);
    w.U32(7).Str("A");
    Channel(w, kFlat);
    w.U32(7).Str("B");
    Channel(w, kFlat);
    w.U32(8).Str("C");
    Channel(w, kFlat);
    bool bLoaded = true;
    AnimClip *p = LoadRaw("Twice", w, bLoaded);
    EXPECT_FALSE(bLoaded);
    // Unlike a corrupted file, a repeated ID keeps what was read before it. "C" has an ID of its
    // own but comes after the repeat, so it is not read.
    ASSERT_EQ(p->GetChannelCount(), 1u);                            // the channels read so far
    EXPECT_STREQ(p->GetChannel(7)->GetName().GetSafeBuffer(), "A");
    p->Release();
    // Through the factory the same file gives null: a clip whose load failed is not handed out,
    // although it held a channel.
    EXPECT_EQ(oBox.Factory().GetResource(Resource::kTypeAnimClip, String("Twice")), nullptr);
}

TEST_F(AnimClipTest, HostileInput)
{
    // Each case: the clip's bytes after the header, whether it loads, the keys of channel 0's translation
    struct Case { const char *pLabel; ByteWriter w; bool bLoads; int iKeys; };
    std::vector<Case> aCases;
    // Returns a reference into aCases so that the bytes can be chained on. The next push_back may
    // move the vector's storage, so each chain must be complete before Add is called again.
    auto Add = [&]( const char *pLabel, bool bLoads, int iKeys ) -> ByteWriter & {
        aCases.push_back({ pLabel, ByteWriter(), bLoads, iKeys });
        return aCases.back().w.Header("NcX", 5);
    };
    // The first two cases lie about the clip's own fields: the number of channels, then the length
    // of a channel name.
    Add("channel count", false, -1).U32(0xFFFFFFFF).U32(1).Str("A");
    Add("name length", false, -1).U32(1).U32(1).U32(0xFFFFFF00).Chars("A").Fill(16);
    // Counts and sizes that the bytes left cannot hold, and files cut short, fail the whole clip
    Add("track count", false, -1).U32(1).U32(1).Str("A").BeginSection().U32(0x10000000).U32(1).EndSection();
    // 0xFFFFFFF0 is a whole number of 16-byte keys, so only a comparison with the bytes left, 16
    // here, can refuse it.
    Add("key bytes", false, -1).U32(1).U32(1).Str("A").BeginSection().U32(1).U32(1)
        .BeginSection().U8(1).U32(0xFFFFFFF0).U32(0).F32(1).F32(1).F32(1).EndSection().EndSection();
    // 20 bytes hold one whole key and 4 bytes over. The remainder is dropped and the clip loads
    // with one key.
    Add("partial key", true, 1).U32(1).U32(1).Str("A").BeginSection().U32(1).U32(1)
        .BeginSection().U8(1).U32(20).U32(0).F32(1).F32(1).F32(1).U32(9).EndSection().EndSection();
    // The curve claims 64 bytes, but only 1 + 4 + 16 = 21 follow before its channel section ends.
    Add("curve past channel", false, -1).U32(1).U32(1).Str("A").BeginSection().U32(1).U32(1)
        .U32(64).U8(1).U32(16).U32(0).F32(1).F32(1).F32(1).EndSection();
    // The curve section ends after the key type, with no room for the byte count.
    Add("short curve", false, -1).U32(1).U32(1).Str("A").BeginSection().U32(1).U32(1)
        .BeginSection().U8(1).EndSection().EndSection();
    // The channel section claims 1000 bytes and the file ends 4 bytes later.
    Add("channel past file", false, -1).U32(1).U32(1).Str("A").U32(1000).U32(1);
    // The section's length is 6: a track count of 1 and then only two bytes of the 4-byte track
    // type. The length itself is true; the content is cut short.
    Add("truncated", false, -1).U32(1).U32(1).Str("A").Hex("06000000 01000000 0100");
    for (Case &c : aCases)
    {
        ResourceSandbox::aWarnings.clear();
        // Starts as the opposite of the expected result, so the comparison passes only if the
        // load's own answer arrives.
        bool bLoaded = !c.bLoads;
        AnimClip *p = LoadRaw("Bad", c.w, bLoaded);
        EXPECT_EQ(bLoaded, c.bLoads) << c.pLabel;
        if (c.bLoads)
        {
            ASSERT_EQ(p->GetChannelCount(), 1u) << c.pLabel;
            if (c.iKeys < 0) EXPECT_FALSE(p->GetChannelAt(0)->HasTracks()) << c.pLabel;
            else EXPECT_EQ(Translation(p, 0).GetKeysCount(), uint32_t(c.iKeys)) << c.pLabel;
        }
        if (!c.bLoads)
        {
            EXPECT_EQ(p->GetChannelCount(), 0u) << c.pLabel;       // nothing half read stays
            // Exactly one warning, however deep in the file the error lies: a failure in a curve
            // is not reported again by the channel and the clip around it.
            ASSERT_EQ(ResourceSandbox::aWarnings.size(), 1u) << c.pLabel;
            EXPECT_EQ(ResourceSandbox::aWarnings[0], "Corrupted animation clip file 'Bad'");
        }
        p->Release();
    }
}

TEST_F(AnimClipTest, UntypedAndRepeatedTracks)
{
    // Version 3: a curve of key type 9 reads no key; the next track still reads. A type named
    // twice keeps its first curve; a type beyond the mask is skipped.
    ByteWriter w;
    w.Header("NcX", 3).U32(1).U32(1).Str("A");
    // Five tracks follow, of types 3, 1, 1, 40 and 2. Each curve's section length lets the reader
    // reach the next track even when the curve is not kept.
    w.BeginSection().U32(5);
    w.U32(3).BeginSection().U8(9).U32(12).Fill(12, 0xAB).EndSection();
    w.U32(1);
    OldCurve3(w, { { 1, 1, 2, 3 }, { 2, 4, 5, 6 } });
    w.U32(1);
    OldCurve3(w, { { 5, 9, 9, 9 } });
    w.U32(40);
    OldCurve3(w, { { 5, 9, 9, 9 } });
    // A known key type with zero bytes of keys: the track is created, keeps its type and has no
    // key.
    w.U32(2).BeginSection().U8(2).U32(0).EndSection();
    w.EndSection();
    AnimClip *p = Load("Mixed", w);
    ASSERT_NE(p, nullptr);
    const AnimChannel *c = p->GetChannelAt(0);
    // Bits 1, 2 and 3. The scale and rotation tracks count although they have no key, while type
    // 40 leaves no trace.
    EXPECT_EQ(c->GetTrackMask(), 0xEu);
    EXPECT_EQ(c->GetTrack(AnimTrack::kTypeScale, false)->GetCurve().GetKeysCount(), 0u);
    EXPECT_EQ(c->GetTrack(AnimTrack::kTypeScale, false)->GetCurve().GetKeySize(), 0u);
    EXPECT_EQ(Frames(Translation(p, 0)), (std::vector<uint32_t>{ 1, 2 }));
    EXPECT_EQ(c->GetTrack(AnimTrack::kTypeRotation, false)->GetCurve().GetKeyType(), AnimCurve::kKeyTypeQuaternion);
    EXPECT_EQ(p->GetKeyFrameRangeMin(), 1u);
    // Frame 5 occurs only in the repeated track and in the one of type 40. Neither was kept, so
    // neither widens the range.
    EXPECT_EQ(p->GetKeyFrameRangeMax(), 2u);
    p->Release();
}

TEST_F(AnimClipTest, PlayerBakesLongTracks)
{
    ByteWriter w;
    w.Header("NcX", 5).U32(1).U32(1).Str("A");
    w.BeginSection().U32(3);
    w.U32(1);
    // Frames 10 to 30, ends included, make 21 whole frames: one baked key for each.
    Curve3(w, { { 10, 0, 0, 0 }, { 20, 10, 20, 30 }, { 30, 0, 0, 0 } });
    w.U32(2).BeginSection().U8(2).U32(40).U32(0).F32(0).F32(0).F32(0).F32(1).U32(9).F32(0).F32(1).F32(0).F32(0).EndSection();
    w.U32(3);
    Curve3(w, { { 0, 1, 1, 1 }, { 5, 2, 2, 2 }, { 200000, 3, 3, 3 } });  // too wide to bake
    w.EndSection();

    for (Kernel::Mode eMode : { Kernel::kModeAuthoring, Kernel::kModeClient })
    {
        // Must be set before the load, because baking is part of loading. Each mode loads a file
        // of its own name.
        Kernel::GetInstance()->eMode = eMode;
        AnimClip *p = Load(eMode ? "Player" : "Authoring", w);
        ASSERT_NE(p, nullptr);
        const AnimChannel *c = p->GetChannelAt(0);
        if (eMode == Kernel::kModeAuthoring)
        {
            EXPECT_EQ(c->GetBakedTrackMask(), 0u);
            p->Release();
            continue;
        }
        // 0x2 is bit 1, translation. The short rotation track and the very wide scale track stay
        // keyed only.
        EXPECT_EQ(c->GetBakedTrackMask(), 0x2u);                    // translation only: 3 keys, 21 frames
        const AnimTrack *pBaked = c->GetTrack(AnimTrack::kTypeTranslation, true);
        const AnimTrack *pKeyed = c->GetTrack(AnimTrack::kTypeTranslation, false);
        ASSERT_NE(pBaked, pKeyed);
        EXPECT_TRUE(pBaked->GetCurve().IsBaked());
        EXPECT_EQ(pBaked->GetCurve().GetKeysCount(), 21u);
        // Asking for a baked track where there is none gives the keyed one, so a caller need not
        // look at the baked mask first.
        EXPECT_EQ(c->GetTrack(AnimTrack::kTypeRotation, true), c->GetTrack(AnimTrack::kTypeRotation, false));
        EXPECT_EQ(c->GetTrack(AnimTrack::kTypeScale, true), c->GetTrack(AnimTrack::kTypeScale, false));
        // 28 + 3 * 16 + 2 * 20 + 3 * 16 = 164, the same as without baking.
        EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u + 48 + 40 + 48);    // baked keys are not counted

        // Whole frames: the keyed value; fractions truncate; both ends clamp, unsigned
        const struct { float x; float fAt; } aAt[] = {
            { 10.0f, 10.0f }, { 13.0f, 13.0f }, { 13.9f, 13.0f }, { 25.0f, 25.0f }, { 0.0f, 10.0f },
            { 31.5f, 30.0f }, { -1.0f, 30.0f }, { -0.5f, 10.0f }, { 4e9f, 30.0f },
        };
        // x goes to the baked curve, and fAt is the frame where the keyed curve must give the same
        // value. 13.9 truncates to 13. -0.5 truncates to 0 and is raised to the first frame, 10.
        // -1 becomes a huge unsigned number and so ends at the last frame, 30, as does 4e9.
        for (const auto &a : aAt)
        {
            Vector3 vBaked, vKeyed;
            ASSERT_TRUE(pBaked->GetCurve().Evaluate(a.x, vBaked));
            ASSERT_TRUE(pKeyed->GetCurve().Evaluate(a.fAt, vKeyed));
            EXPECT_EQ(vBaked, vKeyed) << a.x;
        }
        p->Release();
    }
}

TEST_F(AnimClipTest, ChannelsAndNames)
{
    AnimClip *p = static_cast<AnimClip *>(oBox.Factory().CreatePersistantResource(Resource::kTypeAnimClip, String("Edit")));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->HasChannels());
    // With no key at all the call still succeeds, and the range is 0 to 0.
    ASSERT_TRUE(p->ComputeKeyFrameRange());
    EXPECT_EQ(p->GetKeyFrameRangeMin(), 0u);
    EXPECT_EQ(p->GetKeyFrameRangeMax(), 0u);
    EXPECT_EQ(p->ComputeSystemMemoryUsed(), 28u);

    ASSERT_TRUE(p->AddChannel(String("Hand")));
    // The name is new but the ID is the one "Hand" already has, and the ID decides.
    EXPECT_FALSE(p->AddChannel(Crc("Hand"), String("Other")));
    EXPECT_TRUE(p->HasChannel(String("Hand")));
    EXPECT_TRUE(p->HasChannel(Crc("Hand")));
    AnimChannel *c = p->GetChannel(Crc("Hand"));
    ASSERT_TRUE(c->AddTrack(AnimTrack::kTypeTranslation));
    c->GetTrack(AnimTrack::kTypeTranslation)->GetCurve().SetKeyType(AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(c->GetTrack(AnimTrack::kTypeTranslation)->GetCurve().AddKey(4, Vector3(1, 1, 1)));
    // Computed again now that there is a key. A single key makes both ends equal.
    ASSERT_TRUE(p->ComputeKeyFrameRange());
    EXPECT_EQ(p->GetKeyFrameRangeMin(), 4u);
    EXPECT_EQ(p->GetKeyFrameRangeMax(), 4u);

    EXPECT_FALSE(p->ChangeChannelNameAt(0, String("Hand")));        // same name, same ID
    // Index 1 is past the only channel.
    EXPECT_FALSE(p->ChangeChannelNameAt(1, String("Foot")));
    // Renaming changes the ID as well, since it follows from the name. The channel keeps its
    // tracks, and the old name no longer finds it.
    ASSERT_TRUE(p->ChangeChannelNameAt(0, String("Foot")));
    ASSERT_EQ(p->GetChannelCount(), 1u);
    EXPECT_FALSE(p->HasChannel(String("Hand")));
    uint32_t i = 9;
    ASSERT_TRUE(p->GetChannelIndex(Crc("Foot"), i));
    EXPECT_EQ(i, 0u);
    // Looked up again under the new ID; the pointer obtained before the rename is not used any
    // more.
    c = p->GetChannel(Crc("Foot"));
    EXPECT_STREQ(c->GetName().GetSafeBuffer(), "Foot");
    EXPECT_EQ(c->GetTrack(AnimTrack::kTypeTranslation)->GetCurve().GetKeysCount(), 1u);
    EXPECT_EQ(c->GetTrack(AnimTrack::kTypeTranslation, true), c->GetTrack(AnimTrack::kTypeTranslation));

    EXPECT_TRUE(p->Scale(2.0f));
    Vector3 v;
    ASSERT_TRUE(c->GetTrack(AnimTrack::kTypeTranslation)->GetCurve().Evaluate(4.0f, v));
    EXPECT_EQ(v, Vector3(2, 2, 2));
    // A single key leaves nothing to drop, and that counts as success.
    EXPECT_TRUE(p->Optimize());
    p->RemoveChannel(Crc("Foot"));
    EXPECT_FALSE(p->HasChannels());
    p->Release();
}
