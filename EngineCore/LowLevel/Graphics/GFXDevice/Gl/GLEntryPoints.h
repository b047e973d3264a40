/*
 * Turns four macro lists into GLEntryPoints, a struct with one typed function-pointer member per
 * listed function, and declares one shared instance, oTable. The loaders in GLLoaders.cpp fill
 * that instance: LoadOpenGLCoreFunctions first, then LoadOpenGLExtensionFunctions, which reads
 * glGetString and wglGetProcAddress back out of the table. Member names are the real function
 * names, so the loaders can turn a list entry into its look-up string and a caller writes the
 * usual name behind the table. A new entry in a list changes the struct and the clears by itself,
 * but the count checks at the end must be raised by hand.
 */
#pragma once
// The table of OpenGL and window-system function pointers through which every OpenGL call of the
// device goes. An empty entry means the function is unavailable: users test it before calling.
//
// The entries are one X-macro list per group, each entry carrying its return type, name, parameter
// declarations and argument names: X(ret, name, (params), (args)). The list generates the table,
// the loader and the test recorder's thunks, so every slot has exactly one declared type.
//
// The window-system groups keep their historical names; on this platform they hold the GL platform
// layer's equivalents, with opaque handles: a drawable is the window (or its surface), a context the
// GL context. Pixel formats are zero-terminated (attribute, value) lists of 32-bit integers.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

// 84 core entries
#define VELMO_GL_CORE_ENTRY_POINTS(X) \
    X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref)) \
    X(void, glArrayElement, (GLint i), (i)) \
    X(void, glBegin, (GLenum mode), (mode)) \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha)) \
    X(void, glClearDepth, (GLclampd depth), (depth)) \
    X(void, glClearStencil, (GLint s), (s)) \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha), (red, green, blue, alpha)) \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
    X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode)) \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr)) \
    X(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
    X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), (target, level, internalformat, x, y, width, height, border)) \
    X(void, glCullFace, (GLenum mode), (mode)) \
    X(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures)) \
    X(void, glDepthFunc, (GLenum func), (func)) \
    X(void, glDepthMask, (GLboolean flag), (flag)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glDisableClientState, (GLenum cap), (cap)) \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(void, glDrawBuffer, (GLenum mode), (mode)) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid *indices), (mode, count, type, indices)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glEnableClientState, (GLenum cap), (cap)) \
    X(void, glEnd, (), ()) \
    X(void, glFinish, (), ()) \
    X(void, glFlush, (), ()) \
    X(void, glFogf, (GLenum pname, GLfloat param), (pname, param)) \
    X(void, glFogfv, (GLenum pname, const GLfloat *params), (pname, params)) \
    X(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures)) \
    X(void, glGetBooleanv, (GLenum pname, GLboolean *params), (pname, params)) \
    X(GLenum, glGetError, (), ()) \
    X(void, glGetFloatv, (GLenum pname, GLfloat *params), (pname, params)) \
    X(void, glGetIntegerv, (GLenum pname, GLint *params), (pname, params)) \
    X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint *params), (target, level, pname, params)) \
    X(void, glGetTexLevelParameterfv, (GLenum target, GLint level, GLenum pname, GLfloat *params), (target, level, pname, params)) \
    X(const GLubyte *, glGetString, (GLenum name), (name)) \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode)) \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap)) \
    X(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param)) \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat *params), (light, pname, params)) \
    X(void, glLightModelfv, (GLenum pname, const GLfloat *params), (pname, params)) \
    X(void, glLightModeli, (GLenum pname, GLint param), (pname, param)) \
    X(void, glLineWidth, (GLfloat width), (width)) \
    X(void, glLoadIdentity, (), ()) \
    X(void, glLoadMatrixf, (const GLfloat *m), (m)) \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat *params), (face, pname, params)) \
    X(void, glMateriali, (GLenum face, GLenum pname, GLint param), (face, pname, param)) \
    X(void, glMultMatrixf, (const GLfloat *m), (m)) \
    X(void, glMatrixMode, (GLenum mode), (mode)) \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid *ptr), (type, stride, ptr)) \
    X(void, glOrtho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val), (left, right, bottom, top, near_val, far_val)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, glPointSize, (GLfloat size), (size)) \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode)) \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
    X(void, glPopAttrib, (), ()) \
    X(void, glPopMatrix, (), ()) \
    X(void, glPushAttrib, (GLbitfield mask), (mask)) \
    X(void, glPushMatrix, (), ()) \
    X(void, glReadBuffer, (GLenum mode), (mode)) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels), (x, y, width, height, format, type, pixels)) \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
    X(void, glStencilMask, (GLuint mask), (mask)) \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
    X(void, glShadeModel, (GLenum mode), (mode)) \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr)) \
    X(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
    X(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat *params), (target, pname, params)) \
    X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, glTexEnviv, (GLenum target, GLenum pname, const GLint *params), (target, pname, params)) \
    X(void, glTexGenfv, (GLenum coord, GLenum pname, const GLfloat *params), (coord, pname, params)) \
    X(void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param)) \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels), (target, level, internalFormat, width, height, border, format, type, pixels)) \
    X(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat *params), (target, pname, params)) \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels)) \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// 50 extension entries
