// The tree's frame step: its running actions (calls, deferred and immediate stops, finishing,
// pausing), its timers calling actions, the shutdown test, and a steady frame that allocates nothing.
//
// Actions here have no command yet: an empty action finishes in its first step; an action whose code
// is one end mark finishes in its first step too, unless it is paused, when it stays running.

#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class HUDTreeFrameTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        pSaved = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        t = Memory::New<HUDTree>();
    }
    void TearDown( ) override
    {
        t->Release();
        Kernel::GetInstance()->Shutdown();
        Log::SetOutputFile(pSaved);
    }
    // An action that stays running while paused
    HUDAction *Held( const char *pTag )
    {
        HUDAction *a = t->CreateAction(pTag);
        a->CommandWrite_EndMark();
        return a;
    }
    bool CallPaused( HUDAction *a )
    {
        const bool b = t->CallAction(a);
        a->SetPaused(true);
        return b;
    }

    HUDTree    *t               = nullptr;
    FILE       *pSaved          = nullptr;
};

} // namespace

TEST_F(HUDTreeFrameTest, AnEmptyActionIsCalledSteppedAndDroppedInOneFrame)
{
    HUDAction *a = t->CreateAction("a");
    EXPECT_FALSE(a->IsRunning());
    EXPECT_TRUE(t->CallAction(a));
    EXPECT_TRUE(a->IsRunning());
    EXPECT_TRUE(t->IsActionRunning(a));
    EXPECT_TRUE(t->HasActionRunning());
    EXPECT_TRUE(t->RunOneFrame(0.016f));
    EXPECT_FALSE(a->IsRunning());
    EXPECT_FALSE(t->HasActionRunning());
    EXPECT_TRUE(t->CallAction(a));                                  // and can be called again
    EXPECT_FALSE(t->IsActionRunning(nullptr));
}

TEST_F(HUDTreeFrameTest, CallsRefusedAndNoRestart)
{
    HUDTree *pOther = Memory::New<HUDTree>();
    HUDAction *a = Held("a");
    EXPECT_FALSE(t->CallAction(nullptr));
    EXPECT_FALSE(t->CallAction(pOther->CreateAction("x")));
    EXPECT_FALSE(t->CallActionWithTag("none"));
    ASSERT_TRUE(CallPaused(a));
    EXPECT_FALSE(t->CallAction(a));                                 // already running: not restarted
    EXPECT_TRUE(a->IsPaused());
    EXPECT_FALSE(t->CallActionWithTag("a"));
    for (int i = 0; i < 3; ++i) t->RunOneFrame(1.0f);
    EXPECT_TRUE(a->IsRunning());                                    // paused: never finished
    HUDAction *b = Held("b");
    t->SetInitialAction(b);
    EXPECT_TRUE(b->IsRunning());
    HUDAction *c = t->CreateAction("c");
    EXPECT_TRUE(t->CallActionWithTag("c"));
    EXPECT_TRUE(c->IsRunning());
    t->RunOneFrame(0.0f);
    EXPECT_FALSE(b->IsRunning() || c->IsRunning());
    EXPECT_TRUE(a->IsRunning());
    pOther->Release();
}

