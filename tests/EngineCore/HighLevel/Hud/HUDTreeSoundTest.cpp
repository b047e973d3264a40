// The HUD sounds of a tree on a recording audio back-end: playing, resuming a paused sound, leaving a
// playing one alone, stopping, pausing, volumes, the queries, the frame step freeing ended channels,
// bank switches, suspension, and sound indexes up to the top of the 32-bit range.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::RecordingAudioBackend;
using VelmoTest::TestSoundDevice;
using Calls = std::vector<std::string>;

namespace {

// Bank "Fx": sound 0 "Shot", sound 2 "Boom", no sound 1 (identifier limit 3); bank "Other": sound 0
// "Beep"; bank "Far": sound 0xFFFFFFF0 "Far"
class HUDTreeSoundTest : public ::testing::Test
{
protected:
    // The order matters: the kernel must exist before its device can be swapped, and the create
    // function for sounds must be registered before Bank asks the resource factory for them.
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        pSavedDevice = Kernel::GetInstance()->pSNDDevice;
        Kernel::GetInstance()->pSNDDevice = &oDevice;
        ASSERT_TRUE(oDevice.Init());
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, []( ) -> Resource * { SNDSound *p = nullptr; SNDSound::Create(&p); return p; });
        pFx = Bank({ { 0, "Shot" }, { 2, "Boom" } });
        pOther = Bank({ { 0, "Beep" } });
        pFar = Bank({ { 0xFFFFFFF0u, "Far" } });
        t = Memory::New<HUDTree>();
        t->SetSoundBank(pFx);
        // Take hands over the recorded calls and empties the record, so a test does not see what
        // the setup caused.
        oBackend.Take();
    }
    void TearDown( ) override
    {
        // The tree is released while the recording device is still the kernel's, so sounds left
        // playing are stopped there. The kernel gets its own device back before Shutdown because
        // oDevice belongs to the fixture.
        t->Release();
        for (SoundBank *p : { pFx, pOther, pFar }) if (p) p->Release();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
        Kernel::GetInstance()->pSNDDevice = pSavedDevice;
        Kernel::GetInstance()->Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // Builds a bank from pairs of index and name; the caller owns the reference to the result.
    // Gaps between indexes are allowed, as with 0 and 2 in "Fx".
    static SoundBank *Bank( std::initializer_list<std::pair<uint32_t, const char *>> aSounds )
    {
        SoundBank *p = nullptr;
        EXPECT_TRUE(SoundBank::Create(&p));
        for (const auto &s : aSounds)
        {
            Resource *pSound = Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeSound, String(s.second));
            // The fatal assertions of the test framework need a function returning void, so a
            // missing sound is reported here by hand and skipped.
            if (pSound == nullptr) { ADD_FAILURE() << s.second; continue; }
            p->SetSound(s.first, static_cast<SNDSound *>(pSound));
            // The creation reference is dropped once the bank has the sound, which leaves the bank
            // to keep it alive.
            pSound->Release();
        }
        return p;
    }

    // The back-end is declared before the device that points to it: members are built in this
    // order and destroyed in reverse, so the device never outlives it.
    RecordingAudioBackend oBackend;
    TestSoundDevice oDevice     { &oBackend };
    SNDDevice  *pSavedDevice    = nullptr;
    SoundBank  *pFx = nullptr, *pOther = nullptr, *pFar = nullptr;
    HUDTree    *t               = nullptr;
    FILE       *pSaved          = nullptr;
};

// The first 0.5 is the volume, "once" stands against "loop", and the number after the arrow is the
// channel given out. Later calls such as "stop 0" name that channel, not the sound's index.
const std::string sShot0 = "play sound Shot 0.5 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 0";

} // namespace

