/*
 * Holds an animation as channels keyed by ID, normally the CRC-32 of the channel's name, and reads
 * and writes it as a clip file. Most whole-clip calls simply run over the channels and combine
 * their answers. Load ties the parts together: it reads each channel, works out the frame range,
 * optimizes the curves of older files and, in client mode, bakes last. Changing keys afterwards
 * updates neither the range nor the baked tracks; ComputeKeyFrameRange and ComputeBakedVersion
 * have to be called again for that.
 */
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

AnimClip::AnimClip( )
    : Resource(kTypeAnimClip)
{
    iFlags |= kFlagSavable;
}

AnimClip::~AnimClip( )
{
    RemoveAllChannels();
}

bool AnimClip::Create( AnimClip **ppOut )
{
    // Like any new resource, the clip comes back to the caller through ppOut, which receives null
    // when the allocation fails.
    AnimClip *p = Memory::New<AnimClip>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate anim clip");
        return false;
    }
    return true;
}

void AnimClip::Release( )
{
    // The object is deleted only when DropReference reports that no reference is left.
    if (!DropReference()) return;
    AnimClip *p = this;
    Memory::Delete(p);
}

uint32_t AnimClip::ComputeChannelID( const String &sName )
{
    // The same name gives the same ID in every clip, so channels can be matched by number instead
    // of by text.
    return Crc32::Compute(sName.GetLength(), sName.GetBuffer(), 0);
}

// ---------------------------------------------------------------------------------------------
// Channels

bool AnimClip::AddChannel( const String &sName )
{
    return AddChannel(ComputeChannelID(sName), sName);
}

bool AnimClip::AddChannel( uint32_t iID, const String &sName )
{
    // The ID alone decides: a second channel with the same ID is refused, whatever its name, and
    // the first one stays as it was.
    if (!aChannels.AddEmpty(iID)) return false;
    aChannels.Get(iID)->SetName(sName);
    return true;
}

bool AnimClip::ChangeChannelNameAt( uint32_t i, const String &sName )
{
    if (i >= aChannels.GetCount()) return false;
    // The old channel is remembered by ID because the insertion may shift the indices, after which
    // i could mean another channel.
    const uint32_t iOld = GetChannelIDAt(i);
    const uint32_t iNew = ComputeChannelID(sName);
    // An ID already in the clip, the channel's own included, ends the call here with nothing
    // changed.
    if (!AddChannel(iNew, sName)) return false;
    // Both looked up after the insertion, which may have moved the table
    AnimChannel *pNew = aChannels.Get(iNew);
    // Copy brings the old name along with the tracks, so the new name has to be set again after
    // it.
    pNew->Copy(*aChannels.Get(iOld));
    pNew->SetName(sName);
    aChannels.Remove(iOld);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frame range and whole-clip operations

bool AnimClip::ComputeKeyFrameRange( )
{
    iKeyFrameRangeMin = 0;
    iKeyFrameRangeMax = 0;
    // The first curve with keys sets both ends. Starting from the zeros instead would pin the
    // minimum at 0: curves over 10 to 40 and 5 to 30 must give 5 to 40. A clip without keys keeps
    // 0 to 0.
    bool bFirst = true;
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c)
    {
        const AnimChannel *pChannel = aChannels.GetAt(c);
        for (uint32_t t = 0; t < pChannel->GetTracksCount(); ++t)
        {
            const AnimCurve &oCurve = pChannel->GetTrackAt(t)->GetCurve();
            const uint32_t n = oCurve.GetKeysCount();
            if (n == 0) continue;
            // Only the end keys are read, which relies on each curve keeping its keys in frame
            // order.
            const uint32_t iFirst = oCurve.GetKeyFrameAt(0), iLast = oCurve.GetKeyFrameAt(n - 1);
            if (bFirst)
            {
                iKeyFrameRangeMin = iFirst;
                iKeyFrameRangeMax = iLast;
                bFirst = false;
                continue;
            }
            if (iFirst < iKeyFrameRangeMin) iKeyFrameRangeMin = iFirst;
            if (iLast > iKeyFrameRangeMax)  iKeyFrameRangeMax = iLast;
        }
    }
    return true;
}

