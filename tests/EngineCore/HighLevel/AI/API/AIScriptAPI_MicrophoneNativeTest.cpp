// Package "microphone" through its native callbacks on the world's recording audio back-end with
// capture support; the diffusion list is the default user's (user 0). Results match the Lua twin's
// tests row for row.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// Whole numbers such as 48000 fit a float exactly, and 128.9f reaches the callback with its
// fraction, so rounding is left to the code under test.
VLMX::AIVariable N( float f )           { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable B( bool b )            { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
VLMX::AIVariable T( const char *p )     { VLMX::AIVariable v; v.SetStringValue(p); return v; }

class AIScriptAPI_MicrophoneNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Init has to run again to pick up the capture support set below, so the device the
        // harness brought up is shut down first.
        w.oSound.Shutdown();
        SNDDevice::Caps oCaps;
        oCaps.bCaptureSupported = true;
        w.oAudio.oInitCaps = oCaps;
        w.oAudio.bCaptureResult = true;
        // A fatal failure here keeps the test body from running, so no test reports capture errors
        // on a device that did not start.
        ASSERT_TRUE(w.oSound.Init());
    }
    // Runs after a failed assertion too, so a recording or analyser that a test left on is turned
    // off while the harness still exists.
    void TearDown( ) override
    {
        w.oSound.StopRecording();
        w.oSound.EnableAudioCaptureSpectrumAnalyzer(false);
    }
    std::string I( const char *pName, const std::vector<VLMX::AIVariable> &a ) { return w.Invoke(pName, a); }

    NativeCallHarness w;
};

TEST_F(AIScriptAPI_MicrophoneNativeTest, RatesAndSpectrumWidths)
{
    // Between two steps the lower one is taken: 44099 gives 22050, and 7999 falls below 8000 to
    // 5000. Above the top, 48000 is held at 44100. -1 ends at the top as well, as a huge unsigned
    // number would, and not at the lowest rate.
    const struct { float f; uint32_t iRate; } aRates[] = { { 48000, 44100 }, { 44099, 22050 }, { 8000, 8000 }, { 7999, 5000 }, { -1, 44100 } };
    // The nearest power of two wins and a tie goes down: 100 is nearer 128 than 64, while 3 lies
    // midway between 2 and 4 and gives 2, as 6 gives 4. Two ends differ: 0 gives 2 although 1
    // stays 1, and 300 and -1 stop at 256.
    const struct { float f; const char *pWidth; } aWidths[] = {
        { 100, "128" }, { 0, "2" }, { 1, "1" }, { 3, "2" }, { 6, "4" }, { 7, "8" }, { 255, "256" }, { 300, "256" }, { -1, "256" }, { 128.9f, "128" },
    };
    w.Within([&]( )
    {
        for (const auto &r : aRates)
        {
            EXPECT_EQ(I("microphone.setRate", { N(r.f) }), "");
            // setRate returns no value, so its effect is read from the device itself.
            EXPECT_EQ(w.oSound.GetAudioCaptureFrequency(), r.iRate) << r.f;
        }
        for (const auto &r : aWidths)
        {
            I("microphone.setSpectrumWidth", { N(r.f) });
            EXPECT_EQ(I("microphone.getSpectrumWidth", { }), r.pWidth) << r.f;
        }
    });
}

