// The editing overlay on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen video
// driver): a line query drawn after the scene shows through the solid box it crosses.

#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::EngineCore;

namespace {

// Renders one small frame and judges it by pixel colour. The fixture starts the renderer, then the
// test builds a scene holding a camera and an emissive box, queues one line in the edition
// manager, draws the scene, draws the overlay on top and reads the image back. Red pixels prove
// the box was rendered, and green ones in front of it can come only from the line, since nothing
// else in the scene is green. The scene owns the objects added to it, so teardown has to let go of
// it last.
constexpr uint16_t kWidth = 128, kHeight = 96;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class RendererEditionManagerMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override                                          { StartRenderer(kWidth, kHeight); }
    void ReleaseResources( ) override
    {
        // A failed ASSERT leaves the test early, so each pointer may still be null here. The mesh
        // instance goes while the scene still keeps pObject alive, because the test gave up its
        // own reference after AddObject.
        m.reset();
        if (pObject && pObject->GetShapeAttributes()) pObject->GetShapeAttributes()->DestroyMeshInstance();
        if (pMaterial) pMaterial->Release();
        if (pMesh) pMesh->Release();
        if (s) s->Release();
        pObject = nullptr; pMaterial = nullptr; pMesh = nullptr; s = nullptr;
    }
    std::unique_ptr<RendererEditionManager> m;
    Scene *s = nullptr;
    Object *pObject = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXMaterial *pMaterial = nullptr;
};

// The thresholds leave room for small rounding or blending differences while still keeping pure
// red and pure green apart.
bool IsGreen( const uint8_t *p ) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool IsRed( const uint8_t *p )   { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

TEST_F(RendererEditionManagerMesa, LineQueryShowsThroughASolidBox)
{
    s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(s, nullptr);
    s->SetBackgroundColor(Color(0x000000FF));
    s->SetAmbientColor(Color(0x000000FF));
    Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(s->AddObject(c));
    // The scene's reference keeps the camera valid for the later uses of c.
    c->Release();
    s->SetActiveCamera(c);

    // An emissive red box straight ahead, writing depth
    pMesh = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pMesh->CreateSubset(), Vector3(1.0f), Vector3(0.0f)));
    pMesh->ComputeBoundingVolumes();
    pMaterial = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pMaterial, nullptr);
    // With ambient, diffuse and specular black, the box's colour comes from emission alone and
    // needs no light.
    pMaterial->SetEmissive(Color(0xFF0000FF));
    pMaterial->SetAmbient(Color(0x000000FF));
    pMaterial->SetDiffuse(Color(0x000000FF));
    pMaterial->SetSpecular(Color(0x000000FF));
    pObject = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->GetShapeAttributes()->CreateMeshInstance(pMesh));
    pObject->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
    pObject->SetVisible(true);
    pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -4.0f), Transform::kGlobalSpace);
    ASSERT_TRUE(s->AddObject(pObject));
    pObject->Release();

    // A vertical green line through the box's centre, behind its front face
    m = std::make_unique<RendererEditionManager>();
    m->SetRenderer(r.get());
    m->QueryDraw3DLine(Vector3(0.0f, -3.0f, -4.0f), Vector3(0.0f, 3.0f, -4.0f), Color(0x00FF00FF));
    // The scene must come first: its pass fills the colour the overlay is drawn over.
    ASSERT_TRUE(r->Draw(s, true));
    ASSERT_TRUE(m->Draw(s, c));
    const GoldenImage::Image a = Read();

    int iGreenOverBox = 0, iRed = 0;
    // Rows 44 to 52 give nine samples. The line projects to x = 64, a pixel boundary, so columns
    // 62 to 65 are searched and one green pixel is enough for a row. Red is sampled at column 70,
    // clear of the line.
    for (int y = kHeight / 2 - 4; y <= kHeight / 2 + 4; ++y)
    {
        bool bGreen = false;
        for (int x = kWidth / 2 - 2; x <= kWidth / 2 + 1; ++x) bGreen = bGreen || IsGreen(a.At(x, y));
        iGreenOverBox += bGreen;
        iRed += IsRed(a.At(kWidth / 2 + 6, y));
    }
    EXPECT_EQ(iRed, 9) << "the box covers the centre";
    EXPECT_EQ(iGreenOverBox, 9) << "the line shows in every row over the box";
}

} // namespace
