// Animation controller: state, layer operations, cursor rules, the update schedule and the
// controller's section of the object record. Evaluation and blending: AnimControllerBlendTest.
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "support/AnimBankBuilder.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace Corvane { namespace EngineCore {
// Checks AnimController's bookkeeping: defaults, layer changes, cursor movement, update timing,
// copying, and loading and saving its section. Most tests use a controller on the stack with no
// object; the schedule test needs one, because the interval depends on the object's size on
// screen. The access struct reaches private state, so a test can put a layer into a condition the
// setters would not leave it in, or move the cursors without a full frame. The section tests build
// bytes with SectionWriter, read them through a MemoryFile and compare the state or the saved
// bytes.
struct AnimControllerTestAccess
{
    // Stores the pointer without taking a reference. The caller has to supply one, because the
    // controller's destructor releases the bank.
    static void SetBank( AnimController &c, AnimBank *p )           { c.pAnimBank = p; }
    static void UpdateCursors( AnimController &c, float dt )        { c.UpdateCursors(dt); }
    // Returns the layer itself for writing, with no check of the index, so i has to stay below
    // kLayerCount.
    static AnimController::Layer &Layer( AnimController &c, uint8_t i ) { return c.aLayers[i]; }
};
}}

namespace {

using Access = AnimControllerTestAccess;
using AC = AnimController;

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Adding the data is followed by a move back to offset 0, so that Load starts at the section's
    // first byte.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Returns a copy of the whole file from its first byte, whatever the current offset is, so it
    // can be called right after a Save.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// Every layer's state as bytes, to see that an operation changed nothing
std::vector<uint8_t> LayerBytes( const AnimController &c )
{
    std::vector<uint8_t> a;
    for (uint8_t i = 0; i < AC::kLayerCount; ++i)
    {
        const AC::Layer &l = c.GetLayer(i);
        // The copied range starts at iPlaybackMode and ends with the struct. The flags are added
        // by hand before it, so a change to them is seen as well.
        const uint8_t *p = reinterpret_cast<const uint8_t *>(&l.iPlaybackMode);
        a.push_back(l.iFlags);
        a.insert(a.end(), p, p + (reinterpret_cast<const uint8_t *>(&l + 1) - p));
    }
    return a;
}

// Starts the kernel for each test and gives back the objects from Make before shutting it down.
// The section tests build on this and add resource files.
class AnimControllerTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::vector<Object *> aObjects;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    void TearDown( ) override
    {
        // Objects made later are released first, and all of them before the kernel that created
        // them shuts down.
        for (auto it = aObjects.rbegin(); it != aObjects.rend(); ++it) (*it)->Release();
        k.Shutdown();
    }
    Object *Make( uint32_t iType )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        aObjects.push_back(p);
        return p;
    }
};

TEST_F(AnimControllerTest, ANewControllerPlaysLayerZeroInALoop)
{
    AnimController c;
    EXPECT_EQ(c.GetObject(), nullptr);
    EXPECT_EQ(c.GetAnimBank(), nullptr);
    EXPECT_EQ(c.GetFlags(), 0x4u);
    EXPECT_TRUE(c.GetPlaybackEnabled());
    EXPECT_EQ(c.GetPendingUpdate(), 0u);
    EXPECT_EQ(c.GetObjectChannelID(), 0u);
    // The large start value is beyond any interval these tests set, so the first frame with a bank
    // evaluates at once.
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 9999.0f);
    EXPECT_EQ(c.GetMinUpdateInterval(), 0.0f);
    EXPECT_EQ(c.GetMaxUpdateInterval(), 0.1f);
    EXPECT_EQ(c.GetMinUpdateIntervalScreenSize(), 0.0f);
    EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), 0.0f);
    // Index 8 is one past the last layer. Reading it is allowed and gives default values, so the
    // loop runs one step further than the layers do.
    for (uint8_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(int(i));
        EXPECT_EQ(c.GetPlaybackLevel(i), i == 0 ? 1.0f : 0.0f);     // index 8 reads the defaults at weight 0
        // 0x0D is 0x1 (mirrored playback runs forward), 0x4 (channels not animated are ignored)
        // and 0x8 (the layer is ignored when its cursor is out of range). The finished bit 0x2 is
        // clear.
        EXPECT_EQ(c.GetLayer(i).iFlags, 0x0Du);
        EXPECT_FALSE(c.IsPlaybackFinished(i));
        EXPECT_TRUE(c.DoPlaybackIgnoreNotAnimatedChannels(i));
        EXPECT_TRUE(c.DoPlaybackIgnoreIfCursorOutOfRange(i));
        EXPECT_EQ(c.GetPlaybackMode(i), AnimController::kPlaybackModeLoop);
        EXPECT_EQ(c.GetBlendMode(i), 0u);
        EXPECT_EQ(c.GetCurrentClip(i), 0u);
        EXPECT_EQ(c.GetPlaybackCursor(i), 1.0f);
        EXPECT_EQ(c.GetPlaybackSpeed(i), 60.0f);
        EXPECT_EQ(c.GetPlaybackKeyFrameBegin(i), 0u);
        EXPECT_EQ(c.GetPlaybackKeyFrameEnd(i), 1u);
        EXPECT_EQ(c.GetSkeletonScale(i), 1.0f);
        EXPECT_EQ(c.GetLayer(i).vObjectChannelTranslationDelta, Vector3(0.0f));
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
    // Playback is on by default. Clearing that bit first lets each row compare the whole flag
    // word, so a setter that touched a neighbouring bit would fail.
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
    // Create gives the test one reference, and this adds the one the controller will release.
    // After the inner scope the count is back to 1, which the test releases itself.
    pBank->AddRef();
    {
        AnimController c;
        AnimControllerTestAccess::SetBank(c, pBank);
        EXPECT_EQ(c.GetAnimBank(), pBank);
    }
    EXPECT_EQ(pBank->GetRefCount(), 1u);
    pBank->Release();
}

