#pragma once
// A top-level window of the window system: the player's window and the graphics device's own
// windows. A window made with kFlagOpenGL carries a GL surface of the pixel format it was made with
// (GLPlatform); such a window is what the graphics device takes as a parent window. While any window
// exists the video subsystem is held. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Window
{
public:
    enum Flags : uint32_t
    {
        kFlagOpenGL         = 0x01,                         // GL surface of the given pixel format
        kFlagBorderless     = 0x02,
        kFlagHidden         = 0x04,                         // shown otherwise
        kFlagFullScreen     = 0x08,                         // full screen at the window's size
        kFlagResizable      = 0x10,
    };

    // Lifetime: null when the window system or the window cannot be made
    static Window      *Create                  ( const char *pTitle, int32_t x, int32_t y, uint16_t iWidth, uint16_t iHeight,
                                                  uint32_t iFlags, int iPixelFormat );
    void                Destroy                 ( );                // and frees this object

    // State
    void                Show                    ( );
    void                Hide                    ( );
    void                Raise                   ( );                // above the others and focused
    bool                SetFullScreen           ( bool b );
    bool                IsFullScreen            ( ) const;
    bool                IsShown                 ( ) const;
    uint16_t            GetWidth                ( ) const;
    uint16_t            GetHeight               ( ) const;
    int                 GetPixelFormat          ( ) const           { return iPixelFormat; }    // 0 without GL surface

    // The window system's own window (SDL_Window)
    void               *GetNativeHandle         ( ) const           { return pNative; }
    static Window      *FromNativeHandle        ( void *pNative );  // null for a window not made here

private:
                        Window                  ( ) = default;
                       ~Window                  ( ) = default;
    void               *pNative                 = nullptr;
    int                 iPixelFormat            = 0;
};

}} // namespace Corvane::EngineCore