TEST_F(HUDTreeSoundTest, OperationSequences)
{
    using B = RecordingAudioBackend;
    struct Row
    {
        const char *pName;
        // The back-end is passed as well so that a row can make a stop fail, end a channel or
        // refuse a new one. Ending a channel does not free the sound by itself: the replay row
        // needs a frame step in between before it gets channel 1.
        std::function<void ( HUDTree *, B & )> fRun;
        Calls aCalls;
        // A paused sound still counts as playing, so the pause row expects both to be true.
        bool bPlaying, bPaused;                                     // sound 0 afterwards
    } aRows[] = {
        { "play",                       []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); }, { sShot0 }, true, false },
        { "play a looping sound",       []( HUDTree *t, B & ) { t->PlayASound(0, 0.25f, true); },
          { "play sound Shot 0.25 loop 0.5 0 dry nowhere rolloff 0 ref 1 -> 0" }, true, false },
        { "play while playing: nothing", []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->PlayASound(0, 0.9f, true); },
          { sShot0 }, true, false },
        { "play while paused: resumed with the new volume and looping", []( HUDTree *t, B & ) {
              t->PlayASound(0, 0.5f, false); t->PauseSound(0); t->PlayASound(0, 0.75f, true); },
          { sShot0, "pause 0 on", "pause 0 off", "volume 0 0.75", "looping 0 on" }, true, false },
        { "pause",                      []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->PauseSound(0); },
          { sShot0, "pause 0 on" }, true, true },
        { "resume",                     []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->PauseSound(0); t->ResumeSound(0); },
          { sShot0, "pause 0 on", "pause 0 off" }, true, false },
        { "volume",                     []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->SetSoundVolume(0, 0.125f); },
          { sShot0, "volume 0 0.125" }, true, false },
        { "stop",                       []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->StopSound(0); t->StopSound(0); },
          { sShot0, "stop 0" }, false, false },
        { "a stop that fails keeps the channel", []( HUDTree *t, B &b ) { t->PlayASound(0, 0.5f, false); b.bStopResult = false; t->StopSound(0); },
          { sShot0, "stop 0" }, true, false },
        { "ended: played again on a new channel", []( HUDTree *t, B &b ) {
              t->PlayASound(0, 0.5f, false); b.Finish(0); t->RunOneFrame(0.1f); t->PlayASound(0, 0.5f, false); },
          { sShot0, "play sound Shot 0.5 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 1" }, true, false },
        { "not started by the device: stays off", []( HUDTree *t, B &b ) { b.iNextChannel = -1; t->PlayASound(0, 0.5f, false); },
          { "play sound Shot 0.5 once 0.5 0 dry nowhere rolloff 0 ref 1 -> -1" }, false, false },
        { "never played: nothing to pause, stop or change", []( HUDTree *t, B & ) {
              t->PauseSound(0); t->ResumeSound(0); t->StopSound(0); t->SetSoundVolume(0, 1.0f); }, { }, false, false },
        { "an index without a sound, and one past the bank", []( HUDTree *t, B & ) {
              t->PlayASound(1, 1.0f, false); t->PlayASound(3, 1.0f, false); t->PlayASound(0xFFFFFFFFu, 1.0f, false); }, { }, false, false },
        { "stop all",                   []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->PlayASound(2, 0.5f, false); t->StopAllSounds(); },
          { sShot0, "play sound Boom 0.5 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 1", "stop 0", "stop 1" }, false, false },
        { "the same bank again: nothing", []( HUDTree *t, B & ) { t->PlayASound(0, 0.5f, false); t->SetSoundBank(t->GetSoundBank()); },
          { sShot0 }, true, false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // A new back-end, device and tree for each row keep the rows independent and let channel
        // numbers start at 0 again.
        RecordingAudioBackend b;
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        Kernel::GetInstance()->pSNDDevice = &d;
        HUDTree *p = Memory::New<HUDTree>();
        p->SetSoundBank(pFx);
        r.fRun(p, b);
        // The calls are taken before the tree is released, so stops caused by the release are not
        // compared.
        EXPECT_EQ(b.Take(), r.aCalls);
        EXPECT_EQ(p->IsSoundPlaying(0), r.bPlaying);
        EXPECT_EQ(p->IsSoundPaused(0), r.bPaused);
        // The row with the failing stop leaves this false; it is set back so that the release
        // below can stop the channel.
        b.bStopResult = true;
        p->Release();
        // The local device ends with this pass of the loop, so the kernel must not keep pointing
        // to it.
        Kernel::GetInstance()->pSNDDevice = &oDevice;
    }
}

