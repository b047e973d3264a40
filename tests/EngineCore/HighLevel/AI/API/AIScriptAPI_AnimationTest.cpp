// Package "animation" through the Lua harness: records, the eight blend layers and the layer
// numbers that fall outside them, clips and cursors, the object channel and the clips of the bank.
// __animated() makes an object whose controller uses a bank of three clips:
//   0 "Idle": frames 0 to 20, channels "hip" (translation) and "spine" (rotation, scale)
//   1 "Walk": frames 5 to 40, channel "root" (translation, rotation)
//   3 (no name): frames 2 to 8, channel "tail" (scale)
// __bare() makes an object whose controller has no bank; __channel(h) gives the controller's
// object channel name and whether it has an identifier; __run(h, t) runs its controller's frame.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConstant.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIFunction.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "support/AnimBankBuilder.h"
#include "support/ObjectScriptCase.h"

#include <lua.hpp>

#include <cstring>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// Gives each script case a bank and four extra Lua globals. The callbacks behind those globals are
// static and find the running fixture through pCurrent, so they work only between Prepare and
// Finish.
class AnimationCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // The base prepares the world first; the bank and the globals are then added to it before a
    // script can call them.
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Prepare(w);
        // A lua_CFunction is a plain function pointer and carries no object, so the fixture is
        // left here for the callbacks. One pointer is enough as long as one fixture is prepared at
        // a time.
        pCurrent = this;
        pBank = std::make_unique<VelmoTest::AnimBankBuilder>();
        typedef VelmoTest::AnimBankBuilder B;
        AnimClip *c = pBank->NamedClip(0, "Idle");
        // The first and last keys give the range that scripts read back, here 0 to 20. "spine" has
        // a single key at 0 in each track and does not widen it.
        B::Translation(c, "hip", { { 0, Vector3(0.0f, 0.0f, 0.0f) }, { 20, Vector3(1.0f, 0.0f, 0.0f) } });
        B::Rotation(c, "spine", { { 0, Quaternion(0.0f, 0.0f, 0.0f, 1.0f) } });
        // Adds a second track to "spine" and no new channel, so the clip has two. The ClipChannels
        // case looks up which index "spine" got and accepts either order.
        B::Scale(c, "spine", { { 0, Vector3(1.0f, 1.0f, 1.0f) } });
        B::Finish(c);
        c = pBank->NamedClip(1, "Walk");
        // Starting at 5 and not at 0 lets the ChangeClip case see the cursor move: choosing this
        // clip on layer 1 gives range 5 to 40 and cursor 5. Choosing 1.9 afterwards is clip 1
        // again, so the cursor set to 17 and the end set to 30 both stay. Clip 9 is not in the
        // bank: its number is stored, but the range of the clip before it remains.
        B::Translation(c, "root", { { 5, Vector3(0.0f, 0.0f, 0.0f) }, { 40, Vector3(0.0f, 0.0f, 4.0f) } });
        B::Rotation(c, "root", { { 5, Quaternion(0.0f, 0.0f, 0.0f, 1.0f) } });
        B::Finish(c);
        // Leaves key 2 empty and this clip unnamed, so scripts can tell two empty names apart: key
        // 3 gives "" with range 2 to 8 and one channel, key 2 gives "" with zeros throughout.
        c = pBank->Clip(3);
        B::Scale(c, "tail", { { 2, Vector3(1.0f, 1.0f, 1.0f) }, { 8, Vector3(2.0f, 2.0f, 2.0f) } });
        B::Finish(c);
        // The globals go into the state of this world, so they have to be registered again for
        // each one that is prepared.
        lua_register(w.L(), "__animated", Animated);
        lua_register(w.L(), "__bare", Bare);
        lua_register(w.L(), "__channel", ChannelOf);
        lua_register(w.L(), "__run", RunController);
    }
    // Undoes Prepare in reverse. The base finishes while the bank still exists, because the
    // controllers were given pBank->Bank(), and pCurrent is cleared last.
    void Finish( VelmoTest::ScriptWorld &w ) override
    {
        ObjectScriptCaseTest::Finish(w);
        pBank.reset();
        pCurrent = nullptr;
    }

    // Makes an object with a controller and returns one Lua value in every case: a handle, or nil
    // if the object or its controller could not be made. Without bBank the controller gets no
    // bank, and the clip getters then answer with "" and 0.
    static int Make( lua_State *L, bool bBank )
    {
        Object *p = pCurrent->oObjects.Make(Object::kTypeDummy);
        if (p == nullptr || !p->CreateAnimController()) { lua_pushnil(L); return 1; }
        if (bBank) p->GetAnimController()->SetAnimBank(pCurrent->pBank->Bank());
        // The handle is a number from the stack, widened to pointer size so that it fits a light
        // userdata. It is not an address and must not be dereferenced; ControllerAt turns it back
        // into a number.
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(pCurrent->w->pStack->CreateTemporaryHandle(AIStack::kHandleObject, p, false))));
        return 1;
    }
    // Make takes an extra argument and so can't be registered with Lua itself; these two wrappers
    // have the required signature.
    static int Animated( lua_State *L )     { return Make(L, true); }
    static int Bare( lua_State *L )         { return Make(L, false); }
    // Reverses what Make pushed: light userdata to number, number to handle entry, entry to
    // object. The kind of the handle is not checked before the cast, so scripts should pass only
    // object handles to __channel and __run. The result can be null, and both callers test for
    // that.
    static AnimController *ControllerAt( lua_State *L )
    {
        // lua_touserdata gives null for a value that is not userdata, which becomes handle number
        // 0 here; the next line copes with a lookup that finds nothing.
        const AIStack::Handle *e = pCurrent->w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))));
        const Object *p = e ? static_cast<const Object *>(e->pPointer) : nullptr;
        return p ? p->GetAnimController() : nullptr;
    }
    // One frame of the controller of that many seconds
    static int RunController( lua_State *L )
    {
        // In EnablePlaybackStopsTheCursors the speed is 32 frames a second, so half a second moves
        // the cursor from 0 to 16. The object with playback disabled stays at 0, and once enabled
        // again it reaches 8 after a quarter of a second.
        if (AnimController *c = ControllerAt(L)) c->RunOneFrame(float(lua_tonumber(L, 2)), nullptr, false);
        return 0;
    }
    // Returns two values, the name and whether the identifier is set, so that a script can see
    // that removing the channel clears both. Without a controller it returns none.
    static int ChannelOf( lua_State *L )
    {
        const AnimController *c = ControllerAt(L);
        if (c == nullptr) return 0;
        // A null buffer is replaced by "" because Lua would push null as nil. The ObjectChannel
        // case collects these results with ipairs, which stops at the first nil, and would lose
        // the flag behind it.
        lua_pushstring(L, c->GetObjectChannelName().GetBuffer() ? c->GetObjectChannelName().GetBuffer() : "");
        lua_pushboolean(L, c->GetObjectChannelID() != 0);
        return 2;
    }

    // Set by Prepare and null again after Finish.
    static AnimationCaseTest *pCurrent;
    std::unique_ptr<VelmoTest::AnimBankBuilder> pBank;
};
AnimationCaseTest *AnimationCaseTest::pCurrent = nullptr;

