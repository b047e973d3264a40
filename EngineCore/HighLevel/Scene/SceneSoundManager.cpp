/*
 * Drives music changes with two slots, previous and current, each holding its own reference on its
 * music. SetNextMusicAdditional fills the current slot, and RunOneFrame then fades between the two
 * channels until it moves the current music into the previous slot as well. Equal slots therefore
 * mean that no change is in progress. The table of referenced musics counts its references
 * separately, and saving or copying it keeps the order of the musics but not their identifiers.
 */
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kEpsilon = 1e-6f;
// Compared with the requested type in SearchReferencedResources, where it matches musics just as
// kTypeMusic does.
constexpr uint32_t kAnyType = 0x7FFFFFFF;

float Clamp01( float f )
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

} // namespace

SceneSoundManager::SceneSoundManager( )
{
}

SceneSoundManager::~SceneSoundManager( )
{
    // Reinit goes first because it stops the channels while their numbers are still known. It also
    // nulls both slots, so the next call does not release them a second time.
    Reinit();
    RemoveAllReferencedMusics();
}

// Looked up again for each use, since the device can be suspended or lose its back-end between
// frames. Callers must handle null.
SNDDevice *SceneSoundManager::GetUsableDevice( )
{
    SNDDevice *d = Kernel::GetInstance()->pSNDDevice;
    if (d == nullptr || !d->IsInitialized() || d->IsSuspended() || d->GetCurrentBackend() == nullptr) return nullptr;
    return d;
}

void SceneSoundManager::StopChannel( int iChannel )
{
    // -1 stands for no channel, so callers can pass their channel fields unchecked.
    if (iChannel == -1) return;
    if (SNDDevice *d = GetUsableDevice()) d->StopChannel(iChannel);
}

void SceneSoundManager::SetChannelVolume( int iChannel, float fVolume )
{
    if (iChannel == -1) return;
    if (SNDDevice *d = GetUsableDevice()) d->SetMusicChannelVolume(iChannel, fVolume);
}

// ---------------------------------------------------------------------------------------------
// Lifetime

void SceneSoundManager::Clear( )
{
    Reinit();
    RemoveAllReferencedMusics();
}

void SceneSoundManager::Reinit( )
{
    // Channels stop before the musics are released, so the device is not left playing one whose
    // last reference goes. Outside a change both slots hold the same music, and the two releases
    // match its two references.
    StopChannel(iPreviousChannel);
    StopChannel(iCurrentChannel);
    if (pPreviousMusic) pPreviousMusic->Release();
    if (pCurrentMusic) pCurrentMusic->Release();
    pPreviousMusic      = nullptr;
    pCurrentMusic       = nullptr;
    iPreviousChannel    = -1;
    iCurrentChannel     = -1;
    fCrossfadeTime      = 0.5f;
    fCrossfadeElapsed   = 0.0f;
    // Starting from 0 with a target of 1, the volume rises again over the next half second of
    // frames.
    fMusicVolume        = 0.0f;
    fTargetMusicVolume  = 1.0f;
    fVolumeFadeTime     = 0.5f;
}

void SceneSoundManager::RunOneFrame( float fElapsed )
{
    SNDDevice *d = GetUsableDevice();
    if (d) d->SetGlobalReverbLevel(fSoundReverbLevel);

    // The music volume moves linearly to its target over the fade time left
    if (std::fabs(fMusicVolume - fTargetMusicVolume) >= kEpsilon)
    {
        if (fVolumeFadeTime > kEpsilon)
        {
            // Dividing by the time left, which shrinks each frame, keeps the speed constant. From
            // 0 to 1 with 0.5 left and frames of 0.1, the volume goes to 0.2, then to 0.2 + 0.1 *
            // 0.8 / 0.4 = 0.4. Once the time has run out, any remaining difference is closed in
            // one step.
            fMusicVolume = Clamp01(fMusicVolume + fElapsed * (fTargetMusicVolume - fMusicVolume) / fVolumeFadeTime);
            fVolumeFadeTime = fVolumeFadeTime - fElapsed > 0.0f ? fVolumeFadeTime - fElapsed : 0.0f;
        }
        else fMusicVolume = fTargetMusicVolume;
    }

    // No change in progress: the playing music follows the volume
    if (pPreviousMusic == pCurrentMusic)
    {
        SetChannelVolume(iPreviousChannel, fMusicVolume);
        return;
    }

    // The change ends: the new music takes over (started now when it could not start at once)
    if (fCrossfadeElapsed >= fCrossfadeTime)
    {
        StopChannel(iPreviousChannel);
        if (pCurrentMusic)
        {
            // This reference is for the previous slot; the current slot keeps its own.
            pCurrentMusic->AddRef();
            if (iCurrentChannel == -1 && d) iCurrentChannel = d->Play(pCurrentMusic, fMusicVolume, true, 1.0f, 0.0f);
        }
        if (pPreviousMusic) pPreviousMusic->Release();
        // The slots are now equal, so the next frame takes the branch for no change in progress.
        pPreviousMusic      = pCurrentMusic;
        iPreviousChannel    = iCurrentChannel;
        iCurrentChannel     = -1;
        fCrossfadeTime      = 0.0f;
        fCrossfadeElapsed   = fElapsed;
        return;
    }

    // During the change the old music fades out as the new one fades in
    const float r = fCrossfadeTime < kEpsilon ? 0.0f : fCrossfadeElapsed / fCrossfadeTime;
    // The two volumes add up to fMusicVolume: 0.5 into a change of 2 at volume 0.8, r is 0.25, the
    // old music gets 0.6 and the new one 0.2.
    SetChannelVolume(iPreviousChannel, (1.0f - r) * fMusicVolume);
    SetChannelVolume(iCurrentChannel, r * fMusicVolume);
    fCrossfadeElapsed += fElapsed;
}

