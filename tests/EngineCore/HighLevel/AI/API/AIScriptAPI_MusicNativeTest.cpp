// Package "music" through its native callbacks on the world's recording audio back-end: the world's
// scene references musics "A" (index 0) and "B" (index 1); musics load without a file, except
// those whose name starts with "X". The recorded back-end calls are those of the Lua twin's tests.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "support/NativeCallHarness.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

class TestMusic : public SNDMusic
{
public:
    // The length test comes first, so the first character is read only from a name that has one.
    // An empty name fails to load just as one with a leading X does.
    bool Load( ) override { fLength = 10.0f; return GetName().GetLength() > 0 && GetName().GetAt(0) != 'X'; }
    // The object deletes itself when the last reference goes, through Memory::Delete to match the
    // Memory::New in CreateTestMusic.
    void Release( ) override { if (DropReference()) { TestMusic *p = this; Memory::Delete(p); } }
};
Resource *CreateTestMusic( ) { return Memory::New<TestMusic>(); }

typedef std::vector<std::string> Calls;
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable T( const char *p )     { VLMX::AIVariable v; v.SetStringValue(p); return v; }

class AIScriptAPI_MusicNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Registered before the first GetResource, so that the factory builds TestMusic objects
        // and no music file is needed.
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, CreateTestMusic);
        pBox = std::make_unique<VelmoTest::ResourceSandbox>();
        m = w.pScene->GetSoundManager();
        ASSERT_NE(m, nullptr);
        for (const char *p : { "A", "B" })
        {
            // The reference obtained here belongs to the fixture, which gives it back in TearDown.
            SNDMusic *pMusic = static_cast<SNDMusic *>(pBox->Factory().GetResource(Resource::kTypeMusic, String(p)));
            ASSERT_NE(pMusic, nullptr);
            // The size before push_back is the index: 0 for "A", then 1 for "B".
            m->SetReferencedMusic(uint32_t(aMusics.size()), pMusic);
            aMusics.push_back(pMusic);
        }
        m->SetMusicVolume(1.0f, 0.0f);
        // Throws away the back-end calls made during set-up, so each test compares its own calls
        // alone.
        w.oAudio.Take();
    }
    // The manager lets go of its musics first, then the fixture drops its references, and only
    // then does the sandbox with the factory go. The null check covers a SetUp that stopped early.
    void TearDown( ) override
    {
        if (m) m->Clear();
        for (SNDMusic *p : aMusics) p->Release();
        pBox.reset();
        ResourceFactory::SetCreateFunction(Resource::kTypeMusic, nullptr);
    }
    // One native call inside an AI call: its results, and the back-end calls it made
    Calls Call( const char *pName, std::vector<VLMX::AIVariable> a, const char *pResults = "" )
    {
        w.Within([&]( )
        {
            a.insert(a.begin(), w.MakeHandle(AIStack::kHandleScene, w.pScene));
            EXPECT_EQ(w.Invoke(pName, a), pResults) << pName;
        });
        // Taking the calls also clears them, so the next comparison starts from nothing.
        return w.oAudio.Take();
    }
    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }
    // Fades advance in these frames and not in the native calls, so Frames(2) moves them on by one
    // second.
    Calls Frames( int n )
    {
        for (int i = 0; i < n; ++i) m->RunOneFrame(0.5f);
        return w.oAudio.Take();
    }

    NativeCallHarness w;
    std::unique_ptr<VelmoTest::ResourceSandbox> pBox;
    SceneSoundManager *m = nullptr;
    std::vector<SNDMusic *> aMusics;
};

TEST_F(AIScriptAPI_MusicNativeTest, BadHandlesGiveNeutralResultsAndTheHiddenPairHasNoCallback)
{
    w.Within([&]( )
    {
        for (const VLMX::AIVariable &h : { VLMX::AIVariable(), w.MakeHandle(AIStack::kHandleObject, w.pObject), T("x") })
        {
            // Indices 0 and 1 name real musics, so the empty call list below is due to the handle
            // alone.
            EXPECT_EQ(I("music.play", { h, N(0), N(1) }), "");
            EXPECT_EQ(I("music.stop", { h, N(1) }), "");
            EXPECT_EQ(I("music.getPlaybackProgress", { h }), "0");
            EXPECT_EQ(I("music.playAdditional", { h, T("A"), N(1) }), "false");
            // An empty name succeeds on a valid scene, where it means silence, but not when the
            // scene is missing.
            EXPECT_EQ(I("music.playAdditional", { h, T(""), N(1) }), "false");
        }
    });
    EXPECT_EQ(w.oAudio.Take(), Calls{ });
    EXPECT_EQ(NativeCallHarness::Find("music.enableSpectrumAnalyzer"), nullptr);
    EXPECT_EQ(NativeCallHarness::Find("music.getSpectrumLevel"), nullptr);
}

