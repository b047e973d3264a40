#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Corvane::EngineCore;

TEST(Renderer, OwnsItsManagersAndRecordsTheDrawnScene)
{
    Renderer r(nullptr);
    ASSERT_NE(r.GetHUDManager(), nullptr);
    ASSERT_NE(r.GetShadowManager(), nullptr);
    ASSERT_NE(r.GetOcclusionManager(), nullptr);
    EXPECT_EQ(r.GetHUDManager()->GetRenderer(), &r);
    EXPECT_EQ(r.GetShadowManager()->GetRenderer(), &r);
    EXPECT_EQ(r.GetOcclusionManager()->GetRenderer(), &r);

    Scene *pScene = reinterpret_cast<Scene *>(uintptr_t(0x100));
    HUDTree *pTree = reinterpret_cast<HUDTree *>(uintptr_t(0x200));
    r.GetHUDManager()->DrawTree(pTree);
    r.GetHUDManager()->DrawTree(pTree);             // queued once
    r.GetHUDManager()->DrawTree(nullptr);
    EXPECT_EQ(r.GetHUDManager()->GetQueuedTreeCount(), 1u);
    EXPECT_TRUE(r.Draw(pScene, true));
    EXPECT_EQ(r.GetScene(), pScene);
    EXPECT_EQ(r.GetHUDManager()->GetQueuedTreeCount(), 0u);
    EXPECT_TRUE(r.DrawStereo(nullptr, 0.045f, 0.45f, 1, false));
    EXPECT_EQ(r.GetScene(), nullptr);
    EXPECT_TRUE(r.DrawOverlayMovie(nullptr));
    EXPECT_TRUE(r.DrawOverlayMovieTexture(nullptr));
}

TEST(Renderer, ManagerSettersStoreTheirValues)
{
    RendererShadowManager s;
    EXPECT_TRUE(s.IsEnabled());
    s.Enable(false);
    EXPECT_FALSE(s.IsEnabled());
    struct Case { uint16_t iIn; uint8_t iCascades, iPCF; uint16_t iMap; } aCases[] = {
        { 0, 1, 0, 128 }, { 1, 1, 0, 128 }, { 3, 2, 0, 128 }, { 4, 2, 4, 128 }, { 7, 2, 4, 128 }, { 8, 2, 8, 128 }, { 2048, 2, 8, 2048 },
    };
    for (const Case &c : aCases)
    {
        s.SetShadowCascadeCount(c.iIn);
        s.SetShadowPCFSampleCount(c.iIn);
        s.SetShadowMapSize(c.iIn);
        EXPECT_EQ(s.GetRequestedCascadeCount(), c.iCascades) << c.iIn;
        EXPECT_EQ(s.GetRequestedPCFSampleCount(), c.iPCF) << c.iIn;
        EXPECT_EQ(s.GetRequestedShadowMapSize(), c.iMap) << c.iIn;
    }
    s.EnableSoftShadows(false);
    s.EnableFixedResolution(true);
    s.SetShadowDepthBias(0.002f);
    s.SetShadowScreenSpaceBlurPassCount(12);
    s.SetShadowScreenSpaceBlurBufferDownScaleU(5);
    s.SetShadowScreenSpaceBlurBufferDownScaleV(2);
    EXPECT_FALSE(s.IsSoftShadowsRequested());
    EXPECT_TRUE(s.IsFixedResolutionEnabled());
    EXPECT_EQ(s.GetShadowDepthBias(), 0.002f);
    EXPECT_EQ(s.GetRequestedBlurPassCount(), 8);
    EXPECT_EQ(s.GetRequestedBlurDownScaleU(), 3);
    EXPECT_EQ(s.GetRequestedBlurDownScaleV(), 2);

    RendererOcclusionManager o;
    EXPECT_TRUE(o.IsEnabled());
    o.Enable(false);
    EXPECT_FALSE(o.IsEnabled());
}
