/*
 * Checks that a game's numbered options are stored and that their effects arrive at the renderer,
 * the shadow and occlusion managers, the message manager and the graphics, input and sound
 * devices. Setting an option with apply on stores the value, calls the host's callback and then
 * runs the effect; with apply off it is just stored. The fixture starts a kernel with a small
 * graphics device and creates a game, which already applies the defaults. Log warnings and
 * callback calls are gathered in two lists that SetUp empties. The last test leaves the graphics
 * device out to see what still works.
 */
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// A snapshot taken inside the callback. iSlotSeen is the option as the game reports it at that
// moment and bSoftParticlesSeen the renderer's state, which together show what has happened before
// the callback and what has not.
struct CallbackRecord { uint32_t iOption, iValue, iSlotSeen; bool bSoftParticlesSeen; };
std::vector<CallbackRecord> aCalls;
void OnOption( Game *g, uint32_t iOption, uint32_t iValue, void *pData )
{
    // pData is whatever was given to SetOptionCallback: a renderer, or null in the tests that need
    // no renderer state, which then record false.
    const Renderer *r = static_cast<const Renderer *>(pData);
    aCalls.push_back({ iOption, iValue, g->GetOption(iOption), r ? r->GetUseSoftParticles() : false });
}

class GameOptionsTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Game *g = nullptr;
    Renderer *r = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true));
        r = k.GetMainRenderer();
        ASSERT_NE(r, nullptr);
        // Switched off before the game exists, so finding it on in the defaults test proves that
        // constructing the game turned it on. The setting is static and could otherwise be left
        // over from another test.
        GFXParticleSystemInstance::SetRotationsEnabled(false);
        g = k.pGameFactory->CreateEmptyGame();
        aWarnings.clear();
        aCalls.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        if (g) g->Release();
        k.Shutdown();
    }
};

} // namespace

TEST_F(GameOptionsTest, ConstructionAppliesTheDefaults)
{
    // Pairs of option number and expected default, read back straight after construction. The
    // checks after the loop look at the receivers, so a default that was stored without being
    // applied is noticed too.
    const struct { uint32_t iOption, iValue; } aSlots[] = {
        { 0, 0 }, { 1, 1 }, { 2, 0 }, { 4, 0 }, { 5, 1 }, { 9, 0 }, { 10, 1 }, { 11, 2 }, { 16, 4 }, { 17, 1024 },
        { 18, 1 }, { 21, 1 }, { 22, 0 }, { 23, 1 }, { 25, 1 }, { 27, 512 }, { 31, 0x3D3851ECu },
        { 32, 0x3EE66666u }, { 33, 4096 }, { 37, 1 }, { 38, 1 }, { 39, 1 }, { 40, 1 }, { 41, 1 }, { 43, 6 },
        { 44, 6 }, { 50, 4096 }, { 51, 1 }, { 52, 1 }, { 53, 8 }, { 54, 0x100000 }, { 55, 1 }, { 56, 5 },
        { 57, 1 }, { 63, 0 } };
    for (const auto &s : aSlots) EXPECT_EQ(g->GetOption(s.iOption), s.iValue) << "option " << s.iOption;

    // Option 1 asked for an anisotropy of 2; the later default of option 23 wins.
    uint32_t iAnisotropy = 0;
    k.pGFXDevice->GetTextureAnisotropy(&iAnisotropy);
    EXPECT_LE(iAnisotropy, 1u);
    RendererShadowManager *s = r->GetShadowManager();
    EXPECT_TRUE(s->IsEnabled());
    EXPECT_EQ(s->GetRequestedShadowMapSize(), 1024u);
    EXPECT_TRUE(s->IsSoftShadowsRequested());
    EXPECT_EQ(s->GetRequestedBlurPassCount(), 1u);
    EXPECT_TRUE(r->GetOcclusionManager()->IsEnabled());
    EXPECT_TRUE(r->GetUseBatching());
    EXPECT_FALSE(r->GetUseSoftParticles());
    EXPECT_EQ(g->GetMessageManager()->GetMaxMessageBouncePerFrame(), 512u);
    EXPECT_TRUE(k.pINPDevice->IsHomeButtonCallbackEnabled());
    EXPECT_EQ(k.pINPDevice->GetMaxAllowedJoypads(), 8u);
    EXPECT_TRUE(k.pSNDDevice->IsAudioSpatializationEnabled());
    EXPECT_TRUE(GFXParticleSystemInstance::GetRotationsEnabled());
    EXPECT_TRUE(k.pGFXDevice->UseSlopeScaleDepthBias());
    EXPECT_TRUE(aWarnings.empty());
}

