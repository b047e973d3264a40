// The OpenGL back-end's resource operations: hardware vertex and index buffers, depth render
// buffers, 2D, 3D and cube textures, and the framebuffer objects of the two kinds of off-screen
// drawing. A handle is the OpenGL object name; creates write 0 first and the name on success,
// destroys delete a non-zero handle and write 0. Every call goes through GLEntryPoints.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cstring>

#ifndef GL_GENERATE_MIPMAP_SGIS
// Carries out the device's buffer, texture, render buffer and framebuffer operations on OpenGL and
// installs them in its table of variants. The functions are static, take the device by reference
// and check its capability flags; new objects go into its live lists or, for framebuffers, its two
// hash tables. The 2D and cube creators share one format lookup and one level upload, and a
// texture whose upload is refused is destroyed again through the device. Draw code shares the same
// bind points, so the current context is told when a texture or index buffer binding changes.
// Enabling an off-screen object saves the framebuffer binding that the matching disable restores.
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogRendering               = 2;
// Has its own case in CheckFramebufferStatus but shares the default branch, so it is logged with
// the general error text.
constexpr GLenum    kRetiredDuplicateAttachment = 0x8CD8;   // still answered by old drivers

// How one level of a texture format is specified from pixels of a data format
struct LevelSpec
{
    GLenum      eInternal   = 0;
    GLenum      ePixels     = 0;                            // pixel format of glTexImage2D
    GLenum      eType       = 0;
    bool        bCompressed = false;                        // glCompressedTexImage2DARB
    bool        bNoPixels   = false;                        // depth: never reads the data
    // Measures the caller's data, not the texture in video memory: DXT1 made from RGB pixels
    // counts 3 bytes per texel here. For depth formats it merely advances an offset that is not
    // used to read anything.
    uint32_t    iUnitBytes  = 0;                            // bytes per texel, or per 4 x 4 block when compressed

    // Partial blocks count as whole ones. A 5 x 5 DXT1 level has 2 x 2 blocks of 8 bytes, 32 in
    // all, and a 1 x 1 DXT5 level still takes 16. The factors are widened to 64 bits before they
    // are multiplied, so large sizes do not wrap.
    uint64_t    LevelBytes  ( uint32_t w, uint32_t h ) const
    {
        if (bCompressed) return uint64_t((w + 3) / 4) * uint64_t((h + 3) / 4) * iUnitBytes;
        return uint64_t(w) * uint64_t(h) * iUnitBytes;
    }
};

// The format table; false for a combination it does not allow. Cube faces take the depth
// formats as unsigned bytes and allow only the formats 1, 3 and 11 to 16.
bool LookUpLevelSpec( uint32_t eFormat, uint32_t eDataFormat, bool bDepthTextures, bool bCube, LevelSpec &o )
{
    // Cases set just the fields they need, so the reset keeps a flag such as bCompressed from
    // surviving an earlier lookup. The contents of o count only when the result is true.
    o = LevelSpec();
    switch (eFormat)
    {
    case 1:
        if (eDataFormat != 1) return false;
        o.eInternal = GL_RGB; o.ePixels = GL_RGB; o.eType = GL_UNSIGNED_BYTE; o.iUnitBytes = 3;
        return true;
    case 3:
        if (eDataFormat != 3) return false;
        o.eInternal = GL_RGBA; o.ePixels = GL_RGBA; o.eType = GL_UNSIGNED_BYTE; o.iUnitBytes = 4;
        return true;
    case 5:
        if (bCube || eDataFormat != 5) return false;
        // Blue sits in the lowest byte of each 32-bit texel and alpha in the highest, so the word
        // reads 0xAARRGGBB on any byte order.
        o.eInternal = GL_RGBA; o.ePixels = GL_BGRA; o.eType = GL_UNSIGNED_INT_8_8_8_8_REV; o.iUnitBytes = 4;
        return true;
    case 11: case 12: case 13:
    {
        static const GLenum aInternal[3] = { GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                             GL_COMPRESSED_RGBA_S3TC_DXT5_EXT };
        // Formats 11, 12 and 13 pick entries 0, 1 and 2, so the array order must follow the case
        // labels.
        o.eInternal = aInternal[eFormat - 11];
        // Equal formats mean that the payload is already compressed and goes to the driver as
        // blocks. An 8 x 8 DXT1 level is then 4 blocks of 8 bytes, 32 in all; the same level given
        // as RGB pixels takes 192.
        if (eDataFormat == eFormat)
        {
            o.bCompressed = true;
            o.iUnitBytes  = eFormat == 11 ? 8 : 16;
            return true;
        }
        // The driver compresses: DXT1 from RGB pixels, DXT3 and DXT5 from RGBA ones
        const uint32_t eRaw = eFormat == 11 ? 1 : 3;
        if (eDataFormat != eRaw) return false;
        // bCompressed stays false, so the level goes through glTexImage2D, and the internal format
        // alone asks the driver to compress.
        o.ePixels = eRaw == 1 ? GL_RGB : GL_RGBA; o.eType = GL_UNSIGNED_BYTE; o.iUnitBytes = eRaw == 1 ? 3 : 4;
        return true;
    }
    case 14: case 15: case 16:
        // The data format is not tested for depth, since no pixels are read whatever it says.
        if (!bDepthTextures) return false;
        o.eInternal  = eFormat == 14 ? GL_DEPTH_COMPONENT32 : eFormat == 15 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
        o.ePixels    = GL_DEPTH_COMPONENT;
        // No data goes with this type, but glTexImage2D still checks that the format and type form
        // a legal pair.
        o.eType      = (eFormat == 16 && !bCube) ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
        o.bNoPixels  = true;
        o.iUnitBytes = eFormat == 14 ? 4 : eFormat == 15 ? 3 : 2;
        return true;
    case 22:
        if (bCube || eDataFormat != 22) return false;
        o.eInternal = GL_RGB; o.ePixels = GL_RGB; o.eType = GL_UNSIGNED_SHORT_5_6_5; o.iUnitBytes = 2;
        return true;
    case 27:
        if (bCube || eDataFormat != 27) return false;
        o.eInternal = GL_RGBA; o.ePixels = GL_RGBA; o.eType = GL_UNSIGNED_SHORT_4_4_4_4; o.iUnitBytes = 2;
        return true;
    default:
        return false;
    }
}