TEST_F(AnimControllerTest, SetAnimBankTakesTheFirstStoredClipsRangeForLayerZero)
{
    AnimBankBuilder b;
    AnimClip *pLate = b.Clip(9);
    AnimBankBuilder::Translation(pLate, "hip", { { 20, Vector3(0.0f) }, { 40, Vector3(1.0f) } });
    AnimBankBuilder::Finish(pLate);
    AnimClip *pFirst = b.Clip(3);                                   // stored first: the table is sorted by identifier
    AnimBankBuilder::Translation(pFirst, "hip", { { 5, Vector3(0.0f) }, { 12, Vector3(1.0f) } });
    AnimBankBuilder::Finish(pFirst);

    AnimController c;
    // The cursor starts far outside any range here, so the 5 expected below can only come from the
    // clip's first key frame.
    c.SetPlaybackCursor(0, 100.0f);
    c.SetAnimBank(b.Bank());
    // One reference belongs to the builder and one to the controller.
    EXPECT_EQ(b.Bank()->GetRefCount(), 2u);
    EXPECT_EQ(c.GetPlaybackKeyFrameBegin(0), 5u);
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(0), 12u);
    EXPECT_EQ(c.GetPlaybackCursor(0), 5.0f);
    // The range of clip 3 is taken over without selecting that clip: layer 0 still names clip 0,
    // and layer 1 keeps its default range.
    EXPECT_EQ(c.GetCurrentClip(0), 0u);                             // the clip identifier stays
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(1), 1u);

    c.SetPlaybackCursor(0, 7.0f);
    c.SetAnimBank(b.Bank());                                        // the present bank: nothing
    EXPECT_EQ(c.GetPlaybackCursor(0), 7.0f);
    EXPECT_EQ(b.Bank()->GetRefCount(), 2u);

    AnimBankBuilder oEmpty;
    c.SetAnimBank(oEmpty.Bank());                                   // no clips: the range stays
    // The old bank is released even though the new one has no clips to take a range from. Layer 0
    // keeps the range 5 to 12 from the bank that has gone.
    EXPECT_EQ(b.Bank()->GetRefCount(), 1u);
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(0), 12u);
    c.SetAnimBank(nullptr);
    EXPECT_EQ(oEmpty.Bank()->GetRefCount(), 1u);
}

TEST_F(AnimControllerTest, ChangeClipTakesTheClipsRangeAndMarksTheUpdatePending)
{
    AnimBankBuilder b;
    AnimClip *p = b.Clip(4);
    AnimBankBuilder::Translation(p, "hip", { { 10, Vector3(0.0f) }, { 30, Vector3(1.0f) } });
    AnimBankBuilder::Finish(p);
    AnimController c;
    c.SetAnimBank(b.Bank());

    // Leaves the finished bit alone in the flags, so the next check shows that ChangeClip sets
    // 0x1, clears 0x2 and does not switch on 0x4 or 0x8.
    Access::Layer(c, 2).iFlags = AC::kLayerPlaybackFinished;
    c.ChangeClip(2, 4);
    EXPECT_EQ(c.GetCurrentClip(2), 4u);
    EXPECT_EQ(c.GetLayer(2).iFlags, AC::kLayerMirroredForward);     // 0x1 set, 0x2 cleared
    EXPECT_EQ(c.GetPlaybackKeyFrameBegin(2), 10u);
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(2), 30u);
    EXPECT_EQ(c.GetPlaybackCursor(2), 10.0f);
    // The value is 1 although layer 2 was changed, so the pending state is one mark for the whole
    // controller and not a bit for each layer.
    EXPECT_EQ(c.GetPendingUpdate(), 1u);

    // The identifier already playing changes nothing, not even the cursor
    c.SetPlaybackCursor(2, 17.0f);
    Access::Layer(c, 2).iFlags = AC::kLayerPlaybackFinished;
    // An end of 50 differs from the clip's own 30. If asking for the same clip loaded the range
    // again, the byte comparison would show it.
    Access::Layer(c, 2).iKeyFrameEnd = 50;
    const std::vector<uint8_t> aBefore = LayerBytes(c);
    c.ChangeClip(2, 4);
    EXPECT_EQ(LayerBytes(c), aBefore);

    // An identifier the bank lacks is stored; the range and cursor stay
    c.ChangeClip(2, 99);
    // Even without a matching clip the change counts: the identifier is stored and the finished
    // bit is cleared. The end of 50 set by hand survives.
    EXPECT_EQ(c.GetCurrentClip(2), 99u);
    EXPECT_EQ(c.GetPlaybackCursor(2), 17.0f);
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(2), 50u);
    EXPECT_FALSE(c.IsPlaybackFinished(2));
}

