// 2D texture creation of the OpenGL back-end from arbitrary bytes: format, data format, sides,
// level count, usage and capabilities from the head, the rest the payload (held in a block of its
// exact size). The OpenGL stand-in reads every byte an upload call would read, so a level that
// reaches past the payload is caught by the sanitizers; a refused texture must leave no name.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Volatile, so the compiler must keep the store and with it the reads in Touch that the sanitizers
// watch.
volatile uint8_t iSink = 0;
GLuint iNextName = 1;
// Textures and buffers share this one count, so a leak of either kind shows up in the checks at
// the end.
int iLiveNames = 0;

void Touch( const void *p, uint64_t n )
{
    const uint8_t *q = static_cast<const uint8_t *>(p);
    uint8_t s = 0;
    for (uint64_t i = 0; i < n; ++i) s ^= q[i];
    iSink = s;
}

// A packed or 16-bit type settles the size by itself; otherwise the format gives one byte per
// component. A 4 x 4 GL_RGB level of plain bytes is thus 48 bytes.
uint64_t TexelBytes( GLenum eFormat, GLenum eType )
{
    if (eType == GL_UNSIGNED_SHORT_5_6_5 || eType == GL_UNSIGNED_SHORT_4_4_4_4 || eType == GL_UNSIGNED_SHORT) return 2;
    if (eType == GL_UNSIGNED_INT_8_8_8_8_REV) return 4;
    switch (eFormat)
    {
    case GL_RGB:                return 3;
    case GL_RGBA: case GL_BGRA: return 4;
    default:                    return 1;
    }
}

void GLAPIENTRY GenNames( GLsizei n, GLuint *p )            { for (GLsizei i = 0; i < n; ++i) { p[i] = iNextName++; ++iLiveNames; } }
// The names are not looked at, so a repeated delete takes the count below zero and fails the
// checks for zero too.
void GLAPIENTRY DeleteNames( GLsizei n, const GLuint * )    { iLiveNames -= n; }
void GLAPIENTRY TexImage2D( GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum eFormat, GLenum eType, const GLvoid *p )
{
    // A null pointer asks OpenGL for storage without data, so there is nothing to read. The sides
    // are widened before the product so that it can't overflow 32 bits.
    if (p != nullptr) Touch(p, uint64_t(w) * uint64_t(h) * TexelBytes(eFormat, eType));
}
void GLAPIENTRY CompressedTexImage2D( GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei n, const void *p )
{
    // Reads the byte count that the caller passed, so a count larger than what is left of the
    // payload is caught.
    if (p != nullptr) Touch(p, uint64_t(n));
}
void GLAPIENTRY Bind( GLenum, GLuint )                      { }
void GLAPIENTRY Unit( GLenum )                              { }
void GLAPIENTRY Parameteri( GLenum, GLenum, GLint )         { }
void GLAPIENTRY Parameterfv( GLenum, GLenum, const GLfloat *p ) { Touch(p, 16); }
void GLAPIENTRY BufferData( GLenum, GLsizeiptrARB, const void *, GLenum ) { }

// Poses as an initialised OpenGL device without a window or context. The flag is cleared in the
// destructor because the base destructor runs afterwards and must not see an initialised device.
struct FuzzDevice : GFXDevice
{
    FuzzDevice( )   { eDriver = kDriverOpenGL; bInitialized = true; }
    ~FuzzDevice( )  { bInitialized = false; }
    Caps &MutableCaps( ) { return oCaps; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 9) return 0;
    GLEntryPoints &gl = GLEntryPoints::oTable;
    gl.Clear();
    gl.glGenTextures = &GenNames;
    gl.glDeleteTextures = &DeleteNames;
    gl.glGenBuffersARB = &GenNames;
    gl.glDeleteBuffersARB = &DeleteNames;
    gl.glTexImage2D = &TexImage2D;
    gl.glCompressedTexImage2DARB = &CompressedTexImage2D;
    gl.glBindTexture = &Bind;
    gl.glBindBufferARB = &Bind;
    gl.glActiveTextureARB = &Unit;
    gl.glTexParameteri = &Parameteri;
    gl.glTexParameterfv = &Parameterfv;
    gl.glBufferDataARB = &BufferData;
    InstallGLResourceVariants(GFXDevice::oVariantsGL);

    FuzzDevice d;
    GFXDevice::Caps &c = d.MutableCaps();
    // Bits 0-5 set the capabilities and limits, bit 6 withholds the payload and bit 7 sets the
    // last argument of the creation call.
    const uint8_t iCaps = pData[8];
    c.bMultitexture = iCaps & 1;
    c.bMipmaps = iCaps & 2;
    c.bRectangleTextures = iCaps & 4;
    c.bDepthTextures = iCaps & 8;
    c.bPixelBufferObjects = iCaps & 16;
    c.iMaxTextureSize = (iCaps & 32) ? 64 : 4096;
    c.iMaxRectangleTextureSize = 2048;

    const uint32_t eFormat = pData[0] % 32, eDataFormat = pData[1] % 32;
    // Sides run from 0 to 1099, so empty pictures and sides past the small limit of 64 both occur;
    // bytes 0x4C 0x04 make 1100 and wrap to 0.
    const uint32_t w = (uint32_t(pData[2]) | uint32_t(pData[3]) << 8) % 1100;
    const uint32_t h = (uint32_t(pData[4]) | uint32_t(pData[5]) << 8) % 1100;
    const uint32_t iMips = pData[6] % 16, eUsage = pData[7] % 4;
    std::vector<uint8_t> aPayload(pData + 9, pData + iSize);    // exactly the bytes given
    const bool bNoData = (iCaps & 64) != 0;

    // The count outlives a run, so it starts again here; iNextName just goes on.
    iLiveNames = 0;
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    // Without data the pointer is null but the payload's size is still passed, so the two may
    // disagree.
    const bool bOk = d.CreateHardwareTexture2D(hTexture, eFormat, w, h, iMips, eUsage, 0, bNoData ? nullptr : aPayload.data(),
                                               aPayload.size(), eDataFormat, hPixels, hSecond, (iCaps & 128) ? 0x80808080u : 0);
    if (bOk != (hTexture != 0)) __builtin_trap();
    // Checked before the destroy call, which could otherwise clean up what a refused creation had
    // left behind.
    if (!bOk && (iLiveNames != 0 || d.GetLiveTexture2DCount() != 0)) __builtin_trap();
    // Also runs after a refusal, with a zero texture handle, and must then leave the count at
    // zero.
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
    if (iLiveNames != 0 || d.GetLiveTexture2DCount() != 0 || hTexture != 0 || hPixels != 0) __builtin_trap();
    // The device is destroyed only on return, after the table has been cleared.
    gl.Clear();
    return 0;
}