TEST_F(HUDTreeSoundTest, QueriesReportTheLastFrameStep)
{
    t->PlayASound(2, 1.0f, false);
    // Sound 2 is the first one played and so has channel 0. Its progress is read from the channel
    // without a frame step, and 0.375 is exact in a float, so plain equality will do.
    oBackend.aProgress[0] = 0.375f;
    EXPECT_EQ(t->GetSoundPlaybackProgress(2), 0.375f);
    EXPECT_TRUE(t->IsSoundPlaying(2));
    oBackend.Finish(0);
    EXPECT_TRUE(t->IsSoundPlaying(2));                              // until the frame step finds it ended
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(t->IsSoundPlaying(2));
    EXPECT_EQ(t->GetSoundPlaybackProgress(2), 0.0f);
    // Beyond anything played: false, false and 0
    for (uint32_t i : { 0u, 1u, 7u, 0xFFFFFFFFu })
    {
        // The four indexes cover a sound never played (0), a gap in the bank (1), an index past
        // the limit of 3 (7) and the largest possible one.
        EXPECT_FALSE(t->IsSoundPlaying(i));
        EXPECT_FALSE(t->IsSoundPaused(i));
        EXPECT_EQ(t->GetSoundPlaybackProgress(i), 0.0f);
    }
    // Without a bank nothing plays or reports
    t->PlayASound(0, 1.0f, false);
    t->SetSoundBank(nullptr);
    EXPECT_FALSE(t->IsSoundPlaying(0));
    // Drops the calls from the play above and the bank's removal, so that the next Take shows just
    // what playing without a bank does.
    oBackend.Take();
    t->PlayASound(0, 1.0f, false);
    EXPECT_TRUE(oBackend.Take().empty());
}

TEST_F(HUDTreeSoundTest, SuspensionKeepsTheChannels)
{
    t->PlayASound(0, 0.5f, false);
    oBackend.Take();
    oDevice.SetSuspended(true);
    t->StopAllSounds();                                             // nothing while suspended
    // The channel ends while the device is suspended, and the tree goes on reporting the sound as
    // playing.
    oBackend.Finish(0);
    t->RunOneFrame(0.1f);                                           // nor does the frame step look
    EXPECT_TRUE(oBackend.Take().empty());
    EXPECT_TRUE(t->IsSoundPlaying(0));
    oDevice.SetSuspended(false);
    // The first frame step after the suspension catches up with the end it did not look at before.
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(t->IsSoundPlaying(0));
}

TEST_F(HUDTreeSoundTest, ABankSwitchStopsTheOldBanksSoundsFirst)
{
    t->PlayASound(0, 0.5f, false);
    t->PlayASound(2, 0.5f, true);
    // Counted after both sounds have started, so the difference of 1 below is the tree letting go
    // of the bank.
    const uint32_t iRefs = pFx->GetRefCount();
    t->SetSoundBank(pOther);
    EXPECT_EQ(pFx->GetRefCount(), iRefs - 1);
    EXPECT_EQ(pOther->GetRefCount(), 2u);
    // The same index 0 now means "Beep". It gets channel 2 because the back-end numbers its
    // channels onwards and does not reuse 0 and 1 after their stops.
    t->PlayASound(0, 1.0f, false);
    EXPECT_EQ(oBackend.Take(), (Calls{ sShot0, "play sound Boom 0.5 loop 0.5 0 dry nowhere rolloff 0 ref 1 -> 1", "stop 0", "stop 1",
                                       "play sound Beep 1 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 2" }));
    // Reset stops them too and lets the bank go
    t->Reset();
    EXPECT_EQ(oBackend.Take(), (Calls{ "stop 2" }));
    EXPECT_EQ(t->GetSoundBank(), nullptr);
    EXPECT_EQ(pOther->GetRefCount(), 1u);
}

