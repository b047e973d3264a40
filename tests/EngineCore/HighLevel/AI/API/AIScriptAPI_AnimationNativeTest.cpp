// Package "animation" through its native callbacks: a sequence of calls made through the Lua
// binding on one animated object and through the native binding on another gives the same
// results at every step, and both controllers end equal. The bank holds three clips:
//   0 "Idle": frames 0 to 20, channels "hip" (translation) and "spine" (rotation, scale)
//   1 "Walk": frames 5 to 40, channel "root" (translation, rotation)
//   3 (no name): frames 2 to 8, channel "tail" (scale)
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "support/AnimBankBuilder.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

// One argument of a row: "true", "false", "nil", 'text' or a number, as Lua reads it
VLMX::AIVariable Value( const std::string &s )
{
    // A default-constructed variable stands for nil: the "nil" branch below leaves it untouched,
    // and DefaultsWithoutAController passes one as a handle.
    VLMX::AIVariable v;
    // The branches go from exact words to quoted text, and whatever is left is read as a number,
    // so a misspelt word reaches strtof and quietly becomes 0. Text loses its two quotes: "'hip'"
    // has five characters, and substr(1, 3) keeps hip. SetStringValue gets a pointer into a static
    // list because list elements do not move when more are added, so the pointer stays valid after
    // the row's argument vector is gone.
    if (s == "true" || s == "false") v.SetBooleanValue(s == "true");
    else if (s == "nil") { }
    else if (s[0] == '\'') { static std::list<std::string> aKept; aKept.push_back(s.substr(1, s.size() - 2)); v.SetStringValue(aKept.back().c_str()); }
    else v.SetNumberValue(std::strtof(s.c_str(), nullptr));
    return v;
}

// The arguments leave out the object, which both passes put in front. The expected text keeps two
// cases apart: "" means the call returned nothing, while "\"\"" means it returned one empty
// string.
struct Row { const char *pFunction; std::vector<std::string> aArgs; const char *pExpected; };

// Rows run from top to bottom on the same object, so a getter often reads what an earlier row
// left, and moving or inserting a row can change later results. Layer 0 gets clip 1 first because
// a change of clip also resets the key frame range and cursor that later rows set. Numbers are cut
// to the width of their target: layer 264 is 8 and mode 258 is 2, while clip -1 is kept in 32 bits
// and reads back as 4294967295, printed as 4.2949673e+09.
const Row aRows[] = {
    // Layers: bytes (256 is 0, 264 is 8); 8 and above ignored by setters, defaults from getters
    { "setCurrentClip",             { "0", "1" },           "" },
    { "getCurrentClip",             { "256" },              "1" },
    { "setCurrentClip",             { "264", "0" },         "" },
    { "getCurrentClip",             { "8" },                "0" },
    { "setCurrentClip",             { "-1", "3" },          "" },
    { "getCurrentClip",             { "0" },                "1" },
    { "setCurrentClip",             { "7", "-1" },          "" },
    { "getCurrentClip",             { "7" },                "4.2949673e+09" },
    { "setPlaybackLevel",           { "0", "1.5" },         "" },
    { "getPlaybackLevel",           { "0" },                "1" },
    { "setPlaybackLevel",           { "1", "-2" },          "" },
    { "getPlaybackLevel",           { "1" },                "0" },
    { "setPlaybackSpeed",           { "0", "2.5" },         "" },
    { "getPlaybackSpeed",           { "0" },                "2.5" },
    { "setPlaybackKeyFrameBegin",   { "0", "8" },           "" },
    { "setPlaybackKeyFrameEnd",     { "0", "30" },          "" },
    { "getPlaybackKeyFrameBegin",   { "0" },                "8" },
    { "getPlaybackKeyFrameEnd",     { "0" },                "30" },
    { "setPlaybackMode",            { "0", "258" },         "" },
    { "getPlaybackMode",            { "0" },                "2" },
    { "setPlaybackBlendMode",       { "0", "1" },           "" },
    { "getPlaybackBlendMode",       { "0" },                "1" },
    { "setPlaybackCursor",          { "0", "12.5" },        "" },
    { "getPlaybackCursor",          { "0" },                "12.5" },
    { "setPlaybackCursor",          { "8", "3" },           "" },
    { "getPlaybackCursor",          { "8" },                "0" },
    { "matchPlaybackCursor",        { "1", "0" },           "" },
    { "matchPlaybackCursor",        { "8", "0" },           "" },
    { "setSkeletonScale",           { "0", "2" },           "" },
    { "getSkeletonScale",           { "0" },                "2" },
    { "getSkeletonScale",           { "8" },                "1" },
    { "setPlaybackIgnoreNotAnimatedChannels", { "0", "true" }, "" },
    { "getPlaybackIgnoreNotAnimatedChannels", { "0" },      "true" },
    { "setPlaybackIgnoreIfCursorOutOfRange",  { "2", "true" }, "" },
    { "getPlaybackIgnoreIfCursorOutOfRange",  { "2" },      "true" },
    { "getPlaybackIgnoreIfCursorOutOfRange",  { "10" },     "false" },
    // Object channel and its tracks
    { "setObjectChannel",           { "'hip'" },            "" },
    { "setObjectChannelUseTrack",   { "2", "false" },       "" },
    { "getObjectChannelUseTrack",   { "2" },                "false" },
    { "getObjectChannelUseTrack",   { "1" },                "true" },
    { "setObjectChannelUseTrackIncrementalUpdates", { "1", "true" }, "" },
    { "getObjectChannelUseTrackIncrementalUpdates", { "1" }, "true" },
    { "setObjectChannelUseTrackFullPlaybackLevels", { "257", "true" }, "" },
    { "getObjectChannelUseTrackFullPlaybackLevels", { "1" }, "true" },
    { "getObjectChannelUseTrackFullPlaybackLevels", { "2" }, "false" },
    { "setPlaybackIgnoreJointsScaleTracks", { "true" },     "" },
    { "getPlaybackIgnoreJointsScaleTracks", { },            "true" },
    { "enablePlayback",             { "false" },            "" },
    // Clips of the bank by byte key; channels past the count give "" and false
    { "getClipKeyFrameRangeMin",    { "1" },                "5" },
    { "getClipKeyFrameRangeMax",    { "257" },              "40" },
    { "getClipKeyFrameRangeMax",    { "2" },                "0" },
    { "getClipChannelCount",        { "0" },                "2" },
    { "getClipChannelName",         { "3", "0" },           "\"tail\"" },
    { "getClipChannelName",         { "3", "1" },           "\"\"" },
    { "getClipChannelHasTrack",     { "0", "1", "3" },      "true" },
    { "getClipChannelHasTrack",     { "0", "1", "1" },      "false" },
    { "getClipChannelHasTrack",     { "0", "2", "3" },      "false" },
    { "getClipName",                { "1" },                "\"Walk\"" },
    { "getClipName",                { "3" },                "\"\"" },
    { "setObjectChannel",           { "nil" },              "" },
};

