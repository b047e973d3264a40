/*
 * Turns playback requests into host callbacks and mirrors their outcome in the channel records. A
 * successful play stores the host's handle, the length and the volume in a record; UpdateListener
 * then moves its cursor on, and a stop or the end of a one-shot sound frees the record again. No
 * callback reports that a sound has ended, so the cursor is the only sign of it. The samples and
 * streams are held by the host and known here by an id, where 0 means none.
 */
#include "EngineCore/LowLevel/Sound/AudioBackend_External.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Sound/SNDMusic.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <cmath>
#include <cstdint>

namespace Corvane { namespace EngineCore {

AudioBackend_External *AudioBackend_External::GetInstance( )
{
    // Trivially destructible, so it stays usable by devices that outlive static destruction.
    static AudioBackend_External oTheBackend;
    return &oTheBackend;
}

bool AudioBackend_External::Init( SNDDevice *pDevice )
{
    // The host goes first: when its callback is missing or refuses, the channel records and the
    // device's caps stay as they were.
    if (oDeviceInitialize.pfn == nullptr || !oDeviceInitialize.pfn(oDeviceInitialize.pUser)) return false;
    for (Channel &c : aChannels) c = Channel();
    oTimer.Reset();

    SNDDevice::Caps &o = pDevice->oCaps;
    // The count includes the music channel, so 16 channels leave 15 for sounds.
    o.iMaxChannels          = kChannelCount;
    o.aCounts[0]            = kChannelCount;
    o.aCounts[1]            = 0;
    o.aCounts[2]            = kChannelCount;
    o.aCounts[3]            = 0;
    o.iMusicChannels        = 1;
    o.bCaptureSupported     = false;
    o.bCanSuspend           = true;
    o.bMusicFromMemory      = true;
    o.bBackendDecodesSounds = true;

    Log::Message(0, "--------------------------------------------");
    Log::Message(0, "SND Driver Vendor : Unknown");
    Log::Message(0, "SND Driver : External");
    Log::MessageF(0, "SND Max Channels : %d", kChannelCount);
    Log::Message(0, "--------------------------------------------");
    return true;
}

bool AudioBackend_External::Shutdown( )
{
    // The records are not touched here; the next successful Init clears them. A host without this
    // callback still gets a successful shutdown.
    if (oDeviceShutdown.pfn) oDeviceShutdown.pfn(oDeviceShutdown.pUser);
    return true;
}

void AudioBackend_External::SuspendChannel( Channel &c, const Callback<SNDDevice::ExternalHandleCallback> &oPause )
{
    // A channel the game paused itself stays out: resuming must not start it again.
    c.bPausedBySuspension = c.bPlaying && !c.bPaused && oPause.pfn != nullptr;
    if (!c.bPausedBySuspension) return;
    oPause.pfn(c.iHostHandle, oPause.pUser);
    c.bPaused = true;
}

void AudioBackend_External::ResumeChannel( Channel &c, const Callback<SNDDevice::ExternalHandleCallback> &oResume )
{
    // Without a resume callback both flags stay set, so the channel goes on counting as paused and
    // a later call can still resume it.
    if (!c.bPausedBySuspension || oResume.pfn == nullptr) return;
    oResume.pfn(c.iHostHandle, oResume.pUser);
    c.bPaused = false;
    c.bPausedBySuspension = false;
}

void AudioBackend_External::Suspend( bool bSuspend )
{
    // A host with its own suspend callback handles the whole device, and the channel flags do not
    // change. The pausing channel by channel below is the fallback.
    if (oDeviceSuspend.pfn)
    {
        oDeviceSuspend.pfn(bSuspend, oDeviceSuspend.pUser);
        return;
    }
    // Both callbacks are required before any sound is paused, since one paused without a resume
    // callback could not be started again.
    if (oSoundPause.pfn == nullptr || oSoundResume.pfn == nullptr) return;
    for (int i = 1; i < kChannelCount; ++i)
    {
        if (bSuspend) SuspendChannel(aChannels[i], oSoundPause);
        else          ResumeChannel(aChannels[i], oSoundResume);
    }
    if (bSuspend) SuspendChannel(aChannels[0], oMusicPause);
    else          ResumeChannel(aChannels[0], oMusicResume);
}

void AudioBackend_External::UpdateListener( const Vector3 &, const Vector3 &, const Vector3 & )
{
    float dt;
    if (pfnTime) dt = pfnTime(pTimeUser);
    else
    {
        oTimer.Update();
        dt = oTimer.GetElapsed();
        // Reset after each reading, so that the next call measures only its own interval and no
        // time is added to the cursors twice.
        oTimer.Reset();
    }
    for (Channel &c : aChannels)
    {
        if (!c.bPlaying || c.bPaused) continue;
        c.fCursor += dt;
        // A cursor exactly at the length still plays. A looping sound of 2.0 s at 1.9 s with a
        // step of 0.3 s reaches 2.2 s and wraps to 0.2 s; a one-shot sound ends there.
        if (c.fCursor <= c.fLength) continue;
        if (c.bLooping) c.fCursor -= c.fLength;
        else
        {
            // Freed by the clock alone: no stop callback goes out, as the sound is taken to have
            // run its length at the host.
            c.bPlaying = false;
            c.iHostHandle = -1;
        }
    }
}

// Rewrites the record except for iSampleHandle, which PlaySound sets afterwards. A pause flag left
// from the channel's last use would otherwise hold the new cursor still.
void AudioBackend_External::StartChannel( Channel &c, int iHostHandle, bool bLoop, float fLength, float fVolume )
{
    c.iHostHandle       = iHostHandle;
    c.bPlaying          = true;
    c.bPaused           = false;
    c.bPausedBySuspension = false;
    c.bLooping          = bLoop;
    c.fLength           = fLength;
    c.fCursor           = 0.0f;
    c.fVolume           = fVolume;
}

// Takes the lowest free sound channel and returns its number, or -1. No playing sound is pushed
// out: with all 15 channels taken the request is dropped, whatever its priority, which is only
// passed on to the host.
int AudioBackend_External::PlaySound( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float, bool, const float *, float, float )
{
    if (oSoundPlay.pfn == nullptr || pSound == nullptr) return -1;
    int i = 1;
    while (i < kChannelCount && aChannels[i].bPlaying) ++i;
    if (i == kChannelCount) return -1;
    const uint32_t iSample = pSound->GetDeviceObject();
    const int iHandle = oSoundPlay.pfn(int(iSample), fVolume, bLoop, fPriority, oSoundPlay.pUser);
    // Zero is a valid handle; a negative one is a refusal. The record is written only after this
    // test, so a refused sound leaves its channel free.
    if (iHandle < 0) return -1;
    StartChannel(aChannels[i], iHandle, bLoop, pSound->GetLength(), fVolume);
    aChannels[i].iSampleHandle = iSample;
    return i;
}

// The previous music is stopped first, even if the new one is then refused. The callback's result
// is a status, not a handle: 0 means started, and the record gets the fixed handle 0.
int AudioBackend_External::PlayMusic( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float )
{
    StopChannel(0);
    if (oMusicPlay.pfn == nullptr || pMusic == nullptr) return -1;
    if (oMusicPlay.pfn(int(pMusic->GetDeviceObject()), fVolume, bLoop, fPriority, oMusicPlay.pUser) != 0) return -1;
    StartChannel(aChannels[0], 0, bLoop, pMusic->GetLength(), fVolume);
    return 0;
}

float AudioBackend_External::GetChannelPlaybackProgress( int iChannel )
{
    if (!IsValid(iChannel)) return 0.0f;
    const Channel &c = aChannels[iChannel];
    // A length of zero gives 0 instead of a division by zero. A cursor at 3 s of 12 s gives 0.25.
    // A one-shot sound that has ended keeps its cursor past the length, say 2.1 s of 2.0 s, which
    // is why the result is capped at 1.
    const float f = c.fCursor * (c.fLength != 0.0f ? 1.0f / c.fLength : 0.0f);
    return f > 1.0f ? 1.0f : f;
}

bool AudioBackend_External::PauseChannel( int iChannel, bool bPause )
{
    if (!IsValid(iChannel)) return false;
    const Callback<SNDDevice::ExternalHandleCallback> &o = iChannel == 0 ? (bPause ? oMusicPause : oMusicResume)
                                                                         : (bPause ? oSoundPause : oSoundResume);
    // Without the callback the flag stays as it is too, so the cursor keeps moving along with a
    // sound that the host did not pause.
    if (o.pfn == nullptr) return false;
    Channel &c = aChannels[iChannel];
    o.pfn(c.iHostHandle, o.pUser);
    c.bPaused = bPause;
    return true;
}

bool AudioBackend_External::PauseAllChannels( bool bPause )
{
    bool bAll = true;
    // The call stands to the left of &&, so it is made for the remaining channels even after one
    // has failed.
    for (int i = 1; i < kChannelCount; ++i) bAll = PauseChannel(i, bPause) && bAll;
    const Callback<SNDDevice::ExternalHandleCallback> &o = bPause ? oMusicPause : oMusicResume;
    if (o.pfn) o.pfn(aChannels[0].iHostHandle, o.pUser);
    return bAll;
}

bool AudioBackend_External::StopChannel( int iChannel )
{
    if (!IsValid(iChannel)) return false;
    const Callback<SNDDevice::ExternalHandleCallback> &o = iChannel == 0 ? oMusicStop : oSoundStop;
    if (o.pfn == nullptr) return false;
    Channel &c = aChannels[iChannel];
    o.pfn(c.iHostHandle, o.pUser);
    // Clearing bPlaying is what frees the slot for PlaySound. The host and sample handles keep
    // their old values, so they mean nothing without that flag.
    c.bPlaying = c.bPaused = c.bLooping = c.bPausedBySuspension = false;
    return true;
}

bool AudioBackend_External::StopAllChannels( )
{
    bool bAll = true;
    // As in PauseAllChannels, the call comes before && so that a failure does not keep later
    // channels from being stopped.
    for (int i = 0; i < kChannelCount; ++i) bAll = StopChannel(i) && bAll;
    return bAll;
}

void AudioBackend_External::SetChannelVolume( int iChannel, float fVolume )
{
    // Compared with the play volume, which is never replaced: the host hears every other value.
    if (!IsValid(iChannel)) return;
    const Channel &c = aChannels[iChannel];
    if (std::fabs(c.fVolume - fVolume) < 1e-6f) return;
    const Callback<SNDDevice::ExternalHandleFloatCallback> &o = iChannel == 0 ? oMusicSetVolume : oSoundSetVolume;
    if (o.pfn) o.pfn(c.iHostHandle, fVolume, o.pUser);
}

void AudioBackend_External::SetChannelPitch( int iChannel, float fPitch )
{
    // Channel 0 is refused because the host has no pitch callback for music.
    if (iChannel < 1 || iChannel >= kChannelCount || oSoundSetPitch.pfn == nullptr) return;
    oSoundSetPitch.pfn(aChannels[iChannel].iHostHandle, fPitch, oSoundSetPitch.pUser);
}

void AudioBackend_External::SetChannelLooping( int iChannel, bool bLoop )
{
    // Without the callback the host keeps its looping, so the cursor clock keeps it too.
    if (iChannel < 1 || iChannel >= kChannelCount || oSoundSetLooping.pfn == nullptr) return;
    oSoundSetLooping.pfn(aChannels[iChannel].iHostHandle, bLoop, oSoundSetLooping.pUser);
    aChannels[iChannel].bLooping = bLoop;
}

// Shared by samples and streams. The handle is zeroed before any test, so a failed load cannot
// leave the caller with an old id.
bool AudioBackend_External::Load( const Callback<SNDDevice::ExternalLoadCallback> &o, uint32_t &iHandle, const char *pData, uint32_t iSize )
{
    // The host takes the size as an int: a larger one would reach it negative.
    iHandle = 0;
    if (o.pfn == nullptr || iSize > uint32_t(INT32_MAX)) return false;
    iHandle = uint32_t(o.pfn(pData, int(iSize), o.pUser));
    return iHandle != 0;
}

bool AudioBackend_External::SampleLoad( uint32_t &iHandle, const char *pData, uint32_t iSize, bool, uint32_t, uint32_t )
{
    return Load(oSoundLoad, iHandle, pData, iSize);
}

void AudioBackend_External::SampleFree( uint32_t iHandle )
{
    // Only channels still sounding that sample: a free or stopped channel's old host handle may
    // already belong to another sound.
    if (iHandle == 0) return;
    for (int i = 1; i < kChannelCount; ++i)
        if (aChannels[i].bPlaying && aChannels[i].iSampleHandle == iHandle) StopChannel(i);
    // The unload comes after the stops, so that the host hears of the end of the playing channels
    // before it drops their data.
    if (oSoundUnload.pfn) oSoundUnload.pfn(int(iHandle), oSoundUnload.pUser);
}

bool AudioBackend_External::StreamOpen( uint32_t &iHandle, const char *pData, uint32_t iSize )
{
    return Load(oMusicLoad, iHandle, pData, iSize);
}

void AudioBackend_External::StreamClose( uint32_t iHandle )
{
    // Zero is what a failed load leaves in the handle, so it is not passed to the host.
    if (iHandle != 0 && oMusicUnload.pfn) oMusicUnload.pfn(int(iHandle), oMusicUnload.pUser);
}

}} // namespace Corvane::EngineCore
