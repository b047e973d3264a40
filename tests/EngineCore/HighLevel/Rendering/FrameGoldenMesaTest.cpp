// Reference frames of the renderer on Mesa llvmpipe (SDL's offscreen driver), compared with the
// golden images in tests/data/golden: the cleared frame, a queued HUD text in a dynamic font (DejaVu
// Sans), lit, transparent and shadowed meshes. Deterministic: one rasteriser thread, a fixed 256 x
// 192 target, no anti-aliasing, time standing still and fixed random seeds; each scene drawn twice
// from scratch gives the same pixels.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GoldenImage.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// llvmpipe reports neither hardware rendering nor depth comparison: shadows need both forced on
void ForceShadowCapabilities( GFXDevice::Caps &c )
{
    c.bHardwareRendering = c.bShadowComparison = true;
}

class FrameGoldenMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override
    {
        StartRenderer(kWidth, kHeight, bForceShadows ? &ForceShadowCapabilities : nullptr);
    }
    void ReleaseResources( ) override
    {
        if (pFont) pFont->Release();
        if (s) s->Release();
        for (Resource *p : aResources) p->Release();
        pFont = nullptr;
        s = nullptr;
        aResources.clear();
    }
    // After 20 frames of warm-up, each with the text queued in font f, 1,000 more frames leave the
    // general and the device allocation counters where they were
    void ExpectSteadyFramesAllocateNothing( GFXFont *f )
    {
        auto Frame = [&]
        {
            r->GetHUDManager()->DrawTextA(Vector2(-0.9f, 0.5f), Vector2(0.9f, 0.9f), "Frame", f, 1);
            return r->Draw(s, true);
        };
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
        const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
        const uint32_t iDeviceCount = Memory::GetDeviceAllocCount(), iDeviceSize = Memory::GetDeviceAllocSize();
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(Frame());
        EXPECT_EQ(Memory::GetAllocCount(), iCount);
        EXPECT_EQ(Memory::GetAllocSize(), iSize);
        EXPECT_EQ(Memory::GetDeviceAllocCount(), iDeviceCount);
        EXPECT_EQ(Memory::GetDeviceAllocSize(), iDeviceSize);
    }
    GFXFont *DejaVu( )
    {
        std::ifstream f(kDejaVu, std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (s.empty() || !GFXFont::Create(GFXFont::kFontTypeDynamic, &pFont)) return nullptr;
        pFont->DynamicFontSetPreferredTextureSize(512);
        return pFont->DynamicFontSetData(s.data(), uint32_t(s.size())) ? pFont : nullptr;
    }

    // Scene building: a scene with an active camera at p turned by the angles (radians; a positive
    // angle about x looks down). Objects are made visible: new objects are not.
    Scene *NewScene( const Vector3 &p, const Vector3 &vAngles )
    {
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        EXPECT_TRUE(s->AddObject(c));
        c->Release();
        s->SetActiveCamera(c);
        Place(c, p, vAngles);
        return s;
    }
    static void Place( Object *o, const Vector3 &p, const Vector3 &vAngles )
    {
        o->GetTransform().SetTranslation(p, Transform::kGlobalSpace);
        Quaternion q;
        q.SetAngles(vAngles.x, vAngles.y, vAngles.z);
        o->GetTransform().SetRotation(q, Transform::kGlobalSpace);
    }
    GFXMesh *Box( const Vector3 &vSize )
    {
        GFXMesh *m = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
        aResources.push_back(m);
        EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(m->CreateSubset(), vSize, Vector3(0.0f)));
        m->ComputeBoundingVolumes();
        return m;
    }
    GFXMesh *Pane( float fSize )
    {
        GFXMesh *m = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
        aResources.push_back(m);
        EXPECT_TRUE(GFXMeshGenerator::GetInstance()->GeneratePlane(m->CreateSubset(), Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f),
                                                                   Vector3(0.0f, 1.0f, 0.0f), fSize, fSize, fSize));
        m->ComputeBoundingVolumes();
        return m;
    }
    GFXMaterial *Material( uint32_t iDiffuse, float fOpacity = 1.0f )
    {
        GFXMaterial *m = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        aResources.push_back(m);
        m->SetDiffuse(Color(iDiffuse));
        m->SetAmbient(Color(iDiffuse));
        m->SetOpacity(fOpacity);
        m->SetUseDepthTest(true);
        m->SetUseDepthWrite(fOpacity >= 1.0f);
        m->SetDynLightingReceiver(true);
        return m;
    }
    Object *Shape( GFXMesh *pMesh, GFXMaterial *pMaterial, const Vector3 &p, const Vector3 &vAngles = Vector3(0.0f) )
    {
        Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_TRUE(o->GetShapeAttributes()->CreateMeshInstance(pMesh));
        o->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
        o->SetVisible(true);
        Place(o, p, vAngles);
        EXPECT_TRUE(s->AddObject(o));
        o->Release();
        return o;
    }
    Object *Light( uint16_t iType, uint32_t iColor, const Vector3 &p, const Vector3 &vAngles )
    {
        Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        ObjectLightAttributes *l = o->GetLightAttributes();
        l->SetType(iType);
        l->SetColor(Color(iColor));
        l->SetActive(true);
        l->SetDynamic(true);
        l->ProjectDynamicShadows(iType == ObjectLightAttributes::kTypeDirectional);
        o->SetVisible(true);
        Place(o, p, vAngles);
        EXPECT_TRUE(s->AddObject(o));
        o->Release();
        return o;
    }

