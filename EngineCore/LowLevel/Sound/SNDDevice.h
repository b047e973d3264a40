#pragma once
// The engine's one sound device: the state common to every platform (volumes, mute, suspension,
// capture settings, the recording) in front of the current audio back-end, to which every playback
// operation goes. The back-end is chosen before initialisation.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <cstdint>

namespace VLMX { class AudioBackend; class Plugin; }

namespace Corvane { namespace EngineCore {

class SNDMusic;
class SNDSound;
class Vector3;

class SNDDevice
{
public:
    enum Driver : uint32_t { kDriverOpenAL = 1, kDriverExternal = 7, kDriverNULL = 13 };

    // Capabilities, filled by the back-end's Init
    struct Caps
    {
        uint32_t    iMaxChannels        = 0;
        uint32_t    aCounts[4]          = { };
        uint32_t    iMusicChannels      = 0;
        bool        bCaptureSupported   = false;
        bool        bCanSuspend         = false;
        bool        bMusicFromMemory    = false;
        bool        bBackendDecodesSounds = false;
        bool        bEFXSupported       = false;
        bool        aEAXSupported[4]    = { };
        bool        bASASupported       = false;
    };

    // The internal back-end behind the device (the operations the device reaches so far)
    class AudioBackend
    {
    public:
        virtual const char *GetName         ( )                                         = 0;
        virtual bool    Init                ( SNDDevice *pDevice )                      = 0;    // fills the device's caps
        virtual bool    Shutdown            ( )                                         = 0;
        virtual void    Suspend             ( bool bSuspend )                           = 0;
        virtual void    UpdateListener      ( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp ) = 0;
        virtual bool    GetCapturedData     ( uint32_t &iSize, const char *&pData )     = 0;
        virtual void    ReleaseCapturedData ( )                                         = 0;
        virtual int     PlaySound           ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                              bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance ) = 0; // channel or -1; position may be null
        virtual int     PlayMusic           ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress ) = 0; // channel or -1
        virtual void    SetChannelPosition  ( int iChannel, const Vector3 &vPosition )  = 0;
        virtual void    SetChannelRolloffFactor( int iChannel, float fFactor )          = 0;
        virtual void    SetChannelReferenceDistance( int iChannel, float fDistance )    = 0;
        virtual bool    IsChannelPlaying    ( int iChannel )                            = 0;    // looping and paused channels too
        virtual bool    IsChannelPaused     ( int iChannel )                            = 0;
        virtual float   GetChannelPlaybackProgress( int iChannel )                      = 0;    // 0 .. 1
        virtual void    SetChannelPlaybackProgress( int iChannel, float fProgress )     = 0;
        virtual bool    PauseChannel        ( int iChannel, bool bPause )               = 0;
        virtual bool    StopAllChannels     ( )                                         = 0;
        virtual bool    StopChannel         ( int iChannel )                            = 0;
        virtual void    SetMasterVolume     ( float fVolume )                           = 0;
        virtual void    SetChannelVolume    ( int iChannel, float fVolume )             = 0;
        virtual void    SetChannelPitch     ( int iChannel, float fPitch )              = 0;
        virtual void    SetChannelLooping   ( int iChannel, bool bLoop )                = 0;
        virtual float   StreamGetCursor     ( uint32_t iStream )                        = 0;    // seconds
        virtual bool    EnableAudioCapture  ( bool bOn, uint32_t &iFrequency )          = 0;
        virtual bool    SetGlobalReverbPropertiesByPreset( uint32_t iPreset )           = 0;
        virtual void    SetGlobalReverbLevel( float fLevel )                            = 0;
    protected:
        ~AudioBackend   ( )                                                             { }
    };

                SNDDevice       ( );
               ~SNDDevice       ( );                                // Shutdown when initialised
                SNDDevice       ( const SNDDevice & )               = delete;
    SNDDevice  &operator=       ( const SNDDevice & )               = delete;

    // Lifetime
    bool        Init            ( );                                // the back-end's Init
    bool        Shutdown        ( );                                // always true
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    bool        IsSuspended     ( ) const                           { return bSuspended; }
    void        Suspend         ( bool b );                         // only when the back-end can suspend
    bool        Reset           ( );                                // stops everything; always false
    void        Update          ( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp );
    const Caps *GetCaps         ( ) const                           { return &oCaps; }
    Driver      GetDriver       ( ) const                           { return eDriver; }
    bool        SetDriver       ( Driver e );                       // refused while initialised
    AudioBackend *GetCurrentBackend( ) const                        { return pCurrentBackend; }