// Bytes per pixel of a dynamic texture's pixel buffer
uint32_t PixelBufferTexelBytes( uint32_t eDataFormat )
{
    // Other data formats have no size here, and 0 makes the byte count of a pixel buffer 0.
    // UpdateTexture2D refuses those formats as well, so nothing is copied for them.
    switch (eDataFormat)
    {
    case 1: case 2: return 3;
    case 3: case 5: return 4;
    default:        return 0;
    }
}

// Specifies levels 0 to iMipCount - 1 of the bound texture at eTarget from pData (at most
// iDataBytes bytes, null: no pixels); false for a refused combination or a payload too short
bool SpecifyLevels( const GFXDevice::Caps &c, GLenum eTarget, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                    const void *pData, uint64_t iDataBytes, uint32_t eDataFormat, bool bCube )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    LevelSpec s;
    // The lookup comes before any OpenGL call, so a refused format leaves the bound texture
    // untouched. A payload found too short further down can leave earlier levels specified, and
    // the callers then destroy the texture.
    if (!LookUpLevelSpec(eFormat, eDataFormat, c.bDepthTextures, bCube, s)) return false;
    // Just the entry that the chosen path calls has to be loaded.
    if (s.bCompressed ? gl.glCompressedTexImage2DARB == nullptr : gl.glTexImage2D == nullptr) return false;
    const uint8_t *pBytes = static_cast<const uint8_t *>(pData);
    uint64_t iOffset = 0;
    uint32_t w = iWidth, h = iHeight;
    for (uint32_t iLevel = 0; iLevel < iMipCount; ++iLevel)
    {
        const uint64_t iSize = s.LevelBytes(w, h);
        const void *pLevel = nullptr;
        if (pBytes != nullptr && !s.bNoPixels)
        {
            // Written as a subtraction so that iOffset + iSize cannot wrap; the first test keeps
            // the subtraction from going below zero. A 4 x 4 RGBA chain of three levels takes 64,
            // 16 and 4 bytes. With 84 bytes the last level starts at 80 and 80 > 80 is false, so
            // it passes; with 83 bytes 80 > 79 refuses it.
            if (iSize > iDataBytes || iOffset > iDataBytes - iSize) return false;
            pLevel = pBytes + iOffset;
        }
        // A null pLevel makes OpenGL reserve the level with undefined contents, which is how
        // textures without initial data and depth textures get their storage.
        if (s.bCompressed)
            gl.glCompressedTexImage2DARB(eTarget, GLint(iLevel), s.eInternal, GLsizei(w), GLsizei(h), 0, GLsizei(iSize), pLevel);
        else
            gl.glTexImage2D(eTarget, GLint(iLevel), GLint(s.eInternal), GLsizei(w), GLsizei(h), 0, s.ePixels, s.eType, pLevel);
        // Levels lie one after another in the payload without gaps, largest first.
        iOffset += iSize;
        // Each side halves on its own, rounds down and stops at 1, as OpenGL expects of a mip
        // chain: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return true;
}

// Unit 0 made active for a bind of the resource code: the context's cache binds its own texture
// there again at the next draw
void ActivateUnit0( const GFXDevice::Caps &c )
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // Without multitexturing there is a single unit, which needs no selecting.
    if (c.bMultitexture && gl.glActiveTextureARB) gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent()) p->RebindTextureUnit(0);
}

// An index buffer bind of the resource code leaves none bound: a live binding of the current
// context no longer holds the one its draws left bound
void ForgetBoundIndexBuffer( GLenum eTarget )
{
    // Callers have just bound 0 to the target, so the context's remembered handle has to become 0
    // too. A vertex buffer bind does not touch that field and leaves here at once.
    if (eTarget != GL_ELEMENT_ARRAY_BUFFER_ARB) return;
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent()) p->hGLIndexBuffer = 0;
}

// The name stays 0 when the entry is not loaded or OpenGL hands none out; the texture creators
// take 0 as failure.
GLuint GenerateName( GLEntryPoints::PFN_glGenTextures pfn )
{
    GLuint n = 0;
    if (pfn != nullptr) pfn(1, &n);
    return n;
}

} // namespace

// The back-end's operations, with the device's own members at hand
struct GLResources
{
    // -----------------------------------------------------------------------------------------
    // Vertex and index buffers

    static bool CreateBuffer( GFXDevice &d, GFXHandle &h, uint32_t iSize, uint32_t iUsage, GLenum eTarget, bool bStatic, bool bDynamic,
                              Array<GFXHandle, 0> &aLive )
    {
        h = 0;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // Usage 0 needs the static capability and usage 1 the dynamic one; any other value is
        // refused before a name is generated.
        if (!d.bInitialized || !(iUsage == 0 ? bStatic : iUsage == 1 ? bDynamic : false)) return false;
        if (!gl.glGenBuffersARB || !gl.glBindBufferARB || !gl.glBufferDataARB) return false;
        GLuint n = 0;
        gl.glGenBuffersARB(1, &n);
        if (n == 0) return false;
        gl.glBindBufferARB(eTarget, n);
        // Reserves iSize bytes without contents, which arrive later through UpdateBuffer. The
        // usage hint given here is the one a discard reads back from the driver.
        gl.glBufferDataARB(eTarget, GLsizeiptrARB(iSize), nullptr, iUsage == 1 ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB);
        // With a buffer left bound, OpenGL would take the client pointers of later vertex or index
        // calls for offsets into it.
        gl.glBindBufferARB(eTarget, 0);
        ForgetBoundIndexBuffer(eTarget);
        h = n;
        // The list holds the same value as the caller's handle, and DestroyBuffer looks it up by
        // that value.
        aLive.Add(h);
        return true;
    }

