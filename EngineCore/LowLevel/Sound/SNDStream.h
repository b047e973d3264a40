#pragma once
// Live sound produced or consumed a little at a time (voices captured for the network, voices
// received and played). Bytes go into the input, the stream's codec turns them into the output, which
// the network code reads (encoding) or which is played (decoding). The converter thread runs the codec.
//
// Voice bytes use the ADPCM stream format: 4-bit samples, two per byte, the first in the high nibble;
// before the first data byte and then before every 256th one comes a header 0x55, step index, predictor
// (signed 16-bit, little-endian). Samples are signed 16-bit mono before encoding and after decoding.
//
// Locks: the input lock guards the input and the codec's progress through it (read offset, cursor);
// the output's own lock guards the output, its skip and peak, the pans and the mixer's marks. The
// input lock is taken before the output lock.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDConverterThread;

class SNDStream
{
public:
    // Signed 16-bit PCM that a producer appends and the back-end takes whole, both under the lock
    struct AudioBuffer
    {
        Buffer          oBuffer;
        uint16_t        iFrequency      = 0;                        // Hz
        uint8_t         iChannelCount   = 0;
        Thread::Mutex   oLock;
    };

    enum Flag : uint32_t    { kFlagPaused = 1, kFlagStopWanted = 2, kFlagWaiting = 4, kFlagClosed = 16 };
    enum Task : uint32_t    { kTaskEncode = 1, kTaskDecode = 2, kTaskMix = 4 };    // mix: decoded output joins the converter's mix
    enum Codec : uint32_t   { kCodecNone = 0, kCodecADPCM = 1, kCodecPCM = 2, kCodecOgg = 3 };  // Ogg: empty operations only

    static constexpr uint8_t  kHeaderMark       = 0x55;             // "U"
    static constexpr uint32_t kHeaderSize       = 4;
    static constexpr uint32_t kBytesPerHeader   = 256;              // data bytes between two headers
    static constexpr int32_t  kEncodeGainTarget = 43086;            // 16.16: 6x / (x^2 + 1) - 0.2x for x = 1024 / 8912
    static const int16_t      aStepTable[89];                       // IMA step sizes, 7 .. 32767
    static const int8_t       aIndexTable[16];                      // IMA index adjustments by nibble

    // Lifetime
                SNDStream       ( );
               ~SNDStream       ( );                                // unregisters from its converter, closes the codec
                SNDStream       ( const SNDStream & )               = delete;
    SNDStream  &operator=       ( const SNDStream & )               = delete;

    // Play state (the codecs do not consult paused and stop wanted)
    bool        Play            ( );                                // clears paused; true
    void        Pause           ( );
    void        Stop            ( );                                // paused and stop wanted
    void        Close           ( )                                 { iFlags.fetch_or(kFlagClosed); }  // the codec does nothing more; a later stop keeps the output
    bool        IsPaused        ( ) const                           { return (iFlags.load() & kFlagPaused) != 0; }
    bool        WantStop        ( ) const                           { return (iFlags.load() & kFlagStopWanted) != 0; }
    bool        IsWaiting       ( ) const                           { return (iFlags.load() & kFlagWaiting) != 0; }

    // Settings (before registration)
    void        SetTask         ( uint32_t iTask )                  { iTaskBits.store(iTask); }
    uint32_t    GetTask         ( ) const                           { return iTaskBits.load(); }
    void        SetAudioChannelCount( int n );                      // the stream and its output description
    void        SetAudioFrequency( int n );                         // Hz, kept in 16 bits, also in the output description
    void        SetAudioEncodeQuality( float f )                    { fEncodeQuality = f; }     // encoding needs it non-zero
    void        SetAudioPanning ( float fLeft, float fRight );       // 16.16 gains, 1.0 passes the voice through
    void        GetAudioPanning ( float &fLeft, float &fRight );     // the gains as stored

    // Queries: channel count and frequency for ADPCM and PCM, 0 for the other codecs
    uint32_t    GetCodec        ( ) const                           { return iCodec; }
    int         GetAudioChannelCount( ) const;
    int         GetAudioFrequency( ) const;
    int         GetAudioMinimalBitRate( ) const                     { return 0; }
    int         GetAudioNominalBitRate( ) const                     { return 0; }
    int         GetAudioMaximalBitRate( ) const                     { return 0; }
    float       GetPlaybackCursorInSeconds( );                      // ADPCM and PCM, else 0
    float       GetPlaybackProgress( );                             // input consumed, at most 0.99
    float       GetBufferringProgress( ) const;                     // 1 for ADPCM and PCM, else 0

    // Codecs (the name is not used; the flag must be set)
    bool        OpenStreamForDecode( const char *pName, bool bFlag );  // needs a channel count and a frequency
    bool        OpenStreamForEncode( const char *pName, bool bFlag );  // also a non-zero encode quality

