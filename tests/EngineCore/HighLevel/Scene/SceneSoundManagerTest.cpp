/*
 * Steps a SceneSoundManager through frames and compares the calls it makes on a recording
 * back-end, kept as text such as "volume 0 0.5", with expected lists. The fixture puts its own
 * device into the kernel and registers a music type that needs no file. A playing test calls Init
 * with a channel count, Reference with identifiers, SetNextMusic, then Frame per time step. With
 * two channels a change of music is a crossfade, with one it is a fade out followed by a start.
 * Reference counts are exact: table, current slot, previous slot and test each hold their own.
 */
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "support/ByteWriter.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::ResourceSandbox;
using VelmoTest::TestSoundDevice;

namespace {

// Musics of 10 seconds that load without a file, each with a stream of its own
class TestMusic : public SNDMusic
{
public:
    // Fails for an empty name and for names beginning with 'X', which gives the load test a music
    // that cannot be had. The stream counter moves on a failed load as well.
    bool Load( ) override { fLength = 10.0f; iStreamHandle = ++iStreams; return GetName().GetLength() > 0 && GetName().GetAt(0) != 'X'; }
    void Release( ) override { if (DropReference()) { TestMusic *p = this; Memory::Delete(p); } }
    static uint32_t iStreams;
};
uint32_t TestMusic::iStreams = 0;
Resource *CreateTestMusic( ) { return Memory::New<TestMusic>(); }

class SceneSoundManagerTest : public ::testing::Test
{
protected:
    SceneSoundManagerTest( )
    {
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, CreateTestMusic);
        pOldDevice = Kernel::GetInstance()->pSNDDevice;
        Kernel::GetInstance()->pSNDDevice = &oDevice;
    }
    ~SceneSoundManagerTest( ) override
    {
        // The order matters: Clear drops the references of the table and of the current and
        // previous slots, the loop drops the test's own, and only then can the sandbox count no
        // loaded resource.
        oManager.Clear();
        for (SNDMusic *p : aMusics) p->Release();
        EXPECT_EQ(oBox.LoadedCount(), 0u);
        Kernel::GetInstance()->pSNDDevice = pOldDevice;
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, nullptr);
    }

    // Loads musics "A", "B" ... and references them under the identifiers given
    void Reference( const std::vector<uint32_t> &aIDs )
    {
        for (uint32_t iID : aIDs)
        {
            // The name follows from the number of musics so far, not from the identifier:
            // Reference({ 9, 3, 7 }) stores A under 9, B under 3 and C under 7. aMusics keeps the
            // reference GetResource returned and the table adds one, so an idle music counts 2.
            const std::string sName(1, char('A' + aMusics.size()));
            SNDMusic *p = static_cast<SNDMusic *>(oBox.Factory().GetResource(Resource::kTypeMusic, String(sName.c_str())));
            ASSERT_NE(p, nullptr);
            aMusics.push_back(p);
            oManager.SetReferencedMusic(iID, p);
        }
    }
    void Init( uint32_t iMusicChannels )
    {
        oBackend.iMusicChannels = iMusicChannels;
        ASSERT_TRUE(oDevice.Init());
    }
    std::vector<std::string> Frame( float dt = 0.25f )
    {
        // Take also empties the record, so the result holds whatever was called since the last
        // Take, including calls made by setters before this frame. The default step of 0.25 is
        // exact in binary, which keeps the texts free of rounding.
        oManager.RunOneFrame(dt);
        return oBackend.Take();
    }
    typedef std::vector<std::string> Calls;

    ResourceSandbox     oBox;
    RecordingAudioBackend oBackend;
    TestSoundDevice     oDevice { &oBackend };
    SNDDevice          *pOldDevice;
    SceneSoundManager   oManager;
    std::vector<SNDMusic *> aMusics;
};

} // namespace