    // Audio back-ends of native plug-ins: eight slots, one of them may be current (started here,
    // no sound goes through it)
    static constexpr uint32_t kMaxPluginBackends = 8;
    bool        RegisterNativePlugin    ( VLMX::Plugin *pPlugin );  // always true
    void        UnregisterAllNativePlugins( );
    uint32_t    GetAudioBackendCount    ( ) const;
    const char *GetAudioBackendNameAt   ( uint32_t i ) const;       // by slot; "" for an empty one
    VLMX::AudioBackend *GetCurrentPluginBackend( ) const            { return pCurrentPluginBackend; }

    // Sound and music playback and channels: under the guards (initialised, awake, with a back-end,
    // channel not negative), else -1, false, 0 or nothing
    int         Play            ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                  bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance ); // volume x sounds volume; position (3 floats) dropped without spatialization
    int         Play            ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress ); // volume x musics volume
    bool        IsChannelPlaying( int iChannel );                   // looping and paused channels too
    bool        IsChannelPaused ( int iChannel );
    void        SetChannelPlaybackProgress( int iChannel, float fProgress );   // 0 .. 1
    void        SetSoundChannelVolume( int iChannel, float fVolume ); // volume x sounds volume
    void        SetChannelPitch ( int iChannel, float fPitch );
    void        SetChannelLooping( int iChannel, bool bLoop );
    void        SetChannelPosition( int iChannel, const Vector3 &vPosition );       // these three also need spatialization
    void        SetChannelRolloffFactor( int iChannel, float fFactor );
    void        SetChannelReferenceDistance( int iChannel, float fDistance );
    bool        StopChannel     ( int iChannel );
    bool        PauseChannel    ( int iChannel, bool bPause );      // false resumes
    void        SetMusicChannelVolume( int iChannel, float fVolume ); // volume x musics volume
    float       GetChannelPlaybackProgress( int iChannel );         // 0 .. 1
    bool        SetGlobalReverbPropertiesByPreset( uint32_t iPreset );
    void        SetGlobalReverbLevel( float fLevel );
    float       StreamGetCursor ( uint32_t iStream );               // seconds

    // Volumes
    void        Mute            ( bool b );
    bool        IsMuted         ( ) const                           { return bMuted; }
    void        SetMasterVolume ( float f );                        // 0 .. 1
    void        SetMusicsVolume ( float f );                        // 0 .. 1, only when initialised
    void        SetSoundsVolume ( float f );
    float       GetMasterVolume ( ) const                           { return fMasterVolume; }
    void        EnableAudioSpatialization( bool b )                 { bAudioSpatialization = b; }
    bool        IsAudioSpatializationEnabled( ) const               { return bAudioSpatialization; }
    float       GetMusicsVolume ( ) const                           { return fMusicsVolume; }
    float       GetSoundsVolume ( ) const                           { return fSoundsVolume; }

    // Capture and recording
    uint32_t    GetAudioCaptureFrequency( ) const                   { return iCaptureFrequency; }
    bool        IsRecordingForStream( ) const                       { return false; }
    void        LockRecordingBuffer ( )                             { oRecordingLock.Lock(); }
    void        UnlockRecordingBuffer( )                            { oRecordingLock.Unlock(); }
    Buffer     &GetRecordingBuffer  ( )                             { return oRecordingBuffer; }
    void        ClearRecordingBuffer( )                             { oRecordingBuffer.Empty(false); }

    Caps        oCaps;                                              // written by the back-end's Init

protected:
    bool        Guards          ( ) const                           { return bInitialized && !bSuspended && pCurrentBackend != nullptr; }
    void        StopRecording   ( )                                 { bRecording = false; }

    Driver      eDriver             = kDriverOpenAL;
    bool        bInitialized        = false;
    bool        bSuspended          = false;
    bool        bRecording          = false;
    bool        bMuted              = false;
    float       fMasterVolume       = 0.5f;
    bool        bAudioSpatialization = true;
    float       fMusicsVolume       = 1.0f;
    float       fSoundsVolume       = 1.0f;
    uint32_t    iCaptureFrequency   = 11025;
    Buffer      oRecordingBuffer;                                   // captured samples of a recording
    Thread::Mutex oRecordingLock;
    Thread::Mutex oDeviceLock;                                      // held by Update
    AudioBackend *pCurrentBackend   = nullptr;
    VLMX::AudioBackend *pCurrentPluginBackend = nullptr;
    VLMX::AudioBackend *aPluginBackends[kMaxPluginBackends] = { };
};

}} // namespace Corvane::EngineCore