#define VELMO_GL_EXTENSION_ENTRY_POINTS(X) \
    X(void, glActiveTextureARB, (GLenum texture), (texture)) \
    X(void, glClientActiveTextureARB, (GLenum texture), (texture)) \
    X(void, glBindBufferARB, (GLenum target, GLuint buffer), (target, buffer)) \
    X(void, glBufferDataARB, (GLenum target, GLsizeiptrARB size, const void *data, GLenum usage), (target, size, data, usage)) \
    X(void, glBufferSubDataARB, (GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void *data), (target, offset, size, data)) \
    X(void, glDeleteBuffersARB, (GLsizei n, const GLuint *buffers), (n, buffers)) \
    X(void, glGenBuffersARB, (GLsizei n, GLuint *buffers), (n, buffers)) \
    X(void, glGetBufferSubDataARB, (GLenum target, GLintptrARB offset, GLsizeiptrARB size, void *data), (target, offset, size, data)) \
    X(GLboolean, glIsBufferARB, (GLuint buffer), (buffer)) \
    X(void *, glMapBufferARB, (GLenum target, GLenum access), (target, access)) \
    X(GLboolean, glUnmapBufferARB, (GLenum target), (target)) \
    X(void, glGetBufferParameterivARB, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, glBindProgramARB, (GLenum target, GLuint program), (target, program)) \
    X(void, glDeleteProgramsARB, (GLsizei n, const GLuint *programs), (n, programs)) \
    X(void, glDisableVertexAttribArrayARB, (GLuint index), (index)) \
    X(void, glEnableVertexAttribArrayARB, (GLuint index), (index)) \
    X(void, glGenProgramsARB, (GLsizei n, GLuint *programs), (n, programs)) \
    X(void, glGetProgramivARB, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, glProgramLocalParameter4fvARB, (GLenum target, GLuint index, const GLfloat *params), (target, index, params)) \
    X(void, glProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void *string), (target, format, len, string)) \
    X(void, glVertexAttribPointerARB, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer)) \
    X(void, glCompressedTexImage2DARB, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data), (target, level, internalformat, width, height, border, imageSize, data)) \
    X(void, glBindFramebufferEXT, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
    X(void, glBindRenderbufferEXT, (GLenum target, GLuint renderbuffer), (target, renderbuffer)) \
    X(void, glDeleteFramebuffersEXT, (GLsizei n, const GLuint *framebuffers), (n, framebuffers)) \
    X(void, glDeleteRenderbuffersEXT, (GLsizei n, const GLuint *renderbuffers), (n, renderbuffers)) \
    X(GLenum, glCheckFramebufferStatusEXT, (GLenum target), (target)) \
    X(void, glFramebufferTexture2DEXT, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level)) \
    X(void, glFramebufferRenderbufferEXT, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer)) \
    X(void, glGenFramebuffersEXT, (GLsizei n, GLuint *framebuffers), (n, framebuffers)) \
    X(void, glGenRenderbuffersEXT, (GLsizei n, GLuint *renderbuffers), (n, renderbuffers)) \
    X(void, glRenderbufferStorageEXT, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height)) \
    X(void, glDrawRangeElementsEXT, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void *indices), (mode, start, end, count, type, indices)) \
    X(void, glTexBumpParameterivATI, (GLenum pname, const GLint *param), (pname, param)) \
    X(void, glTexBumpParameterfvATI, (GLenum pname, const GLfloat *param), (pname, param)) \
    X(void, glGetTexBumpParameterivATI, (GLenum pname, GLint *param), (pname, param)) \
    X(void, glGetTexBumpParameterfvATI, (GLenum pname, GLfloat *param), (pname, param)) \
    X(void, glGenQueriesARB, (GLsizei n, GLuint *ids), (n, ids)) \
    X(void, glDeleteQueriesARB, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(GLboolean, glIsQueryARB, (GLuint id), (id)) \
    X(void, glBeginQueryARB, (GLenum target, GLuint id), (target, id)) \
    X(void, glEndQueryARB, (GLenum target), (target)) \
    X(void, glGetQueryivARB, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, glGetQueryObjectivARB, (GLuint id, GLenum pname, GLint *params), (id, pname, params)) \
    X(void, glGetQueryObjectuivARB, (GLuint id, GLenum pname, GLuint *params), (id, pname, params)) \
    X(void, glProgramEnvParameters4fvEXT, (GLenum target, GLuint index, GLsizei count, const GLfloat *params), (target, index, count, params)) \
    X(void, glProgramLocalParameters4fvEXT, (GLenum target, GLuint index, GLsizei count, const GLfloat *params), (target, index, count, params)) \
    X(void, glBlendFuncSeparateEXT, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha)) \
    X(void, glDrawBuffersARB, (GLsizei n, const GLenum *bufs), (n, bufs)) \
    X(void, glTexImage3DEXT, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, depth, border, format, type, pixels))

