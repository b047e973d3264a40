/*
 * Answers each audio request at once with a fixed result, so the engine can run where no sound is
 * wanted or possible. The class keeps no state and touches none of its arguments: calls may come
 * in any order, with or without Init, and pointers passed in are neither read nor stored. Results
 * follow a simple split, where requests to start, stop or load mostly succeed while requests that
 * would have to yield a channel, a movie or captured data report that there is none.
 */
#pragma once
// The silent audio back-end: accepts everything, plays nothing.

#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Corvane { namespace EngineCore {

class AudioBackend_NULL : public SNDDevice::AudioBackend
{
public:
    // Hands out one shared object that the caller must not delete. Sharing is harmless because
    // there are no data members to disturb.
    static AudioBackend_NULL *GetInstance   ( );

    const char *GetName             ( ) override                    { return "NULL"; }
    // Success here lets start-up carry on as with a real device. The SNDDevice is not written to,
    // so its capabilities keep the values they had before the call.
    bool        Init                ( SNDDevice * ) override        { return true; }    // capabilities untouched
    bool        Shutdown            ( ) override                    { return true; }
    void        Suspend             ( bool ) override               { }
    void        UpdateListener      ( const Vector3 &, const Vector3 &, const Vector3 & ) override { }
    bool        GetCapturedData     ( uint32_t &, const char *& ) override { return false; }
    void        ReleaseCapturedData ( ) override                    { }
    // -1 is also what the OpenAL back-end returns when it finds no free source, so callers meet a
    // result they must handle anyway.
    int         PlaySound           ( SNDSound *, float, bool, float, float, bool, const float *, float, float ) override { return -1; }
    int         PlayMusic           ( SNDMusic *, float, bool, float, float ) override { return -1; }
    // False tells the caller that no audio of this movie will be consumed here; the queued time
    // below accordingly stays at zero.
    bool        RegisterMovie       ( MOVMovie * ) override         { return false; }
    void        UnregisterMovie     ( MOVMovie * ) override         { }
    bool        RegisterPCMStream   ( SNDStream::AudioBuffer * ) override { return false; }
    void        UnregisterPCMStream ( SNDStream::AudioBuffer * ) override { }
    float       GetMovieQueuedTime  ( MOVMovie * ) override         { return 0.0f; }
    void        SetChannelPosition  ( int, const Vector3 & ) override { }
    void        SetChannelRolloffFactor( int, float ) override      { }
    void        SetChannelReferenceDistance( int, float ) override  { }
    // No channel is ever playing, so a loop that waits for a sound to end finishes at its first
    // test.
    bool        IsChannelPlaying    ( int ) override                { return false; }
    bool        IsChannelPaused     ( int ) override                { return false; }
    float       GetChannelPlaybackProgress( int ) override          { return 0.0f; }
    void        SetChannelPlaybackProgress( int, float ) override   { }
    bool        PauseAllChannels    ( bool ) override               { return true; }
    bool        PauseChannel        ( int, bool ) override          { return true; }
    bool        StopAllChannels     ( ) override                    { return true; }
    bool        StopChannel         ( int ) override                { return true; }
    void        SetMasterVolume     ( float ) override              { }
    void        SetAllChannelsVolume( float ) override              { }
    void        SetChannelVolume    ( int, float ) override         { }
    void        SetChannelPitch     ( int, float ) override         { }
    void        SetChannelLooping   ( int, bool ) override          { }
    // The caller must initialise its handle beforehand, since true does not mean that a value was
    // written.
    bool        SampleLoad          ( uint32_t &, const char *, uint32_t, bool, uint32_t, uint32_t ) override { return true; }  // handle untouched
    void        SampleFree          ( uint32_t ) override           { }
    float       SampleGetLength     ( uint32_t ) override           { return 0.0f; }
    bool        StreamOpen          ( uint32_t &, const char *, uint32_t ) override { return true; }    // handle untouched
    void        StreamClose         ( uint32_t ) override           { }
    float       StreamGetLength     ( uint32_t ) override           { return 0.0f; }
    float       StreamGetCursor     ( uint32_t ) override           { return 0.0f; }
    bool        EnableAudioCapture  ( bool, uint32_t & ) override   { return false; }
    bool        SetGlobalReverbPropertiesByPreset( uint32_t ) override { return false; }
    void        SetGlobalReverbLevel( float ) override              { }
};

}} // namespace Corvane::EngineCore
