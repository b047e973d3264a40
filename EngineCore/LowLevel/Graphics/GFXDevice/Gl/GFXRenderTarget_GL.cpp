/*
 * Takes an OpenGL render target apart in a fixed order: the GL context goes first, then the window
 * it drew to if the target has no parent window, and full-screen mode is left last.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "Platform/GLPlatform.h"

namespace Corvane { namespace EngineCore {

void GFXRenderTarget::Destroy_GL( )
{
    if (pDeviceContext != nullptr)
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (pDeviceContext->pGLContext != nullptr && gl.wglDeleteContext) gl.wglDeleteContext(pDeviceContext->pGLContext);
        // Cleared before DeleteDeviceContext, which therefore finds neither handle to act on.
        pDeviceContext->pGLContext  = nullptr;
        pDeviceContext->pGLDrawable = nullptr;
        DeleteDeviceContext();
    }
    // A parent window belongs to its maker; an own window goes with the target.
    GLPlatform *pPlatform = GLPlatform::GetInstance();
    if (pWindow != nullptr && pParentWindow == nullptr) pPlatform->DestroyWindow(pWindow);
    pWindow = nullptr;
    if (bFullScreen) pPlatform->LeaveFullScreen(pParentWindow);
}

}} // namespace Corvane::EngineCore