    // Shared by both buffer kinds, which differ in eTarget alone. The buffer is bound just for the
    // upload, so the target is unbound and the context informed just as in CreateBuffer.
    static bool UpdateBuffer( GFXHandle h, GLenum eTarget, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (h == 0 || pData == nullptr || !gl.glBindBufferARB || !gl.glBufferSubDataARB) return false;
        gl.glBindBufferARB(eTarget, GLuint(h));
        // The handle carries neither size nor usage, so both are read back to rebuild an equal
        // store. The driver can then supply new memory while queued draws still read the old, and
        // the upload need not wait for them. Everything outside the written range becomes
        // undefined: after a discard that writes bytes 0 to 999 of a 4096-byte store, bytes 1000
        // to 4095 must be written again before a draw reads them.
        if (iOption == 1 && gl.glGetBufferParameterivARB && gl.glBufferDataARB)
        {
            // Discard: the whole store again, its old contents abandoned to the driver
            GLint iStoreSize = 0, iStoreUsage = 0;
            gl.glGetBufferParameterivARB(eTarget, GL_BUFFER_SIZE_ARB, &iStoreSize);
            gl.glGetBufferParameterivARB(eTarget, GL_BUFFER_USAGE_ARB, &iStoreUsage);
            gl.glBufferDataARB(eTarget, GLsizeiptrARB(iStoreSize), nullptr, GLenum(iStoreUsage));
        }
        gl.glBufferSubDataARB(eTarget, GLintptrARB(iOffset), GLsizeiptrARB(iSize), pData);
        gl.glBindBufferARB(eTarget, 0);
        ForgetBoundIndexBuffer(eTarget);
        return true;
    }

