#pragma once
// The movie worker: advances every registered movie in the background while movies are registered.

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

    void        RegisterMovie   ( MOVMovie *p );                    // under the list lock, once
    void        UnregisterMovie ( MOVMovie *p );
    uint32_t    GetMovieCount   ( );

    uint32_t    Run             ( ) override;
    bool        RunOneFrame     ( float fElapsed );                 // false ends the thread

private:
    Thread::Mutex       oListLock;
    Array<MOVMovie *, 0> aMovies;
    std::atomic<bool>   bStop   { false };
};

}} // namespace Corvane::EngineCore