TEST_F(AnimControllerTest, LayerSettersStoreClampAndMoveTheCursorIntoRange)
{
    AnimController c;
    // A negative speed is stored as given; there is no clamp as there is for the level.
    c.ChangePlaybackSpeed(3, -30.0f);
    c.ChangeBlendMode(3, AC::kPlaybackBlendModeAdditive);
    c.ChangeSkeletonScale(3, 2.5f);
    EXPECT_EQ(c.GetPlaybackSpeed(3), -30.0f);
    EXPECT_EQ(c.GetBlendMode(3), 1u);
    EXPECT_EQ(c.GetSkeletonScale(3), 2.5f);

    // Levels are held between 0 and 1. Comparisons with NaN are false, so a clamp written the
    // wrong way round would let it through; this row asks for 0.
    const struct { float fIn, fOut; } aLevels[] = { { 0.5f, 0.5f }, { 1.5f, 1.0f }, { -0.25f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { NAN, 0.0f } };
    for (const auto &r : aLevels)
    {
        c.ChangePlaybackLevel(3, r.fIn);
        EXPECT_EQ(c.GetPlaybackLevel(3), r.fOut) << r.fIn;
    }

    // The default range ends at 1, yet the cursor keeps 5. SetPlaybackCursor does not clamp; it is
    // the range setters that pull the cursor in.
    c.SetPlaybackCursor(3, 5.0f);
    c.ChangePlaybackKeyFrameEnd(3, 20);                             // above the cursor: stays
    EXPECT_EQ(c.GetPlaybackCursor(3), 5.0f);
    c.ChangePlaybackKeyFrameBegin(3, 8);                            // raises it
    EXPECT_EQ(c.GetPlaybackCursor(3), 8.0f);
    c.ChangePlaybackKeyFrameBegin(3, 2);                            // below: stays
    EXPECT_EQ(c.GetPlaybackCursor(3), 8.0f);
    // The end drops below the cursor at 8, which follows it down to 6. The begin of 2 stays as it
    // was.
    c.ChangePlaybackKeyFrameEnd(3, 6);                              // lowers it
    EXPECT_EQ(c.GetPlaybackCursor(3), 6.0f);
    EXPECT_EQ(c.GetPlaybackKeyFrameBegin(3), 2u);
    EXPECT_EQ(c.GetPlaybackKeyFrameEnd(3), 6u);

    // The finished bit is set by hand twice, because changing the mode and setting the cursor each
    // have to clear it.
    Access::Layer(c, 3).iFlags |= AC::kLayerPlaybackFinished;
    c.ChangePlaybackMode(3, AC::kPlaybackModeOnceReversed);
    EXPECT_EQ(c.GetPlaybackMode(3), 1u);
    EXPECT_FALSE(c.IsPlaybackFinished(3));
    Access::Layer(c, 3).iFlags |= AC::kLayerPlaybackFinished;
    c.SetPlaybackCursor(3, 4.0f);
    EXPECT_FALSE(c.IsPlaybackFinished(3));

    // From the default 0xD, clearing 0x4 leaves 0x9 and clearing 0x8 then leaves 0x1, so each
    // setter changes its own bit and no other.
    c.ChangePlaybackIgnoreNotAnimatedChannels(3, false);
    EXPECT_EQ(c.GetLayer(3).iFlags, 0x9u);
    c.ChangePlaybackIgnoreIfCursorOutOfRange(3, false);
    EXPECT_EQ(c.GetLayer(3).iFlags, 0x1u);
    c.ChangePlaybackIgnoreNotAnimatedChannels(3, true);
    c.ChangePlaybackIgnoreIfCursorOutOfRange(3, true);
    EXPECT_EQ(c.GetLayer(3).iFlags, 0xDu);
}

// Scripts pass any layer number: from 8 on, every operation (the cursor setter included) is ignored
TEST_F(AnimControllerTest, ALayerAboveSevenChangesNothing)
{
    AnimBankBuilder b;
    AnimBankBuilder::Finish(b.Clip(1));
    AnimController c;
    c.SetAnimBank(b.Bank());
    // With incremental updates on, setting a cursor also restarts the object channel's last
    // translation. The layer check has to cover that extra work too.
    c.SetObjectChannelUseTranslationTrackIncrementalUpdates(true);
    const std::vector<uint8_t> aBefore = LayerBytes(c);
    // 8 is the first number past the layers, 9 the next one, and 255 the largest a uint8_t can
    // hold.
    for (uint8_t i : { uint8_t(8), uint8_t(9), uint8_t(255) })
    {
        c.ChangeClip(i, 1);
        c.SetPlaybackCursor(i, 3.0f);
        c.ChangePlaybackSpeed(i, 2.0f);
        c.ChangeBlendMode(i, AC::kPlaybackBlendModeAdditive);
        c.ChangeSkeletonScale(i, 2.0f);
        c.ChangePlaybackLevel(i, 0.5f);
        c.ChangePlaybackKeyFrameBegin(i, 4);
        c.ChangePlaybackKeyFrameEnd(i, 5);
        c.ChangePlaybackMode(i, AC::kPlaybackModeOnce);
        c.ChangePlaybackIgnoreNotAnimatedChannels(i, false);
        c.ChangePlaybackIgnoreIfCursorOutOfRange(i, false);
        EXPECT_EQ(c.GetPlaybackCursor(i), 1.0f);                    // still the defaults
        EXPECT_EQ(c.GetPlaybackLevel(i), 0.0f);
    }
    EXPECT_EQ(LayerBytes(c), aBefore);
    // A clip change on a layer that does not exist must not mark an update as pending either,
    // although clip 1 is in the bank.
    EXPECT_EQ(c.GetPendingUpdate(), 0u);
}

// One and two frames of UpdateCursors on a layer between key frames 0 and 10, speed 1 (step = dt)
TEST_F(AnimControllerTest, CursorRules)
{
    constexpr uint8_t F = AC::kLayerMirroredForward, D = AC::kLayerPlaybackFinished, E = AC::kLayerIgnoreIfCursorOutOfRange;
    // Each row gives the start state, the step, and the expected cursor and flags after one and
    // after two updates. The second update is needed because some effects, such as the finished
    // bit, come a frame late.
    struct Row { const char *pName; uint32_t iMode; uint8_t iFlags; float fCursor, fStep, fCursor1; uint8_t iFlags1; float fCursor2; uint8_t iFlags2; };
    // Playing once stops at the end; the next update, starting there, sets 0x2 if 0x8 is on and
    // clears it otherwise. Loops add or subtract the length a single time, so 9 + 25 = 34 becomes
    // 24, still out of range. Mirrored playback reflects at the end and flips 0x1: 9 + 3 = 12
    // becomes 20 - 12 = 8, and the following step runs backward to 5.
    const Row aRows[] = {
        { "once, in range",             0, E,       5.0f,  0.5f,   5.5f, E,       6.0f, E },
        { "once reaches its end",       0, E,       9.0f,  3.0f,  10.0f, E,      10.0f, E | D },
        { "once without 0x8",           0, 0,       9.0f,  3.0f,  10.0f, 0,      10.0f, 0 },
        { "once at end clears 0x2",     0, F | D,  10.0f,  3.0f,  10.0f, F,      10.0f, F },
        { "once, a step longer than all", 0, E,     1.0f, 25.0f,  10.0f, E,      10.0f, E | D },
        { "once reversed",              1, E,       1.0f,  3.0f,   0.0f, E,       0.0f, E | D },
        { "once reversed without 0x8",  1, D,       0.0f,  3.0f,   0.0f, 0,       0.0f, 0 },
        { "loop",                       2, 0,       9.0f,  3.0f,   2.0f, 0,       5.0f, 0 },
        { "loop lands on the end",      2, 0,       7.0f,  3.0f,   0.0f, 0,       3.0f, 0 },
        { "loop, one wrap per frame",   2, 0,       9.0f, 25.0f,  24.0f, 0,      39.0f, 0 },
        { "loop reversed",              3, 0,       1.0f,  3.0f,   8.0f, 0,       5.0f, 0 },
        { "loop reversed, long step",   3, 0,       1.0f, 25.0f, -14.0f, 0,     -29.0f, 0 },
        { "mirrored forward bounces",   4, F,       9.0f,  3.0f,   8.0f, 0,       5.0f, 0 },
        { "mirrored backward bounces",  4, 0,       1.0f,  3.0f,   2.0f, F,       5.0f, F },
        { "mirrored, long step",        4, F,       9.0f, 25.0f, -14.0f, 0,      39.0f, F },
        { "mirrored keeps 0x2",         4, F | D,   2.0f,  3.0f,   5.0f, F | D,   8.0f, F | D },
        { "unknown mode stays",         7, E,       5.0f,  3.0f,   5.0f, E,       5.0f, E },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        AnimController c;
        for (uint8_t i = 0; i < AC::kLayerCount; ++i)
        {
            // Every layer moves, whatever its level or clip
            AC::Layer &l = Access::Layer(c, i);
            // The state is written directly, because the setters would move the cursor or clear
            // the finished bit that some rows start with.
            l.iPlaybackMode = r.iMode; l.iFlags = r.iFlags; l.fCursor = r.fCursor; l.fSpeed = 1.0f;
            l.iKeyFrameBegin = 0; l.iKeyFrameEnd = 10;
        }
        Access::UpdateCursors(c, r.fStep);
        EXPECT_EQ(c.GetPlaybackCursor(7), r.fCursor1);
        EXPECT_EQ(c.GetLayer(7).iFlags, r.iFlags1);
        Access::UpdateCursors(c, r.fStep);
        for (uint8_t i = 0; i < AC::kLayerCount; ++i)
        {
            // Layers 1 to 7 have level 0 and no clip was chosen, yet their cursors and flags must
            // match those of layer 0.
            EXPECT_EQ(c.GetPlaybackCursor(i), r.fCursor2) << int(i);
            EXPECT_EQ(c.GetLayer(i).iFlags, r.iFlags2) << int(i);
        }
    }
}

TEST_F(AnimControllerTest, UpdateIntervalFollowsTheScreenSize)
{
    // fMinSize is the screen size from which the minimum interval applies, so it is normally the
    // larger of the two sizes. Big objects update often, small ones seldom.
    struct Row { float fMin, fMax, fMinSize, fMaxSize, s, fInterval; };
    // Between the sizes the interval is linear. For the first row, (0.5 - 0.3) / (0.5 - 0.1) =
    // 0.5, and half of 0.5 is 0.25. For the sixth, 0.1 + 0.75 x (0.3 - 0.1) = 0.25. The
    // interpolation starts from the maximum, so an inverse of 0 leaves the maximum of 0.5.
    const Row aRows[] = {
        { 0.0f, 0.5f, 0.5f, 0.1f,  0.3f,  0.25f },                  // halfway
        { 0.0f, 0.5f, 0.5f, 0.1f,  0.6f,  0.0f },                   // large: the minimum
        { 0.0f, 0.5f, 0.5f, 0.1f,  0.5f,  0.0f },
        { 0.0f, 0.5f, 0.5f, 0.1f,  0.05f, 0.5f },                   // small: the maximum
        { 0.0f, 0.5f, 0.5f, 0.1f,  0.1f,  0.5f },
        { 0.1f, 0.3f, 1.0f, 0.0f,  0.25f, 0.25f },
        { 0.0f, 0.5f, 0.2f, 0.2f,  0.2f,  0.0f },                   // equal sizes: the minimum first
        { 0.0f, 0.5f, 0.5000005f, 0.5f, 0.5000002f, 0.5f },         // sizes 1e-6 apart: the inverse gives 0
        { 0.0f, 0.1f, 0.0f, 0.0f,  0.0f,  0.0f },                   // the defaults
    };
    for (const Row &r : aRows)
    {
        AnimController c;
        c.SetMinUpdateInterval(r.fMin);
        c.SetMaxUpdateInterval(r.fMax);
        c.SetMinUpdateIntervalScreenSize(r.fMinSize);
        c.SetMaxUpdateIntervalScreenSize(r.fMaxSize);
        // The tolerance covers the float rounding of the interpolated rows.
        EXPECT_NEAR(c.ComputeUpdateInterval(r.s), r.fInterval, 1e-6f) << r.s;
    }
}

// A dummy object's box is empty: its size on screen is 0
TEST_F(AnimControllerTest, UpdateScheduleThrottlesForcesAndFollowsThePendingBit)
{
    Object *pCamera = Make(Object::kTypeCamera);
    Object *o = Make(Object::kTypeDummy);
    ASSERT_TRUE(o->CreateAnimController());
    AnimController &c = *o->GetAnimController();
    AnimBankBuilder b;
    AnimBankBuilder::Translation(b.Clip(1), "hip", { { 0, Vector3(0.0f) }, { 100, Vector3(1.0f) } });
    AnimBankBuilder::Finish(b.Bank()->GetClip(1));
    // At speed 10, a frame of 0.1 s moves the cursor one key frame, which makes the positions
    // below easy to count.
    c.ChangePlaybackSpeed(0, 10.0f);
    c.ChangePlaybackKeyFrameEnd(0, 1000);

    // No bank: nothing moves
    EXPECT_TRUE(c.RunOneFrame(0.1f, pCamera, false));
    EXPECT_EQ(c.GetPlaybackCursor(0), 1.0f);
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 9999.0f);
    c.SetAnimBank(b.Bank());
    // Setting the bank gave layer 0 the clip's range of 0 to 100, so the long range has to be set
    // again. It keeps the loop from wrapping during the counting.
    c.ChangePlaybackKeyFrameEnd(0, 1000);
    c.SetPlaybackCursor(0, 0.0f);

    c.SetMaxUpdateInterval(0.35f);
    c.SetMinUpdateIntervalScreenSize(0.5f);                         // size 0 is below it: the maximum applies
    c.RunOneFrame(0.1f, pCamera, false);                            // 9999 + 0.1 is past the interval
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);
    EXPECT_FLOAT_EQ(c.GetPlaybackCursor(0), 1.0f);
    // The time adds up frame by frame and stays below the interval of 0.35, so none of these
    // frames evaluates.
    const float aTimes[] = { 0.1f, 0.2f, 0.3f };
    for (float t : aTimes)
    {
        c.RunOneFrame(0.1f, pCamera, false);                        // throttled: the cursor moves all the same
        EXPECT_FLOAT_EQ(c.GetTimeSinceLastUpdate(), t);
    }
    // Four frames at one key frame each, three of them throttled. Playback speed thus does not
    // depend on how often the pose is evaluated.
    EXPECT_FLOAT_EQ(c.GetPlaybackCursor(0), 4.0f);
    c.RunOneFrame(0.1f, pCamera, false);                            // 0.4 > 0.35: evaluated
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);

    // The time since the last evaluation is just 0.1 here, so without the force this frame would
    // have been throttled.
    c.RunOneFrame(0.1f, pCamera, true);                             // forced
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);
    // Layer 0 still named clip 0, so choosing clip 1 is a real change. Choosing the present clip
    // would not have set the pending mark.
    c.ChangeClip(0, 1);                                             // pending: the next frame evaluates
    c.RunOneFrame(0.1f, pCamera, false);
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);
    EXPECT_EQ(c.GetPendingUpdate(), 0u);
    // The pending mark lasts for one evaluation. This frame is throttled again, and the time
    // starts to add up from 0.
    c.RunOneFrame(0.1f, pCamera, false);
    EXPECT_FLOAT_EQ(c.GetTimeSinceLastUpdate(), 0.1f);

    c.RunOneFrame(0.1f, nullptr, false);                            // no camera: every frame
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);
    c.SetMaxUpdateInterval(0.0f + 1e-7f);                           // min and max (nearly) equal: every frame
    c.RunOneFrame(0.1f, pCamera, false);
    EXPECT_EQ(c.GetTimeSinceLastUpdate(), 0.0f);

    c.SetPlaybackEnabled(false);                                    // disabled: nothing moves
    const float fCursor = c.GetPlaybackCursor(0);
    // The force flag is set on purpose: switching playback off takes precedence over it.
    c.RunOneFrame(0.1f, pCamera, true);
    EXPECT_EQ(c.GetPlaybackCursor(0), fCursor);
}