// The values differ from the defaults wherever the defaults test pins one down, for example 64
// bounces against 512 and 3 joypads against 8, so an effect that did nothing cannot pass.
TEST_F(GameOptionsTest, EffectsReachTheNeighbours)
{
    RendererShadowManager *s = r->GetShadowManager();
    g->SetOption(Game::kOptionUseSoftParticles, 1, true);
    // 7 and not 1: a non-zero value counts as on.
    g->SetOption(Game::kOptionUseLowResolutionParticles, 7, true);
    g->SetOption(Game::kOptionUseAutomaticRuntimeBatching, 0, true);
    g->SetOption(Game::kOptionHardwareOcclusion, 0, true);
    g->SetOption(Game::kOptionMaxEventBouncesPerFrame, 64, true);
    g->SetOption(Game::kOptionPrioritizeEventBounces, 1, true);
    g->SetOption(Game::kOptionDumpShaders, 1, true);
    g->SetOption(Game::kOptionParticlesRotationEnabled, 0, true);
    g->SetOption(Game::kOptionHomeButtonMenuAllowed, 0, true);
    g->SetOption(Game::kOptionMaxJoypadsAllowed, 3, true);
    g->SetOption(Game::kOptionAudioSpatializationEnabled, 0, true);
    g->SetOption(Game::kOptionUseSlopeScaleDepthBias, 0, true);
    // Slots are 32-bit integers, so a float option travels as its bit pattern, and the shadow
    // manager must get the number 0.5 back from it.
    g->SetOption(Game::kOptionDynamicShadowsDepthBias, 0x3F000000u, true);     // 0.5f
    g->SetOption(Game::kOptionDynamicShadowsPCFSampleCount, 4, true);
    g->SetOption(Game::kOptionDynamicShadowsConstantSampling, 1, true);
    g->SetOption(Game::kOptionDynamicShadowsScreenSpaceBlurPassCount, 5, true); // outside 0 .. 4: stored only
    // A count of 0 switches shadows off. The settings made before it are still readable from the
    // manager below.
    g->SetOption(Game::kOptionDynamicShadowsBufferCount, 0, true);
    EXPECT_TRUE(r->GetUseSoftParticles());
    EXPECT_TRUE(r->GetUseLowResolutionParticles());
    EXPECT_FALSE(r->GetUseBatching());
    EXPECT_FALSE(r->GetOcclusionManager()->IsEnabled());
    EXPECT_EQ(g->GetMessageManager()->GetMaxMessageBouncePerFrame(), 64u);
    EXPECT_TRUE(g->GetMessageManager()->GetPrioritizeEventBounces());
    EXPECT_TRUE(k.pGFXDevice->IsShadersDumpingEnabled());
    EXPECT_FALSE(GFXParticleSystemInstance::GetRotationsEnabled());
    EXPECT_FALSE(k.pINPDevice->IsHomeButtonCallbackEnabled());
    EXPECT_EQ(k.pINPDevice->GetMaxAllowedJoypads(), 3u);
    EXPECT_FALSE(k.pSNDDevice->IsAudioSpatializationEnabled());
    EXPECT_FALSE(k.pGFXDevice->UseSlopeScaleDepthBias());
    EXPECT_FLOAT_EQ(s->GetShadowDepthBias(), 0.5f);
    EXPECT_EQ(s->GetRequestedPCFSampleCount(), 4u);
    EXPECT_TRUE(s->IsFixedResolutionEnabled());
    EXPECT_EQ(s->GetRequestedBlurPassCount(), 1u);
    EXPECT_EQ(g->GetOption(Game::kOptionDynamicShadowsScreenSpaceBlurPassCount), 5u);
    EXPECT_FALSE(s->IsEnabled());

    // Indexed by option value: 1 means -90 and 3 means 90 degrees. The graphics and the input
    // device must agree, or pointer positions would not match the picture.
    const int16_t aDegrees[] = { 0, -90, 180, 90 };
    for (uint32_t i = 0; i < 4; ++i)
    {
        g->SetOption(Game::kOptionViewportRotation, i, true);
        EXPECT_EQ(k.pGFXDevice->GetViewportRotation(), aDegrees[i]);
        EXPECT_EQ(k.pINPDevice->GetViewportRotation(), aDegrees[i]);
    }
    // One past the last rotation. The 90 degrees from value 3 stay, and the value is dropped
    // without a warning.
    g->SetOption(Game::kOptionViewportRotation, 4, true);       // ignored
    EXPECT_EQ(k.pINPDevice->GetViewportRotation(), 90);
    EXPECT_TRUE(aWarnings.empty());
}

