// Package "sound" on the harness world's recording audio back-end: an object whose sound controller
// has the bank "Fx" (sound 0 "Shot", no sound 1, sound 2 "Boom"), and an object without a controller.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/ByteWriter.h"
#include "support/ObjectScriptCase.h"
#include "support/ResourceSandbox.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

// Sounds that load without a file
class TestSound : public SNDSound
{
public:
    bool Load( ) override { return true; }
    // The object is freed through the same Memory allocator that made it, and only by the call for
    // which DropReference returns true. Nothing may touch the object after that.
    void Release( ) override { if (DropReference()) { TestSound *p = this; Memory::Delete(p); } }
};
Resource *CreateTestSound( ) { return Memory::New<TestSound>(); }

class SoundPackageTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The create function goes in before the bank is requested, so that a sound the bank asks
        // the factory for is a TestSound and no sound file is needed.
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, CreateTestSound);
        w = std::make_unique<ScriptWorld>();
        o.Attach(*w);
        pBox = std::make_unique<ResourceSandbox>();
        // The bank's data holds an entry count of 2, then pairs of index and name. The indexes are
        // 0 and 2, which leaves the gap at 1 that the tests probe.
        pBox->AddResourceFile(Resource::kTypeSoundBank, "Fx", ByteWriter().Header("NcX", 2).U32(2).U32(0).Str("Shot").U32(2).Str("Boom").String());
        pBank = static_cast<SoundBank *>(pBox->Factory().GetResource(Resource::kTypeSoundBank, String("Fx")));
        ASSERT_NE(pBank, nullptr);
        // The order of the two Make calls matters: the first object becomes __obj(1), the one with
        // the controller, and the second becomes __obj(2).
        p = o.Make(Object::kTypeDummy);
        ASSERT_TRUE(p && p->CreateSoundController());
        p->GetSoundController()->SetSoundBank(pBank);
        o.Make(Object::kTypeDummy);
        // Drops whatever the set-up itself made the audio back-end record, so that a test sees
        // only its own calls.
        w->oAudio.Take();
    }
    void TearDown( ) override
    {
        // The controller lets go of the bank before the objects go and before the test's own
        // reference is released. The checks are needed because TearDown also runs when an ASSERT
        // ended SetUp early, with p or pBank still null.
        if (p && p->GetSoundController()) p->GetSoundController()->SetSoundBank(nullptr);
        o.Detach();
        if (pBank) pBank->Release();
        pBox.reset();
        w.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeSound, nullptr);
    }
    // s: the object with sounds, n: the one without a controller
    std::string Call( const std::string &s )    { return w->Call("local S, s, n = sound, __obj(1), __obj(2) " + s); }
    // Taking the record also empties it, so a second call returns only what was recorded since the
    // first.
    std::vector<std::string> Calls( )           { return w->oAudio.Take(); }

    std::unique_ptr<ScriptWorld> w;
    ScriptObjects o;
    std::unique_ptr<ResourceSandbox> pBox;
    // Holds the reference obtained from the factory, which TearDown gives back.
    SoundBank *pBank = nullptr;
    Object *p = nullptr;
};

TEST_F(SoundPackageTest, DefaultsWithoutAController)
{
    // The setters run first, so the getters also show that nothing was stored for n. The last two
    // results come from a handle and a nil in place of an object.
    EXPECT_EQ(Call("S.play(n, 0, 1) S.playSound(n, 0) S.enableSpatialization(n, true) S.setSpatializationRolloffFactor(n, 3) "
                   "return S.isPlaying(n, 0), S.isPaused(n, 0), S.getPlaybackProgress(n, 0), S.getName(n, 0), "
                   "S.isSpatializationEnabled(n), S.getSpatializationRolloffFactor(n), S.getSpatializationReferenceDistance(n), "
                   "S.getName(__handle(4), 0), S.isPlaying(nil, 0)"),
              "false, false, 0, \"\", false, 0, 0, \"\", false");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SoundPackageTest, PlayReadsMissingArgumentsAsZeroAndPlaySoundAsOne)
{
    Call("S.play(s, 0)");
    Call("S.playSound(s, 2)");
    Call("S.play(s, 2, 0.5, true, 3)");        // a playing sound is left alone
    const std::vector<std::string> a = Calls();
    // Three script calls but two records: the third finds sound 2 already playing. The ASSERT also
    // guards the two element reads below.
    ASSERT_EQ(a.size(), 2u);
    // rfind with position 0 compares only the start of the record, so whatever follows the listed
    // values is left open.
    EXPECT_EQ(a[0].rfind("play sound Shot 0 once 0 ", 0), 0u) << a[0];
    EXPECT_EQ(a[1].rfind("play sound Boom 1 once 1 ", 0), 0u) << a[1];
    // Index 1 is the gap inside the bank and index 3 lies past its end; both read as not playing.
    EXPECT_EQ(Call("return S.isPlaying(s, 0), S.isPlaying(s, 2), S.isPlaying(s, 1), S.isPlaying(s, 3)"), "true, true, false, false");
}

TEST_F(SoundPackageTest, IndexesOutsideTheBankDoNothing)
{
    Call("S.play(s, 3, 1) S.play(s, -1, 1) S.play(s, 0/0 + 1, 1) S.pause(s, 7) S.setVolume(s, 9, 1)");
    // The one record belongs to the play call with 0/0 + 1.
    EXPECT_EQ(Calls().size(), 1u);             // NaN reads as sound 0
    // Indexes are cut to 32 bits, so 2^32 becomes 0 and names "Shot", while -1 names nothing.
    EXPECT_EQ(Call("return S.getName(s, 0), S.getName(s, 1), S.getName(s, 2), S.getName(s, -1), S.getName(s, 2^32)"),
              "\"Shot\", \"\", \"Boom\", \"\", \"Shot\"");
    EXPECT_EQ(Call("return S.getPlaybackProgress(s, 5), S.isPaused(s, 5)"), "0, false");
}

