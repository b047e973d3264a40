#pragma once
// The ocean worker shared by every scene: one thread that runs the queued wave passes in order.
// A request stays in the queue until its pass has ended, so a full queue counts the running pass.

#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Queue.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <atomic>

namespace Corvane { namespace EngineCore {

class Scene;

class SceneOceanUpdater : public Thread
{
public:
    struct SceneInfo
    {
        Scene      *pScene;
        Vector3     vCameraPosition;
    };
    static constexpr uint32_t kQueueCapacity = 4;

                SceneOceanUpdater   ( );
    virtual    ~SceneOceanUpdater   ( );
                SceneOceanUpdater   ( const SceneOceanUpdater & )   = delete;
    SceneOceanUpdater &operator=    ( const SceneOceanUpdater & )   = delete;

    uint32_t    Run                 ( ) override;

    bool        PushScene           ( Scene *pScene, const Vector3 &vCameraPosition );   // false: thread not started or queue full
    void        Flush               ( );                            // waits until the queue is empty (while the thread runs)
    uint32_t    GetQueuedCount      ( );                            // waiting and running requests

private:
    Thread::Mutex oMutex;
    Queue<SceneInfo, kMemOceanUpdater> oQueue;
    std::atomic<uint8_t> bStop      { 0 };
};

}} // namespace Corvane::EngineCore
