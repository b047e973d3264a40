#include "EngineCore/Engine/ClientEngine.h"

#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

bool ClientEngine::RunOneFrame( )
{
    if (bStartPending)
    {
        if (iState != kStateIdle && iState != kStateLaunchPending) StopGame(true);
        StartPendingPack();
        return false;
    }
    if (bStopRequested || bGameEnded)
    {
        StopGame(false);
        return false;
    }
    if (pNetworkManager)
    {
        pNetworkManager->Update();
        if (pKernel && pKernel->pFileManager) pKernel->pFileManager->Update();
    }

    auto FailLoad = [this]
    {
        bStopRequested = true;
        if (pKernel) pKernel->SetWillShutdown();
        OnGameQuit(nullptr, this);
        return false;
    };

    if (iState == kStateDownloading && pCacheManager)
    {
        if (pCacheManager->GetFileStatus(sPendingPack, false) != 1.0f) return false;
        if (!LoadPack(sPendingPack)) return FailLoad();
        if (!sStartupDocument.IsEmpty())
        {
            Log::Message(113, sStartupDocument.GetBuffer());
            if (pClientEnvironment) pClientEnvironment->CreateFromString(sStartupDocument.GetBuffer());
            sStartupDocument = String();
        }
        iState = kStatePackRunning;
    }
    else if (iState == kStateLaunchPending && !sLaunchedPack.IsEmpty())
    {
        if (CacheManager::GetFileStatusCallback(sLaunchedPack, pCacheManager) != 1.0f) return false;
        if (pGame)
        {
            if (pGame->IsRunning() || pGame->IsPaused()) pGame->Stop();
            if (pClientEnvironment) pClientEnvironment->AttachGame(nullptr, String());
            pGame->Release();
            pGame = nullptr;
        }
        if (sLaunchedEnvironment == "LOCAL" || sLaunchedEnvironment == "none") sLaunchedEnvironment = String();
        if (!LoadPack(sLaunchedPack)) return FailLoad();
        if (!sLaunchedEnvironment.IsEmpty() && pClientEnvironment)
        {
            if (std::strncmp(sLaunchedEnvironment.GetSafeBuffer(), "<Env>", 5) == 0)
                pClientEnvironment->CreateFromString(sLaunchedEnvironment.GetBuffer());
        }
        iState = kStateEnvironmentLoading;
    }
    if (iState == kStateEnvironmentLoading)
    {
        if (!sLaunchedEnvironment.IsEmpty())
        {
            if (pClientEnvironment && pClientEnvironment->IsEmpty()) { sLaunchedEnvironment = String(); iState = kStateLaunchedRunning; }
            return true;
        }
        iState = kStateLaunchedRunning;
    }

    if (pGame == nullptr) return false;
    if (bStopRequested || bGameEnded) return false;
    if (pGame->IsRunning() || pGame->IsPaused()) pKernel->RunOneFrame();
    if (iState == kStateLaunchedRunning && !pGame->IsRunning() && !pGame->IsPaused()) bGameEnded = true;
    if (bStopRequested || bGameEnded) return false;
    if (pKernel->GetLastRenderingError()) ++iRenderFailures;
    if (iRenderFailures <= 3) return true;
    OnGameQuit(pGame, this);
    return false;
}

}} // namespace Corvane::ClientCore
