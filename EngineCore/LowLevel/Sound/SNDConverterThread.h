#pragma once
// The sound device's stream worker: runs every registered stream's codec and mixes the decoded mono
// voices into one stereo 16-bit buffer that the back-end plays as a PCM stream. It starts at the first
// registration and ends by itself after a pass that finds no stream; each start registers the mix
// buffer with the back-end and each end unregisters it.
//
// Locks, in order: the device lock (taken only outside the others, by the back-end registrations), the
// streams lock (held for a whole pass), a stream's input then output lock, the mix buffer's lock.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class SNDDevice;

class SNDConverterThread : public Thread
{
public:
    static constexpr uint32_t kInitialMixFrequency = 22050;         // Hz, until the first mixed stream

    // Lifetime
    explicit    SNDConverterThread  ( SNDDevice *pDevice );         // "SNDConverterThread"; a null device reaches no back-end
               ~SNDConverterThread  ( ) override;                   // stops the thread, waits for it, lets go of the streams

    // Streams
    void        RegisterStream      ( SNDStream *p );               // opens its codec; a stream already registered is left as it is
    void        UnregisterStream    ( SNDStream *p );               // then the stream is stopped
    uint32_t    GetStreamCount      ( );
    uint32_t    GetMixedStreamCount ( );
    SNDStream::AudioBuffer &GetMixBuffer( )                         { return oMixBuffer; }  // under its own lock
    // Test seam: while held, registrations start no thread (the test runs the passes); released, a
    // thread serves the streams registered meanwhile. A thread already serving goes on.
    void        HoldForTests        ( bool b );

    // Work
    uint32_t    Run                 ( ) override;
    bool        RunPass             ( float fDt );                  // one pass over the streams; false when there was none
    void        MixPCMStreams       ( );                            // streams lock held

protected:
    bool        JoinMix             ( SNDStream *p );               // streams lock held
    void        AddStream           ( SNDStream *p );               // streams lock held; starts the thread when needed
    void        Serve               ( );                            // streams lock held; starts the thread unless one serves
    void        RegisterMixBuffer   ( );
    void        UnregisterMixBuffer ( );

    SNDDevice  *pDevice;
    std::atomic<bool> bStop         { false };                      // the current pass is the last
    std::atomic<bool> bQuit         { false };                      // set by the destructor only
    bool        bServing            = false;                        // a thread runs and will look at the streams (streams lock)
    bool        bHeld               = false;                        // no thread is started (streams lock)
    bool        bMixBufferPlayed    = false;                        // the back-end took the mix buffer at this start
    Thread::Mutex oStreamsLock;
    Array<SNDStream *, kMemDefault> aStreams;                       // no duplicates
    Array<SNDStream *, kMemDefault> aMixed;                         // the mixed ones, gathered by each mix
    SNDStream::AudioBuffer oMixBuffer;                              // stereo 16-bit at the mix frequency
    uint32_t    iMixedStreamCount   = 0;
    float       fMixClock           = 0.0f;                         // seconds
    float       fMixedUntil         = 0.0f;                         // mix clock time the mixed frames reach
    float       fLastMixStep        = 0.0f;
    float       fMixLag             = 0.0f;
};

}} // namespace Corvane::EngineCore
