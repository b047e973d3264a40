/*
 * Answers two questions about the system's OpenGL through a throwaway 32 by 32 window: whether its
 * renderer is acceptable, and which pixel format gives multisampling. Each probe fills a
 * GLDetectionContext with CreateDetectionContext, queries the driver while that context is
 * current, and hands the struct to DestroyDetectionContext whether or not creation succeeded. The
 * struct carries the handles between these steps, so a creation that stops halfway still gets its
 * window and context freed.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Platform/GLPlatform.h"

#include <GL/gl.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {
constexpr int kLogRendering = 2;
}

bool CreateDetectionContext( GLDetectionContext &o )
{
    // Straight to the GL platform: the entry-point table may not be filled yet. The window system
    // fixes a window's pixel format when it makes the window, so the format comes first.
    GLPlatform *p = GLPlatform::GetInstance();
    o = GLDetectionContext();
    const int iFormat = p->ChoosePixelFormat(kStandardPixelFormat);
    // From here on a false return can leave a window, or a window and a context, in o; the caller
    // still owes a DestroyDetectionContext.
    if (iFormat <= 0) return false;
    o.pWindow = p->CreateWindow(32, 32, false, iFormat);
    if (o.pWindow == nullptr) return false;
    if (!p->SetPixelFormat(o.pWindow, iFormat)) return false;
    o.pContext = p->CreateContext(o.pWindow);
    if (o.pContext == nullptr) return false;
    return p->MakeCurrent(o.pWindow, o.pContext);
}

void DestroyDetectionContext( GLDetectionContext &o )
{
    GLPlatform *p = GLPlatform::GetInstance();
    if (o.pWindow != nullptr)
    {
        // Unbound first, so the context is not current when it is deleted; the window goes last
        // because the context was made from it.
        p->MakeCurrent(nullptr, nullptr);
        if (o.pContext != nullptr) p->DeleteContext(o.pContext);
        p->DestroyWindow(o.pWindow);
    }
    o = GLDetectionContext();
}

bool DetectHardwareOpenGL_GL( bool bRequireKnownVendor )
{
    GLDetectionContext o;
    bool bPass = false;
    if (CreateDetectionContext(o))
    {
        using PFN_GetString = const GLubyte *(GLAPIENTRY *)( GLenum );
        PFN_GetString pGetString = reinterpret_cast<PFN_GetString>(GLPlatform::GetInstance()->GetProcAddress("glGetString"));
        const char *pVendor  = pGetString ? reinterpret_cast<const char *>(pGetString(GL_VENDOR)) : nullptr;
        const char *pVersion = pGetString ? reinterpret_cast<const char *>(pGetString(GL_VERSION)) : nullptr;
        if (pVendor == nullptr)  pVendor  = "";
        if (pVersion == nullptr) pVersion = "";
        // No separate software renderer exists here, so only the system's own renderer and the
        // first version are refused.
        bPass = pVersion[0] != 0 && std::strstr(pVendor, "Microsoft") == nullptr && std::strncmp(pVersion, "1.0", 3) != 0;
        if (bPass && bRequireKnownVendor)
            bPass = std::strstr(pVendor, "ATI") || std::strstr(pVendor, "AMD") || std::strstr(pVendor, "NVIDIA");
    }
    DestroyDetectionContext(o);
    return bPass;
}

int ChooseMultisamplePixelFormat( uint8_t iTaps )
{
    // Other tap counts return 0 before any window is made.
    if (iTaps != 2 && iTaps != 4) return 0;
    GLDetectionContext o;
    int iFormat = 0;
    if (CreateDetectionContext(o))
    {
        GLPlatform *p = GLPlatform::GetInstance();
        if (ContainsExtensionName(p->GetExtensionsString(), "WGL_ARB_multisample"))
        {
            int32_t aAttributes[] = {
                kWGL_DRAW_TO_WINDOW_ARB, 1, kWGL_SUPPORT_OPENGL_ARB, 1, kWGL_ACCELERATION_ARB, kWGL_FULL_ACCELERATION_ARB,
                kWGL_COLOR_BITS_ARB, 24, kWGL_ALPHA_BITS_ARB, 8, kWGL_DEPTH_BITS_ARB, 24, kWGL_STENCIL_BITS_ARB, 8,
                kWGL_DOUBLE_BUFFER_ARB, 1, kWGL_SAMPLE_BUFFERS_ARB, 1, kWGL_SAMPLES_ARB, iTaps, 0
            };
            iFormat = p->ChoosePixelFormat(aAttributes);
            if (iFormat > 0) Log::MessageF(kLogRendering, "Using %dx MultiSampling", iTaps);
            else if (iTaps == 4)
            {
                // Index 19 is the value that follows kWGL_SAMPLES_ARB: nine pairs fill 0 to 17 and
                // the key sits at 18. A pair inserted ahead of it moves this index.
                aAttributes[19] = 2;
                iFormat = p->ChoosePixelFormat(aAttributes);
                if (iFormat > 0) Log::Message(kLogRendering, "Using 2x MultiSampling");
            }
        }
    }
    DestroyDetectionContext(o);
    return iFormat > 0 ? iFormat : 0;
}

}} // namespace Corvane::EngineCore
