#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct SoundControllerTestAccess
{
    static void SetBank( SoundController &c, SoundBank *p )         { if (p) p->AddRef(); c.pSoundBank = p; }
    static void SetFlags( SoundController &c, uint32_t i )          { c.iFlags = i; }
    static void AddSlot( SoundController &c )                       { c.aSounds.Add(SoundController::SoundInfo()); }
};
}}

namespace {

using Access = SoundControllerTestAccess;

class SoundControllerTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient)); }
    void TearDown( ) override   { Kernel::GetInstance()->Shutdown(); }
};

TEST_F(SoundControllerTest, ANewControllerHasNoBankAndNoSlots)
{
    SoundController c;
    EXPECT_EQ(c.GetSoundBank(), nullptr);
    EXPECT_EQ(c.GetFlags(), 0u);
    EXPECT_FALSE(c.UseDistanceAttenuation());
    EXPECT_EQ(c.GetSoundSlotCount(), 0u);
    EXPECT_EQ(c.GetAttenuationReferenceDistance(), 1.0f);
    EXPECT_EQ(c.GetAttenuationRolloffFactor(), 1.0f);
    const SoundController::SoundInfo s;
    EXPECT_EQ(s.iChannel, -1);
    EXPECT_EQ(s.fVolume, 1.0f);
    EXPECT_EQ(s.fPitch, 1.0f);
    EXPECT_EQ(s.fPriority, 1.0f);
    EXPECT_EQ(s.fPausedProgress, 0.0f);
    EXPECT_FALSE(s.bLoop || s.bUserPaused || s.bAutoPaused);
}

TEST_F(SoundControllerTest, CopyMovesTheBankReferenceAndTakesTheAttenuation)
{
    SoundBank *pA = nullptr, *pB = nullptr;
    ASSERT_TRUE(SoundBank::Create(&pA));
    ASSERT_TRUE(SoundBank::Create(&pB));
    {
        SoundController src, dst;
        Access::SetBank(src, pA);
        Access::SetBank(dst, pB);
        Access::SetFlags(src, 0x2 | 0x1);
        Access::AddSlot(src);
        src.SetAttenuationReferenceDistance(5.0f);
        src.SetAttenuationRolloffFactor(0.5f);
        EXPECT_FALSE(dst.Copy(nullptr));
        EXPECT_EQ(dst.GetSoundBank(), pB);
        EXPECT_TRUE(dst.Copy(&src));
        EXPECT_EQ(dst.GetSoundBank(), pA);
        EXPECT_EQ(pA->GetRefCount(), 3u);
        EXPECT_EQ(pB->GetRefCount(), 1u);
        EXPECT_EQ(dst.GetFlags(), 0x2u);                            // the distance-attenuation bit only
        EXPECT_EQ(dst.GetAttenuationReferenceDistance(), 5.0f);
        EXPECT_EQ(dst.GetAttenuationRolloffFactor(), 0.5f);
        EXPECT_EQ(dst.GetSoundSlotCount(), 0u);
        EXPECT_TRUE(dst.Copy(&src));                                // the same bank: counts unchanged
        EXPECT_EQ(pA->GetRefCount(), 3u);
    }
    EXPECT_EQ(pA->GetRefCount(), 1u);                               // both destructors released theirs
    pA->Release();
    pB->Release();
}

} // namespace
