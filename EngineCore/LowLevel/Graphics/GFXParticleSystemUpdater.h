#pragma once
// The particle worker: runs particle steps off the main thread. The main thread pushes jobs into
// one list while the worker runs the other; the lists change roles under the lock when the worker
// has finished its list. A job pushed in one frame runs during that frame or the next; the
// instance collects the result on a later frame. The kernel owns exactly one.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXParticleSystemInstance;
class GFXParticleScene;

class GFXParticleSystemUpdater : public Thread
{
public:
    struct ParticleSystemInfo
    {
        GFXParticleSystemInstance *pInstance;
        const GFXParticleScene *pScene;                             // may be null
        float           fSeconds;
    };
    static constexpr uint32_t kReservedJobs = 256;

                GFXParticleSystemUpdater    ( );                    // the thread starts with the first job
               ~GFXParticleSystemUpdater    ( ) override;           // waits for the running list; unrun jobs count as finished
                GFXParticleSystemUpdater    ( const GFXParticleSystemUpdater & ) = delete;
    GFXParticleSystemUpdater &operator=     ( const GFXParticleSystemUpdater & ) = delete;

    // Main thread
    bool        PushParticleSystem          ( GFXParticleSystemInstance *p, float fSeconds, const GFXParticleScene *pScene );  // false: not queued
    void        Flush                       ( );                    // until both lists are empty (at once when not running)
    uint32_t    GetQueuedJobCount           ( );                    // both lists

    uint32_t    Run                         ( ) override;

private:
    std::atomic<bool> bStopRequested        { false };
    Thread::Mutex oLock;                                            // guards the lists' contents and the two indexes
    Array<ParticleSystemInfo, kMemParticleUpdater> aJobs[2];
    uint32_t    iRunIndex                   = 0;
    uint32_t    iFillIndex                  = 1;
};

}} // namespace Corvane::EngineCore