// Holds three objects with fixed roles: index 0 is driven from Lua, index 1 through the native
// callbacks, and index 2 stays without a controller. Both controllers share one bank, so a
// difference between them can't come from the clip data.
class AIScriptAPI_AnimationNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        o.Attach(w);
        typedef VelmoTest::AnimBankBuilder B;
        AnimClip *c = oBank.NamedClip(0, "Idle");
        B::Translation(c, "hip", { { 0, Vector3(0.0f, 0.0f, 0.0f) }, { 20, Vector3(1.0f, 0.0f, 0.0f) } });
        B::Rotation(c, "spine", { { 0, Quaternion(0.0f, 0.0f, 0.0f, 1.0f) } });
        // The same channel name is used again, so this track joins the rotation in "spine" instead
        // of adding a channel; the table expects a channel count of 2 for this clip and a scale
        // track at channel index 1.
        B::Scale(c, "spine", { { 0, Vector3(1.0f, 1.0f, 1.0f) } });
        B::Finish(c);
        c = oBank.NamedClip(1, "Walk");
        B::Translation(c, "root", { { 5, Vector3(0.0f, 0.0f, 0.0f) }, { 40, Vector3(0.0f, 0.0f, 4.0f) } });
        B::Rotation(c, "root", { { 5, Quaternion(0.0f, 0.0f, 0.0f, 1.0f) } });
        B::Finish(c);
        // Key 2 is skipped on purpose of the table, which asks for clip 2 and expects a key frame
        // maximum of 0.
        c = oBank.Clip(3);
        B::Scale(c, "tail", { { 2, Vector3(1.0f, 1.0f, 1.0f) }, { 8, Vector3(2.0f, 2.0f, 2.0f) } });
        B::Finish(c);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use At(0) to
        // At(2) without checking them again. TearDown still runs in that case.
        for (int i = 0; i < 3; ++i) ASSERT_NE(o.Make(Object::kTypeDummy), nullptr);
        // Stops at 2 so that the last object keeps no controller.
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(o.At(i)->CreateAnimController());
            o.At(i)->GetAnimController()->SetAnimBank(oBank.Bank());
        }
    }
    void TearDown( ) override   { o.Detach(); }

    NativeCallHarness       w;
    VelmoTest::ScriptObjects o;
    VelmoTest::AnimBankBuilder oBank;
};

