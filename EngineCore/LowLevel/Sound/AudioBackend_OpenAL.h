#pragma once
// The OpenAL audio back-end (driver 1). Sounds play on a pool of up to 64 sources, 16 to the
// generated count - 1, reused first-free and stolen by priority; musics, movie sound and PCM streams
// are queues of 64 buffers on sources 0 to 15 (stream handle h on source h - 1), refilled at most two
// buffers per stream and frame from UpdateListener. One global EFX reverb slot; microphone capture.
// The device and context come from an OpenALDevice (Platform), which tests replace by a loopback one.
// All state is global: one instance exists, used on the main thread under the sound device's lock.

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "External/Ogg/OGGMemoryWrapper.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class OpenALDevice;

class AudioBackend_OpenAL : public SNDDevice::AudioBackend
{
public:
    static constexpr uint32_t kMaxSources           = 64;
    static constexpr uint32_t kFirstSoundSource     = 16;
    static constexpr uint32_t kStreamSlots          = 16;
    static constexpr uint32_t kStreamBuffers        = 64;
    static constexpr uint32_t kMusicBufferBytes     = 16384;
    static constexpr uint32_t kRefillsPerFrame      = 2;
    static constexpr uint32_t kCaptureBufferSamples = 16384;
    static constexpr uint32_t kReverbPresetCount    = 26;

    static AudioBackend_OpenAL *GetInstance ( );

    // The device provider (null restores the platform's default); only while not initialised
    void        SetDevice           ( OpenALDevice *p );
    OpenALDevice *GetDevice         ( ) const                       { return pDevice; }
    // Test seam: takes the 23-parameter EAX reverb path as if "EAX2.0" were advertised
    void        ForceEAX2ForTests   ( bool b )                      { bForceEAX2 = b; }

    // The back-end operations
    const char *GetName             ( ) override                    { return "OpenAL"; }
    bool        Init                ( SNDDevice *pDevice ) override;
    bool        Shutdown            ( ) override;
    void        Suspend             ( bool bSuspend ) override;
    void        UpdateListener      ( const Vector3 &vPosition, const Vector3 &vForward, const Vector3 &vUp ) override;
    bool        GetCapturedData     ( uint32_t &iSize, const char *&pData ) override;
    void        ReleaseCapturedData ( ) override;
    int         PlaySound           ( SNDSound *pSound, float fVolume, bool bLoop, float fPriority, float fStartProgress,
                                      bool bReverb, const float *pPosition, float fRolloffFactor, float fReferenceDistance ) override;
    int         PlayMusic           ( SNDMusic *pMusic, float fVolume, bool bLoop, float fPriority, float fStartProgress ) override;
    bool        RegisterMovie       ( MOVMovie *pMovie ) override;
    void        UnregisterMovie     ( MOVMovie *pMovie ) override;
    bool        RegisterPCMStream   ( SNDStream::AudioBuffer *pBuffer ) override;
    void        UnregisterPCMStream ( SNDStream::AudioBuffer *pBuffer ) override;
    float       GetMovieQueuedTime  ( MOVMovie *pMovie ) override;
    void        SetChannelPosition  ( int iChannel, const Vector3 &vPosition ) override;
    void        SetChannelRolloffFactor( int iChannel, float fFactor ) override;
    void        SetChannelReferenceDistance( int iChannel, float fDistance ) override;
    bool        IsChannelPlaying    ( int iChannel ) override;
    bool        IsChannelPaused     ( int iChannel ) override;
    float       GetChannelPlaybackProgress( int iChannel ) override;
    void        SetChannelPlaybackProgress( int iChannel, float fProgress ) override;
    bool        PauseAllChannels    ( bool bPause ) override;
    bool        PauseChannel        ( int iChannel, bool bPause ) override;
    bool        StopAllChannels     ( ) override;
    bool        StopChannel         ( int iChannel ) override;
    void        SetMasterVolume     ( float fVolume ) override;
    void        SetAllChannelsVolume( float fVolume ) override;
    void        SetChannelVolume    ( int iChannel, float fVolume ) override;
    void        SetChannelPitch     ( int iChannel, float fPitch ) override;
    void        SetChannelLooping   ( int iChannel, bool bLoop ) override;
    bool        SampleLoad          ( uint32_t &iHandle, const char *pData, uint32_t iSize, bool bRawPCM,
                                      uint32_t iFrequency, uint32_t iChannels ) override;
    void        SampleFree          ( uint32_t iHandle ) override;
    float       SampleGetLength     ( uint32_t iHandle ) override;
    bool        StreamOpen          ( uint32_t &iHandle, const char *pData, uint32_t iSize ) override;
    void        StreamClose         ( uint32_t iHandle ) override;
    float       StreamGetLength     ( uint32_t iHandle ) override;
    float       StreamGetCursor     ( uint32_t iHandle ) override;
    bool        EnableAudioCapture  ( bool bOn, uint32_t &iFrequency ) override;
    bool        SetGlobalReverbPropertiesByPreset( uint32_t iPreset ) override;
    void        SetGlobalReverbLevel( float fLevel ) override;

