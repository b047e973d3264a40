#pragma once
// Shared by the editing overlay benchmarks: an authoring kernel whose null device is initialised, a
// renderer on it with its edition manager, and optionally a temporary scene showing the given display
// filter; all released again, with logging back on, when it goes.

#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdint>

struct RendererEditionBenchSetup
{
    RendererEditionBenchSetup( )
    {
        using namespace Corvane::EngineCore;
        Log::Enable(false);
        k.Init(Kernel::kModeAuthoring);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        m = pRenderer->GetEditionManager();
    }
    ~RendererEditionBenchSetup( )
    {
        using namespace Corvane::EngineCore;
        if (s) s->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    // The temporary scene s, showing only the kinds of the display filter mask
    void NewScene( uint32_t iFilterMask )
    {
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        s->GetEditionManager()->SetDisplayFilterMask(iFilterMask);
    }

    Corvane::EngineCore::Kernel                 &k = *Corvane::EngineCore::Kernel::GetInstance();
    Corvane::EngineCore::Renderer               *pRenderer = nullptr;
    Corvane::EngineCore::RendererEditionManager *m = nullptr;
    Corvane::EngineCore::Scene                  *s = nullptr;
};