// 10 window-system entries: context create, delete, current context and drawable, proc-address
// look-up, make current, list sharing, swap, pixel-format choice and setting
#define VELMO_GL_WINDOW_SYSTEM_ENTRY_POINTS(X) \
    X(void *, wglCreateContext, (void *pDrawable), (pDrawable)) \
    X(int, wglDeleteContext, (void *pContext), (pContext)) \
    X(void *, wglGetCurrentContext, (), ()) \
    X(void *, wglGetCurrentDC, (), ()) \
    X(void *, wglGetProcAddress, (const char *pName), (pName)) \
    X(int, wglMakeCurrent, (void *pDrawable, void *pContext), (pDrawable, pContext)) \
    X(int, wglShareLists, (void *pContext, void *pOtherContext), (pContext, pOtherContext)) \
    X(int, SwapBuffers, (void *pDrawable), (pDrawable)) \
    X(int, ChoosePixelFormat, (void *pDrawable, const int32_t *pAttributes), (pDrawable, pAttributes)) \
    X(int, SetPixelFormat, (void *pDrawable, int iFormat, const int32_t *pAttributes), (pDrawable, iFormat, pAttributes))

// 10 window-system extension entries; the pbuffer and render-texture ones stay empty here
#define VELMO_GL_WINDOW_SYSTEM_EXTENSION_ENTRY_POINTS(X) \
    X(int, wglBindTexImageARB, (void *pPbuffer, int iBuffer), (pPbuffer, iBuffer)) \
    X(int, wglChoosePixelFormatARB, (void *pDrawable, const int32_t *pIntAttributes, const float *pFloatAttributes, uint32_t iMaxFormats, int32_t *pFormats, uint32_t *pFormatCount), (pDrawable, pIntAttributes, pFloatAttributes, iMaxFormats, pFormats, pFormatCount)) \
    X(void *, wglCreatePbufferARB, (void *pDrawable, int iFormat, int iWidth, int iHeight, const int32_t *pAttributes), (pDrawable, iFormat, iWidth, iHeight, pAttributes)) \
    X(int, wglDestroyPbufferARB, (void *pPbuffer), (pPbuffer)) \
    X(const char *, wglGetExtensionsStringARB, (void *pDrawable), (pDrawable)) \
    X(void *, wglGetPbufferDCARB, (void *pPbuffer), (pPbuffer)) \
    X(int, wglQueryPbufferARB, (void *pPbuffer, int iAttribute, int *pValue), (pPbuffer, iAttribute, pValue)) \
    X(int, wglReleasePbufferDCARB, (void *pPbuffer, void *pDrawable), (pPbuffer, pDrawable)) \
    X(int, wglReleaseTexImageARB, (void *pPbuffer, int iBuffer), (pPbuffer, iBuffer)) \
    X(int, wglSwapIntervalEXT, (int iInterval), (iInterval))

// Joins the four groups for code that treats each entry alike, here the declarations of the
// pointer types and of the members. X is expanded once per entry, 84 + 50 + 10 + 10 = 154 times,
// with nothing between the expansions, so X must bring its own semicolon or operator. The order of
// the groups is the order of the members in the struct. The clears and the loaders expand the
// single group lists instead, because core and extension entries are emptied and filled at
// different times.
#define VELMO_GL_ENTRY_POINTS(X) \
    VELMO_GL_CORE_ENTRY_POINTS(X) \
    VELMO_GL_EXTENSION_ENTRY_POINTS(X) \
    VELMO_GL_WINDOW_SYSTEM_ENTRY_POINTS(X) \
    VELMO_GL_WINDOW_SYSTEM_EXTENSION_ENTRY_POINTS(X)

