/*
 * Holds the tracks of one animated node and, beside them, a baked copy sampled at every whole
 * frame. Two tables own the tracks; the masks and the quick pointers repeat part of what the
 * tables hold, so each change to a table must update its mask and end in RefreshQuickReferences.
 * Lookups then reach translation, rotation and scale without a table search. Load and Save handle
 * the keyed tracks only, and ComputeBakedVersion derives the baked ones from them afterwards.
 */
#include "EngineCore/HighLevel/Animation/AnimChannel.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

AnimChannel::AnimChannel( )
{
}

void AnimChannel::Copy( const AnimChannel &o )
{
    // Copying a table onto itself is avoided.
    if (&o == this) return;
    iTrackMask      = o.iTrackMask;
    iBakedTrackMask = o.iBakedTrackMask;
    aTracks.Copy(o.aTracks);
    aBakedTracks.Copy(o.aBakedTracks);
    sName = o.sName;
    // The quick pointers are not copied from o, as those point into the tables of o; they are
    // looked up again in this channel's own.
    RefreshQuickReferences();
}

void AnimChannel::RefreshQuickReferences( )
{
    // Types 1 to 3 sit at indices 0 to 2. An absent track leaves null, which GetTrack passes on.
    for (uint32_t t = AnimTrack::kTypeTranslation; t <= AnimTrack::kTypeScale; ++t)
    {
        aQuickTracks[t - 1]      = aTracks.Get(t);
        aQuickBakedTracks[t - 1] = aBakedTracks.Get(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Tracks

bool AnimChannel::AddTrack( AnimTrack::Type e )
{
    if (e >= AnimTrack::kTypeCount) return false;
    // A type already present is refused here, so its curve and mask bit stay untouched.
    if (!aTracks.AddEmpty(e)) return false;
    iTrackMask |= uint16_t(1u << e);
    // The insertion may have moved tracks already in the table, so all the quick pointers are read
    // again, not just the new one.
    RefreshQuickReferences();
    return true;
}

void AnimChannel::RemoveTrack( AnimTrack::Type e )
{
    aTracks.Remove(e);
    aBakedTracks.Remove(e);
    // The guard keeps the shift within the known types. Type 3, for example, clears bit 3, mask
    // 0x0008, in both masks.
    if (e < AnimTrack::kTypeCount)
    {
        iTrackMask      &= uint16_t(~(1u << e));
        iBakedTrackMask &= uint16_t(~(1u << e));
    }
    RefreshQuickReferences();
}

void AnimChannel::RemoveTrackAt( uint32_t i )
{
    // Going through the type removes the baked twin as well, whose index in its own table may
    // differ.
    if (i < aTracks.GetCount()) RemoveTrack(GetTrackTypeAt(i));
}

void AnimChannel::RemoveAllTracks( )
{
    aTracks.RemoveAll(true);
    aBakedTracks.RemoveAll(true);
    iTrackMask = 0;
    iBakedTrackMask = 0;
    RefreshQuickReferences();
}

bool AnimChannel::GetTrackIndex( AnimTrack::Type e, uint32_t &i ) const
{
    // The mask answers for an absent type without a search; i is then left unset.
    return HasTrack(e) && aTracks.GetIndex(e, i);
}

AnimTrack *AnimChannel::GetTrack( AnimTrack::Type e )
{
    if (e >= AnimTrack::kTypeTranslation && e <= AnimTrack::kTypeScale) return aQuickTracks[e - 1];
    return aTracks.Get(e);
}

const AnimTrack *AnimChannel::GetTrack( AnimTrack::Type e, bool bBaked ) const
{
    if (e >= AnimTrack::kTypeTranslation && e <= AnimTrack::kTypeScale)
    {
        // A track that was not baked falls back to its keyed form, so a caller may ask for baked
        // tracks without checking first.
        if (bBaked && aQuickBakedTracks[e - 1]) return aQuickBakedTracks[e - 1];
        return aQuickTracks[e - 1];
    }
    if (bBaked)
        if (const AnimTrack *p = aBakedTracks.Get(e)) return p;
    return aTracks.Get(e);
}

// ---------------------------------------------------------------------------------------------
// Whole-channel operations

bool AnimChannel::Optimize( )
{
    // A failure is remembered but does not stop the loop, so the remaining curves are still
    // optimized.
    bool bAll = true;
    for (uint32_t i = 0; i < aTracks.GetCount(); ++i)
        if (!aTracks.GetAt(i)->GetCurve().Optimize()) bAll = false;
    return bAll;
}

bool AnimChannel::Scale( float f )
{
    AnimTrack *p = GetTrack(AnimTrack::kTypeTranslation);
    // A channel without a translation track has nothing to scale and counts as success.
    return p == nullptr || p->GetCurve().Scale(f);
}

uint32_t AnimChannel::ComputeSystemMemoryUsed( ) const
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < aTracks.GetCount(); ++i) n += aTracks.GetAt(i)->GetCurve().ComputeSystemMemoryUsed();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Baking

void AnimChannel::DestroyBakedVersion( )
{
    aBakedTracks.RemoveAll(true);
    iBakedTrackMask = 0;
    RefreshQuickReferences();
}

void AnimChannel::ComputeBakedVersion( )
{
    // Old baked tracks must go first, or AddEmpty would refuse their types below.
    DestroyBakedVersion();
    for (uint32_t t = AnimTrack::kTypeTranslation; t <= AnimTrack::kTypeScale; ++t)
    {
        // The loop inserts into aBakedTracks only, so these pointers into aTracks, and oSource
        // with them, stay valid throughout.
        const AnimTrack *pSource = aQuickTracks[t - 1];
        if (pSource == nullptr) continue;
        const AnimCurve &oSource = pSource->GetCurve();
        // Rotations bake as quaternions, translations and scales as vectors; a curve of another
        // key type keeps its keyed form. Two keys or fewer gain nothing from baking, and a wide
        // frame range would cost one key per frame.
        const uint8_t iType = (t == AnimTrack::kTypeRotation) ? AnimCurve::kKeyTypeQuaternion : AnimCurve::kKeyTypeVector3;
        if (oSource.GetKeyType() != iType || oSource.IsConstant() || oSource.IsBaked()) continue;
        const uint32_t n = oSource.GetKeysCount();
        if (n <= 2) continue;
        const uint32_t iFirst = oSource.GetKeyFrameAt(0), iLast = oSource.GetKeyFrameAt(n - 1);
        // A range of exactly 100000 frames still passes and bakes 100001 keys.
        if (iLast < iFirst || iLast - iFirst > kMaxBakedFrameRange) continue;

        if (!aBakedTracks.AddEmpty(t)) continue;
        AnimCurve &oBaked = aBakedTracks.Get(t)->GetCurve();
        oBaked.SetKeyType(AnimCurve::KeyType(iType));
        // Both ends get a key: keys at frames 10, 14 and 30 bake to 21 keys, frames 10 to 30. If
        // the room cannot be had, the empty track is taken out again and the keyed one serves.
        if (!oBaked.ReserveKeys(iLast - iFirst + 1))
        {
            aBakedTracks.Remove(t);
            continue;
        }
        // Keys are appended in frame order: the evaluation at each whole frame, as computed
        for (uint32_t f = iFirst; ; ++f)
        {
            float aValue[4] = { };
            oSource.EvaluateInternal(iType, float(f), aValue);
            oBaked.AppendKey(f, aValue);
            // Leaving after the last key, not by a test of f <= iLast, ends the loop even when
            // iLast is 4294967295, where f would wrap to 0.
            if (f == iLast) break;
        }
        oBaked.UpdateConstantFlag();
        oBaked.SetBaked(true, iFirst, iLast);
        // The bit is set only for a finished track, so the mask never names one that was given up
        // above.
        iBakedTrackMask |= uint16_t(1u << t);
    }
    RefreshQuickReferences();
}

// ---------------------------------------------------------------------------------------------
// File section

bool AnimChannel::Load( File &oFile, uint8_t iVersion )
{
    // A section that the file cannot hold or too short for its count, a track count beyond what
    // the section holds (each track takes at least its type and a section size) or a curve that
    // fails: the channel fails.
    if (!oFile.TryBeginReadSection()) return false;
    bool bOk = oFile.GetReadBytesLeft() >= 4;
    unsigned int iCount = 0;
    if (bOk) oFile >> iCount;
    // With 20 bytes left, at most 2 tracks are accepted.
    bOk = bOk && iCount <= oFile.GetReadBytesLeft() / 8;
    for (uint32_t k = 0; bOk && k < iCount; ++k)
    {
        unsigned int iType = 0;
        oFile >> iType;
        // AddTrack also refuses a type at or beyond kTypeCount, so an unknown kind is skipped by
        // its section and the channel still loads.
        const AnimTrack::Type e = AnimTrack::Type(iType);
        // A type named twice keeps its first curve; the second section is skipped
        if (AddTrack(e)) bOk = aTracks.Get(e)->Load(oFile, iVersion);
        else if (oFile.TryBeginReadSection()) oFile.EndReadSection();
        else bOk = false;
    }
    // Reached on failure too, so the section opened above is closed on either path.
    oFile.EndReadSection();
    return bOk;
}

bool AnimChannel::Save( File &oFile ) const
{
    // The section lets a reader step over the whole channel. Inside are the count, then type and
    // track in turn, as Load expects; baked tracks are not written.
    oFile.BeginWriteSection();
    oFile << (unsigned int)aTracks.GetCount();
    for (uint32_t i = 0; i < aTracks.GetCount(); ++i)
    {
        oFile << (unsigned int)*aTracks.GetKeyAt(i);
        aTracks.GetAt(i)->Save(oFile);
    }
    oFile.EndWriteSection();
    return true;
}

}} // namespace Corvane::EngineCore
