/*
 * Fills the shared entry-point table in two steps. The core loader looks up each core function by
 * name and points the window-system slots at small thunks that forward to the GL platform. The
 * extension loader then uses two of those fresh entries, glGetString and wglGetProcAddress, to
 * read what the current context offers, and takes an extension entry only if kSources and the
 * driver's strings allow it. The core loader must therefore run first, and a context must be
 * current before the extension loader runs.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "Platform/GLPlatform.h"

#include <cstdlib>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Written only by the core loader, so it is false until the first fill, and neither the extension
// loader nor a clear changes it.
bool bSoftwareFill = false;

// Fetched anew on each thunk call, so no thunk keeps a platform pointer of its own.
GLPlatform *Platform( ) { return GLPlatform::GetInstance(); }

// The window-system slots: thunks into the GL platform. A drawable is a platform window.
void *GLAPIENTRY Ws_wglCreateContext( void *pDrawable )         { return Platform()->CreateContext(pDrawable); }
int   GLAPIENTRY Ws_wglDeleteContext( void *pContext )          { return Platform()->DeleteContext(pContext); }
void *GLAPIENTRY Ws_wglGetCurrentContext( )                     { return Platform()->GetCurrentContext(); }
// The slot speaks of a device context, but what comes back is the platform window, matching what
// the other slots take as a drawable.
void *GLAPIENTRY Ws_wglGetCurrentDC( )                          { return Platform()->GetCurrentWindow(); }
void *GLAPIENTRY Ws_wglGetProcAddress( const char *pName )      { return Platform()->GetProcAddress(pName); }
int   GLAPIENTRY Ws_wglMakeCurrent( void *pDrawable, void *pContext ) { return Platform()->MakeCurrent(pDrawable, pContext); }
int   GLAPIENTRY Ws_SwapBuffers( void *pDrawable )              { return Platform()->SwapBuffers(pDrawable); }
// The drawable is ignored: the choice rests on the attribute list alone.
int   GLAPIENTRY Ws_ChoosePixelFormat( void *, const int32_t *pAttributes ) { return Platform()->ChoosePixelFormat(pAttributes); }
// The attribute list is ignored, since the format number already identifies the choice.
int   GLAPIENTRY Ws_SetPixelFormat( void *pDrawable, int iFormat, const int32_t * ) { return Platform()->SetPixelFormat(pDrawable, iFormat); }
const char *GLAPIENTRY Ws_wglGetExtensionsStringARB( void * )   { return Platform()->GetExtensionsString(); }
int   GLAPIENTRY Ws_wglSwapIntervalEXT( int iInterval )         { return Platform()->SetSwapInterval(iInterval); }
int   GLAPIENTRY Ws_wglChoosePixelFormatARB( void *, const int32_t *pIntAttributes, const float *, uint32_t iMaxFormats,
                                             int32_t *pFormats, uint32_t *pFormatCount )
{
    // Offers at most one format, however many the caller has room for. With iMaxFormats 0 or no
    // output array nothing is written and the count is 0, even if a format was found.
    const int iFormat = Platform()->ChoosePixelFormat(pIntAttributes);
    const bool bFound = iFormat > 0 && iMaxFormats > 0 && pFormats != nullptr;
    if (bFound) pFormats[0] = iFormat;
    if (pFormatCount != nullptr) *pFormatCount = bFound ? 1 : 0;
    // Success is reported even when nothing matched, so a caller has to look at the count, not at
    // the result.
    return 1;
}

// Where each extension entry comes from: the extensions that declare it (by whole name), else the
// core version from which the driver has it under its core name (same signature). In31: one of
// the software renderer's 31.
struct ExtensionSource
{
    // Must match the spelling in the extension list exactly, as it is compared with the name the
    // macro produces.
    const char *pName;
    const char *pExtension;
    // Set for the program-object calls, which the ARB vertex and fragment program extensions
    // share: either one is enough. Null elsewhere.
    const char *pOtherExtension;
    int         iCoreVersion;                               // 0: never core
    // Null in the rows whose iCoreVersion is 0; the look-up tests the version first and so never
    // passes that null on.
    const char *pCoreName;
    bool        bSoftware;
};

// Versions are major times ten plus minor, so 15 is OpenGL 1.5. The framebuffer rows have version
// 0: they are filled only if GL_EXT_framebuffer_object itself is advertised, whatever the version.
constexpr ExtensionSource kSources[] = {
    { "glActiveTextureARB",             "GL_ARB_multitexture", nullptr, 13, "glActiveTexture", true },
    { "glClientActiveTextureARB",       "GL_ARB_multitexture", nullptr, 13, "glClientActiveTexture", true },
    { "glBindBufferARB",                "GL_ARB_vertex_buffer_object", nullptr, 15, "glBindBuffer", true },
    { "glBufferDataARB",                "GL_ARB_vertex_buffer_object", nullptr, 15, "glBufferData", true },
    { "glBufferSubDataARB",             "GL_ARB_vertex_buffer_object", nullptr, 15, "glBufferSubData", true },
    { "glDeleteBuffersARB",             "GL_ARB_vertex_buffer_object", nullptr, 15, "glDeleteBuffers", true },
    { "glGenBuffersARB",                "GL_ARB_vertex_buffer_object", nullptr, 15, "glGenBuffers", true },
    { "glGetBufferSubDataARB",          "GL_ARB_vertex_buffer_object", nullptr, 15, "glGetBufferSubData", true },
    { "glIsBufferARB",                  "GL_ARB_vertex_buffer_object", nullptr, 15, "glIsBuffer", true },
    { "glMapBufferARB",                 "GL_ARB_vertex_buffer_object", nullptr, 15, "glMapBuffer", false },
    { "glUnmapBufferARB",               "GL_ARB_vertex_buffer_object", nullptr, 15, "glUnmapBuffer", false },
    { "glGetBufferParameterivARB",      "GL_ARB_vertex_buffer_object", nullptr, 15, "glGetBufferParameteriv", true },
    { "glBindProgramARB",               "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glDeleteProgramsARB",            "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glDisableVertexAttribArrayARB",  "GL_ARB_vertex_program", nullptr, 20, "glDisableVertexAttribArray", true },
    { "glEnableVertexAttribArrayARB",   "GL_ARB_vertex_program", nullptr, 20, "glEnableVertexAttribArray", true },
    { "glGenProgramsARB",               "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glGetProgramivARB",              "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glProgramLocalParameter4fvARB",  "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glProgramStringARB",             "GL_ARB_vertex_program", "GL_ARB_fragment_program", 0, nullptr, true },
    { "glVertexAttribPointerARB",       "GL_ARB_vertex_program", nullptr, 20, "glVertexAttribPointer", true },
    { "glCompressedTexImage2DARB",      "GL_ARB_texture_compression", nullptr, 13, "glCompressedTexImage2D", true },
    { "glBindFramebufferEXT",           "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glBindRenderbufferEXT",          "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glDeleteFramebuffersEXT",        "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glDeleteRenderbuffersEXT",       "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glCheckFramebufferStatusEXT",    "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glFramebufferTexture2DEXT",      "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glFramebufferRenderbufferEXT",   "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glGenFramebuffersEXT",           "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glGenRenderbuffersEXT",          "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glRenderbufferStorageEXT",       "GL_EXT_framebuffer_object", nullptr, 0, nullptr, true },
    { "glDrawRangeElementsEXT",         "GL_EXT_draw_range_elements", nullptr, 12, "glDrawRangeElements", true },
    { "glTexBumpParameterivATI",        "GL_ATI_envmap_bumpmap", nullptr, 0, nullptr, false },
    { "glTexBumpParameterfvATI",        "GL_ATI_envmap_bumpmap", nullptr, 0, nullptr, false },
    { "glGetTexBumpParameterivATI",     "GL_ATI_envmap_bumpmap", nullptr, 0, nullptr, false },
    { "glGetTexBumpParameterfvATI",     "GL_ATI_envmap_bumpmap", nullptr, 0, nullptr, false },
    { "glGenQueriesARB",                "GL_ARB_occlusion_query", nullptr, 15, "glGenQueries", false },
    { "glDeleteQueriesARB",             "GL_ARB_occlusion_query", nullptr, 15, "glDeleteQueries", false },
    { "glIsQueryARB",                   "GL_ARB_occlusion_query", nullptr, 15, "glIsQuery", false },
    { "glBeginQueryARB",                "GL_ARB_occlusion_query", nullptr, 15, "glBeginQuery", false },
    { "glEndQueryARB",                  "GL_ARB_occlusion_query", nullptr, 15, "glEndQuery", false },
    { "glGetQueryivARB",                "GL_ARB_occlusion_query", nullptr, 15, "glGetQueryiv", false },
    { "glGetQueryObjectivARB",          "GL_ARB_occlusion_query", nullptr, 15, "glGetQueryObjectiv", false },
    { "glGetQueryObjectuivARB",         "GL_ARB_occlusion_query", nullptr, 15, "glGetQueryObjectuiv", false },
    { "glProgramEnvParameters4fvEXT",   "GL_EXT_gpu_program_parameters", nullptr, 0, nullptr, false },
    { "glProgramLocalParameters4fvEXT", "GL_EXT_gpu_program_parameters", nullptr, 0, nullptr, false },
    { "glBlendFuncSeparateEXT",         "GL_EXT_blend_func_separate", nullptr, 14, "glBlendFuncSeparate", false },
    { "glDrawBuffersARB",               "GL_ARB_draw_buffers", nullptr, 20, "glDrawBuffers", false },
    { "glTexImage3DEXT",                "GL_EXT_texture3D", nullptr, 12, "glTexImage3D", false },
};
// Compares numbers only. A misspelt name still passes, and its entry would then stay null.
static_assert(sizeof(kSources) / sizeof(kSources[0]) == 50, "one source per extension entry");

const ExtensionSource *FindSource( const char *pName )
{
    for (const ExtensionSource &s : kSources)
        if (std::strcmp(s.pName, pName) == 0) return &s;
    return nullptr;
}

// "4.5 (Compatibility Profile) Mesa 22.3.6" gives 45; 0 when unreadable
int VersionNumber( const char *p )
{
    // A string that does not start with a digit, such as one beginning with "OpenGL ES", gives 0,
    // which is below each core version in the table and so rules out the core names.
    if (p == nullptr || *p < '0' || *p > '9') return 0;
    const int iMajor = int(std::strtol(p, const_cast<char **>(&p), 10));
    int iMinor = 0;
    // Only one minor digit is read, which keeps the number in step with the table: "2.1.0" gives
    // 21, and "4" alone gives 40.
    if (*p == '.' && p[1] >= '0' && p[1] <= '9') iMinor = p[1] - '0';
    return iMajor * 10 + iMinor;
}

} // namespace

// Eight attribute and value pairs and the final 0, 17 integers. The terminator must stand where an
// attribute is expected; a 0 in a value position would be read as a value. The extern declaration
// in GLDriver.h gives this constant external linkage.
const int32_t kStandardPixelFormat[] = {
    kWGL_DRAW_TO_WINDOW_ARB, 1, kWGL_SUPPORT_OPENGL_ARB, 1, kWGL_DOUBLE_BUFFER_ARB, 1, kWGL_PIXEL_TYPE_ARB, kWGL_TYPE_RGBA_ARB,
    kWGL_COLOR_BITS_ARB, 24, kWGL_ALPHA_BITS_ARB, 8, kWGL_DEPTH_BITS_ARB, 24, kWGL_STENCIL_BITS_ARB, 8, 0
};

bool IsSoftwareOpenGL( )
{
    return bSoftwareFill;
}

bool LoadOpenGLCoreFunctions( bool bSystemLibrary )
{
    GLEntryPoints &gl = GLEntryPoints::oTable;
    gl.ClearCore();
    bSoftwareFill = !bSystemLibrary;
    // Both implementations are the one driver of the GL platform; the window-system entries are
    // the platform's (list sharing has no counterpart and stays empty).
    GLPlatform *p = Platform();
// Whatever the platform returns is stored untested, so a function it does not find leaves a null
// entry while the loader still returns true.
#define VELMO_GL_FILL_CORE(ret, name, params, args) gl.name = reinterpret_cast<GLEntryPoints::PFN_##name>(p->GetProcAddress(#name));
    VELMO_GL_CORE_ENTRY_POINTS(VELMO_GL_FILL_CORE)
#undef VELMO_GL_FILL_CORE
    gl.wglCreateContext     = Ws_wglCreateContext;
    gl.wglDeleteContext     = Ws_wglDeleteContext;
    gl.wglGetCurrentContext = Ws_wglGetCurrentContext;
    gl.wglGetCurrentDC      = Ws_wglGetCurrentDC;
    // The extension loader makes its look-ups through this slot and gives up early if it is null.
    gl.wglGetProcAddress    = Ws_wglGetProcAddress;
    gl.wglMakeCurrent       = Ws_wglMakeCurrent;
    gl.SwapBuffers          = Ws_SwapBuffers;
    gl.ChoosePixelFormat    = Ws_ChoosePixelFormat;
    gl.SetPixelFormat       = Ws_SetPixelFormat;
    return true;
}

bool LoadOpenGLExtensionFunctions( bool bSystemLibrary )
{
    GLEntryPoints &gl = GLEntryPoints::oTable;
    gl.ClearExtensions();
    // Without a core fill there is nothing to ask, so the extension groups simply stay empty and
    // the result is still true.
    if (gl.glGetString == nullptr || gl.wglGetProcAddress == nullptr) return true;

    // A look-up answers for any name: an entry is filled only when the driver advertises it.
    const char *pExtensions = reinterpret_cast<const char *>(gl.glGetString(GL_EXTENSIONS));
    // Either string may be null, for instance with no current context. A null extension list
    // matches nothing and a null version counts as 0, so no extension entry is filled.
    const int   iVersion    = VersionNumber(reinterpret_cast<const char *>(gl.glGetString(GL_VERSION)));
    auto Lookup = [&]( const char *pName ) -> void *
    {
        const ExtensionSource *s = FindSource(pName);
        // For the software renderer a row not marked for it stays empty even if the driver
        // advertises the extension, as with glMapBufferARB.
        if (s == nullptr || (!bSystemLibrary && !s->bSoftware)) return nullptr;
        if (ContainsExtensionName(pExtensions, s->pExtension) || (s->pOtherExtension && ContainsExtensionName(pExtensions, s->pOtherExtension)))
            return gl.wglGetProcAddress(pName);
        // Reached when the extension is not advertised. On version 21, glDrawBuffersARB (core from
        // 20) is filled from glDrawBuffers; on version 15 it stays null.
        if (s->iCoreVersion != 0 && iVersion >= s->iCoreVersion) return gl.wglGetProcAddress(s->pCoreName);
        return nullptr;
    };
#define VELMO_GL_FILL_EXTENSION(ret, name, params, args) gl.name = reinterpret_cast<GLEntryPoints::PFN_##name>(Lookup(#name));
    VELMO_GL_EXTENSION_ENTRY_POINTS(VELMO_GL_FILL_EXTENSION)
#undef VELMO_GL_FILL_EXTENSION

    // The window-system extensions the platform offers; pbuffers and render textures have none.
    if (bSystemLibrary)
    {
        // Assigned without a look in the extension strings, since these are thunks and not driver
        // addresses.
        gl.wglGetExtensionsStringARB = Ws_wglGetExtensionsStringARB;
        gl.wglChoosePixelFormatARB   = Ws_wglChoosePixelFormatARB;
        gl.wglSwapIntervalEXT        = Ws_wglSwapIntervalEXT;
    }
    return true;
}

bool ContainsExtensionName( const char *pList, const char *pName )
{
    // An empty name is refused here because strstr would find it everywhere and the step of n = 0
    // would never advance.
    if (pList == nullptr || pName == nullptr || *pName == 0) return false;
    const size_t n = std::strlen(pName);
    // A partial hit does not end the search. For "GL_EXT_texture" in "GL_EXT_texture3D
    // GL_EXT_texture", the hit at 0 is followed by '3' and fails; the search resumes at 14 and
    // finds the whole name at 17. Skipping n characters loses no match as long as the name
    // contains no space.
    for (const char *p = pList; (p = std::strstr(p, pName)) != nullptr; p += n)
    {
        // The test for the list's start comes first, so the character before the list is never
        // read.
        const bool bStart = p == pList || p[-1] == ' ';
        const bool bEnd   = p[n] == 0 || p[n] == ' ';
        if (bStart && bEnd) return true;
    }
    return false;
}

}} // namespace Corvane::EngineCore
