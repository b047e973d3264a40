// Fixed-size points through the OpenGL immediate mode (compatibility profile only).

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Draws client-memory positions as points of one colour and size, sent vertex by vertex instead of
// through a buffer. Render state goes through the context's cache and is committed before glBegin,
// because OpenGL refuses state changes between glBegin and glEnd. A null pPoints draws nothing and
// still returns true.
bool GFXDevice::DrawPoints( const void *pPoints, uint32_t iCount, uint32_t iStride, GFXColor oColor, uint32_t iSize )
{
    VELMO_GFX_JOURNAL_BOOL("DrawPoints", pPoints, iCount, iStride, oColor, iSize)
    using Ctx = GFXDeviceContext;
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // The immediate-mode entries exist only where the OpenGL back-end loaded them
    if (eDriver != kDriverOpenGL || !gl.glVertex3f || !gl.glBegin || !gl.glEnd || !gl.glPointSize) return false;

    Ctx *c = Ctx::GetCurrent();
    Ctx::ReleaseDrawBindings(c);                        // immediate mode draws with the fixed function
    SetupViewport(1.0f);
    SetupRS();
    if (c != nullptr)
    {
        const uint32_t iUnits = GetUsableTextureUnitCount();
        for (uint32_t u = 0; u < iUnits; ++u) c->SetTexture(u, 0, 0);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 0);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSCurrentColor, oColor.GetR8G8B8A8());
    }
    Ctx::CommitState(c);

    gl.glPointSize(GLfloat(iSize));
    gl.glBegin(GL_POINTS);
    const uint8_t *p = static_cast<const uint8_t *>(pPoints);
    for (uint32_t i = 0; p != nullptr && i < iCount; ++i)
    {
        float v[3];
        // The first 12 bytes of an element are its x, y and z; memcpy frees pPoints and iStride
        // from float alignment. With iStride 20, point 2 comes from bytes 40 to 51.
        std::memcpy(v, p + size_t(i) * iStride, sizeof(v));
        gl.glVertex3f(v[0], v[1], v[2]);
    }
    gl.glEnd();
    // Point size outlasts glEnd, so it goes back to OpenGL's default.
    gl.glPointSize(1.0f);
    return true;
}

}} // namespace Corvane::EngineCore