// ---------------------------------------------------------------------------------------------
// Reverb and music

bool SceneSoundManager::SetSoundReverbPreset( uint32_t iPreset )
{
    if (iPreset == iSoundReverbPreset) return true;
    SNDDevice *d = GetUsableDevice();
    if (d == nullptr || !d->SetGlobalReverbPropertiesByPreset(iPreset)) return false;
    // Stored only once the device has accepted it, so a refused preset can be asked for again.
    iSoundReverbPreset = iPreset;
    return true;
}

void SceneSoundManager::SetNextMusic( uint32_t iMusicID, float fCrossfadeTime, float fStartPosition )
{
    // An unknown identifier yields null here, which makes the playing music fade out.
    SetNextMusicAdditional(GetReferencedMusic(iMusicID), fCrossfadeTime, fStartPosition);
}

void SceneSoundManager::SetNextMusicAdditional( SNDMusic *pMusic, float fTime, float fStartPosition )
{
    if (pMusic == pCurrentMusic) return;
    // Stops a music that was still fading in when the next one is asked for. The one in the
    // previous slot plays on and fades out instead.
    if (iCurrentChannel != iPreviousChannel) StopChannel(iCurrentChannel);
    if (pCurrentMusic) pCurrentMusic->Release();
    pCurrentMusic       = pMusic;
    fCrossfadeTime      = fTime;
    fCrossfadeElapsed   = 0.0f;
    iCurrentChannel     = -1;
    if (pMusic == nullptr) return;                                  // the playing music fades out, nothing follows

    pMusic->AddRef();
    // With room for two musics the new one starts at once, silent; otherwise from its beginning
    // once the old one has faded out
    SNDDevice *d = GetUsableDevice();
    if (d && d->GetCaps()->iMusicChannels >= 2) iCurrentChannel = d->Play(pMusic, 0.0f, true, 1.0f, fStartPosition);
}

float SceneSoundManager::GetCurrentMusicLength( ) const
{
    return pCurrentMusic ? pCurrentMusic->GetLength() : 0.0f;
}

float SceneSoundManager::GetCurrentMusicPlaybackProgress( ) const
{
    // The driver number picks the method before the device is checked for use: drivers with
    // channel progress give 0 when it is unusable, while the others read the music's own cursor.
    const SNDDevice *pDevice = Kernel::GetInstance()->pSNDDevice;
    const uint32_t iDriver = pDevice ? uint32_t(pDevice->GetDriver()) : 0;
    if (iDriver == 1 || (iDriver >= 9 && iDriver <= 12))
    {
        // These drivers know how far each channel has played
        const int iChannel = iCurrentChannel != -1 ? iCurrentChannel : iPreviousChannel;
        SNDDevice *d = GetUsableDevice();
        if (iChannel == -1 || d == nullptr) return 0.0f;
        const float f = d->GetChannelPlaybackProgress(iChannel);
        return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    }
    if (pCurrentMusic == nullptr) return 0.0f;
    const float fLength = pCurrentMusic->GetLength();
    if (fLength < kEpsilon) return 0.0f;
    return Clamp01(pCurrentMusic->GetCursor() / fLength);
}

void SceneSoundManager::SetMusicPaused( bool bPaused, float )
{
    if (iPreviousChannel == -1) return;
    if (SNDDevice *d = GetUsableDevice()) d->PauseChannel(iPreviousChannel, bPaused);
}

// ---------------------------------------------------------------------------------------------
// Referenced musics

uint32_t SceneSoundManager::GetReferencedMusicIDAt( uint32_t i ) const
{
    return i < aReferencedMusics.GetCount() ? *aReferencedMusics.GetKeyAt(i) : 0xFFFFFFFFu;
}

SNDMusic *SceneSoundManager::GetReferencedMusicAt( uint32_t i ) const
{
    return i < aReferencedMusics.GetCount() ? *aReferencedMusics.GetAt(i) : nullptr;
}

// The returned pointer carries no reference for the caller; the table keeps its own.
SNDMusic *SceneSoundManager::GetReferencedMusic( uint32_t iMusicID ) const
{
    SNDMusic *const *pp = aReferencedMusics.Get(iMusicID);
    return pp ? *pp : nullptr;
}

