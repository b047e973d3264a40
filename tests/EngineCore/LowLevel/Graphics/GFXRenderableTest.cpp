/*
 * Checks how GFXRenderable measures the time since it was last drawn. The fixture starts the
 * kernel with its main timer at 10, tests move the timer on with Frame, and an instance's delta is
 * the timer's value minus the stamp it holds. Construction and UpdateRenderingTime set the stamp,
 * and copying carries it over. The last test does without the fixture, because it needs a kernel
 * that has no timer yet.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::EngineCore;

namespace {

// The kernel's main timer, moved by hand: each Frame is one timer update.
class GFXRenderableTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
        pTimer = Kernel::GetInstance()->GetMainTimer();
        ASSERT_NE(pTimer, nullptr);
        // The start is not 0, so an instance that failed to take the time on construction would
        // show a delta of 10 instead of 0.
        pTimer->SetElapsed(10.0f);
    }
    void TearDown( ) override { Kernel::GetInstance()->Shutdown(); }
    void Frame( float fDt ) { pTimer->SetElapsed(pTimer->GetElapsed() + fDt); }

    Timer *pTimer = nullptr;
};

// A derived instance destroyed through its base.
struct Shape : GFXRenderable
{
    explicit Shape( bool *p ) : pDestroyed(p) { }
    ~Shape( ) override { *pDestroyed = true; }
    bool *pDestroyed;
};

} // namespace

TEST_F(GFXRenderableTest, NewInstanceCountsAsJustDrawn)
{
    GFXRenderable a;
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 0.0f);
    Frame(0.25f);
    Frame(0.5f);
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 0.75f);       // never drawn: the delta keeps growing
    GFXRenderable b;
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), 0.0f);
}

TEST_F(GFXRenderableTest, DrawingStampsTheFrameTime)
{
    GFXRenderable a, b;
    Frame(1.5f);
    a.UpdateRenderingTime();
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 0.0f);
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), 1.5f);
    b.UpdateRenderingTime();                                // same frame: same time
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), a.GetLastRenderingTimeDelta());
    Frame(0.5f);
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 0.5f);
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), 0.5f);
}

TEST_F(GFXRenderableTest, CopiesKeepTheTimeUntilEitherIsDrawn)
{
    GFXRenderable a;
    Frame(2.0f);
    // The timer reads 12: b copies a's stamp of 10 and shows 2, while c takes 12 on construction
    // and shows 0 until the assignment gives it 10.
    GFXRenderable b(a), c;
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), 2.0f);
    EXPECT_EQ(c.GetLastRenderingTimeDelta(), 0.0f);
    c = a;
    EXPECT_EQ(c.GetLastRenderingTimeDelta(), 2.0f);
    Frame(1.0f);
    b.UpdateRenderingTime();
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 3.0f);
    EXPECT_EQ(b.GetLastRenderingTimeDelta(), 0.0f);
    EXPECT_EQ(c.GetLastRenderingTimeDelta(), 3.0f);
}

TEST_F(GFXRenderableTest, DestroyedThroughTheBase)
{
    bool bDestroyed = false;
    // The pointer is to the base, so the flag gets set only through a virtual base destructor.
    std::unique_ptr<GFXRenderable> p(new Shape(&bDestroyed));
    p.reset();
    EXPECT_TRUE(bDestroyed);
}

TEST(GFXRenderable, WithoutAMainTimerTimesReadZero)
{
    ASSERT_EQ(Kernel::GetInstance()->GetMainTimer(), nullptr);
    GFXRenderable a;
    // Without a timer this must neither fail nor store anything but 0, which the delta of 4
    // further down confirms.
    a.UpdateRenderingTime();
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 0.0f);

    // Made before the timer exists, it holds 0: the delta is the timer's whole time.
    ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient));
    Kernel::GetInstance()->GetMainTimer()->SetElapsed(4.0f);
    EXPECT_EQ(a.GetLastRenderingTimeDelta(), 4.0f);
    Kernel::GetInstance()->Shutdown();
}