bool AnimClip::Optimize( )
{
    bool bAll = true;
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c)
        if (!aChannels.GetAt(c)->Optimize()) bAll = false;
    return bAll;
}

bool AnimClip::Scale( float f )
{
    // On false, the channels that could be scaled have been; nothing is rolled back.
    bool bAll = true;
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c)
        if (!aChannels.GetAt(c)->Scale(f)) bAll = false;
    return bAll;
}

uint32_t AnimClip::ComputeSystemMemoryUsed( ) const
{
    // The sum starts at a fixed 28, so a clip without channels reports 28 bytes.
    uint32_t n = 28;
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c) n += aChannels.GetAt(c)->ComputeSystemMemoryUsed();
    return n;
}

void AnimClip::ComputeBakedVersion( )
{
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c) aChannels.GetAt(c)->ComputeBakedVersion();
}

void AnimClip::DestroyBakedVersion( )
{
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c) aChannels.GetAt(c)->DestroyBakedVersion();
}

// ---------------------------------------------------------------------------------------------
// File

bool AnimClip::Load( )
{
    RemoveAllChannels();
    // Cleared before the file is opened, so a failed open leaves an empty clip with an empty
    // range, not the range of the previous content.
    iKeyFrameRangeMin = 0;
    iKeyFrameRangeMax = 0;
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    // A damaged file (cut short, or a count its bytes cannot hold) leaves no channel behind.
    const auto Corrupted = [&]( ) {
        Log::WarningF(3, "Corrupted animation clip file '%s'", sName.GetSafeBuffer());
        oFile.Close();
        RemoveAllChannels();
        return false;
    };

    // Version 1 stores names (the ID is their CRC-32), version 2 IDs only, later ones both.
    const bool bHasID = iVersion >= 2;
    const bool bHasName = iVersion <= 1 || iVersion >= 3;
    unsigned int iCount = 0;
    oFile >> iCount;
    // The least an entry can take: its ID and name where present, and the size of the channel's
    // section. That is 8 bytes for versions 1 and 2 and 12 from version 3 on, so 40 bytes left
    // allow at most 3 version 3 channels.
    const uint32_t iEntryMin = (bHasID ? 4u : 0u) + (bHasName ? 4u : 0u) + 4u;
    if (oFile.HasReadError() || iCount > oFile.GetReadBytesLeft() / iEntryMin) return Corrupted();
    // The count has passed the check against the file's size, so a damaged one cannot ask for a
    // huge table here.
    aChannels.Reserve(iCount);
    for (uint32_t i = 0; i < iCount; ++i)
    {
        unsigned int iID = 0;
        String sChannelName;
        if (bHasID) oFile >> iID;
        // In version 2 nothing is read here, so the channel gets an empty name and is known by its
        // ID alone.
        if (bHasName && !oFile.GetBoundedString(sChannelName)) return Corrupted();
        if (!bHasID) iID = ComputeChannelID(sChannelName);
        if (!AddChannel(iID, sChannelName))
        {
            Log::WarningF(3, "Duplicate animation channel %08x in '%s'", iID, sName.GetSafeBuffer());
            oFile.Close();
            return false;
        }
        // The channel is looked up after the insertion and filled in place; one that fails takes
        // the whole clip with it.
        if (!aChannels.Get(iID)->Load(oFile, iVersion)) return Corrupted();
    }
    // Catches a read that ran short without any channel reporting it.
    if (oFile.HasReadError()) return Corrupted();
    oFile.Close();

    // The range comes from the keys as loaded, before Optimize works on the curves.
    ComputeKeyFrameRange();
    if (iVersion <= 4) Optimize();
    // Baking samples the curves, so it has to follow Optimize. In other modes the clip keeps its
    // keyed tracks only.
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeClient) ComputeBakedVersion();
    return true;
}

bool AnimClip::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    oFile << (unsigned int)aChannels.GetCount();
    for (uint32_t c = 0; c < aChannels.GetCount(); ++c)
    {
        const AnimChannel *pChannel = aChannels.GetAt(c);
        // ID, name, then the channel's section: the order Load follows when a file carries both.
        oFile << (unsigned int)GetChannelIDAt(c) << pChannel->GetName();
        pChannel->Save(oFile);
    }
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
