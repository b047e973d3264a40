/*
 * Turns play, pause, stop and setting requests, made by sound identifier, into calls on device
 * channels. A request that may change a slot goes through GrowTo, which makes missing slots, while
 * the queries use Find, which leaves the slot array alone. A slot is idle, owns a channel, or is
 * automatically paused with no channel but its progress kept, and most methods branch on those
 * three states. The owning object must call RunOneFrame so that ended sounds give their channels
 * back, and OnObjectUpdate so that positions follow it. Load and Save keep the bank by name along
 * with the attenuation settings; slots are not stored.
 */
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// The one sound device; the device itself ignores calls while it is not initialised or suspended
static SNDDevice *Device( )
{
    return Kernel::GetInstance()->pSNDDevice;
}

// Tells whether a device exists and is not suspended. Initialisation is not asked here, unlike in
// DeviceUsable.
static bool DeviceAwake( )
{
    const SNDDevice *p = Device();
    return p && !p->IsSuspended();
}

// The stricter test, used where a progress is read or a channel stopped during automatic pause and
// reset.
static bool DeviceUsable( )
{
    const SNDDevice *p = Device();
    return p && p->IsInitialized() && !p->IsSuspended();
}

SoundController::~SoundController( )
{
    if (pSoundBank) pSoundBank->Release();
    pSoundBank = nullptr;
    aSounds.RemoveAll();
}

void SoundController::SetSoundBank( SoundBank *p )
{
    // Setting the bank already held must change nothing: if this controller had the last
    // reference, the Release below would destroy the bank before AddRef could keep it.
    if (p == pSoundBank) return;
    if (pSoundBank) pSoundBank->Release();
    pSoundBank = p;
    if (pSoundBank) pSoundBank->AddRef();
}

void SoundController::EnableDistanceAttenuation( bool b )
{
    // Touches one bit, so the other flags read from a file survive.
    if (b) iFlags |= kFlagDistanceAttenuation;
    else   iFlags &= ~kFlagDistanceAttenuation;
}

// The value is stored even when it cannot be sent now. StartSound hands it to sounds positioned
// later, so a device that is missing or suspended loses nothing for them.
void SoundController::SetAttenuationReferenceDistance( float f )
{
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with changes below 1e-6.
    if (!(std::fabs(f - fAttenuationReferenceDistance) >= 1e-6f)) return;
    fAttenuationReferenceDistance = f;
    if (!UseDistanceAttenuation() || !DeviceAwake()) return;
    for (const SoundInfo &o : aSounds)
        if (Device()->IsChannelPlaying(o.iChannel)) Device()->SetChannelReferenceDistance(o.iChannel, f);
}

void SoundController::SetAttenuationRolloffFactor( float f )
{
    if (!(std::fabs(f - fAttenuationRolloffFactor) >= 1e-6f)) return;
    // Zero and negative factors are raised to 1e-6: asking for -2 while 1 is set stores 1e-6. The
    // channels get the stored value, not the argument.
    fAttenuationRolloffFactor = f > 1e-6f ? f : 1e-6f;
    if (!UseDistanceAttenuation() || !DeviceAwake()) return;
    for (const SoundInfo &o : aSounds)
        if (Device()->IsChannelPlaying(o.iChannel)) Device()->SetChannelRolloffFactor(o.iChannel, fAttenuationRolloffFactor);
}

// ------------------------------------------------------------------------------------------------
// Slots

SoundController::SoundInfo *SoundController::GrowTo( uint32_t iID )
{
    // The limit is the largest identifier plus one, so an identifier in a gap of the bank passes
    // and gets a slot. PlaySoundA therefore checks for the sound itself as well.
    if (pSoundBank == nullptr || iID >= pSoundBank->GetSoundIDLimit()) return nullptr;
    // Slots are indexed by identifier, so the lower ones are made too: with 2 slots, identifier 5
    // adds slots 2, 3, 4 and 5. If an addition fails, the slots made so far stay as idle ones.
    while (aSounds.GetCount() <= iID)
        if (aSounds.Add(SoundInfo()) == Array<SoundInfo, kMemDefault>::kInvalidIndex) return nullptr;
    return &aSounds[iID];
}

