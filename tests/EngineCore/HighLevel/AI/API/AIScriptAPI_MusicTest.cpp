// Package "music" through the Lua harness on the world's recording audio back-end: the world's
// scene (__handle(4)) references musics "A" (index 0) and "B" (index 1); musics load without a file,
// except those whose name starts with "X".
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "support/ResourceSandbox.h"
#include "support/ScriptHarness.h"

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

class TestMusic : public SNDMusic
{
public:
    // fLength is set even when loading fails; the result alone tells the caller whether the music
    // can be used.
    bool Load( ) override { fLength = 10.0f; return GetName().GetLength() > 0 && GetName().GetAt(0) != 'X'; }
    // References are held by the manager as well as by the fixture, so the object may go only when
    // DropReference reports the last one.
    void Release( ) override { if (DropReference()) { TestMusic *p = this; Memory::Delete(p); } }
};
Resource *CreateTestMusic( ) { return Memory::New<TestMusic>(); }

typedef std::vector<std::string> Calls;

class MusicCaseTest : public ScriptCaseTest
{
protected:
    // The create function is installed before the sandbox's factory is asked for "A" and "B"; both
    // then become TestMusic objects. Setting the volume with no fade gives every test full volume
    // from its first frame.
    void Prepare( VelmoTest::ScriptWorld &o ) override
    {
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, CreateTestMusic);
        pBox = std::make_unique<VelmoTest::ResourceSandbox>();
        // The world may have no scene; the assertion then ends the set-up, and Finish has to cope
        // with a null m.
        m = o.pScene ? o.pScene->GetSoundManager() : nullptr;
        ASSERT_NE(m, nullptr);
        for (const char *p : { "A", "B" })
        {
            SNDMusic *pMusic = static_cast<SNDMusic *>(pBox->Factory().GetResource(Resource::kTypeMusic, String(p)));
            ASSERT_NE(pMusic, nullptr);
            // Each music goes to the slot equal to the number already stored, which makes
            // aMusics[i] the music that scripts reach as index i.
            m->SetReferencedMusic(uint32_t(aMusics.size()), pMusic);
            aMusics.push_back(pMusic);
        }
        m->SetMusicVolume(1.0f, 0.0f);
        o.oAudio.Take();
    }
    // Undoes Prepare in reverse: the manager's references, the fixture's own, the sandbox, and
    // last the create function, which is global and would otherwise serve later tests.
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        if (m) m->Clear();
        for (SNDMusic *p : aMusics) p->Release();
        pBox.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, nullptr);
    }
    // The prefix gives every snippet M for the package and h for the scene. A snippet without a
    // return yields an empty string, which is the default expectation.
    Calls Call( const std::string &s, const char *pResults = "" )
    {
        EXPECT_EQ(w->Call("local M, h = music, __handle(4) " + s), pResults) << s;
        return w->oAudio.Take();
    }
    Calls Crossfade( int n )                                        // the manager's crossfades, 0.5 s each
    {
        for (int i = 0; i < n; ++i) m->RunOneFrame(0.5f);
        return w->oAudio.Take();
    }

    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
    // Belongs to the scene and is not freed here.
    SceneSoundManager *m = nullptr;
    // Holds one reference to each music, which keeps the pointers valid for comparisons with
    // GetCurrentMusic.
    std::vector<SNDMusic *> aMusics;
};

const ScriptCase aCases[] = {
    { "UnresolvedScenesGiveNeutralResults", "", 0,
      "local M = music M.play(nil, 0, 1) M.pause(__handle(3), 0) M.stop('x', 1) M.setVolume({}, 1, 1) "
      "return M.getPlaybackProgress(nil), M.playAdditional(nil, 'A', 1), M.playAdditional(__handle(3), '', 1), "
      "M.getPlaybackProgress(__handle(8))",
      "0, false, false, 0", "" },
    { "HiddenSpectrumFunctionsDoNothing", "", 0,
      "local M, h = music, __handle(4) M.enableSpectrumAnalyzer(h, true) M.play(h, 0, 0) "
      "return M.getSpectrumLevel(h, 100), M.getSpectrumLevel(nil), M.getSpectrumLevel(h, 0/0)",
      "0, 0, 0", "" },
};

// The two spectrum functions can be called from Lua, with a valid scene or without one, and give 0
// even after M.play. They have no native callback.
VELMO_SCRIPT_CASES(MusicCaseTest, Music, aCases)

// The fourth argument is the initial progress only when there are exactly four
TEST_F(MusicCaseTest, PlayReadsTheInitialProgressOnlyFromFourArguments)
{
    struct Row { const char *pCall; Calls aCalls; };
    const Row aRows[] = {
        { "M.play(h, 0, 0.5)",              { "play A 0 loop 1 0 -> 0" } },
        { "M.play(h, 1, 0.5, 0.25)",        { "stop 0", "play B 0 loop 1 0.25 -> 1" } },
        { "M.play(h, 0, 0.5, 0.75, 9)",     { "stop 1", "play A 0 loop 1 0 -> 2" } },
        { "M.play(h, 1, 0.5, nil)",         { "stop 2", "play B 0 loop 1 0 -> 3" } },
    };
    // The rows build on each other: each play replaces the previous row's music, so the channel
    // numbers run from 0 to 3 and the order cannot be changed.
    for (const Row &r : aRows) EXPECT_EQ(Call(r.pCall), r.aCalls) << r.pCall;
}