TEST_F(SoundPackageTest, PauseResumeStopAndSettings)
{
    Call("S.play(s, 0, 1, true, 1)");
    Call("S.pause(s, 0)");
    // A paused sound still counts as playing; only stop, further down, clears both states.
    EXPECT_EQ(Call("return S.isPaused(s, 0), S.isPlaying(s, 0)"), "true, true");
    Call("S.resume(s, 0) S.setVolume(s, 0, 0.25) S.setPitch(s, 0, 2)");
    EXPECT_EQ(Call("return S.isPaused(s, 0)"), "false");
    Call("S.stop(s, 0)");
    EXPECT_EQ(Call("return S.isPlaying(s, 0), S.isPaused(s, 0)"), "false, false");
    const std::vector<std::string> a = Calls();
    // A lower bound: the script issues six commands (play, pause, resume, setVolume, setPitch,
    // stop), and their exact records are not compared.
    EXPECT_GE(a.size(), 5u);
}

TEST_F(SoundPackageTest, SpatializationNeedsNoBank)
{
    // Only the bank is taken away and the controller stays, so the spatialization settings must
    // work while everything that needs a sound falls back. The second enableSpatialization has no
    // flag, which reads as false, yet the factor 0.5 and the distance 4 survive it.
    p->GetSoundController()->SetSoundBank(nullptr);
    EXPECT_EQ(Call("S.enableSpatialization(s, true) S.setSpatializationRolloffFactor(s, 0.5) S.setSpatializationReferenceDistance(s, 4) "
                   "local a = S.isSpatializationEnabled(s) S.enableSpatialization(s) "
                   "return a, S.isSpatializationEnabled(s), S.getSpatializationRolloffFactor(s), S.getSpatializationReferenceDistance(s), "
                   "S.getName(s, 0)"),
              "true, false, 0.5, 4, \"\"");
    Call("S.play(s, 0, 1)");
    EXPECT_TRUE(Calls().empty());
}

// The record table, transcribed from the package's table
const struct { const char *pName, *pParameters, *pResults; } aGoldenFunctions[] = {
    { "play", "hObject, nSoundIndex, nVolume, bLoop, nPriority", "" }, { "pause", "hObject, nSoundIndex", "" },
    { "resume", "hObject, nSoundIndex", "" }, { "stop", "hObject, nSoundIndex", "" },
    { "setVolume", "hObject, nSoundIndex, nVolume", "" }, { "setPitch", "hObject, nSoundIndex, nPitch", "" },
    { "isPlaying", "hObject, nSoundIndex", "bPlaying" }, { "isPaused", "hObject, nSoundIndex", "bPaused" },
    { "getPlaybackProgress", "hObject, nSoundIndex", "nValue" }, { "setPlaybackProgress", "hObject, nSoundIndex, nValue", "" },
    { "getName", "hObject, nSoundIndex", "sName" }, { "enableSpatialization", "hObject, bEnable", "" },
    { "isSpatializationEnabled", "hObject", "bYes" }, { "setSpatializationRolloffFactor", "hObject, nFactor", "" },
    { "getSpatializationRolloffFactor", "hObject", "nFactor" }, { "setSpatializationReferenceDistance", "hObject, nDistance", "" },
    { "getSpatializationReferenceDistance", "hObject", "nDistance" }, { "playSound", "hObject, nSoundIndex", "" },
};
// The position in this list is the constant's expected value, so "Cave" stands for 9. Inserting a
// name in the middle shifts all the later ones.
const char *const aGoldenPresets[] = {
    "None", "Generic", "PaddedCell", "Room", "BathRoom", "LivingRoom", "StoneRoom", "Auditorium", "ConcertHall", "Cave",
    "Arena", "Hangar", "CarpetedHallway", "Hallway", "StoneCorridor", "Alley", "Forest", "City", "Mountains", "Quarry",
    "Plain", "ParkingLot", "SewerPipe", "Underwater", "Drugged", "Dizzy", "Psychotic", "SmallRoom", "MediumRoom", "LargeRoom",
    "MediumHall", "LargeHall", "Plate", "MediumChamber", "LargeChamber", "Cathedral", "LargeRoom2", "MediumHall2", "MediumHall3", "LargeHall2",
};

TEST(AIScriptAPI_SoundRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Sound &p = AIScriptAPI_Sound::oInstance;
    EXPECT_STREQ(p.GetName(), "sound");
    // Must be an ASSERT, because the loop uses the package's count to index the golden table.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aGoldenFunctions));
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        SCOPED_TRACE(aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pName, aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pParameterNames, aGoldenFunctions[i].pParameters);
        EXPECT_STREQ(f.pResultNames, aGoldenFunctions[i].pResults);
        // Row 17 is playSound, the last one and the only one expected to be hidden and to carry a
        // note.
        EXPECT_EQ(bool(f.bHidden), i == 17);
        EXPECT_STREQ(f.pNote, i == 17 ? "Deprecated..." : "");
    }
    ASSERT_EQ(p.GetConstantCount(), std::size(aGoldenPresets));
    for (uint32_t i = 0; i < p.GetConstantCount(); ++i)
    {
        const ScriptAPIConstant &c = *p.GetConstantAt(i);
        EXPECT_EQ(std::string(c.pName), std::string("kReverbPreset") + aGoldenPresets[i]);
        EXPECT_EQ(c.uValue.fNumber, float(i)) << c.pName;
        EXPECT_FALSE(c.bHidden) << c.pName;
    }
}

} // namespace