// Bounds the identifier by the slots rather than by the bank's limit: a sound that has no slot yet
// is answered with null, and asking does not allocate.
const SoundController::SoundInfo *SoundController::Find( uint32_t iID ) const
{
    if (pSoundBank == nullptr || iID >= aSounds.GetCount()) return nullptr;
    return &aSounds[iID];
}

// Starts the bank's sound of a slot; positioned at the object with the attenuation values, or
// non-positional (no position, rolloff 0, reference distance 1)
int SoundController::StartSound( uint32_t iID, const SoundInfo &o, float fStartProgress, bool bPositioned ) const
{
    SNDDevice *pDevice = Device();
    // -1 is also the idle value of a slot's channel, so callers can store the result without
    // looking at it first.
    if (pDevice == nullptr) return -1;
    SNDSound *pSound = pSoundBank ? pSoundBank->GetSound(iID) : nullptr;
    if (!bPositioned || pObject == nullptr)
        return pDevice->Play(pSound, o.fVolume, o.bLoop, o.fPriority, fStartProgress, true, nullptr, 0.0f, 1.0f);
    // The position is taken once, at the start; OnObjectUpdate moves the channel afterwards.
    const Vector3 v = pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const float aPosition[3] = { v.x, v.y, v.z };
    return pDevice->Play(pSound, o.fVolume, o.bLoop, o.fPriority, fStartProgress, true, aPosition,
                         fAttenuationRolloffFactor, fAttenuationReferenceDistance);
}

// Starts an idle slot or wakes a paused channel. The slot takes over the requested settings only
// when it ends up with a channel, so a failed start leaves the earlier ones in place.
void SoundController::PlaySoundA( uint32_t iID, float fVolume, bool bLoop, float fPriority )
{
    if (pSoundBank == nullptr || iID >= pSoundBank->GetSoundIDLimit() || pSoundBank->GetSound(iID) == nullptr) return;
    SoundInfo *p = GrowTo(iID);
    // During automatic pause the request is dropped, since activation will restart the sound with
    // the settings the slot already has.
    if (p == nullptr || p->bAutoPaused) return;
    SNDDevice *pDevice = Device();
    if (p->iChannel < 0)
    {
        // Works on a copy because StartSound reads its settings from a slot, and this slot must
        // not change before a channel is obtained.
        SoundInfo oStart = *p;
        oStart.fVolume = fVolume;
        oStart.bLoop = bLoop;
        oStart.fPriority = fPriority;
        p->iChannel = StartSound(iID, oStart, 0.0f, UseDistanceAttenuation());
    }
    else
    {
        // A playing sound is not restarted; a paused one is resumed with the new settings
        if (pDevice == nullptr || !pDevice->IsChannelPaused(p->iChannel)) return;
        pDevice->PauseChannel(p->iChannel, false);
        pDevice->SetSoundChannelVolume(p->iChannel, fVolume);
        pDevice->SetChannelLooping(p->iChannel, bLoop);
        // The object may have moved during the pause, so the channel gets its present position
        // before it is heard for long at the old one.
        if (UseDistanceAttenuation() && pObject)
            pDevice->SetChannelPosition(p->iChannel, pObject->GetTransform().GetTranslation(Transform::kGlobalSpace));
    }
    if (p->iChannel >= 0)
    {
        p->bLoop = bLoop;
        p->fVolume = fVolume;
        p->fPriority = fPriority;
    }
}

void SoundController::PauseSound( uint32_t iID )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    // An automatically paused slot has no channel to act on, so just the flag is changed;
    // ResumeSound does the reverse.
    if (p->bAutoPaused) { p->bUserPaused = true; return; }
    // The flag also makes a second pause in a row do nothing on the device.
    if (p->iChannel < 0 || p->bUserPaused) return;
    if (Device()) Device()->PauseChannel(p->iChannel, true);
    p->bUserPaused = true;
}

void SoundController::ResumeSound( uint32_t iID )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    if (p->bAutoPaused) { p->bUserPaused = false; return; }
    if (p->iChannel < 0 || !p->bUserPaused) return;
    if (Device()) Device()->PauseChannel(p->iChannel, false);
    p->bUserPaused = false;
}

void SoundController::StopSound( uint32_t iID )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    // The channel was already given up at deactivation. Clearing the flag is enough, as
    // AutoPauseAllSounds restarts only the slots that carry it.
    if (p->bAutoPaused) { p->bAutoPaused = false; return; }
    if (p->iChannel < 0) return;
    if (Device()) Device()->StopChannel(p->iChannel);
    p->iChannel = -1;
}

