// Occlusion queries of full frames on the machine's own OpenGL driver (Mesa llvmpipe through SDL's
// offscreen video driver), with the query capability forced on (the vendor rule turns it off there):
// an object behind a wall is dropped once its hidden count passes the threshold and comes back when
// the wall moves away.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class RendererOcclusionMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override
    {
        StartKernel(kWidth, kHeight);
        if (!Started()) return;
        DeviceCaps().bOcclusionQueries = true;
        r = std::make_unique<Renderer>(k.pGFXDevice);
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        s->SetBackgroundColor(Color(0x000000FF));
        s->SetAmbientColor(Color(0x000000FF));
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_TRUE(s->AddObject(pCamera));
        pCamera->Release();
        s->SetActiveCamera(pCamera);
        pCube = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
        ASSERT_NE(pCube, nullptr);
        ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pCube->CreateSubset(), Vector3(1.0f), Vector3(0.0f)));
        pCube->ComputeBoundingVolumes();
    }
    void ReleaseResources( ) override
    {
        for (Object *p : aShapes) p->GetShapeAttributes()->DestroyMeshInstance();
        for (GFXMaterial *p : aMaterials) p->Release();
        if (pCube) pCube->Release();
        if (s) s->Release();
    }
    // An emissive box of the given size centred at v
    Object *AddBox( const Vector3 &v, const Vector3 &vSize, uint32_t iColor, bool bOccluder )
    {
        GFXMaterial *m = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        EXPECT_NE(m, nullptr);
        aMaterials.push_back(m);
        m->SetEmissive(Color(iColor));
        m->SetDoubleSided(true);
        for (auto pSet : { &GFXMaterial::SetAmbient, &GFXMaterial::SetDiffuse, &GFXMaterial::SetSpecular }) (m->*pSet)(Color(0x000000FF));
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pCube));
        GFXMeshInstance *pInstance = p->GetShapeAttributes()->GetMeshInstance();
        pInstance->SetMaterial(0, m);
        pInstance->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, bOccluder);
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().SetScale(vSize);
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        aShapes.push_back(p);
        return p;
    }
    // One frame, finished by the driver so that its queries are ready for the next
    void Frame( )
    {
        ASSERT_TRUE(r->Draw(s, true));
        GLEntryPoints::oTable.glFinish();
    }
    bool Occluded( Object *p )                                      { return r->GetOcclusionManager()->IsOccluded(pCamera->GetCameraAttributes(), p); }
    // The frame's centre pixel, through the engine's own read-back
    uint32_t CentrePixel( )
    {
        const GoldenImage::Image a = Read();
        if (a.aRGB.empty()) return 0;
        const uint8_t *q = a.At(kWidth / 2, kHeight / 2);
        return (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
    }
    static bool IsRed( uint32_t c )                                 { return (c >> 16) > 0x40 && ((c >> 8) & 0xFF) < 0x10 && (c & 0xFF) < 0x10; }

    Scene *s = nullptr;
    Object *pCamera = nullptr;
    GFXMesh *pCube = nullptr;
    std::vector<GFXMaterial *> aMaterials;
    std::vector<Object *> aShapes;
};

TEST_F(RendererOcclusionMesa, ObjectBehindAWallIsDroppedAndComesBack)
{
    Object *pWall = AddBox(Vector3(0.0f, 0.0f, -5.0f), Vector3(20.0f, 20.0f, 0.5f), 0x808080FF, true);
    Object *pHidden = AddBox(Vector3(0.0f, 0.0f, -15.0f), Vector3(1.0f), 0xFF0000FF, false);
    Object *pFront = AddBox(Vector3(0.6f, 0.6f, -3.0f), Vector3(0.2f), 0x00FF00FF, false);

    Frame();
    EXPECT_FALSE(IsRed(CentrePixel()));                             // the wall covers the centre
    EXPECT_NE(CentrePixel(), 0x000000u);
    Frame();                                                        // first hidden result: still drawn
    EXPECT_FALSE(Occluded(pHidden));
    Frame();                                                        // second: above the threshold, dropped
    EXPECT_TRUE(Occluded(pHidden));
    EXPECT_FALSE(Occluded(pFront));
    Frame();
    EXPECT_TRUE(Occluded(pHidden));

    // The wall moves aside, still in view: this frame still drops the object (its queries are read
    // at the next frame) ...
    pWall->GetTransform().SetTranslation(Vector3(12.0f, 0.0f, -5.0f), Transform::kGlobalSpace);
    Frame();
    EXPECT_TRUE(Occluded(pHidden));
    EXPECT_EQ(CentrePixel(), 0x000000u);
    // ... and the next one sees it again and draws it
    Frame();
    EXPECT_FALSE(Occluded(pHidden));
    EXPECT_TRUE(IsRed(CentrePixel())) << std::hex << CentrePixel();
    EXPECT_FALSE(Occluded(pFront));

    // With no occluder in view at all, every count goes at the next submission
    pWall->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, -5.0f), Transform::kGlobalSpace);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Occluded(pHidden));
    pWall->GetTransform().SetTranslation(Vector3(200.0f, 0.0f, -5.0f), Transform::kGlobalSpace);
    Frame();
    EXPECT_FALSE(Occluded(pHidden));
    Frame();
    EXPECT_TRUE(IsRed(CentrePixel())) << std::hex << CentrePixel();
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
