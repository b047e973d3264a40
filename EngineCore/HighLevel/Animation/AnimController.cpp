/*
 * Keeps the playback state of the layers and decides, frame by frame, when they are evaluated.
 * RunOneFrame is the hub: it evaluates the object channel and then the joints at the current
 * cursors, or skips both when throttled, and UpdateCursors moves the layers either way. The layer
 * setters run between frames; ChangeClip also leaves a pending bit that makes the next frame
 * bypass the throttle. In incremental translation mode, cursor jumps and loop wraps go through the
 * bookkeeping helpers, which sample the layer's current clip. Load and Copy take their bank
 * through SetAnimBank, which owns the controller's single reference on it.
 */
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

const AnimController::Layer AnimController::oNoLayer;

AnimController::AnimController( )
{
    // Layers start at weight 0, so a new controller plays through layer 0 alone until a script
    // raises another level.
    aLayers[0].fLevel = 1.0f;
}

AnimController::~AnimController( )
{
    if (pAnimBank) pAnimBank->Release();
    pAnimBank = nullptr;
}

void AnimController::SetObjectChannel( const String &sName )
{
    // The ID and the name must change together: lookups use only the ID, while Save writes only
    // the name and Load derives the ID from it again. An ID of 0 is treated by
    // GetObjectLayerChannel as no object channel.
    iObjectChannelID = Crc32::Compute(sName.GetLength(), sName.GetBuffer(), 0);
    sObjectChannelName = sName;
}

// Layer 0 takes the range of the bank's first stored clip; which clip it plays does not change.
void AnimController::SetAnimBank( AnimBank *p )
{
    // Setting the same bank again neither touches the count nor rewinds layer 0.
    if (p == pAnimBank) return;
    if (pAnimBank) pAnimBank->Release();
    pAnimBank = p;
    // Without a bank the layers keep their clips, ranges and cursors; RunOneFrame then returns
    // before moving them.
    if (p == nullptr) return;
    p->AddRef();
    if (p->HasClips())
        if (const AnimClip *pClip = p->GetClipAt(0))
        {
            aLayers[0].iKeyFrameBegin = pClip->GetKeyFrameRangeMin();
            aLayers[0].iKeyFrameEnd = pClip->GetKeyFrameRangeMax();
            aLayers[0].fCursor = float(aLayers[0].iKeyFrameBegin);
        }
}

// ------------------------------------------------------------------------------------------------
// Layer operations. Layer numbers come from scripts: every operation, the cursor setter included,
// ignores one above 7.

void AnimController::ChangeClip( uint8_t i, uint32_t iClipID )
{
    // Asking for the clip already playing does not restart it; SetPlaybackCursor is the way to
    // rewind.
    if (i >= kLayerCount || aLayers[i].iCurrentClip == iClipID) return;
    Layer &l = aLayers[i];
    l.iCurrentClip = iClipID;
    // A mirrored loop starts forward again, and a layer that had finished its previous clip can
    // contribute with the new one.
    l.iFlags = uint8_t((l.iFlags | kLayerMirroredForward) & ~kLayerPlaybackFinished);
    // An identifier the bank does not hold is still stored, but the range and cursor of the
    // previous clip stay in place.
    if (const AnimClip *pClip = pAnimBank ? pAnimBank->GetClip(iClipID) : nullptr)
    {
        l.iKeyFrameBegin = pClip->GetKeyFrameRangeMin();
        l.iKeyFrameEnd = pClip->GetKeyFrameRangeMax();
        l.fCursor = float(l.iKeyFrameBegin);
    }
    // Runs after the cursor has moved, because the last translation is sampled at fCursor in the
    // new clip. Clearing the delta drops the movement still owed from the old clip's wraps.
    if (Has(kFlagObjectChannelTranslationIncremental))
    {
        ResetObjectLayerLastTranslation(i);
        ResetObjectLayerLastTranslationDelta(i);
    }
    // Makes the next enabled RunOneFrame evaluate at once, however small the object is on screen.
    // While playback is off the bit stays set, since that early return comes before it is cleared.
    iPendingUpdate |= kPendingClipChanged;
}

void AnimController::SetPlaybackCursor( uint8_t i, float f )
{
    if (i >= kLayerCount) return;
    // The value is not clamped to the layer's key-frame range.
    aLayers[i].fCursor = f;
    aLayers[i].iFlags &= uint8_t(~kLayerPlaybackFinished);
    if (Has(kFlagObjectChannelTranslationIncremental)) ResetObjectLayerLastTranslation(i);
}