TEST_F(HUDTreeFrameTest, Stops)
{
    struct Row
    {
        const char *pName;
        std::function<void ( HUDTree *, HUDAction * )> fStop;
        bool bRunningAfterStop;                                     // before the next frame step
    } aRows[] = {
        { "deferred",                   []( HUDTree *t, HUDAction *a ) { t->StopAction(a, true); },         true  },
        { "immediate",                  []( HUDTree *t, HUDAction *a ) { t->StopAction(a, false); },        false },
        { "deferred by tag",            []( HUDTree *t, HUDAction * ) { t->StopActionWithTag("a", true); }, true  },
        { "immediate by tag",           []( HUDTree *t, HUDAction * ) { t->StopActionWithTag("a", false); }, false },
        { "all deferred",               []( HUDTree *t, HUDAction * ) { t->StopAllActions(true); },         true  },
        { "all immediate",              []( HUDTree *t, HUDAction * ) { t->StopAllActions(false); },        false },
        { "finished, deferred",         []( HUDTree *t, HUDAction *a ) { t->FinishAction(a, true); },       true  },
        { "finished, immediate",        []( HUDTree *t, HUDAction *a ) { t->FinishAction(a, false); },      false },
        { "finished by tag",            []( HUDTree *t, HUDAction * ) { t->FinishActionWithTag("a", false); }, false },
        { "all finished, deferred",     []( HUDTree *t, HUDAction * ) { t->FinishAllActions(true); },       true  },
        { "all finished, immediate",    []( HUDTree *t, HUDAction * ) { t->FinishAllActions(false); },      false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        t->Reset();
        HUDAction *a = Held("a"), *b = Held("b");
        ASSERT_TRUE(CallPaused(a));
        ASSERT_TRUE(CallPaused(b));
        r.fStop(t, a);
        EXPECT_EQ(a->IsRunning(), r.bRunningAfterStop);
        // A stopping action cannot be called again until the end of the next frame step
        EXPECT_EQ(t->CallAction(a), !r.bRunningAfterStop);
        if (!r.bRunningAfterStop) t->StopAction(a, false);
        t->RunOneFrame(0.1f);
        EXPECT_FALSE(a->IsRunning());
        EXPECT_TRUE(t->CallAction(a));
        a->SetPaused(true);
        t->RunOneFrame(0.1f);                                       // the stop is spent: it runs on
        EXPECT_TRUE(a->IsRunning());
    }
}

TEST_F(HUDTreeFrameTest, FinishingRunsAPausedActionToItsEnd)
{
    HUDAction *a = Held("a"), *b = Held("b"), *pIdle = Held("idle");
    ASSERT_TRUE(CallPaused(a));
    ASSERT_TRUE(CallPaused(b));
    t->FinishAction(a, true);
    EXPECT_FALSE(a->IsPaused());                                    // finished: unpaused
    EXPECT_TRUE(b->IsPaused());
    pIdle->SetPaused(true);
    t->FinishAction(pIdle, false);                                  // an idle action of the tree is finished too
    EXPECT_FALSE(pIdle->IsPaused());
    EXPECT_FALSE(pIdle->IsRunning());
    t->FinishAllActions(false);
    EXPECT_FALSE(b->IsPaused());
    EXPECT_FALSE(t->HasActionRunning());
}

TEST_F(HUDTreeFrameTest, PauseAndResumeAllActions)
{
    HUDAction *a = Held("a"), *b = Held("b"), *pIdle = Held("idle");
    ASSERT_TRUE(t->CallAction(a));
    ASSERT_TRUE(t->CallAction(b));
    t->PauseAllActions();
    EXPECT_TRUE(a->IsPaused() && b->IsPaused());
    EXPECT_FALSE(pIdle->IsPaused());                                // only running actions
    for (int i = 0; i < 5; ++i) t->RunOneFrame(1.0f);
    EXPECT_TRUE(a->IsRunning() && b->IsRunning());
    t->ResumeAllActions();
    EXPECT_FALSE(a->IsPaused() || b->IsPaused());
    t->RunOneFrame(1.0f);
    EXPECT_FALSE(t->HasActionRunning());
}

TEST_F(HUDTreeFrameTest, PausedActionsStayUnlessTheirCodeIsEmpty)
{
    // Frames after frames of paused actions only, then changes between frames: each is seen
    HUDAction *a = Held("a"), *b = Held("b"), *pEmpty = t->CreateAction("empty");
    ASSERT_TRUE(CallPaused(a));
    ASSERT_TRUE(CallPaused(b));
    for (int i = 0; i < 3; ++i) t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsRunning() && b->IsRunning());
    ASSERT_TRUE(CallPaused(pEmpty));                                // paused, but with nothing to run: it ends
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(pEmpty->IsRunning());
    EXPECT_TRUE(a->IsRunning() && b->IsRunning());
    t->RunOneFrame(0.1f);
    a->SetPaused(false);                                            // resumed between frames
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_TRUE(b->IsRunning());
    t->RunOneFrame(0.1f);
    t->DestroyAction(b);                                            // a paused entry destroyed
    HUDAction *c = Held("c");
    ASSERT_TRUE(t->CallAction(c));
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(t->HasActionRunning());
    ASSERT_TRUE(CallPaused(a));
    t->RunOneFrame(0.1f);
    t->RunOneFrame(0.1f);
    a->SetPaused(false);
    a->SetPaused(true);                                             // back as it was: still skipped safely
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(a->IsRunning());
    t->ResumeAllActions();
    t->RunOneFrame(0.1f);
    EXPECT_FALSE(t->HasActionRunning());
}