// Reads the package records directly, so it needs neither a Lua state nor the fixture above.
TEST(AIScriptAPI_AnimationRecordsTest, RecordsAndConstants)
{
    const ScriptAPIPackage &p = AIScriptAPI_Animation::oInstance;
    EXPECT_STREQ(p.GetName(), "animation");
    // Fatal, because the rows below index the records up to 39, the last of the 40.
    ASSERT_EQ(p.GetFunctionCount(), 40u);
    // Transcribed by hand: the first, the hidden alias, a few of each shape, the last
    const struct { uint32_t i; const char *pName, *pParameters, *pResults; } a[] = {
        { 0, "changeClip", "hObject, nBlendLayer, nClipIndex", "" },
        { 1, "setCurrentClip", "hObject, nBlendLayer, nClipIndex", "" },
        { 6, "getPlaybackLevel", "hObject, nBlendLayer", "nLevel" },
        { 17, "matchPlaybackCursor", "hObject, nBlendLayer, nOtherBlendLayer", "" },
        { 29, "getClipChannelCount", "hObject, nClipIndex", "nClipCount" },
        { 31, "getClipChannelHasTrack", "hObject, nClipIndex, nChannelIndex, kTrackType", "bYes" },
        { 39, "enablePlayback", "hObject, bEnable", "" },
    };
    // Only chosen rows are compared, each by its own index, so a function inserted in the middle
    // shifts the later ones and shows up as a wrong name.
    for (const auto &r : a)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(r.i);
        // Adds the function name to any failure in this pass, since the text comparisons would not
        // say which row they belong to.
        SCOPED_TRACE(r.pName);
        EXPECT_STREQ(f.pName, r.pName);
        EXPECT_STREQ(f.pParameterNames, r.pParameters);
        EXPECT_STREQ(f.pResultNames, r.pResults);
    }
    // Counting over the whole package and then checking index 0 proves together that the alias is
    // the only hidden function.
    uint32_t nHidden = 0;
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i) nHidden += p.GetFunctionAt(i)->bHidden ? 1 : 0;
    EXPECT_EQ(nHidden, 1u);
    EXPECT_TRUE(p.GetFunctionAt(0)->bHidden);
    // Both names must share one callback, so that changeClip can't drift away from setCurrentClip;
    // the ChangeClip case uses both names in one script.
    EXPECT_EQ(p.GetFunctionAt(0)->pFunction, p.GetFunctionAt(1)->pFunction);

    // The order is part of the check, since entry i is compared with the constant at index i. The
    // values are small whole numbers, which a float holds exactly, so plain equality is enough.
    const struct { const char *pName; float f; } k[] = {
        { "kPlaybackModeOnce", 0 }, { "kPlaybackModeOnceReversed", 1 }, { "kPlaybackModeLoop", 2 },
        { "kPlaybackModeLoopReversed", 3 }, { "kPlaybackModeLoopMirrored", 4 }, { "kPlaybackBlendModeDefault", 0 },
        { "kPlaybackBlendModeAdditive", 1 }, { "kTrackTypeTranslation", 1 }, { "kTrackTypeRotation", 2 }, { "kTrackTypeScale", 3 },
    };
    // Must stay fatal: the loop reads ten entries from both lists.
    ASSERT_EQ(p.GetConstantCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i)
    {
        const ScriptAPIConstant &c = *p.GetConstantAt(i);
        EXPECT_STREQ(c.pName, k[i].pName);
        EXPECT_EQ(c.uValue.fNumber, k[i].f) << k[i].pName;
        EXPECT_EQ(int(c.bHidden), 0);
    }
}

