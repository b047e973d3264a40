#pragma once
// The shared steps of the device's 2D shapes and text: the model matrix of a rotated box, the
// texture, blend, program and colour set-up of a shape, and the write window of the 2D rendering
// buffer (locked behind the previous shape or from vertex 0, then drawn). Internal to the device.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

struct GFXDraw2D
{
    using Ctx = GFXDeviceContext;

    // The eighteen arguments the rectangle, rounded rectangle and ellipse share
    struct Shape
    {
        Vector2             vMin, vMax;
        float               fRotation;
        bool                bFilled;
        GFXColor            oColor;
        uint8_t             iBlendMode;
        const GFXTexture   *pTexture;
        float               fClipLeft, fClipRight, fClipTop, fClipBottom;
        float               fUOffset, fVOffset, fUScale, fVScale;
        uint8_t             iClampU, iClampV, iFilter;
    };

    // A given texture addressed in texels: a rectangle texture, on a device without non-power-of-two
    // textures unless bAnyDevice
    static bool         IsTexelAddressed    ( const GFXDevice &d, const GFXTexture *p, bool bAnyDevice );
    // The device's model matrix: identity for |rotation| < 1e-6, else the turn about the box centre
    // that keeps pixel distances under the viewport aspect (positive: clockwise on screen)
    static void         SetBoxModelMatrix   ( GFXDevice &d, const Vector2 &vMin, const Vector2 &vMax, float fRotation );
    static void         SetModelMatrix      ( GFXDevice &d, const Matrix44 &m );
    // The common shape set-up, without the model matrix; false when the program pair cannot be bound
    static bool         SetupShape          ( GFXDevice &d, const Shape &s, bool bTexels );
    // Unit 1 by blend mode on a device that combines (the multiply mode adds the dummy texture)
    static void         SetupSecondUnit     ( GFXDevice &d, Ctx *c, uint8_t iBlendMode );
    // Special program pair 7 with 40, or 55 for blend mode 1 (texel variants when asked) and the two
    // vertex constants; false when the pair cannot be bound
    static bool         BindPrograms        ( GFXDevice &d, Ctx *c, uint8_t iBlendMode, bool bTexels );
    // Doubling where no stage can double, then the vertex, material and constant colour slots
    static void         SetColor            ( GFXDevice &d, Ctx *c, GFXColor oColor, bool bNeedFixedFunction );
    // The 2D rendering buffer locked for n vertices behind the previous window (when bAppend and it
    // fits) or from vertex 0; null, nothing changed, when it cannot be locked
    static GFXVertexBuffer *LockWindow      ( GFXDevice &d, uint32_t n, bool bAppend );
    // Unlocked, the window ended after n vertices and drawn as e
    static void         DrawWindow          ( GFXDevice &d, GFXVertexBuffer *b, uint32_t n, GFXDevice::PrimitiveType e );
    // A cached unit shape drawn over the box: n vertices as e, the 2D buffer the source again after
    static void         DrawCached          ( GFXDevice &d, GFXVertexBuffer *p, uint32_t n, const Vector2 &vMin, const Vector2 &vMax,
                                              GFXDevice::PrimitiveType e );
    static GFXVertexBuffer *Buffer          ( GFXDevice &d )    { return d.aDynamicBuffers[GFXDevice::kDynamicBuffer2DRendering].pBuffer; }
};

}} // namespace Corvane::EngineCore