    // Input and output
    void        LockInputAudioBuffer    ( )                         { oInputLock.Lock(); }
    bool        TryLockInputAudioBuffer ( )                         { return oInputLock.TryLock(); }
    void        UnlockInputAudioBuffer  ( )                         { oInputLock.Unlock(); }
    void        LockOutputAudioBuffer   ( )                         { oOutput.oLock.Lock(); }
    bool        TryLockOutputAudioBuffer( )                         { return oOutput.oLock.TryLock(); }
    void        UnlockOutputAudioBuffer ( )                         { oOutput.oLock.Unlock(); }
    Buffer     &GetInputAudioBuffer     ( )                         { return oInput; }      // under the input lock
    AudioBuffer &GetOutputAudioBuffer   ( )                         { return oOutput; }     // under the output lock
    bool        IsOutputAudioBufferReady( ) const                   { return oOutput.oBuffer.GetDataSize() > 0; }   // under the output lock
    void        ClearInputAudioBuffer   ( );                        // drops the consumed input (input lock held)
    void        ClearOutputAudioBuffer  ( uint32_t n );             // drops n bytes, or all and owes the rest (output lock held)

    // Conversion, on the converter thread: the clock advances, then the codec's decode or encode step
    void        Convert         ( float fDt );
    // The end of an encoding, on the caller's thread: the encoder takes every block the input still
    // holds, behind any output not yet read, then the stream is closed (a later stop keeps its output)
    void        FinishEncoding  ( );

    // Helpers of the codecs and the mixer
    class ScopedLock                                                // holds a lock for a scope
    {
    public:
        explicit    ScopedLock  ( Thread::Mutex &o )                : r(o) { r.Lock(); }
                   ~ScopedLock  ( )                                 { r.Unlock(); }
                    ScopedLock  ( const ScopedLock & )              = delete;
        ScopedLock &operator=   ( const ScopedLock & )              = delete;
    private:
        Thread::Mutex &r;
    };
    static int32_t  ToInt32     ( double f );                       // truncated toward zero, saturated; NaN gives 0
    static bool     GrowOutput  ( Buffer &o, uint64_t iSize );      // capacity for iSize bytes, grown geometrically
    static void     FFT         ( float *pData, uint32_t n, int iSign );    // in place, n complex points (a power of two)

protected:
    friend class SNDConverterThread;

    void        DecodeADPCM     ( );                                // the three codec steps, input lock held
    void        EncodeADPCM     ( );
    bool        EncodeADPCMBlock( bool bBehindOutput );             // input lock held; false when no block was taken
    void        DecodePCM       ( );
    void        ResetCodecState ( );                                // the format's initial ADPCM state
    void        CloseCodec      ( );
    void        ReallyStop      ( );                                // after unregistration: back to rest, output emptied

    std::atomic<uint32_t> iFlags    { 0 };
    std::atomic<uint32_t> iTaskBits { 0 };
    uint32_t    iInputReadOffset    = 0;                            // may pass the input's size: owed by the next input
    uint32_t    iOutputSkip         = 0;                            // bytes still to be dropped from the front of future output
    int32_t     iPendingInput       = 0;                            // input left at the last decode step
    float       fClock              = 0.0f;                         // seconds, advanced by the converter
    float       fCursor             = 0.0f;
    float       fLastStep           = 0.0f;                         // length of the previous decode step
    float       fLag                = 0.0f;                         // extra time the decoder is behind
    uint8_t     iChannelCount       = 0;
    uint16_t    iFrequency          = 0;
    float       fEncodeQuality      = 0.0f;
    uint32_t    iCodec              = kCodecNone;
    Buffer      oInput;
    Thread::Mutex oInputLock;
    AudioBuffer oOutput;
    bool        bMixedInThisPass    = false;                        // set by the mixer
    bool        bDecoded            = false;                        // the decoder has produced output once
    int32_t     iLeftPan            = 65536;                        // 16.16
    int32_t     iRightPan           = 65536;
    int32_t     iEncodeGain         = 65536;                        // 16.16, smoothed toward the target
    float       fNoiseFloor         = 0.0f;
    uint16_t    iOutputPeak         = 0;                            // largest |sample| since the output was last emptied
    Array<float, kMemDefault> aWork;                                // the encoder's FFT work space
    int16_t     iPredictor          = 0;
    uint8_t     iStepIndex          = 0;                            // 0 .. 88
    uint8_t     iBlockCounter       = 0;                            // data bytes since the last header, modulo 256
    SNDConverterThread *pConverter  = nullptr;                      // the one it is registered with
    bool        bOwnPCMStream       = false;                        // its output is registered with the back-end
};

}} // namespace Corvane::EngineCore
