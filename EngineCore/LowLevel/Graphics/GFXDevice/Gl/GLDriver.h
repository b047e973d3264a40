#pragma once
// The OpenGL back-end's process-wide bring-up functions: the entry-point loaders, the detection
// context and the probes that use it, and the capability query with its extension tests. The
// window-system calls go to the GL platform layer (Platform/GLPlatform.h). Main thread only.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// A hidden 32 x 32 window with a context of its own, current while it exists
struct GLDetectionContext
{
    void       *pWindow     = nullptr;                      // also the drawable
    void       *pContext    = nullptr;
};

// Loaders: each clears its groups first; both always return true. The system library fills from the
// driver; the software renderer (the same driver here) gets the core entries and 31 extensions.
bool    LoadOpenGLCoreFunctions         ( bool bSystemLibrary );
bool    LoadOpenGLExtensionFunctions    ( bool bSystemLibrary );
bool    IsSoftwareOpenGL                ( );                // what the last core fill was for

// Detection context and the probes
bool    CreateDetectionContext          ( GLDetectionContext &o );
void    DestroyDetectionContext         ( GLDetectionContext &o );  // undoes whatever exists
bool    DetectHardwareOpenGL_GL         ( bool bRequireKnownVendor );
int     ChooseMultisamplePixelFormat    ( uint8_t iTaps );          // 0 for none

// The program back-end of driver 1 (ARB vertex and fragment programs through the table)
const GFXDevice::ProgramBackEnd *GetOpenGLProgramBackEnd( );

// The standard pixel format: RGBA 8/8/8/8, depth 24, stencil 8, double buffer (zero-terminated)
extern const int32_t kStandardPixelFormat[];

// Capability query (the window's context current, the table filled) and its extension tests:
// names match whole space-separated names of the extension strings
bool    QueryCapsGL                     ( GFXDevice::Caps &oCaps, void *pDrawable, bool bReducedFeatures );
bool    HasGLExtension                  ( const char *pName );
bool    HasWGLExtension                 ( void *pDrawable, const char *pName );
bool    ContainsExtensionName           ( const char *pList, const char *pName );

// Puts the OpenGL resource operations (buffers, textures, render buffers, off-screen objects) in
// the back-end's table; Init_GL does it, tests on the recording table too
void    InstallGLResourceVariants       ( GFXDevice::Variants &v );
// The occlusion-query family of the table (InstallGLResourceVariants puts it in too)
void    InstallGLQueryVariants          ( GFXDevice::Variants &v );

}} // namespace Corvane::EngineCore