TEST_F(AnimControllerTest, CopyTakesBankChannelFlagsAndIntervalsButNotLayers)
{
    AnimBankBuilder b;
    // Both controllers are declared after the builder, so they are destroyed first and drop their
    // references before the builder goes.
    AnimController a, c;
    EXPECT_FALSE(c.Copy(nullptr));
    a.SetAnimBank(b.Bank());
    a.SetObjectChannel(String("Root"));
    a.SetIgnoreJointsScaleTracks(true);
    a.SetMinUpdateInterval(0.1f); a.SetMaxUpdateInterval(0.2f);
    a.SetMinUpdateIntervalScreenSize(0.3f); a.SetMaxUpdateIntervalScreenSize(0.4f);
    a.ChangePlaybackLevel(5, 0.5f);
    ASSERT_TRUE(c.Copy(&a));
    EXPECT_EQ(c.GetAnimBank(), b.Bank());
    // The builder and both controllers each hold a reference; the copy takes one of its own.
    EXPECT_EQ(b.Bank()->GetRefCount(), 3u);
    EXPECT_EQ(c.GetObjectChannelID(), a.GetObjectChannelID());
    EXPECT_EQ(c.GetObjectChannelName(), String("Root"));
    // 0x4 is the default for playback and 0x2 comes from ignoring the joint scale tracks.
    EXPECT_EQ(c.GetFlags(), 0x6u);
    EXPECT_EQ(c.GetMinUpdateInterval(), 0.1f);
    EXPECT_EQ(c.GetMaxUpdateInterval(), 0.2f);
    EXPECT_EQ(c.GetMinUpdateIntervalScreenSize(), 0.3f);
    EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), 0.4f);
    // The source has 0.5 on layer 5, while the copy keeps its default level. Whoever copies a
    // controller has to set up the layers again.
    EXPECT_EQ(c.GetPlaybackLevel(5), 0.0f);
    EXPECT_TRUE(c.Copy(&c));
    EXPECT_TRUE(c.Reinit());
}