TEST_F(MusicCaseTest, PlayingTheTargetAgainNeitherRestartsNorRefades)
{
    EXPECT_EQ(Call("M.play(h, 0, 1)"), Calls{ "play A 0 loop 1 0 -> 0" });
    // Two seconds of frames finish the one-second fade, so the volume seen below is a settled one.
    Crossfade(4);
    // Neither the longer fade nor the initial progress of 0.5 has any effect, because A is already
    // the target.
    EXPECT_EQ(Call("M.play(h, 0, 3) M.play(h, 0, 0, 0.5)"), Calls{ });
    // A new fade over three seconds would show a volume below 1 in this frame.
    EXPECT_EQ(Crossfade(1), Calls{ "volume 0 1" });                    // still at full volume: no new crossfade
    EXPECT_EQ(m->GetCurrentMusic(), aMusics[0]);
}

TEST_F(MusicCaseTest, PauseAndResumeTheSameChannelAtOnce)
{
    EXPECT_EQ(Call("M.pause(h, 1)"), Calls{ });                     // nothing plays
    Call("M.play(h, 1, 0)");
    Crossfade(2);
    // The fade time of 5 is not waited for: the pause is recorded without a frame in between.
    EXPECT_EQ(Call("M.pause(h, 5)"), Calls{ "pause 0 on" });
    // Resuming uses channel 0 again and records no "play", so the music continues and is not
    // started afresh.
    EXPECT_EQ(Call("M.resume(h, 5)"), Calls{ "pause 0 off" });
    EXPECT_EQ(m->GetCurrentMusic(), aMusics[1]);
}

TEST_F(MusicCaseTest, StopFadesTheMusicOutAndVolumeMovesToItsTarget)
{
    Call("M.play(h, 0, 0)");
    Crossfade(2);
    EXPECT_EQ(Call("M.stop(h, 1)"), Calls{ });
    // The target is cleared immediately, although the channel is still sounding until the frames
    // below have faded it out.
    EXPECT_EQ(m->GetCurrentMusic(), nullptr);
    const Calls a = Crossfade(3);
    ASSERT_FALSE(a.empty());
    // Only the last entry is fixed; the volume steps before it depend on the frames.
    EXPECT_EQ(a.back(), "stop 0");

    Call("M.setVolume(h, 0.25, 1)");
    m->RunOneFrame(0.5f);
    // After half of the second the volume is midway between 1 and 0.25.
    EXPECT_NEAR(m->GetMusicVolume(), 0.625f, 1e-6f);

    // An index that names no music fades out the same way
    Call("M.play(h, 1, 0)");
    Crossfade(2);
    // The scene references just the indices 0 and 1, so 7 leaves no current music.
    Call("M.play(h, 7, 0.5)");
    EXPECT_EQ(m->GetCurrentMusic(), nullptr);
}

TEST_F(MusicCaseTest, PlaybackProgressOfThePlayingMusic)
{
    Call("M.play(h, 0, 0)");
    Crossfade(2);
    // Set after the music has started, so the query has a playing channel to ask.
    w->oAudio.fProgress = 0.375f;
    w->oAudio.Take();
    EXPECT_EQ(w->Call("return music.getPlaybackProgress(__handle(4))"), "0.375");
}

TEST_F(MusicCaseTest, PlayAdditionalTakesAnyMusicByItsName)
{
    Call("M.play(h, 0, 0)");
    Crossfade(2);
    EXPECT_EQ(Call("return M.playAdditional(h, 'Xmissing', 1)", "false"), Calls{ });   // nothing changes
    // A failed load must leave the old music as the target.
    EXPECT_EQ(m->GetCurrentMusic(), aMusics[0]);
    EXPECT_EQ(Call("return M.playAdditional(h, 'C', 1)", "true"), Calls{ "play C 0 loop 1 0 -> 1" });
    EXPECT_STREQ(m->GetCurrentMusic()->GetName().GetSafeBuffer(), "C");
    // Asking for the current target succeeds without a back-end call, whatever the fade time.
    EXPECT_EQ(Call("return M.playAdditional(h, 'C', 2)", "true"), Calls{ });           // already the target
    EXPECT_EQ(Call("return M.playAdditional(h, '', 1)", "true"), Calls{ "stop 1" });  // fades out to silence
    EXPECT_EQ(m->GetCurrentMusic(), nullptr);
    // The number is turned into the name "12" and not used as an index, which would have found no
    // music in this scene.
    EXPECT_EQ(Call("return M.playAdditional(h, 12, 1)", "true"), Calls{ "play 12 0 loop 1 0 -> 2" });   // a number is its text
}

} // namespace
