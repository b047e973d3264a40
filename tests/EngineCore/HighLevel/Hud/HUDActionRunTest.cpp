// The interpreter stepped by its tree: frame tables over dt sequences (the state after each frame),
// timed commands, easing, Restart, skipped bytes, pausing, Finish and its bound, and the tree walk
// with actions that call, stop and finish each other.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/HUDActionCode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::HUDActionCode;
using VelmoTest::LogCapture;
typedef HUDAction A;

namespace {

// Every test starts from the same state: a label of width 0 and opacity 255 and one action without
// code. The members are public because the row functions in FrameTables reach them through a
// HUDActionRunTest reference, which the language refuses for protected members even in a derived
// test class.
class HUDActionRunTest : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        // The log file in use is saved before logging is turned off, so TearDown can put it back
        // after the kernel has shut down.
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        t = Memory::New<HUDTree>();
        c = t->CreateElement(HUDElement::kComponentTypeLabel, "c");
        c->SetSize(Vector2(0.0f, 1.0f));
        c->SetOpacity(255);
        a = t->CreateAction("a");
    }
    void TearDown( ) override
    {
        // Undoes SetUp in reverse: the tree goes while the kernel is still up. Elements and
        // actions are not released one by one; the tests let go of them through the tree alone.
        t->Release();
        Kernel::GetInstance()->Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // Each call appends to the code already in the action, so a test can build one action from
    // several calls. Without an argument it writes to a.
    HUDActionCode Code( HUDAction *p = nullptr )  { return HUDActionCode(p ? p : a); }
    // Puts a byte into the code with no command framing, which the command writers cannot do.
    // GetCode hands out a const buffer, hence the cast.
    void        Raw             ( HUDAction *p, uint8_t b ) { const_cast<CommandBuffer &>(p->GetCode()).Write_uint8(b); }
    // Width, opacity and whether the action runs
    std::string State( )
    {
        // %g drops trailing zeros and rounds to six digits, so widths compare as short text such
        // as "w0.5" or "w2" without float noise.
        char s[64];
        std::snprintf(s, sizeof(s), "w%g o%d %s", double(c->GetSize().x), c->GetOpacity(), a->IsRunning() ? "run" : "end");
        return s;
    }

    HUDTree    *t               = nullptr;
    HUDElement *c               = nullptr;
    HUDAction  *a               = nullptr;
    FILE       *pSaved          = nullptr;
};

} // namespace