TEST_F(HUDTreeFrameTest, DestroyingAnActionTakesItOutOfTheRunningList)
{
    HUDAction *a = Held("a"), *b = Held("b");
    ASSERT_TRUE(CallPaused(a));
    ASSERT_TRUE(CallPaused(b));
    t->StopAction(a, true);
    t->DestroyAction(a);
    EXPECT_FALSE(t->IsActionRunning(a));
    t->RunOneFrame(0.1f);
    EXPECT_TRUE(b->IsRunning());
    EXPECT_EQ(t->GetActionCount(), 1u);
}

TEST_F(HUDTreeFrameTest, ATickCallsItsActionWhichTakesItsFirstStepInThatFrame)
{
    // The action is left paused while idle: a call clears that (the call's own reset), and a step
    // that finishes takes it out of the running list. So "not paused and not running" after a frame
    // means "called and stepped in that frame".
    HUDAction *a = Held("a");
    a->SetPaused(true);
    HUDTimer *pTimer = t->CreateTimer("t");
    pTimer->SetTickTime(0.5f);
    pTimer->SetOnTickAction(a);
    HUDTimer *pSilent = t->CreateTimer(nullptr);                    // no action: ticks, calls nothing
    pSilent->SetTickTime(0.25f);
    pSilent->Start();
    pTimer->Start();
    t->RunOneFrame(0.3f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_FALSE(a->IsRunning());
    t->RunOneFrame(0.3f);                                           // elapsed 0.6: the tick
    EXPECT_FALSE(a->IsPaused());
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(pTimer->GetElapsedTime(), 0.0f);
    EXPECT_FALSE(t->HasActionRunning());
    // A running action is not restarted by a tick
    ASSERT_TRUE(CallPaused(a));
    t->RunOneFrame(1.0f);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(a->IsRunning());
}

TEST_F(HUDTreeFrameTest, NothingRunsWhileTheEngineShutsDown)
{
    HUDTimer *pTimer = t->CreateTimer("t");
    pTimer->Start();
    HUDAction *a = t->CreateAction("a");
    ASSERT_TRUE(t->CallAction(a));
    Kernel::GetInstance()->SetWillShutdown();
    EXPECT_FALSE(t->RunOneFrame(0.5f));
    EXPECT_EQ(pTimer->GetElapsedTime(), 0.0f);
    EXPECT_TRUE(a->IsRunning());
}

TEST_F(HUDTreeFrameTest, TheAnimationTimeStaysZero)
{
    for (int i = 0; i < 10; ++i) t->RunOneFrame(0.5f);
    EXPECT_EQ(t->GetAnimTime(), 0.0f);
}

TEST_F(HUDTreeFrameTest, ASteadyFrameAllocatesNothing)
{
    // Running timers, some ticking every frame into an action that finishes at once, paused actions,
    // deferred stops, and a sound playing on a recording device
    VelmoTest::RecordingAudioBackend oBackend;
    VelmoTest::TestSoundDevice oDevice(&oBackend);
    ASSERT_TRUE(oDevice.Init());
    SNDDevice *pSavedDevice = Kernel::GetInstance()->pSNDDevice;
    Kernel::GetInstance()->pSNDDevice = &oDevice;
    SoundBank *pBank = nullptr;
    SNDSound *pSound = nullptr;
    ASSERT_TRUE(SoundBank::Create(&pBank));
    ASSERT_TRUE(SNDSound::Create(&pSound));
    pBank->SetSound(0, pSound);
    t->SetSoundBank(pBank);
    t->PlayASound(0, 1.0f, true);
    ASSERT_TRUE(t->IsSoundPlaying(0));

    HUDAction *pQuick = t->CreateAction("quick");
    for (int i = 0; i < 20; ++i)
    {
        HUDTimer *p = t->CreateTimer(nullptr);
        p->SetTickTime(i % 2 ? 0.0f : 1.0f);
        p->SetOnTickAction(pQuick);
        p->Start();
    }
    for (int i = 0; i < 10; ++i) CallPaused(Held(nullptr));
    t->RunOneFrame(0.016f);                                         // the lists reach their size
    t->StopAction(pQuick, true);
    t->RunOneFrame(0.016f);

    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    for (int i = 0; i < 1000; ++i)
    {
        if (i % 7 == 0) t->StopAction(pQuick, true);
        ASSERT_TRUE(t->RunOneFrame(0.016f));
    }
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    EXPECT_TRUE(t->IsSoundPlaying(0));

    t->SetSoundBank(nullptr);
    pSound->Release();
    pBank->Release();
    Kernel::GetInstance()->pSNDDevice = pSavedDevice;
}
