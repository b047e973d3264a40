// Reflection maps drawn on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen
// video driver), with the hardware flag forced on (llvmpipe is a software renderer): a camera looking
// down at water sees the ground of the sky box, and the water's reflection map receives its sky,
// straight into the map or through the frame's corner.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/RendererMesaFixture.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;

class RendererReflectionMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override
    {
        StartKernel(kWidth, kHeight);
        if (!Started()) return;
        DeviceCaps().bHardwareRendering = true;
        bRenderToTexture = k.pGFXDevice->GetCaps()->bFramebufferObjects;
        r = std::make_unique<Renderer>(k.pGFXDevice);

        // The sky: red above, green below, blue around
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        GFXColor c;
        c.SetR8G8B8A8(0xFFFFFFFF);
        s->SetSkyBoxColor(c);
        s->SetSkyBoxTexturePositiveY(Solid(0xFF0000FF));
        s->SetSkyBoxTextureNegativeY(Solid(0x00FF00FF));
        for (auto pSet : { &Scene::SetSkyBoxTexturePositiveX, &Scene::SetSkyBoxTextureNegativeX,
                           &Scene::SetSkyBoxTexturePositiveZ, &Scene::SetSkyBoxTextureNegativeZ })
            (s->*pSet)(Solid(0x0000FFFF));

        // Looking down at 45 degrees from 5 above the water
        Object *pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_TRUE(s->AddObject(pCamera));
        pCamera->Release();
        s->SetActiveCamera(pCamera);
        Quaternion q;
        q.SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), 0.78539816f);
        pCamera->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        pCamera->GetTransform().SetTranslation(Vector3(0.0f, 5.0f, 10.0f), Transform::kGlobalSpace);

        // The water: a reflector whose plane (its local XY plane, facing its -Z) is y = 0 facing up
        Object *pWater = k.GetObjectFactory()->CreateObject(Object::kTypeReflector, 0);
        ASSERT_TRUE(s->AddObject(pWater));
        pWater->Release();
        pWater->SetVisible(true);
        q.SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), -1.5707964f);
        pWater->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        pWater->GetTransform().SetScale(Vector3(100.0f));
        pMap = static_cast<GFXRenderMap *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeRenderMap));
        ASSERT_NE(pMap, nullptr);
        pMap->SetDesiredWidth(64);
        pMap->SetDesiredHeight(64);
        pWater->GetReflectorAttributes()->SetReflectionRenderMap(pMap);
    }
    // The map and the box go before the renderer, the sky's textures and the scene after it
    void TearDown( ) override
    {
        if (pBox) pBox->GetShapeAttributes()->DestroyMeshInstance();
        if (pBoxMaterial) pBoxMaterial->Release();
        if (pCube) pCube->Release();
        if (pMap) pMap->Release();
        RendererMesaFixture::TearDown();
    }
    void ReleaseResources( ) override                               { if (s) s->Release(); }
    // The texels of a device texture (bottom row first), through a framebuffer object of its own
    static std::vector<uint8_t> ReadTexture( const GFXTexture *p )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        const int w = p->GetWidth(), h = p->GetHeight();
        GLint iPrevious = 0;
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &iPrevious);
        GLuint f = 0;
        gl.glGenFramebuffersEXT(1, &f);
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, f);
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, GLuint(p->GetHardwareHandle()), 0);
        EXPECT_EQ(gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        std::vector<uint8_t> a(size_t(w) * h * 4, 0);
        gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(iPrevious));
        gl.glDeleteFramebuffersEXT(1, &f);
        return a;
    }
    // Texels of one row by their dominant colour: red, green, blue
    static std::array<int, 3> RowColours( const std::vector<uint8_t> &a, int w, int y )
    {
        std::array<int, 3> n = { 0, 0, 0 };
        for (int x = 0; x < w; ++x)
        {
            const uint8_t *t = &a[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c) n[size_t(c)] += t[c] > 2 * t[(c + 1) % 3] + 8 && t[c] > 2 * t[(c + 2) % 3] + 8;
        }
        return n;
    }
    void CheckMirroredSky( )
    {
        ASSERT_TRUE(r->Draw(s, true));                              // the camera's matrices for its pose
        ASSERT_TRUE(r->Draw(s, true));
        const GFXTexture *t = pMap->GetColorTexture();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetWidth(), 64u);
        const std::vector<uint8_t> a = ReadTexture(t);
        // Mirrored, the camera looks up at 45 degrees: sky above (the top rows), the horizon's
        // side below, nothing of the ground that the main camera sees
        const std::array<int, 3> aTop = RowColours(a, 64, 60), aBottom = RowColours(a, 64, 3);
        EXPECT_EQ(aTop[0], 64) << aTop[1] << " " << aTop[2];
        EXPECT_EQ(aBottom[2], 64) << aBottom[0] << " " << aBottom[1];
        int iGreen = 0;
        for (int y = 0; y < 64; ++y) iGreen += RowColours(a, 64, y)[1];
        EXPECT_EQ(iGreen, 0);
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    }

    Scene *s = nullptr;
    GFXRenderMap *pMap = nullptr;
    bool bRenderToTexture = false;
    Object *pBox = nullptr;
    GFXMesh *pCube = nullptr;
    GFXMaterial *pBoxMaterial = nullptr;
};

