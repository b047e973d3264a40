#pragma once
// A GL platform for unit tests: windows and contexts are numbered tokens, every call is recorded by
// name, and the answers are scripted. Procedure look-ups answer the recording GL's entries (a core
// name that of its ARB or EXT entry), so an installed GLRecorder answers the strings and limits the
// code under test reads.
//
//   GLRecorder gl;  gl.oStrings[GL_VENDOR] = "NVIDIA"; gl.oStrings[GL_VERSION] = "2.1";
//   gl.Install();                                   // the recorder must be the active one
//   FakeGLPlatform p;                               // installs itself, uninstalls when destroyed
//   p.aAcceptedSamples = { 2 };                     // multisample formats that exist
//   EXPECT_TRUE(DetectHardwareOpenGL_GL(false));
//   EXPECT_EQ(p.iLiveWindows, 0);
//
// Formats: 1 the standard one, 2 and 3 with 2 and 4 samples (as the window system's).

#include "Platform/GLPlatform.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class FakeGLPlatform : public Corvane::EngineCore::GLPlatform
{
public:
                FakeGLPlatform          ( );
               ~FakeGLPlatform          ( ) override;

    void       *CreateWindow            ( uint16_t iWidth, uint16_t iHeight, bool bFullScreen, int iPixelFormat ) override;
    void        DestroyWindow           ( void *pWindow ) override;
    void        ShowWindow              ( void *pWindow, bool bShow ) override;
    void        LeaveFullScreen         ( void *pWindow ) override;
    int         GetPixelFormat          ( void *pWindow ) override;
    void       *CreateContext           ( void *pWindow ) override;
    bool        DeleteContext           ( void *pContext ) override;
    bool        MakeCurrent             ( void *pWindow, void *pContext ) override;
    void       *GetCurrentContext       ( ) override            { return pCurrentContext; }
    void       *GetCurrentWindow        ( ) override            { return pCurrentWindow; }
    void       *GetProcAddress          ( const char *pName ) override;
    bool        SwapBuffers             ( void *pWindow ) override;
    bool        SetSwapInterval         ( int iInterval ) override;
    int         ChoosePixelFormat       ( const int32_t *pAttributes ) override;
    bool        SetPixelFormat          ( void *pWindow, int iFormat ) override;
    const char *GetExtensionsString     ( ) override            { return sExtensions.c_str(); }

    // Script
    std::set<int>       aAcceptedSamples    = { 2, 4 };
    bool                bFailWindow         = false;
    bool                bFailContext        = false;
    bool                bFailMakeCurrent    = false;
    std::string         sExtensions         = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_EXT_swap_control";
    int                 iParentFormat       = 1;        // format of windows the test makes as parents (MakeParent)

    // Record
    std::vector<std::string> aCalls;                    // "CreateWindow(320x240, full screen 0, format 1)" ...
    int                 iLiveWindows        = 0;
    int                 iLiveContexts       = 0;
    void               *pCurrentWindow      = nullptr;
    void               *pCurrentContext     = nullptr;
    std::set<void *>    aShownWindows;

    // A window made by someone else (the player's), not counted as live
    void       *MakeParent              ( );

private:
    uintptr_t           iNextToken          = 0x100;
    std::vector<std::pair<void *, int>> aFormats;       // window and its format
};
