#pragma once
// A movie (resource type 16): an Ogg stream decoded frame by frame into a texture while it plays.
// The playback state lives in flags that the main thread sets and the movie player reads. Decoding
// comes with the movie decoder; until then no stream opens, a load fails and there is no picture.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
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

    enum StreamKind : uint32_t { kStreamNone = 0, kStreamOgg = 1, kStreamVideoForWindows = 2 };

    // Creation and references
    static bool     Create              ( MOVMovie **ppOut );       // false, logged, when out of memory
    void            Release             ( ) override;

    // Playback state
    bool            Play                ( );                        // true
    void            Pause               ( );
    void            Stop                ( );                        // the movie player rewinds it
    bool            IsPaused            ( ) const                   { return (iStateFlags & kStatePaused) != 0; }
    bool            IsWaiting           ( ) const                   { return (iStateFlags & kStateWaiting) != 0; }
    bool            WantStop            ( ) const                   { return (iStateFlags & kStateWantStop) != 0; }
    uint32_t        GetStateFlags       ( ) const                   { return iStateFlags; }

    // Picture and stream
    GFXTexture     *GetTexture          ( ) const                   { return pTexture; }  // current picture; may be null
    StreamKind      GetStreamKind       ( ) const                   { return eStreamKind; }
    float           GetPlaybackProgress ( ) const                   { return OGGStreamGetPlaybackProgress(); }
    float           OGGStreamGetPlaybackProgress( ) const;          // 0 to 1; 0 unless an Ogg stream

    // Sound, for the audio back-end's stream: decoded signed 16-bit samples, channels interleaved,
    // read and cleared under the sound lock
    bool            HasVorbisAudioData  ( ) const                   { return bHasAudio; }
    bool            IsDecodedAudioBufferReady( ) const              { return bAudioReady.load(); }
    void            LockDecodedAudioBuffer  ( )                     { oAudioLock.Lock(); }
    void            UnlockDecodedAudioBuffer( )                     { oAudioLock.Unlock(); }
    const int16_t  *GetDecodedAudioBuffer( uint32_t &iSamples ) const  // under the sound lock
    {
        iSamples = oDecodedAudio.GetDataSize() / 2;
        return reinterpret_cast<const int16_t *>(oDecodedAudio.GetData());
    }
    void            ClearDecodedAudioBuffer( )                      { oDecodedAudio.Empty(false); bAudioReady.store(false); }  // under the sound lock
    uint32_t        GetAudioChannelCount( ) const                   { return iAudioChannels; }
    uint32_t        GetAudioFrequency   ( ) const                   { return iAudioFrequency; }

    // The sound's state, filled by the movie decoder
    bool            bHasAudio           = false;
    uint32_t        iAudioChannels      = 0;
    uint32_t        iAudioFrequency     = 0;                        // Hz
    Buffer          oDecodedAudio;                                  // under the sound lock
    std::atomic<bool> bAudioReady       { false };                  // samples are waiting in the buffer
    Thread::Mutex   oAudioLock;

    // File
    bool            Load                ( ) override;
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override                { return true; }

protected:
                    MOVMovie            ( )                         : Resource(kTypeMovie) { }
                   ~MOVMovie            ( ) override;

    uint32_t        iStateFlags         = kStatePaused | kStateStartOnFirstUse;
    StreamKind      eStreamKind         = kStreamNone;
    uint32_t        iBytesConsumed      = 0;                        // Ogg packet bytes read so far
    uint32_t        iStreamSize         = 0;                        // bytes of the whole movie file
    bool            bStreamed           = false;                    // read while it downloads
    GFXTexture     *pTexture            = nullptr;                  // counted

private:
    friend class Memory;
};

}} // namespace Corvane::EngineCore