public:
    // The golden scenes, each built on the started renderer and drawn; the frame as read back
    GoldenImage::Image ClearedFrame( )
    {
        r->SetDefaultClearColor(Color(0x336699FF));
        EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
        return Read();
    }
    GoldenImage::Image QueuedText( )
    {
        GFXFont *f = DejaVu();
        EXPECT_NE(f, nullptr) << kDejaVu << " (fonts-dejavu-core)";
        if (f == nullptr) return GoldenImage::Image();
        r->SetDefaultClearColor(Color(0x404040FF));
        // Queued texts are not UTF-8: each byte is its own character (here Latin-1 letters)
        r->GetHUDManager()->DrawTextA(Vector2(-0.9f, 0.2f), Vector2(0.9f, 0.8f), "Velmo 42", f, 1);
        r->GetHUDManager()->DrawTextA(Vector2(-0.9f, -0.6f), Vector2(0.9f, 0.0f), "\xC5\xE9 gjq?", f, 1);
        EXPECT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
        return Read();
    }
    GoldenImage::Image LitOpaque( )
    {
        NewScene(Vector3(0.0f, 1.5f, 6.0f), Vector3(0.25f, 0.0f, 0.0f));
        s->SetBackgroundColor(Color(0x102030FF));
        s->SetAmbientColor(Color(0x303030FF));
        r->SetDefaultClearColor(Color(0x102030FF));
        GFXMesh *pBox = Box(Vector3(1.0f));
        Shape(pBox, Material(0xE04030FF), Vector3(-1.2f, 0.0f, 0.0f), Vector3(0.3f, 0.6f, 0.0f));
        Shape(pBox, Material(0x40C060FF), Vector3(1.2f, 0.0f, 0.0f), Vector3(0.0f, -0.5f, 0.2f));
        Shape(Box(Vector3(6.0f, 0.2f, 6.0f)), Material(0xC0C0C0FF), Vector3(0.0f, -0.8f, 0.0f));
        Light(ObjectLightAttributes::kTypeDirectional, 0xFFFFFFFF, Vector3(0.0f, 5.0f, 0.0f), Vector3(1.0f, 0.5f, 0.0f));
        EXPECT_TRUE(r->Draw(s, true));
        return Read();
    }
    // Three half-transparent panes, added nearest first, overlapping in the middle
    GoldenImage::Image TransparentPanes( )
    {
        NewScene(Vector3(0.0f, 0.0f, 6.0f), Vector3(0.0f));
        r->SetDefaultClearColor(Color(0x000000FF));
        s->SetBackgroundColor(Color(0x000000FF));
        GFXMesh *pPane = Pane(2.0f);
        auto Glass = [&]( uint32_t iColor ) { GFXMaterial *m = Material(iColor, 0.5f); m->SetDynLightingReceiver(false); m->SetDoubleSided(true); return m; };
        Shape(pPane, Glass(0x0000FFFF), Vector3(0.6f, -0.4f, 1.0f));   // nearest: blue
        Shape(pPane, Glass(0x00FF00FF), Vector3(0.0f, 0.0f, 0.0f));    // green
        Shape(pPane, Glass(0xFF0000FF), Vector3(-0.6f, 0.4f, -1.0f));  // farthest: red
        EXPECT_TRUE(r->Draw(s, true));
        return Read();
    }

    // The scene drawn on the kernel this test started, kept as the first drawing from scratch of its
    // name (each golden test starts its kernel afresh, as the drawings below do)
    GoldenImage::Image DrawnFromScratch( const char *pName, GoldenImage::Image (FrameGoldenMesa::*fnScene)( ) )
    {
        GoldenImage::Image a = (this->*fnScene)();
        if (a.iWidth > 0) aFirstDrawings[pName] = a;
        return a;
    }
    // Each scene, built and drawn from scratch twice on kernels started afresh: the same pixels
    // both times. A drawing kept by the scene's golden test earlier in this process is the first.
    void ExpectSamePixelsTwice( std::initializer_list<std::pair<const char *, GoldenImage::Image (FrameGoldenMesa::*)( )>> aScenes )
    {
        for (const auto &e : aScenes)
        {
            GoldenImage::Image a[2];
            const auto i = aFirstDrawings.find(e.first);
            const bool bKept = i != aFirstDrawings.end();
            if (bKept) a[0] = i->second;
            for (GoldenImage::Image &o : a)
            {
                if (bKept && &o == &a[0]) continue;
                Stop();
                SetUp();
                ASSERT_TRUE(Started()) << e.first;
                o = (this->*e.second)();
            }
            ASSERT_GT(a[1].iWidth, 0) << e.first;
            EXPECT_TRUE(GoldenImage::Identical(a[0], a[1])) << e.first << (bKept ? " (first drawn by its golden test)" : "");
        }
    }