// S(h) lists every layer getter over layers 0 to 7: a change anywhere shows
#define SNAP "local A = animation " \
    "local G = { 'getCurrentClip', 'getPlaybackSpeed', 'getPlaybackLevel', 'getPlaybackKeyFrameBegin', 'getPlaybackKeyFrameEnd', " \
    "'getPlaybackMode', 'getPlaybackBlendMode', 'getPlaybackCursor', 'getSkeletonScale', 'getPlaybackIgnoreNotAnimatedChannels', " \
    "'getPlaybackIgnoreIfCursorOutOfRange' } " \
    "local function S(h) local s = '' for _, g in ipairs(G) do for l = 0, 7 do s = s .. tostring(A[g](h, l)) .. ',' end end return s end " \
    "local function L(h, l) local s = nil for _, g in ipairs(G) do s = (s and s .. ' ' or '') .. tostring(A[g](h, l)) end return s end "
// Every layer setter with a value that changes a layer's default
#define SETTERS "local SET = { { 'setCurrentClip', 1 }, { 'setPlaybackSpeed', 7 }, { 'setPlaybackLevel', 0.5 }, " \
    "{ 'setPlaybackKeyFrameBegin', 9 }, { 'setPlaybackKeyFrameEnd', 12 }, { 'setPlaybackMode', 4 }, { 'setPlaybackBlendMode', 1 }, " \
    "{ 'setPlaybackCursor', 11 }, { 'setSkeletonScale', 3 }, { 'setPlaybackIgnoreNotAnimatedChannels', false }, " \
    "{ 'setPlaybackIgnoreIfCursorOutOfRange', false } } "

// What L(h, l) returns when no layer is reached, in the order of G: eight zeros, scale 1 and two
// false flags. A real layer differs, with speed 60 and both flags true, so the two can't be
// confused. In SETTERS the order counts as well: the clip comes first because changing it resets
// range and cursor, and the key frames 9 and 12 come before cursor 11, which lies between them.
#define DEFAULTS_ALL "0 0 0 0 0 0 0 0 1 false false"

