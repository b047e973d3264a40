#pragma once
// The engine's one sound device: the state common to every platform (volumes, mute, suspension,
// capture settings, the recording) in front of the current audio back-end, to which every playback
// operation goes. The back-end is chosen before initialisation; native plug-ins may bring more
// back-ends, of which the device only starts and stops the current one.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDConverterThread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <cstdint>

class FFTSampleIter;
namespace VLMX { class AudioBackend; class Plugin; }

namespace Corvane { namespace EngineCore {

class AudioBackend_External;
class FFTransform;
class MOVMovie;
class SNDMusic;
class SNDSound;
class Vector3;

class SNDDevice
{
public:
    enum Driver : uint32_t { kDriverOpenAL = 1, kDriverExternal = 7, kDriverNULL = 13 };

    // Global reverb presets: 1 to 26 are the classic environments in their standard order
    enum ReverbPreset : uint32_t
    {
        kReverbPresetNone = 0, kReverbPresetGeneric, kReverbPresetPaddedCell, kReverbPresetRoom, kReverbPresetBathRoom,
        kReverbPresetLivingRoom, kReverbPresetStoneRoom, kReverbPresetAuditorium, kReverbPresetConcertHall, kReverbPresetCave,
        kReverbPresetArena, kReverbPresetHangar, kReverbPresetCarpetedHallway, kReverbPresetHallway, kReverbPresetStoneCorridor,
        kReverbPresetAlley, kReverbPresetForest, kReverbPresetCity, kReverbPresetMountains, kReverbPresetQuarry,
        kReverbPresetPlain, kReverbPresetParkingLot, kReverbPresetSewerPipe, kReverbPresetUnderwater, kReverbPresetDrugged,
        kReverbPresetDizzy, kReverbPresetPsychotic, kReverbPresetSmallRoom, kReverbPresetMediumRoom, kReverbPresetLargeRoom,
        kReverbPresetMediumHall, kReverbPresetLargeHall, kReverbPresetPlate, kReverbPresetMediumChamber, kReverbPresetLargeChamber,
        kReverbPresetCathedral, kReverbPresetLargeRoom2, kReverbPresetMediumHall2, kReverbPresetMediumHall3, kReverbPresetLargeHall2
    };

    // Capabilities, filled by the back-end's Init
    struct Caps
    {
        uint32_t    iMaxChannels        = 0;
        uint32_t    aCounts[4]          = { };
        uint32_t    iMusicChannels      = 0;                        // a cross-fading second music needs 2
        bool        bCaptureSupported   = false;
        bool        bCanSuspend         = false;                    // Suspend acts only when set
        bool        bMusicFromMemory    = false;                    // clear: StreamOpen gets the music's name
        bool        bBackendDecodesSounds = false;                  // clear: the engine decodes Ogg Vorbis sounds
        bool        bEFXSupported       = false;
        bool        aEAXSupported[4]    = { };                      // 2.0, 3.0, 4.0, 5.0
        bool        bASASupported       = false;
    };