    // Queries for hosts and tests
    bool        IsInitialized       ( ) const                       { return bInitialized; }
    uint32_t    GetSourceCount      ( ) const                       { return iSourceCount; }
    uint32_t    GetSourceName       ( int iChannel ) const;         // the OpenAL source, 0 outside the pool
    uint32_t    GetEffectSlot       ( ) const                       { return iEffectSlot; }
    uint32_t    GetEffect           ( ) const                       { return iEffect; }
    float       GetReverbLevel      ( ) const                       { return fReverbLevel; }
    static void ReportError         ( int32_t iCode );              // the driver error as a warning of category 1
    static bool IsWholeFileImage    ( const char *pData, uint32_t iSize );  // RIFF WAVE and Sun AU sizes inside the data
    static constexpr int32_t kErrorCorruptOrTruncated = 0x211;      // freealut's code for such data

    // A stream: a music (read from its file bytes), a movie's sound or a PCM buffer
    struct StreamRecord
    {
        SNDStream::AudioBuffer *pPCM    = nullptr;
        MOVMovie       *pMovie          = nullptr;
        OGGMemoryWrapper oReader;                                   // a music's
        uint32_t        aBuffers[kStreamBuffers]    = { };
        uint64_t        aPositions[kStreamBuffers]  = { };          // a music's decoded byte position of each buffer
        uint32_t        aSizes[kStreamBuffers]      = { };
        int64_t         iTotalSize      = -1;                       // a music's decoded bytes; -1 when unknown
        uint32_t        iWrite          = 0;
        uint32_t        iRead           = 0;
        int32_t         iSource         = -1;
        int32_t         iQueued         = 0;
    };
    const StreamRecord *GetStreamRecord( uint32_t iHandle ) const;  // null outside 1 .. 16 or for an empty slot

protected:
    struct SourceRecord
    {
        uint32_t        iSource         = 0;
        uint32_t        iSendFilter     = 0;                        // never generated: always 0
        StreamRecord   *pStream         = nullptr;
        uint32_t        iStartStamp     = 0;
        float           fPriority       = 0.0f;
        bool            bReverb         = false;
        bool            bGenerated      = false;
    };

    bool        IsChannel           ( int iChannel ) const;         // a generated source of the pool
    int         ChooseSoundSource   ( float fPriority );            // -1 when none is free or can be stolen
    void        StopSource          ( uint32_t i );
    void        SetSendToSlot       ( uint32_t i, bool bToSlot );
    void        ApplyReverbPreset   ( uint32_t iPreset );
    bool        LoadEFX             ( );                            // all 33 functions, or none
    void        ForgetStreams       ( );

    // Streams
    StreamRecord *GetStream         ( uint32_t iHandle ) const;
    bool        RegisterStream      ( StreamRecord *p );            // a movie or PCM stream: a slot, buffers, played then paused
    void        CloseStreamOf       ( const void *pProducer );
    bool        FillBuffer          ( StreamRecord &r, uint32_t iBuffer );
    bool        FillMusicBuffer     ( StreamRecord &r, uint32_t iBuffer );
    void        DetachStream        ( StreamRecord &r );            // its source was stopped
    void        RefillStream        ( StreamRecord &r );

    OpenALDevice *pDevice           = nullptr;
    bool        bInitialized        = false;
    bool        bForceEAX2          = false;
    SourceRecord aSources[kMaxSources];
    uint32_t    iSourceCount        = 0;
    uint32_t    iNextSearch         = kFirstSoundSource;
    uint32_t    iPlayCounter        = 1;
    StreamRecord *aStreams[kStreamSlots] = { };
    uint32_t    iEffectSlot         = 0;
    uint32_t    iEffect             = 0;
    float       fReverbLevel        = 0.0f;
    Buffer      oCaptureBuffer;
    bool        bCaptureSupported   = false;
    bool        bASASupported       = false;
    bool        bEFXSupported       = false;
    bool        bEAX2Supported      = false;
    uint8_t     aMusicBuffer[kMusicBufferBytes] = { };
};

}} // namespace Corvane::EngineCore
