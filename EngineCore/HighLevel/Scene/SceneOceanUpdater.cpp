#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"

#include "EngineCore/HighLevel/Scene/Scene.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {
void SleepMilliseconds( int n )
{
    if (n <= 0) std::this_thread::yield();
    else        std::this_thread::sleep_for(std::chrono::milliseconds(n));
}
} // namespace

SceneOceanUpdater::SceneOceanUpdater( )
{
    SetName("SceneOceanUpdaterThread");
    SetPriority(-0.3f);                                             // stored: raising it needs privileges here
    SetProcessor(3);                                                // stored: the machine may have fewer cores
    oQueue.Create(kQueueCapacity);                                  // a failure leaves every push refused as full
}

SceneOceanUpdater::~SceneOceanUpdater( )
{
    bStop.store(1, std::memory_order_release);
    while (IsRunning()) SleepMilliseconds(1);
    oQueue.Destroy();
}

bool SceneOceanUpdater::PushScene( Scene *pScene, const Vector3 &vCameraPosition )
{
    if (pScene == nullptr) return false;
    if (!IsRunning() && !CreateThread()) return false;
    oMutex.Lock();
    bool bOk = !oQueue.IsFull();
    if (bOk)
    {
        // The flag is set before the request becomes visible to the worker, which clears it.
        pScene->SetOceanUpdatePending();
        oQueue.PushBack(SceneInfo{ pScene, vCameraPosition });
    }
    oMutex.Unlock();
    return bOk;
}

void SceneOceanUpdater::Flush( )
{
    while (IsRunning() && GetQueuedCount() != 0) SleepMilliseconds(1);
}

uint32_t SceneOceanUpdater::GetQueuedCount( )
{
    oMutex.Lock();
    const uint32_t n = oQueue.GetCount();
    oMutex.Unlock();
    return n;
}

uint32_t SceneOceanUpdater::Run( )
{
    while (bStop.load(std::memory_order_acquire) == 0)
    {
        // The head is read under the lock: the main thread moves the ring while it appends.
        oMutex.Lock();
        const SceneInfo *p = oQueue.GetFirst();
        SceneInfo oInfo = p ? *p : SceneInfo{ nullptr, Vector3(0.0f) };
        oMutex.Unlock();
        if (oInfo.pScene == nullptr) { SleepMilliseconds(1); continue; }

        oInfo.pScene->UpdateOceanPrimaryData(oInfo.vCameraPosition);
        oMutex.Lock();
        oQueue.PopFirst();
        oMutex.Unlock();
        SleepMilliseconds(0);
    }
    return 0;
}

}} // namespace Corvane::EngineCore
