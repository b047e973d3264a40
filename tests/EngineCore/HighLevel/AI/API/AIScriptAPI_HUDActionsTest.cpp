// Package "hud": actions built by scripts, timers, action control, what lies under the cursor,
// focus and modal mode, through the Lua harness. Users 0 (__handle(3)) and 1 are local, user 2
// distant.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "support/FakeInputSource.h"
#include "support/ScriptHarness.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Drives the HUD from Lua snippets and then checks three things: the values a snippet returns, the
// warnings it logs and the state of the HUD tree behind it. Cases that need only results and log
// lines sit in a table, while the rest are written out, because they read the tree or step it
// between scripts. Actions go through a fixed order: create, write commands between begin and end,
// call, then update the tree, since commands run during updates or when the action is finished.
// Time passes for these actions and timers only through Updates, so the numbers of frames in the
// tests are exact.
class HUDActionCaseTest : public ScriptCaseTest
{
protected:
    // The tree of __handle(3), which the scripts call u. Actions created for v live in another
    // tree and cannot be found here.
    HUDTree *Tree( ) const                                          { return w->pUser->GetHUDTree(); }
    // HUD updates of user 0's tree, one frame time each (the world's game is not running, so its
    // frames leave the trees' actions and timers alone)
    void Updates( uint32_t n ) const                                { for (uint32_t i = 0; i < n; ++i) Tree()->RunOneFrame(VelmoTest::ScriptWorld::kFrameTime); }
    // The code of user 0's action of that tag, as spaced hex
    std::string Code( const char *pTag ) const
    {
        const HUDAction *a = Tree()->GetActionFromTag(pTag);
        // A missing action gets a text of its own, so it cannot pass for an action with empty
        // code, which gives "".
        if (a == nullptr) return "no action";
        std::string s;
        // Room for a space, two hex digits and the terminator.
        char aByte[4];
        for (uint32_t i = 0; i < a->GetCodeSize(); ++i)
        {
            snprintf(aByte, sizeof(aByte), i ? " %02X" : "%02X", a->GetCode().GetData()[i]);
            s += aByte;
        }
        return s;
    }
};

// A macro rather than a constant, so that it joins the script literal after it at compile time;
// the trailing space keeps the two apart. Lua locals end with the script that declared them, so
// each script starts with this line and later ones find their actions, components and timers again
// by tag or index.
#define USERS "local H, u, v, d = hud, __handle(3), application.getUser(1), application.getUser(2) "

