/*
 * Implements the sound device's back-end interface on top of function pointers that a host
 * supplies. The device-initialize callback must be set before Init, which fails without it; the
 * others may stay null, and the operation concerned then does nothing or reports failure. Plays
 * fill the channel records, UpdateListener ages them, and queries such as IsChannelPlaying read
 * them without asking the host. Capture, movie sound, PCM streams, 3D placement, reverb and master
 * volume have no callback, so their overrides do nothing or return a fixed value.
 */
#pragma once
// The audio back-end of a host that owns the sound output: every operation goes to one of nineteen
// callbacks that the host registers through the sound device. Sixteen channel records keep what the
// host cannot be asked: channel 0 is the music, 1 to 15 the sounds, each with a cursor clock.

#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// Nothing in this class takes a lock, so calls from several threads have to be kept apart by the
// callers.
class AudioBackend_External : public SNDDevice::AudioBackend
{
public:
    static constexpr int kChannelCount  = 16;                       // 0 music, 1 .. 15 sounds

    // F is the function pointer type, so one template serves the different signatures. A null pfn
    // stands for an operation that the host does not offer and has to be tested before the call.
    template <typename F> struct Callback
    {
        F           pfn             = nullptr;                      // never called when null
        void       *pUser           = nullptr;                      // passed back as the last argument
    };

    // The default values describe a free channel, and Init assigns them to each record. bPlaying
    // alone decides whether PlaySound may take the slot: a paused channel has both bPlaying and
    // bPaused set and keeps it.
    struct Channel
    {
        int32_t     iHostHandle     = -1;                           // what the play callback returned; -1 when free
        bool        bPlaying        = false;
        bool        bPaused         = false;
        // Decides what happens when the cursor passes the length: it wraps, or the channel is
        // freed.
        bool        bLooping        = false;
        bool        bPausedBySuspension = false;                    // resumed by Suspend(false)
        // With a length of 0 a one-shot channel ends at the first clock step above zero, and its
        // progress reads 0.
        float       fLength         = 0.0f;                         // seconds, at play time
        // Stands still while bPaused is set.
        float       fCursor         = 0.0f;                         // seconds played, advanced by UpdateListener
        float       fVolume         = 0.0f;                         // as given to the play
        // Written by PlaySound and compared by SampleFree to find the channels to stop before an
        // unload. The music channel does not use it.
        uint32_t    iSampleHandle   = 0;                            // the host's id of the sound
    };

    // The source itself remembers its previous call, so UpdateListener calls it once per update.
    // Another reader of the same source would take part of the interval: if it took 0.010 s of a
    // 0.016 s frame, the cursors would move by only 0.006 s.
    typedef float (*TimeSource)     ( void *pUser );                // seconds since its previous call

    // Returns the same object each time, so callbacks set on it before Init are the ones that Init
    // finds.
    static AudioBackend_External *GetInstance( );                   // the one of driver 7
                AudioBackend_External( )                            { }

    // Host callbacks, in their fixed order
    Callback<SNDDevice::ExternalDeviceInitializeCallback>   oDeviceInitialize;
    Callback<SNDDevice::ExternalDeviceShutdownCallback>     oDeviceShutdown;
    // When set, it replaces the pausing and resuming of single channels in Suspend.
    Callback<SNDDevice::ExternalDeviceSuspendCallback>      oDeviceSuspend;
    // Returns the host's id for the data, or 0 for failure.
    Callback<SNDDevice::ExternalLoadCallback>               oSoundLoad;
    Callback<SNDDevice::ExternalUnloadCallback>             oSoundUnload;
    // Returns the handle that later calls for this sound pass back; a negative one means refused.
    Callback<SNDDevice::ExternalPlayCallback>               oSoundPlay;
    Callback<SNDDevice::ExternalHandleCallback>             oSoundPause;
    Callback<SNDDevice::ExternalHandleCallback>             oSoundResume;
    // StopChannel needs it to free a sound's record; without it the stop fails and the record
    // stays as it was.
    Callback<SNDDevice::ExternalHandleCallback>             oSoundStop;
    Callback<SNDDevice::ExternalHandleFloatCallback>        oSoundSetVolume;
    Callback<SNDDevice::ExternalHandleFloatCallback>        oSoundSetPitch;
    Callback<SNDDevice::ExternalHandleBoolCallback>         oSoundSetLooping;
    Callback<SNDDevice::ExternalLoadCallback>               oMusicLoad;
    Callback<SNDDevice::ExternalUnloadCallback>             oMusicUnload;
    // Has the signature of the sound callback but returns a status: 0 for started, anything else
    // for refused.
    Callback<SNDDevice::ExternalPlayCallback>               oMusicPlay;
    Callback<SNDDevice::ExternalHandleCallback>             oMusicPause;
    Callback<SNDDevice::ExternalHandleCallback>             oMusicResume;
    Callback<SNDDevice::ExternalHandleCallback>             oMusicStop;
    Callback<SNDDevice::ExternalHandleFloatCallback>        oMusicSetVolume;

