/*
 * Tests how a SoundController turns requests on sound slots into calls on an audio device, and how
 * it copies, loads and saves its settings. The play fixture puts a device with a recording
 * back-end into the Kernel singleton, so a test can compare the exact list of back-end calls as
 * text. A slot's index is the sound's identifier in the bank, and the slot remembers the channel,
 * volume and pause state between calls. Kernel, the sound creation function and the device pointer
 * are shared state, which the fixtures set up in order and put back afterwards.
 */
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace Corvane { namespace EngineCore {
// Writes the controller's members directly, to reach states without a device or a playing sound.
// SetBank adds a reference because the controller's destructor releases its bank; it doesn't
// release an earlier one, so use it on a controller that has none.
struct SoundControllerTestAccess
{
    static void SetBank( SoundController &c, SoundBank *p )         { if (p) p->AddRef(); c.pSoundBank = p; }
    static void SetFlags( SoundController &c, uint32_t i )          { c.iFlags = i; }
    static void AddSlot( SoundController &c )                       { c.aSounds.Add(SoundController::SoundInfo()); }
};
}}

namespace {

using Access = SoundControllerTestAccess;

class SoundControllerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, though TearDown still runs.
    void SetUp( ) override      { ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient)); }
    void TearDown( ) override   { Kernel::GetInstance()->Shutdown(); }
};

TEST_F(SoundControllerTest, ANewControllerHasNoBankAndNoSlots)
{
    SoundController c;
    EXPECT_EQ(c.GetSoundBank(), nullptr);
    EXPECT_EQ(c.GetFlags(), 0u);
    EXPECT_FALSE(c.UseDistanceAttenuation());
    EXPECT_EQ(c.GetSoundSlotCount(), 0u);
    EXPECT_EQ(c.GetAttenuationReferenceDistance(), 1.0f);
    EXPECT_EQ(c.GetAttenuationRolloffFactor(), 1.0f);
    // The defaults of a slot matter beyond this test: stopped slots and slots added by growth are
    // expected to look like this too.
    const SoundController::SoundInfo s;
    EXPECT_EQ(s.iChannel, -1);
    EXPECT_EQ(s.fVolume, 1.0f);
    EXPECT_EQ(s.fPitch, 1.0f);
    EXPECT_EQ(s.fPriority, 1.0f);
    EXPECT_EQ(s.fPausedProgress, 0.0f);
    EXPECT_FALSE(s.bLoop || s.bUserPaused || s.bAutoPaused);
}

TEST_F(SoundControllerTest, CopyMovesTheBankReferenceAndTakesTheAttenuation)
{
    // Each bank starts with one reference, owned by the test.
    SoundBank *pA = nullptr, *pB = nullptr;
    ASSERT_TRUE(SoundBank::Create(&pA));
    ASSERT_TRUE(SoundBank::Create(&pB));
    {
        // The inner scope ends both controllers before the last counts are checked.
        SoundController src, dst;
        Access::SetBank(src, pA);
        Access::SetBank(dst, pB);
        Access::SetFlags(src, 0x2 | 0x1);
        Access::AddSlot(src);
        src.SetAttenuationReferenceDistance(5.0f);
        src.SetAttenuationRolloffFactor(0.5f);
        // Copying from null fails and leaves the old bank in place.
        EXPECT_FALSE(dst.Copy(nullptr));
        EXPECT_EQ(dst.GetSoundBank(), pB);
        EXPECT_TRUE(dst.Copy(&src));
        EXPECT_EQ(dst.GetSoundBank(), pA);
        // Three holders: the test, src and dst. pB falls back to the test's single reference
        // because dst let go of it.
        EXPECT_EQ(pA->GetRefCount(), 3u);
        EXPECT_EQ(pB->GetRefCount(), 1u);
        EXPECT_EQ(dst.GetFlags(), 0x2u);                            // the distance-attenuation bit only
        EXPECT_EQ(dst.GetAttenuationReferenceDistance(), 5.0f);
        EXPECT_EQ(dst.GetAttenuationRolloffFactor(), 0.5f);
        // src has one slot, but slots hold running sounds and are not copied.
        EXPECT_EQ(dst.GetSoundSlotCount(), 0u);
        EXPECT_TRUE(dst.Copy(&src));                                // the same bank: counts unchanged
        EXPECT_EQ(pA->GetRefCount(), 3u);
    }
    EXPECT_EQ(pA->GetRefCount(), 1u);                               // both destructors released theirs
    pA->Release();
    pB->Release();
}