// The last two texts of a row are the expected results and the expected log lines, separated by
// line feeds. In the first row a distant user gives false without a warning, while an unknown tag
// gives false with one, hence four warnings for five refusals. No update runs within a script, so
// an action without commands still counts as running right after its call. The all-actions
// functions differ from those taking a tag: nil is not replaced by the default user there.
// Entering modal mode twice with the same component succeeds once.
const ScriptCase aCases[] = {
    // Action control: the default user stands in for nil; a distant user is refused
    { "CallActionFindsTheHUD", "", 0,
      USERS "H.newAction(nil, 'go') H.newAction(v, 'other') "
            "return H.callAction(nil, 'go'), H.callAction(u, 'nope'), H.callAction(d, 'go'), H.callAction(v, 'go'), "
            "H.callAction(v, 'other'), H.isActionRunning(nil, 'go'), H.isActionRunning(u, 'other'), H.callAction(u, nil)",
      "true, false, false, false, true, true, false, false",
      "warning 5 hud.callAction : action 'nope' not found\n"
      "warning 5 hud.callAction : action 'go' not found\n"
      "warning 5 hud.isActionRunning : action 'other' not found\n"
      "warning 5 hud.callAction : action '' not found" },
    { "CallActionRefusesARunningOne", "", 0,
      USERS "H.newAction(u, 'go') local a = H.callAction(u, 'go', 1) local b = H.callAction(u, 'go', 2) H.stopAction(u, 'go') "
            "return a, b, H.callAction(u, 'go', 3), H.isActionRunning(u, 'go')",
      "true, false, true, true", "warning 5 hud.callAction : action 'go' already running" },
    { "TagFunctionsWarnAboutUnknownTags", "", 0,
      USERS "H.stopAction(u, 'x') H.finishAction(u, 'x') H.pauseAction(u, 'x') H.resumeAction(u, 'x') "
            "return H.isActionRunning(u, 'x'), H.isActionPaused(u, 'x'), select('#', H.isActionRunning(d, 'x')), "
            "select('#', H.isActionPaused(d, 'x')), H.isActionPaused(nil, 'x')",
      "false, false, 0, 0, false",
      "warning 5 hud.stopAction : action 'x' not found\nwarning 5 hud.finishAction : action 'x' not found\n"
      "warning 5 hud.pauseAction : action 'x' not found\nwarning 5 hud.resumeAction : action 'x' not found\n"
      "warning 5 hud.isActionRunning : action 'x' not found\nwarning 5 hud.isActionPaused : action 'x' not found\n"
      "warning 5 hud.isActionPaused : action 'x' not found" },
    // Pause and resume only switch a running action; a stopped paused action is not paused
    { "PauseAndResumeRunningActionsOnly", "", 0,
      USERS "H.newAction(u, 'go') H.pauseAction(u, 'go') H.callAction(u, 'go') local p0 = H.isActionPaused(u, 'go') "
            "H.pauseAction(u, 'go') local p1 = H.isActionPaused(u, 'go') H.resumeAction(u, 'go') local p2 = H.isActionPaused(u, 'go') "
            "H.pauseAction(u, 'go') H.stopAction(u, 'go') "
            "return p0, p1, p2, H.isActionPaused(u, 'go'), H.isActionRunning(u, 'go')",
      "false, true, false, false, false", "" },
    // The all-actions functions need a local user that resolves
    { "AllActionsNeedALocalUser", "", 0,
      USERS "H.newAction(u, 'a') H.newAction(u, 'b') H.callAction(u, 'a') H.callAction(u, 'b') "
            "H.pauseAllActions(nil) H.pauseAllActions(d) local p0 = H.isActionPaused(u, 'a') H.pauseAllActions(u) "
            "local p1, p2 = H.isActionPaused(u, 'a'), H.isActionPaused(u, 'b') H.resumeAllActions(u) local p3 = H.isActionPaused(u, 'b') "
            "H.stopAllActions(nil) local r0 = H.isActionRunning(u, 'a') H.stopAllActions(u) "
            "return p0, p1, p2, p3, r0, H.isActionRunning(u, 'a'), H.isActionRunning(u, 'b')",
      "false, true, true, false, true, false, false", "" },

    // Script-built commands: the action is never written while closed
    { "ClosedActionsRefuseArguments", "", 0,
      USERS "local a = H.newAction(u, 'a') H.pushActionCommandArgument(a, 1) H.pushActionCommandRuntimeArgument(a, 7) "
            "H.beginActionCommand(a, 13) H.endActionCommand(a) H.pushActionCommandArgument(a, true)",
      "", "message 5 HUD : Trying to push an argument into a locked action...\n"
          "message 5 HUD : Trying to push an argument into a locked action...\n"
          "message 5 HUD : Trying to push an argument into a locked action..." },

    // Cursor-free queries, focus and modal mode
    { "ComponentAtPointIgnoresTheModalList", "", 0,
      USERS "local c, m = H.newComponent(u, 1, 'c'), H.newComponent(u, 1, 'm') H.setComponentPosition(c, 25, 25) H.setComponentSize(c, 10, 10) "
            "H.setComponentPosition(m, 75, 75) H.setComponentSize(m, 10, 10) local e1, e2 = H.enterModalMode(m), H.enterModalMode(m) "
            "H.leaveModalMode(c) "
            "return e1, e2, H.getComponentTag(H.getComponentAtPoint(u, 25, 25)), H.getComponentTag(H.getComponentAtPoint(u, 76, 74)), "
            "H.getComponentAtPoint(u, 50, 50), H.getComponentAtPoint(d, 25, 25), H.getComponentAtPoint(v, 25, 25), H.enterModalMode(nil), "
            "H.enterModalMode(u)",
      "true, false, \"c\", \"m\", nil, nil, nil, false, false", "" },
    { "FocusedComponent", "", 0,
      USERS "local c = H.newComponent(u, 6, 'c') local before = H.getFocusedComponent(u) H.setFocus(c) "
            "return before, H.getComponentTag(H.getFocusedComponent(u)), H.getFocusedComponent(d), H.getFocusedComponent(nil), "
            "H.getFocusedComponent(v), H.getUnderCursorComponent(d), H.getUnderCursorListItem(nil)",
      "nil, \"c\", nil, nil, nil, nil, nil", "" },

    // Timers: nil keeps the on-tick action; a handle of another kind is no timer
    { "TimerSettings", "", 0,
      USERS "local t, a = H.newTimer(u), H.newAction(u, 'tick') H.setTimerOnTickAction(t, a) H.setTimerOnTickAction(t, nil) "
            "H.setTimerOnTickAction(t, t) H.setTimerTickTime(t, -2) H.setTimerTickTime(a, 9) H.startTimer(a) H.startTimer(t) H.stopTimer(nil)",
      "", "" },
};