TEST_F(AIScriptAPI_MicrophoneNativeTest, DiffusionListOfTheDefaultUser)
{
    GamePlayer *u = w.pUser;
    w.Within([&]( )
    {
        EXPECT_EQ(I("microphone.getDiffusionListUserIDAt", { N(0) }), "nil");
        // Adding 5 a second time still reports true but stores nothing: with the -1 entry the
        // count below is 2, not 3.
        EXPECT_EQ(I("microphone.addUserToDiffusionList", { N(5) }), "true");
        EXPECT_EQ(I("microphone.addUserToDiffusionList", { N(5) }), "true");
        EXPECT_EQ(I("microphone.addUserToDiffusionList", { N(-1) }), "true");
        EXPECT_EQ(I("microphone.getDiffusionListUserCount", { }), "2");
        EXPECT_EQ(I("microphone.isUserInDiffusionList", { N(5) }), "true");
        EXPECT_EQ(I("microphone.isUserInDiffusionList", { N(6) }), "false");
        EXPECT_EQ(I("microphone.getDiffusionListUserIDAt", { N(0) }), "5");
        // The -1 was stored as the unsigned value 4294967295. Results are floats, whose nearest
        // value is 4294967296, printed with nine digits as 4.2949673e+09.
        EXPECT_EQ(I("microphone.getDiffusionListUserIDAt", { N(1) }), "4.2949673e+09");
        EXPECT_EQ(I("microphone.getDiffusionListUserIDAt", { N(2) }), "nil");       // the count
        EXPECT_EQ(I("microphone.getDiffusionListUserIDAt", { N(-1) }), "nil");
        // The flag is cleared so that the next two checks show which removal sets it: taking out
        // the absent 4 leaves it alone, taking out 5 raises it.
        u->SetSoundDiffusionListModified(false);
        I("microphone.removeUserFromDiffusionList", { N(4) });
        EXPECT_FALSE(u->HasSoundDiffusionListBeenModified());
        I("microphone.removeUserFromDiffusionList", { N(5) });
        EXPECT_TRUE(u->HasSoundDiffusionListBeenModified());
        // The -1 entry is still in the list here, so this call has something to remove.
        I("microphone.emptyDiffusionList", { });
        EXPECT_EQ(I("microphone.getDiffusionListUserCount", { }), "0");
    });
    // The world's other user must not be touched by calls that act on the default one.
    EXPECT_EQ(w.pSecondUser->GetSoundDiffusionListUserCount(), 0u);
}

TEST_F(AIScriptAPI_MicrophoneNativeTest, CaptureRecordingAndSpectrumSwitches)
{
    // The table lives outside the lambda, so the handle made from its address stays valid for
    // every call in it.
    AIVariable::TableType oTable;
    AIVariable::TableType *t = &oTable;
    w.Within([&]( )
    {
        const VLMX::AIVariable h = w.MakeHandle(AIStack::kHandleTable, t);
        EXPECT_EQ(I("microphone.getSpectrumLevels", { h }), "false");                // analyser off
        EXPECT_EQ(I("microphone.enable", { B(true) }), "true");
        EXPECT_TRUE(w.oAudio.bCapturing);
        // Capture is on, but no block has been handed over yet, hence a level of zero.
        EXPECT_EQ(I("microphone.getActivityLevel", { }), "0");
        EXPECT_EQ(I("microphone.enableSpectrumAnalyzer", { B(true) }), "true");
        // The width decides how many levels one call appends: with 4 the empty table grows to four
        // items, even though nothing was captured.
        I("microphone.setSpectrumWidth", { N(4) });
        EXPECT_EQ(I("microphone.getSpectrumLevels", { h }), "true");
        EXPECT_EQ(t->GetCount(), 4u);
        // A valid handle of the wrong kind is refused just like the plain string below, although
        // the analyser is on.
        EXPECT_EQ(I("microphone.getSpectrumLevels", { w.MakeHandle(AIStack::kHandleObject, w.pObject) }), "false");
        EXPECT_EQ(I("microphone.getSpectrumLevels", { T("t") }), "false");
        EXPECT_EQ(I("microphone.enableSpectrumAnalyzer", { B(false) }), "true");
        // With the analyser off again the call fails before it appends, so the count stays at 4.
        EXPECT_EQ(I("microphone.getSpectrumLevels", { h }), "false");
        EXPECT_EQ(t->GetCount(), 4u);
        I("microphone.setRecordingQuality", { N(1.5f) });
        // Nothing is recording yet, so this refusal comes from the name. For "Take1" below it is
        // the reverse: the name is accepted elsewhere, and the running diffusion blocks it.
        EXPECT_EQ(I("microphone.startRecordingAsMusic", { T("../up") }), "false");
        EXPECT_EQ(I("microphone.startDiffusion", { }), "true");
        EXPECT_EQ(I("microphone.startRecordingAsMusic", { T("Take1") }), "false");   // one recording at a time
        EXPECT_TRUE(w.oSound.IsRecordingForStream());
        // Diffusion is a recording for a stream, so stopping it leaves the device with no
        // recording at all.
        I("microphone.stopDiffusion", { });
        EXPECT_FALSE(w.oSound.IsRecording());
        EXPECT_EQ(I("microphone.enable", { B(false) }), "true");
        EXPECT_FALSE(w.oAudio.bCapturing);
    });
}

} // namespace