// ------------------------------------------------------------------------------------------------
// Section

class AnimControllerSectionTest : public AnimControllerTest
{
protected:
    std::unique_ptr<ResourceSandbox> pBox;                          // after the kernel's start
    void SetUp( ) override
    {
        // The kernel has to run before the sandbox is created, and TearDown undoes the two in the
        // opposite order.
        AnimControllerTest::SetUp();
        pBox = std::make_unique<ResourceSandbox>();
        ResourceSandbox &oBox = *pBox;
        oBox.AddResourceFile(Resource::kTypeAnimClip, "Walk", ByteWriter().Header("NcX", 5).U32(0).String());
        // The bank lists one clip, "Walk", under identifier 7. The version test looks for that
        // identifier to see that the bank was really loaded.
        oBox.AddResourceFile(Resource::kTypeAnimBank, "Hero", ByteWriter().Header("NcX", 2).U32(1).U32(7).Str("Walk").String());
    }
    void TearDown( ) override
    {
        pBox.reset();
        AnimControllerTest::TearDown();
    }
    // The last number of a field is the version from which it is present: the channel from 30, the
    // flags and intervals from 37. The four interval values differ, so mixing up two fields would
    // show.
    static std::vector<SectionField> Fields( const std::string &sBank, uint32_t iFlags )
    {
        return { StrF("bank", sBank), StrF("channel", "Root", 30), U32F("flags", iFlags, 37),
                 F32F("min", 0.25f, 37), F32F("max", 0.75f, 37), F32F("min size", 0.5f, 37), F32F("max size", 0.125f, 37) };
    }
};