// Binds the rows to the fixture above. The tests after this point need the tree itself, its bytes
// or its frames.
VELMO_SCRIPT_CASES(HUDActionCaseTest, HUDActions, aCases)

// Bytes appended by the four functions, by hand
TEST_F(HUDActionCaseTest, CommandBytes)
{
    // pPushes is the script that fills action a, and pBytes is the code it must leave, in the
    // format Code produces.
    struct Row { const char *pName, *pPushes, *pBytes; };
    // Command numbers and run-time indices keep their low byte: 300 - 256 = 44 gives 2C, -1 gives
    // FF and 263 - 256 gives 07. A text is preceded by its length with the terminator counted, so
    // 'abc' has 4. Nil, a missing argument, a table and a function are all written as an empty
    // pointer of eight zero bytes. 1e39 does not fit a float and becomes infinity, and a NaN
    // command becomes 00. Handles of another kind write nothing, so the last row leaves the code
    // empty.
    const Row aRows[] = {
        { "sleep 500",        "H.beginActionCommand(a, 13) H.pushActionCommandArgument(a, 500) H.endActionCommand(a)", "0D 08 00 00 FA 43 FF" },
        { "true and abc",     "H.beginActionCommand(a, 29) H.pushActionCommandArgument(a, true) H.pushActionCommandArgument(a, 'abc') H.endActionCommand(a)",
                              "1D 01 01 09 04 00 00 00 61 62 63 00 FF" },
        { "nil",              "H.beginActionCommand(a, 7) H.pushActionCommandArgument(a, nil) H.pushActionCommandArgument(a)",
                              "07 0A 00 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 00" },
        { "table, function",  "H.beginActionCommand(a, 7) H.pushActionCommandArgument(a, {}) H.pushActionCommandArgument(a, print)",
                              "07 0A 00 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 00" },
        { "digits as text",   "H.beginActionCommand(a, 29) H.pushActionCommandArgument(a, '12') H.pushActionCommandArgument(a, false)",
                              "1D 09 03 00 00 00 31 32 00 01 00" },
        { "command bytes",    "H.beginActionCommand(a, 300) H.beginActionCommand(a, -1) H.endActionCommand(a) H.endActionCommand(a)", "2C FF FF FF" },
        { "run-time values",  "H.beginActionCommand(a, 2) H.pushActionCommandRuntimeArgument(a, 263) H.pushActionCommandRuntimeArgument(a, '13')",
                              "02 0B 07 0B 0D" },
        { "hostile values",   "H.beginActionCommand(a, 0/0) H.pushActionCommandArgument(a, 1e39) H.pushActionCommandRuntimeArgument(a, 65536 + 263) "
                              "H.pushActionCommandRuntimeArgument(a, 2^40 + 5) H.endActionCommand(a)", "00 08 00 00 80 7F 0B 07 0B 00 FF" },
        { "other kinds",      "local c = H.newComponent(u, 1) local t = H.newTimer(u) H.beginActionCommand(c, 13) H.pushActionCommandArgument(c, 1) "
                              "H.endActionCommand(t) H.beginActionCommand(nil, 13) H.pushActionCommandRuntimeArgument(u, 7)", "" },
    };
    for (const Row &r : aRows)
    {
        // The pushes are known only at run time, so they are appended to a std::string instead of
        // being joined as literals.
        EXPECT_EQ(w->Call(std::string(USERS "local a = H.newAction(u, 'a') ") + r.pPushes), "") << r.pName;
        EXPECT_EQ(Code("a"), r.pBytes) << r.pName;
        // The tag is used again by the next row, which must start from an action with no code.
        Tree()->DestroyAction(Tree()->GetActionFromTag("a"));
    }
    // A handle is written as the address of what it names: eight bytes
    static_assert(CommandBuffer::kPointerSize == 8, "addresses are written whole");
    EXPECT_EQ(w->Call(USERS "local a = H.newAction(u, 'a') H.newComponent(u, 1, 'c') H.beginActionCommand(a, 7) "
                            "H.pushActionCommandArgument(a, H.getComponent(u, 'c'))"), "");
    const HUDAction *a = Tree()->GetActionFromTag("a");
    ASSERT_NE(a, nullptr);
    // One command byte, one kind byte and eight bytes of address. The command is left open on
    // purpose of the count: an end would add an eleventh byte.
    ASSERT_EQ(a->GetCodeSize(), 10u);
    const void *p = nullptr;
    // The address starts at offset 2, which is not aligned for a pointer, so it is copied out
    // instead of being read through a cast.
    memcpy(&p, a->GetCode().GetData() + 2, 8);
    EXPECT_EQ(p, Tree()->GetElementFromTag("c"));
}

