#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct AnimControllerTestAccess
{
    static void SetBank( AnimController &c, AnimBank *p )           { c.pAnimBank = p; }
};
}}

namespace {

class AnimControllerTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeClient)); }
    void TearDown( ) override   { Kernel::GetInstance()->Shutdown(); }
};

TEST_F(AnimControllerTest, ANewControllerPlaysLevelZeroInALoop)
{
    AnimController c;
    EXPECT_EQ(c.GetObject(), nullptr);
    EXPECT_EQ(c.GetAnimBank(), nullptr);
    EXPECT_EQ(c.GetFlags(), 0x4u);
    EXPECT_TRUE(c.GetPlaybackEnabled());
    EXPECT_EQ(c.GetPendingUpdate(), 0u);
    EXPECT_EQ(c.GetObjectChannelID(), 0u);
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 9999.0f);
    EXPECT_EQ(c.GetMinUpdateInterval(), 0.0f);
    EXPECT_EQ(c.GetMaxUpdateInterval(), 0.1f);
    EXPECT_EQ(c.GetMinUpdateIntervalScreenSize(), 0.0f);
    EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), 0.0f);
    for (uint8_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(int(i));
        EXPECT_EQ(c.GetPlaybackLevel(i), i == 0 ? 1.0f : 0.0f);     // index 8 reads the defaults at weight 0
        EXPECT_EQ(c.GetLevel(i).iFlags, 0x0Du);
        EXPECT_FALSE(c.IsPlaybackFinished(i));
        EXPECT_TRUE(c.DoPlaybackIgnoreNotAnimatedChannels(i));
        EXPECT_TRUE(c.DoPlaybackIgnoreIfCursorOutOfRange(i));
        EXPECT_EQ(c.GetPlaybackMode(i), AnimController::kPlaybackLoop);
        EXPECT_EQ(c.GetBlendMode(i), 0u);
        EXPECT_EQ(c.GetCurrentClip(i), 0u);
        EXPECT_EQ(c.GetPlaybackCursor(i), 1.0f);
        EXPECT_EQ(c.GetPlaybackSpeed(i), 60.0f);
        EXPECT_EQ(c.GetPlaybackKeyFrameBegin(i), 0u);
        EXPECT_EQ(c.GetPlaybackKeyFrameEnd(i), 1u);
        EXPECT_EQ(c.GetSkeletonScale(i), 1.0f);
        EXPECT_EQ(c.GetLevel(i).vObjectChannelTranslationDelta, Vector3(0.0f));
    }
}

TEST_F(AnimControllerTest, FlagsSetAndClearTheirBitOnly)
{
    struct Row { void (AnimController::*pSet)( bool ); bool (AnimController::*pGet)( ) const; uint32_t iBit; };
    const Row aRows[] = {
        { &AnimController::SetUpdateJointsEvenIfNotVisible, &AnimController::GetUpdateJointsEvenIfNotVisible, 0x1 },
        { &AnimController::SetIgnoreJointsScaleTracks, &AnimController::GetIgnoreJointsScaleTracks, 0x2 },
        { &AnimController::SetPlaybackEnabled, &AnimController::GetPlaybackEnabled, 0x4 },
        { &AnimController::SetObjectChannelIgnoreTranslationTrack, &AnimController::GetObjectChannelIgnoreTranslationTrack, 0x8 },
        { &AnimController::SetObjectChannelIgnoreRotationTrack, &AnimController::GetObjectChannelIgnoreRotationTrack, 0x10 },
        { &AnimController::SetObjectChannelIgnoreScaleTrack, &AnimController::GetObjectChannelIgnoreScaleTrack, 0x20 },
        { &AnimController::SetObjectChannelUseTranslationTrackIncrementalUpdates, &AnimController::GetObjectChannelUseTranslationTrackIncrementalUpdates, 0x40 },
        { &AnimController::SetObjectChannelUseTranslationTrackFullPlaybackLevels, &AnimController::GetObjectChannelUseTranslationTrackFullPlaybackLevels, 0x80 },
    };
    AnimController c;
    c.SetPlaybackEnabled(false);
    for (const Row &r : aRows)
    {
        (c.*r.pSet)(true);
        EXPECT_EQ(c.GetFlags(), r.iBit);
        EXPECT_TRUE((c.*r.pGet)());
        (c.*r.pSet)(false);
        EXPECT_EQ(c.GetFlags(), 0u);
    }
}

TEST_F(AnimControllerTest, ObjectChannelIsKnownByTheCrcOfItsName)
{
    AnimController c;
    c.SetObjectChannel(String("Root"));
    EXPECT_EQ(c.GetObjectChannelID(), Crc32::Compute("Root", 0));
    EXPECT_EQ(c.GetObjectChannelName(), String("Root"));
    c.SetObjectChannel(String());
    EXPECT_EQ(c.GetObjectChannelID(), Crc32::Compute(0, "", 0));
    EXPECT_TRUE(c.GetObjectChannelName().IsEmpty());
    c.SetMinUpdateInterval(0.5f);
    c.SetMaxUpdateIntervalScreenSize(-1.0f);                         // stored unchanged
    EXPECT_EQ(c.GetMinUpdateInterval(), 0.5f);
    EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), -1.0f);
}

TEST_F(AnimControllerTest, DestructorReleasesTheBank)
{
    AnimBank *pBank = nullptr;
    ASSERT_TRUE(AnimBank::Create(&pBank));
    pBank->AddRef();
    {
        AnimController c;
        AnimControllerTestAccess::SetBank(c, pBank);
        EXPECT_EQ(c.GetAnimBank(), pBank);
    }
    EXPECT_EQ(pBank->GetRefCount(), 1u);
    pBank->Release();
}

} // namespace
