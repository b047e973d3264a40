/*
 * Compiles ARB assembly programs and draws with them in one GL context that the whole process
 * shares. Get builds the harness once: Init creates the context, fills the function table gl,
 * checks the extensions and sets up a small framebuffer object. Load compiles a text into one of
 * two long-lived program objects and reports errors and resource counts, while Draw uses program
 * objects and textures of its own and deletes them before it returns. Load, GetLimit and Draw
 * start with MakeCurrent, because GL calls act on whichever context is current.
 */
#include "support/ArbProgramHarness.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"

#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "Platform/GLPlatform.h"

#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

using Corvane::EngineCore::GLPlatform;

namespace {

// The GL functions the harness calls, all looked up by name
struct Gl
{
    const GLubyte *(*GetString)( GLenum ) = nullptr;
    void (*GetIntegerv)( GLenum, GLint * ) = nullptr;
    GLenum (*GetError)( ) = nullptr;
    void (*Enable)( GLenum ) = nullptr;
    void (*Disable)( GLenum ) = nullptr;
    void (*Viewport)( GLint, GLint, GLsizei, GLsizei ) = nullptr;
    void (*ClearColor)( GLfloat, GLfloat, GLfloat, GLfloat ) = nullptr;
    void (*Clear)( GLbitfield ) = nullptr;
    void (*ReadPixels)( GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void * ) = nullptr;
    void (*Finish)( ) = nullptr;
    void (*Begin)( GLenum ) = nullptr;
    void (*End)( ) = nullptr;
    void (*Vertex4f)( GLfloat, GLfloat, GLfloat, GLfloat ) = nullptr;
    void (*Color4f)( GLfloat, GLfloat, GLfloat, GLfloat ) = nullptr;
    void (*Normal3f)( GLfloat, GLfloat, GLfloat ) = nullptr;
    void (*Fogfv)( GLenum, const GLfloat * ) = nullptr;
    void (*Fogf)( GLenum, GLfloat ) = nullptr;
    void (*GenTextures)( GLsizei, GLuint * ) = nullptr;
    void (*DeleteTextures)( GLsizei, const GLuint * ) = nullptr;
    void (*BindTexture)( GLenum, GLuint ) = nullptr;
    void (*TexImage2D)( GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void * ) = nullptr;
    void (*TexParameteri)( GLenum, GLenum, GLint ) = nullptr;
    PFNGLTEXIMAGE3DPROC             TexImage3D              = nullptr;
    PFNGLACTIVETEXTUREPROC          ActiveTexture           = nullptr;
    void (*MultiTexCoord4f)( GLenum, GLfloat, GLfloat, GLfloat, GLfloat ) = nullptr;
    PFNGLGENFRAMEBUFFERSPROC        GenFramebuffers         = nullptr;
    PFNGLBINDFRAMEBUFFERPROC        BindFramebuffer         = nullptr;
    PFNGLGENRENDERBUFFERSPROC       GenRenderbuffers        = nullptr;
    PFNGLBINDRENDERBUFFERPROC       BindRenderbuffer        = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC    RenderbufferStorage     = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus  = nullptr;
    // GL_ARB_vertex_program / GL_ARB_fragment_program
    PFNGLGENPROGRAMSARBPROC         GenProgramsARB          = nullptr;
    PFNGLDELETEPROGRAMSARBPROC      DeleteProgramsARB       = nullptr;
    PFNGLBINDPROGRAMARBPROC         BindProgramARB          = nullptr;
    PFNGLPROGRAMSTRINGARBPROC       ProgramStringARB        = nullptr;
    PFNGLGETPROGRAMIVARBPROC        GetProgramivARB         = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC ProgramLocalParameter4fvARB = nullptr;
};

// Filled by Init, so the pointers may be called only after Get has returned a harness.
Gl gl;

// F is deduced from the field, so nothing checks that the name belongs to a function of that
// signature; field and name must be paired with care.
template<class F> bool LoadProc( F &f, const char *pName )
{
    f = reinterpret_cast<F>(GLPlatform::GetInstance()->GetProcAddress(pName));
    return f != nullptr;
}

// Accepts whole words only. Searching "GL_EXT_texture3D GL_EXT_texture" for "GL_EXT_texture" first
// hits offset 0, where the next character is '3', so the search moves on; the second hit follows a
// space and ends the list, so it counts.
bool HasExtension( const char *pList, const char *pName )
{
    const size_t n = std::strlen(pName);
    for (const char *p = pList; (p = std::strstr(p, pName)) != nullptr; p += n)
        if ((p == pList || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

} // namespace

void *ArbProgramHarness::GetProcAddress( const char *pName )
{
    // Get comes first so that a context exists before the platform layer is asked for an address.
    return Get() ? GLPlatform::GetInstance()->GetProcAddress(pName) : nullptr;
}

ArbProgramHarness *ArbProgramHarness::Get( )
{
    // The static initialiser runs once, so a failed Init is remembered as null and later calls do
    // not try again. A harness that succeeds is never deleted.
    static ArbProgramHarness *pHarness = []( ) -> ArbProgramHarness *
    {
        ArbProgramHarness *p = new ArbProgramHarness();
        if (p->Init()) return p;
        delete p;
        return nullptr;
    }();
    return pHarness;
}

bool ArbProgramHarness::Init( )
{
    // The player's bring-up through the engine's GL platform layer: a hidden window of the standard
    // pixel format and a compatibility context on it, made current (headless: SDL's offscreen
    // video driver, Mesa's EGL underneath). Both live as long as the process.
    KeepGLDriverLoaded();
    Corvane::EngineCore::GLDetectionContext o;
    {
        // oDriver lives to the end of this block, which limits it to the creation of the context.
        ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
        if (!Corvane::EngineCore::CreateDetectionContext(o))
        {
            Corvane::EngineCore::DestroyDetectionContext(o);
            return false;
        }
    }
    pWindow = o.pWindow;
    pContext = o.pContext;

    // These look-ups need the context made above. The chain stops at the first name that yields
    // null, leaving the later fields null.
    if (!LoadProc(gl.GetString, "glGetString") || !LoadProc(gl.GetIntegerv, "glGetIntegerv") || !LoadProc(gl.GetError, "glGetError")
        || !LoadProc(gl.Enable, "glEnable") || !LoadProc(gl.Disable, "glDisable") || !LoadProc(gl.Viewport, "glViewport")
        || !LoadProc(gl.ClearColor, "glClearColor") || !LoadProc(gl.Clear, "glClear") || !LoadProc(gl.ReadPixels, "glReadPixels")
        || !LoadProc(gl.Finish, "glFinish") || !LoadProc(gl.Begin, "glBegin") || !LoadProc(gl.End, "glEnd") || !LoadProc(gl.Vertex4f, "glVertex4f")
        || !LoadProc(gl.Color4f, "glColor4f") || !LoadProc(gl.Normal3f, "glNormal3f") || !LoadProc(gl.Fogfv, "glFogfv") || !LoadProc(gl.Fogf, "glFogf")
        || !LoadProc(gl.GenTextures, "glGenTextures") || !LoadProc(gl.DeleteTextures, "glDeleteTextures")
        || !LoadProc(gl.BindTexture, "glBindTexture") || !LoadProc(gl.TexImage2D, "glTexImage2D") || !LoadProc(gl.TexParameteri, "glTexParameteri")
        || !LoadProc(gl.ActiveTexture, "glActiveTexture") || !LoadProc(gl.TexImage3D, "glTexImage3D") || !LoadProc(gl.MultiTexCoord4f, "glMultiTexCoord4f"))
        return false;
    const char *pRenderer = reinterpret_cast<const char *>(gl.GetString(GL_RENDERER));
    const char *pExtensions = reinterpret_cast<const char *>(gl.GetString(GL_EXTENSIONS));
    if (!pRenderer || !pExtensions) return false;
    sRenderer = pRenderer;

    // A look-up by name answers for any name: only advertised extensions are taken
    if (!HasExtension(pExtensions, "GL_ARB_vertex_program") || !HasExtension(pExtensions, "GL_ARB_fragment_program")) return false;
    if (!HasExtension(pExtensions, "GL_ARB_framebuffer_object")) return false;
    if (!LoadProc(gl.GenProgramsARB, "glGenProgramsARB") || !LoadProc(gl.DeleteProgramsARB, "glDeleteProgramsARB") || !LoadProc(gl.BindProgramARB, "glBindProgramARB")
        || !LoadProc(gl.ProgramStringARB, "glProgramStringARB") || !LoadProc(gl.GetProgramivARB, "glGetProgramivARB")
        || !LoadProc(gl.ProgramLocalParameter4fvARB, "glProgramLocalParameter4fvARB")
        || !LoadProc(gl.GenFramebuffers, "glGenFramebuffers") || !LoadProc(gl.BindFramebuffer, "glBindFramebuffer")
        || !LoadProc(gl.GenRenderbuffers, "glGenRenderbuffers") || !LoadProc(gl.BindRenderbuffer, "glBindRenderbuffer")
        || !LoadProc(gl.RenderbufferStorage, "glRenderbufferStorage") || !LoadProc(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer")
        || !LoadProc(gl.CheckFramebufferStatus, "glCheckFramebufferStatus"))
        return false;

    // The array is indexed by Stage: element 0 is the vertex program and element 1 the fragment
    // program.
    gl.GenProgramsARB(2, aPrograms);
    gl.GenFramebuffers(1, &iFramebuffer);
    gl.GenRenderbuffers(1, &iColorBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, iColorBuffer);
    // 4 x 4 matches the viewport and the read-back in Draw; the three must change together.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    gl.BindFramebuffer(GL_FRAMEBUFFER, iFramebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, iColorBuffer);
    // Drawing to an incomplete framebuffer is a GL error, so such a setup counts as no harness at
    // all.
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ArbProgramHarness::MakeCurrent( )
{
    GLPlatform *p = GLPlatform::GetInstance();
    // The switch is skipped when the context is already current, so calling this at the start of
    // each operation costs little.
    if (p->GetCurrentContext() != pContext) p->MakeCurrent(pWindow, pContext);
}

ArbProgramHarness::LoadResult ArbProgramHarness::Load( Stage e, const char *pText )
{
    MakeCurrent();
    LoadResult r;
    const GLenum eTarget = e == kVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    // GL keeps error flags until they are read, one per call. Emptying them first makes the check
    // below speak for this text alone.
    while (gl.GetError() != GL_NO_ERROR) { }
    gl.BindProgramARB(eTarget, aPrograms[e]);
    gl.ProgramStringARB(eTarget, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(pText)), pText);
    // GL sets the position to -1 when a program string loads, and otherwise to the byte offset of
    // the error.
    GLint iPosition = -1;
    gl.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &iPosition);
    r.iErrorPosition = iPosition;
    const char *pError = reinterpret_cast<const char *>(gl.GetString(GL_PROGRAM_ERROR_STRING_ARB));
    r.sError = pError ? pError : "";
    // Both signs are needed: no error flag raised and no error position recorded.
    r.bLoaded = gl.GetError() == GL_NO_ERROR && iPosition == -1;
    GLint v = 0;
    // A program can load and still exceed what the hardware runs natively, so this is reported
    // apart from bLoaded. The queries below read the program object bound to eTarget.
    gl.GetProgramivARB(eTarget, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &v);
    r.bUnderNativeLimits = v != 0;
    gl.GetProgramivARB(eTarget, GL_PROGRAM_INSTRUCTIONS_ARB, &v);  r.iInstructions = v;
    gl.GetProgramivARB(eTarget, GL_PROGRAM_PARAMETERS_ARB, &v);    r.iParameters = v;
    gl.GetProgramivARB(eTarget, GL_PROGRAM_TEMPORARIES_ARB, &v);   r.iTemporaries = v;
    gl.GetProgramivARB(eTarget, GL_PROGRAM_ATTRIBS_ARB, &v);       r.iAttributes = v;
    return r;
}

int ArbProgramHarness::GetLimit( Stage e, uint32_t eName )
{
    MakeCurrent();
    // A failed query leaves v untouched, so a name that GL rejects gives 0.
    GLint v = 0;
    gl.GetProgramivARB(e == kVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB, eName, &v);
    return v;
}

std::vector<uint8_t> ArbProgramHarness::Draw( const DrawInput &o )
{
    MakeCurrent();
    std::vector<uint8_t> aPixels;
    // One row per stage lets the same loop set up both; e picks the stage's element in
    // aDrawPrograms.
    const struct { const char *pText; const std::vector<Local> *pLocals; GLenum eTarget; Stage e; } aStages[2] = {
        { o.pVertexProgram, &o.aVertexLocals, GL_VERTEX_PROGRAM_ARB, kVertex },
        { o.pFragmentProgram, &o.aFragmentLocals, GL_FRAGMENT_PROGRAM_ARB, kFragment },
    };
    // Fresh program objects for each draw: the ones that Load reuses have held every text of a sweep
    GLuint aDrawPrograms[2] = { };
    gl.GenProgramsARB(2, aDrawPrograms);
    // Run on each way out once the programs exist. It turns both stages off and binds the
    // long-lived objects again before deleting this draw's, so no deleted program stays bound.
    const auto Release = [&]( )
    {
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        gl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, aPrograms[kVertex]);
        gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, aPrograms[kFragment]);
        gl.DeleteProgramsARB(2, aDrawPrograms);
    };
    for (const auto &s : aStages)
    {
        // Without a text the stage is switched off and fixed function takes its place.
        if (!s.pText) { gl.Disable(s.eTarget); continue; }
        while (gl.GetError() != GL_NO_ERROR) { }
        gl.BindProgramARB(s.eTarget, aDrawPrograms[s.e]);
        gl.ProgramStringARB(s.eTarget, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(s.pText)), s.pText);
        // No textures have been made yet, so Release is all the clean-up this exit needs.
        if (gl.GetError() != GL_NO_ERROR) { Release(); return aPixels; }
        // Local parameters belong to the bound program object, so they are set after the bind. In
        // a fresh object the indices not listed are (0,0,0,0).
        for (const Local &l : *s.pLocals) gl.ProgramLocalParameter4fvARB(s.eTarget, l.iIndex, l.v.data());
        gl.Enable(s.eTarget);
    }

