/*
 * Passes movies to the worker thread's list and gets movie resources from the factory, either by
 * pack name or as a temporary one loaded from a path.
 */
#include "EngineCore/LowLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

namespace Corvane { namespace EngineCore {

void MOVPlayer::RegisterMovie( MOVMovie *p )
{
    if (p == nullptr) return;
    // Listed before the start, because a worker that finds the list empty ends itself.
    oThread.RegisterMovie(p);
    oThread.StartIfIdle();
}

void MOVPlayer::UnregisterMovie( MOVMovie *p )
{
    oThread.UnregisterMovie(p);
}

MOVMovie *MOVPlayer::OpenMovie( const String &sName )
{
    Kernel *k = Kernel::GetInstance();
    if (k->pResourceFactory == nullptr) return nullptr;
    return static_cast<MOVMovie *>(k->pResourceFactory->GetResource(Resource::kTypeMovie, k->GetPackName() + sName));
}

MOVMovie *MOVPlayer::OpenExternalMovie( const String &sPath )
{
    Kernel *k = Kernel::GetInstance();
    if (k->pResourceFactory == nullptr) return nullptr;
    MOVMovie *p = static_cast<MOVMovie *>(k->pResourceFactory->CreateTemporaryResource(Resource::kTypeMovie));
    if (p != nullptr && !p->LoadExternal(sPath))
    {
        // Gives back the temporary resource after a failed load, so the caller has nothing to
        // release.
        p->Release();
        p = nullptr;
    }
    return p;
}

}} // namespace Corvane::EngineCore
