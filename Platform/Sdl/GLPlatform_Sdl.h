#pragma once
// The OpenGL services through SDL2: with SDL's offscreen video driver the surfaces and contexts are
// EGL ones (headless), under X11 GLX or EGL ones. Pixel formats: 1 the standard one, 2 and 3 the
// standard one with 2 and 4 samples.

#include "Platform/GLPlatform.h"

namespace Corvane { namespace EngineCore {

class GLPlatform_Sdl : public GLPlatform
{
public:
    enum PixelFormat : int { kFormatStandard = 1, kFormatSamples2 = 2, kFormatSamples4 = 3, kFormatCount = 3 };

    void       *CreateWindow            ( uint16_t iWidth, uint16_t iHeight, bool bFullScreen, int iPixelFormat ) override;
    void        DestroyWindow           ( void *pWindow ) override;
    void        ShowWindow              ( void *pWindow, bool bShow ) override;
    void        LeaveFullScreen         ( void *pWindow ) override;
    int         GetPixelFormat          ( void *pWindow ) override;

    void       *CreateContext           ( void *pWindow ) override;
    bool        DeleteContext           ( void *pContext ) override;
    bool        MakeCurrent             ( void *pWindow, void *pContext ) override;
    void       *GetCurrentContext       ( ) override;
    void       *GetCurrentWindow        ( ) override;
    void       *GetProcAddress          ( const char *pName ) override;
    bool        SwapBuffers             ( void *pWindow ) override;
    bool        SetSwapInterval         ( int iInterval ) override;

    int         ChoosePixelFormat       ( const int32_t *pAttributes ) override;
    bool        SetPixelFormat          ( void *pWindow, int iFormat ) override;
    const char *GetExtensionsString     ( ) override;

    // The GL attributes of a format, set before a GL window is made; false for an unknown format
    static bool ApplyPixelFormat        ( int iFormat );
    static void PinLoadedDrivers        ( );                 // keeps the loaded GL drivers for the process's life
};

}} // namespace Corvane::EngineCore