TEST_F(HUDActionRunTest, FrameTables)
{
    struct Row
    {
        const char *pName;
        std::function<void ( HUDActionRunTest & )> fWrite;
        // In seconds, while durations inside action code are in milliseconds: four frames of 0.25
        // cover a duration of 1000.
        float fDt;
        // Opacity is cut to a whole number each frame and the next step starts from the cut value.
        // Towards 255 in tenths, 25.5 becomes 25, then 25 + 230/9 = 50.6 becomes 50, and so on,
        // which is why the sixth frame shows 151 and not 153.
        std::vector<std::string> aStates;                           // after each frame
    };
    // Appended after the command under test as a marker: the frame in which opacity turns 7 is the
    // frame in which that command completed. In the linear row the width, whose target 100 stands
    // for 2 units, arrives in frame 4, but the marker runs only in frame 5.
    const auto Opacity7 = []( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeSetOpacity).P(f.c).N(7.0f).End(); };
    const Row aRows[] = {
        { "empty code", []( HUDActionRunTest & ) { }, 0.1f, { "w0 o255 end" } },
        { "sleep 0 completes in its frame",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeSleep).N(0.0f).End(); Opacity7(f); }, 0.1f, { "w0 o7 end" } },
        { "sleep 100 ms yields twice",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeSleep).N(100.0f).End(); Opacity7(f); }, 0.05f,
          { "w0 o255 run", "w0 o255 run", "w0 o7 end" } },
        { "linear, the worked example",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(f.c).N(100.0f).N(1.0f).N(1000.0f).End(); Opacity7(f); },
          0.25f, { "w0.5 o255 run", "w1 o255 run", "w1.5 o255 run", "w2 o255 run", "w2 o7 end" } },
        { "already at the target",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(f.c).N(0.0f).N(1.0f).N(1000.0f).End(); Opacity7(f); },
          0.25f, { "w0 o7 end" } },
        { "unknown interpolator holds, then the target",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(f.c).N(100.0f).N(99.0f).N(1000.0f).End(); Opacity7(f); },
          0.25f, { "w0 o255 run", "w0 o255 run", "w0 o255 run", "w0 o255 run", "w2 o7 end" } },
        { "opacity in tenths, truncated",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeSetOpacity).P(f.c).N(0.0f).End()
                                              .Cmd(A::kCommandTypeInterpolateOpacity).P(f.c).N(255.0f).N(1.0f).N(1000.0f).End(); },
          0.1f, { "w0 o25 run", "w0 o50 run", "w0 o75 run", "w0 o100 run", "w0 o125 run", "w0 o151 run", "w0 o177 run",
                  "w0 o203 run", "w0 o229 run", "w0 o255 run", "w0 o255 end" } },
        { "bytes 0, 1 and 69 to 254 are skipped one at a time",
          [&]( HUDActionRunTest &f ) { for (uint8_t b : { 0, 1, 69, 200, 254, 255 }) f.Raw(f.a, b); Opacity7(f); }, 0.1f, { "w0 o7 end" } },
        { "a missing component completes the interpolation",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(nullptr).N(100.0f).N(1.0f).N(1000.0f).End(); Opacity7(f); },
          0.25f, { "w0 o7 end" } },
        { "a NaN duration completes at once",
          [&]( HUDActionRunTest &f ) { f.Code().Cmd(A::kCommandTypeInterpolateWidth).P(f.c).N(100.0f).N(1.0f).N(__builtin_nanf("")).End()
                                              .Cmd(A::kCommandTypeSleep).N(__builtin_nanf("")).End(); Opacity7(f); },
          0.25f, { "w2 o7 end" } },
        { "code cut short ends the action",
          [&]( HUDActionRunTest &f ) { Opacity7(f); f.Raw(f.a, A::kCommandTypeSetOpacity); f.Raw(f.a, 10); f.Raw(f.a, 1); }, 0.1f, { "w0 o7 end" } },
    };
    for (const Row &r : aRows)
    {
        // Each row needs a fresh tree, as code only ever gets appended here. The framework has
        // already called SetUp once, so TearDown comes first, and the last SetUp is matched by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        // Runs after SetUp because the row functions store the address of the new label in the
        // code.
        r.fWrite(*this);
        ASSERT_TRUE(t->CallAction(a)) << r.pName;
        for (size_t i = 0; i < r.aStates.size(); ++i)
        {
            t->RunOneFrame(r.fDt);
            EXPECT_EQ(State(), r.aStates[i]) << r.pName << ", frame " << i + 1;
        }
    }
}

TEST_F(HUDActionRunTest, PausedActionsKeepTheirPlace)
{
    Code().Cmd(A::kCommandTypeInterpolateWidth).P(c).N(100.0f).N(1.0f).N(1000.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.25f);
    a->SetPaused(true);
    // Five paused frames add up to 1.25 s, more than the whole duration, so the action would have
    // ended if paused time counted.
    for (int i = 0; i < 5; ++i) t->RunOneFrame(0.25f);
    EXPECT_EQ(State(), "w0.5 o255 run");
    EXPECT_FLOAT_EQ(a->GetStepTime(), 0.25f);
    a->SetPaused(false);
    // The step time goes on from 0.25 to 0.5 s, half of the way to width 2.
    t->RunOneFrame(0.25f);
    EXPECT_EQ(State(), "w1 o255 run");
}

TEST_F(HUDActionRunTest, Spring1OvershootsAndEndsOnTheTarget)
{
    Code().Cmd(A::kCommandTypeInterpolateWidth).P(c).N(100.0f).N(A::kInterpolatorTypeSpring1).N(1000.0f).End();
    t->CallAction(a);
    float fMax = 0.0f;
    int iFrames = 0;
    // The frame limit keeps a spring that never settles from hanging the test.
    while (a->IsRunning() && iFrames < 100)
    {
        t->RunOneFrame(0.05f);
        fMax = std::max(fMax, c->GetSize().x);
        ++iFrames;
    }
    EXPECT_GT(fMax, 2.0f);
    // Compared exactly: the overshoot must leave no remainder once the action has ended.
    EXPECT_EQ(c->GetSize().x, 2.0f);
    // Twenty frames of 0.05 s make up the 1000 ms, and one more ends the action, as in the linear
    // row of FrameTables.
    EXPECT_EQ(iFrames, 21);
}