protected:
    bool bForceShadows = false;                                     // set by the shadow fixture before SetUp
    GFXFont *pFont = nullptr;
    Scene *s = nullptr;
    std::vector<Resource *> aResources;
    static std::map<std::string, GoldenImage::Image> aFirstDrawings;   // by scene name, see DrawnFromScratch
};
std::map<std::string, GoldenImage::Image> FrameGoldenMesa::aFirstDrawings;

TEST_F(FrameGoldenMesa, ClearedFrame)
{
    const GoldenImage::Image a = DrawnFromScratch("frame_clear", &FrameGoldenMesa::ClearedFrame);
    EXPECT_EQ(GoldenImage::CountColor(a, 0x336699), size_t(kWidth) * kHeight);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "frame_clear"));
}

TEST_F(FrameGoldenMesa, QueuedTextInADynamicFont)
{
    const GoldenImage::Image a = DrawnFromScratch("hud_text_dejavu", &FrameGoldenMesa::QueuedText);
    ASSERT_EQ(a.iWidth, kWidth);
    // White glyphs and their dark shadows over the grey frame
    EXPECT_GT(GoldenImage::CountColor(a, 0xFFFFFF), 200u);
    EXPECT_LT(GoldenImage::CountColor(a, 0x404040), size_t(kWidth) * kHeight);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "hud_text_dejavu"));
}

} // namespace

namespace {

TEST_F(FrameGoldenMesa, LitOpaqueMeshes)
{
    const GoldenImage::Image a = DrawnFromScratch("lit_opaque", &FrameGoldenMesa::LitOpaque);
    EXPECT_LT(GoldenImage::CountColor(a, 0x102030), size_t(kWidth) * kHeight / 2);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "lit_opaque"));
}

} // namespace

namespace {

// Three half-transparent panes drawn back to front: each overlap shows the nearer pane over the
// farther one
TEST_F(FrameGoldenMesa, TransparentPanesBlendBackToFront)
{
    const GoldenImage::Image a = DrawnFromScratch("transparent_sort", &FrameGoldenMesa::TransparentPanes);
    // Pixels covered by all three panes (the frame's centre)
    const uint8_t *p = a.At(kWidth / 2, kHeight / 2);
    // Back to front over black with alpha 0.5: red 255/8, green 255/4, blue 255/2
    EXPECT_NEAR(p[0], 32, 3);
    EXPECT_NEAR(p[1], 64, 3);
    EXPECT_NEAR(p[2], 128, 3);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "transparent_sort"));
}

TEST_F(FrameGoldenMesa, EveryGoldenSceneDrawsTheSamePixelsTwice)
{
    ExpectSamePixelsTwice({ { "frame_clear", &FrameGoldenMesa::ClearedFrame }, { "hud_text_dejavu", &FrameGoldenMesa::QueuedText },
                            { "lit_opaque", &FrameGoldenMesa::LitOpaque }, { "transparent_sort", &FrameGoldenMesa::TransparentPanes } });
}

} // namespace

