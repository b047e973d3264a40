#pragma once
// A device for tests of the draws that build their own geometry (grid, grass, ocean): initialised
// on the null back-end, its driver byte then set to OpenGL so that program operations dispatch to a
// counting program back-end and every primitive draw is counted (nothing reaches a graphics
// interface). The dynamic buffers get device copies from a stand-in back-end, whose update list
// tells each written range and its lock option.
//
//   class MyTest : public GFXSpecialDraw::Fixture { };
//   TEST_F(MyTest, X) { d.DrawGrid(1.0f, 2, line, major, true); EXPECT_EQ(d.Draws(), 1u); }

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXBufferBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GFXSpecialDraw {

using namespace Corvane::EngineCore;

// A texture with a size and mipmaps
struct SizedTexture : DrawFixtures::Texture
{
    SizedTexture( GFXHandle h, uint16_t w, uint16_t hgt, uint8_t iMips = 1 )
        : DrawFixtures::Texture(h, iMips, false, 0, !(IsPowerOfTwo(w) && IsPowerOfTwo(hgt)))
    {
        iWidth = w;
        iHeight = hgt;
    }
};

class Device : public GFXDeviceTestAccess
{
public:
    using GFXDevice::Get2DQuadBuffer;
    using GFXDevice::kDynamicBufferCurve;
    using GFXDevice::kDynamicBufferGrass;
    using GFXDevice::oModelMatrix;
    using GFXDevice::vEyePosition;
    uint32_t Draws( )               { return FrameCount(kStatDrawCalls); }
    uint32_t Vertices( )            { return FrameCount(kStatVertices); }
    PrimitiveType Primitive( )      { PrimitiveType e; GetPrimitiveType(e); return e; }
    GFXVertexBuffer *Buffer( DynamicBufferKind e )  { return Dynamic(e).pBuffer; }
    // Vertex i of a dynamic buffer's system copy: position and the four colour bytes
    struct V { float x, y, z; uint8_t c[4]; };
    V Vertex( DynamicBufferKind e, uint32_t i )
    {
        GFXVertexBuffer *b = Buffer(e);
        const uint8_t *p = b->GetSystemData() + size_t(i) * b->GetVertexSize();
        V o;
        std::memcpy(&o.x, p + b->GetPositionOffset(), 12);
        std::memcpy(o.c, p + b->GetColorOffset(), 4);
        return o;
    }
};

class Fixture : public ::testing::Test
{
protected:
    using Ctx = GFXDeviceContext;
    void SetUp( ) override
    {
        oSavedGL = GFXDevice::oVariantsGL;
        GFXDevice::oVariantsGL.pCreateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pCreateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pUpdateHardwareVertexBuffer  = GFXDevice::oVariantsNULL.pUpdateHardwareVertexBuffer;
        GFXDevice::oVariantsGL.pDestroyHardwareVertexBuffer = GFXDevice::oVariantsNULL.pDestroyHardwareVertexBuffer;
        Ctx::ResetCurrentForTests();
        ASSERT_TRUE(d.Init(0, 0, 160, 90, false, false, 0, false, nullptr, false, false, true));
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = true;
        c.bTextureCombine = true;
        c.bMultitexture = true;
        c.iMaxTextureUnits = 4;
        c.bQuads = true;
        c.iMaxAnisotropy = 8;
        d.SetDriver(GFXDevice::kDriverOpenGL);
        ctx = Ctx::GetCurrent();
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown( ) override
    {
        if (d.bDrawingGrass) d.DrawGrassEnd();
        d.Shutdown();
        GFXDevice::oVariantsGL = oSavedGL;
    }
    // Program use as a device with vertex and fragment programs would have it
    void UsePrograms( bool bFixedFunction )
    {
        GFXDevice::Caps &c = d.MutableCaps();
        c.bVertexPrograms = c.bFragmentPrograms = true;
        c.bFixedFunction = bFixedFunction;
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
    }
    static GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

    GFXBufferBackEnd oBuffers;
    CountingProgramBackEnd oPrograms { GFXDevice::kDriverOpenGL };
    Device d;
    Ctx *ctx = nullptr;
    GFXDevice::Variants oSavedGL;
};

} // namespace GFXSpecialDraw
