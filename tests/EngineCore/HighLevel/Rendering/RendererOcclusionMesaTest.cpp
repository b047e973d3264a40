// Occlusion queries of camera passes on the machine's own OpenGL driver (Mesa llvmpipe through SDL's
// offscreen video driver), with the query capability forced on (the vendor rule turns it off there):
// an object behind a wall is dropped once its hidden count passes the threshold and comes back when
// the wall moves away.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};
class RendererTestAccess
{
public:
    static void SetScene( Renderer *r, Scene *s )                   { r->pScene = s; }
};
}} // namespace Corvane::EngineCore

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;

struct DeviceAccess : GFXDevice
{
    static Caps &CapsOf( GFXDevice *d )                             { return d->*(&DeviceAccess::oCaps); }
};

class RendererOcclusionMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        pSavedOutput = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, kWidth, kHeight, false, false, 0, false, nullptr, false, false, false));
        if (k.pGFXDevice->GetDriver() != GFXDevice::kDriverOpenGL) GTEST_SKIP() << "no OpenGL";
        DeviceAccess::CapsOf(k.pGFXDevice).bOcclusionQueries = true;
        pWindow = k.pGFXDevice->GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        if (k.pGFXDevice->GetCurrentRenderTarget() != pWindow) k.pGFXDevice->SetRenderTarget(pWindow);
        r = std::make_unique<Renderer>(k.pGFXDevice);
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        RendererTestAccess::SetScene(r.get(), s);
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_TRUE(s->AddObject(pCamera));
        pCamera->Release();
        s->SetActiveCamera(pCamera);
        // The wall: a white box of 8 x 8 x 0.5 about the origin, placed by its model matrix
        pWall = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
        ASSERT_NE(pWall, nullptr);
        ASSERT_TRUE(GFXMeshGenerator::GetInstance()->GenerateBox(pWall->CreateSubset(), Vector3(8.0f, 8.0f, 0.5f), Vector3(0.0f)));
        pWhite = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        ASSERT_NE(pWhite, nullptr);
        GFXColor c;
        c.SetR8G8B8A8(0xFFFFFFFF);
        pWhite->SetEmissive(c);
    }
    void TearDown( ) override
    {
        if (pWall) pWall->Release();
        if (pWhite) pWhite->Release();
        r.reset();
        if (s) s->Release();
        k.Shutdown();
        GFXDeviceContext::ResetCurrentForTests();
        Log::SetOutputFile(pSavedOutput);
    }
    // A shape in the scene whose box has the given centre and half size
    Object *AddShape( const Vector3 &v, float fHalf )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        p->SetVisible(true);
        ObjectTestAccess::Bounds(p, Box(v - Vector3(fHalf), v + Vector3(fHalf)), Sphere(v, fHalf * 1.7320508f));
        return p;
    }
    // One frame: the camera pass (collection, candidates), the wall drawn where it stands, then the
    // submission as the opaque draw does it; the driver finishes before the next frame reads.
    void Frame( const Vector3 &vWall )
    {
        GFXDevice *d = k.pGFXDevice;
        ASSERT_TRUE(d->BeginScene(true, true, true));
        ASSERT_TRUE(r->Draw(pCamera, nullptr, nullptr));
        Matrix44 m, mInverse;
        m.CreateTranslation(vWall);
        mInverse.SetInverse(m);
        d->SetModelMatrix(&m, &mInverse);
        const GFXMeshSubset *pSubset = pWall->GetSubsetAt(0);
        d->SetColorBufferAcces(true, true, true, true);
        d->SetDepthBufferAcces(true, true);
        d->SetMaterial(pWhite);
        d->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
        d->SetVertexSource(pSubset->GetVB());
        d->SetIndexSource(pSubset->GetIB());
        d->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
        RendererOcclusionManager *o = r->GetOcclusionManager();
        o->AddOccluder(pCamera->GetCameraAttributes(), nullptr);
        d->SetColorBufferAcces(false, false, false, false);
        d->SetDepthBufferAcces(true, o->IsDebugDrawEnabled());
        o->SetOccludeeMaxSize(s->GetPotentiallyOccludedObjectMaxSize());
        o->SubmitQueries(pCamera->GetCameraAttributes());
        d->SetColorBufferAcces(true, true, true, true);
        d->SetDepthBufferAcces(true, true);
        ASSERT_TRUE(d->EndScene());
        GLEntryPoints::oTable.glFinish();
    }
    bool Occluded( Object *p )                                      { return r->GetOcclusionManager()->IsOccluded(pCamera->GetCameraAttributes(), p); }
    // The frame's centre pixel, through the engine's own read-back
    uint32_t CentrePixel( )
    {
        GFXPixelBuffer *p = nullptr;
        EXPECT_TRUE(GFXPixelBuffer::Create(uint32_t(kWidth) * kHeight, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
        if (p == nullptr) return 0;
        EXPECT_TRUE(GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*pWindow, p, 0, 0, kWidth, kHeight));
        EXPECT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, uint32_t(kWidth) * kHeight));
        const GoldenImage::Image a = GoldenImage::FromRGBA(p->GetLockedData(0), kWidth, kHeight, true);
        p->Unlock();
        p->Release();
        const uint8_t *q = a.At(kWidth / 2, kHeight / 2);
        return (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
    }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    Kernel &k = *Kernel::GetInstance();
    GFXRenderTarget *pWindow = nullptr;
    std::unique_ptr<Renderer> r;
    Scene *s = nullptr;
    Object *pCamera = nullptr;
    GFXMesh *pWall = nullptr;
    GFXMaterial *pWhite = nullptr;
    FILE *pSavedOutput = nullptr;
};

TEST_F(RendererOcclusionMesa, ObjectBehindAWallIsDroppedAndComesBack)
{
    const Vector3 kInFront(0.0f, 0.0f, -5.0f), kAside(40.0f, 0.0f, -5.0f);
    Object *pHidden = AddShape(Vector3(0.0f, 0.0f, -15.0f), 0.5f);  // behind the wall
    Object *pBeside = AddShape(Vector3(0.6f, 0.6f, -3.0f), 0.2f);   // in front of the wall, off the centre

    // The candidates of each pass are the shapes in view
    Frame(kInFront);
    EXPECT_EQ(CentrePixel(), 0xFFFFFFu);                            // the wall covers the centre
    Frame(kInFront);                                                // first hidden result: still drawn
    EXPECT_FALSE(Occluded(pHidden));
    Frame(kInFront);                                                // second: above the threshold
    EXPECT_TRUE(Occluded(pHidden));
    EXPECT_FALSE(Occluded(pBeside));
    Frame(kInFront);
    EXPECT_TRUE(Occluded(pHidden));

    // The wall moves away: the box is seen again at the next collection
    Frame(kAside);
    EXPECT_TRUE(Occluded(pHidden));                                 // the queries of this frame are read next
    Frame(kAside);
    EXPECT_FALSE(Occluded(pHidden));
    EXPECT_FALSE(Occluded(pBeside));
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