namespace {

// After a warm-up, frames of the lit scene with a queued text allocate nothing: the general and the
// device counters stay where they were over 1,000 frames
TEST_F(FrameGoldenMesa, SteadyLitFramesWithTextAllocateNothing)
{
    GFXFont *f = DejaVu();
    ASSERT_NE(f, nullptr);
    NewScene(Vector3(0.0f, 1.5f, 6.0f), Vector3(0.25f, 0.0f, 0.0f));
    GFXMesh *pBox = Box(Vector3(1.0f));
    Shape(pBox, Material(0xE04030FF), Vector3(-1.2f, 0.0f, 0.0f), Vector3(0.3f, 0.6f, 0.0f));
    Shape(pBox, Material(0x40C060FF), Vector3(1.2f, 0.0f, 0.0f));
    Shape(pBox, Material(0x80C0FFFF, 0.5f), Vector3(0.0f, 0.5f, 1.0f));
    Light(ObjectLightAttributes::kTypeDirectional, 0xFFFFFFFF, Vector3(0.0f, 5.0f, 0.0f), Vector3(1.0f, 0.5f, 0.0f));
    Light(ObjectLightAttributes::kTypePoint, 0x8080FFFF, Vector3(0.0f, 1.0f, 2.0f), Vector3(0.0f));
    ExpectSteadyFramesAllocateNothing(f);
}

} // namespace

namespace {

// The same fixture with the shadow capabilities forced on
class FrameGoldenShadowMesa : public FrameGoldenMesa
{
protected:
    void SetUp( ) override { bForceShadows = true; FrameGoldenMesa::SetUp(); }
    // Lit boxes casting shadows on a lit slab, under one slanted directional light
    void ShadowScene( )
    {
        NewScene(Vector3(0.0f, 3.0f, 6.0f), Vector3(0.45f, 0.0f, 0.0f));
        s->SetBackgroundColor(Color(0x102030FF));
        s->SetAmbientColor(Color(0x303030FF));
        s->SetShadowAmbientColor(Color(0x404040FF));
        s->SetShadowClipDistance(1000.0f);
        s->SetShadowFadeDistance(1000.0f);
        s->SetClipShadowScreenSize(0.0f);
        r->SetDefaultClearColor(Color(0x102030FF));
        r->GetShadowManager()->EnableSoftShadows(false);
        GFXMesh *pBox = Box(Vector3(1.0f));
        auto Lit = [&]( uint32_t c, bool bCaster, bool bReceiver )
        {
            GFXMaterial *m = Material(c);
            m->SetDynLightingShadowCaster(bCaster);
            m->SetDynLightingShadowReceiver(bReceiver);
            return m;
        };
        Shape(pBox, Lit(0xE04030FF, true, false), Vector3(-1.0f, 0.5f, 0.0f), Vector3(0.0f, 0.6f, 0.0f));
        Shape(pBox, Lit(0x40C060FF, true, false), Vector3(1.2f, 0.5f, -0.5f));
        Shape(Box(Vector3(8.0f, 0.2f, 8.0f)), Lit(0xC0C0C0FF, false, true), Vector3(0.0f, -0.1f, 0.0f));
        Light(ObjectLightAttributes::kTypeDirectional, 0xFFFFFFFF, Vector3(0.0f, 10.0f, 0.0f), Vector3(1.1f, -0.6f, 0.0f));
    }
public:
    // The shadow scene drawn twice (the shadow maps are made by the first frame)
    GoldenImage::Image LitAndShadowed( )
    {
        ShadowScene();
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(r->Draw(s, true));
        return Read();
    }
};

TEST_F(FrameGoldenShadowMesa, LitAndShadowedMeshes)
{
    const GoldenImage::Image a = DrawnFromScratch("lit_shadowed", static_cast<GoldenImage::Image (FrameGoldenMesa::*)( )>(&FrameGoldenShadowMesa::LitAndShadowed));
    EXPECT_LT(GoldenImage::CountColor(a, 0x102030), size_t(kWidth) * kHeight / 2);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "lit_shadowed"));
}

TEST_F(FrameGoldenShadowMesa, TheShadowedSceneDrawsTheSamePixelsTwice)
{
    ExpectSamePixelsTwice({ { "lit_shadowed", static_cast<GoldenImage::Image (FrameGoldenMesa::*)( )>(&FrameGoldenShadowMesa::LitAndShadowed) } });
}

// After a warm-up, frames of the lit and shadowed scene with a queued text allocate nothing: the
// general and the device counters stay where they were over 1,000 frames
TEST_F(FrameGoldenShadowMesa, SteadyShadowedFramesWithTextAllocateNothing)
{
    GFXFont *f = DejaVu();
    ASSERT_NE(f, nullptr);
    ShadowScene();
    Shape(Box(Vector3(0.5f)), Material(0x80C0FFFF, 0.5f), Vector3(0.0f, 0.5f, 1.5f));
    Light(ObjectLightAttributes::kTypePoint, 0x8080FFFF, Vector3(0.0f, 1.0f, 2.0f), Vector3(0.0f));
    ExpectSteadyFramesAllocateNothing(f);
}

} // namespace