void AnimController::ChangePlaybackSpeed( uint8_t i, float f )      { if (i < kLayerCount) aLayers[i].fSpeed = f; }
void AnimController::ChangeBlendMode( uint8_t i, BlendMode e )      { if (i < kLayerCount) aLayers[i].iBlendMode = e; }
void AnimController::ChangeSkeletonScale( uint8_t i, float f )      { if (i < kLayerCount) aLayers[i].fSkeletonScale = f; }

void AnimController::ChangePlaybackLevel( uint8_t i, float f )
{
    if (i >= kLayerCount) return;
    // Not above 0 (NaN included) gives 0
    aLayers[i].fLevel = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
}

void AnimController::ChangePlaybackKeyFrameBegin( uint8_t i, uint32_t iFrame )
{
    if (i >= kLayerCount) return;
    aLayers[i].iKeyFrameBegin = iFrame;
    // Only a cursor left behind moves: with a new start of 20, a cursor at 12 jumps to 20 and one
    // at 35 stays.
    if (aLayers[i].fCursor < float(iFrame)) aLayers[i].fCursor = float(iFrame);
}

void AnimController::ChangePlaybackKeyFrameEnd( uint8_t i, uint32_t iFrame )
{
    if (i >= kLayerCount) return;
    aLayers[i].iKeyFrameEnd = iFrame;
    // In a forward loop, a cursor pulled back to the new end wraps to the start on the next
    // update.
    if (aLayers[i].fCursor > float(iFrame)) aLayers[i].fCursor = float(iFrame);
}

void AnimController::ChangePlaybackMode( uint8_t i, PlaybackMode e )
{
    if (i >= kLayerCount) return;
    aLayers[i].iPlaybackMode = e;
    // The loop modes never touch this flag in UpdateCursors, so a layer switched from a finished
    // once mode to a loop would stay marked finished without this.
    aLayers[i].iFlags &= uint8_t(~kLayerPlaybackFinished);
}

void AnimController::ChangePlaybackIgnoreNotAnimatedChannels( uint8_t i, bool b )
{
    if (i >= kLayerCount) return;
    aLayers[i].iFlags = uint8_t(b ? (aLayers[i].iFlags | kLayerIgnoreNotAnimatedChannels) : (aLayers[i].iFlags & ~kLayerIgnoreNotAnimatedChannels));
}

void AnimController::ChangePlaybackIgnoreIfCursorOutOfRange( uint8_t i, bool b )
{
    if (i >= kLayerCount) return;
    // This bit also decides whether a once mode raises the finished flag. Changing it while the
    // cursor rests on its last frame takes effect at the next UpdateCursors.
    aLayers[i].iFlags = uint8_t(b ? (aLayers[i].iFlags | kLayerIgnoreIfCursorOutOfRange) : (aLayers[i].iFlags & ~kLayerIgnoreIfCursorOutOfRange));
}

// ------------------------------------------------------------------------------------------------
// Update schedule

// Small objects on screen are evaluated less often: the minimum interval at and above the minimum
// interval's screen size, the maximum at and below the maximum's, linear in between.
float AnimController::ComputeUpdateInterval( float s ) const
{
    // With both screen sizes equal, as by default, this test and the next settle every ordinary
    // size and the interpolation is not reached.
    if (s >= fMinUpdateIntervalScreenSize) return fMinUpdateInterval;
    if (s <= fMaxUpdateIntervalScreenSize) return fMaxUpdateInterval;
    const float t = (s - fMaxUpdateIntervalScreenSize) * Math::InvIfNotNull(fMinUpdateIntervalScreenSize - fMaxUpdateIntervalScreenSize);
    // With intervals 0 and 0.1 and screen sizes 0.5 (minimum interval) and 0.1 (maximum), a size
    // of 0.3 gives t = 0.5 and an interval of 0.05.
    return fMinUpdateInterval + (1.0f - t) * (fMaxUpdateInterval - fMinUpdateInterval);
}