void SceneSoundManager::SetReferencedMusic( uint32_t iMusicID, SNDMusic *pMusic )
{
    if (pMusic == nullptr) return;
    if (SNDMusic **pp = aReferencedMusics.Get(iMusicID))
    {
        // Releasing first could destroy the music if the table held its last reference.
        if (*pp == pMusic) return;
        (*pp)->Release();
        *pp = pMusic;
        pMusic->AddRef();
        return;
    }
    // The reference is taken only if the table accepted the entry, so counts and entries stay
    // matched.
    if (aReferencedMusics.Add(iMusicID, pMusic)) pMusic->AddRef();
}

void SceneSoundManager::RemoveReferencedMusic( uint32_t iMusicID )
{
    uint32_t i;
    if (aReferencedMusics.GetIndex(iMusicID, i)) RemoveReferencedMusicAt(i);
}

void SceneSoundManager::RemoveReferencedMusicAt( uint32_t i )
{
    if (i >= aReferencedMusics.GetCount()) return;
    (*aReferencedMusics.GetAt(i))->Release();
    aReferencedMusics.RemoveAt(i);
}

void SceneSoundManager::RemoveAllReferencedMusics( )
{
    // Empties the playing slots too. After Reinit they are already null, and only the table is
    // left to release.
    if (pPreviousMusic) pPreviousMusic->Release();
    if (pCurrentMusic) pCurrentMusic->Release();
    pPreviousMusic = nullptr;
    pCurrentMusic = nullptr;
    for (uint32_t i = 0; i < aReferencedMusics.GetCount(); ++i) (*aReferencedMusics.GetAt(i))->Release();
    aReferencedMusics.RemoveAll(true);
}

void SceneSoundManager::RemoveReferencedMusicHoles( )
{
    // The order is kept, so new keys 0 .. n - 1 stay sorted; the references move with the musics
    IntegerHashTable<SNDMusic *, kMemDefault> aRenumbered;
    aRenumbered.Reserve(aReferencedMusics.GetCount());
    // Identifiers 3, 7 and 12 become 0, 1 and 2.
    for (uint32_t i = 0; i < aReferencedMusics.GetCount(); ++i) aRenumbered.Add(i, *aReferencedMusics.GetAt(i));
    aReferencedMusics.Copy(aRenumbered);
}

// ---------------------------------------------------------------------------------------------
// File section, copies and references

bool SceneSoundManager::Load( File &oFile )
{
    unsigned char iVersion = 0;
    unsigned int iCount = 0;
    oFile >> iVersion >> iCount;
    // Every name takes at least its length
    if (iCount > oFile.GetReadBytesLeft() / 4)
    {
        Log::Warning(3, "Corrupted scene sound section");
        return false;
    }
    ResourceFactory *pFactory = Resource::GetFactory();
    for (uint32_t i = 0; i < iCount; ++i)
    {
        String sName;
        if (!oFile.GetBoundedString(sName))
        {
            Log::Warning(3, "Corrupted scene sound section");
            return false;
        }
        // The identifier is the position in the file, so a skipped entry leaves a gap: if the
        // second of three names is empty, the musics get 0 and 2.
        if (sName.IsEmpty() || pFactory == nullptr) continue;
        Resource *p = pFactory->GetResource(Resource::kTypeMusic, Kernel::GetInstance()->GetPackName() + sName);
        if (p == nullptr) continue;
        if (p->GetType() == Resource::kTypeMusic) SetReferencedMusic(i, static_cast<SNDMusic *>(p));
        // Drops the reference obtained from the factory; SetReferencedMusic has taken its own.
        p->Release();
    }
    return true;
}

bool SceneSoundManager::Save( File &oFile ) const
{
    oFile << (unsigned char)1 << (unsigned int)aReferencedMusics.GetCount();
    // Identifiers are not written: musics 3 and 7 come back from Load as 0 and 1.
    for (uint32_t i = 0; i < aReferencedMusics.GetCount(); ++i) oFile << (*aReferencedMusics.GetAt(i))->GetNameForSave();
    return true;
}

bool SceneSoundManager::Copy( const SceneSoundManager &o )
{
    // Without this test, copying onto itself would empty the table before reading it.
    if (&o == this) return true;
    Reinit();
    RemoveAllReferencedMusics();
    for (uint32_t i = 0; i < o.aReferencedMusics.GetCount(); ++i) SetReferencedMusic(i, *o.aReferencedMusics.GetAt(i));
    return true;
}

bool SceneSoundManager::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const
{
    bool bAdded = false;
    for (uint32_t i = 0; i < aReferencedMusics.GetCount(); ++i)
    {
        const SNDMusic *p = *aReferencedMusics.GetAt(i);
        if ((eType == Resource::kTypeMusic || uint32_t(eType) == kAnyType) && (!bOnlyModified || p->HasBeenModified()))
        {
            const ResourceRef oRef(Resource::kTypeMusic, p->GetName());
            if (!aRefs.Contains(oRef))
            {
                aRefs.Add(oRef);
                bAdded = true;
            }
        }
        // Runs whatever type was asked for, as a music may itself refer to other resources.
        if (p->SearchReferencedResources(eType, aRefs, bOnlyModified, false)) bAdded = true;
    }
    return bAdded;
}

}} // namespace Corvane::EngineCore
