// Copies of an OpenGL render target's drawn surface: into a texture (full-screen effects, render
// maps, reflections) and into a pixel buffer in system memory (screenshots, scene read-backs). The
// target is made current for the copy; afterwards the device's window render target is current
// again, whichever target was current before.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// The device the target was made by (the kernel's when the target has no context)
GFXDevice *OwnerDevice( const GFXRenderTarget &t )
{
    const GFXDeviceContext *c = t.GetDeviceContext();
    if (c != nullptr && c->pDevice != nullptr) return c->pDevice;
    return Kernel::GetInstance()->pGFXDevice;
}

} // namespace

bool GFXRenderTarget::CopyToTexture_GL( GFXTexture *pTexture )
{
    if (pTexture == nullptr) return false;
    GFXDevice *d = OwnerDevice(*this);
    if (d == nullptr) return false;
    const GLEntryPoints &gl = GLEntryPoints::oTable;

    d->SetRenderTarget(this);
    if (gl.glActiveTextureARB) gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    const uint32_t w = d->GetCurrentRenderingSurfaceWidth(), h = d->GetCurrentRenderingSurfaceHeight();

    const bool bRectangle = (pTexture->GetDeviceKind() & 1u) != 0;
    const GLenum eTarget = bRectangle ? GLenum(GL_TEXTURE_RECTANGLE_ARB) : GLenum(GL_TEXTURE_2D);
    gl.glDisable(bRectangle ? GLenum(GL_TEXTURE_2D) : GLenum(GL_TEXTURE_RECTANGLE_ARB));
    gl.glEnable(eTarget);
    gl.glBindTexture(eTarget, GLuint(pTexture->GetHardwareHandle()));
    if (GFXDeviceContext *c = GFXDeviceContext::GetCurrent()) c->RebindTextureUnit(0);

    if (pTexture->GetWidth() == w && pTexture->GetHeight() == h)
    {
        // The whole surface: the level is specified again, in the format of the texture's channels.
        GLenum eInternal = 0;
        if      (pTexture->HasDepthChannel())                               eInternal = GL_DEPTH_COMPONENT;
        else if (pTexture->HasColorChannel() && pTexture->HasAlphaChannel()) eInternal = GL_RGBA;
        else if (pTexture->HasColorChannel())                               eInternal = GL_RGB;
        if (eInternal != 0) gl.glCopyTexImage2D(eTarget, 0, eInternal, 0, 0, GLsizei(w), GLsizei(h), 0);
    }
    else
    {
        // Another size: the area both share, updated in place.
        gl.glCopyTexSubImage2D(eTarget, 0, 0, 0, 0, 0, GLsizei(std::min<uint32_t>(pTexture->GetWidth(), w)),
                               GLsizei(std::min<uint32_t>(pTexture->GetHeight(), h)));
    }

    d->SetRenderTarget(d->GetDefaultRenderTarget());
    return true;
}

bool GFXRenderTarget::CopyToPixelBuffer_GL( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight )
{
    if (pBuffer == nullptr) return false;
    GFXDevice *d = OwnerDevice(*this);
    if (d == nullptr) return false;
    // A layout without a read format reads nothing (and leaves the current target alone).
    GLenum eFormat;
    switch (pBuffer->GetPixelFormat())
    {
    case GFXPixelBuffer::kPixelFormatR8G8B8:    eFormat = GL_RGB;  break;
    case GFXPixelBuffer::kPixelFormatR8G8B8A8:  eFormat = GL_RGBA; break;
    case GFXPixelBuffer::kPixelFormatB8G8R8:    eFormat = GL_BGR;  break;
    case GFXPixelBuffer::kPixelFormatB8G8R8A8:  eFormat = GL_BGRA; break;
    default:                                    return false;
    }
    const GLEntryPoints &gl = GLEntryPoints::oTable;

    d->SetRenderTarget(this);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // The rectangle is cut to the surface, and to the rows the buffer holds: pixels are never
    // written past its data.
    const uint32_t iSurfaceWidth = d->GetCurrentRenderingSurfaceWidth(), iSurfaceHeight = d->GetCurrentRenderingSurfaceHeight();
    const uint32_t w = x < iSurfaceWidth  ? std::min<uint32_t>(iWidth,  iSurfaceWidth  - x) : 0;
    uint32_t       h = y < iSurfaceHeight ? std::min<uint32_t>(iHeight, iSurfaceHeight - y) : 0;
    const uint32_t iHeld = pBuffer->pPixelData != nullptr ? pBuffer->GetPixelCount() : 0;
    if (w != 0) h = std::min<uint32_t>(h, iHeld / w);
    if (w != 0 && h != 0) gl.glReadPixels(GLint(x), GLint(y), GLsizei(w), GLsizei(h), eFormat, GL_UNSIGNED_BYTE, pBuffer->pPixelData);

    d->SetRenderTarget(d->GetDefaultRenderTarget());
    return true;
}

}} // namespace Corvane::EngineCore
