// Package "microphone" through the Lua harness on the world's recording audio back-end, set up with
// capture support: captured blocks are queued here and handed to the device by a sound frame; the
// host cache is a fake one. The diffusion list is the default user's (user 0).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/FFTransform.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/FakeHostCache.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Nine significant digits identify a float exactly, and the harness prints numbers the same way,
// so a value read in C++ can be compared with a script's result as text.
std::string Num( float f ) { char a[32]; snprintf(a, sizeof(a), "%.9g", double(f)); return a; }

class MicrophoneCaseTest : public ScriptCaseTest
{
protected:
    // The device is restarted for the capture support to take effect, as it is read when Init
    // runs. The fake cache is in place before any script can start a recording, so finished files
    // end up in pCache->aFiles.
    void Prepare( VelmoTest::ScriptWorld &o ) override
    {
        o.oSound.Shutdown();
        SNDDevice::Caps oCaps;
        oCaps.bCaptureSupported = true;
        o.oAudio.oInitCaps = oCaps;
        o.oAudio.bCaptureResult = true;
        ASSERT_TRUE(o.oSound.Init());
        pCache = std::make_unique<VelmoTest::FakeHostCache>();
    }
    // The recording is stopped before pCache goes, since stopping is what completes a file in the
    // cache. The magnitudes hook is static and would carry over into later tests if it were not
    // set back to null.
    void Finish( VelmoTest::ScriptWorld &o ) override
    {
        o.oSound.StopRecording();
        o.oSound.EnableAudioCaptureSpectrumAnalyzer(false);
        SNDDevice::SetSpectrumMagnitudesForTests(nullptr);
        pCache.reset();
    }
    // One call makes one block: the samples are queued at the back-end and the Update that follows
    // hands them to the device. Without that frame, the activity and spectrum queries would not
    // see them.
    void Capture( const std::vector<int16_t> &a )
    {
        w->oAudio.QueueCapturedSamples(a);
        w->oSound.Update(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    }

    // Lives from Prepare to Finish, so each test starts with an empty cache.
    std::unique_ptr<VelmoTest::FakeHostCache> pCache;
};

// Rates, widths and the diffusion list, each a row
const ScriptCase aCases[] = {
    { "RateSteps", "", 0,
      "local M, r = microphone, { } for _, n in ipairs({ 48000, 44100, 44099, 22050, 16000, 11025, 8000, 7999, 0, -1 }) do "
      "M.setRate(n) r[#r + 1] = __rate() end return unpack(r)",
      "44100, 44100, 22050, 22050, 11025, 11025, 8000, 5000, 5000, 44100", "" },
    { "SpectrumWidthRounding", "", 0,
      "local M, r = microphone, { } for _, n in ipairs({ 100, 96, 1, 0, 1000, -1, 3, 6, 7, 12, 2, 255, 256, 257, 128.9, 2^31, 2^33 + 3, 0/0 }) do "
      "M.setSpectrumWidth(n) r[#r + 1] = M.getSpectrumWidth() end return unpack(r)",
      "128, 64, 1, 2, 256, 256, 2, 4, 8, 8, 2, 256, 256, 256, 128, 256, 2, 2", "" },
    { "DiffusionList", "", 0,
      "local M = microphone local a = M.addUserToDiffusionList(5) local b = M.addUserToDiffusionList(5) "
      "local c = M.addUserToDiffusionList(-1) local n = M.getDiffusionListUserCount() "
      "return a, b, c, n, M.isUserInDiffusionList(5), M.isUserInDiffusionList(6), M.getDiffusionListUserIDAt(0), "
      "M.getDiffusionListUserIDAt(1), M.getDiffusionListUserIDAt(2), M.getDiffusionListUserIDAt(-1), M.getDiffusionListUserIDAt({})",
      "true, true, true, 2, true, false, 5, 4.2949673e+09, nil, nil, 5", "" },
    { "NeutralWithoutCaptureWork", "", 0,
      "local M = microphone return M.getActivityLevel(), M.getSpectrumLevels(__handle(8)), M.getSpectrumWidth(), "
      "M.getDiffusionListUserIDAt(0), M.getDiffusionListUserCount(), M.isUserInDiffusionList(0)",
      "0, false, 256, nil, 0, false", "" },
    { "HostileArgumentsAreQuiet", "", 0,
      "local M = microphone M.setRate({}) M.setRecordingQuality('x') M.addUserToDiffusionList({}) M.removeUserFromDiffusionList() "   // both user 0
      "return M.startRecordingAsMusic('a/b'), M.startRecordingAsMusic('..'), M.getSpectrumLevels({}), M.getSpectrumLevels('t'), "
      "M.enable(), M.getDiffusionListUserCount()",
      "false, false, false, false, true, 0", nullptr },
};

// A plain Lua C function has no access to the fixture, so it reaches the device through the
// kernel. The returned 1 tells Lua how many results were pushed.
int Rate( lua_State *L )
{
    lua_pushnumber(L, lua_Number(Kernel::GetInstance()->pSNDDevice->GetAudioCaptureFrequency()));
    return 1;
}

// Kept apart from the base fixture because the rows, unlike the tests below, need __rate in the
// script's globals.
class MicrophoneRowsTest : public MicrophoneCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &o ) override
    {
        // The base goes first: it restarts the device that __rate will query.
        MicrophoneCaseTest::Prepare(o);
        lua_register(o.L(), "__rate", Rate);
    }
};

