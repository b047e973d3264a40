#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

Renderer::Renderer( GFXDevice *pNewDevice ) : pDevice(pNewDevice)
{
    pShadowManager = Memory::New<RendererShadowManager>();
    if (pShadowManager) pShadowManager->SetRenderer(this);
    pHUDManager = Memory::New<RendererHUDManager>();
    if (pHUDManager) pHUDManager->SetRenderer(this);
    pOcclusionManager = Memory::New<RendererOcclusionManager>();
    if (pOcclusionManager) pOcclusionManager->SetRenderer(this);
}

Renderer::~Renderer( )
{
    Memory::Delete(pOcclusionManager);
    Memory::Delete(pHUDManager);
    Memory::Delete(pShadowManager);
}

bool Renderer::Draw( Scene *pNewScene, bool )
{
    pScene = pNewScene;
    // The HUD trees queued for this frame are consumed by it.
    if (pHUDManager) pHUDManager->Reset();
    return true;
}

bool Renderer::DrawStereo( Scene *pNewScene, float, float, uint8_t iMode, bool bClear )
{
    iStereoMode = iMode;
    const bool bResult = Draw(pNewScene, bClear);
    iStereoMode = 0;
    return bResult;
}

bool Renderer::DrawOverlayMovie( MOVMovie * )
{
    return true;
}

bool Renderer::DrawOverlayMovieTexture( GFXTexture * )
{
    return true;
}

}} // namespace Corvane::EngineCore