// A quality preset fills the slots for buffer count, size, soft shadows and sample count and hands
// the same values to the shadow manager itself. Preset 4, for instance, gives 4, 1024, 1 and 4.
TEST_F(GameOptionsTest, ShadowPresetsWriteTheirSlotsWithoutApplyingThem)
{
    const struct { uint32_t iPreset, iCount, iSoft, iPCF; } aPresets[] = {
        { 1, 3, 0, 0 }, { 2, 3, 1, 0 }, { 3, 4, 1, 0 }, { 4, 4, 1, 4 }, { 5, 4, 1, 8 } };
    g->SetOptionCallback(OnOption, nullptr);
    for (const auto &p : aPresets)
    {
        // Puts another size in the slot without applying it, so that reading 1024 afterwards
        // proves the preset wrote it again on this pass.
        g->SetOption(Game::kOptionDynamicShadowsBufferSize, 256, false);
        g->SetOption(Game::kOptionDynamicShadowsQuality, p.iPreset, true);
        EXPECT_EQ(g->GetOption(16), p.iCount);
        EXPECT_EQ(g->GetOption(17), 1024u);
        EXPECT_EQ(g->GetOption(18), p.iSoft);
        EXPECT_EQ(g->GetOption(19), p.iPCF);
        EXPECT_TRUE(r->GetShadowManager()->IsEnabled());
        EXPECT_EQ(r->GetShadowManager()->GetRequestedShadowMapSize(), 1024u);
        EXPECT_EQ(r->GetShadowManager()->IsSoftShadowsRequested(), p.iSoft != 0);
        EXPECT_EQ(r->GetShadowManager()->GetRequestedPCFSampleCount(), p.iPCF);
    }
    // Five presets, five calls: neither the slots a preset fills nor the unapplied size above are
    // reported to the host.
    ASSERT_EQ(aCalls.size(), 5u);                               // only option 2 went through the callback
    for (const CallbackRecord &c : aCalls) EXPECT_EQ(c.iOption, 2u);

    g->SetOption(Game::kOptionDynamicShadowsQuality, 0, true);
    EXPECT_FALSE(r->GetShadowManager()->IsEnabled());
    EXPECT_EQ(g->GetOption(16), 4u);                            // the off preset writes no slot
    // Past the last preset, so shadows stay off as preset 0 left them.
    g->SetOption(Game::kOptionDynamicShadowsQuality, 6, true);
    EXPECT_FALSE(r->GetShadowManager()->IsEnabled());
}

