#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Handle.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace Corvane::EngineCore;

// ------------------------------------------------------------------------------------------
// Start-up order: one recorder per step, declared in reverse so that only the steps order them.
// The recorders hold pooled strings from construction to destruction: the string manager must
// be alive around all of them. A sentinel constructed before everything checks, as the very
// last destructor, that the recorders went in the reverse order, and fails the process if not.
// ------------------------------------------------------------------------------------------

namespace {

constexpr int kSteps = 9;
int aConstructed[kSteps];   int iConstructed = 0;
int aDestroyed[kSteps];     int iDestroyed = 0;
bool bKernelBeforeRecorders = false;

struct Sentinel
{
    ~Sentinel( )
    {
        std::fprintf(stderr, "exit order:");
        for (int i = 0; i < iDestroyed; ++i) std::fprintf(stderr, " %d", aDestroyed[i]);
        std::fprintf(stderr, "\n");
        bool bOk = iDestroyed == kSteps;
        for (int i = 0; bOk && i < kSteps; ++i) bOk = aDestroyed[i] == VELMO_STARTUP_STEP_LAST - i;
        if (!bOk)
        {
            std::fprintf(stderr, "statics destroyed out of order\n");
            _exit(3);
        }
    }
};

struct Recorder
{
    explicit Recorder( int iStep ) : iStep(iStep), sText("pooled")
    {
        if (iStep == VELMO_STARTUP_STEP_CORE) bKernelBeforeRecorders = Kernel::GetInstance()->GetMainThreadID() != 0;
        aConstructed[iConstructed++] = iStep;
    }
    ~Recorder( )
    {
        aDestroyed[iDestroyed++] = iStep;
        sText.Empty();
    }
    int     iStep;
    String  sText;
};

} // namespace

__attribute__((init_priority(101))) static Sentinel oSentinel;
VELMO_STARTUP(VELMO_STARTUP_STEP_LAST)              static Recorder oLast(VELMO_STARTUP_STEP_LAST);
VELMO_STARTUP(VELMO_STARTUP_STEP_MESH_GENERATOR)    static Recorder oMesh(VELMO_STARTUP_STEP_MESH_GENERATOR);
VELMO_STARTUP(VELMO_STARTUP_STEP_PLUGIN_PACKAGES)   static Recorder oPlugin(VELMO_STARTUP_STEP_PLUGIN_PACKAGES);
VELMO_STARTUP(VELMO_STARTUP_STEP_SCRIPT_PACKAGES)   static Recorder oScript(VELMO_STARTUP_STEP_SCRIPT_PACKAGES);
VELMO_STARTUP(VELMO_STARTUP_STEP_AI_RUNNING_STACK)  static Recorder oAI(VELMO_STARTUP_STEP_AI_RUNNING_STACK);
VELMO_STARTUP(VELMO_STARTUP_STEP_AUDIO_BUFFER)      static Recorder oBuffer(VELMO_STARTUP_STEP_AUDIO_BUFFER);
VELMO_STARTUP(VELMO_STARTUP_STEP_AUDIO_TIMER)       static Recorder oTimer(VELMO_STARTUP_STEP_AUDIO_TIMER);
VELMO_STARTUP(VELMO_STARTUP_STEP_AUDIO_EXTERNAL)    static Recorder oExternal(VELMO_STARTUP_STEP_AUDIO_EXTERNAL);
VELMO_STARTUP(VELMO_STARTUP_STEP_CORE)              static Recorder oCore(VELMO_STARTUP_STEP_CORE);

TEST(StartupOrder, StepsConstructInOrderAfterStringManagerAndKernel)
{
    ASSERT_EQ(iConstructed, kSteps);
    for (int i = 0; i < kSteps; ++i) EXPECT_EQ(aConstructed[i], VELMO_STARTUP_STEP_CORE + i);
    EXPECT_TRUE(bKernelBeforeRecorders);
    EXPECT_TRUE(StringManager::GetInstance()->IsOwnerThread());
    EXPECT_EQ(iDestroyed, 0);
}

TEST(StartupOrder, ExitRunsTheStepsBackwards)
{
    // A child process leaves through exit(): the statics are destroyed and the sentinel, last of
    // all, prints the order in which the recorders went.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "exit order: 112 111 110 109 108 107 106 105 104\n");
}

// ------------------------------------------------------------------------------------------
// RefCounter and Handle
// ------------------------------------------------------------------------------------------

namespace {

int iDestroyedCounters = 0;

class Counted : public RefCounter
{
public:
    void Release( ) override { if (DropReference()) { Counted *p = this; Memory::Delete(p); } }
    ~Counted( ) override { ++iDestroyedCounters; }
};

} // namespace

TEST(RefCounter, LastReleaseDestroys)
{
    Counted *p = Memory::New<Counted>();
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->AddRef();
    EXPECT_EQ(p->GetRefCount(), 2u);
    p->Release();
    EXPECT_EQ(iDestroyedCounters, 0);
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Release();
    EXPECT_EQ(iDestroyedCounters, 1);
}

TEST(Handle, StartsEmptyAndCopiesBothFields)
{
    Handle h;
    EXPECT_EQ(h.GetFlags(), 0u);
    EXPECT_EQ(h.GetValue(), nullptr);
    int x = 0;
    h.SetFlags(7);
    h.SetValue(&x);
    Handle g;
    g = h;
    EXPECT_EQ(g.GetFlags(), 7u);
    EXPECT_EQ(g.GetValue(), &x);
}
