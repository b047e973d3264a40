// Shape draws on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen video
// driver): an emissive unlit quad covers the rectangle of the view its corners project to, and the
// capability query takes the renderer's material-first order and z-shell pass.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXRecordingDevice.h"
#include "support/JournalMatchers.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Builds a small scene, draws one frame through the renderer and checks either the pixels or the
// recorded device calls. The fixture starts the renderer at this size, and each test stores what
// it creates in the fixture's pointers, which ReleaseResources later gives back. One test compares
// the drawn rectangle with the one computed from the projection matrix. The other compares the
// order of material, write-mask and draw calls in the journal.
constexpr uint16_t kWidth = 256, kHeight = 192;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class RendererShapeDrawsMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override                                          { StartRenderer(kWidth, kHeight); }
    // The null checks allow for a test that stopped at an early assertion. pObject is touched
    // before s is released, because the test has already given up its own reference and relies on
    // the scene's.
    void ReleaseResources( ) override
    {
        if (pObject && pObject->GetShapeAttributes()) pObject->GetShapeAttributes()->DestroyMeshInstance();
        if (pMaterial) pMaterial->Release();
        if (pMesh) pMesh->Release();
        if (s) s->Release();
        for (Resource *p : aResources) p->Release();
    }
    GFXMaterial *Material( uint32_t iDiffuse, float fOpacity )
    {
        GFXMaterial *m = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        // The fixture keeps the creation reference and releases it in ReleaseResources, so a test
        // must not release the returned material itself.
        aResources.push_back(m);
        m->SetDiffuse(Color(iDiffuse));
        m->SetAmbient(Color(iDiffuse));
        m->SetOpacity(fOpacity);
        return m;
    }
    // A failed ASSERT returns from this helper only, so the calling test goes on. The mesh
    // instance is created first because material slot 0 is set on it.
    void AddShape( GFXMesh *m, GFXMaterial *pShapeMaterial, const Vector3 &p )
    {
        Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        ASSERT_TRUE(o->GetShapeAttributes()->CreateMeshInstance(m));
        o->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pShapeMaterial);
        o->SetVisible(true);
        o->GetTransform().SetTranslation(p, Transform::kGlobalSpace);
        ASSERT_TRUE(s->AddObject(o));
        o->Release();
    }
    // Builds the text the journal holds for a call with one pointer argument, such as
    // SetMaterial(@0x1234), so that entries can be compared as strings.
    static std::string Call( const char *pName, const void *p )
    {
        char a[64];
        std::snprintf(a, sizeof(a), "%s(@%p)", pName, p);
        return a;
    }
    std::vector<Resource *> aResources;
    Scene *s = nullptr;
    Object *pObject = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXMaterial *pMaterial = nullptr;
};

TEST_F(RendererShapeDrawsMesa, EmissiveQuadCoversItsProjectedRectangle)
{
    s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(s, nullptr);
    // An opaque black background lets the pixel scan below take any non-zero green byte as part of
    // the quad.
    s->SetBackgroundColor(Color(0x000000FF));
    s->SetAmbientColor(Color(0x000000FF));
    Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(s->AddObject(c));
    c->Release();
    s->SetActiveCamera(c);

    // A unit quad facing the camera, at the distance where its height is half the view's
    pMesh = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateQuad(pMesh));
    pMaterial = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pMaterial, nullptr);
    // The green byte is 0x20, which is not zero. The scan relies on that channel.
    pMaterial->SetEmissive(Color(0x10204080));
    pMaterial->SetAmbient(Color(0x000000FF));
    pMaterial->SetDiffuse(Color(0x000000FF));
    pMaterial->SetSpecular(Color(0x000000FF));
    ASSERT_FALSE(pMaterial->IsDynLightingReceiver());
    pObject = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->GetShapeAttributes()->CreateMeshInstance(pMesh));
    pObject->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
    pObject->SetVisible(true);
    // If P11 is 1 / tan(fov), the quad's half height becomes 0.5 in clip units, which is 96 of the
    // 192 rows.
    const float d = 1.0f / std::tan(c->GetCameraAttributes()->GetFov());
    pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -d), Transform::kGlobalSpace);
    ASSERT_TRUE(s->AddObject(pObject));
    pObject->Release();

    ASSERT_TRUE(r->Draw(s, true));
    const GoldenImage::Image a = Read();

    // The rectangle the projection gives: half extents P00 x 0.5 / d and P11 x 0.5 / d in clip units
    const Matrix44 &P = c->GetCameraAttributes()->GetProjMatrix();
    // Clip space is 2 units wide, so a half extent e covers 2e / 2 of the view, or e x kWidth
    // pixels. The absolute value makes a flipped axis harmless.
    const float fWidth = std::fabs(P.GetAt(0, 0)) * 0.5f / d * float(kWidth);
    const float fHeight = std::fabs(P.GetAt(1, 1)) * 0.5f / d * float(kHeight);
    // The bounds start inverted, so the first hit sets all four. With no hit they stay inverted,
    // and the assertion on n stops the test before they are used.
    int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1, n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (a.At(x, y)[1] != 0)
            {
                ++n;
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    ASSERT_GT(n, 0);
    // Both ends are inclusive, hence the + 1: columns 64 to 191 are 128 pixels.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    EXPECT_NEAR(float(w), fWidth, 1.0f);
    EXPECT_NEAR(float(h), fHeight, 1.0f);
    EXPECT_NEAR(float(x0 + x1 + 1) * 0.5f, kWidth * 0.5f, 1.0f);     // centred
    EXPECT_NEAR(float(y0 + y1 + 1) * 0.5f, kHeight * 0.5f, 1.0f);
    EXPECT_EQ(n, w * h);                                           // a filled rectangle
    // One colour over the whole rectangle (the device's combining decides its value)
    const uint8_t *p = a.At(kWidth / 2, kHeight / 2);
    // Packed as 0xRRGGBB without alpha, the form CountColor is given here.
    const uint32_t iCentre = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    EXPECT_EQ(GoldenImage::CountColor(a, iCentre), size_t(n));
    // Together with the count above this accounts for all 49,152 pixels, so no third colour can
    // appear, not even along the edges.
    EXPECT_EQ(GoldenImage::CountColor(a, 0x000000), size_t(kWidth) * kHeight - size_t(n));
}