// Each expected text lists the script's results in order, with strings in quotes, so a boolean
// passed through tostring appears as "true" in quotes. In LayerNumbers the loop writes its index i
// as the speed: 2.7 is layer 2 and gets 1; 256, 2^40 and 0/0 all end at layer 0, which holds 2,
// then 5, then 6; 264 and -1 become 8 and 255, reach nothing and read 0. The final pass over
// layers 0 to 3 therefore gives 6, 60, 1, 60, where 60 is the untouched default.
const ScriptCase aCases[] = {
    // Layer numbers: the low byte of the truncated number; 8 and above reach nothing
    { "LayerNumbers", "", 0,
      SNAP "local a = __animated() local r = {} "
      "for i, l in ipairs({ 2.7, 256, 264, -1, 2^40, 0/0 }) do A.setPlaybackSpeed(a, l, i) r[#r + 1] = A.getPlaybackSpeed(a, l) end "
      "for l = 0, 3 do r[#r + 1] = A.getPlaybackSpeed(a, l) end return unpack(r)",
      "1, 2, 0, 0, 5, 6, 6, 60, 1, 60", "" },
    { "LayersOutsideTheControllerChangeNothing", "", 0,
      SNAP SETTERS "local a = __animated() local s0 = S(a) local r = {} "
      "for _, l in ipairs({ 8, 264, -1, 255, -248 }) do for _, s in ipairs(SET) do A[s[1]](a, l, s[2]) end "
      "A.matchPlaybackCursor(a, l, 0) A.matchPlaybackCursor(a, 0, l) r[#r + 1] = L(a, l) end "
      "r[#r + 1] = tostring(S(a) == s0) return unpack(r)",
      "\"" DEFAULTS_ALL "\", \"" DEFAULTS_ALL "\", \"" DEFAULTS_ALL "\", \"" DEFAULTS_ALL "\", \"" DEFAULTS_ALL "\", \"true\"", "" },
    { "EachSetterReachesItsLayerOnly", "", 0,
      SNAP SETTERS "local a = __animated() A.setCurrentClip(a, 2, 3) local s0 = S(a) "
      "for _, s in ipairs(SET) do A[s[1]](a, 2.9, s[2]) end "
      "local r = L(a, 2) for _, s in ipairs(SET) do A[s[1]](a, 2, s[2]) end return r, L(a, 1) == L(a, 3), L(a, 2) == r",
      "\"1 7 0.5 9 12 4 1 11 3 false false\", true, true", "" },
    { "GettersWithoutAController", "", 0,
      SNAP "local t = {} for _, h in ipairs({ __object(0), __handle(3), __handle(4), 'x', {}, 0/0 }) do t[#t + 1] = L(h, 0) end "
      "local d = __object(0) "
      "return t[1], t[2] == t[1] and t[3] == t[1] and t[4] == t[1] and t[5] == t[1] and t[6] == t[1], "
      "A.getClipName(d, 0), A.getClipChannelName(d, 0, 0), A.getClipChannelCount(d, 0), A.getClipKeyFrameRangeMax(d, 0), "
      "A.getClipChannelHasTrack(d, 0, 0, 1), A.getObjectChannelUseTrack(d, 1), A.getPlaybackIgnoreJointsScaleTracks(d), "
      "A.getObjectChannelUseTrackIncrementalUpdates(), A.getObjectChannelUseTrackFullPlaybackLevels(nil, 1), A.getSkeletonScale()",
      "\"" DEFAULTS_ALL "\", true, \"\", \"\", 0, 0, false, false, false, false, false, 1", "" },
    { "SettersWithoutAControllerDoNothing", "", 0,
      SNAP SETTERS "local d = __object(0) for _, s in ipairs(SET) do A[s[1]](d, 0, s[2]) A[s[1]](__handle(4), 0, s[2]) end "
      "A.setObjectChannel(d, 'hip') A.setObjectChannelUseTrack(d, 1, false) A.enablePlayback(d, false) A.matchPlaybackCursor(d, 0, 1) "
      "A.setPlaybackIgnoreJointsScaleTracks(d, true) A.setObjectChannelUseTrackIncrementalUpdates({}, 1, true) "
      "return L(d, 0), object.hasController(d, object.kControllerTypeAnimation)",
      "\"" DEFAULTS_ALL "\", false", "" },
    // Clips: the bank's range and the cursor at its start; the same clip again changes nothing
    { "ChangeClip", "", 0,
      SNAP "local a = __animated() A.setCurrentClip(a, 1, 1) local r1 = L(a, 1) "
      "A.setPlaybackCursor(a, 1, 17) A.setPlaybackKeyFrameEnd(a, 1, 30) A.setCurrentClip(a, 1, 1.9) local r2 = L(a, 1) "
      "A.changeClip(a, 1, 0) local r3 = L(a, 1) A.setCurrentClip(a, 1, 9) local r4 = L(a, 1) "
      "A.setCurrentClip(a, 3, -1) return r1, r2, r3, r4, A.getCurrentClip(a, 3)",
      "\"1 60 0 5 40 2 0 5 1 true true\", \"1 60 0 5 30 2 0 17 1 true true\", \"0 60 0 0 20 2 0 0 1 true true\", "
      "\"9 60 0 0 20 2 0 0 1 true true\", 4.2949673e+09", "" },
    { "LevelsModesAndScales", "", 0,
      "local A, a = animation, __animated() local r = {} "
      "for _, v in ipairs({ 1.5, -0.2, 0/0, 0.25, 1, 0 }) do A.setPlaybackLevel(a, 4, v) r[#r + 1] = A.getPlaybackLevel(a, 4) end "
      "for _, v in ipairs({ 7, 263, -1, 2.9, 'x' }) do A.setPlaybackMode(a, 4, v) r[#r + 1] = A.getPlaybackMode(a, 4) end "
      "A.setPlaybackBlendMode(a, 5, A.kPlaybackBlendModeAdditive) r[#r + 1] = A.getPlaybackBlendMode(a, 5) "
      "A.setPlaybackBlendMode(a, 5, 258) r[#r + 1] = A.getPlaybackBlendMode(a, 5) "
      "A.setSkeletonScale(a, 6, -2.5) A.setPlaybackSpeed(a, 6, -30) r[#r + 1] = A.getSkeletonScale(a, 6) r[#r + 1] = A.getPlaybackSpeed(a, 6) "
      "return unpack(r)",
      "1, 0, 0, 0.25, 1, 0, 7, 7, 255, 2, 0, 1, 2, -2.5, -30", "" },
    // Cursor and key frames: the range pulls the cursor in; the cursor itself is not clamped
    { "CursorAndKeyFrames", "", 0,
      "local A, a = animation, __animated() local r = {} local function C(l) r[#r + 1] = A.getPlaybackCursor(a, l) end "
      "A.setPlaybackKeyFrameEnd(a, 0, 40) A.setPlaybackCursor(a, 0, 25) A.setPlaybackKeyFrameEnd(a, 0, 10) C(0) "
      "A.setPlaybackCursor(a, 0, 10) A.setPlaybackKeyFrameBegin(a, 0, 30) C(0) "
      "A.setPlaybackCursor(a, 0, 100) C(0) A.setPlaybackCursor(a, 0, -3.5) C(0) "
      "A.setPlaybackCursor(a, 1, 12.25) A.matchPlaybackCursor(a, 5, 1) C(5) A.matchPlaybackCursor(a, 1, 9) C(1) "
      "A.setPlaybackKeyFrameBegin(a, 2, -1) r[#r + 1] = A.getPlaybackKeyFrameBegin(a, 2) C(2) "
      "return unpack(r)",
      "10, 30, 100, -3.5, 12.25, 12.25, 4.2949673e+09, 4.2949673e+09", "" },
    // Clip inspection: keys 0 to 255 (257 is clip 1), channels by index below the count
    { "ClipInspection", "", 0,
      "local A, a, b = animation, __animated(), __bare() local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "for _, k in ipairs({ 0, 1, 257, 3, 2, -255 }) do P(A.getClipName(a, k), A.getClipKeyFrameRangeMin(a, k), A.getClipKeyFrameRangeMax(a, k), A.getClipChannelCount(a, k)) end "
      "P(A.getClipName(b, 0), A.getClipChannelCount(b, 0)) return unpack(r)",
      "\"Idle\", 0, 20, 2, \"Walk\", 5, 40, 1, \"Walk\", 5, 40, 1, \"\", 2, 8, 1, \"\", 0, 0, 0, \"Walk\", 5, 40, 1, \"\", 0", "" },
    { "ClipChannels", "", 0,
      "local A, a = animation, __animated() local r = {} "
      "local n0, n1 = A.getClipChannelName(a, 0, 0), A.getClipChannelName(a, 0, 1) "
      "local spine = n0 == 'spine' and 0 or 1 local hip = 1 - spine "
      "r[#r + 1] = (n0 == 'hip' and n1 == 'spine') or (n0 == 'spine' and n1 == 'hip') "
      "for _, t in ipairs({ 0, 1, 2, 3, 4, 257, 16, -1 }) do r[#r + 1] = A.getClipChannelHasTrack(a, 0, spine, t) end "
      "for _, t in ipairs({ 1, 2, 3 }) do r[#r + 1] = A.getClipChannelHasTrack(a, 0, hip, t) end "
      "r[#r + 1] = A.getClipChannelName(a, 0, 2) r[#r + 1] = A.getClipChannelName(a, 0, -1) r[#r + 1] = A.getClipChannelHasTrack(a, 0, 2, 1) "
      "r[#r + 1] = A.getClipChannelName(a, 257, 0) r[#r + 1] = A.getClipChannelHasTrack(a, 1, 0, A.kTrackTypeRotation) "
      "r[#r + 1] = A.getClipChannelName(a, 2, 0) r[#r + 1] = A.getClipChannelName(a, 3, 0.5) "
      "return unpack(r)",
      "true, false, false, true, true, false, false, false, false, true, false, false, \"\", \"\", false, \"root\", true, \"\", \"tail\"", "" },
    // The object channel: a number is its text, an absent or other value removes the channel
    { "ObjectChannel", "", 0,
      "local A, a = animation, __animated() local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "A.setObjectChannel(a, 'root') P(__channel(a)) A.setObjectChannel(a, 12) P(__channel(a)) A.setObjectChannel(a, 1e7) P(__channel(a)) "
      "A.setObjectChannel(a) P(__channel(a)) A.setObjectChannel(a, 'hip') A.setObjectChannel(a, {}) P(__channel(a)) return unpack(r)",
      "\"root\", true, \"12\", true, \"1e+07\", true, \"\", false, \"\", false", "" },
    { "ObjectChannelTracks", "", 0,
      "local A, a = animation, __animated() local r = {} local function P(...) for _, v in ipairs({ ... }) do r[#r + 1] = v end end "
      "local function U() for t = 0, 4 do P(A.getObjectChannelUseTrack(a, t)) end end "
      "U() A.setObjectChannelUseTrack(a, A.kTrackTypeRotation, false) A.setObjectChannelUseTrack(a, 259, nil) A.setObjectChannelUseTrack(a, 4, false) U() "
      "A.setObjectChannelUseTrack(a, 2, 0) P(A.getObjectChannelUseTrack(a, 2), A.getObjectChannelUseTrack(a, 258)) "
      "A.setObjectChannelUseTrackIncrementalUpdates(a, A.kTrackTypeRotation, true) P(A.getObjectChannelUseTrackIncrementalUpdates(a, 1)) "
      "A.setObjectChannelUseTrackIncrementalUpdates(a, 1, true) P(A.getObjectChannelUseTrackIncrementalUpdates(a, 1), A.getObjectChannelUseTrackIncrementalUpdates(a, 2)) "
      "A.setObjectChannelUseTrackFullPlaybackLevels(a, 3, true) P(A.getObjectChannelUseTrackFullPlaybackLevels(a, 1)) "
      "A.setObjectChannelUseTrackFullPlaybackLevels(a, 257, true) P(A.getObjectChannelUseTrackFullPlaybackLevels(a, 1), A.getObjectChannelUseTrackFullPlaybackLevels(a, 3)) "
      "P(A.getPlaybackIgnoreJointsScaleTracks(a)) A.setPlaybackIgnoreJointsScaleTracks(a, 'yes') P(A.getPlaybackIgnoreJointsScaleTracks(a)) "
      "return unpack(r)",
      "false, true, true, true, false, false, true, false, false, false, true, true, false, true, false, false, true, false, false, true", "" },
    // Playback: the controller's frame moves a layer's cursor unless playback is disabled
    { "EnablePlaybackStopsTheCursors", "", 0,
      "local A, a, b = animation, __animated(), __animated() "
      "for _, h in ipairs({ a, b }) do A.setPlaybackKeyFrameEnd(h, 0, 1000) A.setPlaybackCursor(h, 0, 0) A.setPlaybackSpeed(h, 0, 32) end "
      "A.enablePlayback(b, false) __run(a, 0.5) __run(b, 0.5) local c1, c2 = A.getPlaybackCursor(a, 0), A.getPlaybackCursor(b, 0) "
      "A.enablePlayback(b, 1) __run(b, 0.25) return c1, c2, A.getPlaybackCursor(b, 0)",
      "16, 0, 8", "" },
};
// The scripts call the globals that Prepare registers, so the table has to run on
// AnimationCaseTest. CursorAndKeyFrames shows the least obvious rule. With the cursor at 25,
// moving the end to 10 pulls it to 10, and moving the begin to 30 pulls it to 30. Setting the
// cursor itself to 100 or -3.5 is kept as given. A begin of -1 wraps to 4294967295 and takes the
// cursor of layer 2 along, which is why the last two results are the same.
VELMO_SCRIPT_CASES(AnimationCaseTest, Animation, aCases)

} // namespace