TEST_F(RendererReflectionMesa, TheMapReceivesTheMirroredSkyStraight)
{
    if (!bRenderToTexture) VELMO_NEEDS(kMesa, "no render-to-texture objects");
    CheckMirroredSky();
    EXPECT_NE(pMap->GetRenderToTextureObject(), 0u);
}

TEST_F(RendererReflectionMesa, WithoutRenderToTextureTheFramesCornerIsCopied)
{
    DeviceCaps().bFramebufferObjects = false;
    CheckMirroredSky();
    EXPECT_EQ(pMap->GetDepthTexture(), nullptr);
}

// A red box above the water, off to the right and out of the main view: the reflection map shows it,
// mirrored below the water's plane, on its right half and nowhere else
TEST_F(RendererReflectionMesa, TheMapReceivesTheMirroredImageOfABox)
{
    for (auto pSet : { &Scene::SetSkyBoxTexturePositiveY, &Scene::SetSkyBoxTextureNegativeY, &Scene::SetSkyBoxTexturePositiveX,
                       &Scene::SetSkyBoxTextureNegativeX, &Scene::SetSkyBoxTexturePositiveZ, &Scene::SetSkyBoxTextureNegativeZ })
        (s->*pSet)(nullptr);
    GFXColor c;
    c.SetR8G8B8A8(0x000000FF);
    s->SetBackgroundColor(c);
    s->SetAmbientColor(c);
    pCube = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(pCube, nullptr);
    ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pCube->CreateSubset(), Vector3(1.0f), Vector3(0.0f)));
    pCube->ComputeBoundingVolumes();
    pBoxMaterial = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(pBoxMaterial, nullptr);
    c.SetR8G8B8A8(0xFF0000FF);
    pBoxMaterial->SetEmissive(c);
    c.SetR8G8B8A8(0x000000FF);
    pBoxMaterial->SetAmbient(c);
    pBoxMaterial->SetDiffuse(c);
    pBoxMaterial->SetSpecular(c);
    pBoxMaterial->SetDoubleSided(true);
    pBox = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    ASSERT_TRUE(pBox->GetShapeAttributes()->CreateMeshInstance(pCube));
    pBox->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pBoxMaterial);
    pBox->SetVisible(true);
    pBox->GetTransform().SetTranslation(Vector3(1.5f, 5.0f, 0.0f), Transform::kGlobalSpace);
    ASSERT_TRUE(s->AddObject(pBox));
    pBox->Release();

    for (bool bDirect : { true, false })
    {
        if (bDirect && !bRenderToTexture) continue;
        SCOPED_TRACE(bDirect ? "straight into the map" : "through the frame's corner");
        DeviceCaps().bFramebufferObjects = bDirect;
        ASSERT_TRUE(r->Draw(s, true));
        ASSERT_TRUE(r->Draw(s, true));
        const GFXTexture *t = pMap->GetColorTexture();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetWidth(), 64u);
        const std::vector<uint8_t> a = ReadTexture(t);
        int iLeft = 0, iRight = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const uint8_t *q = &a[(size_t(y) * 64 + x) * 4];
                (x < 32 ? iLeft : iRight) += q[0] > 0x40 && q[1] < 0x10 && q[2] < 0x10;
            }
        EXPECT_EQ(iLeft, 0);
        EXPECT_GT(iRight, 16);
    }
}

} // namespace
