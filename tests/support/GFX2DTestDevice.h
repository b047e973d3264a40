#pragma once
// A device for tests of 2D drawing: initialised on the null back-end at a given size, its driver
// byte then set to OpenGL so that every primitive draw is counted (nothing reaches a graphics
// interface), a stand-in dummy texture, and the 2D rendering buffer's write window read back from
// its system copy.
//
//   class MyTest : public GFX2DTest::Fixture { };          // 160 x 90, fixed function, lines, quads
//   TEST_F(MyTest, X) { d.Draw2DBegin(false, 1.0f); ...; EXPECT_EQ(d.Window(), 4u); d.Vertex(0).x; }

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GFX2DTest {

using namespace Corvane::EngineCore;

struct V { float x, y, u, v; };

// A texture with a size (rectangle kind when not a power of two)
struct SizedTexture : DrawFixtures::Texture
{
    SizedTexture( GFXHandle h, uint16_t w, uint16_t hgt, bool bAlpha, bool bRectangle, uint8_t iMips = 1 )
        : DrawFixtures::Texture(h, iMips, bAlpha, 0, bRectangle)
    {
        iWidth = w;
        iHeight = hgt;
    }
};

class Device2D : public GFXDeviceTestAccess
{
public:
    using GFXDevice::fViewportAspect;
    GFXVertexBuffer *Buffer2D( )   { return Dynamic(kDynamicBuffer2DRendering).pBuffer; }
    uint32_t Start( )               { return Dynamic(kDynamicBuffer2DRendering).iBatchStart; }
    uint32_t End( )                 { return Dynamic(kDynamicBuffer2DRendering).iWriteCursor; }
    uint32_t Window( )              { return End() - Start(); }
    V Vertex( uint32_t i )          // i within the window
    {
        GFXVertexBuffer *b = Buffer2D();
        const uint8_t *p = b->GetSystemData() + size_t(Start() + i) * b->GetVertexSize();
        V o;
        std::memcpy(&o.x, p + b->GetPositionOffset(), 4);
        std::memcpy(&o.y, p + b->GetPositionOffset() + 4, 4);
        std::memcpy(&o.u, p + b->GetTexCoordOffset(0), 4);
        std::memcpy(&o.v, p + b->GetTexCoordOffset(0) + 4, 4);
        return o;
    }
    PrimitiveType Primitive( )      { PrimitiveType e; GetPrimitiveType(e); return e; }
    uint32_t Draws( )               { return FrameCount(kStatDrawCalls); }
};

class Fixture : public ::testing::Test
{
protected:
    using Ctx = GFXDeviceContext;
    void SetUp( ) override { Start(160, 90); }
    void Start( uint16_t w, uint16_t h )
    {
        Ctx::ResetCurrentForTests();
        ASSERT_TRUE(d.Init(0, 0, w, h, false, false, 0, false, nullptr, false, false, true));
        d.GetDummyTexture(&pOwnDummy);
        d.SetDummyTexture(&oDummy);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = true;
        c.bTextureCombine = true;
        c.bMultitexture = true;
        c.iMaxTextureUnits = 4;
        c.bLines = true;
        c.bAppendToDynamicBuffers = true;
        c.bQuads = true;
        c.bFragmentPrograms = false;
        c.bSecondTextureCombine = false;
        c.bNonPowerOfTwoTextures = false;
        d.SetDriver(GFXDevice::kDriverOpenGL);      // counted draws; the null back-end sends nothing
        ctx = Ctx::GetCurrent();
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown( ) override
    {
        if (d.bDrawing2D) d.Draw2DEnd();
        d.SetDefaultFont(nullptr);
        d.SetDriver(GFXDevice::kDriverNULL);
        d.SetDummyTexture(pOwnDummy);
        d.Shutdown();
    }
    bool Rect( Vector2 a, Vector2 b, bool bFilled = true, GFXColor c = Color(0xFFFFFFFF), uint8_t iBlend = 0, const GFXTexture *t = nullptr,
               float l = 0, float r = 0, float top = 0, float bottom = 0, float fRot = 0.0f )
    {
        return d.Draw2DRectangle(a, b, fRot, bFilled, c, iBlend, t, l, r, top, bottom, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    }
    static GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

    Device2D d;
    Ctx *ctx = nullptr;
    GFXTexture *pOwnDummy = nullptr;
    DrawFixtures::Texture oDummy { 0x99 };
};

} // namespace GFX2DTest
