#pragma once
// A movie (resource type 16): an Ogg file with one Theora video stream and at most one Vorbis sound
// stream, read while it plays (streamed when its file is), decoded frame by frame into a texture and
// into signed 16-bit sound that the sound device streams. The main thread plays, pauses and stops
// it and takes its texture each frame; the movie player thread paces and decodes it under the movie
// lock. A decoded frame is handed over through an atomic flag: the player thread never writes the
// frame buffer while a frame waits for upload, and the main thread uploads it without the lock.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;

class MOVMovie : public Resource
{
public:
    static constexpr uint32_t kStatePaused          = 0x01;
    static constexpr uint32_t kStateWantStop        = 0x02;
    static constexpr uint32_t kStateWaiting         = 0x04;     // streamed data has not arrived
    static constexpr uint32_t kStateStreamClosed    = 0x10;     // reopen pending
    static constexpr uint32_t kStateColorKey        = 0x20;
    static constexpr uint32_t kStateStartOnFirstUse = 0x40;

    static constexpr uint32_t kFeedChunkSize        = 16384;    // bytes handed to the Ogg reader at most per feed

    enum StreamKind : uint32_t { kStreamNone = 0, kStreamOgg = 1, kStreamVideoForWindows = 2 };

    // What one feed of the Ogg reader does with the file buffer
    enum FeedStep : uint8_t
    {
        kFeedCopy,                                                  // bytes go to the Ogg reader
        kFeedMarkEmpty,                                             // byte count and read position 0
        kFeedRemoveConsumed,                                        // a streamed buffer drops what was read
        kFeedWait,                                                  // a streamed buffer holds too little unread
        kFeedEnded,                                                 // the stream has ended
    };

    // One plane of a decoded picture: its first row and the distance between rows (may be negative)
    struct PicturePlane
    {
        const uint8_t  *pData           = nullptr;
        ptrdiff_t       iStride         = 0;
    };