// ------------------------------------------------------------------------------------------------
// Playing on the recording back-end

// Sounds that load without a file
class TestSound : public SNDSound
{
public:
    bool Load( ) override { return true; }
    void Release( ) override { if (DropReference()) { TestSound *p = this; Memory::Delete(p); } }
};
Resource *CreateTestSound( ) { return Memory::New<TestSound>(); }

typedef std::vector<std::string> Calls;

// A File that lives in memory, so sections can be loaded and saved without touching the disk.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Adding the data doesn't leave the file ready for reading from its start, so it is set back
    // to 0 before Load gets it.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// Bank "Fx": sound 0 "Shot", sound 2 "Boom", no sound 1 (identifier limit 3); an object at (1, 2, 3)
class SoundControllerPlayTest : public SoundControllerTest
{
protected:
    void SetUp( ) override
    {
        // The kernel comes first because the object factory and the device pointer belong to it.
        // The creation function must be registered before the sandbox loads the bank, since
        // loading the bank also creates its sounds.
        SoundControllerTest::SetUp();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, CreateTestSound);
        pBox = std::make_unique<ResourceSandbox>();
        pBox->AddResourceFile(Resource::kTypeSoundBank, "Fx", ByteWriter().Header("NcX", 2).U32(2).U32(0).Str("Shot").U32(2).Str("Boom").String());
        pBank = static_cast<SoundBank *>(pBox->Factory().GetResource(Resource::kTypeSoundBank, String("Fx")));
        ASSERT_NE(pBank, nullptr);
        // The limit is the highest identifier plus one, 2 + 1. Tests below rely on it to tell an
        // absent sound (1) from one past the end (3).
        ASSERT_EQ(pBank->GetSoundIDLimit(), 3u);
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        ASSERT_NE(pObject, nullptr);
        pObject->GetTransform().SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
        // Kept so that TearDown can put the kernel's own device back before the kernel shuts down.
        pOldDevice = Kernel::GetInstance()->pSNDDevice;
        Kernel::GetInstance()->pSNDDevice = &oDevice;
        ASSERT_TRUE(oDevice.Init());
        oController.SetObject(pObject);
        oController.SetSoundBank(pBank);
    }
    void TearDown( ) override
    {
        // The controller is a member and outlives TearDown, so it must drop the bank now.
        // Otherwise its destructor would release the bank after the sandbox and the kernel had
        // gone.
        oController.SetSoundBank(nullptr);
        Kernel::GetInstance()->pSNDDevice = pOldDevice;
        // SetUp can stop early at a failed ASSERT, which leaves these pointers null.
        if (pObject) pObject->Release();
        if (pBank) pBank->Release();
        pBox.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
        SoundControllerTest::TearDown();
    }
    const SoundController::SoundInfo &Slot( uint32_t i ) { return oController.GetSoundSlotAt(i); }

    std::unique_ptr<ResourceSandbox> pBox;
    SoundBank          *pBank       = nullptr;
    Object             *pObject     = nullptr;
    SNDDevice          *pOldDevice  = nullptr;
    // Declared before oDevice, which takes its address, and so destroyed after it.
    RecordingAudioBackend oBackend;
    TestSoundDevice     oDevice     { &oBackend };
    SoundController     oController;
};