TEST_F(SceneSoundManagerTest, VolumeFadesTowardsItsTarget)
{
    Init(2);
    // Each row starts from volume 0. A fade of 0.5 s up to 1 moves 2 per second, so 0.25 s gives
    // 0.5 and 0.1 s gives 0.2; the 2 s step would give 4 and must stop at 1.
    const struct { float fTarget, fFade; std::vector<float> aDt, aVolumes; } aCases[] = {
        { 1.0f, 0.5f, { 0.25f, 0.25f, 0.25f },              { 0.5f, 1.0f, 1.0f } },    // the scene's start
        { 1.0f, 0.5f, { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f },     { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f } },
        { 1.0f, 0.5f, { 2.0f },                             { 1.0f } },                 // clamped
        { 0.2f, 0.0f, { 0.01f },                            { 0.2f } },                 // no fade time: at once
        { 0.0f, 1.0f, { 0.5f, 0.25f, 0.25f, 0.25f },        { 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const auto &c : aCases)
    {
        oManager.Reinit();
        EXPECT_EQ(oManager.GetMusicVolume(), 0.0f);
        // Rows with target 1 and fade 0.5 set nothing, and so check that Reinit itself leaves that
        // fade running.
        if (c.fTarget != 1.0f || c.fFade != 0.5f) oManager.SetMusicVolume(c.fTarget, c.fFade);
        for (size_t i = 0; i < c.aDt.size(); ++i)
        {
            oManager.RunOneFrame(c.aDt[i]);
            EXPECT_NEAR(oManager.GetMusicVolume(), c.aVolumes[i], 1e-6f) << c.fTarget << " frame " << i;
        }
    }
    // From 1, down to 0.2 over one second
    oManager.SetMusicVolume(1.0f, 0.0f);
    oManager.RunOneFrame(0.1f);
    // The speed comes from the distance and not from the full range: 0.8 to cover in 1 s, so after
    // 0.5 s the volume is 1 - 0.4 = 0.6. A full-range speed would give 0.5.
    oManager.SetMusicVolume(0.2f, 1.0f);
    oManager.RunOneFrame(0.5f);
    EXPECT_NEAR(oManager.GetMusicVolume(), 0.6f, 1e-6f);
    oManager.RunOneFrame(0.5f);
    EXPECT_NEAR(oManager.GetMusicVolume(), 0.2f, 1e-6f);
}

TEST_F(SceneSoundManagerTest, CrossfadeWithTwoMusicsAtOnce)
{
    Init(2);
    Reference({ 3, 7 });
    oManager.SetMusicVolume(1.0f, 0.0f);
    EXPECT_EQ(Frame(), Calls{ });                                   // nothing playing: no channel call

    // The new music starts at once, silent, at its start position, then fades in
    oManager.SetNextMusic(3, 0.5f, 0.25f);
    // Read as name, volume, loop, start position and the channel number handed back. The call is
    // made inside SetNextMusic, before a frame runs.
    EXPECT_EQ(oBackend.Take(), Calls{ "play A 0 loop 1 0.25 -> 0" });
    EXPECT_EQ(oManager.GetCurrentMusic(), aMusics[0]);
    // A frame sends the fade as it stood before its own time is added: 0 / 0.5, then 0.25 / 0.5.
    // The third frame finds 0.5 reached and closes the change without a volume call, so full
    // volume is sent one frame later.
    EXPECT_EQ(Frame(), Calls{ "volume 0 0" });
    EXPECT_EQ(Frame(), Calls{ "volume 0 0.5" });
    EXPECT_EQ(Frame(), Calls{ });                                   // the change ends: nothing to stop or start
    EXPECT_EQ(Frame(), Calls{ "volume 0 1" });

    // The next one fades in on its own channel while the first fades out, which then stops
    oManager.SetNextMusic(7, 0.5f, 0.0f);
    EXPECT_EQ(oBackend.Take(), Calls{ "play B 0 loop 1 0 -> 1" });
    EXPECT_EQ(Frame(), (Calls{ "volume 0 1", "volume 1 0" }));
    EXPECT_EQ(Frame(), (Calls{ "volume 0 0.5", "volume 1 0.5" }));
    EXPECT_EQ(Frame(), Calls{ "stop 0" });
    EXPECT_EQ(Frame(), Calls{ "volume 1 1" });
    // When a change ends the previous slot takes the current music too, each slot with a reference
    // of its own, hence 4 and not 3.
    EXPECT_EQ(aMusics[1]->GetRefCount(), 4u);                       // the test's, the table's, previous and current

    oManager.SetNextMusic(7, 0.5f, 0.0f);                           // already current: nothing
    EXPECT_EQ(Frame(), Calls{ "volume 1 1" });
    oManager.SetMusicPaused(true, 0.0f);
    EXPECT_EQ(oBackend.Take(), Calls{ "pause 1 on" });
}

TEST_F(SceneSoundManagerTest, OneMusicAtATimeStartsAfterTheFadeOut)
{
    Init(1);
    Reference({ 3, 7 });
    oManager.SetMusicVolume(0.8f, 0.0f);
    oManager.SetNextMusic(3, 0.0f, 0.5f);                           // crossfade time 0: the next frame switches
    EXPECT_EQ(oBackend.Take(), Calls{ });
    EXPECT_EQ(Frame(), Calls{ "play A 0.8 loop 1 0 -> 0" });        // full music volume, from its beginning
    EXPECT_EQ(Frame(), Calls{ "volume 0 0.8" });

    // A's volume is 0.8 * (1 - fade), so 0.8, then 0.8 * 0.5 = 0.4. When the fade is over A is
    // stopped before B is started, as the single channel has to be free first. B gets number 1
    // because the back-end numbers each start anew.
    oManager.SetNextMusic(7, 0.5f, 0.5f);
    EXPECT_EQ(Frame(), Calls{ "volume 0 0.8" });
    EXPECT_EQ(Frame(), Calls{ "volume 0 0.4" });
    EXPECT_EQ(Frame(), (Calls{ "stop 0", "play B 0.8 loop 1 0 -> 1" }));
    EXPECT_EQ(Frame(), Calls{ "volume 1 0.8" });
}

TEST_F(SceneSoundManagerTest, UnknownMusicFadesThePlayingOneOut)
{
    Init(2);
    Reference({ 3 });
    oManager.SetMusicVolume(1.0f, 0.0f);
    oManager.SetNextMusic(3, 0.0f, 0.0f);
    Frame();
    Frame();
    oBackend.Take();
    // 99 is not in the table, so the current music becomes null at once while the previous slot
    // keeps A for its 2 s fade. Steps of 0.5 s lower it by 0.25 each; the fifth frame stops the
    // channel and drops that slot's reference.
    oManager.SetNextMusic(99, 2.0f, 0.0f);
    EXPECT_EQ(oManager.GetCurrentMusic(), nullptr);
    EXPECT_EQ(Frame(0.5f), Calls{ "volume 0 1" });
    EXPECT_EQ(Frame(0.5f), Calls{ "volume 0 0.75" });
    EXPECT_EQ(Frame(0.5f), Calls{ "volume 0 0.5" });
    EXPECT_EQ(Frame(0.5f), Calls{ "volume 0 0.25" });
    EXPECT_EQ(Frame(0.5f), Calls{ "stop 0" });
    EXPECT_EQ(Frame(0.5f), Calls{ });                               // no music left
    EXPECT_EQ(aMusics[0]->GetRefCount(), 2u);                       // the table's and the test's
}

TEST_F(SceneSoundManagerTest, DeviceCallsSkippedWhileUnusable)
{
    Reference({ 3, 7 });
    oManager.SetSoundReverbLevel(0.5f);
    // Not initialised, then suspended, then without a back-end: no call, yet the state moves on
    for (int iCase = 0; iCase < 3; ++iCase)
    {
        if (iCase == 1) { Init(2); oDevice.SetSuspended(true); }
        if (iCase == 2) { oDevice.SetSuspended(false); oDevice.UseBackend(nullptr); }
        oManager.Reinit();
        oManager.SetNextMusic(3, 0.5f, 0.0f);
        Frame();
        Frame();
        Frame();
        EXPECT_EQ(oBackend.Take(), Calls{ }) << iCase;
        EXPECT_EQ(oBackend.iReverbCalls, 0) << iCase;
        EXPECT_NEAR(oManager.GetMusicVolume(), 1.0f, 1e-6f);
        EXPECT_EQ(oManager.GetCurrentMusic(), aMusics[0]);
        EXPECT_FALSE(oManager.SetSoundReverbPreset(5));
        EXPECT_EQ(oManager.GetCurrentMusicPlaybackProgress(), 0.0f);
    }
    // Usable again, with room for one music: the next one starts when the change ends
    oDevice.UseBackend(&oBackend);
    oDevice.oCaps.iMusicChannels = 1;
    // A became the current music while no device could play it, so it has no channel: the switch
    // starts B without a stop, and B gets the first number, 0.
    oManager.SetNextMusic(7, 0.0f, 0.0f);
    EXPECT_EQ(Frame(), Calls{ "play B 1 loop 1 0 -> 0" });
}

TEST_F(SceneSoundManagerTest, Reverb)
{
    Init(2);
    oManager.SetSoundReverbLevel(0.3f);
    Frame();
    Frame();
    EXPECT_EQ(oBackend.iReverbCalls, 2);                            // every frame
    EXPECT_EQ(oBackend.fReverbLevel, 0.3f);
    EXPECT_TRUE(oManager.SetSoundReverbPreset(0));                  // the stored one: no call
    EXPECT_TRUE(oManager.SetSoundReverbPreset(12));
    // The back-end is asked and refuses, and the stored preset changes only on success. The repeat
    // of 12 still matches the stored one and adds no call, which leaves two recorded calls from
    // four.
    EXPECT_FALSE(oManager.SetSoundReverbPreset(45));                // refused: the old one stays
    EXPECT_EQ(oManager.GetSoundReverbPreset(), 12u);
    EXPECT_TRUE(oManager.SetSoundReverbPreset(12));
    EXPECT_EQ(oBackend.Take(), (Calls{ "preset 12", "preset 45" }));
}

TEST_F(SceneSoundManagerTest, PlaybackProgressByDriver)
{
    Init(2);
    Reference({ 0 });
    oManager.SetNextMusic(0, 0.0f, 0.0f);
    Frame();
    oBackend.Take();
    oBackend.fCursor = 2.5f;                                        // of 10 seconds
    // Drivers 1, 9 and 12 report a progress for the channel, held within 0 to 1, so 1.5 gives 1
    // and -0.5 gives 0. For 13, 7 and 8 it is cursor over length, 2.5 / 10 = 0.25; their fProgress
    // of 0.5 would show if the wrong path were taken.
    const struct { uint32_t iDriver; float fProgress; float fExpected; bool bByChannel; } aCases[] = {
        { 1, 0.25f, 0.25f, true }, { 1, 1.5f, 1.0f, true }, { 1, -0.5f, 0.0f, true }, { 9, 0.75f, 0.75f, true },
        { 12, 0.5f, 0.5f, true }, { 13, 0.5f, 0.25f, false }, { 7, 0.5f, 0.25f, false }, { 8, 0.5f, 0.25f, false },
    };
    for (const auto &c : aCases)
    {
        oDevice.UseDriver(c.iDriver);
        oBackend.fProgress = c.fProgress;
        EXPECT_EQ(oManager.GetCurrentMusicPlaybackProgress(), c.fExpected) << c.iDriver;
        const Calls a = oBackend.Take();
        ASSERT_EQ(a.size(), 1u) << c.iDriver;
        EXPECT_EQ(a[0], c.bByChannel ? "progress 0" : "cursor " + std::to_string(aMusics[0]->GetDeviceObject())) << c.iDriver;
    }
    EXPECT_EQ(oManager.GetCurrentMusicLength(), 10.0f);
    oBackend.fCursor = 25.0f;
    EXPECT_EQ(oManager.GetCurrentMusicPlaybackProgress(), 1.0f);
    oManager.SetNextMusic(5, 0.0f, 0.0f);                           // no current music
    EXPECT_EQ(oManager.GetCurrentMusicPlaybackProgress(), 0.0f);
    EXPECT_EQ(oManager.GetCurrentMusicLength(), 0.0f);
}

TEST_F(SceneSoundManagerTest, ReinitAgainstClear)
{
    Init(2);
    Reference({ 3, 7 });
    oManager.SetSoundReverbLevel(0.4f);
    oManager.SetNextMusic(3, 0.0f, 0.0f);
    Frame();
    // One frame into a 1 s change both channels are playing, so Reinit has two to stop and both
    // slots to release. It keeps the reference table and the reverb level, which leaves each music
    // at 2; Clear then drops the table's reference as well.
    oManager.SetNextMusic(7, 1.0f, 0.0f);
    Frame();
    oBackend.Take();
    oManager.Reinit();                                              // both channels stopped, musics released
    EXPECT_EQ(oBackend.Take(), (Calls{ "stop 0", "stop 1" }));
    EXPECT_EQ(oManager.GetCurrentMusic(), nullptr);
    EXPECT_EQ(oManager.GetMusicVolume(), 0.0f);
    EXPECT_EQ(oManager.GetReferencedMusicCount(), 2u);
    EXPECT_EQ(oManager.GetSoundReverbLevel(), 0.4f);
    EXPECT_EQ(aMusics[0]->GetRefCount(), 2u);
    EXPECT_EQ(aMusics[1]->GetRefCount(), 2u);
    oManager.Clear();
    EXPECT_EQ(oManager.GetReferencedMusicCount(), 0u);
    EXPECT_EQ(aMusics[0]->GetRefCount(), 1u);
    EXPECT_EQ(aMusics[1]->GetRefCount(), 1u);
}

TEST_F(SceneSoundManagerTest, ReferencedMusics)
{
    Reference({ 9, 3, 7 });
    EXPECT_EQ(oManager.GetReferencedMusicCount(), 3u);
    EXPECT_EQ(oManager.GetReferencedMusicIDAt(0), 3u);
    EXPECT_EQ(oManager.GetReferencedMusicIDAt(3), 0xFFFFFFFFu);
    EXPECT_EQ(oManager.GetReferencedMusicAt(3), nullptr);
    EXPECT_EQ(oManager.GetReferencedMusic(9), aMusics[0]);
    EXPECT_EQ(oManager.GetReferencedMusic(4), nullptr);
    oManager.SetReferencedMusic(9, aMusics[0]);                     // the same music: nothing
    EXPECT_EQ(aMusics[0]->GetRefCount(), 2u);
    oManager.SetReferencedMusic(9, aMusics[1]);                     // replaced
    EXPECT_EQ(aMusics[0]->GetRefCount(), 1u);
    EXPECT_EQ(aMusics[1]->GetRefCount(), 3u);
    oManager.SetReferencedMusic(9, aMusics[0]);

    // Identifiers 3, 7, 9 become 0, 1, 2 with the same musics in the same order
    oManager.RemoveReferencedMusicHoles();
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(oManager.GetReferencedMusicIDAt(i), i);
        EXPECT_EQ(oManager.GetReferencedMusicAt(i), aMusics[(i + 1) % 3]);
        EXPECT_EQ(aMusics[i]->GetRefCount(), 2u);
    }
    // Takes out C. An unknown identifier and a position past the end are ignored, so B under 0 and
    // A under 2 remain.
    oManager.RemoveReferencedMusic(1);
    oManager.RemoveReferencedMusic(42);
    oManager.RemoveReferencedMusicAt(5);
    EXPECT_EQ(oManager.GetReferencedMusicCount(), 2u);
    EXPECT_EQ(aMusics[2]->GetRefCount(), 1u);

    Array<ResourceRef, 0> aRefs;
    // The result tells whether something was added. The search with 0x7FFFFFFF, which covers
    // musics, adds both, so the one after it finds them listed already and returns false.
    EXPECT_FALSE(oManager.SearchReferencedResources(Resource::kTypeSound, aRefs, false));
    EXPECT_FALSE(oManager.SearchReferencedResources(Resource::kTypeMusic, aRefs, true));
    EXPECT_TRUE(oManager.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false));
    EXPECT_FALSE(oManager.SearchReferencedResources(Resource::kTypeMusic, aRefs, false));
    ASSERT_EQ(aRefs.GetCount(), 2u);
    EXPECT_EQ(aRefs[0], ResourceRef(Resource::kTypeMusic, String("B")));

    SceneSoundManager oCopy;
    // The copy closes the hole: A stands under 2 here but under 1 in oCopy.
    ASSERT_TRUE(oCopy.Copy(oManager));
    EXPECT_EQ(oCopy.GetReferencedMusicCount(), 2u);
    EXPECT_EQ(oCopy.GetReferencedMusicIDAt(1), 1u);
    EXPECT_EQ(oCopy.GetReferencedMusicAt(1), aMusics[0]);
    oCopy.Clear();
}