bool AnimController::RunOneFrame( float fTime, const Object *pCamera, bool bForce )
{
    // A disabled controller, or one without bank or owner, is frozen: the cursors do not move and
    // no time accumulates.
    if (!Has(kFlagPlaybackEnabled) || pAnimBank == nullptr || pObject == nullptr) return true;
    const bool bForced = bForce || (iPendingUpdate & kPendingClipChanged) != 0;

    // A camera object without camera attributes gives no size on screen: no throttling then
    const ObjectCameraAttributes *pCameraAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (!bForced && pCameraAttributes && fMaxUpdateInterval > fMinUpdateInterval + 1e-6f)
    {
        // The initial 9999 makes the first evaluation due at once. After that, an interval of 0.05
        // with frames of 0.016 skips at 0.016, 0.032 and 0.048 and evaluates at 0.064.
        fTimeSinceLastUpdate += fTime;
        const float s = pCameraAttributes->ComputeScreenSize(pObject->GetBoundingBox());
        if (ComputeUpdateInterval(s) > fTimeSinceLastUpdate)
        {
            // The cursors advance on skipped frames too, so throttling lowers the evaluation rate
            // but not the playback speed.
            UpdateCursors(fTime);
            return true;
        }
    }
    // Evaluation comes before the cursors move, so a clip just chosen is shown from its first key
    // frame rather than one step into it.
    RunOneFrame_Object(fTime, bForced);
    RunOneFrame_Joints(fTime, bForced);
    // The excess over the interval is dropped, not carried into the next wait.
    fTimeSinceLastUpdate = 0.0f;
    iPendingUpdate &= ~kPendingClipChanged;
    UpdateCursors(fTime);
    return true;
}