TEST_F(SoundControllerPlayTest, OperationSequences)
{
    using C = SoundController;
    // One scenario: the operations to run, the back-end calls they must cause in order, and the
    // state of slot 0 at the end.
    struct Row
    {
        const char *pName;
        std::function<void( C &, RecordingAudioBackend & )> fRun;
        Calls aCalls;
        int iChannel; float fVolume; bool bLoop; float fPriority; bool bPaused, bAutoPaused;
    };
    // A play call is logged as volume, loop or once, priority, start progress, reverb, position,
    // rolloff and reference distance, then "->" and the channel given. "0.5 loop 2 0 reverb
    // nowhere rolloff 0 ref 1 -> 0" is volume 0.5, looping, priority 2, from the beginning, on
    // channel 0.
    const std::string sShot = "play sound Shot ";
    // Rows that repeat a call, such as two pauses or two stops, expect it once in the log: the
    // controller compares with the slot's state and doesn't bother the back-end again. Playing a
    // sound that already plays is ignored, while playing a paused one continues on the same
    // channel with the new volume and looping.
    const Row aRows[] = {
        { "play", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 0.5f, true, 2.0f); },
          { sShot + "0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 0" }, 0, 0.5f, true, 2.0f, false, false },
        { "play again while playing", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 0.5f, true, 2.0f); c.PlaySoundA(0, 0.9f, false, 3.0f); },
          { sShot + "0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 0" }, 0, 0.5f, true, 2.0f, false, false },
        { "pause and play", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 0.5f, true, 2.0f); c.PauseSound(0); c.PauseSound(0); c.PlaySoundA(0, 0.8f, false, 3.0f); },
          { sShot + "0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 0", "pause 0 on", "pause 0 off", "volume 0 0.8", "looping 0 off" },
          0, 0.8f, false, 3.0f, true, false },
        { "pause and resume", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 1.0f, false, 1.0f); c.PauseSound(0); c.ResumeSound(0); c.ResumeSound(0); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0", "pause 0 on", "pause 0 off" }, 0, 1.0f, false, 1.0f, false, false },
        { "stop", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 1.0f, false, 1.0f); c.StopSound(0); c.StopSound(0); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0", "stop 0" }, -1, 1.0f, false, 1.0f, false, false },
        { "stop while auto-paused", []( C &c, RecordingAudioBackend & ) { c.PlaySoundA(0, 1.0f, false, 1.0f); c.AutoPauseAllSounds(true); c.StopSound(0); c.AutoPauseAllSounds(false); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0", "progress 0", "stop 0" }, -1, 1.0f, false, 1.0f, false, false },
        { "deactivate and activate", []( C &c, RecordingAudioBackend &b ) {
              // Channel 0 will report a quarter played. Auto-pausing reads this, stops the channel
              // and keeps the value in the slot, so the later restart begins at 0.25 on a new
              // channel, with the volume set in between.
              b.aProgress[0] = 0.25f;
              c.PlaySoundA(0, 0.5f, true, 2.0f); c.SetSoundPitch(0, 2.0f); c.PauseSound(0);
              c.AutoPauseAllSounds(true);
              c.SetSoundVolume(0, 0.7f); c.PlaySoundA(0, 0.1f, false, 9.0f);       // stored only / ignored while auto-paused
              c.AutoPauseAllSounds(false); },
          { sShot + "0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 0", "pitch 0 2", "pause 0 on", "progress 0", "stop 0",
            sShot + "0.7 loop 2 0.25 reverb at 1,2,3 rolloff 1 ref 1 -> 1" }, 1, 0.7f, true, 2.0f, true, false },
        { "reinit", []( C &c, RecordingAudioBackend & ) {
              // Sound 2 is auto-paused and has already given up channel 0, so Reinit has just
              // channel 1 to stop. Slot 0, which was not auto-paused, returns to its default
              // values.
              c.PlaySoundA(2, 0.5f, true, 2.0f); c.AutoPauseAllSounds(true); c.PlaySoundA(0, 0.5f, true, 2.0f); c.PauseSound(0); c.Reinit(); },
          { "play sound Boom 0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 0", "progress 0", "stop 0",
            sShot + "0.5 loop 2 0 reverb nowhere rolloff 0 ref 1 -> 1", "pause 1 on", "stop 1" }, -1, 1.0f, false, 1.0f, false, false },
        { "attenuation on", []( C &c, RecordingAudioBackend & ) {
              // With attenuation on, the play call carries the object's position and the
              // controller's rolloff and reference distance. Moving the object reaches the
              // back-end through OnObjectUpdate, not by itself.
              c.EnableDistanceAttenuation(true); c.SetAttenuationReferenceDistance(4.0f);
              c.PlaySoundA(0, 1.0f, false, 1.0f);
              c.GetObject()->GetTransform().SetTranslation(5.0f, 0.0f, 0.0f, Transform::kGlobalSpace);
              c.OnObjectUpdate();
              c.SetAttenuationReferenceDistance(4.0000001f);                           // within 1e-6: nothing
              c.SetAttenuationRolloffFactor(0.0f); c.SetAttenuationRolloffFactor(5e-7f);   // stored as 1e-6; then within 1e-6
              // Continuing a paused sound sends the position again after volume and looping.
              c.PauseSound(0); c.PlaySoundA(0, 1.0f, true, 1.0f); },
          { sShot + "1 once 1 0 reverb at 1,2,3 rolloff 1 ref 4 -> 0", "position 0 5,0,0", "rolloff 0 1e-06", "pause 0 on",
            "pause 0 off", "volume 0 1", "looping 0 on", "position 0 5,0,0" }, 0, 1.0f, true, 1.0f, true, false },
        { "attenuation off", []( C &c, RecordingAudioBackend & ) {
              // With attenuation off, neither the object's update nor new settings cause back-end
              // calls for the playing sound.
              c.PlaySoundA(0, 1.0f, false, 1.0f); c.OnObjectUpdate(); c.SetAttenuationRolloffFactor(2.0f); c.SetAttenuationReferenceDistance(2.0f); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0" }, 0, 1.0f, false, 1.0f, false, false },
        { "finished sound freed by the frame", []( C &c, RecordingAudioBackend &b ) {
              // The first frame leaves the playing sound alone. After Finish the next frame
              // notices that the channel has ended and sets the slot's channel to -1, without a
              // stop call.
              c.PlaySoundA(0, 1.0f, false, 1.0f); c.RunOneFrame(0.1f); b.Finish(0); c.RunOneFrame(0.1f); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0" }, -1, 1.0f, false, 1.0f, false, false },
        { "auto-paused sound whose bank went away", []( C &c, RecordingAudioBackend & ) {
              // Ending the auto-pause needs the bank to find the sound again. Without it nothing
              // restarts, and the slot must not stay marked as auto-paused.
              c.PlaySoundA(0, 1.0f, false, 1.0f); c.AutoPauseAllSounds(true); c.SetSoundBank(nullptr); c.AutoPauseAllSounds(false); },
          { sShot + "1 once 1 0 reverb nowhere rolloff 0 ref 1 -> 0", "progress 0", "stop 0" }, -1, 1.0f, false, 1.0f, false, false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // Each row gets a new back-end, device and controller, so channel numbers start at 0 again
        // and no slot state carries over.
        RecordingAudioBackend b;
        TestSoundDevice d(&b);
        ASSERT_TRUE(d.Init());
        Kernel::GetInstance()->pSNDDevice = &d;
        // The object is shared by the rows and one of them moves it, so it goes back to the
        // position that the expected logs contain.
        pObject->GetTransform().SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
        SoundController c;
        c.SetObject(pObject);
        c.SetSoundBank(pBank);
        r.fRun(c, b);
        EXPECT_EQ(b.Take(), r.aCalls);
        // Guards the access to slot 0 below.
        ASSERT_GE(c.GetSoundSlotCount(), 1u);
        const SoundController::SoundInfo &o = c.GetSoundSlotAt(0);
        EXPECT_EQ(o.iChannel, r.iChannel);
        EXPECT_EQ(o.fVolume, r.fVolume);
        EXPECT_EQ(o.bLoop, r.bLoop);
        EXPECT_EQ(o.fPriority, r.fPriority);
        EXPECT_EQ(o.bUserPaused, r.bPaused);
        EXPECT_EQ(o.bAutoPaused, r.bAutoPaused);
        // The controller drops the bank while its device is still installed. The kernel must then
        // leave d, which is destroyed at the end of this pass.
        c.SetSoundBank(nullptr);
        Kernel::GetInstance()->pSNDDevice = &oDevice;
    }
}

TEST_F(SoundControllerPlayTest, QueriesAndAutoPausedSlots)
{
    // Set before playing because the first sound gets channel 0, whose progress the controller
    // asks for.
    oBackend.aProgress[0] = 0.5f;
    EXPECT_FALSE(oController.IsSoundPlaying(0));                    // beyond the slots
    oController.PlaySoundA(0, 1.0f, false, 1.0f);
    EXPECT_TRUE(oController.IsSoundPlaying(0));
    EXPECT_FALSE(oController.IsSoundPaused(0));
    EXPECT_EQ(oController.GetSoundPlaybackProgress(0), 0.5f);
    oController.PauseSound(0);
    EXPECT_TRUE(oController.IsSoundPaused(0));
    EXPECT_TRUE(oController.IsSoundPlaying(0));                     // paused channels count as playing
    // The channel is given up, yet the sound still counts as playing, because it will start again
    // when the auto-pause ends.
    oController.AutoPauseAllSounds(true);
    EXPECT_TRUE(oController.IsSoundPlaying(0));
    EXPECT_FALSE(oController.IsSoundPaused(0));                     // no channel
    // Without a channel the value is stored in the slot. The restart below uses it: the logged
    // start progress is 0.75, not the 0.5 that channel 0 reported.
    oController.SetSoundPlaybackProgress(0, 0.75f);
    EXPECT_EQ(oController.GetSoundPlaybackProgress(0), 0.75f);
    oController.Reinit();                                           // auto-paused slots stay
    EXPECT_TRUE(Slot(0).bAutoPaused);
    // Take returns the log and empties it, so the next comparison sees just the restart.
    oBackend.Take();
    oController.AutoPauseAllSounds(false);
    EXPECT_EQ(oBackend.Take(), (Calls{ "play sound Shot 1 once 1 0.75 reverb at 1,2,3 rolloff 1 ref 1 -> 1" }));
    // Now that channel 1 is live, the same call goes straight to the back-end.
    oController.SetSoundPlaybackProgress(0, 0.125f);
    EXPECT_EQ(oBackend.Take(), (Calls{ "set progress 1 0.125" }));
}

TEST_F(SoundControllerPlayTest, IdentifiersGrowTheSlotsOrDoNothing)
{
    oController.PlaySoundA(1, 1.0f, false, 1.0f);                   // no sound 1 in the bank
    oController.PlaySoundA(3, 1.0f, false, 1.0f);                   // beyond the bank's limit
    // 7 and 3 lie beyond the bank's limit of 3, whose last valid identifier is 2. Such calls must
    // neither fail nor add slots.
    oController.PauseSound(7);
    oController.SetSoundVolume(3, 0.5f);
    EXPECT_EQ(oController.GetSoundSlotCount(), 0u);
    EXPECT_EQ(oController.GetSoundPlaybackProgress(9), 0.0f);
    // Growth goes up to the bank's limit, not just to the slot asked for, hence three slots.
    oController.SetSoundPitch(2, 3.0f);                             // no channel: grows, stores nothing
    ASSERT_EQ(oController.GetSoundSlotCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Slot(i).iChannel, -1);
        EXPECT_EQ(Slot(i).fVolume, 1.0f);
        // Still 1 although 3 was asked for: pitch is set on a channel, and this slot has none.
        EXPECT_EQ(Slot(i).fPitch, 1.0f);
        EXPECT_EQ(Slot(i).fPriority, 1.0f);
    }
    EXPECT_EQ(oBackend.Take(), Calls{ });

    // A device that is suspended or not there: nothing starts
    oDevice.SetSuspended(true);
    oController.PlaySoundA(0, 1.0f, false, 1.0f);
    EXPECT_EQ(Slot(0).iChannel, -1);
    oDevice.SetSuspended(false);
    // With no device at all, playing, auto-pausing and running a frame must still return normally.
    // TearDown puts the kernel's own device back.
    Kernel::GetInstance()->pSNDDevice = nullptr;
    oController.PlaySoundA(0, 1.0f, false, 1.0f);
    oController.AutoPauseAllSounds(true);
    oController.RunOneFrame(0.0f);
    EXPECT_EQ(Slot(0).iChannel, -1);
    EXPECT_EQ(oBackend.Take(), Calls{ });
}

// ------------------------------------------------------------------------------------------------
// Section

std::vector<SectionField> SoundFields( const std::string &sBank )
{
    // The last argument is the first section version that holds the field, so a section written
    // for version 41 or below contains the bank name alone.
    return { StrF("bank", sBank), U32F("flags", 0x3, 42), F32F("reference", 2.5f, 42), F32F("rolloff", 0.0f, 42) };
}

TEST_F(SoundControllerPlayTest, SectionVersionGate)
{
    // 41 and 42 sit on either side of the version that added flags and distances. Older sections
    // must leave the defaults: flags 0, both distances 1.
    for (uint8_t v : { 20, 41, 42, 52 })
    {
        SCOPED_TRACE(int(v));
        SoundController c;
        MemoryFile m(SectionWriter::Section(SoundFields("Fx"), v));
        ASSERT_TRUE(c.Load(m.f, v));
        // Load must consume the section to its last byte; otherwise whatever follows it in a real
        // file would be read from the wrong place.
        EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
        EXPECT_EQ(c.GetSoundBank(), pBank);
        EXPECT_EQ(c.GetFlags(), v > 41 ? 0x3u : 0u);
        EXPECT_EQ(c.GetAttenuationReferenceDistance(), v > 41 ? 2.5f : 1.0f);
        EXPECT_EQ(c.GetAttenuationRolloffFactor(), v > 41 ? 0.0f : 1.0f);   // as read, not limited
        // Save writes the newer layout, so comparing bytes makes sense just for versions that have
        // all the fields.
        if (v > 41)
        {
            MemoryFile out;
            ASSERT_TRUE(c.Save(out.f));
            EXPECT_EQ(out.Bytes(), SectionWriter::Section(SoundFields("Fx"), v).Data());
        }
    }
    // The controllers made in the loop have each given back their reference.
    EXPECT_EQ(pBank->GetRefCount(), 2u);                            // the fixture's and its controller's
}

TEST_F(SoundControllerPlayTest, Version52SectionReadsAndWritesBackByteForByte)
{
    ByteWriter w;
    // The size leaves out its own four bytes: 4 for the name length, 2 for "Fx", 4 for the flags
    // and 4 + 4 for the two floats make 18. Numbers are little-endian, so 00 00 20 41 is
    // 0x41200000, which is 10.
    w.Hex("12000000")                                               // section size: 18
     .Hex("02000000 4678")                                          // "Fx"
     .Hex("02000000")                                               // flags: attenuation on
     .Hex("00002041 0000003F");                                     // 10, 0.5
    SoundController c;
    MemoryFile in(w);
    ASSERT_TRUE(c.Load(in.f, 52));
    EXPECT_EQ(c.GetSoundBank(), pBank);
    EXPECT_TRUE(c.UseDistanceAttenuation());
    EXPECT_EQ(c.GetAttenuationReferenceDistance(), 10.0f);
    EXPECT_EQ(c.GetAttenuationRolloffFactor(), 0.5f);
    MemoryFile out;
    ASSERT_TRUE(c.Save(out.f));
    EXPECT_EQ(out.Bytes(), w.Data());
}

TEST_F(SoundControllerPlayTest, LoadReleasesTheBankAndSurvivesBadSections)
{
    MemoryFile m(SectionWriter::Section(SoundFields("Nobody"), 52));
    // The controller held "Fx" from SetUp. Loading replaces it, so that reference must be released
    // even though no new bank is found.
    EXPECT_TRUE(oController.Load(m.f, 52));                         // an unknown bank is not reported
    EXPECT_EQ(oController.GetSoundBank(), nullptr);
    EXPECT_EQ(pBank->GetRefCount(), 1u);
    MemoryFile out;
    ASSERT_TRUE(oController.Save(out.f));                           // no bank: an empty name
    // The flags and distances in the expected bytes are those just loaded: a bank that can't be
    // found doesn't discard the rest of the section.
    EXPECT_EQ(out.Bytes(), SectionWriter::Section(SoundFields(""), 52).Data());

    const std::vector<SectionField> t = SoundFields("Fx");
    std::vector<ByteWriter> aBad;
    // Sections cut short at several points, followed by one with an oversized size and one whose
    // bank name claims to be far longer than the data.
    for (size_t iCut : { 1, 4, 8, 14 }) aBad.push_back(SectionWriter::Short(t, 52, iCut));
    aBad.push_back(SectionWriter::Oversized(t, 52, 8));
    aBad.push_back(SectionWriter::Section({ U32F("bank length", 0x7FFFFFF0u), U32F("flags", 2) }, 52));
    for (const ByteWriter &w : aBad)
    {
        SoundController c;
        MemoryFile b(w);
        EXPECT_FALSE(c.Load(b.f, 52));
        EXPECT_EQ(c.GetSoundBank(), nullptr);
        // A failed Load must leave the defaults, not a mix of old values and those read before the
        // fault. That includes the bank, which may already have been found by then.
        EXPECT_EQ(c.GetFlags(), 0u);
        EXPECT_EQ(c.GetAttenuationReferenceDistance(), 1.0f);
    }
    // Just the fixture's own reference is left, so none of the failed loads kept one.
    EXPECT_EQ(pBank->GetRefCount(), 1u);
}

TEST_F(SoundControllerPlayTest, ResourceSearchAddsTheBankThenItsSounds)
{
    Array<ResourceRef, 0> a;
    EXPECT_TRUE(oController.SearchReferencedResources(Resource::Type(0x7FFFFFFF), a, false));
    ASSERT_GE(a.GetCount(), 1u);
    // The bank comes first in the list, ahead of the sounds it refers to.
    EXPECT_EQ(a[0], ResourceRef(uint8_t(Resource::kTypeSoundBank), String("Fx")));
    EXPECT_FALSE(oController.SearchReferencedResources(Resource::Type(0x7FFFFFFF), a, false));  // no duplicates
    Array<ResourceRef, 0> aModified;
    // With the last argument true, a bank just loaded from its file and not changed since is not
    // listed.
    EXPECT_FALSE(oController.SearchReferencedResources(Resource::kTypeSoundBank, aModified, true));
    SoundController c;
    // Without a bank there is nothing to add, so the result is false even though the array passed
    // in already has entries.
    EXPECT_FALSE(c.SearchReferencedResources(Resource::Type(0x7FFFFFFF), a, false));
}

} // namespace
