/*
 * Stands between the engine and the current audio back-end: it checks that the device is
 * initialised and not suspended, scales volumes and passes the operation on. SetDriver picks the
 * back-end, Init starts it, and the choice is then fixed until Shutdown; playback calls outside
 * that span or during suspension end at Guards() with a neutral result such as -1, false or 0.
 * Update moves the listener and passes captured sound on to the recording and the levels. The
 * device lock keeps lifetime changes, Update and stream slot work apart from the registrations
 * made by the movie player and converter threads.
 */
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_External.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_OpenAL.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

// NaN reads as 0.
float Clamp01( float f )
{
    // The test is negated because a comparison with NaN is false: f <= 0 would let NaN through
    // both tests. So -0.2 and NaN give 0, 1.7 gives 1.
    return !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Holds the device lock for a scope.
class DeviceLock
{
public:
    explicit    DeviceLock      ( Thread::Mutex &o )                : r(o) { r.Lock(); }
               ~DeviceLock      ( )                                 { r.Unlock(); }
                // A copy would unlock the same mutex a second time when it went out of scope.
                DeviceLock      ( const DeviceLock & )              = delete;
    DeviceLock &operator=       ( const DeviceLock & )              = delete;
private:
    Thread::Mutex &r;
};

} // namespace

// eDriver already holds its default from the class when this body runs, so OpenAL is current until
// SetDriver says otherwise. No back-end is started here.
SNDDevice::SNDDevice( )
{
    pNULLBackend        = AudioBackend_NULL::GetInstance();
    pExternalBackend    = AudioBackend_External::GetInstance();
    pOpenALBackend      = AudioBackend_OpenAL::GetInstance();
    pCurrentBackend     = GetBackendOfDriver(eDriver);
}

// The converter thread is a member, so it is destroyed only after this body. By then bInitialized
// is false, and an UnregisterPCMStream it still makes ends at Guards() without reaching the closed
// back-end.
SNDDevice::~SNDDevice( )
{
    if (bInitialized) Shutdown();
    EnableAudioCaptureSpectrumAnalyzer(false);                      // it has no guard: it may be on without Init
    DeleteRecordingStream();
}

