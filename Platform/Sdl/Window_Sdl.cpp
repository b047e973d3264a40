/*
 * Wraps an SDL window in a Window object and keeps the two tied for their whole life. Create takes
 * a video subsystem reference, makes both halves and stores the object's address in the SDL
 * window's data, where FromNativeHandle finds it again. Destroy undoes this and gives the
 * reference back. The other methods pass straight to SDL through pNative, so nothing about size or
 * visibility is cached here.
 */
#include "Platform/Window.h"
#include "Platform/Sdl/GLPlatform_Sdl.h"
#include "Platform/VideoSubsystem.h"

#include <SDL.h>

#include <new>

namespace Corvane { namespace EngineCore {

namespace {
constexpr char kWindowDataName[] = "VelmoWindow";          // the Window object behind an SDL window
}

Window *Window::Create( const char *pTitle, int32_t x, int32_t y, uint16_t iWidth, uint16_t iHeight, uint32_t iFlags, int iPixelFormat )
{
    if (!VideoSubsystem::Acquire()) return nullptr;
    Uint32 iSdlFlags = (iFlags & kFlagHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (iFlags & kFlagBorderless) iSdlFlags |= SDL_WINDOW_BORDERLESS;
    if (iFlags & kFlagFullScreen) iSdlFlags |= SDL_WINDOW_FULLSCREEN;
    if (iFlags & kFlagResizable)  iSdlFlags |= SDL_WINDOW_RESIZABLE;
    if (iFlags & kFlagOpenGL)
    {
        // The surface's format is chosen when the window is made.
        if (!GLPlatform_Sdl::ApplyPixelFormat(iPixelFormat)) { VideoSubsystem::Release(); return nullptr; }
        iSdlFlags |= SDL_WINDOW_OPENGL;
    }
    Window *pWindow = new (std::nothrow) Window;
    // The object is allocated first, so when memory is short no SDL window gets made, and the
    // single failure branch below has only the object, possibly null, and the reference to give
    // back.
    SDL_Window *pNative = pWindow ? SDL_CreateWindow(pTitle ? pTitle : "", x, y, iWidth, iHeight, iSdlFlags) : nullptr;
    if (pNative == nullptr)
    {
        delete pWindow;
        VideoSubsystem::Release();
        return nullptr;
    }
    if (iFlags & kFlagOpenGL) GLPlatform_Sdl::PinLoadedDrivers();
    pWindow->pNative      = pNative;
    pWindow->iPixelFormat = (iFlags & kFlagOpenGL) ? iPixelFormat : 0;
    SDL_SetWindowData(pNative, kWindowDataName, pWindow);
    return pWindow;
}

void Window::Destroy( )
{
    // The SDL window goes while the video reference is still held, since the last Release stops
    // the subsystem. After "delete this" no member may be touched; Release is static.
    SDL_DestroyWindow(static_cast<SDL_Window *>(pNative));
    delete this;
    VideoSubsystem::Release();
}

void Window::Show( )
{
    SDL_ShowWindow(static_cast<SDL_Window *>(pNative));
}

void Window::Hide( )
{
    SDL_HideWindow(static_cast<SDL_Window *>(pNative));
}

void Window::Raise( )
{
    SDL_Window *p = static_cast<SDL_Window *>(pNative);
    SDL_RaiseWindow(p);
    SDL_SetWindowInputFocus(p);
}

bool Window::SetFullScreen( bool b )
{
    return SDL_SetWindowFullscreen(static_cast<SDL_Window *>(pNative), b ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

bool Window::IsFullScreen( ) const
{
    // SDL's desktop full-screen mode contains this bit too, so both kinds answer true.
    return (SDL_GetWindowFlags(static_cast<SDL_Window *>(pNative)) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::IsShown( ) const
{
    return (SDL_GetWindowFlags(static_cast<SDL_Window *>(pNative)) & SDL_WINDOW_SHOWN) != 0;
}

uint16_t Window::GetWidth( ) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window *>(pNative), &w, &h);
    return uint16_t(w);
}

uint16_t Window::GetHeight( ) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window *>(pNative), &w, &h);
    return uint16_t(h);
}

Window *Window::FromNativeHandle( void *pNative )
{
    return pNative ? static_cast<Window *>(SDL_GetWindowData(static_cast<SDL_Window *>(pNative), kWindowDataName)) : nullptr;
}

}} // namespace Corvane::EngineCore
