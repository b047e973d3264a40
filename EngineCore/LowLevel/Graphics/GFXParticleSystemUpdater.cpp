/*
 * Runs particle steps on a worker thread, with two job lists so that pushing never waits for a
 * step to finish. Jobs enter the fill list under the lock; the worker runs the other list without
 * it, then exchanges the two indexes under it. The first push starts the thread, and the
 * destructor stops it before settling the jobs that are left.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

void SleepMs( int n ) { std::this_thread::sleep_for(std::chrono::milliseconds(n)); }

} // namespace

GFXParticleSystemUpdater::GFXParticleSystemUpdater( )
{
    SetName("GFXParticleSystemUpdaterThread");
    SetPriority(-0.1f);
    SetProcessor(2);                                                // a hint only
    aJobs[0].Reserve(kReservedJobs);
    aJobs[1].Reserve(kReservedJobs);
}

GFXParticleSystemUpdater::~GFXParticleSystemUpdater( )
{
    // Run looks at the flag only between lists, so the wait below lasts until the current list is
    // done. The thread uses the lists and the lock, which must outlive it.
    bStopRequested.store(true, std::memory_order_release);
    while (IsRunning()) SleepMs(1);
    // Jobs that never ran: their instances must not wait for them forever.
    for (Array<ParticleSystemInfo, kMemParticleUpdater> &a : aJobs)
    {
        for (const ParticleSystemInfo &j : a) j.pInstance->MarkUpdateFinished();
        a.RemoveAll();
    }
}

bool GFXParticleSystemUpdater::PushParticleSystem( GFXParticleSystemInstance *p, float fSeconds, const GFXParticleScene *pScene )
{
    if (p == nullptr) return false;
    if (!IsRunning() && !CreateThread()) return false;
    oLock.Lock();
    // Run changes iFillIndex, so it has to be read under the same lock as the Add.
    const bool bAdded = aJobs[iFillIndex].Add(ParticleSystemInfo{ p, pScene, fSeconds }) != Array<ParticleSystemInfo, kMemParticleUpdater>::kInvalidIndex;
    oLock.Unlock();
    return bAdded;
}

uint32_t GFXParticleSystemUpdater::GetQueuedJobCount( )
{
    oLock.Lock();
    const uint32_t n = aJobs[0].GetCount() + aJobs[1].GetCount();
    oLock.Unlock();
    return n;
}

void GFXParticleSystemUpdater::Flush( )
{
    while (IsRunning() && GetQueuedJobCount() != 0) SleepMs(1);
}

uint32_t GFXParticleSystemUpdater::Run( )
{
    while (!bStopRequested.load(std::memory_order_acquire))
    {
        // The list being run is the worker's alone until the swap below.
        Array<ParticleSystemInfo, kMemParticleUpdater> &a = aJobs[iRunIndex];
        // An empty list is swapped as well: that is how a job pushed in the meantime reaches the
        // worker.
        if (a.IsEmpty()) SleepMs(1);
        else
        {
            for (uint32_t i = 0, n = a.GetCount(); i < n; ++i)
            {
                const ParticleSystemInfo j = a[i];
                j.pInstance->UpdateParticles(j.fSeconds, j.pScene);
                std::this_thread::yield();
            }
        }
        oLock.Lock();
        // Emptied before the swap, or the same jobs would run again later. Run 0 and fill 1 then
        // become run 1 and fill 0.
        a.RemoveAll(false);
        iRunIndex = iFillIndex;
        iFillIndex = 1 - iFillIndex;
        oLock.Unlock();
    }
    return 0;
}

}} // namespace Corvane::EngineCore