TEST_F(HUDActionRunTest, RestartLoopsOncePerFrame)
{
    Code().Cmd(A::kCommandTypeRotate).P(c).N(10.0f).End().Cmd(A::kCommandTypeRestart).End();
    t->CallAction(a);
    // Restart gives up the rest of the frame, so three frames make three passes of 10 degrees. A
    // restart that carried on within the frame would never return.
    for (int i = 0; i < 3; ++i) t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsRunning());
    // Code gives angles in degrees and the element holds radians; 0.017453292 is pi/180, so 30
    // degrees read back as about 0.5236.
    EXPECT_FLOAT_EQ(c->GetRotation(), 30.0f * 0.017453292f);
}

TEST_F(HUDActionRunTest, RunTimeValuesOfTheCurrentCursor)
{
    t->SetCursorPosition(Vector2(0.5f, -0.25f));
    Code().Cmd(A::kCommandTypeSetPosition).P(c).R(A::kRuntimeValueCurrentCursorScreenPointX).R(A::kRuntimeValueCurrentCursorScreenPointY).End();
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    // The cursor values stand in for the number arguments and are scaled like any position, where
    // 0 to 100 maps to -1 to 1: 0.5 gives -0.99 and -0.25 gives -1.005.
    EXPECT_FLOAT_EQ(c->GetPosition().x, 0.5f * 0.02f - 1.0f);
    EXPECT_FLOAT_EQ(c->GetPosition().y, -0.25f * 0.02f - 1.0f);
}

TEST_F(HUDActionRunTest, FinishRunsTheRestOnTheTargets)
{
    // The single frame of 0.25 s leaves the first command a quarter done and the other three
    // untouched, so Finish has to complete one command midway and run the others from their start.
    Code().Cmd(A::kCommandTypeInterpolateWidth).P(c).N(100.0f).N(1.0f).N(1000.0f).End()
          .Cmd(A::kCommandTypeSleep).N(500.0f).End()
          .Cmd(A::kCommandTypeInterpolateOpacity).P(c).N(9.0f).N(A::kInterpolatorTypeSpring3).N(300.0f).End()
          .Cmd(A::kCommandTypeInterpolateRotation).P(c).N(90.0f).N(2.0f).N(3000.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.25f);
    t->FinishAction(a, false);
    EXPECT_EQ(State(), "w2 o9 end");
    EXPECT_FLOAT_EQ(c->GetRotation(), 90.0f * 0.017453292f);
    // Step time and read cursor are back at zero, so the next call begins at the first command.
    EXPECT_EQ(a->GetStepTime(), 0.0f);
    EXPECT_EQ(a->GetCode().GetReadCursorPosition(), 0u);
}

// Finish cannot end an action that restarts or waits for a running one: it gives up at its bound
TEST_F(HUDActionRunTest, FinishGivesUpOnWhatNeverEnds)
{
    HUDAction *b = t->CreateAction("b");
    // A sleep of 1e9 ms cannot run out during the test, so a, which calls b with the wait flag
    // set, stays waiting.
    Code(b).Cmd(A::kCommandTypeSleep).N(1e9f).End();
    Code().Cmd(A::kCommandTypeCallAction).P(b).B(true).End();
    HUDAction *l = t->CreateAction("loop");
    Code(l).Cmd(A::kCommandTypeRestart).End();
    t->CallAction(a);
    t->CallAction(l);
    // Calling an action runs none of its code. This frame takes a to its call command, which
    // starts b and leaves a waiting.
    t->RunOneFrame(0.1f);
    ASSERT_TRUE(a->IsWaiting());
    LogCapture oLog;
    t->FinishAction(l, false);
    t->FinishAction(a, false);
    EXPECT_EQ(oLog.aLines(), (std::vector<std::string>{ "0:HUD : Could not finish action 'loop'", "0:HUD : Could not finish action 'a'" }));
    // Giving up still stops both actions, but not b: finishing an action that waits leaves the one
    // it waits for running.
    EXPECT_FALSE(a->IsRunning() || l->IsRunning());
    EXPECT_TRUE(b->IsRunning());
    EXPECT_TRUE(t->CallAction(l));                                  // and can be called again
}

