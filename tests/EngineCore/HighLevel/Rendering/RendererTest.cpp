/*
 * Checks a Renderer created without a device and the state its managers keep. The first test
 * follows a HUD tree through the queue and shows that a draw which cannot start still empties it.
 * The other two work on managers built on their own, with no renderer behind them, to pin down
 * defaults, clamping and setters that change nothing a getter can see. Where a scene, texture or
 * object is expected, some calls get made-up addresses, so these tests hold only while the called
 * code does not read through them.
 */
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Corvane::EngineCore;

TEST(Renderer, OwnsItsManagersAndRecordsTheDrawnScene)
{
    Renderer r(nullptr);
    ASSERT_NE(r.GetEffectManager(), nullptr);
    EXPECT_EQ(r.GetEffectManager()->GetRenderer(), &r);
    EXPECT_EQ(r.GetDefaultClearColor().GetR8G8B8A8(), 0x000000FFu);
    EXPECT_TRUE(r.GetUseBatching());
    EXPECT_EQ(r.GetDisplayMode(), 0u);
    ASSERT_NE(r.GetHUDManager(), nullptr);
    ASSERT_NE(r.GetShadowManager(), nullptr);
    ASSERT_NE(r.GetOcclusionManager(), nullptr);
    EXPECT_EQ(r.GetHUDManager()->GetRenderer(), &r);
    EXPECT_EQ(r.GetShadowManager()->GetRenderer(), &r);
    EXPECT_EQ(r.GetOcclusionManager()->GetRenderer(), &r);

    // There is no Scene behind this address. Draw has to fail before it reads the scene, and
    // GetScene must still be null afterwards, so the pointer is not kept either.
    Scene *pScene = reinterpret_cast<Scene *>(uintptr_t(0x100));
    HUDTree *pTree = Memory::New<HUDTree>();
    r.GetHUDManager()->DrawTree(pTree);
    r.GetHUDManager()->DrawTree(pTree);             // queued once
    // Null is ignored instead of queued, so three calls leave a count of 1.
    r.GetHUDManager()->DrawTree(nullptr);
    EXPECT_EQ(r.GetHUDManager()->GetQueuedTreeCount(), 1u);
    EXPECT_FALSE(r.Draw(pScene, true));            // no device, so no target: nothing started
    EXPECT_EQ(r.GetScene(), nullptr);
    EXPECT_EQ(r.GetHUDManager()->GetQueuedTreeCount(), 0u);    // the frame's HUD is dropped with it
    EXPECT_EQ(pTree->GetRefCount(), 1u);                  // and its reference
    pTree->Release();
    EXPECT_FALSE(r.DrawStereo(nullptr, 0.045f, 0.45f, 1, false));
    // Both overlay calls report success for null, while DrawStereo above reports failure for a
    // null scene.
    EXPECT_TRUE(r.DrawOverlayMovie(nullptr));
    EXPECT_TRUE(r.DrawOverlayMovieTexture(nullptr));
}

TEST(Renderer, ManagerSettersStoreTheirValues)
{
    RendererShadowManager s;
    EXPECT_TRUE(s.IsEnabled());
    s.Enable(false);
    EXPECT_FALSE(s.IsEnabled());
    // One input feeds three setters with different limits. The cascade count is held to 1..2, the
    // PCF count drops to the nearest of 0, 4 and 8 that is not above the input, and the map size
    // is raised to at least 128. An input of 7 therefore gives 2, 4 and 128.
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
    // Too many passes are cut to 8 and a U scale of 5 to 3, while the V scale of 2 is in range and
    // stays as it is.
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

TEST(Renderer, EffectManagerStoresWhatItIsGiven)
{
    RendererEffectManager e;
    EXPECT_EQ(e.GetRenderer(), nullptr);
    EXPECT_EQ(e.GetFadeMode(), RendererEffectManager::kFadeModeNone);
    EXPECT_EQ(e.GetMaskMode(), RendererEffectManager::kMaskModeNone);
    EXPECT_EQ(e.GetFadeColor().GetR8G8B8A8(), 0u);
    EXPECT_EQ(e.GetFadeFactor(), 0.0f);             // defined before any factor is set

    GFXColor c;
    c.SetR8G8B8A8(0x10203040);
    EXPECT_TRUE(e.SetFadeMode(RendererEffectManager::FadeMode(7)));     // unchecked
    EXPECT_TRUE(e.SetFadeFactor(-3.5f));
    EXPECT_TRUE(e.SetFadeColor(c));
    EXPECT_TRUE(e.SetMaskMode(RendererEffectManager::MaskMode(9)));
    EXPECT_EQ(uint32_t(e.GetFadeMode()), 7u);
    EXPECT_EQ(e.GetFadeFactor(), -3.5f);
    EXPECT_EQ(e.GetFadeColor().GetR8G8B8A8(), 0x10203040u);
    EXPECT_EQ(uint32_t(e.GetMaskMode()), 9u);

    // Accepted and without effect
    RendererEffectManager before = e;
    // These four setters return true, yet the four getters below must still match the copy taken
    // just before.
    EXPECT_TRUE(e.SetFadeTexture(reinterpret_cast<GFXTexture *>(uintptr_t(0x10))));
    EXPECT_TRUE(e.SetFadeCamera(reinterpret_cast<Object *>(uintptr_t(0x20))));
    EXPECT_TRUE(e.SetFadeScene(reinterpret_cast<Scene *>(uintptr_t(0x30))));
    EXPECT_TRUE(e.SetMaskFactor(0.5f));
    EXPECT_EQ(e.GetFadeMode(), before.GetFadeMode());
    EXPECT_EQ(e.GetMaskMode(), before.GetMaskMode());
    EXPECT_EQ(e.GetFadeFactor(), before.GetFadeFactor());
    EXPECT_EQ(e.GetFadeColor().GetR8G8B8A8(), before.GetFadeColor().GetR8G8B8A8());
}