TEST_F(HUDTreeSoundTest, IndexesNearTheTopOfTheRangeAllocateNothingUntilPlayed)
{
    t->SetSoundBank(pFar);
    // The limit is the highest index plus one: 0xFFFFFFF0 + 1, just as index 2 gives 3 in "Fx".
    // Storage sized by this limit would need over four billion entries.
    ASSERT_EQ(pFar->GetSoundIDLimit(), 0xFFFFFFF1u);
    oBackend.Take();
    // From here to the comparison after the loop nothing may allocate, neither the queries nor the
    // commands on sounds that were never played.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    // The bank's one sound, its lower neighbour, an index past the limit and a low one without a
    // sound.
    for (uint32_t i : { 0xFFFFFFF0u, 0xFFFFFFEFu, 0xFFFFFFFFu, 5u })
    {
        t->PauseSound(i);
        t->ResumeSound(i);
        t->StopSound(i);
        t->SetSoundVolume(i, 0.5f);
        EXPECT_FALSE(t->IsSoundPlaying(i));
        EXPECT_FALSE(t->IsSoundPaused(i));
        EXPECT_EQ(t->GetSoundPlaybackProgress(i), 0.0f);
        // The one index that has a sound is swapped for 5, since playing it here would start a
        // channel and spoil the counts.
        t->PlayASound(i == 0xFFFFFFF0u ? 5u : i, 1.0f, false);      // no sound there
    }
    t->RunOneFrame(0.1f);
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    EXPECT_TRUE(oBackend.Take().empty());
    t->PlayASound(0xFFFFFFF0u, 1.0f, false);
    EXPECT_TRUE(t->IsSoundPlaying(0xFFFFFFF0u));
    // Starting the far sound must not mark a low index as playing.
    EXPECT_FALSE(t->IsSoundPlaying(0));
    t->StopSound(0xFFFFFFF0u);
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound Far 1 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 0", "stop 0" }));
}

// The sound commands of actions: numbers truncated, volume over 255, looping for PlaySoundLoop
TEST_F(HUDTreeSoundTest, ActionCommandsPlayPauseResumeAndStop)
{
    HUDAction *a = t->CreateAction("a");
    // A negative fVolume means that the command takes no volume argument.
    const struct { uint8_t iCode; float fSound, fVolume; } aCommands[] = {
        { HUDAction::kCommandTypePlaySoundLoop, 2.9f, 255.0f }, { HUDAction::kCommandTypePauseSound, 2.0f, -1.0f },
        { HUDAction::kCommandTypeResumeSound, 2.0f, -1.0f }, { HUDAction::kCommandTypePlaySound, 0.0f, 51.0f },
        { HUDAction::kCommandTypeStopSound, 2.0f, -1.0f }, { HUDAction::kCommandTypePlaySound, -1.0f, 255.0f },
    };
    for (const auto &c : aCommands)
    {
        a->BeginCommand(HUDAction::CommandType(c.iCode));
        a->PushCommandArgumentNumber(c.fSound);
        // The sound's number is pushed first and the volume second, where there is one.
        if (c.fVolume >= 0.0f) a->PushCommandArgumentNumber(c.fVolume);
        a->EndCommand();
    }
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    // Sound 2.9 is cut to 2, which is "Boom", and a volume of 51 becomes 51 / 255 = 0.2. Stopping
    // sound 2 ends channel 0 and leaves "Shot" on channel 1, and the last command with sound -1
    // adds no call.
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound Boom 1 loop 0.5 0 dry nowhere rolloff 0 ref 1 -> 0", "pause 0 on", "pause 0 off",
                                       "play sound Shot 0.2 once 0.5 0 dry nowhere rolloff 0 ref 1 -> 1", "stop 0" }));
}