    // Creation and references
    static bool     Create              ( MOVMovie **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;

    // Playback state (main thread)
    bool            Play                ( );                        // true
    void            Pause               ( );
    void            Stop                ( );                        // the next GetTexture rewinds it
    bool            IsPaused            ( ) const                   { return (GetStateFlags() & kStatePaused) != 0; }
    bool            IsWaiting           ( ) const                   { return (GetStateFlags() & kStateWaiting) != 0; }
    bool            WantStop            ( ) const                   { return (GetStateFlags() & kStateWantStop) != 0; }
    uint32_t        GetStateFlags       ( ) const                   { return iStateFlags.load(std::memory_order_acquire); }

    // Picture and progress (main thread)
    GFXTexture     *GetTexture          ( );                        // starts, reopens or rewinds, then uploads the waiting frame; may be null
    StreamKind      GetStreamKind       ( ) const                   { return eStreamKind; }
    uint16_t        GetWidth            ( ) const                   { return iFrameWidth; }     // the decoded frame
    uint16_t        GetHeight           ( ) const                   { return iFrameHeight; }
    uint16_t        GetTextureWidth     ( ) const                   { return iTextureWidth; }   // the frame rounded up to powers of two
    uint16_t        GetTextureHeight    ( ) const                   { return iTextureHeight; }
    const uint8_t  *GetFrameBuffer      ( ) const                   { return pFrameBuffer; }    // the picture in the texture's byte layout
    float           GetPlaybackCursorInSeconds( ) const;            // time of the frame last taken
    float           GetPlaybackProgress ( ) const                   { return OGGStreamGetPlaybackProgress(); }
    float           OGGStreamGetPlaybackProgress( ) const;          // 0 to 1; 0 unless an Ogg stream
    float           GetBufferringProgress( );                       // 0 to 1; 0 unless an Ogg stream
    void            EnableTransparentColorKey ( const GFXColor &oKey );   // the key's alpha is the tolerance
    void            DisableTransparentColorKey( );                  // every pixel opaque again

    // Files
    bool            Load                ( ) override;               // the resource's own file
    bool            Reload              ( ) override;
    bool            Save                ( ) override                { return true; }
    bool            LoadExternal        ( const String &sPath );    // a confined local name or "file://" address; ".ogg" only
    const String   &GetExternalName     ( ) const                   { return sExternalName; }

    // Sound of the movie, for the sound device
    void            LockDecodedAudioBuffer  ( )                     { oSoundLock.Lock(); }
    void            UnlockDecodedAudioBuffer( )                     { oSoundLock.Unlock(); }
    const Array<int16_t, 0> &GetDecodedAudioBuffer( ) const         { return aDecodedSound; }   // interleaved; sound lock held
    bool            IsDecodedAudioBufferReady( ) const;
    void            ClearDecodedAudioBuffer ( );                    // sound lock held
    bool            HasVorbisAudioData      ( ) const;
    uint32_t        GetAudioChannelCount    ( ) const;              // the Vorbis values; 0 without sound
    uint32_t        GetAudioFrequency       ( ) const;
    int32_t         GetAudioMinimalBitRate  ( ) const;
    int32_t         GetAudioNominalBitRate  ( ) const;
    int32_t         GetAudioMaximalBitRate  ( ) const;

    // Movie lock: the player thread's work on this movie, and the main thread's reopen and rewind
    void            Lock                ( )                         { oMovieLock.Lock(); }
    bool            TryLock             ( )                         { return oMovieLock.TryLock(); }
    void            Unlock              ( )                         { oMovieLock.Unlock(); }

    // Movie player thread, movie lock held
    bool            BufferFrame         ( );                        // paces: true when a frame was decoded to be shown
    bool            DecodeFrame         ( );                        // converts it into the frame buffer
    bool            BufferAndDecodeAudio( );
    float           GetFrameRate        ( ) const                   { return fFrameRate.load(std::memory_order_acquire); }
    float           GetClock            ( ) const                   { return fClock.load(std::memory_order_acquire); }
    double          GetFrameTime        ( ) const                   { return fFrameTime.load(std::memory_order_acquire); }
    void            AdvanceClock        ( float fSeconds );
    void            ResumeAfterWaiting  ( );                        // sound time = frame time, waiting cleared
    bool            IsStreamed          ( ) const                   { return oFile.IsStreaming(); }   // its file is still arriving

    // Pacing state, for diagnostics and tests
    int32_t         GetPostProcessingLevel  ( ) const               { return iPostProcessingLevel; }
    int32_t         GetPostProcessingMaximum( ) const               { return iPostProcessingMax; }
    int32_t         GetPostProcessingAdjustment( ) const            { return iPostProcessingAdjust; }
    uint32_t        GetSkipCount        ( ) const                   { return iSkipCount; }
    float           GetSkippedTime      ( ) const                   { return fSkippedTime; }

    // Building blocks, also for tests and benchmarks
    static bool     ConvertPicture      ( const PicturePlane aPlanes[3], uint32_t iWidth, uint32_t iFrameHeight,
                                          uint32_t eFormat, uint8_t *pOut, size_t iRowBytes );     // rows flipped; no alpha written
    static void     ApplyColorKey       ( uint8_t *pPixels, size_t iRowBytes, uint32_t iWidth, uint32_t iHeight,
                                          uint32_t eFormat, const GFXColor &oKey ); // 4-byte formats
    static void     MakeOpaque          ( uint8_t *pPixels, size_t iBytes, uint32_t eFormat );     // alpha 255; 4-byte formats
    static int16_t  SampleToShort       ( float f );                // 1 and above 32767, -1 and below -32767
    static FeedStep PlanFeed            ( uint32_t iByteCount, uint32_t iReadPosition, bool bConsumed, bool bStreamed,
                                          uint32_t iMaxStreamSize, uint32_t &iCopy );

protected:
                    MOVMovie            ( );
                   ~MOVMovie            ( ) override;

private:
    friend class Memory;
    struct OggState;                                                // the Ogg, Theora and Vorbis decoders

    // Stream (movie lock held)
    bool            OpenFresh           ( );                        // Load and LoadExternal: open and prepare, or stream kind 0
    bool            OGGStreamOpen       ( );                        // from the external name, else the resource's file
    void            OGGStreamClose      ( );
    bool            OnOpenStream        ( );                        // texture, frame buffer, registrations
    void            ReallyStop          ( );
    FeedStep        OGGStreamFeed       ( );                        // one feed; the end of the stream pauses or waits
    uint32_t        OGGStreamQueuePages ( );                        // every complete page to both streams; how many
    bool            OGGStreamHoldsMore  ( );                        // pages, frames or sound still to play
    bool            IsSoundLate         ( ) const;                  // the clock is past the sound decoded, by more than a frame
    bool            OGGStreamBufferFrame( );
    bool            OGGStreamDecodeFrame( );
    bool            OGGStreamBufferAndDecodeAudio( );
    bool            OGGStreamReadHeaders( );                        // identification and the 3 + 3 headers
    bool            OGGStreamStartDecoders( );                      // after the headers; false refuses the movie
    void            RemoveConsumedBytes ( );                        // a streamed buffer drops what was read

    // Picture
    void            ClearFrameBuffer    ( );                        // black, opaque, uploaded
    void            UploadFrame         ( );
    void            FreePicture         ( );                        // frame buffer and texture

    // Devices
    void            RegisterWithDevices ( );                        // player and sound device
    void            UnregisterFromDevices( );

    // Flags shared by both threads
    void            SetFlags            ( uint32_t f )              { iStateFlags.fetch_or(f, std::memory_order_acq_rel); }
    void            ClearFlags          ( uint32_t f )              { iStateFlags.fetch_and(~f, std::memory_order_acq_rel); }

    std::atomic<uint32_t>   iStateFlags     { kStatePaused | kStateStartOnFirstUse };
    std::atomic<float>      fClock          { 0.0f };               // seconds, advanced by the player thread
    std::atomic<float>      fFrameRate      { 0.0f };
    float                   fFrameDuration  = 0.0f;                 // 1 / frame rate; 0 below 1e-6 frames per second
    float                   fLastUploadTime = 0.0f;
    float                   fSkippedTime    = 0.0f;                 // time of the frames the last pacing skipped
    uint32_t                iSkipCount      = 0;
    uint16_t                iFrameWidth     = 0;
    uint16_t                iFrameHeight    = 0;
    uint16_t                iTextureWidth   = 0;
    uint16_t                iTextureHeight  = 0;
    GFXTexture             *pTexture        = nullptr;              // temporary texture, counted
    uint32_t                eTextureFormat  = 0;                    // its format and texel size, read by the player thread
    uint32_t                iTexelSize      = 0;
    uint8_t                *pFrameBuffer    = nullptr;              // texture width x height x texel size
    bool                    bFrameBuffered  = false;                // a packet was decoded for the next frame
    std::atomic<bool>       bFrameDecoded   { false };              // a converted frame waits for upload
    GFXColor                oColorKey;                              // alpha: the tolerance
    StreamKind              eStreamKind     = kStreamNone;
    Array<int16_t, 0>       aDecodedSound;                          // interleaved by channel; sound lock
    Thread::Mutex           oSoundLock;
    Thread::Mutex           oMovieLock;
    String                  sExternalName;                          // path of an external movie
    OggState               *pOgg            = nullptr;              // while the stream is open
    File                    oFile;
    uint32_t                iReadPosition   = 0;                    // next unread byte of the file buffer; file lock
    bool                    bFrameReady     = false;
    int64_t                 iLastGranule    = -1;                   // of the frame last decoded
    std::atomic<double>     fFrameTime      { 0.0 };                // seconds, of the frame last taken
    std::atomic<uint32_t>   iBytesConsumed  { 0 };                  // Ogg packet bytes, for progress
    std::atomic<uint32_t>   iFileSize       { 0 };                  // of the whole file, as the open found it
    int32_t                 iPostProcessingMax      = 0;
    int32_t                 iPostProcessingLevel    = 0;
    int32_t                 iPostProcessingAdjust   = 0;
    std::atomic<uint32_t>   iSoundReady     { 0 };
    double                  fSoundTime      = 0.0;                  // seconds of sound decoded so far
    bool                    bSoundRegistered = false;               // with the sound device
};

}} // namespace Corvane::EngineCore
