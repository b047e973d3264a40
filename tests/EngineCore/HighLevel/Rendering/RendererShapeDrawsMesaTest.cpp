// Shape draws on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen video
// driver): an emissive unlit quad covers the rectangle of the view its corners project to.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/Transform.h"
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
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class RendererShapeDrawsMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override                                          { StartRenderer(kWidth, kHeight); }
    void ReleaseResources( ) override
    {
        if (pObject && pObject->GetShapeAttributes()) pObject->GetShapeAttributes()->DestroyMeshInstance();
        if (pMaterial) pMaterial->Release();
        if (pMesh) pMesh->Release();
        if (s) s->Release();
    }
    Scene *s = nullptr;
    Object *pObject = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXMaterial *pMaterial = nullptr;
};

TEST_F(RendererShapeDrawsMesa, EmissiveQuadCoversItsProjectedRectangle)
{
    s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(s, nullptr);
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
    const float d = 1.0f / std::tan(c->GetCameraAttributes()->GetFov());
    pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -d), Transform::kGlobalSpace);
    ASSERT_TRUE(s->AddObject(pObject));
    pObject->Release();

    ASSERT_TRUE(r->Draw(s, true));
    const GoldenImage::Image a = Read();

    // The rectangle the projection gives: half extents P00 x 0.5 / d and P11 x 0.5 / d in clip units
    const Matrix44 &P = c->GetCameraAttributes()->GetProjMatrix();
    const float fWidth = std::fabs(P.GetAt(0, 0)) * 0.5f / d * float(kWidth);
    const float fHeight = std::fabs(P.GetAt(1, 1)) * 0.5f / d * float(kHeight);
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
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    EXPECT_NEAR(float(w), fWidth, 1.0f);
    EXPECT_NEAR(float(h), fHeight, 1.0f);
    EXPECT_NEAR(float(x0 + x1 + 1) * 0.5f, kWidth * 0.5f, 1.0f);     // centred
    EXPECT_NEAR(float(y0 + y1 + 1) * 0.5f, kHeight * 0.5f, 1.0f);
    EXPECT_EQ(n, w * h);                                           // a filled rectangle
    // One colour over the whole rectangle (the device's combining decides its value)
    const uint8_t *p = a.At(kWidth / 2, kHeight / 2);
    const uint32_t iCentre = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    EXPECT_EQ(GoldenImage::CountColor(a, iCentre), size_t(n));
    EXPECT_EQ(GoldenImage::CountColor(a, 0x000000), size_t(kWidth) * kHeight - size_t(n));
}

} // namespace
