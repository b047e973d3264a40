#include "Platform/Sdl/GLPlatform_Sdl.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"

#include <SDL.h>

#include <dlfcn.h>
#include <link.h>
#include <cstring>
#include <initializer_list>

namespace Corvane { namespace EngineCore {

GLPlatform *GLPlatform::pInstalled = nullptr;

GLPlatform *GLPlatform::GetInstance( )
{
    static GLPlatform_Sdl oSdl;
    return pInstalled ? pInstalled : &oSdl;
}

void GLPlatform::Install( GLPlatform *p )
{
    pInstalled = p;
}

namespace {

Window *AsWindow( void *p ) { return static_cast<Window *>(p); }

// SDL unloads the GL libraries when video stops, but the entry-point table keeps their functions
// for the life of the process: they stay loaded.
void PinGLLibraries( )
{
    static bool bPinned = false;
    if (bPinned) return;
    bPinned = true;
    for (const char *p : { "libGL.so.1", "libOpenGL.so.0", "libEGL.so.1" })
        dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

// The driver that a display or context loaded ("<dir>/dri/<name>_dri.so"): the entry points
// resolved through it must outlive the display that loaded it, and blocks it keeps in its own
// globals must not turn into leaks when its display closes.
int PinDriver( dl_phdr_info *pInfo, size_t, void * )
{
    const char *pName = pInfo->dlpi_name;
    const size_t n = pName ? std::strlen(pName) : 0;
    if (n > 7 && std::strstr(pName, "/dri/") != nullptr && std::strcmp(pName + n - 7, "_dri.so") == 0)
        dlopen(pName, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The value of an attribute in a zero-terminated (attribute, value) list; iDefault when absent
int32_t Attribute( const int32_t *p, int32_t eName, int32_t iDefault )
{
    for (; p != nullptr && p[0] != 0; p += 2)
        if (p[0] == eName) return p[1];
    return iDefault;
}

// SDL's headless driver, chosen by SDL_VIDEODRIVER=offscreen
bool IsOffscreenDriver( )
{
    const char *p = SDL_GetCurrentVideoDriver();
    return p != nullptr && SDL_strcmp(p, "offscreen") == 0;
}

} // namespace

void GLPlatform_Sdl::PinLoadedDrivers( )
{
    dl_iterate_phdr(PinDriver, nullptr);
}

bool GLPlatform_Sdl::ApplyPixelFormat( int iFormat )
{
    if (iFormat < kFormatStandard || iFormat > kFormatCount) return false;
    PinGLLibraries();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    const int iSamples = iFormat == kFormatSamples4 ? 4 : iFormat == kFormatSamples2 ? 2 : 0;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, iSamples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, iSamples);
    return true;
}

void *GLPlatform_Sdl::CreateWindow( uint16_t iWidth, uint16_t iHeight, bool bFullScreen, int iPixelFormat )
{
    uint32_t iFlags = Window::kFlagOpenGL | Window::kFlagBorderless | Window::kFlagHidden;
    if (bFullScreen) iFlags |= Window::kFlagFullScreen;
    return Window::Create("", 0, 0, iWidth, iHeight, iFlags, iPixelFormat);
}

void GLPlatform_Sdl::DestroyWindow( void *pWindow )
{
    if (pWindow != nullptr) AsWindow(pWindow)->Destroy();
}

void GLPlatform_Sdl::ShowWindow( void *pWindow, bool bShow )
{
    if (pWindow == nullptr) return;
    if (bShow) { AsWindow(pWindow)->Show(); AsWindow(pWindow)->Raise(); }
    else       AsWindow(pWindow)->Hide();
}

void GLPlatform_Sdl::LeaveFullScreen( void *pWindow )
{
    if (pWindow != nullptr) AsWindow(pWindow)->SetFullScreen(false);
    if (VideoSubsystem::IsUp()) SDL_ShowCursor(SDL_ENABLE);
}

int GLPlatform_Sdl::GetPixelFormat( void *pWindow )
{
    return pWindow ? AsWindow(pWindow)->GetPixelFormat() : 0;
}

void *GLPlatform_Sdl::CreateContext( void *pWindow )
{
    if (pWindow == nullptr || AsWindow(pWindow)->GetPixelFormat() == 0) return nullptr;
    // SDL makes a new context current; the window system's call leaves the current one alone.
    SDL_Window   *pPreviousWindow  = SDL_GL_GetCurrentWindow();
    SDL_GLContext pPreviousContext = SDL_GL_GetCurrentContext();
    ApplyPixelFormat(AsWindow(pWindow)->GetPixelFormat());
    SDL_GLContext pContext = SDL_GL_CreateContext(static_cast<SDL_Window *>(AsWindow(pWindow)->GetNativeHandle()));
    if (pContext != nullptr)
    {
        PinLoadedDrivers();
        SDL_GL_MakeCurrent(pPreviousContext ? pPreviousWindow : nullptr, pPreviousContext);
    }
    return pContext;
}

bool GLPlatform_Sdl::DeleteContext( void *pContext )
{
    if (pContext == nullptr) return false;
    SDL_GL_DeleteContext(pContext);
    return true;
}

bool GLPlatform_Sdl::MakeCurrent( void *pWindow, void *pContext )
{
    if (!VideoSubsystem::IsUp()) return pContext == nullptr;
    if (pContext == nullptr) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (pWindow == nullptr) return false;
    return SDL_GL_MakeCurrent(static_cast<SDL_Window *>(AsWindow(pWindow)->GetNativeHandle()), pContext) == 0;
}

void *GLPlatform_Sdl::GetCurrentContext( )
{
    return VideoSubsystem::IsUp() ? SDL_GL_GetCurrentContext() : nullptr;
}

void *GLPlatform_Sdl::GetCurrentWindow( )
{
    return VideoSubsystem::IsUp() ? Window::FromNativeHandle(SDL_GL_GetCurrentWindow()) : nullptr;
}

void *GLPlatform_Sdl::GetProcAddress( const char *pName )
{
    return VideoSubsystem::IsUp() && pName != nullptr ? SDL_GL_GetProcAddress(pName) : nullptr;
}

bool GLPlatform_Sdl::SwapBuffers( void *pWindow )
{
    if (pWindow == nullptr) return false;
    SDL_GL_SwapWindow(static_cast<SDL_Window *>(AsWindow(pWindow)->GetNativeHandle()));
    // The offscreen driver draws into pbuffers, whose swap does nothing: a real swap hands the frame
    // over, so the frame is finished here. Without it the software renderer keeps the blocks of
    // every frame queued, and memory grows frame after frame.
    if (IsOffscreenDriver())
    {
        // The GL libraries stay loaded for the life of the process (PinGLLibraries): the entry holds.
        static void (*pFinish)( ) = nullptr;
        if (pFinish == nullptr) pFinish = reinterpret_cast<void (*)( )>(SDL_GL_GetProcAddress("glFinish"));
        if (pFinish != nullptr) pFinish();
    }
    return true;
}

bool GLPlatform_Sdl::SetSwapInterval( int iInterval )
{
    // Some window systems refuse (Xvfb answers -1): the frame still goes out.
    SDL_GL_SetSwapInterval(iInterval);
    return true;
}

int GLPlatform_Sdl::ChoosePixelFormat( const int32_t *pAttributes )
{
    if (Attribute(pAttributes, kWGL_COLOR_BITS_ARB, 24) > 24 || Attribute(pAttributes, kWGL_ALPHA_BITS_ARB, 8) > 8 ||
        Attribute(pAttributes, kWGL_DEPTH_BITS_ARB, 24) > 24 || Attribute(pAttributes, kWGL_STENCIL_BITS_ARB, 8) > 8)
        return 0;
    const int32_t iSamples = Attribute(pAttributes, kWGL_SAMPLE_BUFFERS_ARB, 0) ? Attribute(pAttributes, kWGL_SAMPLES_ARB, 0) : 0;
    if (iSamples == 0 || iSamples == 1) return kFormatStandard;
    const int iFormat = iSamples == 2 ? kFormatSamples2 : iSamples == 4 ? kFormatSamples4 : 0;
    if (iFormat == 0) return 0;

    // A multisample format exists when a window and a context can be made with it.
    Window *pProbe = Window::Create("", 0, 0, 1, 1, Window::kFlagOpenGL | Window::kFlagBorderless | Window::kFlagHidden, iFormat);
    if (pProbe == nullptr) return 0;
    void *pContext = CreateContext(pProbe);
    int iResult = 0;
    if (pContext != nullptr)
    {
        SDL_GL_DeleteContext(pContext);
        iResult = iFormat;
    }
    pProbe->Destroy();
    return iResult;
}

bool GLPlatform_Sdl::SetPixelFormat( void *pWindow, int iFormat )
{
    return pWindow != nullptr && iFormat > 0 && AsWindow(pWindow)->GetPixelFormat() == iFormat;
}

const char *GLPlatform_Sdl::GetExtensionsString( )
{
    return "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_EXT_swap_control";
}

}} // namespace Corvane::EngineCore