// The OpenGL query sets both capabilities, and the renderer takes their paths: the opaque queue in
// material-first order (the far box, whose material came first, is drawn before the near one), and
// a transparent box that writes depth lays its depth first (draw pass 1 without colour writes, then
// its colour pass without depth writes)
TEST_F(RendererShapeDrawsMesa, TheOpenGLQueryTakesTheMaterialFirstOrderAndTheZShellPass)
{
    // The expected order below depends on both capabilities, so the test stops here if either is
    // off.
    ASSERT_TRUE(k.pGFXDevice->GetCaps()->bMaterialFirstSort);
    ASSERT_TRUE(k.pGFXDevice->GetCaps()->bZShellPass);
    s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    ASSERT_TRUE(s->AddObject(c));
    c->Release();
    s->SetActiveCamera(c);
    pMesh = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pMesh->CreateSubset(), Vector3(1.0f), Vector3(0.0f)));
    pMesh->ComputeBoundingVolumes();
    // Declarators are evaluated from left to right, so pFirst is created before pSecond, and the
    // material-first order relies on that.
    GFXMaterial *pFirst = Material(0xE04030FF, 1.0f), *pSecond = Material(0x40C060FF, 1.0f), *pGlass = Material(0x8080FFFF, 0.5f);
    ASSERT_TRUE(pGlass->UseDepthWrite() && pGlass->UseZShellForTransparency());
    // The nearer box is added first and uses the later material. Both insertion order and
    // front-to-back order would therefore give the opposite of the expected result.
    AddShape(pMesh, pSecond, Vector3(-1.0f, 0.0f, -4.0f));
    AddShape(pMesh, pFirst, Vector3(1.0f, 0.0f, -8.0f));
    AddShape(pMesh, pGlass, Vector3(0.0f, 0.0f, -3.0f));

    GFXRecordingDevice rec;
    ASSERT_TRUE(r->Draw(s, true));
    const std::vector<std::string> v = rec.Texts();
    const std::string sFirst = Call("SetMaterial", pFirst), sSecond = Call("SetMaterial", pSecond), sGlass = Call("SetMaterial", pGlass);
    // The glass material is expected once, although its box is drawn twice: both passes share one
    // set-up.
    EXPECT_EQ(Journal::Where(v, [&]( const std::string &t ) { return t == sFirst || t == sSecond || t == sGlass; }),
              (std::vector<std::string>{ sFirst, sSecond, sGlass }));
    // Other calls may lie between the listed ones. The second depth argument goes from 1 in the
    // shell pass to 0 in the colour pass, which then tests against the depth just laid.
    EXPECT_TRUE(Journal::InOrder(v, { sGlass, "SetColorBufferAcces(0, 0, 0, 0)", "SetDepthBufferAcces(1, 1)", "Draw(0, 0, 1, 1, 0, 1)",
                                      "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 0)", "Draw(0, 0, 15, 1, 0, 1)" }));
}

} // namespace