// A value outside the enum gives null, which Guards() and Init treat as having no back-end.
SNDDevice::AudioBackend *SNDDevice::GetBackendOfDriver( Driver e ) const
{
    switch (e)
    {
        case kDriverOpenAL:     return pOpenALBackend;
        case kDriverExternal:   return pExternalBackend;
        case kDriverNULL:       return pNULLBackend;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifetime. The flags that movie registration reads from the movie player thread change under the
// device lock.

bool SNDDevice::Init( )
{
    DeviceLock oLock(oDeviceLock);
    // A second Init returns true without starting the back-end again. After a failure the flag
    // stays false, so Init may be retried, also with another driver.
    if (!bInitialized && pCurrentBackend != nullptr) bInitialized = pCurrentBackend->Init(this);
    return bInitialized;
}

bool SNDDevice::Shutdown( )
{
    // The analyser, the recording and the capture end before the back-end closes, and bInitialized
    // falls last. pCurrentBackend needs no null test here: Init sets the flag only with a back-end
    // present, and SetDriver refuses to change it afterwards.
    DeviceLock oLock(oDeviceLock);
    if (!bInitialized) return true;
    EnableAudioCaptureSpectrumAnalyzer(false);
    if (!bSuspended)
    {
        StopRecording();
        // The back-end takes the frequency by reference and may change it; the local copy keeps
        // the chosen iCaptureFrequency for the next capture.
        uint32_t iFrequency = iCaptureFrequency;
        pCurrentBackend->EnableAudioCapture(false, iFrequency);
    }
    pCurrentBackend->Shutdown();
    DeleteRecordingStream();
    // A recording that could not be stopped while suspended is dropped: a flag left set would refuse
    // every later recording.
    if (bRecording) EndRecording();
    bInitialized = false;
    return true;
}

bool SNDDevice::SetDriver( Driver e )
{
    // Changing the back-end now would make Shutdown close one that Init never started.
    if (bInitialized) return false;
    if (e != kDriverOpenAL && e != kDriverExternal && e != kDriverNULL) return false;
    eDriver = e;
    pCurrentBackend = GetBackendOfDriver(e);
    return true;
}

void SNDDevice::Suspend( bool b )
{
    DeviceLock oLock(oDeviceLock);
    // The last comparison lets only real changes through, so the back-end never gets two suspends
    // or two resumes in a row from here.
    if (!bInitialized || !oCaps.bCanSuspend || b == bSuspended || pCurrentBackend == nullptr) return;
    if (b)
    {
        // The flag is set before the back-end suspends and cleared after it has resumed, so
        // Guards() refuses operations during both transitions as well as between them.
        bSuspended = true;
        pCurrentBackend->Suspend(true);
        Log::Message(7, "Audio device suspended");
    }
    else
    {
        pCurrentBackend->Suspend(false);
        bSuspended = false;
        Log::Message(7, "Audio device resumed");
    }
}

bool SNDDevice::Reset( )
{
    // On a suspended or uninitialised device only this call is made, as the steps below each ask
    // Guards(). Volumes, mute and the spatialization switch keep their values.
    StopRecording();
    if (Guards()) pCurrentBackend->StopAllChannels();
    if (Guards())
    {
        uint32_t iFrequency = iCaptureFrequency;
        pCurrentBackend->EnableAudioCapture(false, iFrequency);
    }
    if (Guards()) pCurrentBackend->SetGlobalReverbPropertiesByPreset(kReverbPresetNone);
    if (Guards()) pCurrentBackend->SetGlobalReverbLevel(0.0f);
    return false;
}

void SNDDevice::Update( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp )
{
    if (!Guards()) return;
    DeviceLock oLock(oDeviceLock);
    pCurrentBackend->UpdateListener(vPosition, vForward, vUp);
    uint32_t iSize = 0;
    const char *pData = nullptr;
    // The captured bytes are valid only until released, so the block is handled first. At most one
    // block is taken per Update.
    if (pCurrentBackend->GetCapturedData(iSize, pData))
    {
        HandleCapturedBlock(pData, iSize);
        pCurrentBackend->ReleaseCapturedData();
    }
}

// ---------------------------------------------------------------------------------------------
// Playback and channels

int SNDDevice::Play( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                     bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance )
{
    if (!Guards() || pSound == nullptr) return -1;
    // A sound still decoding on its thread is waited for here.
    if (pSound->IsLoading())
        while (!pSound->FinishLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With a sounds volume of 0.5, a play at 0.8 reaches the back-end as 0.4. The product is not
    // clamped, and the master volume is not part of it, since the back-end gets that separately.
    return pCurrentBackend->PlaySound(pSound, fSoundsVolume * fVolume, bLoop, fPriority, fStartProgress, bReverb,
                                      bAudioSpatialization ? pPosition : nullptr, fRolloffFactor, fReferenceDistance);
}

int SNDDevice::Play( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress )
{
    if (!Guards() || pMusic == nullptr) return -1;
    DeviceLock oLock(oDeviceLock);                                  // stream records: see StreamOpen
    return pCurrentBackend->PlayMusic(pMusic, fMusicsVolume * fVolume, bLoop, fPriority, fStartProgress);
}

bool SNDDevice::IsChannelPlaying( int iChannel )
{
    // A refused guard also reads as false: while the device is suspended, a looping channel is
    // reported as not playing.
    return ChannelGuards(iChannel) && pCurrentBackend->IsChannelPlaying(iChannel);
}

bool SNDDevice::IsChannelPaused( int iChannel )
{
    return ChannelGuards(iChannel) && pCurrentBackend->IsChannelPaused(iChannel);
}

float SNDDevice::GetChannelPlaybackProgress( int iChannel )
{
    return ChannelGuards(iChannel) ? pCurrentBackend->GetChannelPlaybackProgress(iChannel) : 0.0f;
}

void SNDDevice::SetChannelPlaybackProgress( int iChannel, float fProgress )
{
    if (ChannelGuards(iChannel)) pCurrentBackend->SetChannelPlaybackProgress(iChannel, fProgress);
}

bool SNDDevice::PauseAllChannels( bool bPause )
{
    return Guards() && pCurrentBackend->PauseAllChannels(bPause);
}

bool SNDDevice::PauseChannel( int iChannel, bool bPause )
{
    return ChannelGuards(iChannel) && pCurrentBackend->PauseChannel(iChannel, bPause);
}

bool SNDDevice::StopAllChannels( )
{
    DeviceLock oLock(oDeviceLock);
    // Guards() is asked with the lock held, so Suspend or Shutdown on another thread cannot come
    // between the check and the call.
    return Guards() && pCurrentBackend->StopAllChannels();
}

bool SNDDevice::StopChannel( int iChannel )
{
    DeviceLock oLock(oDeviceLock);                                  // a stream's source detaches its record
    return ChannelGuards(iChannel) && pCurrentBackend->StopChannel(iChannel);
}

void SNDDevice::SetChannelPitch( int iChannel, float fPitch )
{
    if (ChannelGuards(iChannel)) pCurrentBackend->SetChannelPitch(iChannel, fPitch);
}

void SNDDevice::SetChannelLooping( int iChannel, bool bLoop )
{
    if (ChannelGuards(iChannel)) pCurrentBackend->SetChannelLooping(iChannel, bLoop);
}

void SNDDevice::SetChannelPosition( int iChannel, const Vector3 &vPosition )
{
    // With spatialization off the position is dropped, not stored: switching it on later does not
    // bring it back, and the caller must send it again.
    if (SpatialGuards(iChannel)) pCurrentBackend->SetChannelPosition(iChannel, vPosition);
}

void SNDDevice::SetChannelRolloffFactor( int iChannel, float fFactor )
{
    if (SpatialGuards(iChannel)) pCurrentBackend->SetChannelRolloffFactor(iChannel, fFactor);
}

void SNDDevice::SetChannelReferenceDistance( int iChannel, float fDistance )
{
    if (SpatialGuards(iChannel)) pCurrentBackend->SetChannelReferenceDistance(iChannel, fDistance);
}

bool SNDDevice::SetGlobalReverbPropertiesByPreset( uint32_t iPreset )
{
    return Guards() && pCurrentBackend->SetGlobalReverbPropertiesByPreset(iPreset);
}

void SNDDevice::SetGlobalReverbLevel( float fLevel )
{
    if (Guards()) pCurrentBackend->SetGlobalReverbLevel(fLevel);
}

// ---------------------------------------------------------------------------------------------
// Volumes

void SNDDevice::Mute( bool b )
{
    if (!Guards() || b == bMuted) return;
    bMuted = b;
    // fMasterVolume is left alone, so GetMasterVolume goes on returning the unmuted level.
    pCurrentBackend->SetMasterVolume(b ? 0.0f : fMasterVolume);
}

void SNDDevice::SetMasterVolume( float f )
{
    if (!Guards()) return;
    fMasterVolume = Clamp01(f);
    // While muted the value is only remembered: SetMasterVolume(0.8) stays silent, and the
    // following Mute(false) sends 0.8.
    if (!bMuted) pCurrentBackend->SetMasterVolume(fMasterVolume);
}

// Suspension does not matter here: the values only scale later plays.
void SNDDevice::SetMusicsVolume( float f )
{
    // Before Init the call is ignored and the volume keeps its earlier value.
    if (bInitialized) fMusicsVolume = Clamp01(f);
}

void SNDDevice::SetSoundsVolume( float f )
{
    if (bInitialized) fSoundsVolume = Clamp01(f);
}

void SNDDevice::SetAllChannelsVolume( float f )
{
    if (Guards()) pCurrentBackend->SetAllChannelsVolume(f);
}

void SNDDevice::SetMusicChannelVolume( int iChannel, float fVolume )
{
    // Uses the musics volume of this moment: 0.5 with a channel volume of 0.6 sends 0.3. After
    // SetMusicsVolume, a playing channel follows only when its volume is set again here. The
    // device does not check that the channel carries music.
    if (ChannelGuards(iChannel)) pCurrentBackend->SetChannelVolume(iChannel, fMusicsVolume * fVolume);
}

void SNDDevice::SetSoundChannelVolume( int iChannel, float fVolume )
{
    if (ChannelGuards(iChannel)) pCurrentBackend->SetChannelVolume(iChannel, fSoundsVolume * fVolume);
}

// ---------------------------------------------------------------------------------------------
// Movie sound and PCM streams. Movies come from the movie player thread: the back-end call never
// overlaps the stream servicing of Update.

bool SNDDevice::RegisterMovie( MOVMovie *pMovie )
{
    DeviceLock oLock(oDeviceLock);
    return pMovie != nullptr && Guards() && pCurrentBackend->RegisterMovie(pMovie);
}

void SNDDevice::UnregisterMovie( MOVMovie *pMovie )
{
    DeviceLock oLock(oDeviceLock);
    if (pMovie != nullptr && Guards()) pCurrentBackend->UnregisterMovie(pMovie);
}

float SNDDevice::GetMovieQueuedTime( MOVMovie *pMovie )
{
    return Guards() ? pCurrentBackend->GetMovieQueuedTime(pMovie) : 0.0f;
}

bool SNDDevice::RegisterPCMStream( SNDStream::AudioBuffer *pBuffer )
{
    DeviceLock oLock(oDeviceLock);
    // The converter thread registers its mix buffer through here; false means the back-end did not
    // take it, for example because the device is suspended.
    return Guards() && pCurrentBackend->RegisterPCMStream(pBuffer);
}

void SNDDevice::UnregisterPCMStream( SNDStream::AudioBuffer *pBuffer )
{
    DeviceLock oLock(oDeviceLock);
    if (Guards()) pCurrentBackend->UnregisterPCMStream(pBuffer);
}

bool SNDDevice::RegisterStream( SNDStream *pStream )
{
    // No guard, so streams can be registered before Init or during suspension. The true below says
    // only that the stream was handed over, not that it is heard.
    oConverterThread.RegisterStream(pStream);
    return true;
}

void SNDDevice::UnregisterStream( SNDStream *pStream )
{
    oConverterThread.UnregisterStream(pStream);
}

// ---------------------------------------------------------------------------------------------
// Samples and music streams

// Samples play mono or stereo: decoded sound of more channels would be taken as stereo, longer
// than it is and scrambled, so it is refused here for every back-end, with the sound's name.
bool SNDDevice::SampleLoad( uint32_t &iHandle, const char *pName, const char *pData, uint32_t iSize, bool bRawPCM,
                            uint32_t iFrequency, uint32_t iChannels )
{
    if (!Guards()) return false;
    // Only decoded sound is checked: for a sound file still encoded, iChannels is passed on as it
    // is. A refusal leaves iHandle unchanged.
    if (bRawPCM && iChannels > 2)
    {
        Log::WarningF(0, "Too many audio channels (1 or 2 supported) : '%s'", pName != nullptr ? pName : "");
        return false;
    }
    return pCurrentBackend->SampleLoad(iHandle, pData, iSize, bRawPCM, iFrequency, iChannels);
}

void SNDDevice::SampleFree( uint32_t iHandle )
{
    if (Guards()) pCurrentBackend->SampleFree(iHandle);
}

float SNDDevice::SampleGetLength( uint32_t iHandle )
{
    return Guards() ? pCurrentBackend->SampleGetLength(iHandle) : 0.0f;
}

// The back-end's stream slots are also taken by movie and PCM stream registrations, which come from
// other threads under the device lock: the main thread's stream calls take it too.
bool SNDDevice::StreamOpen( uint32_t &iHandle, const char *, const char *pData, uint32_t iSize )
{
    DeviceLock oLock(oDeviceLock);
    return Guards() && pCurrentBackend->StreamOpen(iHandle, pData, iSize);
}

void SNDDevice::StreamClose( uint32_t iHandle )
{
    DeviceLock oLock(oDeviceLock);
    if (Guards()) pCurrentBackend->StreamClose(iHandle);
}

float SNDDevice::StreamGetLength( uint32_t iHandle )
{
    return Guards() ? pCurrentBackend->StreamGetLength(iHandle) : 0.0f;
}

float SNDDevice::StreamGetCursor( uint32_t iHandle )
{
    return Guards() ? pCurrentBackend->StreamGetCursor(iHandle) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Distance attenuation

float SNDDevice::ComputeSourceGainFromDistance( float fDistance, float fRolloffFactor, float fReferenceDistance )
{
    // Inverse distance law: the gain is 1 at the reference distance. With reference 10 and rolloff
    // 1, distance 30 gives 10 / (10 + 20), about 0.33. Nothing is clamped, so distance 5 gives 2.
    // The divisor must stay above 0.
    return fReferenceDistance / (fReferenceDistance + fRolloffFactor * (fDistance - fReferenceDistance));
}

float SNDDevice::ComputeSourceDistanceFromGain( float fGain, float fRolloffFactor, float fReferenceDistance )
{
    // The floor keeps the division below finite for a gain of 0, and NaN also ends up at the
    // floor.
    const float g = fGain > 1e-6f ? fGain : 1e-6f;
    // Solves the gain formula for the distance: gain 0.25, rolloff 0.5 and reference 10 give 10 +
    // (40 - 10) / 0.5 = 70, and distance 70 gives back 0.25. The rolloff factor must not be 0,
    // since the gain would then be the same at every distance.
    return fReferenceDistance + (fReferenceDistance / g - fReferenceDistance) / fRolloffFactor;
}

}} // namespace Corvane::EngineCore