    std::vector<GLuint> aTextures(o.aTextures.size());
    if (!aTextures.empty()) gl.GenTextures(GLsizei(aTextures.size()), aTextures.data());
    for (size_t i = 0; i < o.aTextures.size(); ++i)
    {
        const Texture &t = o.aTextures[i];
        // Selects the unit that the bind and the parameter calls below apply to.
        gl.ActiveTexture(GL_TEXTURE0 + t.iUnit);
        const GLenum eTarget = t.eTarget == kRectangle ? GL_TEXTURE_RECTANGLE_ARB : t.eTarget == k3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        gl.BindTexture(eTarget, aTextures[i]);
        // The default minifying filter of 2D and 3D textures wants mipmaps. Only level 0 is
        // uploaded, so without this the texture would be incomplete.
        gl.TexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, t.bNearest ? GL_NEAREST : GL_LINEAR);
        gl.TexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, t.bNearest ? GL_NEAREST : GL_LINEAR);
        // Rectangle textures do not allow the repeat modes, so they are clamped whatever bClamp
        // says.
        if (t.bClamp || t.eTarget == kRectangle)
        {
            gl.TexParameteri(eTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(eTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(eTarget, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        }
        // GL reads width x height x depth x 4 bytes without knowing the vector's size, so aRGBA
        // must hold that many: 32 for a 2 x 2 x 2 texture. iDepth is ignored for the other
        // targets.
        if (t.eTarget == k3D)
            gl.TexImage3D(eTarget, 0, GL_RGBA8, GLsizei(t.iWidth), GLsizei(t.iHeight), GLsizei(t.iDepth), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.aRGBA.data());
        else
            gl.TexImage2D(eTarget, 0, GL_RGBA8, GLsizei(t.iWidth), GLsizei(t.iHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.aRGBA.data());
    }
    // Unit 0 is made active again so that later texture calls do not land on the last texture's
    // unit.
    gl.ActiveTexture(GL_TEXTURE0);

    gl.BindFramebuffer(GL_FRAMEBUFFER, iFramebuffer);
    gl.Viewport(0, 0, 4, 4);
    // Depth test and culling are off so that neither can remove parts of the quad.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    // Fog state is set on every draw, so values from an earlier draw cannot carry over.
    gl.Fogfv(GL_FOG_COLOR, o.vFogColor.data());
    gl.Fogf(GL_FOG_DENSITY, o.fFogDensity);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // With positions passed through unchanged the quad fills the viewport and pixels are sampled
    // at their centres. Texture coordinates running from 0 to 1 across it arrive as 0.125, 0.375,
    // 0.625 and 0.875.
    static const float kCorners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        // Vertex4f emits the vertex with the current attributes, so colour, normal and texture
        // coordinate must come before it.
        gl.Color4f(o.vColor[0], o.vColor[1], o.vColor[2], o.vColor[3]);
        gl.Normal3f(0, 0, 1);
        gl.MultiTexCoord4f(GL_TEXTURE0, o.aCornerTexCoords[i][0], o.aCornerTexCoords[i][1], o.aCornerTexCoords[i][2], o.aCornerTexCoords[i][3]);
        gl.Vertex4f(kCorners[i][0], kCorners[i][1], 0, 1);
    }
    gl.End();
    gl.Finish();
    // 4 x 4 pixels of 4 bytes. Pixel (x, y) starts at (y * 4 + x) * 4, so (1, 2) is at byte 36.
    aPixels.resize(64);
    gl.ReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
    Release();
    if (!aTextures.empty()) gl.DeleteTextures(GLsizei(aTextures.size()), aTextures.data());
    // An error in the texture, draw or clean-up calls empties the result, so callers never get
    // pixels from a failed draw.
    if (gl.GetError() != GL_NO_ERROR) aPixels.clear();
    return aPixels;
}