TEST_F(GameOptionsTest, CallbackComesFirstAndApplyFalseStoresOnly)
{
    g->SetOptionCallback(OnOption, r);
    g->SetOption(Game::kOptionUseSoftParticles, 1, true);
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_EQ(aCalls[0].iValue, 1u);
    EXPECT_EQ(aCalls[0].iSlotSeen, 1u);                         // stored before the call
    EXPECT_FALSE(aCalls[0].bSoftParticlesSeen);                 // the effect comes after it
    EXPECT_TRUE(r->GetUseSoftParticles());

    // Slot and renderer now disagree on purpose: the option reads 0 while soft particles are still
    // on, and the callback count has not moved.
    g->SetOption(Game::kOptionUseSoftParticles, 0, false);
    EXPECT_EQ(aCalls.size(), 1u);
    EXPECT_EQ(g->GetOption(Game::kOptionUseSoftParticles), 0u);
    EXPECT_TRUE(r->GetUseSoftParticles());

    // With a callback the host switches the display, not the game.
    g->SetOption(Game::kOptionFullscreen, 1, true);
    EXPECT_EQ(aCalls.size(), 2u);
    EXPECT_EQ(g->GetOption(Game::kOptionFullscreen), 1u);
}

// Separates two kinds of bad input. A bad value for a known option is stored and warned about but
// not applied; an unknown identifier is not stored at all.
TEST_F(GameOptionsTest, BadValuesAndIdentifiers)
{
    g->SetOptionCallback(OnOption, nullptr);
    g->SetOption(Game::kOptionDynamicShadowsBufferSize, 300, true);
    g->SetOption(Game::kOptionDynamicShadowsBufferCount, 5, true);
    g->SetOption(Game::kOptionDynamicShadowsBufferSize, 1000, false);    // no warning without apply
    // Comparing the whole list fixes the number and the order of the warnings as well as their
    // text, so the unapplied size of 1000 must have added nothing.
    const std::vector<std::string> aExpected = {
        "kOptionDynamicShadowsBufferSize : invalid parameter (use 128, 256, 512, 1024, 2048 or 4096)",
        "kOptionDynamicShadowsBufferCount : invalid parameter (use 0, 1, 2, 3 or 4)" };
    EXPECT_EQ(aWarnings, aExpected);
    // The refused count is still in the slot, while the manager keeps its 1024 map and stays
    // enabled.
    EXPECT_EQ(g->GetOption(16), 5u);
    EXPECT_EQ(r->GetShadowManager()->GetRequestedShadowMapSize(), 1024u);
    EXPECT_TRUE(r->GetShadowManager()->IsEnabled());

    aWarnings.clear();
    aCalls.clear();
    // Starts right behind slot 63 and ends at the largest identifier. Each one is written and
    // read, yet three warnings are expected, so reading an unknown option answers 0 silently.
    for (uint32_t iOption : { 64u, 100u, 0xFFFFFFFFu })
    {
        g->SetOption(iOption, 7, true);
        EXPECT_EQ(g->GetOption(iOption), 0u);
    }
    EXPECT_EQ(aWarnings.size(), 3u);
    EXPECT_TRUE(aCalls.empty());
}

// Stands outside the fixture because the graphics device must not be initialised. Options still
// have to be stored, and an effect has to skip the parts that need a renderer.
TEST(GameOptionsWithoutRendererTest, OptionsAreStoredWithoutADevice)
{
    Kernel &k = *Kernel::GetInstance();
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Game *g = k.pGameFactory->CreateEmptyGame();
    EXPECT_EQ(g->GetOption(Game::kOptionDynamicShadowsBufferCount), 4u);
    for (uint32_t i = 0; i < Game::kOptionCount; ++i) g->SetOption(i, 3, true);
    // A separate loop, so that effects writing other slots have all run. Setting option 2 to 3
    // first fills slots 16 to 19 from the preset, and the loop then overwrites them with 3; an
    // effect that wrote back to a slot already passed would fail here.
    for (uint32_t i = 0; i < Game::kOptionCount; ++i) EXPECT_EQ(g->GetOption(i), 3u) << "option " << i;
    g->SetOption(Game::kOptionTexturesQuality, 4, true);       // the renderer-free part of an effect still runs
    EXPECT_EQ(g->GetOption(Game::kOptionTexturesAnisotropyLevel), 16u);
    // Preset 5 stores a sample count of 8 as it does with a renderer, so filling the slots does
    // not depend on one.
    g->SetOption(Game::kOptionDynamicShadowsQuality, 5, true);
    EXPECT_EQ(g->GetOption(Game::kOptionDynamicShadowsPCFSampleCount), 8u);
    g->Release();
    k.Shutdown();
}