TEST_F(AnimControllerSectionTest, VersionGatesAndFixUps)
{
    // The fix-ups add up. For version 37, 0xF9 gains 0x2 and 0x4 and becomes 0xFF, and clearing
    // the object channel options leaves 0x07. Below 37 no flags are stored, so the default 0x4
    // gains 0x2 and gives 0x06.
    struct Row { uint8_t v; uint32_t iFlags; bool bChannel, bIntervals; };
    // Stored flags 0xF9: up to 40 joint scale tracks are ignored, up to 48 playback is on, up to
    // 50 the object-channel options are cleared
    const Row aRows[] = {
        { 20, 0x06, false, false }, { 29, 0x06, false, false }, { 30, 0x06, true, false }, { 36, 0x06, true, false },
        { 37, 0x07, true, true }, { 40, 0x07, true, true }, { 41, 0x05, true, true }, { 48, 0x05, true, true },
        { 49, 0x01, true, true }, { 50, 0x01, true, true }, { 51, 0xF9, true, true }, { 52, 0xF9, true, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.v));
        AnimController c;
        MemoryFile m(SectionWriter::Section(Fields("Hero", 0xF9), r.v));
        ASSERT_TRUE(c.Load(m.f, r.v));
        // Load must stop exactly at the section's end in each version, since whatever follows in
        // an object record is read from there.
        EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
        ASSERT_NE(c.GetAnimBank(), nullptr);
        EXPECT_EQ(c.GetAnimBank()->GetName(), String("Hero"));
        EXPECT_NE(c.GetAnimBank()->GetClip(7), nullptr);
        EXPECT_EQ(c.GetFlags(), r.iFlags);
        EXPECT_EQ(c.GetObjectChannelID(), r.bChannel ? Crc32::Compute("Root", 0) : 0u);
        EXPECT_EQ(c.GetObjectChannelName(), String(r.bChannel ? "Root" : ""));
        EXPECT_EQ(c.GetMinUpdateInterval(), r.bIntervals ? 0.25f : 0.0f);
        // Versions without the intervals keep the constructor's values, here 0.1 for the maximum.
        EXPECT_EQ(c.GetMaxUpdateInterval(), r.bIntervals ? 0.75f : 0.1f);
        EXPECT_EQ(c.GetMinUpdateIntervalScreenSize(), r.bIntervals ? 0.5f : 0.0f);
        EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), r.bIntervals ? 0.125f : 0.0f);
    }
}

