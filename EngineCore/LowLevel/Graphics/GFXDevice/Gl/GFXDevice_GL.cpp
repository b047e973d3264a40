#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/GLPlatform.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";
}

GFXRenderTarget *GFXDevice::CreateWindowRenderTarget_GL( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                         bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                         void *pParentWindow, bool bForceSoftwareOpenGL )
{
    // Implementation: the software renderer is the same driver here, recorded as such.
    bool bSystemLibrary = false;
    int  iMultisampleFormat = 0;
    if (!bForceSoftwareOpenGL && DetectHardwareOpenGL(false))
    {
        bSystemLibrary = true;
        iMultisampleFormat = ChooseMultisamplePixelFormat(iMultisamplingTaps);
    }

    GFXRenderTarget *pTarget = NewWindowRenderTarget(x, y, iWidth, iHeight, bFullScreen, bVisible, pParentWindow, kDriverOpenGL);
    if (pTarget == nullptr) return nullptr;
    GFXDeviceContext *pContext = pTarget->GetDeviceContext();
    // Programs become ARB program objects, unless a back-end was put in place beforehand.
    if (GetProgramBackEnd() == nullptr) SetProgramBackEnd(kDriverOpenGL, GetOpenGLProgramBackEnd());

    // The window system fixes a window's pixel format when it makes the window: an own window is
    // made with the chosen one, a parent window keeps the one it was made with.
    GLPlatform *pPlatform = GLPlatform::GetInstance();
    int iFormat = 0;
    if (pParentWindow != nullptr)
    {
        pTarget->pWindow = pParentWindow;
        iFormat = pPlatform->GetPixelFormat(pParentWindow);
        if (iFormat != iMultisampleFormat) iMultisampleFormat = 0;
    }
    else
    {
        iFormat = iMultisampleFormat > 0 ? iMultisampleFormat : pPlatform->ChoosePixelFormat(kStandardPixelFormat);
        if (iFormat > 0) pTarget->pWindow = pPlatform->CreateWindow(iWidth, iHeight, bFullScreen, iFormat);
    }
    pContext->pGLDrawable = pTarget->pWindow;
    if (pContext->pGLDrawable == nullptr || iFormat <= 0) { pTarget->Release(); return nullptr; }

    LoadOpenGLCoreFunctions(bSystemLibrary);
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    if (!gl.SetPixelFormat(pContext->pGLDrawable, iFormat, kStandardPixelFormat)) { pTarget->Release(); return nullptr; }
    pContext->pGLContext = gl.wglCreateContext(pContext->pGLDrawable);
    if (pContext->pGLContext == nullptr)                                          { pTarget->Release(); return nullptr; }
    gl.wglMakeCurrent(pContext->pGLDrawable, pContext->pGLContext);
    LoadOpenGLExtensionFunctions(bSystemLibrary);

    if (!GFXDeviceContext::SetCurrent(pContext)) { pTarget->Release(); return nullptr; }

    pPlatform->ShowWindow(pTarget->pWindow, bVisible);
    if (iMultisampleFormat > 0)
    {
        bMultiSampling = true;
        if (gl.glEnable) gl.glEnable(GL_MULTISAMPLE_ARB);
    }
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "Created window render target : %dx%d", iWidth, iHeight);
    return pTarget;
}

bool GFXDevice::Init_GL( uint16_t, uint16_t, uint16_t, uint16_t, bool, bool, uint8_t, bool, void *, bool bPreferDirect3D9, bool )
{
    Log::Message(kLogRendering, kSeparator);
    Log::Message(kLogRendering, "Using OpenGL device driver");
    Log::Message(kLogRendering, kSeparator);

    InstallGLResourceVariants(oVariantsGL);
    GFXDeviceContext *pContext = pDefaultRenderTarget ? pDefaultRenderTarget->GetDeviceContext() : nullptr;
    const bool bCaps = QueryCapsGL(oCaps, pContext ? pContext->pGLDrawable : nullptr, bPreferDirect3D9);
    if (bCaps && pfnCapsHook != nullptr) pfnCapsHook(oCaps);
    if (!bCaps)
    {
        GFXDeviceContext::SetCurrent(nullptr);
        if (pDefaultRenderTarget != nullptr) { pDefaultRenderTarget->Release(); pDefaultRenderTarget = nullptr; }
        return false;
    }
    bVertexProgramsInUse   = oCaps.bVertexPrograms;
    bFragmentProgramsInUse = oCaps.bFragmentPrograms;

    pCurrentRenderTarget = pDefaultRenderTarget;
    if (pCurrentRenderTarget != nullptr) pCurrentRenderTarget->AddRef();

    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // Texel rows are tightly packed in every upload and read-back: with GL's default 4-byte row
    // alignment an RGB level whose row is not a whole number of words (a 2 x 2 mipmap, say) would
    // be read skewed and past its bytes.
    if (gl.glPixelStorei)
    {
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    const GLenum eQuality = oCaps.bHardwareRendering ? GL_NICEST : GL_FASTEST;
    if (gl.glHint)
        for (GLenum e : { GLenum(GL_PERSPECTIVE_CORRECTION_HINT), GLenum(GL_POINT_SMOOTH_HINT), GLenum(GL_LINE_SMOOTH_HINT),
                          GLenum(GL_POLYGON_SMOOTH_HINT), GLenum(GL_FOG_HINT) })
            gl.glHint(e, eQuality);
    if (gl.glFlush)  gl.glFlush();
    if (gl.glFinish) gl.glFinish();
    bInitialized = true;

    // The texture bound where a unit needs one, and the default material. A device without them
    // is not usable: undone whole, so that Init reports the failure.
    if (!CreateDummyTexture() || !CreateDummyMaterial())
    {
        Log::Warning(kLogRendering, "Could not create the dummy texture and material of the device");
        ReleaseBuiltInResources();
        Shutdown_GL();
        return false;
    }
    return true;
}

bool GFXDevice::Shutdown_GL( )
{
    // The interface back to its defaults, then no context current (the window system is told so
    // also when none was).
    GFXDeviceContext::SetCurrent(nullptr);
    if (pDefaultRenderTarget != nullptr) { pDefaultRenderTarget->Release(); pDefaultRenderTarget = nullptr; }
    if (pCurrentRenderTarget != nullptr) { pCurrentRenderTarget->Release(); pCurrentRenderTarget = nullptr; }
    bInitialized = false;
    Log::Message(kLogRendering, "Graphic device shut down...");
    return true;
}

}} // namespace Corvane::EngineCore