// The fourth argument is the initial progress only when there are exactly four
TEST_F(AIScriptAPI_MusicNativeTest, PlayReadsTheInitialProgressOnlyFromFourArguments)
{
    // The number after the arrow identifies the playing channel, and later "stop" entries refer to
    // it. No frame runs between these calls, so the previous music is stopped at once instead of
    // being faded out.
    EXPECT_EQ(Call("music.play", { N(0), N(0.5f) }), Calls({ "play A 0 loop 1 0 -> 0" }));
    EXPECT_EQ(Call("music.play", { N(1), N(0.5f), N(0.25f) }), Calls({ "stop 0", "play B 0 loop 1 0.25 -> 1" }));
    // With the scene these are five arguments, so 0.75 is ignored and B's successor starts at 0.
    // The next call has four, but nil counts as 0.
    EXPECT_EQ(Call("music.play", { N(0), N(0.5f), N(0.75f), N(9) }), Calls({ "stop 1", "play A 0 loop 1 0 -> 2" }));
    EXPECT_EQ(Call("music.play", { N(1), N(0.5f), VLMX::AIVariable() }), Calls({ "stop 2", "play B 0 loop 1 0 -> 3" }));
}

TEST_F(AIScriptAPI_MusicNativeTest, PauseResumeStopVolumeAndProgress)
{
    EXPECT_EQ(Call("music.pause", { N(1) }), Calls{ });             // nothing plays
    Call("music.play", { N(1), N(0) });
    Frames(2);
    EXPECT_EQ(Call("music.pause", { N(5) }), Calls{ "pause 0 on" });   // at once, whatever the fade time
    EXPECT_EQ(Call("music.resume", { N(5) }), Calls{ "pause 0 off" });
    // The back-end is told what to report; the callback must pass it on for channel 0 unchanged.
    w.oAudio.fProgress = 0.375f;
    EXPECT_EQ(Call("music.getPlaybackProgress", { }, "0.375"), Calls{ "progress 0" });
    // Stopping makes no back-end call yet. The current music is gone at once, while channel 0
    // fades and is stopped within the 1.5 seconds of frames below.
    EXPECT_EQ(Call("music.stop", { N(1) }), Calls{ });
    EXPECT_EQ(m->GetCurrentMusic(), nullptr);
    const Calls a = Frames(3);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back(), "stop 0");
    Call("music.setVolume", { N(0.25f), N(1) });
    m->RunOneFrame(0.5f);
    // Half of the one-second change is done: 1 + (0.25 - 1) * 0.5 = 0.625.
    EXPECT_NEAR(m->GetMusicVolume(), 0.625f, 1e-6f);
}

TEST_F(AIScriptAPI_MusicNativeTest, PlayAdditionalTakesAnyMusicByItsName)
{
    Call("music.play", { N(0), N(0) });
    Frames(2);
    // Loading fails before anything is switched, so A goes on playing.
    EXPECT_EQ(Call("music.playAdditional", { T("Xmissing"), N(1) }, "false"), Calls{ });
    EXPECT_EQ(m->GetCurrentMusic(), aMusics[0]);
    // "C" is not referenced by the scene but is loaded by its name. A has had its frames and is
    // fading, so no "stop 0" appears here.
    EXPECT_EQ(Call("music.playAdditional", { T("C"), N(1) }, "true"), Calls{ "play C 0 loop 1 0 -> 1" });
    EXPECT_STREQ(m->GetCurrentMusic()->GetName().GetSafeBuffer(), "C");
    // C has not had a frame yet, so it is stopped immediately.
    EXPECT_EQ(Call("music.playAdditional", { T(""), N(1) }, "true"), Calls{ "stop 1" });
    EXPECT_EQ(m->GetCurrentMusic(), nullptr);
    EXPECT_EQ(Call("music.playAdditional", { N(12), N(1) }, "true"), Calls{ "play 12 0 loop 1 0 -> 2" });   // a number is its text
}

} // namespace