// A lowered step cap ends the Finish of an action that restarts after that many runs of its code,
// instead of twice its code size; none puts the code's bound back
TEST_F(HUDActionRunTest, LoweredFinishStepCapEndsARestartingActionSooner)
{
    // Each pass turns the label by one degree, so its rotation in degrees counts the passes that
    // Finish allowed.
    Code().Cmd(A::kCommandTypeRotate).P(c).N(1.0f).End().Cmd(A::kCommandTypeRestart).End();
    const uint64_t iBound = 2 * uint64_t(a->GetCode().GetDataSize()) + 2;
    // The cap is shared by all actions, so the order matters: 4 is tried first, and the closing 0
    // also restores the normal bound for the tests that follow.
    for (const uint64_t iCap : { uint64_t(4), uint64_t(0) })
    {
        HUDAction::SetMaxFinishStepsForTests(iCap);
        // Rotate adds to the current angle, so the count has to start again from zero.
        c->SetRotation(0.0f);
        t->CallAction(a);
        t->FinishAction(a, false);
        EXPECT_NEAR(c->GetRotation(), float(iCap ? iCap : iBound) * 0.017453292f, 1e-4f) << iCap;
    }
}

TEST_F(HUDActionRunTest, AFifthCallArgumentIsDropped)
{
    HUDAction *b = t->CreateAction("b");
    // The boolean after the pointer is the wait flag; the five values after it are the call
    // arguments, of which b keeps the first four.
    Code().Cmd(A::kCommandTypeCallAction).P(b).B(false).N(1.0f).S("two").B(true).N(4.0f).N(5.0f).End();
    Code().Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    EXPECT_EQ(b->GetCallArgumentCount(), 4u);
    EXPECT_EQ(b->CallArgumentGet_Number(0), 1.0f);
    EXPECT_STREQ(b->CallArgumentGet_String(1), "two");
    EXPECT_TRUE(b->CallArgumentGet_Boolean(2));
    EXPECT_EQ(b->CallArgumentGet_Number(3), 4.0f);
    EXPECT_EQ(c->GetOpacity(), 7u);                                 // the list ended where it should
}

// Tree walks

TEST_F(HUDActionRunTest, ADeferredStopBlocksACallUntilTheEndOfTheNextFrameStep)
{
    // The sleep lasts 1000 s, so only the stop can end the action within one frame of 0.1 s.
    Code().Cmd(A::kCommandTypeSleep).N(1e6f).End();
    t->CallAction(a);
    // With true the stop is only noted. The action still counts as running, so the call below is
    // refused until a frame has carried the stop out.
    t->StopAction(a, true);
    EXPECT_FALSE(t->CallAction(a));
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_TRUE(t->CallAction(a));
}

TEST_F(HUDActionRunTest, TheActionAfterAFinishingOneIsSteppedInTheSameFrame)
{
    HUDAction *b = t->CreateAction("b");
    Code(b).Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    Code().Cmd(A::kCommandTypeSetWidth).P(c).N(50.0f).End();
    // Here a is called first and ends in its own step. If the walk lost its place when a drops
    // out, b would be missed and opacity would stay 255.
    t->CallAction(a);
    t->CallAction(b);
    t->RunOneFrame(0.1f);
    EXPECT_EQ(State(), "w1 o7 end");
    EXPECT_FALSE(b->IsRunning());
}

