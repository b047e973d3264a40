/*
 * Maps numeric identifiers to sounds and holds one reference on each sound in the table. Entries
 * come in through SetSound, either from a caller or from Load, which reads names from the bank
 * file and asks the resource factory for each sound. SetSound and RemoveAllSounds keep
 * iSoundIDLimit in step with the table, so changes to aSounds should go through them.
 */
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

namespace Corvane { namespace EngineCore {

SoundBank::SoundBank( )
    : Resource(kTypeSoundBank)
{
    iFlags |= kFlagSavable;
}

SoundBank::~SoundBank( )
{
    RemoveAllSounds();
}

bool SoundBank::Create( SoundBank **ppOut )
{
    SoundBank *p = Memory::New<SoundBank>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate sound bank");
        return false;
    }
    return true;
}

void SoundBank::Release( )
{
    if (!DropReference()) return;
    SoundBank *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Sounds

SNDSound *SoundBank::GetSound( uint32_t iID )
{
    SNDSound **pp = aSounds.Get(iID);
    return pp ? *pp : nullptr;
}

const SNDSound *SoundBank::GetSound( uint32_t iID ) const
{
    SNDSound *const *pp = aSounds.Get(iID);
    return pp ? *pp : nullptr;
}

// The bank takes its own reference and the caller keeps the one it has. A null pSound removes the
// entry, or does nothing and still succeeds when the identifier is unknown.
bool SoundBank::SetSound( uint32_t iID, SNDSound *pSound )
{
    uint32_t i;
    if (aSounds.GetIndex(iID, i))
    {
        SNDSound **pp = aSounds.GetAt(i);
        if (*pp != pSound)
        {
            (*pp)->Release();
            if (pSound)
            {
                *pp = pSound;
                pSound->AddRef();
            }
            else aSounds.RemoveAt(i);
        }
    }
    else if (pSound)
    {
        // The reference is taken only after the table has accepted the entry, so a failed Add
        // leaves the sound's count unchanged.
        if (!aSounds.Add(iID, pSound)) return false;
        pSound->AddRef();
    }
    ComputeSoundIDLimit();
    return true;
}

void SoundBank::RemoveAllSounds( )
{
    // References are dropped while the table still holds the pointers. The destructor and Load
    // both depend on this.
    for (uint32_t i = 0; i < aSounds.GetCount(); ++i) (*aSounds.GetAt(i))->Release();
    aSounds.RemoveAll(true);
    iSoundIDLimit = 0;
}

void SoundBank::ComputeSoundIDLimit( )
{
    // Identifiers are kept in ascending order: the last one is the largest
    iSoundIDLimit = aSounds.IsEmpty() ? 0 : *aSounds.GetKeyAt(aSounds.GetCount() - 1) + 1;
}

bool SoundBank::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool ) const
{
    if ((eType != kTypeSound && uint32_t(eType) != 0x7FFFFFFFu) || aSounds.IsEmpty()) return false;
    bool bAdded = false;
    for (uint32_t i = 0; i < aSounds.GetCount(); ++i)
    {
        const SNDSound *p = *aSounds.GetAt(i);
        if (bOnlyModified && !p->HasBeenModified()) continue;
        const ResourceRef oRef(kTypeSound, p->GetName());
        // Several identifiers may share one sound, and aRefs may already hold entries from
        // elsewhere. The result is true only if something new was added.
        if (aRefs.Contains(oRef)) continue;
        aRefs.Add(oRef);
        bAdded = true;
    }
    return bAdded;
}

// ---------------------------------------------------------------------------------------------
// File

bool SoundBank::Load( )
{
    RemoveAllSounds();
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    // A damaged file (cut short, or a count its bytes cannot hold) leaves no sound behind.
    const auto Corrupted = [&]( ) {
        Log::WarningF(3, "Corrupted sound bank file '%s'", sName.GetSafeBuffer());
        oFile.Close();
        RemoveAllSounds();
        return false;
    };

    // Before version 2 the entries are names only, numbered by position
    const bool bHasID = iVersion >= 2;
    unsigned int iCount = 0;
    oFile >> iCount;
    // Counts each entry as at least 8 bytes with an identifier and 4 without: with 100 bytes left,
    // a version 2 file may announce 12 entries but not 13.
    if (oFile.HasReadError() || iCount > oFile.GetReadBytesLeft() / (bHasID ? 8u : 4u)) return Corrupted();
    ResourceFactory *pFactory = GetFactory();
    for (uint32_t i = 0; i < iCount; ++i)
    {
        unsigned int iID = i;
        String sSoundName;
        if (bHasID) oFile >> iID;
        if (!oFile.GetBoundedString(sSoundName)) return Corrupted();
        // A skipped entry still uses up its position, so in an old file the names "a", "" and "c"
        // get identifiers 0 and 2.
        if (sSoundName.IsEmpty() || pFactory == nullptr) continue;
        // Already loaded (one more reference) or loaded now; the factory warns when neither works
        Resource *p = pFactory->GetResource(kTypeSound, Kernel::GetInstance()->GetPackName() + sSoundName);
        // The type is checked before the cast. If an identifier occurs twice, the later entry
        // wins, and one whose sound is not found removes the earlier one.
        SetSound(iID, (p && p->GetType() == kTypeSound) ? static_cast<SNDSound *>(p) : nullptr);
        // SetSound took its own reference, so the one from the factory is given back, also when
        // the resource had the wrong type.
        if (p) p->Release();
    }
    ComputeSoundIDLimit();
    oFile.Close();
    return true;
}

bool SoundBank::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // The count, then identifier and name for each entry, is the layout that Load reads when
    // bHasID is true.
    oFile << (unsigned int)aSounds.GetCount();
    for (uint32_t i = 0; i < aSounds.GetCount(); ++i)
        oFile << (unsigned int)GetSoundIDAt(i) << (*aSounds.GetAt(i))->GetName();
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