// Some rows pin down conversions. 2^33 + 3 gives width 2, not 256, so large numbers are not
// clamped before they become 32 bits wide, and 0/0 behaves like 0. A table passed as an index or
// user id reads as 0, which is why getDiffusionListUserIDAt({}) returns the first entry, 5.
VELMO_SCRIPT_CASES(MicrophoneRowsTest, Microphone, aCases)

TEST_F(MicrophoneCaseTest, ActivityLevelIsThePeakOfTheLastBlock)
{
    EXPECT_EQ(w->Call("return microphone.enable(true)"), "true");
    EXPECT_TRUE(w->oAudio.bCapturing);
    // The peak is taken by magnitude, so the negative sample decides: 16384 / 32768 = 0.5.
    Capture({ 100, -16384, 200 });
    EXPECT_EQ(w->Call("return microphone.getActivityLevel()"), "0.5");
    // The new block replaces the old peak: 8192 / 32768 = 0.25, although the earlier block was
    // louder.
    Capture({ 8192 });
    EXPECT_EQ(w->Call("return microphone.getActivityLevel()"), "0.25");
    EXPECT_EQ(w->Call("return microphone.enable(false)"), "true");
    EXPECT_FALSE(w->oAudio.bCapturing);
}

// Levels are appended after the table's own items, as many as the width, twice for two calls
TEST_F(MicrophoneCaseTest, SpectrumLevelsAppendedToTheTable)
{
    // Replaces the transform's result with three fixed steps, so the levels do not depend on the
    // captured signal. The array is static because its address is used after the lambda has
    // returned.
    SNDDevice::SetSpectrumMagnitudesForTests([]( FFTransform & ) -> const float * {
        static float a[1024];
        for (uint32_t i = 0; i < 1024; ++i) a[i] = float(i < 128 ? 51 : i < 256 ? 102 : 255);
        return a;
    });
    // Lua evaluates the calls from left to right, so the levels are asked for while the analyser
    // is still off and the first result is false.
    EXPECT_EQ(w->Call("return microphone.getSpectrumLevels(__handle(8)), microphone.enableSpectrumAnalyzer(true)"), "false, true");
    // 3 rounds down to 2, so each call below adds two levels.
    EXPECT_EQ(w->Call("microphone.setSpectrumWidth(3) return microphone.getSpectrumWidth()"), "2");
    // Queued after the analyser was switched on, so that this frame produces levels.
    Capture(std::vector<int16_t>(1024, 1000));
    // No sound frame runs between this reading and the script's calls, so both see the same
    // levels.
    const std::string l0 = Num(w->oSound.GetAudioCaptureSpectrumLevelAt(0)), l1 = Num(w->oSound.GetAudioCaptureSpectrumLevelAt(1));
    // One old item plus twice two levels makes 5. The first call's pair sits at 1 and 2, the
    // second's at 3 and 4, and "old" keeps index 0, so nothing is overwritten or cleared.
    EXPECT_EQ(w->Call("local t = Harness.t() table.empty(t) table.add(t, 'old') "
                      "local a, b = microphone.getSpectrumLevels(t), microphone.getSpectrumLevels(t) "
                      "return a, b, table.getSize(t), table.getAt(t, 0), table.getAt(t, 1), table.getAt(t, 2), table.getAt(t, 3), table.getAt(t, 4)"),
              "true, true, 5, \"old\", " + l0 + ", " + l1 + ", " + l0 + ", " + l1);
    // Without this check the comparison above would also pass if both sides read nothing but
    // zeros.
    EXPECT_GT(w->oSound.GetAudioCaptureSpectrumLevelAt(0), 0.0f);
    // Handles of other kinds are no table
    EXPECT_EQ(w->Call("return microphone.getSpectrumLevels(__handle(11)), microphone.getSpectrumLevels(__handle(3))"), "false, false");
    // Harness.t() returns the table filled above, still with 5 items: a refused call adds none.
    EXPECT_EQ(w->Call("local t = Harness.t() return microphone.enableSpectrumAnalyzer(false), microphone.getSpectrumLevels(t), table.getSize(t)"),
              "true, false, 5");
}