// An action built by script runs in the HUD: it sleeps, then places its component
TEST_F(HUDActionCaseTest, ScriptBuiltActionRuns)
{
    // The component handle is pushed as the first argument of the position command, so the address
    // stored in the code must still lead to the component when the command runs some frames later.
    EXPECT_EQ(w->Call(USERS "local a, c = H.newAction(u, 'move'), H.newComponent(u, 1, 'c') "
                            "H.beginActionCommand(a, H.kCommandTypeSleep) H.pushActionCommandArgument(a, 50) H.endActionCommand(a) "
                            "H.beginActionCommand(a, H.kCommandTypeSetPosition) H.pushActionCommandArgument(a, c) "
                            "H.pushActionCommandArgument(a, 75) H.pushActionCommandArgument(a, 25) H.endActionCommand(a) "
                            "return H.callAction(u, 'move')"), "true");
    const HUDElement *c = Tree()->GetElementFromTag("c");
    ASSERT_NE(c, nullptr);
    Updates(1);                                                   // 31.25 ms of the 50 slept
    // Still at the centre, where the component was created: the sleep holds back the commands
    // after it.
    EXPECT_EQ(c->GetPosition().x, 0.0f);
    // Three updates make 93.75 ms, which is past the 50 ms, so the position command has run by
    // now.
    Updates(2);
    // Scripts place components in percent, while the tree holds -1 to 1: 75 / 50 - 1 = 0.5, and
    // for y 25 / 50 - 1 = -0.5.
    EXPECT_FLOAT_EQ(c->GetPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(c->GetPosition().y, -0.5f);
    // With its last command done the action stops by itself, which lets the script below call it
    // again.
    EXPECT_EQ(w->Call(USERS "return H.isActionRunning(u, 'move')"), "false");

    // Finishing runs the rest at once: the sleep is skipped
    EXPECT_EQ(w->Call(USERS "H.setComponentPosition(H.getComponent(u, 'c'), 50, 50) H.callAction(u, 'move') H.finishAction(u, 'move') "
                            "return H.getComponentPosition(H.getComponent(u, 'c'))"), "75, 25");
}

// A pointer argument naming a hashtable of an ended call is no component when the action runs
TEST_F(HUDActionCaseTest, AddressOfAnEndedCallsObjectDoesNothing)
{
    // The hashtable's address goes into the code where a component is expected. The action is
    // called from a later script, so that address is then one that the HUD has no component for.
    EXPECT_EQ(w->Call(USERS "local a, c = H.newAction(u, 'move'), H.newComponent(u, 1, 'c') H.setComponentPosition(c, 10, 10) "
                            "H.beginActionCommand(a, H.kCommandTypeSetPosition) H.pushActionCommandArgument(a, hashtable.newInstance()) "
                            "H.pushActionCommandArgument(a, 90) H.pushActionCommandArgument(a, 90) H.endActionCommand(a)"), "");
    EXPECT_EQ(w->Call(USERS "return H.callAction(u, 'move')"), "true");
    Updates(2);
    // The position command must be passed over, leaving 10, 10 instead of 90, 90, and the action
    // must still come to its end. The position is formatted to three decimals because the
    // conversion from percent and back need not give exactly 10.
    EXPECT_EQ(w->Call(USERS "local x, y = H.getComponentPosition(H.getComponent(u, 'c')) "
                            "return string.format('%.3f %.3f', x, y), H.isActionRunning(u, 'move')"), "\"10.000 10.000\", false");
}

// Call arguments 3 onward by kind: unsupported ones take no slot, a fifth accepted one has none
TEST_F(HUDActionCaseTest, CallArgumentTable)
{
    // iCount is the number of slots filled, pKinds the kind number of each slot in order, and pLog
    // the warnings joined by line feeds.
    struct Row { const char *pName, *pArguments; uint32_t iCount; const char *pKinds, *pLog; };
    // Slots are packed: in "nil, 5" the nil gives a warning and the 5 lands in slot 0. The first
    // row shows the kind numbers: 2 for a number, 3 for a text and 1 for a boolean. Six accepted
    // values fill four slots and give one warning, not one for each of the two left over.
    const Row aRows[] = {
        { "number, text, boolean", "1, 'x', true", 3, "2 3 1", "" },
        { "nil then 5", "nil, 5", 1, "2", "warning 5 Unsupported argument type" },
        { "handle, table, function", "u, {}, print, false", 1, "1",
          "warning 5 Unsupported argument type\nwarning 5 Unsupported argument type\nwarning 5 Unsupported argument type" },
        { "six accepted", "1, 2, 3, 4, 5, 6", 4, "2 2 2 2", "warning 5 hud.callAction : too many call arguments (max 4)" },
        { "none", "", 0, "", "" },
    };
    for (const Row &r : aRows)
    {
        // Empties the log first, so that the comparison below sees only the warnings of this row.
        w->TakeLog();
        // The comma is added only when arguments follow, as "H.callAction(u, 'a', )" would not
        // compile.
        EXPECT_EQ(w->Call(std::string(USERS "H.newAction(u, 'a') return H.callAction(u, 'a'") + (r.pArguments[0] ? ", " : "") + r.pArguments + ")"), "true") << r.pName;
        std::string sLog;
        for (const std::string &s : w->TakeLog()) sLog += (sLog.empty() ? "" : "\n") + s;
        EXPECT_EQ(sLog, r.pLog) << r.pName;
        HUDAction *a = Tree()->GetActionFromTag("a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetCallArgumentCount(), r.iCount) << r.pName;
        std::string sKinds;
        for (uint32_t i = 0; i < a->GetCallArgumentCount(); ++i) sKinds += (i ? " " : "") + std::to_string(a->CallArgumentGet_Type(i));
        EXPECT_EQ(sKinds, r.pKinds) << r.pName;
        // The kinds alone do not prove that the values arrived, so one row also reads each slot
        // with the getter for its kind.
        if (std::string(r.pName) == "number, text, boolean")
        {
            EXPECT_EQ(a->CallArgumentGet_Number(0), 1.0f);
            EXPECT_STREQ(a->CallArgumentGet_String(1), "x");
            EXPECT_TRUE(a->CallArgumentGet_Boolean(2));
        }
        // Slot 3 holds the fourth value, so the surplus is dropped from the end and the earlier
        // values are not overwritten.
        if (std::string(r.pName) == "six accepted") { EXPECT_EQ(a->CallArgumentGet_Number(3), 4.0f); }
        // The action is still running here. Without removing it, the next row could meet it under
        // the same tag and be refused as already running.
        Tree()->DestroyAction(a);
    }
    // A refused call keeps the arguments of the running one
    EXPECT_EQ(w->Call(USERS "H.newAction(u, 'a') H.beginActionCommand(H.getAction(u, 'a'), 13) H.pushActionCommandArgument(H.getAction(u, 'a'), 5000) "
                            "H.endActionCommand(H.getAction(u, 'a')) return H.callAction(u, 'a', 7), H.callAction(u, 'a', 'x', 'y')"), "true, false");
    // The 5,000 ms sleep keeps the first call running while the second is tried with two texts.
    // One slot holding 7 shows that the refusal comes before the stored arguments are touched.
    EXPECT_EQ(Tree()->GetActionFromTag("a")->GetCallArgumentCount(), 1u);
    EXPECT_EQ(Tree()->GetActionFromTag("a")->CallArgumentGet_Number(0), 7.0f);
}

// Timers across frames (1/32 s each): a tick calls the on-tick action; start restarts unless paused
TEST_F(HUDActionCaseTest, TimersTickAcrossFrames)
{
    // The action sleeps for 10,000 ms so that it is still running when the test looks at it after
    // a tick. A tick time of 0.0625 s is exactly two frames of 0.03125 s, and both are exact in
    // binary, so the elapsed times can be compared with EXPECT_EQ.
    EXPECT_EQ(w->Call(USERS "local t, a = H.newTimer(u), H.newAction(u, 'tick') H.beginActionCommand(a, 13) H.pushActionCommandArgument(a, 10000) "
                            "H.endActionCommand(a) H.setTimerOnTickAction(t, a) H.setTimerOnTickAction(t, nil) H.setTimerTickTime(t, 0.0625) "
                            "H.startTimer(t)"), "");
    ASSERT_EQ(Tree()->GetTimerCount(), 1u);
    HUDTimer *t = Tree()->GetTimerAt(0);
    HUDAction *a = Tree()->GetActionFromTag("tick");
    // The nil passed after the action has not cleared it.
    EXPECT_EQ(t->GetOnTickAction(), a);
    EXPECT_EQ(t->GetTickTime(), 0.0625f);
    Updates(1);
    // Half of the tick time has passed, so nothing has been called yet.
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(t->GetElapsedTime(), 0.03125f);
    EXPECT_EQ(w->Call(USERS "H.startTimer(H.getTimerAt(u, 0))"), "");     // running: from 0 again
    // Checked before the next update, as this is what tells a restart from a start that had no
    // effect and left 0.03125.
    EXPECT_EQ(t->GetElapsedTime(), 0.0f);
    // Two whole frames from 0 reach 0.0625 s, and the tick calls the action.
    Updates(2);
    EXPECT_TRUE(a->IsRunning());

    // Stopped, the elapsed time stays; paused by a command, start continues from it
    EXPECT_EQ(w->Call(USERS "H.stopAction(u, 'tick') H.startTimer(H.getTimerAt(u, 0))"), "");
    Updates(1);
    EXPECT_EQ(w->Call(USERS "H.stopTimer(H.getTimerAt(u, 0))"), "");
    // The script before this update restarted the timer, so one frame is what it shows, and
    // stopping has not cleared it.
    EXPECT_EQ(t->GetElapsedTime(), 0.03125f);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(w->Call(USERS "H.startTimer(H.getTimerAt(u, 0))"), "");
    // After a stop the time is only kept for reading: a start goes back to 0.
    EXPECT_EQ(t->GetElapsedTime(), 0.0f);
    Updates(1);
    t->Pause();                                                     // as the pause command does
    EXPECT_EQ(w->Call(USERS "H.startTimer(H.getTimerAt(u, 0))"), "");
    // The contrast to the stopped timer above: the same script call keeps the 0.03125 s, because
    // the timer was paused.
    EXPECT_EQ(t->GetElapsedTime(), 0.03125f);
    EXPECT_TRUE(t->IsRunning());

    // Tick time 0: every update
    EXPECT_EQ(w->Call(USERS "H.stopAction(u, 'tick') H.setTimerTickTime(H.getTimerAt(u, 0), 0)"), "");
    Updates(1);
    EXPECT_TRUE(a->IsRunning());
}

// The deprecated default click setters take the default user and keep the action for nil
TEST_F(HUDActionCaseTest, DefaultClickActions)
{
    const Game *g = Kernel::GetInstance()->GetCurrentGame();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetDefaultPlayer(), nullptr);
    // The scripts pass nil as the user, so the result is looked up in the default player's tree
    // and not through Tree().
    HUDTree *t = g->GetDefaultPlayer()->GetHUDTree();
    EXPECT_EQ(w->Call(USERS "local a, b = H.newAction(nil, 'click'), H.newAction(nil, 'clicked') H.setDefaultOnClickAction(nil, a) "
                            "H.setDefaultOnClickedAction(nil, b) H.setDefaultOnClickAction(nil, nil) H.setDefaultOnClickedAction(nil, H.newComponent(nil, 1)) "
                            "H.setDefaultOnClickAction(d, b)"), "");
    // Three later calls must have changed nothing: nil, a component handle in place of an action,
    // and the distant user. Had the last fallen back to the default user, the click action would
    // now be 'clicked'.
    EXPECT_EQ(t->GetDefaultOnClickAction(), t->GetActionFromTag("click"));
    EXPECT_EQ(t->GetDefaultOnClickedAction(), t->GetActionFromTag("clicked"));
}

// The cursor over a list (3 items of 1/8 of its height, scroll bar on the right 5 %) covering
// the HUD; the scripted pointer in a 100 x 100 client area
TEST_F(HUDActionCaseTest, UnderTheCursor)
{
    // Supplies the cursor position that the device reads on its next Update.
    FakeInputSource oSource;
    int iWindow = 0;
    // The address of a local variable serves as the window, so it has to be taken back before the
    // test returns.
    INPDevice::SetWindow(&iWindow);
    INPDevice *d = Kernel::GetInstance()->pINPDevice;
    ASSERT_NE(d, nullptr);
    d->EnableMouseHandling();
    // Centred at 50, 50 with a size of 100, the list fills the HUD, so client pixels and percent
    // of the list are the same numbers.
    EXPECT_EQ(w->Call(USERS "local l = H.newComponent(u, 3, 'list') H.setComponentPosition(l, 50, 50) H.setComponentSize(l, 100, 100)"), "");
    HUDElement *l = Tree()->GetElementFromTag("list");
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(l->ListAddItem(String("item")), HUDElement::kInvalidIndex);
    struct Row { int x, y; const char *pResults; };
    // An item is 100 / 8 = 12.5 pixels high, so y = 5 falls in item 0 and y = 20 in item 1, while
    // the three items end at 37.5, well above 90. The scroll bar starts at x = 95. In the last two
    // rows the component is found although no item is.
    const Row aRows[] = {
        { 10, 5, "\"list\", 0" },                                   // the first item, at the top
        { 10, 20, "\"list\", 1" },
        { 98, 50, "\"list\", nil" },                                // the scroll bar
        { 10, 90, "\"list\", nil" },                                // below the last item
    };
    for (const Row &r : aRows)
    {
        oSource.iCursorX = r.x;
        oSource.iCursorY = r.y;
        // The order matters: the device takes the new cursor position, the frame then lets the HUD
        // work out what lies beneath it, and only after that can the script ask. A query without
        // both steps would answer for the previous row.
        d->Update();
        w->Frames(1);
        EXPECT_EQ(w->Call(USERS "return H.getComponentTag(H.getUnderCursorComponent(u)), H.getUnderCursorListItem(u)"), r.pResults)
            << r.x << ", " << r.y;
    }
    // A distant user has no list item to report, and user 1 has no component in a tree of its own,
    // although the cursor is over the list of user 0.
    EXPECT_EQ(w->Call(USERS "return H.getUnderCursorListItem(d), H.getUnderCursorComponent(v)"), "nil, nil");
    // The device belongs to the kernel and outlives this test, so mouse handling and the window
    // are put back for the tests that follow.
    d->DisableMouseHandling();
    INPDevice::SetWindow(nullptr);
}

} // namespace
