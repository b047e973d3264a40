#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Sound/AudioBackend_NULL.h"

namespace Corvane { namespace EngineCore {

// The back-end of each driver. The OpenAL and External back-ends are not built yet: their drivers
// play through the silent one meanwhile.
static SNDDevice::AudioBackend *GetBackendOfDriver( SNDDevice::Driver )
{
    return AudioBackend_NULL::GetInstance();
}

static float Clamp01( float f )
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

SNDDevice::SNDDevice( )
{
    pCurrentBackend = GetBackendOfDriver(eDriver);
}

SNDDevice::~SNDDevice( )
{
    if (bInitialized) Shutdown();
}

bool SNDDevice::Init( )
{
    if (!bInitialized) bInitialized = pCurrentBackend->Init(this);
    return bInitialized;
}

bool SNDDevice::Shutdown( )
{
    if (!bInitialized) return true;
    if (!bSuspended)
    {
        StopRecording();
        uint32_t iFrequency = iCaptureFrequency;
        pCurrentBackend->EnableAudioCapture(false, iFrequency);
    }
    pCurrentBackend->Shutdown();
    bInitialized = false;
    return true;
}

bool SNDDevice::SetDriver( Driver e )
{
    if (bInitialized) return false;
    if (e != kDriverOpenAL && e != kDriverExternal && e != kDriverNULL) return false;
    eDriver = e;
    pCurrentBackend = GetBackendOfDriver(e);
    return true;
}

void SNDDevice::Suspend( bool b )
{
    if (!bInitialized || !oCaps.bCanSuspend || b == bSuspended) return;
    if (b)
    {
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
    StopRecording();
    if (Guards()) pCurrentBackend->StopAllChannels();
    if (Guards())
    {
        uint32_t iFrequency = iCaptureFrequency;
        pCurrentBackend->EnableAudioCapture(false, iFrequency);
    }
    if (Guards()) pCurrentBackend->SetGlobalReverbPropertiesByPreset(0);
    if (Guards()) pCurrentBackend->SetGlobalReverbLevel(0.0f);
    return false;
}

void SNDDevice::Update( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp )
{
    if (!Guards()) return;
    oDeviceLock.Lock();
    pCurrentBackend->UpdateListener(vPosition, vForward, vUp);
    uint32_t iSize = 0;
    const char *pData = nullptr;
    // Captured samples feed the recording and the level analysis once capture is built.
    if (pCurrentBackend->GetCapturedData(iSize, pData)) pCurrentBackend->ReleaseCapturedData();
    oDeviceLock.Unlock();
}

// ---------------------------------------------------------------------------------------------
// Music playback and channels

int SNDDevice::Play( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress )
{
    if (!Guards() || pMusic == nullptr) return -1;
    return pCurrentBackend->PlayMusic(pMusic, fMusicsVolume * fVolume, bLoop, fPriority, fStartProgress);
}

int SNDDevice::Play( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                     bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance )
{
    if (!Guards() || pSound == nullptr) return -1;
    return pCurrentBackend->PlaySound(pSound, fSoundsVolume * fVolume, bLoop, fPriority, fStartProgress, bReverb,
                                      bAudioSpatialization ? pPosition : nullptr, fRolloffFactor, fReferenceDistance);
}

bool SNDDevice::IsChannelPlaying( int iChannel )
{
    return Guards() && iChannel >= 0 && pCurrentBackend->IsChannelPlaying(iChannel);
}

bool SNDDevice::IsChannelPaused( int iChannel )
{
    return Guards() && iChannel >= 0 && pCurrentBackend->IsChannelPaused(iChannel);
}

void SNDDevice::SetChannelPlaybackProgress( int iChannel, float fProgress )
{
    if (Guards() && iChannel >= 0) pCurrentBackend->SetChannelPlaybackProgress(iChannel, fProgress);
}

void SNDDevice::SetSoundChannelVolume( int iChannel, float fVolume )
{
    if (Guards() && iChannel >= 0) pCurrentBackend->SetChannelVolume(iChannel, fSoundsVolume * fVolume);
}

void SNDDevice::SetChannelPitch( int iChannel, float fPitch )
{
    if (Guards() && iChannel >= 0) pCurrentBackend->SetChannelPitch(iChannel, fPitch);
}

void SNDDevice::SetChannelLooping( int iChannel, bool bLoop )
{
    if (Guards() && iChannel >= 0) pCurrentBackend->SetChannelLooping(iChannel, bLoop);
}

void SNDDevice::SetChannelPosition( int iChannel, const Vector3 &vPosition )
{
    if (Guards() && iChannel >= 0 && bAudioSpatialization) pCurrentBackend->SetChannelPosition(iChannel, vPosition);
}

void SNDDevice::SetChannelRolloffFactor( int iChannel, float fFactor )
{
    if (Guards() && iChannel >= 0 && bAudioSpatialization) pCurrentBackend->SetChannelRolloffFactor(iChannel, fFactor);
}

void SNDDevice::SetChannelReferenceDistance( int iChannel, float fDistance )
{
    if (Guards() && iChannel >= 0 && bAudioSpatialization) pCurrentBackend->SetChannelReferenceDistance(iChannel, fDistance);
}

bool SNDDevice::StopChannel( int iChannel )
{
    return Guards() && iChannel >= 0 && pCurrentBackend->StopChannel(iChannel);
}

bool SNDDevice::PauseChannel( int iChannel, bool bPause )
{
    return Guards() && iChannel >= 0 && pCurrentBackend->PauseChannel(iChannel, bPause);
}

void SNDDevice::SetMusicChannelVolume( int iChannel, float fVolume )
{
    if (Guards() && iChannel >= 0) pCurrentBackend->SetChannelVolume(iChannel, fMusicsVolume * fVolume);
}

float SNDDevice::GetChannelPlaybackProgress( int iChannel )
{
    return (Guards() && iChannel >= 0) ? pCurrentBackend->GetChannelPlaybackProgress(iChannel) : 0.0f;
}

bool SNDDevice::SetGlobalReverbPropertiesByPreset( uint32_t iPreset )
{
    return Guards() && pCurrentBackend->SetGlobalReverbPropertiesByPreset(iPreset);
}

void SNDDevice::SetGlobalReverbLevel( float fLevel )
{
    if (Guards()) pCurrentBackend->SetGlobalReverbLevel(fLevel);
}

float SNDDevice::StreamGetCursor( uint32_t iStream )
{
    return Guards() ? pCurrentBackend->StreamGetCursor(iStream) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Volumes

void SNDDevice::Mute( bool b )
{
    if (!Guards() || b == bMuted) return;
    bMuted = b;
    pCurrentBackend->SetMasterVolume(b ? 0.0f : fMasterVolume);
}

void SNDDevice::SetMasterVolume( float f )
{
    if (!Guards()) return;
    fMasterVolume = Clamp01(f);
    if (!bMuted) pCurrentBackend->SetMasterVolume(fMasterVolume);
}

void SNDDevice::SetMusicsVolume( float f )
{
    if (bInitialized) fMusicsVolume = Clamp01(f);
}

void SNDDevice::SetSoundsVolume( float f )
{
    if (bInitialized) fSoundsVolume = Clamp01(f);
}

}} // namespace Corvane::EngineCore