    // Queries and the clock
    const Channel &GetChannel       ( int i ) const                 { return aChannels[i]; }   // 0 .. 15
    // Both pointers are kept and used at each UpdateListener, so pUser must stay valid as long as
    // the source is set.
    void        SetTimeSource       ( TimeSource pfn, void *pUser ) { pfnTime = pfn; pTimeUser = pUser; }  // null: the timer

    // The back-end operations
    const char *GetName             ( ) override                    { return "External"; }
    // pDevice must not be null: its caps are filled in once the host has accepted.
    bool        Init                ( SNDDevice *pDevice ) override;
    bool        Shutdown            ( ) override;
    void        Suspend             ( bool bSuspend ) override;
    // The vectors are ignored; the call serves as the regular tick. Without it no one-shot sound
    // would end by itself, and the 15 sound channels would fill up.
    void        UpdateListener      ( const Vector3 &, const Vector3 &, const Vector3 & ) override;    // advances the cursors
    bool        GetCapturedData     ( uint32_t &, const char *& ) override { return false; }
    void        ReleaseCapturedData ( ) override                    { }
    // The unnamed parameters have no place in the play callback and are dropped.
    int         PlaySound           ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float, bool, const float *, float, float ) override;
    int         PlayMusic           ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float ) override;
    bool        RegisterMovie       ( MOVMovie * ) override         { return false; }
    void        UnregisterMovie     ( MOVMovie * ) override         { }
    bool        RegisterPCMStream   ( SNDStream::AudioBuffer * ) override { return false; }
    void        UnregisterPCMStream ( SNDStream::AudioBuffer * ) override { }
    float       GetMovieQueuedTime  ( MOVMovie * ) override         { return 0.0f; }
    void        SetChannelPosition  ( int, const Vector3 & ) override { }
    void        SetChannelRolloffFactor( int, float ) override      { }
    void        SetChannelReferenceDistance( int, float ) override  { }
    // Also true for a paused channel; to learn whether the cursor is moving, ask IsChannelPaused
    // as well.
    bool        IsChannelPlaying    ( int iChannel ) override       { return IsValid(iChannel) && aChannels[iChannel].bPlaying; }
    bool        IsChannelPaused     ( int iChannel ) override       { return IsValid(iChannel) && aChannels[iChannel].bPaused; }
    float       GetChannelPlaybackProgress( int iChannel ) override;
    void        SetChannelPlaybackProgress( int, float ) override   { }
    bool        PauseAllChannels    ( bool bPause ) override;
    bool        PauseChannel        ( int iChannel, bool bPause ) override;
    bool        StopAllChannels     ( ) override;
    bool        StopChannel         ( int iChannel ) override;
    void        SetMasterVolume     ( float ) override              { }
    void        SetAllChannelsVolume( float ) override              { }
    void        SetChannelVolume    ( int iChannel, float fVolume ) override;  // only when it differs from the play volume
    void        SetChannelPitch     ( int iChannel, float fPitch ) override;   // sound channels only
    void        SetChannelLooping   ( int iChannel, bool bLoop ) override;     // sound channels only
    bool        SampleLoad          ( uint32_t &iHandle, const char *pData, uint32_t iSize, bool, uint32_t, uint32_t ) override;
    void        SampleFree          ( uint32_t iHandle ) override;
    float       SampleGetLength     ( uint32_t ) override           { return 0.0f; }
    bool        StreamOpen          ( uint32_t &iHandle, const char *pData, uint32_t iSize ) override;
    void        StreamClose         ( uint32_t iHandle ) override;
    float       StreamGetLength     ( uint32_t ) override           { return 0.0f; }
    float       StreamGetCursor     ( uint32_t ) override           { return 0.0f; }
    bool        EnableAudioCapture  ( bool, uint32_t & ) override   { return false; }
    bool        SetGlobalReverbPropertiesByPreset( uint32_t ) override { return false; }
    void        SetGlobalReverbLevel( float ) override              { }

private:
    // Accepts the music channel; operations for sounds alone test from 1 themselves. The -1 of a
    // refused play fails here, so PauseChannel and StopChannel return false for it without
    // reaching a record.
    static bool IsValid             ( int iChannel )                { return iChannel >= 0 && iChannel < kChannelCount; }
    bool        Load                ( const Callback<SNDDevice::ExternalLoadCallback> &o, uint32_t &iHandle, const char *pData, uint32_t iSize );
    static void StartChannel        ( Channel &c, int iHostHandle, bool bLoop, float fLength, float fVolume );
    // The callback is a parameter because music and sounds have different ones.
    void        SuspendChannel      ( Channel &c, const Callback<SNDDevice::ExternalHandleCallback> &oPause );
    void        ResumeChannel       ( Channel &c, const Callback<SNDDevice::ExternalHandleCallback> &oResume );

    // The index is the channel number handed to callers, so a record must keep its place while it
    // plays.
    Channel     aChannels[kChannelCount];
    // Measures the cursor step while pfnTime is null.
    Timer       oTimer;
    TimeSource  pfnTime             = nullptr;
    void       *pTimeUser           = nullptr;
};

}} // namespace Corvane::EngineCore