namespace Corvane { namespace EngineCore {

// Members start as null, so a new instance is an empty table whose entries fail the callers' test
// until something fills them. The struct owns nothing: it holds plain addresses, copying it copies
// the pointers, and destroying it releases no library or context. Inside the struct a member such
// as glEnable hides the global function of the same name from gl.h, which is why the clears can
// assign to the bare name. There is no locking, so filling or clearing must not overlap with calls
// made through the same table.
struct GLEntryPoints
{
    // One pointer type per entry: PFN_glEnable and so on
#define VELMO_GL_DECLARE_TYPE(ret, name, params, args) using PFN_##name = ret (GLAPIENTRY *) params;
    // The types have to come before the members, since the second expansion uses them. The entry
    // X(void, glEnable, (GLenum cap), (cap)) becomes using PFN_glEnable = void (GLAPIENTRY
    // *)(GLenum cap). The parameter list carries its own parentheses, which keeps its commas
    // inside one macro argument and lets it be pasted straight behind the pointer. GLAPIENTRY is
    // part of the type, so a function assigned to a slot must be declared with the same calling
    // convention; the thunks in GLLoaders.cpp are. Outside the struct the names need the
    // GLEntryPoints:: prefix, as in the loaders' casts.
    VELMO_GL_ENTRY_POINTS(VELMO_GL_DECLARE_TYPE)
#undef VELMO_GL_DECLARE_TYPE

#define VELMO_GL_DECLARE_ENTRY(ret, name, params, args) PFN_##name name = nullptr;
    VELMO_GL_ENTRY_POINTS(VELMO_GL_DECLARE_ENTRY)
#undef VELMO_GL_DECLARE_ENTRY

    // Group clears, as each loader empties its own groups before filling them
    void    ClearCore               ( );                        // core and window-system entries
    // Nulls 60 entries and leaves the core and window-system groups as they are. The extension
    // loader depends on that: right after this call it needs glGetString and wglGetProcAddress,
    // which belong to the groups that ClearCore empties. The reverse holds too: ClearCore leaves
    // extension pointers from an earlier fill in place, so changing the implementation behind the
    // table takes both loaders, not just the core one.
    void    ClearExtensions         ( );                        // extension and window-system extension entries
    // Empties the whole table, after which a call through any entry is a call through null until
    // the loaders have run again. The two groups of lists share no member, so the order of the two
    // calls does not matter. It changes the pointers only: IsSoftwareOpenGL keeps answering for
    // the last core fill, because that flag lives in GLLoaders.cpp and is set there by the core
    // loader.
    void    Clear                   ( )                         { ClearCore(); ClearExtensions(); }

    // Only declared here, as the struct is still incomplete at this point; the definition is in
    // GLEntryPoints.cpp. The members have constant null initialisers, so the table is already
    // empty before any dynamic initialiser of the program runs. The loaders rewrite it in place:
    // code that goes through oTable sees the new pointers after a refill, while a pointer copied
    // out of it earlier keeps the old address.
    static GLEntryPoints oTable;                                // the process-wide table
};

// Drops the entry's four arguments and leaves + 1, so a list turns into a sum the compiler can
// evaluate. A list of three entries after the leading 0 reads 0 + 1 + 1 + 1, which is 3. The
// leading 0 gives the expression a plain first operand and would make an empty list count as 0.
// Nothing of this reaches the running program.
#define VELMO_GL_COUNT_ENTRY(ret, name, params, args) + 1
// Catches an entry lost or added by accident while the long list is edited: one more line gives 85
// == 84 and stops the build. It checks the number only, not the names or signatures. A core entry
// needs no further registration, because the core loader expands this same list and looks each
// function up under its own name, so a new one takes the list line and this figure.
static_assert(0 VELMO_GL_CORE_ENTRY_POINTS(VELMO_GL_COUNT_ENTRY) == 84, "84 core entries");
// This figure has a partner in GLLoaders.cpp, where kSources must also have 50 rows, one for each
// entry of this list. A new extension entry therefore needs its line here, a row there, and both
// figures raised together. Without a matching row the loader's look-up finds no source for the
// name and leaves the entry null, even on a driver that has the function.
static_assert(0 VELMO_GL_EXTENSION_ENTRY_POINTS(VELMO_GL_COUNT_ENTRY) == 50, "50 extension entries");
// These entries are not looked up by name. The core loader assigns them one by one to thunks, nine
// of the ten, and wglShareLists stays null, so code that wants list sharing has to test it first.
// A new entry in this group compiles once the figure is raised, but it remains null until an
// assignment is added to LoadOpenGLCoreFunctions.
static_assert(0 VELMO_GL_WINDOW_SYSTEM_ENTRY_POINTS(VELMO_GL_COUNT_ENTRY) == 10, "10 window-system entries");
// Three of these are assigned by the extension loader, and only for the system library:
// wglGetExtensionsStringARB, wglChoosePixelFormatARB and wglSwapIntervalEXT. The other seven stay
// null after either kind of fill, so code using pbuffers or render textures must be ready to find
// them missing. After a software fill the whole group is null.
static_assert(0 VELMO_GL_WINDOW_SYSTEM_EXTENSION_ENTRY_POINTS(VELMO_GL_COUNT_ENTRY) == 10, "10 window-system extension entries");
#undef VELMO_GL_COUNT_ENTRY

}} // namespace Corvane::EngineCore
