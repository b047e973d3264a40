#pragma once
// The movie worker: while movies are registered it moves every playing movie's clock on by the
// real time elapsed, decodes its sound and paces and converts its frames. It ends by itself on the
// first pass that finds its list empty; the next registration through the player starts it again.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class MOVMovie;

class MOVPlayerThread : public Thread
{
public:
                MOVPlayerThread ( );                                // "MOVPlayerThread", room for 32 movies
               ~MOVPlayerThread ( ) override;                       // stops the thread and waits for it

    // The list, under its lock
    void        RegisterMovie   ( MOVMovie *p );                    // once; the thread is not started here
    void        UnregisterMovie ( MOVMovie *p );
    uint32_t    GetMovieCount   ( );
    void        StartIfIdle     ( );                                // a new thread when none runs or the last one is leaving

    // The thread
    uint32_t    Run             ( ) override;
    bool        RunOneFrame     ( float fElapsed );                 // one pass over the list; false ends the thread

private:
    Thread::Mutex       oListLock;
    Array<MOVMovie *, 0> aMovies;
    bool                bEnding = false;                            // the last pass ended the thread; list lock
    std::atomic<bool>   bStop   { false };
};

}} // namespace Corvane::EngineCore