// An idle slot ignores the value, because PlaySoundA brings its own volume. An automatically
// paused one keeps it for the restart, where StartSound reads it from the slot.
void SoundController::SetSoundVolume( uint32_t iID, float fVolume )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    if (p->bAutoPaused) { p->fVolume = fVolume; return; }
    if (p->iChannel < 0) return;
    p->fVolume = fVolume;
    if (Device()) Device()->SetSoundChannelVolume(p->iChannel, fVolume);
}

// Follows the same three cases as SetSoundVolume: recorded alone during automatic pause, ignored
// when idle, otherwise recorded and sent.
void SoundController::SetSoundPitch( uint32_t iID, float fPitch )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    if (p->bAutoPaused) { p->fPitch = fPitch; return; }
    if (p->iChannel < 0) return;
    p->fPitch = fPitch;
    if (Device()) Device()->SetChannelPitch(p->iChannel, fPitch);
}

void SoundController::SetSoundPlaybackProgress( uint32_t iID, float fProgress )
{
    SoundInfo *p = GrowTo(iID);
    if (p == nullptr) return;
    // Moves the point from which activation will restart the sound. With a channel the device
    // holds the progress and the slot keeps no copy.
    if (p->bAutoPaused) { p->fPausedProgress = fProgress; return; }
    if (p->iChannel >= 0 && Device()) Device()->SetChannelPlaybackProgress(p->iChannel, fProgress);
}

float SoundController::GetSoundPlaybackProgress( uint32_t iID ) const
{
    const SoundInfo *p = Find(iID);
    if (p == nullptr) return 0.0f;
    if (p->bAutoPaused) return p->fPausedProgress;
    return (p->iChannel >= 0 && Device()) ? Device()->GetChannelPlaybackProgress(p->iChannel) : 0.0f;
}

bool SoundController::IsSoundPlaying( uint32_t iID ) const
{
    const SoundInfo *p = Find(iID);
    if (p == nullptr) return false;
    if (p->bAutoPaused) return true;
    return Device() && Device()->IsChannelPlaying(p->iChannel);
}

// Asks the device rather than the slot's flag. An automatically paused slot has channel -1 and so
// counts as not paused, while IsSoundPlaying reports it as playing.
bool SoundController::IsSoundPaused( uint32_t iID ) const
{
    const SoundInfo *p = Find(iID);
    return p && p->iChannel >= 0 && Device() && Device()->IsChannelPaused(p->iChannel);
}

// ------------------------------------------------------------------------------------------------
// Behaviour the object calls

bool SoundController::RunOneFrame( float )
{
    // While the device is missing or suspended the slots keep their channel numbers; they are
    // looked at again once it is awake. Until a slot is set to -1 here, PlaySoundA treats its
    // channel as taken.
    if (pSoundBank && pObject && !aSounds.IsEmpty() && DeviceAwake())
        for (SoundInfo &o : aSounds)
            if (o.iChannel >= 0 && !Device()->IsChannelPlaying(o.iChannel)) o.iChannel = -1;
    return true;
}

void SoundController::OnObjectUpdate( )
{
    if (!UseDistanceAttenuation() || aSounds.IsEmpty() || pObject == nullptr || !DeviceAwake()) return;
    const Vector3 v = pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
    for (const SoundInfo &o : aSounds)
        if (Device()->IsChannelPlaying(o.iChannel)) Device()->SetChannelPosition(o.iChannel, v);
}

// Deactivation stops every sound and keeps where it was; activation starts it again from there,
// positioned at the object (even with attenuation off), without its pitch or pause
void SoundController::AutoPauseAllSounds( bool bPause )
{
    for (uint32_t i = 0; i < aSounds.GetCount(); ++i)
    {
        SoundInfo &o = aSounds[i];
        if (bPause)
        {
            // Skipping slots without a channel makes a repeated pause harmless: the second call
            // finds -1 and does not overwrite the saved progress with 0.
            if (o.iChannel < 0) continue;
            // The progress has to be read before the channel is stopped and its number forgotten.
            o.fPausedProgress = DeviceUsable() ? Device()->GetChannelPlaybackProgress(o.iChannel) : 0.0f;
            if (Device()) Device()->StopChannel(o.iChannel);
            o.iChannel = -1;
            o.bAutoPaused = true;
        }
        else if (o.bAutoPaused)
        {
            o.iChannel = StartSound(i, o, o.fPausedProgress, true);
            // Cleared even when the start gave -1, which leaves the slot idle and open to
            // PlaySoundA again.
            o.bAutoPaused = false;
        }
    }
}

