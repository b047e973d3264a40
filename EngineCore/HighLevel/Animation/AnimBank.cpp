/*
 * Keeps a table of clips by ID, holding one reference for each entry, and reads and writes it as a
 * bank file. SetClip is where entries and their references are taken or replaced, and Load goes
 * through it too. RemoveAllClips gives the references back; the destructor calls it, and Load
 * calls it both before reading and when the file proves damaged. The file stores clip names, not
 * clips, so loading a bank has the resource factory fetch each named clip.
 */
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

AnimBank::AnimBank( )
    : Resource(kTypeAnimBank)
{
    iFlags |= kFlagSavable;
}

AnimBank::~AnimBank( )
{
    RemoveAllClips();
}

bool AnimBank::Create( AnimBank **ppOut )
{
    // The result is stored before the test, so a caller that passes ppOut gets null there on
    // failure.
    AnimBank *p = Memory::New<AnimBank>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate anim Bank");
        return false;
    }
    return true;
}

void AnimBank::Release( )
{
    // Nothing more happens until DropReference reports the last reference gone; the destructor
    // then releases the clips.
    if (!DropReference()) return;
    AnimBank *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Clips

bool AnimBank::SetClip( uint32_t iID, AnimClip *pClip )
{
    uint32_t i;
    if (aClips.GetIndex(iID, i))
    {
        AnimClip **pp = aClips.GetAt(i);
        // Setting the clip already there must stop here: the release below could drop its last
        // reference before AddRef.
        if (*pp == pClip) return true;
        (*pp)->Release();
        if (pClip == nullptr)
        {
            aClips.RemoveAt(i);
            return true;
        }
        *pp = pClip;
        pClip->AddRef();
        return true;
    }
    if (pClip == nullptr) return true;
    // The reference is taken only once the entry exists, so a failed Add leaves the clip's count
    // as it was.
    if (!aClips.Add(iID, pClip)) return false;
    pClip->AddRef();
    return true;
}

void AnimBank::RemoveAllClips( )
{
    // The table holds bare pointers, so each clip is released by hand before the entries go.
    for (uint32_t i = 0; i < aClips.GetCount(); ++i) (*aClips.GetAt(i))->Release();
    aClips.RemoveAll(true);
}

bool AnimBank::HasClip( const AnimClip *pClip ) const
{
    for (uint32_t i = 0; i < aClips.GetCount(); ++i)
        if (*aClips.GetAt(i) == pClip) return true;
    return false;
}

AnimClip *AnimBank::GetClip( uint32_t iID )
{
    AnimClip **pp = aClips.Get(iID);
    return pp ? *pp : nullptr;
}

const AnimClip *AnimBank::GetClip( uint32_t iID ) const
{
    AnimClip *const *pp = aClips.Get(iID);
    return pp ? *pp : nullptr;
}

uint32_t AnimBank::GetClipID( const AnimClip *pClip ) const
{
    // The search goes by pointer and the first match wins when a clip is stored under several IDs.
    // A clip stored under ID 0 also gives 0; HasClip tells that from an absent one.
    for (uint32_t i = 0; i < aClips.GetCount(); ++i)
        if (*aClips.GetAt(i) == pClip) return GetClipIDAt(i);
    return 0;
}

bool AnimBank::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool ) const
{
    // Besides the clip type, the value 0x7FFFFFFF is let through as a request.
    if ((eType != kTypeAnimClip && uint32_t(eType) != 0x7FFFFFFFu) || aClips.IsEmpty()) return false;
    bool bAdded = false;
    for (uint32_t i = 0; i < aClips.GetCount(); ++i)
    {
        const AnimClip *p = *aClips.GetAt(i);
        if (bOnlyModified && !p->HasBeenModified()) continue;
        const ResourceRef oRef(kTypeAnimClip, p->GetName());
        // Two IDs may share a clip, and aRefs may hold entries from other callers, so a name is
        // added once. The result is true only if this call added something.
        if (aRefs.Contains(oRef)) continue;
        aRefs.Add(oRef);
        bAdded = true;
    }
    return bAdded;
}

// ---------------------------------------------------------------------------------------------
// File

bool AnimBank::Load( )
{
    RemoveAllClips();
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    // A damaged file (cut short, or a count its bytes cannot hold) leaves no clip behind.
    const auto Corrupted = [&]( ) {
        Log::WarningF(3, "Corrupted animation bank file '%s'", sName.GetSafeBuffer());
        oFile.Close();
        RemoveAllClips();
        return false;
    };

    // Before version 2 an entry's ID is its position
    const bool bHasID = iVersion >= 2;
    unsigned int iCount = 0;
    oFile >> iCount;
    // An entry takes at least 8 bytes with an ID and 4 without. With 20 bytes left, a version 2
    // file may claim 2 entries and a version 1 file 5; more is refused before the loop starts.
    if (oFile.HasReadError() || iCount > oFile.GetReadBytesLeft() / (bHasID ? 8u : 4u)) return Corrupted();
    ResourceFactory *pFactory = GetFactory();
    for (uint32_t i = 0; i < iCount; ++i)
    {
        unsigned int iID = i;
        String sClipName;
        if (bHasID) oFile >> iID;
        if (!oFile.GetBoundedString(sClipName)) return Corrupted();
        // An entry skipped here still uses up its position: in a version 1 file the names a,
        // empty, b give the IDs 0 and 2.
        if (sClipName.IsEmpty() || pFactory == nullptr) continue;
        // A clip that cannot be loaded leaves no entry: the factory has said why
        Resource *p = pFactory->GetResource(kTypeAnimClip, Kernel::GetInstance()->GetPackName() + sClipName);
        if (p == nullptr) continue;
        // The type is checked before the cast. An ID that appears twice in the file keeps its last
        // clip, since SetClip replaces.
        if (p->GetType() == kTypeAnimClip) SetClip(iID, static_cast<AnimClip *>(p));
        // SetClip took the bank's own reference, so the one from GetResource is given back whether
        // or not the clip was stored.
        p->Release();
    }
    oFile.Close();
    return true;
}

bool AnimBank::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // Count, then ID and name for each entry: the layout Load reads from version 2 on.
    oFile << (unsigned int)aClips.GetCount();
    for (uint32_t i = 0; i < aClips.GetCount(); ++i)
        oFile << (unsigned int)GetClipIDAt(i) << (*aClips.GetAt(i))->GetNameForSave();
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