// Recording names from scripts: the device refuses those that are not plain file names
TEST_F(MicrophoneCaseTest, RecordingNamesAndOneRecordingAtATime)
{
    // pName is Lua source, not the name itself, so a row can hold an expression such as
    // string.rep. Escapes are read twice: 'a\\\\b' in C++ is 'a\\b' in Lua, which names a, one
    // backslash and b.
    struct Row { const char *pName; const char *pResult; };
    const Row aRows[] = {
        { "'/etc/passwd'", "false" }, { "'../up'", "false" }, { "'a/../b'", "false" }, { "'sub/name'", "false" },
        { "'C:name'", "false" }, { "'a\\\\b'", "false" }, { "'bad\\nname'", "false" }, { "string.rep('n', 300)", "false" },
        { "'Take1'", "true" },
    };
    // The accepted name stands last on purpose of order: once "Take1" is recording, any further
    // row would be refused for that reason and prove nothing about its name.
    for (const Row &r : aRows) EXPECT_EQ(w->Call(std::string("return microphone.startRecordingAsMusic(") + r.pName + ")"), r.pResult) << r.pName;
    // "Take2" is a plain name, so both refusals come from the recording already in progress.
    EXPECT_EQ(w->Call("return microphone.startRecordingAsMusic('Take2'), microphone.startDiffusion()"), "false, false");

    // Capture is enabled after the recording has begun; the blocks that follow still go into it.
    EXPECT_EQ(w->Call("microphone.setRecordingQuality(0.5) return microphone.enable(true)"), "true");
    std::vector<int16_t> a(4000);
    // A sawtooth that repeats every 40 samples, from -8000 up to 39 * 400 - 8000 = 7600, which
    // fits in 16 bits.
    for (size_t i = 0; i < a.size(); ++i) a[i] = int16_t((i % 40) * 400 - 8000);
    Capture(a);
    Capture(a);
    EXPECT_EQ(w->Call("microphone.stopRecording()"), "");
    // Exactly one file shows that neither the refused names nor "Take2" left anything behind. The
    // assertion also protects the begin() calls below from an empty map.
    ASSERT_EQ(pCache->aFiles.size(), 1u) << pCache->TakeCalls();
    // The script gave no extension; ".mus" is added on the way to the cache.
    EXPECT_EQ(pCache->aFiles.begin()->first, "Take1.mus");
    // Every Ogg page starts with the four bytes "OggS", so the content is an Ogg stream and not
    // raw samples.
    EXPECT_EQ(pCache->aFiles.begin()->second.substr(0, 4), "OggS");

    // Diffusion: a stream recording, which refuses a second one until stopped
    EXPECT_EQ(w->Call("return microphone.startDiffusion(), microphone.startDiffusion(), microphone.startRecordingAsMusic('Take3')"),
              "true, false, false");
    EXPECT_TRUE(w->oSound.IsRecordingForStream());
    // The name refused a moment ago is accepted now, so stopping the diffusion released the one
    // recording slot.
    EXPECT_EQ(w->Call("microphone.stopDiffusion() return microphone.startRecordingAsMusic('Take3')"), "true");
    // stopDiffusion also ends the music recording "Take3", otherwise the new diffusion would be
    // refused.
    EXPECT_EQ(w->Call("microphone.stopDiffusion() return microphone.startDiffusion()"), "true");
    // The reverse holds too: stopRecording ends a diffusion.
    EXPECT_EQ(w->Call("microphone.stopRecording()"), "");
    EXPECT_FALSE(w->oSound.IsRecording());
}