    // The internal back-end behind the device, in its fixed operation order. The device calls it only
    // past its guards, with volumes already scaled. Channels are what the plays returned; sample and
    // stream handles what the loads returned, 0 for none.
    class AudioBackend
    {
    public:
        virtual const char *GetName         ( )                                         = 0;
        virtual bool    Init                ( SNDDevice *pDevice )                      = 0;    // fills the device's caps
        virtual bool    Shutdown            ( )                                         = 0;
        virtual void    Suspend             ( bool bSuspend )                           = 0;
        virtual void    UpdateListener      ( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp ) = 0; // and the periodic work
        virtual bool    GetCapturedData     ( uint32_t &iSize, const char *&pData )     = 0;    // 16-bit mono samples, valid until released
        virtual void    ReleaseCapturedData ( )                                         = 0;
        virtual int     PlaySound           ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                              bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance ) = 0; // channel or -1; position may be null
        virtual int     PlayMusic           ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress ) = 0; // channel or -1
        virtual bool    RegisterMovie       ( MOVMovie *pMovie )                        = 0;
        virtual void    UnregisterMovie     ( MOVMovie *pMovie )                        = 0;
        virtual bool    RegisterPCMStream   ( SNDStream::AudioBuffer *pBuffer )         = 0;    // played while its producer fills it
        virtual void    UnregisterPCMStream ( SNDStream::AudioBuffer *pBuffer )         = 0;
        virtual float   GetMovieQueuedTime  ( MOVMovie *pMovie )                        = 0;    // seconds
        virtual void    SetChannelPosition  ( int iChannel, const Vector3 &vPosition )  = 0;
        virtual void    SetChannelRolloffFactor( int iChannel, float fFactor )          = 0;
        virtual void    SetChannelReferenceDistance( int iChannel, float fDistance )    = 0;
        virtual bool    IsChannelPlaying    ( int iChannel )                            = 0;    // looping and paused channels too
        virtual bool    IsChannelPaused     ( int iChannel )                            = 0;
        virtual float   GetChannelPlaybackProgress( int iChannel )                      = 0;    // 0 .. 1
        virtual void    SetChannelPlaybackProgress( int iChannel, float fProgress )     = 0;
        virtual bool    PauseAllChannels    ( bool bPause )                             = 0;    // false resumes
        virtual bool    PauseChannel        ( int iChannel, bool bPause )               = 0;
        virtual bool    StopAllChannels     ( )                                         = 0;
        virtual bool    StopChannel         ( int iChannel )                            = 0;
        virtual void    SetMasterVolume     ( float fVolume )                           = 0;
        virtual void    SetAllChannelsVolume( float fVolume )                           = 0;
        virtual void    SetChannelVolume    ( int iChannel, float fVolume )             = 0;
        virtual void    SetChannelPitch     ( int iChannel, float fPitch )              = 0;
        virtual void    SetChannelLooping   ( int iChannel, bool bLoop )                = 0;
        virtual bool    SampleLoad          ( uint32_t &iHandle, const char *pData, uint32_t iSize, bool bRawPCM,
                                              uint32_t iFrequency, uint32_t iChannels ) = 0;    // a sound file, or raw 16-bit PCM
        virtual void    SampleFree          ( uint32_t iHandle )                        = 0;
        virtual float   SampleGetLength     ( uint32_t iHandle )                        = 0;    // seconds
        virtual bool    StreamOpen          ( uint32_t &iHandle, const char *pData, uint32_t iSize ) = 0; // a music's bytes or name
        virtual void    StreamClose         ( uint32_t iHandle )                        = 0;
        virtual float   StreamGetLength     ( uint32_t iHandle )                        = 0;    // seconds
        virtual float   StreamGetCursor     ( uint32_t iHandle )                        = 0;    // seconds decoded so far
        virtual bool    EnableAudioCapture  ( bool bOn, uint32_t &iFrequency )          = 0;    // may change the frequency
        virtual bool    SetGlobalReverbPropertiesByPreset( uint32_t iPreset )           = 0;    // a ReverbPreset
        virtual void    SetGlobalReverbLevel( float fLevel )                            = 0;
    protected:
        ~AudioBackend   ( )                                                             = default;  // trivial: the global back-ends never die
    };

    // Host callbacks of the External back-end; each gets back the user data given with it
    typedef bool    (*ExternalDeviceInitializeCallback) ( void *pUser );
    typedef void    (*ExternalDeviceShutdownCallback)   ( void *pUser );
    typedef void    (*ExternalDeviceSuspendCallback)    ( bool bSuspend, void *pUser );
    typedef int     (*ExternalLoadCallback)             ( const char *pData, int iSize, void *pUser );  // the host's id, 0 for failure
    typedef void    (*ExternalUnloadCallback)           ( int iId, void *pUser );
    typedef int     (*ExternalPlayCallback)             ( int iId, float fVolume, bool bLoop, float fPriority, void *pUser );
    typedef void    (*ExternalHandleCallback)           ( int iHandle, void *pUser );
    typedef void    (*ExternalHandleFloatCallback)      ( int iHandle, float fValue, void *pUser );
    typedef void    (*ExternalHandleBoolCallback)       ( int iHandle, bool bValue, void *pUser );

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
    void        Update          ( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp ); // once per frame, under the device lock
    const Caps *GetCaps         ( ) const                           { return &oCaps; }
    Driver      GetDriver       ( ) const                           { return eDriver; }
    bool        SetDriver       ( Driver e );                       // 1, 7 or 13; refused while initialised
    void       *GetXAudio2      ( ) const                           { return nullptr; }     // none on this platform
    AudioBackend *GetCurrentBackend( ) const                        { return pCurrentBackend; }

    // Audio back-ends of native plug-ins: eight slots, one of them may be current (no guards; no
    // sound goes through them)
    static constexpr uint32_t kMaxPluginBackends = 8;
    bool        RegisterNativePlugin    ( VLMX::Plugin *pPlugin );  // always true
    void        UnregisterNativePlugin  ( VLMX::Plugin *pPlugin );  // leaves holes in the slots
    void        UnregisterAllNativePlugins( );
    uint32_t    GetAudioBackendCount    ( ) const;
    const char *GetAudioBackendNameAt   ( uint32_t i ) const;       // by slot; "" for an empty one
    bool        SetAudioBackend         ( const char *pName );      // null or "": none current
    VLMX::AudioBackend *GetCurrentPluginBackend( ) const            { return pCurrentPluginBackend; }

