#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane::EngineCore;

namespace {

class ObjectCameraAttributesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Object *pCamera = nullptr;
    ObjectCameraAttributes *c = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        c = pCamera->GetCameraAttributes();
        ASSERT_NE(c, nullptr);
    }
    void TearDown( ) override   { pCamera->Release(); k.Shutdown(); }
};

} // namespace

TEST_F(ObjectCameraAttributesTest, Defaults)
{
    EXPECT_FLOAT_EQ(c->GetFov(), 0.3839724f);
    EXPECT_EQ(c->GetAspect(), 1.0f);
    EXPECT_EQ(c->GetClipMin(), 0.1f);
    EXPECT_EQ(c->GetClipMax(), 1000.0f);
    EXPECT_TRUE(c->GetViewProjMatrix().IsIdentity44());
    EXPECT_TRUE(c->GetSkyboxProjMatrix().IsIdentity44());
    EXPECT_EQ(c->GetCoef3dTo2d(), 2.0f);
    EXPECT_EQ(c->GetCoef2dTo3d(), 2.0f);
    EXPECT_EQ(c->GetDepthBlurFocusMax(), 9999.0f);
    EXPECT_EQ(c->GetDistortionAmplitude(), 0.01f);
    EXPECT_EQ(c->GetDistortionFrequency(), 0.15f);
    EXPECT_EQ(c->GetDistortionMapScaleX(), 1.0f);
    EXPECT_TRUE(c->GetDistortionMeshEnabled());
    EXPECT_FALSE(c->GetDistortionMeshClearBefore());
    EXPECT_EQ(c->GetTileMax().x, 1.0f);
    EXPECT_EQ(c->GetRenderMap(), nullptr);
    EXPECT_EQ(c->GetDistortionMapTexture(), nullptr);
    EXPECT_FALSE(c->HasDistortionMesh());
    Box b;
    EXPECT_FALSE(c->ComputeBoundingBox(b));
}

TEST_F(ObjectCameraAttributesTest, SettersClamp)
{
    struct Row { const char *pName; std::function<void( float )> fnSet; std::function<float( )> fnGet; float fIn, fOut; };
    ObjectCameraAttributes *a = c;
    const Row aRows[] = {
        { "velocity blur", [a]( float f ) { a->SetVelocityBlurAmount(f); }, [a] { return a->GetVelocityBlurAmount(); }, 2.0f, 1.0f },
        { "motion blur", [a]( float f ) { a->SetMotionBlurAmount(f); }, [a] { return a->GetMotionBlurAmount(); }, -1.0f, 0.0f },
        { "depth blur", [a]( float f ) { a->SetDepthBlurAmount(f); }, [a] { return a->GetDepthBlurAmount(); }, 0.25f, 0.25f },
        { "focus min", [a]( float f ) { a->SetDepthBlurFocusMin(f); }, [a] { return a->GetDepthBlurFocusMin(); }, -3.0f, 0.0f },
        { "focus max", [a]( float f ) { a->SetDepthBlurFocusMax(f); }, [a] { return a->GetDepthBlurFocusMax(); }, -5.0f, 0.0f },
        { "focus max kept", [a]( float f ) { a->SetDepthBlurFocusMax(f); }, [a] { return a->GetDepthBlurFocusMax(); }, 5000.0f, 5000.0f },
        { "distortion", [a]( float f ) { a->SetDistortionAmount(f); }, [a] { return a->GetDistortionAmount(); }, 1.5f, 1.0f },
        { "amplitude", [a]( float f ) { a->SetDistortionAmplitude(f); }, [a] { return a->GetDistortionAmplitude(); }, -0.5f, 0.0f },
        { "frequency stored", [a]( float f ) { a->SetDistortionFrequency(f); }, [a] { return a->GetDistortionFrequency(); }, -7.0f, -7.0f },
        { "map amount", [a]( float f ) { a->SetDistortionMapAmount(f); }, [a] { return a->GetDistortionMapAmount(); }, 3.0f, 1.0f },
        { "map amplitude", [a]( float f ) { a->SetDistortionMapAmplitude(f); }, [a] { return a->GetDistortionMapAmplitude(); }, 3.0f, 1.0f },
        { "map offset x", [a]( float f ) { a->SetDistortionMapOffsetX(f); }, [a] { return a->GetDistortionMapOffsetX(); }, 100.0f, 64.0f },
        { "map offset y", [a]( float f ) { a->SetDistortionMapOffsetY(f); }, [a] { return a->GetDistortionMapOffsetY(); }, -100.0f, -64.0f },
        { "map scale x", [a]( float f ) { a->SetDistortionMapScaleX(f); }, [a] { return a->GetDistortionMapScaleX(); }, 65.0f, 64.0f },
        { "map scale y", [a]( float f ) { a->SetDistortionMapScaleY(f); }, [a] { return a->GetDistortionMapScaleY(); }, -1.0f, 0.0f },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        r.fnSet(r.fIn);
        EXPECT_EQ(r.fnGet(), r.fOut);
    }
    c->InterpolateFov(0.2f, 0.6f, 0.5f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.4f);
    c->InterpolateFov(0.2f, 0.6f, 7.0f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.6f);
    c->InterpolateFov(0.2f, 0.6f, -1.0f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.2f);
}

TEST_F(ObjectCameraAttributesTest, DepthMappings)
{
    c->SetClipMin(1.0f);
    c->SetClipMax(101.0f);
    struct Row { float z, fDepth; };
    const Row aRows[] = { { 1.0f, 0.0f }, { 101.0f, 1.0f }, { 0.0f, 101.0f / 100.0f }, { 2.0f, (-101.0f / 100.0f) * 0.5f + 1.01f } };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.z);
        EXPECT_NEAR(c->ComputeDepthBufferValue(r.z), r.fDepth, 1e-5f);
        if (r.z > 0.0f) { EXPECT_NEAR(c->ComputeLinearDepthValue(c->ComputeDepthBufferValue(r.z)), r.z, 1e-3f * r.z); }
    }
    // A depth whose divisor vanishes gives 0, not infinity.
    c->SetClipMin(0.0f);
    EXPECT_EQ(c->ComputeLinearDepthValue(1.0f), 0.0f);
}

TEST_F(ObjectCameraAttributesTest, ScreenSizesAndProjection)
{
    pCamera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), Transform::kParentSpace);
    pCamera->Update(true);
    struct Row { Sphere s; float fSize; };
    const Row aRows[] = {
        { Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f), 0.4f },         // 2 * 1 * 2 / 10
        { Sphere(Vector3(0.0f, 0.0f, 10.0f), 1.0f), 0.0f },        // centred on the camera
        { Sphere(Vector3(0.0f, 0.0f, 9.0f), 5.0f), 1.0f },         // clamped
    };
    for (const Row &r : aRows) EXPECT_NEAR(c->ComputeScreenSize(r.s), r.fSize, 1e-6f);
    EXPECT_NEAR(c->ComputeScreenSize(Box(Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f))), 0.4f, 1e-6f);
    EXPECT_EQ(c->ComputeScreenSize((const Object *)nullptr), 0.0f);

    Vector3 v;
    c->ProjectPoint(v, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(v, Vector3(1.0f, 2.0f, 3.0f));                        // identity until the matrices are computed
    c->UnProjectPoint(v, Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(v, Vector3(4.0f, 5.0f, 6.0f));
}