TEST_F(HUDActionRunTest, ActionsCallingEachOtherAsTheyFinishStepOnceEachPerFrame)
{
    HUDAction *b = t->CreateAction("b");
    HUDElement *d = t->CreateElement(HUDElement::kComponentTypeLabel, "d");
    // Each action turns its own element, so the two angles count the steps of a and b separately.
    Code().Cmd(A::kCommandTypeRotate).P(c).N(1.0f).End().Cmd(A::kCommandTypeCallAction).P(b).B(false).End();
    Code(b).Cmd(A::kCommandTypeRotate).P(d).N(1.0f).End().Cmd(A::kCommandTypeCallAction).P(a).B(false).End();
    t->CallAction(a);
    // Only a is called from here. It calls b during the first walk and b is stepped in that same
    // frame, so both reach 4 degrees; calling a again from b must not step a twice in a frame.
    for (int i = 0; i < 4; ++i) t->RunOneFrame(0.1f);
    EXPECT_FLOAT_EQ(c->GetRotation(), 4.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(d->GetRotation(), 4.0f * 0.017453292f);
}

TEST_F(HUDActionRunTest, FinishActionOnItselfEndsItAfterTheCommand)
{
    // Finishing another action runs the rest of its code, but an action that names itself drops
    // what follows: opacity stays 255.
    Code().Cmd(A::kCommandTypeFinishAction).P(a).End().Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    EXPECT_EQ(State(), "w0 o255 end");
    EXPECT_TRUE(t->CallAction(a));
}

// A finishes B, whose code finishes A: A ends after its command, B runs to its end, nothing hangs
TEST_F(HUDActionRunTest, AChainOfFinishesEndsTheActionBeingRun)
{
    HUDAction *b = t->CreateAction("b");
    HUDElement *d = t->CreateElement(HUDElement::kComponentTypeLabel, "d");
    Code().Cmd(A::kCommandTypeFinishAction).P(b).End().Cmd(A::kCommandTypeSetOpacity).P(c).N(7.0f).End();
    // The sleep keeps b from getting past its first command in a 0.1 s frame, so the rest of b can
    // run only through the finish from a.
    Code(b).Cmd(A::kCommandTypeSleep).N(1000.0f).End().Cmd(A::kCommandTypeFinishAction).P(a).End()
           .Cmd(A::kCommandTypeSetOpacity).P(d).N(9.0f).End();
    t->CallAction(b);
    t->CallAction(a);
    t->RunOneFrame(0.1f);
    // Opacity 255 shows that a did not go on to its second command, and 9 on d shows that b did go
    // on after finishing a.
    EXPECT_EQ(c->GetOpacity(), 255u);
    EXPECT_EQ(d->GetOpacity(), 9u);
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(a->IsRunning() || b->IsRunning());
}

// Actions that finish the next one in a long chain nest: past the depth the rest is given up
TEST_F(HUDActionRunTest, AChainOfFinishesIsBoundedInDepth)
{
    std::vector<HUDAction *> aChain;
    for (int i = 0; i < 100; ++i)
    {
        char s[8];
        std::snprintf(s, sizeof(s), "x%d", i);
        aChain.push_back(t->CreateAction(s));
    }
    // x99 gets no code. Every other action finishes the next one before it turns the label by one
    // degree, so the angle counts the actions that got control back and ran on.
    for (size_t i = 0; i + 1 < aChain.size(); ++i)
        Code(aChain[i]).Cmd(A::kCommandTypeFinishAction).P(aChain[i + 1]).End().Cmd(A::kCommandTypeRotate).P(c).N(1.0f).End();
    LogCapture oLog;
    t->FinishAction(aChain[0], false);
    // The 64 actions x0 to x63 nest; x64 is given up with one log line, and x65 to x99 are never
    // reached.
    EXPECT_EQ(oLog.aLines(), std::vector<std::string>{ "0:HUD : Could not finish action 'x64'" });
    EXPECT_NEAR(c->GetRotation(), 64.0f * 0.017453292f, 1e-5f);  // x0 to x63 ran their rest
}

// A component found valid by one step and destroyed before the next is looked up again, not used
TEST_F(HUDActionRunTest, AComponentDestroyedBetweenStepsIsNotUsed)
{
    HUDElement *d = t->CreateElement(HUDElement::kComponentTypeLabel, "d");
    Code().Cmd(A::kCommandTypeSetOpacity).P(d).N(7.0f).End().Cmd(A::kCommandTypeSleep).N(100.0f).End()
          .Cmd(A::kCommandTypeSetOpacity).P(d).N(9.0f).End().Cmd(A::kCommandTypeSetOpacity).P(c).N(5.0f).End();
    t->CallAction(a);
    // Sets opacity 7 on d and stops in the sleep, so the next command for d is left for the
    // following frame.
    t->RunOneFrame(0.1f);
    EXPECT_EQ(d->GetOpacity(), 7u);
    // The code still holds the address of d, so the next step must find out that the element is
    // gone before touching it.
    t->DestroyElement(d);
    t->RunOneFrame(0.1f);
    // Opacity 5 on c shows that the command for the destroyed element was passed over and the code
    // after it still ran.
    EXPECT_EQ(State(), "w0 o5 end");
}