// Every layer moves, with or without a clip or a level; one wrap or bounce per frame at most,
// however long the step.
void AnimController::UpdateCursors( float fTime )
{
    const bool bIncremental = Has(kFlagObjectChannelTranslationIncremental);
    for (uint8_t i = 0; i < kLayerCount; ++i)
    {
        Layer &l = aLayers[i];
        const float fStep = fTime * l.fSpeed;
        const float fBegin = float(l.iKeyFrameBegin), fEnd = float(l.iKeyFrameEnd);
        // Kept because the wrap branches overwrite the cursor before they measure the distance
        // travelled from it.
        const float fOld = l.fCursor;
        switch (l.iPlaybackMode)
        {
        case kPlaybackModeOnce:
        case kPlaybackModeOnceReversed:
        {
            // A reversed run ends at the begin frame, which is where ChangeClip leaves the cursor;
            // to play a new clip backwards, the cursor has to be set to its end frame afterwards.
            const bool bForward = l.iPlaybackMode == kPlaybackModeOnce;
            // Exact comparison works because Min and Max below land the cursor on the limit
            // itself. The flag is raised one update after arrival, which leaves a frame in which
            // the last key frame can still be evaluated.
            if (l.fCursor == (bForward ? fEnd : fBegin))
            {
                // Finished only when the layer asks to stop contributing at its end
                l.iFlags = uint8_t((l.iFlags & kLayerIgnoreIfCursorOutOfRange) ? (l.iFlags | kLayerPlaybackFinished) : (l.iFlags & ~kLayerPlaybackFinished));
            }
            else l.fCursor = bForward ? Math::Min(l.fCursor + fStep, fEnd) : Math::Max(l.fCursor - fStep, fBegin);
            break;
        }
        case kPlaybackModeLoop:
        {
            const float c = l.fCursor + fStep;
            if (c >= fEnd)
            {
                // The overshoot is carried over so that the loop keeps its timing: in a range of 0
                // to 30, a cursor at 29.5 with a step of 1 reaches 30.5 and becomes 0.5.
                l.fCursor = fBegin + (c - fEnd);
                if (bIncremental)
                {
                    // The first call stores the travel up to the end, the second adds the travel
                    // from the start, and the reset then samples at the wrapped cursor. For a
                    // track moving 0.1 per key frame, going from 29.5 to 0.5 in a range of 0 to 30
                    // records 0.05 + 0.05 = 0.1, not the jump back of -2.9.
                    ComputeObjectLayerLastTranslationDelta(i, fOld, fEnd, false);
                    ComputeObjectLayerLastTranslationDelta(i, fBegin, l.fCursor, true);
                    ResetObjectLayerLastTranslation(i);
                }
            }
            else l.fCursor = c;
            break;
        }
        case kPlaybackModeLoopReversed:
        {
            const float c = l.fCursor - fStep;
            if (c <= fBegin)
            {
                // In a range of 10 to 40, a cursor at 10.5 with a step of 1 reaches 9.5 and
                // becomes 39.5.
                l.fCursor = fEnd - (fBegin - c);
                if (bIncremental)
                {
                    // Same two-part sum as the forward loop, taken from high to low key frames, so
                    // the recorded movement runs backwards along the track.
                    ComputeObjectLayerLastTranslationDelta(i, fOld, fBegin, false);
                    ComputeObjectLayerLastTranslationDelta(i, fEnd, l.fCursor, true);
                    ResetObjectLayerLastTranslation(i);
                }
            }
            else l.fCursor = c;
            break;
        }
        case kPlaybackModeLoopMirrored:
        {
            bool bBounce = false;
            if (l.iFlags & kLayerMirroredForward)
            {
                const float c = l.fCursor + fStep;
                // The overshoot is reflected rather than wrapped: in a range of 0 to 30, a cursor
                // at 29.8 with a step of 1 reaches 30.8 and turns back to 29.2.
                if (c >= fEnd) { l.fCursor = fEnd - (c - fEnd); l.iFlags &= uint8_t(~kLayerMirroredForward); bBounce = true; }
                else l.fCursor = c;
            }
            else
            {
                const float c = l.fCursor - fStep;
                if (c <= fBegin) { l.fCursor = fBegin + (fBegin - c); l.iFlags |= kLayerMirroredForward; bBounce = true; }
                else l.fCursor = c;
            }
            if (bBounce && bIncremental) ResetObjectLayerLastTranslation(i);
            break;
        }
        // A mode value outside the five known ones holds the cursor still.
        default:
            break;
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Object-channel translation bookkeeping

const AnimChannel *AnimController::GetObjectLayerChannel( uint8_t i ) const
{
    // The index is not checked here; callers pass one already known to be below kLayerCount.
    if (iObjectChannelID == 0 || pAnimBank == nullptr) return nullptr;
    const AnimClip *pClip = pAnimBank->GetClip(aLayers[i].iCurrentClip);
    const AnimChannel *pChannel = pClip ? pClip->GetChannel(iObjectChannelID) : nullptr;
    // The track is tested here because the callers dereference it without a test of their own.
    return pChannel && pChannel->GetTrack(AnimTrack::kTypeTranslation, false) ? pChannel : nullptr;
}

// Measures the displacement from frame a to frame b, so a greater than b gives the reverse
// movement. Without a translation track the stored delta is left as it was.
void AnimController::ComputeObjectLayerLastTranslationDelta( uint8_t i, float a, float b, bool bAccumulate )
{
    const AnimChannel *pChannel = GetObjectLayerChannel(i);
    if (pChannel == nullptr) return;
    const AnimCurve &oCurve = pChannel->GetTrack(AnimTrack::kTypeTranslation, false)->GetCurve();
    Vector3 va(0.0f), vb(0.0f);
    oCurve.Evaluate(a, va);
    oCurve.Evaluate(b, vb);
    const Vector3 d = vb - va;
    aLayers[i].vObjectChannelTranslationDelta = bAccumulate ? aLayers[i].vObjectChannelTranslationDelta + d : d;
}

// Samples at the layer's current cursor, so the cursor must be written before this is called.
void AnimController::ResetObjectLayerLastTranslation( uint8_t i )
{
    const AnimChannel *pChannel = GetObjectLayerChannel(i);
    if (pChannel == nullptr) return;
    Vector3 v(0.0f);
    pChannel->GetTrack(AnimTrack::kTypeTranslation, false)->GetCurve().Evaluate(aLayers[i].fCursor, v);
    aLayers[i].vLastObjectChannelTranslation = v;
}

void AnimController::ResetObjectLayerLastTranslationDelta( uint8_t i )
{
    aLayers[i].vObjectChannelTranslationDelta = Vector3(0.0f);
}

// ------------------------------------------------------------------------------------------------
// Resources, copies

bool AnimController::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const
{
    // The result tells whether the list grew, not whether a bank exists.
    if (pAnimBank == nullptr) return false;
    bool bAdded = false;
    if ((eType == Resource::kTypeAnimBank || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || pAnimBank->HasBeenModified()))
    {
        const ResourceRef oRef(uint8_t(Resource::kTypeAnimBank), pAnimBank->GetName());
        // A bank shared by several controllers is listed once.
        if (!aOut.Contains(oRef)) bAdded = aOut.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex;
    }
    // Runs whether or not the bank itself was listed, since its clips may match a type or a
    // modified state that the bank does not.
    bAdded |= pAnimBank->SearchReferencedResources(eType, aOut, bOnlyModified, false);
    return bAdded;
}

bool AnimController::Reinit( )
{
    return true;
}

bool AnimController::Copy( const AnimController *pSource )
{
    if (pSource == nullptr) return false;
    // The bank is shared and counted, not duplicated. If it differs from the current one, layer 0
    // moves to the range of its first clip, even though the source's layers are not copied.
    SetAnimBank(pSource->pAnimBank);
    iObjectChannelID = pSource->iObjectChannelID;
    sObjectChannelName = pSource->sObjectChannelName;
    iFlags = pSource->iFlags;
    fMinUpdateInterval = pSource->fMinUpdateInterval;
    fMaxUpdateInterval = pSource->fMaxUpdateInterval;
    fMinUpdateIntervalScreenSize = pSource->fMinUpdateIntervalScreenSize;
    fMaxUpdateIntervalScreenSize = pSource->fMaxUpdateIntervalScreenSize;
    return true;
}

// ------------------------------------------------------------------------------------------------
// Section of the object record: bank name; object channel name from version 30; flags and the four
// update-interval settings from version 37. Layers are not stored. Every field is read before
// anything changes, so a section too short for its fields changes nothing.

bool AnimController::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    // Closes the section on every failure path after it was opened.
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted animation controller section");
        oFile.EndReadSection();
        return false;
    };
    String sBankName, sChannelName;
    // The flags and intervals start from the current values, so a record too old to store them
    // keeps what the controller has. The channel name starts empty, so a record before version 30
    // clears the object channel.
    uint32_t iNewFlags = iFlags;
    float aIntervals[4] = { fMinUpdateInterval, fMaxUpdateInterval, fMinUpdateIntervalScreenSize, fMaxUpdateIntervalScreenSize };
    if (!oFile.GetBoundedString(sBankName)) return Fail();
    if (v > 29 && !oFile.GetBoundedString(sChannelName)) return Fail();
    if (v > 36)
    {
        // 20 bytes: 4 for the flags and 4 for each of the four floats.
        if (oFile.GetReadBytesLeft() < 20) return Fail();
        unsigned int i = 0;
        oFile >> i;
        iNewFlags = i;
        for (float &f : aIntervals) oFile >> f;
    }

    // Drops the old bank first, so an empty name or a failed lookup leaves the controller with no
    // bank instead of the previous one. Neither case makes the load fail.
    SetAnimBank(nullptr);
    if (!sBankName.IsEmpty())
    {
        Kernel *pKernel = Kernel::GetInstance();
        Resource *p = pKernel->pResourceFactory ? pKernel->pResourceFactory->GetResource(Resource::kTypeAnimBank, pKernel->GetPackName() + sBankName) : nullptr;
        if (p)
        {
            SetAnimBank(static_cast<AnimBank *>(p));
            // Gives back the reference obtained from the factory; SetAnimBank has taken its own.
            p->Release();
        }
    }
    SetObjectChannel(sChannelName);
    iFlags = iNewFlags;
    fMinUpdateInterval = aIntervals[0];
    fMaxUpdateInterval = aIntervals[1];
    fMinUpdateIntervalScreenSize = aIntervals[2];
    fMaxUpdateIntervalScreenSize = aIntervals[3];
    // Older records: joint scale tracks were always ignored (up to 40), playback always on (up to
    // 48), and the object-channel options did not exist (up to 50)
    if (v <= 40) iFlags |= kFlagIgnoreJointsScaleTracks;
    // These adjustments come after the stored flags are applied and override them, and they add
    // up: a version 38 record gets all three, a version 45 record only the last two.
    if (v <= 48) iFlags |= kFlagPlaybackEnabled;
    // 0xF8 is the sum of the five object-channel bits, 0x8 to 0x80.
    if (v <= 50) iFlags &= ~0xF8u;
    return oFile.EndReadSection();
}

bool AnimController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    // The order and types must match Load. A controller without a bank writes an empty name, which
    // Load takes as no bank.
    oFile << (pAnimBank ? pAnimBank->GetNameForSave() : String());
    oFile << sObjectChannelName;
    oFile << (unsigned int)iFlags;
    // All fields are written unconditionally, so the record must carry a version above 36 for Load
    // to read them back.
    oFile << fMinUpdateInterval << fMaxUpdateInterval << fMinUpdateIntervalScreenSize << fMaxUpdateIntervalScreenSize;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
