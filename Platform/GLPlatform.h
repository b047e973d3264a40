#pragma once
// The window system's OpenGL services: windows that carry a GL surface, compatibility-profile
// contexts (RGBA 8/8/8/8, depth 24, stencil 8, double buffer), making them current, procedure
// look-up, swaps, the swap interval, pixel formats with and without multisampling, and the names
// of the window-system extensions it offers. The OpenGL back-end reaches it through the
// window-system slots of its entry-point table; the detection probes call it directly.
//
// Handles are opaque: a window handle is a platform window (Platform/Window.h in the window
// system's implementation), and it is also the drawable that contexts are made current on. A pixel
// format is a small positive number; the window system fixes it when the window is created, so a
// window is created with its format and SetPixelFormat only confirms it. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

// Attribute names of the pixel-format lists (the window-system extension's values)
enum GLPixelFormatAttribute : int32_t
{
    kWGL_DRAW_TO_WINDOW_ARB     = 0x2001,
    kWGL_ACCELERATION_ARB       = 0x2003,
    kWGL_SUPPORT_OPENGL_ARB     = 0x2010,
    kWGL_DOUBLE_BUFFER_ARB      = 0x2011,
    kWGL_PIXEL_TYPE_ARB         = 0x2013,
    kWGL_COLOR_BITS_ARB         = 0x2014,
    kWGL_ALPHA_BITS_ARB         = 0x201B,
    kWGL_DEPTH_BITS_ARB         = 0x2022,
    kWGL_STENCIL_BITS_ARB       = 0x2023,
    kWGL_FULL_ACCELERATION_ARB  = 0x2027,
    kWGL_TYPE_RGBA_ARB          = 0x202B,
    kWGL_SAMPLE_BUFFERS_ARB     = 0x2041,
    kWGL_SAMPLES_ARB            = 0x2042,
};

class GLPlatform
{
public:
    virtual            ~GLPlatform              ( )                 { }

    // Windows of the OpenGL back-end: borderless at (0, 0), hidden until shown; full screen at
    // their own size when asked. Null when the window cannot be made.
    virtual void       *CreateWindow            ( uint16_t iWidth, uint16_t iHeight, bool bFullScreen, int iPixelFormat ) = 0;
    virtual void        DestroyWindow           ( void *pWindow ) = 0;
    virtual void        ShowWindow              ( void *pWindow, bool bShow ) = 0;     // shown: raised and focused too
    virtual void        LeaveFullScreen         ( void *pWindow ) = 0;                 // window may be null; shows the cursor
    virtual int         GetPixelFormat          ( void *pWindow ) = 0;                 // 0 for a window without GL surface

    // Contexts
    virtual void       *CreateContext           ( void *pWindow ) = 0;                 // the previous current context stays current
    virtual bool        DeleteContext           ( void *pContext ) = 0;
    virtual bool        MakeCurrent             ( void *pWindow, void *pContext ) = 0; // null context: none current
    virtual void       *GetCurrentContext       ( ) = 0;
    virtual void       *GetCurrentWindow        ( ) = 0;
    virtual void       *GetProcAddress          ( const char *pName ) = 0;             // non-null for most names: test the extensions
    virtual bool        SwapBuffers             ( void *pWindow ) = 0;
    virtual bool        SetSwapInterval         ( int iInterval ) = 0;                 // true also where the system ignores it

    // Pixel formats: zero-terminated (attribute, value) lists; 0 when none fits
    virtual int         ChoosePixelFormat       ( const int32_t *pAttributes ) = 0;
    virtual bool        SetPixelFormat          ( void *pWindow, int iFormat ) = 0;   // true when the window has that format
    virtual const char *GetExtensionsString     ( ) = 0;                              // window-system extension names

    // The services in use
    static GLPlatform  *GetInstance             ( );                // the window system's unless one is installed
    static void         Install                 ( GLPlatform *p );  // not owned; null restores the window system's

private:
    static GLPlatform  *pInstalled;
};

}} // namespace Corvane::EngineCore