    // Clears the caller's handle, so a second destroy through the same variable does nothing.
    static void DestroyBuffer( GFXHandle &h, Array<GFXHandle, 0> &aLive )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (h == 0) return;
        const GLuint n = GLuint(h);
        GFXDeviceContext::ReleaseCurrentDrawBindings();      // its name may come back for another buffer
        if (gl.glDeleteBuffersARB) gl.glDeleteBuffersARB(1, &n);
        // Must come before h is cleared, because the entry is found by its old value.
        aLive.Remove(h);
        h = 0;
    }

    // Supplies the vertex target, its pair of capabilities and its live list to CreateBuffer. To
    // OpenGL the store is plain bytes, so the unnamed arguments play no part.
    static bool CreateVertexBuffer( GFXDevice &d, GFXHandle &h, uint32_t, uint32_t iSize, uint32_t iUsage, uint32_t, uint32_t )
    {
        return CreateBuffer(d, h, iSize, iUsage, GL_ARRAY_BUFFER_ARB, d.oCaps.bStaticVertexBuffers, d.oCaps.bDynamicVertexBuffers,
                            d.aLiveVertexBuffers);
    }
    // The element array target is what makes ForgetBoundIndexBuffer act after the shared code has
    // unbound the buffer.
    static bool CreateIndexBuffer( GFXDevice &d, GFXHandle &h, uint32_t, uint32_t iSize, uint32_t iUsage, uint32_t )
    {
        return CreateBuffer(d, h, iSize, iUsage, GL_ELEMENT_ARRAY_BUFFER_ARB, d.oCaps.bStaticIndexBuffers, d.oCaps.bDynamicIndexBuffers,
                            d.aLiveIndexBuffers);
    }
    static bool UpdateVertexBuffer( GFXDevice &, GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        return UpdateBuffer(h, GL_ARRAY_BUFFER_ARB, iOffset, iSize, pData, iOption);
    }
    static bool UpdateIndexBuffer( GFXDevice &, GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        return UpdateBuffer(h, GL_ELEMENT_ARRAY_BUFFER_ARB, iOffset, iSize, pData, iOption);
    }
    static void DestroyVertexBuffer( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveVertexBuffers); }
    static void DestroyIndexBuffer ( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveIndexBuffers); }

    // -----------------------------------------------------------------------------------------
    // Render buffers (depth only)

    static bool CreateRenderBuffer( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, GFXHandle & )
    {
        h = 0;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (!d.oCaps.bFramebufferObjects || !gl.glGenRenderbuffersEXT || !gl.glBindRenderbufferEXT || !gl.glRenderbufferStorageEXT)
            return false;
        GLenum eInternal = 0;
        // Formats 14 to 16 match the depth formats of LookUpLevelSpec. The choice is made before a
        // name is generated, so a refused format leaves nothing to clean up.
        switch (eFormat)
        {
        case 14: eInternal = GL_DEPTH_COMPONENT32; break;
        case 15: eInternal = GL_DEPTH_COMPONENT24; break;
        case 16: eInternal = GL_DEPTH_COMPONENT16; break;
        default: return false;
        }
        GLuint n = 0;
        gl.glGenRenderbuffersEXT(1, &n);
        if (n == 0) return false;
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, n);
        gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, eInternal, GLsizei(iWidth), GLsizei(iHeight));
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        h = n;
        d.aLiveRenderBuffers.Add(h);
        return true;
    }

    // CreateRenderBuffer requires the same capability, so while the flag is off there is no handle
    // of its making to delete.
    static void DestroyRenderBuffer( GFXDevice &d, GFXHandle &h, GFXHandle & )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (!d.oCaps.bFramebufferObjects || h == 0) return;
        const GLuint n = GLuint(h);
        if (gl.glDeleteRenderbuffersEXT) gl.glDeleteRenderbuffersEXT(1, &n);
        d.aLiveRenderBuffers.Remove(h);
        h = 0;
    }

    // -----------------------------------------------------------------------------------------
    // 2D textures

    static bool CreateTexture2D( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                                 uint32_t eUsage, uint32_t, const void *pData, uint64_t iDataBytes, uint32_t eDataFormat,
                                 GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor )
    {
        h = 0;
        const GFXDevice::Caps &c = d.oCaps;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // A mip chain needs the mipmap capability, while a single level passes without it.
        if (iWidth == 0 || iHeight == 0 || iMipCount == 0 || (iMipCount > 1 && !c.bMipmaps)) return false;
        GLenum eTarget = GL_TEXTURE_2D;
        // The size decides the target, and each target has its own limit. 256 x 128 becomes an
        // ordinary 2D texture; 640 x 480 needs the rectangle capability. AttachTexture must reach
        // the same answer later from the texture's size.
        if (Math::IsPowerOf2(iWidth) && Math::IsPowerOf2(iHeight))
        {
            if (iWidth > uint32_t(c.iMaxTextureSize) || iHeight > uint32_t(c.iMaxTextureSize)) return false;
        }
        else
        {
            if (!c.bRectangleTextures) return false;
            if (iWidth > uint32_t(c.iMaxRectangleTextureSize) || iHeight > uint32_t(c.iMaxRectangleTextureSize)) return false;
            eTarget = GL_TEXTURE_RECTANGLE_ARB;
        }

        const GLuint n = GenerateName(gl.glGenTextures);
        if (n == 0) return false;
        // The handle and the live list entry are set before the levels are specified, because the
        // failure path destroys the texture through this handle and takes it off the list.
        h = n;
        d.aLiveTextures2D.Add(h);
        ActivateUnit0(c);
        if (gl.glBindTexture) gl.glBindTexture(eTarget, n);

        // Depends on the bind just above, since glTexImage2D writes to the texture bound at
        // eTarget on the active unit.
        if (!SpecifyLevels(c, eTarget, eFormat, iWidth, iHeight, iMipCount, pData, iDataBytes, eDataFormat, false))
        {
            d.DestroyHardwareTexture2D(h, hPixelBuffer, hSecond);
            h = 0;
            return false;
        }

        if (gl.glTexParameteri)
        {
            // OpenGL's default minification filter reads mip levels, and a texture with just one
            // level would then count as incomplete and not be sampled. One level therefore gets
            // GL_NEAREST.
            gl.glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, iMipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            gl.glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.glTexParameteri(eTarget, GL_TEXTURE_WRAP_S, GL_CLAMP);
            gl.glTexParameteri(eTarget, GL_TEXTURE_WRAP_T, GL_CLAMP);
        }
        // Transparent black is OpenGL's default border colour, so 0 needs no call.
        if (iBorderColor != 0 && gl.glTexParameterfv)
        {
            // Red is in the highest byte and alpha in the lowest. 0xFF800040 gives red 1.0, green
            // about 0.502, blue 0.0 and alpha about 0.251.
            const GLfloat aColor[4] = { GLfloat((iBorderColor >> 24) & 0xFF) / 255.0f, GLfloat((iBorderColor >> 16) & 0xFF) / 255.0f,
                                        GLfloat((iBorderColor >> 8) & 0xFF) / 255.0f, GLfloat(iBorderColor & 0xFF) / 255.0f };
            gl.glTexParameterfv(eTarget, GL_TEXTURE_BORDER_COLOR, aColor);
        }

        // Dynamic textures stream their updates through a pixel buffer where there is one
        hPixelBuffer = 0;
        // The pixel buffer is optional. If the capability, an entry or the name is not to be had,
        // hPixelBuffer stays 0, the create still succeeds and UpdateTexture2D uploads straight
        // from client memory.
        if (eUsage == 1 && c.bPixelBufferObjects && gl.glGenBuffersARB && gl.glBindBufferARB && gl.glBufferDataARB)
        {
            GLuint p = 0;
            gl.glGenBuffersARB(1, &p);
            if (p != 0)
            {
                hPixelBuffer = p;
                gl.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, p);
                // Room for the whole of level 0: 256 x 256 texels of data format 3 take 262144
                // bytes. The size is not binding, as UpdateTexture2D specifies the store again for
                // each rectangle it sends.
                gl.glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB,
                                   GLsizeiptrARB(uint64_t(iWidth) * iHeight * PixelBufferTexelBytes(eDataFormat)), nullptr, GL_STREAM_DRAW_ARB);
                // While an unpack buffer is bound, glTexImage2D and glTexSubImage2D read their
                // pixel pointer as an offset into it, which would break uploads from client
                // memory.
                gl.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
            }
        }
        return true;
    }

    static bool UpdateTexture2D( GFXDevice &d, GFXHandle h, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                 uint32_t, const void *pData, uint32_t eDataFormat, GFXHandle hPixelBuffer, uint32_t )
    {
        // Without a texture there is nothing to update, which counts as success and not as an
        // error.
        if (h == 0) return true;
        const GFXDevice::Caps &c = d.oCaps;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // The largest 32-bit value is not a level but a request: write level 0 and have the levels
        // below rebuilt from it.
        const bool bGenerateMipmaps = iLevel == 0xFFFFFFFFu;
        if (bGenerateMipmaps) iLevel = 0;
        ActivateUnit0(c);
        if (gl.glBindTexture) gl.glBindTexture(GL_TEXTURE_2D, GLuint(h));
        if (gl.glEnable) gl.glEnable(GL_TEXTURE_2D);

        const void *pPixels = pData;
        const bool bPixelBuffer = hPixelBuffer != 0 && gl.glBindBufferARB && gl.glBufferDataARB;
        if (bPixelBuffer)
        {
            // Covers the updated rectangle, not the texture: 64 x 32 texels of data format 5 take
            // 8192 bytes. pData must hold at least that many.
            const uint64_t iBytes = uint64_t(iWidth) * iHeight * PixelBufferTexelBytes(eDataFormat);
            gl.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GLuint(hPixelBuffer));
            // A new store for each update lets the driver keep the previous one until pending
            // uploads have read it, so the mapping below need not wait.
            gl.glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, GLsizeiptrARB(iBytes), nullptr, GL_STREAM_DRAW_ARB);
            void *pMapped = gl.glMapBufferARB ? gl.glMapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB) : nullptr;
            if (pMapped != nullptr)
            {
                if (pData != nullptr && iBytes != 0) std::memcpy(pMapped, pData, size_t(iBytes));
                // The buffer must be unmapped before glTexSubImage2D, because OpenGL refuses to
                // read from a mapped one.
                if (gl.glUnmapBufferARB) gl.glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
            }
            pPixels = nullptr;                              // offset 0 of the bound pixel buffer
        }
        const bool bAutoMipmaps = bGenerateMipmaps && c.bAutoMipmapGeneration && gl.glTexParameteri;
        // Has to be on before the upload, since the rebuild is set off by the change to level 0.
        if (bAutoMipmaps) gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 1);

        GLenum ePixels = 0, eType = 0;
        // Narrower than the table used at creation: data formats 1, 3 and 5 can be updated. For
        // others ePixels stays 0, which skips the upload and makes the result false.
        switch (eDataFormat)
        {
        case 1: ePixels = GL_RGB;  eType = GL_UNSIGNED_BYTE; break;
        case 3: ePixels = GL_RGBA; eType = GL_UNSIGNED_BYTE; break;
        case 5: ePixels = GL_BGRA; eType = GL_UNSIGNED_INT_8_8_8_8_REV; break;
        default: break;
        }
        if (ePixels != 0 && gl.glTexSubImage2D)
            gl.glTexSubImage2D(GL_TEXTURE_2D, GLint(iLevel), GLint(x), GLint(y), GLsizei(iWidth), GLsizei(iHeight), ePixels, eType, pPixels);

        // The state goes back also when the data format is refused
        if (bAutoMipmaps) gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 0);
        if (bPixelBuffer) gl.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
        if (gl.glDisable) gl.glDisable(GL_TEXTURE_2D);
        return ePixels != 0;
    }

    // Shared by all texture kinds, which differ in their live list. The context must forget the
    // handle, because OpenGL may give a deleted name to the next texture and a remembered binding
    // would then pass for the new one.
    static void DestroyTexture( GFXHandle &h, Array<GFXHandle, 0> &aLive )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (h == 0) return;
        const GLuint n = GLuint(h);
        if (gl.glDeleteTextures) gl.glDeleteTextures(1, &n);
        if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent()) p->ForgetTexture(h);
        aLive.Remove(h);
        h = 0;
    }

    // The pixel buffer is in no live list, so this handle is what leads to its deletion. Either
    // handle may be 0 and is then skipped on its own.
    static void DestroyTextureWithPixelBuffer( GFXHandle &h, GFXHandle &hPixelBuffer, Array<GFXHandle, 0> &aLive )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (hPixelBuffer != 0)
        {
            const GLuint p = GLuint(hPixelBuffer);
            if (gl.glDeleteBuffersARB) gl.glDeleteBuffersARB(1, &p);
            hPixelBuffer = 0;
        }
        DestroyTexture(h, aLive);
    }

    static void DestroyTexture2D( GFXDevice &d, GFXHandle &h, GFXHandle &hPixelBuffer, GFXHandle & )
    {
        DestroyTextureWithPixelBuffer(h, hPixelBuffer, d.aLiveTextures2D);
    }

    // -----------------------------------------------------------------------------------------
    // 3D textures: level 0 of 24-bit RGB only

    static bool CreateTexture3D( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth,
                                 uint32_t iMipCount, uint32_t, uint32_t, const void *pData, uint64_t iDataBytes, uint32_t eDataFormat,
                                 GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t )
    {
        h = 0;
        const GFXDevice::Caps &c = d.oCaps;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // Width and height must be powers of two here, with no rectangle fallback as for 2D
        // textures. A depth below 2 is refused.
        if (iWidth == 0 || iHeight == 0 || !Math::IsPowerOf2(iWidth) || !Math::IsPowerOf2(iHeight) || iDepth < 2) return false;
        if (iMipCount == 0 || (iMipCount > 1 && !c.bMipmaps)) return false;
        if (iWidth > uint32_t(c.iMaxVolumeTextureSize) || iHeight > uint32_t(c.iMaxVolumeTextureSize)) return false;
        const GLuint n = GenerateName(gl.glGenTextures);
        if (n == 0) return false;
        h = n;
        d.aLiveTextures3D.Add(h);
        ActivateUnit0(c);
        if (gl.glBindTexture) gl.glBindTexture(GL_TEXTURE_3D_EXT, n);
        // The widened first factor carries the whole product in 64 bits. 64 x 64 x 16 texels of 3
        // bytes make 196608.
        const uint64_t iBytes = uint64_t(iWidth) * iHeight * iDepth * 3;
        // Tested after the name exists, so a refusal has to destroy the texture again. A null
        // pData passes whatever iDataBytes says, as it just reserves storage.
        const bool bAllowed = eFormat == 1 && eDataFormat == 1 && gl.glTexImage3DEXT != nullptr
                           && (pData == nullptr || iBytes <= iDataBytes);
        if (!bAllowed)
        {
            d.DestroyHardwareTexture3D(h, hPixelBuffer, hSecond);
            h = 0;
            return false;
        }
        gl.glTexImage3DEXT(GL_TEXTURE_3D_EXT, 0, GL_RGB, GLsizei(iWidth), GLsizei(iHeight), GLsizei(iDepth), 0, GL_RGB, GL_UNSIGNED_BYTE, pData);
        return true;
    }

    static void DestroyTexture3D( GFXDevice &d, GFXHandle &h, GFXHandle &hPixelBuffer, GFXHandle & )
    {
        DestroyTextureWithPixelBuffer(h, hPixelBuffer, d.aLiveTextures3D);
    }

    // -----------------------------------------------------------------------------------------
    // Cube textures: six faces, each its own mip chain and payload

    static bool CreateTextureCube( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iSize, uint32_t iMipCount,
                                   const void *const aFaces[6], uint64_t iFaceBytes, uint32_t eDataFormat )
    {
        h = 0;
        const GFXDevice::Caps &c = d.oCaps;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (iSize == 0 || iMipCount == 0 || (iMipCount > 1 && !c.bMipmaps) || !c.bCubeMapTextures) return false;
        // Faces are square, so one size is checked for both sides against the cube map limit.
        if (!Math::IsPowerOf2(iSize) || iSize > uint32_t(c.iMaxCubeMapTextureSize)) return false;
        // Stays enabled while the faces are specified, so the early return for a failed name has
        // to switch it off as well as the normal end.
        if (gl.glEnable) gl.glEnable(GL_TEXTURE_CUBE_MAP_ARB);
        const GLuint n = GenerateName(gl.glGenTextures);
        if (n == 0)
        {
            if (gl.glDisable) gl.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
            return false;
        }
        h = n;
        d.aLiveTexturesCube.Add(h);
        ActivateUnit0(c);
        if (gl.glBindTexture) gl.glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, n);
        bool bOk = true;
        // The first refused face ends the loop, and the faces already specified go with the
        // texture below.
        for (uint32_t f = 0; f < 6 && bOk; ++f)
        {
            // The six face targets have consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so
            // f = 3 addresses -Y; aFaces must follow that order. iFaceBytes is the limit for one
            // face, not for all six together.
            bOk = SpecifyLevels(c, GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + f, eFormat, iSize, iSize, iMipCount,
                                aFaces ? aFaces[f] : nullptr, iFaceBytes, eDataFormat, true);
            if (bOk && gl.glTexParameteri)
            {
                // Parameters belong to the cube as a whole, so the later faces set the same values
                // again.
                gl.glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                gl.glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                gl.glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP);
                gl.glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP);
            }
        }
        if (gl.glDisable) gl.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        if (!bOk)
        {
            d.DestroyHardwareTextureCUBE(h);
            h = 0;
        }
        return bOk;
    }

    static bool UpdateTextureCube( GFXDevice &d, GFXHandle h, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                   const void *const aFaces[6], uint32_t eDataFormat )
    {
        // As in UpdateTexture2D, a zero handle succeeds without any work.
        if (h == 0) return true;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        ActivateUnit0(d.oCaps);
        if (gl.glBindTexture) gl.glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, GLuint(h));
        if (gl.glEnable) gl.glEnable(GL_TEXTURE_CUBE_MAP_ARB);
        // Data formats 1 and 3 can be updated. Any other leaves the faces alone and returns false,
        // though the bind and the enable and disable around the upload still take place.
        const GLenum ePixels = eDataFormat == 1 ? GL_RGB : eDataFormat == 3 ? GL_RGBA : 0;
        if (ePixels != 0 && gl.glTexSubImage2D)
            for (uint32_t f = 0; f < 6; ++f)
                gl.glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + f, GLint(iLevel), GLint(x), GLint(y), GLsizei(iWidth), GLsizei(iHeight),
                                   ePixels, GL_UNSIGNED_BYTE, aFaces ? aFaces[f] : nullptr);
        if (gl.glDisable) gl.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        return ePixels != 0;
    }

    static void DestroyTextureCube( GFXDevice &d, GFXHandle &h )    { DestroyTexture(h, d.aLiveTexturesCube); }

    // -----------------------------------------------------------------------------------------
    // Off-screen drawing objects

    static bool CheckFramebufferStatus( )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // The status is that of the framebuffer now bound, so callers attach everything first and
        // restore the old binding afterwards. An entry that is not loaded counts as incomplete,
        // since nothing can confirm the object.
        if (!gl.glCheckFramebufferStatusEXT) return false;
        const GLenum e = gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (e == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
        const char *pName = "GL FBO PROGRAMMING ERROR";
        switch (e)
        {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:          pName = "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"; break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:  pName = "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"; break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:          pName = "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"; break;
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:             pName = "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"; break;
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:         pName = "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT"; break;
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:         pName = "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT"; break;
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT:                    pName = "GL_FRAMEBUFFER_UNSUPPORTED_EXT"; break;
        case kRetiredDuplicateAttachment:
        default:                                                break;
        }
        Log::Warning(kLogRendering, pName);
        return false;
    }

    // Attached at level 0, as a rectangle texture when its sides are not powers of two
    static void AttachTexture( GLenum eAttachment, const GFXTexture *p )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (!gl.glFramebufferTexture2DEXT) return;
        // Has to agree with the target CreateTexture2D chose, because OpenGL refuses to attach a
        // name under a target it was not created with. 512 x 512 gives the 2D target, 800 x 600
        // the rectangle one.
        const GLenum eTarget = p->HasPowerOfTwoSize() ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, eAttachment, eTarget, GLuint(p->GetHardwareHandle()), 0);
    }

    // Render buffers and textures have separate name spaces in OpenGL, so the same number can mean
    // one of each. The usage tells which kind the handle names.
    static void AttachDepth( const GFXTexture *p )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (p->GetUsage() == GFXTexture::kUsageRenderBuffer)
        {
            if (gl.glFramebufferRenderbufferEXT)
                gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, GLuint(p->GetHardwareHandle()));
        }
        else AttachTexture(GL_DEPTH_ATTACHMENT_EXT, p);
    }

    // Asks OpenGL instead of relying on the device's record, so a framebuffer bound by other code
    // is restored too. 0 is the window's own framebuffer and also the answer when the query entry
    // is not loaded.
    static GLuint CurrentFramebuffer( )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        GLint i = 0;
        if (gl.glGetIntegerv) gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &i);
        return GLuint(i);
    }

    // The selection is stored in the bound framebuffer object, so the object must be bound first.
    // With two attachments a draw can write to both, while reads come from the first.
    static void SetColorBuffers( bool bTwo )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (bTwo)
        {
            static const GLenum aBuffers[2] = { GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT };
            if (gl.glDrawBuffersARB) gl.glDrawBuffersARB(2, aBuffers);
        }
        else if (gl.glDrawBuffer) gl.glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
        if (gl.glReadBuffer) gl.glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    }

    static void SetDrawAndReadBuffer( GLenum e )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (gl.glDrawBuffer) gl.glDrawBuffer(e);
        if (gl.glReadBuffer) gl.glReadBuffer(e);
    }

    static bool HasFramebufferEntries( )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        // Bind and delete are demanded along with generate, so an object that proves unusable can
        // be unbound and removed again.
        return gl.glGenFramebuffersEXT && gl.glBindFramebufferEXT && gl.glDeleteFramebuffersEXT;
    }

    // Both kinds: bDepthOnlyAllowed for render-to-texture objects
    static bool CreateObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle,
                              bool bRenderToTexture )
    {
        *pHandle = 0;
        const GFXDevice::Caps &c = d.oCaps;
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (pDepth == nullptr) return false;                // no colour without depth, and never nothing
        if (pColor == nullptr && !bRenderToTexture) return false;
        // A second colour needs the capability to draw into several buffers, and it cannot stand
        // without a first.
        if (pColor2 != nullptr && (!c.bDrawBuffers || pColor == nullptr)) return false;
        if (pColor != nullptr)
        {
            // With colour present, both colours must be render targets, while depth may be a
            // render target or a render buffer. The depth-only case is checked further down, where
            // a render buffer is refused.
            if (pColor->GetUsage() != GFXTexture::kUsageRenderTarget) return false;
            if (pDepth->GetUsage() != GFXTexture::kUsageRenderTarget && pDepth->GetUsage() != GFXTexture::kUsageRenderBuffer) return false;
            if (pColor2 != nullptr && pColor2->GetUsage() != GFXTexture::kUsageRenderTarget) return false;
        }
        if (!c.bFramebufferObjects || !HasFramebufferEntries()) return false;

        // Creating an object must not redirect drawing already under way, so each way out after
        // the bind puts this framebuffer back.
        const GLuint iSaved = CurrentFramebuffer();
        GLuint n = 0;
        gl.glGenFramebuffersEXT(1, &n);
        if (n == 0) return false;
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, n);
        if (pColor == nullptr)
        {
            // Depth only (shadow maps): no colour buffer to draw into or read from
            if (pDepth->GetUsage() != GFXTexture::kUsageRenderTarget)
            {
                gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, iSaved);
                gl.glDeleteFramebuffersEXT(1, &n);
                return false;
            }
            // The framebuffer extension counts an object as incomplete when its draw or read
            // buffer names an attachment that is empty. With no colour attached both must be
            // GL_NONE before the status is checked.
            SetDrawAndReadBuffer(GL_NONE);
            AttachTexture(GL_DEPTH_ATTACHMENT_EXT, pDepth);
        }
        else
        {
            SetColorBuffers(pColor2 != nullptr);
            AttachTexture(GL_COLOR_ATTACHMENT0_EXT, pColor);
            AttachDepth(pDepth);
            if (pColor2 != nullptr) AttachTexture(GL_COLOR_ATTACHMENT1_EXT, pColor2);
        }
        // Runs while the new object is still bound; after the next line it would judge the
        // restored framebuffer instead.
        const bool bComplete = CheckFramebufferStatus();
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, iSaved);
        if (!bComplete)
        {
            gl.glDeleteFramebuffersEXT(1, &n);
            return false;
        }
        *pHandle = n;
        GFXDevice::FBOData o;
        // The record keeps the texture pointers and the address of the caller's handle variable,
        // not copies of what they point to. They should stay valid until DestroyObject removes the
        // entry.
        o.pColor = pColor; o.pDepth = pDepth; o.pColor2 = pColor2; o.pHandle = pHandle;
        (bRenderToTexture ? d.oRenderToTextureObjects : d.oFramebufferObjects).Add(uint32_t(n), o);
        return true;
    }

    // The table must be the one that CreateObject filed the object in, as the entry is found there
    // by the framebuffer's name. A null pointer or a zero handle is accepted and does nothing.
    static void DestroyObject( IntegerHashTable<GFXDevice::FBOData, 0> &oTable, GFXHandle *pHandle )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (pHandle == nullptr || *pHandle == 0) return;
        const GLuint n = GLuint(*pHandle);
        if (gl.glDeleteFramebuffersEXT) gl.glDeleteFramebuffersEXT(1, &n);
        oTable.Remove(uint32_t(n));
        *pHandle = 0;
    }

    static bool CreateFramebufferObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
    {
        return CreateObject(d, pColor, pDepth, pColor2, pHandle, false);
    }
    // The flag admits objects with depth alone and files the record in the table that
    // EnableRenderToTexture searches.
    static bool CreateRenderToTextureObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
    {
        return CreateObject(d, pColor, pDepth, pColor2, pHandle, true);
    }
    static void DestroyFramebufferObject( GFXDevice &d, GFXHandle *pHandle )      { DestroyObject(d.oFramebufferObjects, pHandle); }
    static void DestroyRenderToTextureObject( GFXDevice &d, GFXHandle *pHandle )  { DestroyObject(d.oRenderToTextureObjects, pHandle); }

    // The order is colour, depth, second colour, with null for what an object does not have. A
    // null record clears all three, which is how the disable functions use it.
    static void SetCurrentTextures( GFXTexture *(&a)[3], const GFXDevice::FBOData *p )
    {
        a[0] = p ? p->pColor : nullptr;
        a[1] = p ? p->pDepth : nullptr;
        a[2] = p ? p->pColor2 : nullptr;
    }

    // Refused while a render-to-texture object is enabled, whereas EnableRenderToTexture has no
    // such check. The two kinds can therefore nest one way: framebuffer object outside,
    // render-to-texture inside.
    static bool EnableFramebuffer( GFXDevice &d, GFXHandle h )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (h == 0 || d.hCurrentRenderToTexture != 0 || !gl.glBindFramebufferEXT) return false;
        GFXDeviceContext::ReleaseCurrentDrawBindings();
        const GFXDevice::FBOData *p = d.oFramebufferObjects.Get(uint32_t(h));
        if (p == nullptr) return false;
        // There is one slot per kind, so an enable should be followed by its disable before the
        // next one. Enabling A and then B stores A's name, and the disable would return to A
        // instead of the window.
        d.iSavedFramebufferBinding = CurrentFramebuffer();
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(h));
        SetColorBuffers(p->pColor2 != nullptr);
        SetCurrentTextures(d.aFramebufferTextures, p);
        d.hCurrentFramebufferObject = h;
        return true;
    }

    // May be called with nothing enabled: the binding then stays as it is, the textures are
    // cleared and the result is still true.
    static bool DisableFramebuffer( GFXDevice &d )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        GFXDeviceContext::ReleaseCurrentDrawBindings();
        if (d.oCaps.bFramebufferObjects && d.hCurrentFramebufferObject != 0)
        {
            if (gl.glBindFramebufferEXT) gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, d.iSavedFramebufferBinding);
            d.iSavedFramebufferBinding = 0;
        }
        SetCurrentTextures(d.aFramebufferTextures, nullptr);
        d.hCurrentFramebufferObject = 0;
        return true;
    }

    static bool EnableRenderToTexture( GFXDevice &d, GFXHandle h )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (h == 0 || !gl.glBindFramebufferEXT) return false;
        GFXDeviceContext::ReleaseCurrentDrawBindings();
        const GFXDevice::FBOData *p = d.oRenderToTextureObjects.Get(uint32_t(h));
        if (p == nullptr) return false;
        // Has its own slot, so the one of EnableFramebuffer survives nesting. If framebuffer
        // object 5 is bound now, 5 is stored, and DisableRenderToTexture binds it again.
        d.iSavedRenderToTextureBinding = CurrentFramebuffer();
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(h));
        // Depth-only objects draw into and read from no colour buffer, matching what CreateObject
        // set for them.
        if (p->pColor == nullptr)               SetDrawAndReadBuffer(GL_NONE);
        else if (p->pDepth != nullptr)          SetDrawAndReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        SetCurrentTextures(d.aRenderToTextureTextures, p);
        d.hCurrentRenderToTexture = h;
        return true;
    }

    static bool DisableRenderToTexture( GFXDevice &d )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        GFXDeviceContext::ReleaseCurrentDrawBindings();
        // The test of the current handle keeps an unpaired call from binding the slot's leftover 0
        // over a framebuffer that is in use.
        if (d.oCaps.bFramebufferObjects && d.hCurrentRenderToTexture != 0)
        {
            if (gl.glBindFramebufferEXT) gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, d.iSavedRenderToTextureBinding);
            // Back to the window's back buffer, or to the colour of the object that was bound
            SetDrawAndReadBuffer(d.iSavedRenderToTextureBinding != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
            d.iSavedRenderToTextureBinding = 0;
        }
        SetCurrentTextures(d.aRenderToTextureTextures, nullptr);
        d.hCurrentRenderToTexture = 0;
        return true;
    }
};