TEST_F(MicrophoneCaseTest, DiffusionListOfTheDefaultUserAndItsModifiedFlag)
{
    GamePlayer *u = w->pUser;
    // Cleared before each step, so that a raised flag can come only from the calls that follow.
    u->SetSoundDiffusionListModified(false);
    EXPECT_EQ(w->Call("return microphone.addUserToDiffusionList(3)"), "true");
    EXPECT_TRUE(u->HasSoundDiffusionListBeenModified());
    u->SetSoundDiffusionListModified(false);
    // Neither call changes the list: 4 is not in it and 3 already is. The add still returns true,
    // so its result does not tell whether an entry was made.
    EXPECT_EQ(w->Call("microphone.removeUserFromDiffusionList(4) return microphone.addUserToDiffusionList(3)"), "true");
    EXPECT_FALSE(u->HasSoundDiffusionListBeenModified());            // nothing changed
    EXPECT_EQ(w->Call("microphone.removeUserFromDiffusionList(3) return microphone.getDiffusionListUserCount()"), "0");
    EXPECT_TRUE(u->HasSoundDiffusionListBeenModified());
    u->SetSoundDiffusionListModified(false);
    EXPECT_EQ(w->Call("microphone.emptyDiffusionList()"), "");
    EXPECT_FALSE(u->HasSoundDiffusionListBeenModified());            // already empty
    // Two entries are added first, so here emptying has real work, and the flag, clear until now,
    // ends up set.
    EXPECT_EQ(w->Call("microphone.addUserToDiffusionList(1) microphone.addUserToDiffusionList(2) microphone.emptyDiffusionList() "
                      "return microphone.getDiffusionListUserCount()"), "0");
    EXPECT_TRUE(u->HasSoundDiffusionListBeenModified());
    EXPECT_EQ(w->pSecondUser->GetSoundDiffusionListUserCount(), 0u);
}

// Calls the rounding function directly, so values reach it as 32-bit integers without any
// conversion from a script number.
TEST(MicrophonePackage, SpectrumWidthRoundingAtItsEdges)
{
    // The pairs sit on both sides of each midpoint: 24 is halfway between 16 and 32 and gives 16,
    // while 25 gives 32; likewise 192 gives 128 and 193 gives 256. For 0x80000001 the next power
    // of two no longer fits in 32 bits, yet the result must still be 256.
    const struct { uint32_t n, iWidth; } aRows[] = {
        { 0, 2 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 5, 4 }, { 6, 4 }, { 7, 8 }, { 24, 16 }, { 25, 32 }, { 191, 128 }, { 192, 128 },
        { 193, 256 }, { 255, 256 }, { 256, 256 }, { 0x80000001u, 256 }, { 0xFFFFFFFFu, 256 },
    };
    for (const auto &r : aRows) EXPECT_EQ(AIScriptAPI_Microphone::RoundSpectrumWidth(r.n), r.iWidth) << r.n;
}

} // namespace