TEST_F(AnimControllerSectionTest, Version52SectionReadsAndWritesBackByteForByte)
{
    ByteWriter w;
    // The size counts the bytes after itself: 8 for each of the two names, 4 for the flags and 16
    // for the four floats, together 36.
    w.Hex("24000000")                                               // section size: 36
     .Hex("04000000 4865726F")                                      // "Hero"
     .Hex("04000000 526F6F74")                                      // "Root"
     .Hex("C1000000")                                               // flags 0xC1
     .Hex("0000803E 0000403F 0000003F 0000003E");                   // 0.25, 0.75, 0.5, 0.125
    AnimController c;
    MemoryFile in(w);
    ASSERT_TRUE(c.Load(in.f, 52));
    // The flags lack 0x4, so playback stays off. Version 52 is past the fix-ups, and the value
    // must come through unchanged for the bytes to match.
    EXPECT_EQ(c.GetFlags(), 0xC1u);
    EXPECT_EQ(c.GetMaxUpdateIntervalScreenSize(), 0.125f);
    MemoryFile out;
    ASSERT_TRUE(c.Save(out.f));
    EXPECT_EQ(out.Bytes(), w.Data());
}

TEST_F(AnimControllerSectionTest, LoadReleasesTheBankAndLeavesAnUnknownOneUnset)
{
    AnimBankBuilder b;
    AnimController c;
    c.SetAnimBank(b.Bank());
    // The sandbox has no bank of this name. Loading still succeeds and leaves the controller
    // without a bank.
    MemoryFile m(SectionWriter::Section(Fields("Nobody", 0x4), 52));
    EXPECT_TRUE(c.Load(m.f, 52));
    EXPECT_EQ(c.GetAnimBank(), nullptr);
    // The count of 1 is the builder's own reference: the bank set before the load was given up
    // although no new one took its place.
    EXPECT_EQ(b.Bank()->GetRefCount(), 1u);
    MemoryFile e(SectionWriter::Section(Fields("", 0x4), 52));
    EXPECT_TRUE(c.Load(e.f, 52));
    EXPECT_EQ(c.GetAnimBank(), nullptr);
    MemoryFile out;
    ASSERT_TRUE(c.Save(out.f));                                     // no bank: an empty name
    EXPECT_EQ(out.Bytes(), SectionWriter::Section(Fields("", 0x4), 52).Data());
}