// Fills the table through which the device reaches this back-end, so a new operation takes effect
// once its slot is set here. No update function is installed for 3D textures.
void InstallGLResourceVariants( GFXDevice::Variants &v )
{
    v.pCreateHardwareVertexBuffer       = &GLResources::CreateVertexBuffer;
    v.pUpdateHardwareVertexBuffer       = &GLResources::UpdateVertexBuffer;
    v.pDestroyHardwareVertexBuffer      = &GLResources::DestroyVertexBuffer;
    v.pCreateHardwareIndexBuffer        = &GLResources::CreateIndexBuffer;
    v.pUpdateHardwareIndexBuffer        = &GLResources::UpdateIndexBuffer;
    v.pDestroyHardwareIndexBuffer       = &GLResources::DestroyIndexBuffer;
    v.pCreateHardwareRenderBuffer       = &GLResources::CreateRenderBuffer;
    v.pDestroyHardwareRenderBuffer      = &GLResources::DestroyRenderBuffer;
    v.pCreateHardwareTexture2D          = &GLResources::CreateTexture2D;
    v.pUpdateHardwareTexture2D          = &GLResources::UpdateTexture2D;
    v.pDestroyHardwareTexture2D         = &GLResources::DestroyTexture2D;
    v.pCreateHardwareTexture3D          = &GLResources::CreateTexture3D;
    v.pDestroyHardwareTexture3D         = &GLResources::DestroyTexture3D;
    v.pCreateHardwareTextureCUBE        = &GLResources::CreateTextureCube;
    v.pUpdateHardwareTextureCUBE        = &GLResources::UpdateTextureCube;
    v.pDestroyHardwareTextureCUBE       = &GLResources::DestroyTextureCube;
    v.pCreateRenderToFramebufferObject  = &GLResources::CreateFramebufferObject;
    v.pDestroyRenderToFramebufferObject = &GLResources::DestroyFramebufferObject;
    v.pCreateRenderToTextureObject      = &GLResources::CreateRenderToTextureObject;
    v.pDestroyRenderToTextureObject     = &GLResources::DestroyRenderToTextureObject;
    v.pEnableRenderToFramebuffer        = &GLResources::EnableFramebuffer;
    v.pDisableRenderToFramebuffer       = &GLResources::DisableFramebuffer;
    v.pEnableRenderToTexture            = &GLResources::EnableRenderToTexture;
    v.pDisableRenderToTexture           = &GLResources::DisableRenderToTexture;
    // The occlusion query slots are filled by their own installer, so one call to this function
    // sets up both groups.
    InstallGLQueryVariants(v);
}

}} // namespace Corvane::EngineCore