    // Playback and channels. Every operation from here on is guarded: not initialised or suspended
    // gives -1, false, 0 or nothing; channel operations also refuse a negative channel.
    int         Play            ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                  bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance ); // volume x sounds volume; position (3 floats) dropped without spatialization
    int         Play            ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress ); // volume x musics volume
    bool        IsChannelPlaying( int iChannel );                   // looping and paused channels too
    bool        IsChannelPaused ( int iChannel );
    float       GetChannelPlaybackProgress( int iChannel );         // 0 .. 1
    void        SetChannelPlaybackProgress( int iChannel, float fProgress );
    bool        PauseAllChannels( bool bPause );                    // false resumes
    bool        PauseChannel    ( int iChannel, bool bPause );
    bool        StopAllChannels ( );
    bool        StopChannel     ( int iChannel );
    void        SetChannelPitch ( int iChannel, float fPitch );
    void        SetChannelLooping( int iChannel, bool bLoop );
    void        SetChannelPosition( int iChannel, const Vector3 &vPosition );       // these three also need spatialization
    void        SetChannelRolloffFactor( int iChannel, float fFactor );
    void        SetChannelReferenceDistance( int iChannel, float fDistance );
    void        EnableAudioSpatialization( bool b )                 { bAudioSpatialization = b; }   // no guard
    bool        IsAudioSpatializationEnabled( ) const               { return bAudioSpatialization; }
    bool        SetGlobalReverbPropertiesByPreset( uint32_t iPreset );   // a ReverbPreset
    void        SetGlobalReverbLevel( float fLevel );

    // Volumes (0 .. 1, NaN read as 0; the getters have no guard)
    void        Mute            ( bool b );                         // master volume kept, restored by unmuting
    bool        IsMuted         ( ) const                           { return bMuted; }
    void        SetMasterVolume ( float f );                        // reaches the back-end unless muted
    float       GetMasterVolume ( ) const                           { return fMasterVolume; }
    void        SetMusicsVolume ( float f );                        // only initialised; scales later music plays
    void        SetSoundsVolume ( float f );                        // only initialised; scales later sound plays
    float       GetMusicsVolume ( ) const                           { return fMusicsVolume; }
    float       GetSoundsVolume ( ) const                           { return fSoundsVolume; }
    void        SetAllChannelsVolume( float f );                    // unscaled
    void        SetMusicChannelVolume( int iChannel, float fVolume ); // volume x musics volume
    void        SetSoundChannelVolume( int iChannel, float fVolume ); // volume x sounds volume

    // Movie sound and PCM streams
    bool        RegisterMovie   ( MOVMovie *pMovie );               // from the movie player thread: under the device lock
    void        UnregisterMovie ( MOVMovie *pMovie );
    float       GetMovieQueuedTime( MOVMovie *pMovie );             // seconds
    bool        RegisterPCMStream( SNDStream::AudioBuffer *pBuffer );  // also from the converter thread: under the device lock
    void        UnregisterPCMStream( SNDStream::AudioBuffer *pBuffer );
    bool        RegisterStream  ( SNDStream *pStream );             // no guard: to the converter thread; always true
    void        UnregisterStream( SNDStream *pStream );

    // Samples and music streams of the sound resources (the name is not passed on)
    bool        SampleLoad      ( uint32_t &iHandle, const char *pName, const char *pData, uint32_t iSize, bool bRawPCM,
                                  uint32_t iFrequency, uint32_t iChannels );
    void        SampleFree      ( uint32_t iHandle );
    float       SampleGetLength ( uint32_t iHandle );               // seconds
    bool        StreamOpen      ( uint32_t &iHandle, const char *pName, const char *pData, uint32_t iSize );
    void        StreamClose     ( uint32_t iHandle );
    float       StreamGetLength ( uint32_t iHandle );               // seconds
    float       StreamGetCursor ( uint32_t iHandle );               // seconds

    // Distance attenuation
    static float ComputeSourceGainFromDistance( float fDistance, float fRolloffFactor, float fReferenceDistance );
    static float ComputeSourceDistanceFromGain( float fGain, float fRolloffFactor, float fReferenceDistance ); // gain floored at 1e-6

    // Sound files, outside input. Decoded sound is signed 16-bit little-endian PCM, channels interleaved.
    class OGGDecompressor;                                          // a sound's Ogg Vorbis decoded on a thread of its own
    static bool ReadHeaderInfosOGG( const char *pData, uint32_t iSize, uint32_t &iChannels, uint32_t &iRate,
                                    float &fLength, uint32_t &iDecodedSize );   // decoded size 0xFFFFFFFF: unknown or above 32 bits
    static bool DecompressOGG   ( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput,
                                  uint32_t &iOutputSize, bool &bOverflow );    // false: error, or full (decoding stops there)
    static bool DecompressVAG   ( const char *pData, uint32_t iSize, uint32_t iCapacity, char *pOutput,
                                  uint32_t &iOutputSize, bool &bOverflow );    // mono; overflow when full; always true

    // Host callbacks of the External back-end (driver 7): settable at any time, null clears
    void        SetExternalSoundDeviceInitializeCallback( ExternalDeviceInitializeCallback pfn, void *pUser );
    void        SetExternalSoundDeviceShutdownCallback  ( ExternalDeviceShutdownCallback pfn, void *pUser );
    void        SetExternalSoundDeviceSuspendCallback   ( ExternalDeviceSuspendCallback pfn, void *pUser );
    void        SetExternalSoundLoadCallback            ( ExternalLoadCallback pfn, void *pUser );
    void        SetExternalSoundUnloadCallback          ( ExternalUnloadCallback pfn, void *pUser );
    void        SetExternalSoundPlayCallback            ( ExternalPlayCallback pfn, void *pUser );      // a negative handle fails
    void        SetExternalSoundPauseCallback           ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalSoundResumeCallback          ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalSoundStopCallback            ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalSoundSetVolumeCallback       ( ExternalHandleFloatCallback pfn, void *pUser );
    void        SetExternalSoundSetPitchCallback        ( ExternalHandleFloatCallback pfn, void *pUser );
    void        SetExternalSoundSetLoopingCallback      ( ExternalHandleBoolCallback pfn, void *pUser );
    void        SetExternalMusicLoadCallback            ( ExternalLoadCallback pfn, void *pUser );
    void        SetExternalMusicUnloadCallback          ( ExternalUnloadCallback pfn, void *pUser );
    void        SetExternalMusicPlayCallback            ( ExternalPlayCallback pfn, void *pUser );      // 0 for success
    void        SetExternalMusicPauseCallback           ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalMusicResumeCallback          ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalMusicStopCallback            ( ExternalHandleCallback pfn, void *pUser );
    void        SetExternalMusicSetVolumeCallback       ( ExternalHandleFloatCallback pfn, void *pUser );

    // Capture and its levels. Captured sound is signed 16-bit little-endian mono; Update hands each
    // block to the recording and to the levels.
    static constexpr uint32_t kMaxSpectrumLevels = 256;
    void        SetAudioCaptureFrequency( uint32_t f );             // 44100, 22050, 11025, 8000 or 5000, the largest not above f
    uint8_t     GetAudioCaptureChannels ( ) const                   { return 1; }
    uint32_t    GetAudioCaptureFrequency( ) const                   { return iCaptureFrequency; }
    bool        EnableAudioCapture      ( bool bOn );               // off stops a recording first; the back-end may change the frequency
    float       GetAudioCaptureActivityLevel( ) const               { return fCaptureActivityLevel; }   // peak of the last block, 0 .. 1
    void        SetAudioCaptureSpectrumLevelCount( uint32_t n )     { iSpectrumLevelCount = n < kMaxSpectrumLevels ? n : kMaxSpectrumLevels; }
    uint32_t    GetAudioCaptureSpectrumLevelCount( ) const          { return iSpectrumLevelCount; }
    float       GetAudioCaptureSpectrumLevelAt( uint32_t i ) const  { return i < kMaxSpectrumLevels ? aSpectrumLevels[i] : 0.0f; }
    bool        EnableAudioCaptureSpectrumAnalyzer( bool bOn );     // no guard; on needs capture support
    bool        IsAudioCaptureSpectrumAnalyzerEnabled( ) const      { return pSpectrumTransform != nullptr; }
    void        ComputeActivityAndSpectrumLevels( const char *pSamples, uint32_t iSize );  // iSize in bytes
    // Test seam: where the levels read the transform's magnitudes (null restores fftGetMagArray)
    typedef const float *(*SpectrumMagnitudesFunction)( FFTransform &oTransform );
    static void SetSpectrumMagnitudesForTests( SpectrumMagnitudesFunction p ) { pSpectrumMagnitudes = p; }

    // Recording: as music (normalised, encoded as Ogg Vorbis and written to the cache at the stop) or
    // as a stream (ADPCM voice encoded by the converter thread for the network; the stop encodes
    // what the thread has not reached)
    void        SetRecordingQuality     ( float q );                // 0 .. 1, NaN 0; for the next recording
    bool        StartRecordingAsMusic   ( const String &sName );    // a plain file name: the cache file is "<name>.mus"
    bool        StartRecordingAsStream  ( );
    void        StopRecording           ( );
    bool        IsRecording             ( ) const                   { return bRecording; }
    bool        IsRecordingForStream    ( ) const                   { return bRecording && pRecordingStream != nullptr; }
    bool        TakeStoppedStreamFlush  ( );                        // true once after each stop of a recording as a stream: its last bytes are due
    // The recording stream's output while one exists (also after its stop), else the recording
    // buffer; Get and Clear only between Lock and Unlock
    void        LockRecordingBuffer     ( );
    void        UnlockRecordingBuffer   ( );
    Buffer     &GetRecordingBuffer      ( );
    void        ClearRecordingBuffer    ( );

    Caps        oCaps;                                              // written by the back-end's Init