TEST_F(AnimControllerSectionTest, MalformedSectionsChangeNothing)
{
    const std::vector<SectionField> t = Fields("Hero", 0xF9);
    std::vector<ByteWriter> aBad;
    // These sections are too short for their fields at different places, so the failure is met in
    // different parts of the read.
    for (size_t iCut : { 1, 4, 12, 20, 27 }) aBad.push_back(SectionWriter::Short(t, 52, iCut));
    aBad.push_back(SectionWriter::Oversized(t, 52, 8));
    // The number takes the place of the bank name's length. It claims nearly 2 GB of text where
    // only a few bytes follow, and Load has to refuse it.
    aBad.push_back(SectionWriter::Section({ U32F("bank length", 0x7FFFFFF0u), StrF("channel", "Root") }, 52));
    for (const ByteWriter &w : aBad)
    {
        AnimController c;
        // 0.5 is neither the default 0 nor the 0.25 stored in the section. A load that wrote some
        // fields before failing would be noticed.
        c.SetMinUpdateInterval(0.5f);
        MemoryFile m(w);
        EXPECT_FALSE(c.Load(m.f, 52));
        EXPECT_EQ(c.GetAnimBank(), nullptr);
        // 0x4 is the default, so neither the stored 0xF9 nor a fix-up may have reached the
        // controller.
        EXPECT_EQ(c.GetFlags(), 0x4u);
        EXPECT_EQ(c.GetObjectChannelID(), 0u);
        EXPECT_EQ(c.GetMinUpdateInterval(), 0.5f);
    }
}

TEST_F(AnimControllerSectionTest, ResourceSearchAddsTheBankThenItsClips)
{
    AnimController c;
    Array<ResourceRef, 0> a;
    // Without a bank there is nothing to report, and the array stays empty for the count further
    // down.
    EXPECT_FALSE(c.SearchReferencedResources(Resource::kTypeAnimBank, a, false));
    MemoryFile m(SectionWriter::Section(Fields("Hero", 0x4), 52));
    ASSERT_TRUE(c.Load(m.f, 52));
    // This type value brings in both kinds at once: the bank itself and the clip it refers to, in
    // that order.
    EXPECT_TRUE(c.SearchReferencedResources(Resource::Type(0x7FFFFFFF), a, false));
    ASSERT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a[0], ResourceRef(uint8_t(Resource::kTypeAnimBank), String("Hero")));
    EXPECT_EQ(a[1], ResourceRef(uint8_t(Resource::kTypeAnimClip), String("Walk")));
    // False means that nothing was added. Both references are already in the array from the first
    // search.
    EXPECT_FALSE(c.SearchReferencedResources(Resource::Type(0x7FFFFFFF), a, false));  // no duplicates
    Array<ResourceRef, 0> aModified;
    // The array is new, so a duplicate cannot be the reason for false. With the last argument set,
    // the freshly loaded bank is not reported.
    EXPECT_FALSE(c.SearchReferencedResources(Resource::kTypeAnimBank, aModified, true));
}

} // namespace