bool SoundController::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified ) const
{
    if (pSoundBank == nullptr) return false;
    bool bAdded = false;
    // The value 0x7FFFFFFF asks for resources of any type. The modified test concerns the bank
    // alone; its sounds are searched below whether or not the bank itself was listed.
    if ((eType == Resource::kTypeSoundBank || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || pSoundBank->HasBeenModified()))
    {
        const ResourceRef oRef(uint8_t(Resource::kTypeSoundBank), pSoundBank->GetName());
        if (!aOut.Contains(oRef)) bAdded = aOut.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex;
    }
    bAdded |= pSoundBank->SearchReferencedResources(eType, aOut, bOnlyModified, false);
    return bAdded;
}

// Every slot with a channel is stopped and reset; automatically paused slots stay as they are
bool SoundController::Reinit( )
{
    for (SoundInfo &o : aSounds)
    {
        if (o.iChannel < 0) continue;
        if (DeviceUsable()) Device()->StopChannel(o.iChannel);
        // Restores the defaults, among them channel -1, so the channel must be stopped first while
        // its number is known. This happens even if the device could not be called.
        o = SoundInfo();
    }
    return true;
}

bool SoundController::Copy( const SoundController *pSource )
{
    if (pSource == nullptr) return false;
    SetSoundBank(pSource->pSoundBank);
    // Takes over the attenuation bit alone: own flags 0x5 and source flags 0x2 give 0x7. It comes
    // before the two setters because they consult it to decide whether playing channels are
    // updated.
    iFlags = (iFlags & ~kFlagDistanceAttenuation) | (pSource->iFlags & kFlagDistanceAttenuation);
    SetAttenuationReferenceDistance(pSource->fAttenuationReferenceDistance);
    SetAttenuationRolloffFactor(pSource->fAttenuationRolloffFactor);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Section of the object record: bank name (empty without bank); flags, reference distance and
// rolloff factor from version 42, kept as read. The name is read within the section.

bool SoundController::Load( File &oFile, uint8_t iVersion )
{
    // The old bank goes first, so a load that fails leaves the controller without a bank.
    SetSoundBank(nullptr);
    if (!oFile.TryBeginReadSection()) return false;
    // Every failure after the section was opened must go through here, so that the section is
    // closed again.
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted sound controller section");
        oFile.EndReadSection();
        return false;
    };
    String sBankName;
    if (!oFile.GetBoundedString(sBankName)) return Fail();
    // Read into locals first: a truncated section leaves the members untouched, and a version up
    // to 41 ends with the values the controller already had.
    uint32_t iNewFlags = iFlags;
    float fReference = fAttenuationReferenceDistance, fRolloff = fAttenuationRolloffFactor;
    if (iVersion > 41)
    {
        // Three values of four bytes each follow: the flags and two floats.
        if (oFile.GetReadBytesLeft() < 12) return Fail();
        unsigned int i = 0;
        oFile >> i >> fReference >> fRolloff;
        iNewFlags = i;
    }
    if (!sBankName.IsEmpty())
    {
        Kernel *pKernel = Kernel::GetInstance();
        Resource *p = pKernel->pResourceFactory ? pKernel->pResourceFactory->GetResource(Resource::kTypeSoundBank, pKernel->GetPackName() + sBankName) : nullptr;
        if (p)
        {
            SetSoundBank(static_cast<SoundBank *>(p));
            // SetSoundBank took its own reference, so the one that came with GetResource is given
            // back. A bank that cannot be found does not fail the load.
            p->Release();
        }
    }
    iFlags = iNewFlags;
    fAttenuationReferenceDistance = fReference;
    fAttenuationRolloffFactor = fRolloff;
    return oFile.EndReadSection();
}

// Writes the fields in the order Load reads them. The attenuation values are written
// unconditionally, so the record must carry a version above 41 to be read back in full.
bool SoundController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << (pSoundBank ? pSoundBank->GetNameForSave() : String());
    oFile << (unsigned int)iFlags << fAttenuationReferenceDistance << fAttenuationRolloffFactor;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