protected:
    bool        Guards          ( ) const                           { return bInitialized && !bSuspended && pCurrentBackend != nullptr; }
    bool        ChannelGuards   ( int iChannel ) const              { return Guards() && iChannel >= 0; }
    bool        SpatialGuards   ( int iChannel ) const              { return ChannelGuards(iChannel) && bAudioSpatialization; }
    AudioBackend *GetBackendOfDriver( Driver e ) const;
    bool        StartPluginBackendNamed( const char *pName );      // first slot of that name that starts
    void        StopCurrentPluginBackend( );
    bool        VorbisEncodeCapturedData( );                        // recording buffer to encoded recording: mono Ogg Vorbis
    void        HandleCapturedBlock     ( const char *pData, uint32_t iSize );  // Update, device lock held
    void        StoreSpectrumLevels     ( const float *pMagnitudes, uint32_t iBins );   // grouped into the levels
    void        NormalizeRecording      ( );                        // recording lock held
    void        EndRecording            ( );                        // the flag, the name and both buffers dropped
    void        DeleteRecordingStream   ( );
    static bool IsPlainRecordingName    ( const String &sName );

    Driver      eDriver             = kDriverOpenAL;
    bool        bInitialized        = false;
    bool        bSuspended          = false;
    bool        bRecording          = false;
    bool        bAudioSpatialization = true;
    bool        bMuted              = false;
    float       fMasterVolume       = 0.5f;
    float       fMusicsVolume       = 1.0f;
    float       fSoundsVolume       = 1.0f;
    uint32_t    iCaptureFrequency   = 11025;
    float       fCaptureActivityLevel = 0.0f;
    uint32_t    iSpectrumLevelCount = kMaxSpectrumLevels;
    float       aSpectrumLevels[kMaxSpectrumLevels] = { };
    String      sRecordingName;                                     // cache file of a recording as music
    SNDStream  *pRecordingStream    = nullptr;                      // owned; changed under the recording lock
    bool        bStoppedStreamFlushDue = false;                     // a recording as a stream stopped; the voice code has not flushed it since
    Buffer      oRecordingBuffer;                                   // captured samples of a recording
    Thread::Mutex oRecordingLock;                                   // the recording buffer, and which buffer is the recording's
    Buffer      oEncodedRecording;                                  // Ogg Vorbis bytes made from a finished recording
    FFTransform *pSpectrumTransform = nullptr;                      // owned, with the input: exactly while the analyser is on
    FFTSampleIter *pSpectrumInput   = nullptr;
    static inline SpectrumMagnitudesFunction pSpectrumMagnitudes = nullptr;
    float       fRecordingQuality   = 0.1f;                         // 0 .. 1
    Thread::Mutex oDeviceLock;                                      // Update, movie registration, the state they read
    AudioBackend *pCurrentBackend   = nullptr;
    AudioBackend *pNULLBackend      = nullptr;                      // the three global back-ends
    AudioBackend_External *pExternalBackend = nullptr;
    AudioBackend *pOpenALBackend    = nullptr;
    VLMX::AudioBackend *pCurrentPluginBackend = nullptr;
    VLMX::AudioBackend *aPluginBackends[kMaxPluginBackends] = { };
    SNDConverterThread oConverterThread { this };                   // last: destroyed first, while the device it calls is whole
};

}} // namespace Corvane::EngineCore
