/*
 * Steps particle instances on a worker thread and checks what comes back to the main thread. Each
 * threaded test puts an updater in the kernel's slot, and RunOneFrame then hands an instance's
 * step to that updater and shows the result a frame later. Flush is the meeting point: once it
 * returns no job is queued, and a requested step is finished and ready for the next RunOneFrame to
 * collect. The later tests end the updater while jobs may be pending, and change systems, fields
 * and instances while steps may be running.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// The kernel's updater slot holds the test's updater while a test runs.
class GFXParticleSystemUpdaterTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // Logging and the random seed are global state. The fixed seed gives each test the same
        // start, and TearDown turns logging on again for whatever runs next.
        Log::Enable(false);
        Math::SetRandomSeed(99);
    }
    void TearDown( ) override
    {
        // Most updaters here are locals of the test body and are already destroyed when TearDown
        // runs, so the slot must stop pointing at them before the systems are released.
        Kernel::GetInstance()->pParticleSystemUpdater = nullptr;
        for (GFXParticleSystem *p : aSystems) p->Release();
        Log::Enable(true);
    }
    // With an initial share of 1.0 and no delay the whole maximum is alive from the first step, so
    // a system made with 32 shows 32 particles. The fixture keeps the reference and gives it up in
    // TearDown, so tests don't release what they get here.
    GFXParticleSystem *System( uint16_t iMax )
    {
        GFXParticleSystem *p = nullptr;
        EXPECT_TRUE(GFXParticleSystem::Create(&p));
        p->SetParticleMaxCount(iMax);
        p->SetParticleInitialyAlive(1.0f);
        p->SetParticleGenerationInitialDelay(0.0f);
        aSystems.push_back(p);
        return p;
    }
    std::vector<GFXParticleSystem *> aSystems;
};

} // namespace

TEST_F(GFXParticleSystemUpdaterTest, SettingsAndFlushWithoutThread)
{
    GFXParticleSystemUpdater u;
    EXPECT_STREQ(u.GetName(), "GFXParticleSystemUpdaterThread");
    EXPECT_EQ(Thread::GetPriorityLevel(u.GetPriority()), 0);
    EXPECT_EQ(u.GetProcessor(), 2u);
    EXPECT_FALSE(u.IsRunning());
    u.Flush();                                                      // returns at once
    EXPECT_EQ(u.GetQueuedJobCount(), 0u);
}

TEST_F(GFXParticleSystemUpdaterTest, FirstPushStartsTheThreadAndResultsComeBackLater)
{
    GFXParticleSystemUpdater u;
    Kernel::GetInstance()->pParticleSystemUpdater = &u;
    GFXParticleSystem *s = System(32);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    EXPECT_FALSE(o.RunOneFrame(0.1f, nullptr));                     // lists
    EXPECT_FALSE(u.IsRunning());
    EXPECT_FALSE(o.RunOneFrame(0.1f, nullptr));                     // handed out: nothing to show yet
    EXPECT_TRUE(u.IsRunning());
    EXPECT_TRUE(o.IsUpdateRequested());
    u.Flush();
    EXPECT_EQ(u.GetQueuedJobCount(), 0u);
    EXPECT_TRUE(o.IsUpdateFinished());
    EXPECT_TRUE(o.RunOneFrame(0.1f, nullptr));                      // collected, next step handed out
    EXPECT_EQ(o.GetParticleAliveCount(), 32);
    // Waits for the step that o has just handed out, so the worker is idle when the seed is set
    // below.
    u.Flush();
    EXPECT_TRUE(u.IsRunning());

    // The worker's results equal a synchronous run from the same seed.
    Math::SetRandomSeed(5);
    GFXParticleSystemInstance a;
    a.SetParticleSystem(s);
    // Flushing after each frame keeps the steps in a fixed order. The step handed out in the sixth
    // frame is finished but not collected, so the list still shows the result of the one before.
    for (int k = 0; k < 6; ++k) { a.RunOneFrame(0.05f, nullptr); u.Flush(); }
    Math::SetRandomSeed(5);
    GFXParticleSystem *t = System(32);
    t->SetSystemUseSynchronousUpdate(true);
    GFXParticleSystemInstance b;
    b.SetParticleSystem(t);
    // The worker shows each step one frame later: the synchronous run does one frame fewer.
    for (int k = 0; k < 5; ++k) b.RunOneFrame(0.05f, nullptr);
    ASSERT_EQ(a.GetParticleAliveCount(), b.GetParticleAliveCount());
    // Compares raw bytes, so the two runs must agree exactly and not just within a tolerance.
    EXPECT_EQ(std::memcmp(a.GetParticleList(), b.GetParticleList(), sizeof(GFXParticle) * a.GetParticleAliveCount()), 0);
    o.SetParticleSystem(nullptr);
    a.SetParticleSystem(nullptr);
}

TEST_F(GFXParticleSystemUpdaterTest, DestructionWithQueuedJobsLeavesTheirInstancesFinished)
{
    // Created on the heap so that the test can end it while the instances live on.
    auto *u = Memory::New<GFXParticleSystemUpdater>();
    Kernel::GetInstance()->pParticleSystemUpdater = u;
    GFXParticleSystem *s = System(64);
    std::vector<std::unique_ptr<GFXParticleSystemInstance>> aInstances;
    for (int i = 0; i < 40; ++i)
    {
        aInstances.push_back(std::make_unique<GFXParticleSystemInstance>());
        aInstances.back()->SetParticleSystem(s);
        aInstances.back()->RunOneFrame(0.1f, nullptr);
    }
    // The first frame only listed the instances. This second one hands out 40 steps, some of which
    // may already have run when the updater is deleted.
    for (auto &p : aInstances) p->RunOneFrame(0.1f, nullptr);
    // Emptied before the deletion, so that the later RunOneFrame calls find no updater and step on
    // this thread.
    Kernel::GetInstance()->pParticleSystemUpdater = nullptr;
    Memory::Delete(u);
    for (auto &p : aInstances)
    {
        // Nothing has collected the result yet, so the request still stands. It must also count as
        // finished, or an instance would wait for a worker that is gone.
        EXPECT_TRUE(p->IsUpdateRequested());
        EXPECT_TRUE(p->IsUpdateFinished());
        p->RunOneFrame(0.1f, nullptr);                              // collects, then steps here
    }
    aInstances.clear();                                             // no instance waits
}

TEST_F(GFXParticleSystemUpdaterTest, WorkerStepsWhileTheMainThreadChangesEverything)
{
    // This test checks no values. It passes by getting through 120 frames and the teardown without
    // a crash or a hang.
    GFXParticleSystemUpdater u;
    Kernel::GetInstance()->pParticleSystemUpdater = &u;
    GFXParticleSystem *s0 = System(64), *s1 = System(96);
    s1->SetEmitterType(GFXParticleSystem::kEmitterSphere);
    s1->SetEmitterParam(1, 2.0f);
    s1->SetParticleRotationSpeed(0.5f);
    s1->SetSystemModulateColorBySceneAmbient(true);
    GFXParticleVortexField *v = GFXParticleVortexField::Create();
    GFXParticleAttractorField *a = GFXParticleAttractorField::Create(0);
    v->SetFlags(GFXParticleField::kFlagActive);
    a->SetFlags(GFXParticleField::kFlagActive);

    std::vector<std::unique_ptr<GFXParticleSystemInstance>> aInstances;
    for (int i = 0; i < 24; ++i)
    {
        aInstances.push_back(std::make_unique<GFXParticleSystemInstance>());
        aInstances.back()->SetParticleSystem(i % 2 ? s1 : s0);
        aInstances.back()->AddField(v);
    }
    for (int f = 0; f < 120; ++f)
    {
        s0->SetParticleGravity(float(f % 7) / 7.0f);
        s1->SetParticleFriction(float(f % 5) / 5.0f);
        GFXColor c;
        c.SetR8G8B8A8(0x01020304u * uint32_t(f));
        s0->SetParticleColor1(c);
        v->SetGlobalPosition(Vector3(float(f % 3), 0.0f, 0.0f));
        v->SetStrength(1.0f + float(f % 4));
        // Happens in frames 29, 59, 89 and 119 and switches the maximum between 64 and 48, so the
        // particle storage changes size while steps may be pending.
        if (f % 30 == 29) s0->SetParticleMaxCount(uint16_t(s0->GetParticleMaxCount() == 64 ? 48 : 64));
        GFXParticleSystemInstance::SetRotationsEnabled(f % 2 == 0);
        for (size_t i = 0; i < aInstances.size(); ++i)
        {
            GFXParticleSystemInstance &o = *aInstances[i];
            // The 24 instances take 24 consecutive values, so each of the 11 cases comes up at
            // least twice per frame. One instance moves through the cases in order from frame to
            // frame: the attractor is added and removed in the next frame, and a pause is followed
            // by play.
            switch ((f + int(i)) % 11)
            {
            case 1: o.AddField(a); break;
            case 2: o.RemoveField(a); break;
            case 3: o.Pause(); break;
            case 4: o.Play(); break;
            case 5: if (f % 3 == 0) o.SetParticleSystem(o.GetParticleSystem() == s0 ? s1 : s0); break;
            case 6: if (f % 4 == 0) o.Stop(); break;
            case 7: o.SetEmitterPosition(Vector3(float(f), 0.0f, 0.0f)); break;
            default: break;
            }
            o.RunOneFrame(0.016f, nullptr);
        }
    }
    // The switch is static and the last frame, 119, left it off, so it is put back for other
    // tests.
    GFXParticleSystemInstance::SetRotationsEnabled(true);
    aInstances.clear();                                             // each waits for its running step
    u.Flush();
    // The fields go last, after the instances that were given them.
    v->Release();
    a->Release();
}