TEST_F(SceneSoundManagerTest, SectionRenumbersOnLoad)
{
    Reference({ 3, 7, 9 });
    File oOut;
    oOut.OpenForSave("", true);
    ASSERT_TRUE(oManager.Save(oOut));
    // After a leading byte come the count and the names in identifier order, each a 32-bit length
    // and its characters. The identifiers are not written, which is why loading numbers the musics
    // from 0.
    const ByteWriter w = ByteWriter().U8(1).U32(3).Str("A").Str("B").Str("C");
    ASSERT_EQ(oOut.GetLength(), w.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oOut.GetStream().GetData()), oOut.GetLength()), w.String());

    // Saved identifiers 3, 7, 9 load back as 0, 1, 2; an empty or unknown name leaves its number free
    const ByteWriter aSections[] = { w, ByteWriter().U8(1).U32(4).Str("B").Str("").Str("X").Str("A") };
    const std::vector<std::vector<uint32_t>> aIDs = { { 0, 1, 2 }, { 0, 3 } };
    for (uint32_t k = 0; k < 2; ++k)
    {
        File oIn;
        oIn.OpenForSave("", true);
        oIn.GetStream().AddData(uint32_t(aSections[k].Size()), aSections[k].Ptr());
        oIn.Goto(0);
        SceneSoundManager oLoaded;
        ASSERT_TRUE(oLoaded.Load(oIn));
        ASSERT_EQ(oLoaded.GetReferencedMusicCount(), aIDs[k].size());
        for (uint32_t i = 0; i < aIDs[k].size(); ++i) EXPECT_EQ(oLoaded.GetReferencedMusicIDAt(i), aIDs[k][i]);
        if (k == 0)
        {
            EXPECT_EQ(oLoaded.GetReferencedMusicAt(2), aMusics[2]);
        }
        oLoaded.Clear();
    }

    // Hostile counts and lengths fail with a warning
    for (const ByteWriter &b : { ByteWriter().U8(1).U32(0x10000000).Str("A"), ByteWriter().U8(1).U32(1).U32(0xFFFFFF00).Chars("A") })
    {
        File oIn;
        oIn.OpenForSave("", true);
        oIn.GetStream().AddData(uint32_t(b.Size()), b.Ptr());
        oIn.Goto(0);
        SceneSoundManager oLoaded;
        ResourceSandbox::aWarnings.clear();
        EXPECT_FALSE(oLoaded.Load(oIn));
        EXPECT_EQ(ResourceSandbox::aWarnings, std::vector<std::string>{ "Corrupted scene sound section" });
        // The table stays empty even for the first section, where a readable name "A" follows the
        // oversized count.
        EXPECT_EQ(oLoaded.GetReferencedMusicCount(), 0u);
    }
}