// The Lua pass is checked against the table, and the native pass against what Lua really returned.
// A wrong result shared by both bindings is therefore reported once, by the first loop, while a
// failure in the second loop means that the bindings differ.
TEST_F(AIScriptAPI_AnimationNativeTest, EachCallGivesWhatItsLuaTwinGives)
{
    std::vector<std::string> aLua;
    for (const Row &r : aRows)
    {
        // The first row becomes "return animation.setCurrentClip(__obj(1), 0, 1)". Lua counts the
        // objects from 1 and At() from 0, so __obj(1) is the object at index 0.
        std::string s = std::string("return animation.") + r.pFunction + "(__obj(1)";
        for (const std::string &a : r.aArgs) s += ", " + a;
        aLua.push_back(w.Call(s + ")"));
        // A non-fatal check lets the loop go on after a mismatch, so aLua ends with one entry per
        // row and can be indexed by k below.
        EXPECT_EQ(aLua.back(), r.pExpected) << s;
    }
    w.Within([&]( )
    {
        for (size_t k = 0; k < std::size(aRows); ++k)
        {
            const Row &r = aRows[k];
            // The handle comes first, in the place where the Lua call has __obj(1); At(1) keeps
            // this pass away from the object that Lua has already changed.
            std::vector<VLMX::AIVariable> a = { w.MakeHandle(AIStack::kHandleObject, o.At(1)) };
            for (const std::string &s : r.aArgs) a.push_back(Value(s));
            EXPECT_EQ(w.Invoke((std::string("animation.") + r.pFunction).c_str(), a), aLua[k]) << r.pFunction;
        }
    });
    // The rows read back only some layers. Comparing all eight also catches a setter that wrote to
    // a layer no getter row looks at.
    const AnimController &x = *o.At(0)->GetAnimController(), &y = *o.At(1)->GetAnimController();
    for (uint8_t i = 0; i < 8; ++i)
    {
        // The cast makes the message show a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(x.GetCurrentClip(i), y.GetCurrentClip(i)) << int(i);
        EXPECT_EQ(x.GetPlaybackCursor(i), y.GetPlaybackCursor(i)) << int(i);
        EXPECT_EQ(x.GetPlaybackLevel(i), y.GetPlaybackLevel(i)) << int(i);
    }
    // Equality alone would also hold if matchPlaybackCursor did nothing in either binding, so one
    // absolute value is checked. The later match with layer 8 must leave it alone.
    EXPECT_EQ(x.GetPlaybackCursor(1), 12.5f);                       // matched to layer 0
}

// Bad handles and objects without a controller: nothing set, the defaults read
TEST_F(AIScriptAPI_AnimationNativeTest, DefaultsWithoutAController)
{
    w.Within([&]( )
    {
        // Three ways to have no controller: no handle at all, an object that lacks one, and a
        // handle of another kind.
        for (const VLMX::AIVariable &h : { VLMX::AIVariable(), w.MakeHandle(AIStack::kHandleObject, o.At(2)), w.MakeHandle(AIStack::kHandleScene, w.pScene) })
        {
            // Clip 1 is set before the read so that the 0 on the next line proves that nothing was
            // stored.
            EXPECT_EQ(w.Invoke("animation.setCurrentClip", std::vector<VLMX::AIVariable>{ h, Value("0"), Value("1") }), "");
            EXPECT_EQ(w.Invoke("animation.getCurrentClip", std::vector<VLMX::AIVariable>{ h, Value("0") }), "0");
            // The fallback scale is 1, unlike the 0 of the other numeric getter here.
            EXPECT_EQ(w.Invoke("animation.getSkeletonScale", std::vector<VLMX::AIVariable>{ h, Value("0") }), "1");
            EXPECT_EQ(w.Invoke("animation.getClipName", std::vector<VLMX::AIVariable>{ h, Value("1") }), "\"\"");
            // With a controller this track reads true in the table above, so false can only be the
            // fallback.
            EXPECT_EQ(w.Invoke("animation.getObjectChannelUseTrack", std::vector<VLMX::AIVariable>{ h, Value("1") }), "false");
            EXPECT_EQ(w.Invoke("animation.getPlaybackIgnoreJointsScaleTracks", std::vector<VLMX::AIVariable>{ h }), "false");
        }
    });
    // The setter must not have created a controller as a side effect.
    EXPECT_FALSE(o.At(2)->HasAnimController());
}

} // namespace
