/*
 * Checks the camera attributes attached to an engine object through their public calls, against
 * literal numbers, separately built matrices, recorded device calls and section bytes. The shared
 * fixture starts the kernel, creates one camera object and hands its attributes to the test body.
 * Setter tests read values straight back, while view and frustum tests must first run the owner's
 * update or ComputeMatrices, since those carry the transform and projection into the results.
 * Ownership tests follow reference counts through set, copy and destroy. The loading tests build
 * sections from one field table, whose version numbers decide which fields a section holds, and
 * read them from an in-memory file.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRecordingDevice.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;

namespace {

// Fixture state is rebuilt for each test. The kernel is a singleton shared by the whole process,
// so Init and Shutdown must stay paired or one test's state would reach the next.
class ObjectCameraAttributesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Object *pCamera = nullptr;
    // Borrowed from pCamera, which owns the attributes. After DestroyCameraAttributes this pointer
    // dangles, so the tests that call it do not touch c again.
    ObjectCameraAttributes *c = nullptr;
    void SetUp( ) override
    {
        // A fatal failure here makes gtest skip the test body, so the bodies can use c without
        // checking it for null.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        c = pCamera->GetCameraAttributes();
        ASSERT_NE(c, nullptr);
    }
    // The camera came from the kernel's object factory, so it has to be released while the kernel
    // is still running.
    void TearDown( ) override   { pCamera->Release(); k.Shutdown(); }
};

} // namespace

TEST_F(ObjectCameraAttributesTest, Defaults)
{
    uint32_t iFovBits;
    const float fFov = c->GetFov();
    // Copying the bytes lets the default be compared bit for bit. 0x3EC49809 reads as about
    // 0.38397244, the same fov that the version 18 row of the section test expects.
    std::memcpy(&iFovBits, &fFov, 4);
    EXPECT_EQ(iFovBits, 0x3EC49809u);
    EXPECT_EQ(c->GetAspect(), 1.0f);
    EXPECT_EQ(c->GetClipMin(), 0.1f);
    EXPECT_EQ(c->GetClipMax(), 1000.0f);
    EXPECT_TRUE(c->GetViewProjMatrix().IsIdentity44());
    EXPECT_TRUE(c->GetSkyboxProjMatrix().IsIdentity44());
    // Both coefficients start at 2, so they are not yet reciprocals of each other. An update
    // replaces the first with 1 / (2 tan(fov)), about 1.2376 at the default fov.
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
    // The box starts non-zero so that the zero check below proves the call overwrote it.
    Box b(Vector3(1.0f), Vector3(2.0f));
    EXPECT_TRUE(c->ComputeBoundingBox(b));                          // all zero: the object never asks
    EXPECT_TRUE(b.IsZero());
}

// Each row passes one value through a setter and reads it back, covering values above, below and
// inside the range as well as NaN. NaN needs its own rows because every ordered comparison with it
// is false, so a clamp's result depends on how its tests are written.
TEST_F(ObjectCameraAttributesTest, SettersClamp)
{
    struct Row { const char *pName; std::function<void( float )> fnSet; std::function<float( )> fnGet; float fIn, fOut; };
    // A local copy of the pointer lets the lambdas capture it by value, which they could not do
    // with the member c without capturing this.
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
        // Not a number gives the lower bound
        { "velocity NaN", [a]( float f ) { a->SetVelocityBlurAmount(f); }, [a] { return a->GetVelocityBlurAmount(); }, NAN, 0.0f },
        { "focus min NaN", [a]( float f ) { a->SetDepthBlurFocusMin(f); }, [a] { return a->GetDepthBlurFocusMin(); }, NAN, 0.0f },
        { "focus max NaN", [a]( float f ) { a->SetDepthBlurFocusMax(f); }, [a] { return a->GetDepthBlurFocusMax(); }, NAN, 0.0f },
        { "map offset x NaN", [a]( float f ) { a->SetDistortionMapOffsetX(f); }, [a] { return a->GetDistortionMapOffsetX(); }, NAN, -64.0f },
        { "map scale x NaN", [a]( float f ) { a->SetDistortionMapScaleX(f); }, [a] { return a->GetDistortionMapScaleX(); }, NAN, 0.0f },
    };
    // Rows run on the same camera without a reset. That works because a row reads back just the
    // field it has set.
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        r.fnSet(r.fIn);
        EXPECT_EQ(r.fnGet(), r.fOut);
    }
    // The blend factor is limited to 0..1 before use: 0.5 gives 0.2 + 0.4 * 0.5 = 0.4, 7 counts as
    // 1 and gives 0.6, and -1 counts as 0 and gives 0.2.
    c->InterpolateFov(0.2f, 0.6f, 0.5f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.4f);
    c->InterpolateFov(0.2f, 0.6f, 7.0f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.6f);
    c->InterpolateFov(0.2f, 0.6f, -1.0f);
    EXPECT_FLOAT_EQ(c->GetFov(), 0.2f);
}

// With near n and far f, the depth value is f / (f - n) - f * n / ((f - n) * z), and
// ComputeLinearDepthValue inverts it.
TEST_F(ObjectCameraAttributesTest, DepthMappings)
{
    c->SetClipMin(1.0f);
    c->SetClipMax(101.0f);
    struct Row { float z, fDepth; };
    // For n = 1 and f = 101 both factors are 1.01. So z = 1 gives 1.01 - 1.01 = 0, z = 101 gives
    // 1.01 - 0.01 = 1, and z = 2 gives 1.01 - 0.505 = 0.505. At z = 0 the reciprocal term is
    // dropped rather than divided, leaving 1.01.
    const Row aRows[] = { { 1.0f, 0.0f }, { 101.0f, 1.0f }, { 0.0f, 101.0f / 100.0f }, { 2.0f, (-101.0f / 100.0f) * 0.5f + 1.01f } };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.z);
        EXPECT_NEAR(c->ComputeDepthBufferValue(r.z), r.fDepth, 1e-5f);
        // The round trip skips z = 0, whose depth of 1.01 does not stand for a real distance. The
        // tolerance grows with z because the depth curve flattens far away, so rounding costs more
        // there.
        if (r.z > 0.0f) { EXPECT_NEAR(c->ComputeLinearDepthValue(c->ComputeDepthBufferValue(r.z)), r.z, 1e-3f * r.z); }
    }
    // A depth whose divisor vanishes gives 0, not infinity.
    c->SetClipMin(0.0f);
    // With near at 0 the constant term becomes 101 / 101 = 1, so a depth of 1 leaves a divisor of
    // exactly 0.
    EXPECT_EQ(c->ComputeLinearDepthValue(1.0f), 0.0f);
}

TEST_F(ObjectCameraAttributesTest, ScreenSizesAndProjection)
{
    pCamera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), Transform::kParentSpace);
    // Setting the transform alone is not enough: the update passes the new placement to the
    // attributes, which the size and projection checks below rely on.
    pCamera->Update(true);
    // The move reached the camera: 3D-to-2D coefficient 1 / (2 tan(fov))
    const float k = 1.0f / (2.0f * std::tan(c->GetFov()));
    // In this test k is the local float, which hides the fixture's kernel reference of the same
    // name.
    EXPECT_NEAR(c->GetCoef3dTo2d(), k, 1e-6f);
    struct Row { Sphere s; float fSize; };
    // Size is diameter times k over distance. The first sphere lies 10 away, giving 2 * 1.2376 /
    // 10, about 0.2475. The second has distance 0 and yields 0 instead of a division by zero. The
    // third has radius 5 at distance 1, about 12.4, and is limited to 1.
    const Row aRows[] = {
        { Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f), 2.0f * k / 10.0f },
        { Sphere(Vector3(0.0f, 0.0f, 10.0f), 1.0f), 0.0f },        // centred on the camera
        { Sphere(Vector3(0.0f, 0.0f, 9.0f), 5.0f), 1.0f },         // clamped
    };
    for (const Row &r : aRows) EXPECT_NEAR(c->ComputeScreenSize(r.s), r.fSize, 1e-6f);
    // The box reaches 1 to either side of the origin, so it measures the same as the first sphere.
    EXPECT_NEAR(c->ComputeScreenSize(Box(Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f))), 2.0f * k / 10.0f, 1e-6f);
    // The cast picks the object overload, as a bare nullptr does not say which one is meant. A
    // null object has size 0.
    EXPECT_EQ(c->ComputeScreenSize((const Object *)nullptr), 0.0f);

    // The projection stays identity until ComputeMatrices: the view alone moves the points.
    Vector3 v;
    // The camera stands at z = 10 without rotation, so projecting subtracts 10 (3 becomes -7) and
    // unprojecting adds it (6 becomes 16).
    c->ProjectPoint(v, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(v, Vector3(1.0f, 2.0f, -7.0f));
    c->UnProjectPoint(v, Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(v, Vector3(4.0f, 5.0f, 16.0f));
}

// ------------------------------------------------------------------------------------------------
// Matrices, frustum, maps, copies, occlusion data and the record section

namespace {

float Elem( const Matrix44 &m, int i )                              { return m.e[i]; }

// Compares bits, not values: 0 and -0 count as different, and there is no tolerance. Expected
// matrices must therefore come from the same arithmetic as the camera's own.
bool SameMatrix( const Matrix44 &a, const Matrix44 &b )
{
    return std::memcmp(a.e, b.e, sizeof a.e) == 0;
}

struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Adding the data moves the file to its end or leaves it unspecified for the reader, so
    // Goto(0) makes Load begin at the section's length field.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Returns a copy, so the bytes stay valid after the file is gone.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// The thirteen fields with the versions that hold them
std::vector<SectionField> CameraTable( const std::string &sMap = "" )
{
    // List order is the order in the section. Some values lie outside what the setters keep, such
    // as distortion 3 and focus max 12000, so a load shows which fields are limited and which are
    // stored as read.
    return { F32F("fov", 0.5f, 19), F32F("clipMin", 0.25f, 19), F32F("clipMax", 500.0f, 19), StrF("renderMap", sMap, 27),
             F32F("motionBlur", 0.125f, 36), F32F("depthBlur", -0.5f, 36), F32F("focusMin", 2.0f, 36), F32F("focusMax", 12000.0f, 36),
             F32F("distortion", 3.0f, 36), F32F("amplitude", 0.25f, 36), F32F("frequency", 0.75f, 36), F32F("tiling", 4.0f, 36),
             F32F("velocityBlur", 0.625f, 39) };
}

} // namespace

// ComputeMatrices takes a viewport factor and a turn in degrees. The cases below step through its
// projection kinds, comparing with matrices made directly by Matrix44.
TEST_F(ObjectCameraAttributesTest, ProjectionsByTileStereoAndViewportTurn)
{
    c->SetFov(0.5f);
    c->SetAspect(2.0f);
    const float t = std::tan(0.5f);
    // Plain: half height n tan(fov), half width that / (aspect r)
    c->ComputeMatrices(0.5f, 0);
    // Aspect 2 times factor 0.5 is 1, so width and height are equal and both scales are 1 /
    // tan(0.5), about 1.83.
    EXPECT_NEAR(Elem(c->GetProjMatrix(), 0), 1.0f / t, 1e-5f);
    EXPECT_NEAR(Elem(c->GetProjMatrix(), 5), 1.0f / t, 1e-5f);
    Matrix44 mSky;
    // The skybox projection keeps the near plane of 0.1 but has its far plane at 2000, while the
    // camera's own clip max is still 1000.
    mSky.CreatePersp(0.5f, 0.5f, 0.1f, 2000.0f, false);
    EXPECT_TRUE(SameMatrix(c->GetSkyboxProjMatrix(), mSky));
    const Matrix44 mPlain = c->GetProjMatrix();
    c->ComputeMatrices(0.5f, 45);                                   // other angles: neither inverted nor turned
    EXPECT_TRUE(SameMatrix(c->GetProjMatrix(), mPlain));

    // A quarter turn inverts the factor (2 becomes 0.5: the plain width) and swaps x and y; the two
    // quarter turns go opposite ways; a half turn negates both. Plain: (0.1 / t, 0.2 / t).
    const Vector3 p(0.1f, 0.2f, -1.0f);
    c->ComputeMatrices(2.0f, 90);
    const Vector3 q90 = c->GetProjMatrix().TransformVector44(p);
    c->ComputeMatrices(2.0f, -90);
    const Vector3 qm90 = c->GetProjMatrix().TransformVector44(p);
    c->ComputeMatrices(0.5f, 180);
    const Vector3 q180 = c->GetProjMatrix().TransformVector44(p);
    EXPECT_NEAR(std::fabs(q90.x), 0.2f / t, 1e-4f);
    EXPECT_NEAR(std::fabs(q90.y), 0.1f / t, 1e-4f);
    EXPECT_NEAR(q90.x, -qm90.x, 1e-4f);
    EXPECT_NEAR(q90.y, -qm90.y, 1e-4f);
    // A quarter turn sends (x, y) to (-y, x) or (y, -x), so the product of two positive inputs
    // turns negative. A plain swap of the axes would leave it positive.
    EXPECT_LT(q90.x * q90.y, 0.0f);                                 // a turn, not a mirror
    EXPECT_NEAR(q180.x, -0.1f / t, 1e-4f);
    EXPECT_NEAR(q180.y, -0.2f / t, 1e-4f);
    // The turn acts on x and y alone, so the depth matches the unturned projection.
    EXPECT_NEAR(q90.z, mPlain.TransformVector44(p).z, 1e-5f);

    // Tiles: (0, 0)-(1, 1) within 1e-6 is the whole view; any other tile the tiled projection
    c->SetTileMin(Vector2(0.0f, 5e-7f));
    c->ComputeMatrices(0.5f, 0);
    EXPECT_TRUE(SameMatrix(c->GetProjMatrix(), mPlain));
    c->SetTileMin(Vector2(0.5f, 0.0f));
    c->ComputeMatrices(0.5f, 0);
    Matrix44 mTile;
    mTile.CreatePerspTile(0.5f, 0.5f, 0.1f, 1000.0f, 0.5f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(SameMatrix(c->GetProjMatrix(), mTile));
    EXPECT_FALSE(SameMatrix(mTile, mPlain));
    // Back to the whole view, so that the stereo cases below are not affected by the tile.
    c->SetTileMin(Vector2(0.0f, 0.0f));

    // Stereo from an eye offset of 1e-6; 0.5e-6 is still plain
    c->SetEyeOffset(0.5e-6f);
    c->ComputeMatrices(0.5f, 0);
    EXPECT_TRUE(SameMatrix(c->GetProjMatrix(), mPlain));
    c->SetEyeOffset(0.5f);
    c->SetFocalPlaneOffset(3.0f);
    c->ComputeMatrices(0.5f, 0);
    Matrix44 mStereo;
    // The expected eye shift of 0.05 is a tenth of the offset given to the setter, while the focal
    // plane offset of 3 arrives as set.
    mStereo.CreatePerspStereo(0.5f, 0.5f, 0.1f, 1000.0f, 0.05f, 3.0f);
    EXPECT_TRUE(SameMatrix(c->GetProjMatrix(), mStereo));
    EXPECT_FALSE(SameMatrix(mStereo, mPlain));
}

TEST_F(ObjectCameraAttributesTest, ViewFollowsTheOwnerAndMarginsMoveTheirPlanes)
{
    Transform &t = pCamera->GetTransform();
    t.SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kParentSpace);
    t.Rotate(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f, Transform::kParentSpace);
    pCamera->Update(true);
    // A factor of 1 with the default aspect of 1 gives a square view. This call also builds the
    // frustum tested below.
    c->ComputeMatrices(1.0f, 0);
    // The view takes the owner's own position to the origin and its forward (-Z) to -Z
    EXPECT_LT(c->GetViewMatrix().TransformVector34(Vector3(1.0f, 2.0f, 3.0f)).Length(), 1e-5f);
    const Vector3 vForward = t.GetDirection(Transform::kGlobalSpace);
    // A direction must go through the rotation part alone. TransformVector34 would add the view's
    // translation and spoil the result.
    const Vector3 vAhead = c->GetViewMatrix().TransformVector33(vForward);
    EXPECT_NEAR(vAhead.z, -1.0f, 1e-5f);
    // Inverse view: the owner's placement again
    EXPECT_LT((c->GetViewInvMatrix().TransformVector34(Vector3(0.0f)) - Vector3(1.0f, 2.0f, 3.0f)).Length(), 1e-5f);
    // Now the exact reciprocal of the 3D-to-2D coefficient, unlike the two starting values of 2.
    EXPECT_NEAR(c->GetCoef2dTo3d(), 2.0f * std::tan(c->GetFov()), 1e-6f);
    // A point ahead is inside the frustum, one behind is not
    EXPECT_TRUE(c->GetFrustum().IsInside(Vector3(1.0f, 2.0f, 3.0f) + vForward * 10.0f));
    EXPECT_FALSE(c->GetFrustum().IsInside(Vector3(1.0f, 2.0f, 3.0f) - vForward * 10.0f));

    // Margins above 1e-6 go to planes 1, 0, 3, 2
    const Frustum oPlain = c->GetFrustum();
    // The plain frustum was copied first because the update rebuilds the camera's own. The four
    // margins land crosswise: 0.5 on plane 1, the second on plane 0, 2 on plane 3 and 3 on plane
    // 2. A margin of 1e-6 is not above the limit and adds nothing, and planes 4 and 5 take no
    // margin.
    c->SetFrustumMargins(0.5f, 1e-6f, 2.0f, 3.0f);
    c->OnObjectUpdate();
    const float aExpected[6] = { 0.0f, 0.5f, 3.0f, 2.0f, 0.0f, 0.0f };
    for (uint8_t i = 0; i < 6; ++i)
        EXPECT_NEAR(c->GetFrustum().GetPlane(i).distance - oPlain.GetPlane(i).distance, aExpected[i], 1e-5f) << int(i);
}

// Texture and pixel map share one slot, so setting either kind releases whatever the slot held.
// Counts start at 1 for the test's own reference, and the camera adds one for as long as it holds
// the resource.
TEST_F(ObjectCameraAttributesTest, MapsAndMeshAreCountedAcrossKinds)
{
    GFXTexture *pTexture = nullptr;
    GFXPixelMap *pPixelMap = nullptr;
    GFXMesh *pMesh = nullptr;
    GFXRenderMap *pRender = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTexture));
    ASSERT_TRUE(GFXPixelMap::Create(&pPixelMap));
    ASSERT_TRUE(GFXMesh::Create(&pMesh));
    ASSERT_TRUE(GFXRenderMap::Create(&pRender));

    c->SetDistortionMapTexture(pTexture);
    c->SetDistortionMapTexture(pTexture);                           // the same texture: one reference
    EXPECT_EQ(pTexture->GetRefCount(), 2u);
    EXPECT_TRUE(c->HasDistortionMapTexture());
    EXPECT_EQ(c->GetDistortionMapPixelMap(), nullptr);
    c->SetDistortionMapPixelMap(pPixelMap);                         // the texture goes
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    EXPECT_EQ(pPixelMap->GetRefCount(), 2u);
    EXPECT_EQ(c->GetDistortionMapPixelMap(), pPixelMap);
    EXPECT_EQ(c->GetDistortionMapTexture(), nullptr);
    c->SetDistortionMapTexture(nullptr);                            // a pixel map goes with a null texture too
    EXPECT_EQ(pPixelMap->GetRefCount(), 1u);
    EXPECT_EQ(c->GetDistortionMapKind(), 0u);
    c->SetDistortionMapPixelMap(pPixelMap);
    c->SetDistortionMesh(pMesh);
    c->SetRenderMap(pRender);
    // Setting the map already held must leave the count at 2. A second reference would never be
    // given back.
    c->SetRenderMap(pRender);
    EXPECT_EQ(pRender->GetRefCount(), 2u);

    Array<ResourceRef, 0> aRefs;
    // This type value matches any resource, yet the list ends with one entry: the render map is
    // reported, while the pixel map and the mesh are not. The return value tells whether something
    // was added.
    EXPECT_TRUE(c->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    EXPECT_FALSE(c->SearchReferencedResources(Resource::kTypeRenderMap, aRefs, false, false));   // no duplicate
    EXPECT_FALSE(c->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    EXPECT_EQ(aRefs.GetCount(), 1u);
    // A fresh list rules out the duplicate check as the reason for false. Asking for modified
    // resources skips the render map, which has not been modified.
    Array<ResourceRef, 0> aModified;
    EXPECT_FALSE(c->SearchReferencedResources(Resource::kTypeRenderMap, aModified, true, false));

    pCamera->DestroyCameraAttributes();                            // the destructor releases all three kinds
    EXPECT_EQ(pPixelMap->GetRefCount(), 1u);
    EXPECT_EQ(pMesh->GetRefCount(), 1u);
    // The count is back to 1 although aRefs still lists the map, so a list entry holds no
    // reference of its own.
    EXPECT_EQ(pRender->GetRefCount(), 1u);
    pTexture->Release();
    pPixelMap->Release();
    pMesh->Release();
    pRender->Release();
}

// Apart from fov and distortion amplitude, both 0.7, the source's float values differ from one
// another, so a field copied into the wrong place would show up.
TEST_F(ObjectCameraAttributesTest, CopyTakesTheListedFieldsOnly)
{
    Object *pSource = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    ObjectCameraAttributes *s = pSource->GetCameraAttributes();
    GFXRenderMap *pRender = nullptr;
    GFXTexture *pTexture = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&pRender));
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pTexture));
    s->SetFov(0.7f); s->SetClipMin(2.0f); s->SetClipMax(300.0f); s->SetRenderMap(pRender);
    s->SetVelocityBlurAmount(0.1f); s->SetMotionBlurAmount(0.2f); s->SetDepthBlurAmount(0.3f);
    s->SetDepthBlurFocusMin(4.0f); s->SetDepthBlurFocusMax(5.0f); s->SetDistortionAmount(0.6f);
    s->SetDistortionAmplitude(0.7f); s->SetDistortionFrequency(8.0f); s->SetDistortionTiling(9.0f);
    s->SetDistortionMapAmount(0.25f); s->SetDistortionMapAmplitude(0.5f); s->SetDistortionMapOffsetX(12.0f);
    s->SetDistortionMapOffsetY(13.0f); s->SetDistortionMapScaleX(14.0f); s->SetDistortionMapScaleY(15.0f);
    s->SetDistortionMapWrapU(1); s->SetDistortionMapWrapV(2);
    s->SetAspect(3.0f); s->SetEyeOffset(0.5f); s->SetTileMax(Vector2(0.5f, 0.5f));
    // Set on the target beforehand, so that the checks after the copy can tell "left alone" from
    // "reset to the default".
    c->SetDistortionMapTexture(pTexture);
    c->SetAspect(1.5f);

    EXPECT_TRUE(c->Copy(pSource));
    // Must stay in step with aWant entry by entry, since the loop compares them by index and takes
    // its length from aWant.
    const float aGot[] = { c->GetFov(), c->GetClipMin(), c->GetClipMax(), c->GetVelocityBlurAmount(), c->GetMotionBlurAmount(),
        c->GetDepthBlurAmount(), c->GetDepthBlurFocusMin(), c->GetDepthBlurFocusMax(), c->GetDistortionAmount(),
        c->GetDistortionAmplitude(), c->GetDistortionFrequency(), c->GetDistortionTiling(), c->GetDistortionMapAmount(),
        c->GetDistortionMapAmplitude(), c->GetDistortionMapOffsetX(), c->GetDistortionMapOffsetY(), c->GetDistortionMapScaleX(),
        c->GetDistortionMapScaleY() };
    const float aWant[] = { 0.7f, 2.0f, 300.0f, 0.1f, 0.2f, 0.3f, 4.0f, 5.0f, 0.6f, 0.7f, 8.0f, 9.0f, 0.25f, 0.5f, 12.0f, 13.0f, 14.0f, 15.0f };
    for (size_t i = 0; i < sizeof aWant / sizeof aWant[0]; ++i) EXPECT_EQ(aGot[i], aWant[i]) << i;
    EXPECT_EQ(c->GetDistortionMapWrapU(), 1u);
    EXPECT_EQ(c->GetDistortionMapWrapV(), 2u);
    EXPECT_EQ(c->GetRenderMap(), pRender);
    // Three holders: this test, the source and the copy. Releasing the source and destroying the
    // target's attributes brings the count back to 1.
    EXPECT_EQ(pRender->GetRefCount(), 3u);
    // Not copied: aspect, distortion map, tiles, stereo
    EXPECT_EQ(c->GetAspect(), 1.5f);
    EXPECT_EQ(c->GetDistortionMapTexture(), pTexture);
    EXPECT_EQ(c->GetEyeOffset(), 0.0f);
    EXPECT_EQ(c->GetTileMax().x, 1.0f);

    pSource->Release();
    pCamera->DestroyCameraAttributes();
    EXPECT_EQ(pRender->GetRefCount(), 1u);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    pRender->Release();
    pTexture->Release();
}

// Between swapping the device and restoring it, use EXPECT and not ASSERT. An ASSERT returns from
// the test at once and would leave the kernel pointing at the destroyed local device when TearDown
// runs.
TEST_F(ObjectCameraAttributesTest, OcclusionQueriesGoThroughTheDeviceWhenItRuns)
{
    GFXDevice *pOld = k.pGFXDevice;
    {
        GFXDeviceTestAccess d;
        k.pGFXDevice = &d;
        GFXRecordingDevice rec;
        rec.bRecordOnly = true;
        CameraOcclusionData &o = c->GetOcclusionData();
        // Puts something into each list, flag and counter, so that a reset that skips one is
        // noticed. It runs twice because the first scene change empties everything.
        const auto Fill = [&o, this]( )
        {
            o.bHasOccluders = true; o.bResultsPending = true; o.iNextResult = 3;
            o.oHiddenCounts.Add(pCamera, 4u);
            o.oSubmitted.Add(pCamera, GFXHandle(5));
            o.aCandidates.Add(pCamera);
            // This handle needs more than 32 bits. It is 4886718345 in decimal, and a handle cut
            // to 32 bits would be recorded as 591751049.
            o.aQueryPool.Add(GFXHandle(0x123456789ull));
            o.aQueryPool.Add(GFXHandle(7));
        };
        Fill();
        c->OnObjectSceneChanged();                                   // device not initialised: no call
        EXPECT_EQ(rec.Count("DestroyOcclusionQuery"), 0u);
        EXPECT_TRUE(o.aQueryPool.IsEmpty() && o.aCandidates.IsEmpty() && o.oHiddenCounts.IsEmpty() && o.oSubmitted.IsEmpty());
        EXPECT_FALSE(o.bHasOccluders || o.bResultsPending);
        EXPECT_EQ(o.iNextResult, 0u);

        Fill();
        d.SetInitialized(true);
        c->OnObjectSceneChanged();
        // The whole record is compared, which fixes pool order and shows that the first pass added
        // nothing. Handle 5 was in the submitted map but not in the pool, and it is not destroyed.
        EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ "DestroyOcclusionQuery(4886718345)", "DestroyOcclusionQuery(7)" }));
        EXPECT_TRUE(o.aQueryPool.IsEmpty());
        d.SetInitialized(false);
    }
    // The kernel needs its own device back before TearDown shuts it down.
    k.pGFXDevice = pOld;
}

TEST_F(ObjectCameraAttributesTest, SectionOfEachVersion)
{
    struct Row { uint8_t v; float fFov, fMotion, fFocusMax, fVelocity; };
    // Versions sit on and just below the steps in the field table. 18 precedes the first field, so
    // the defaults stay; 19 brings fov and clip planes, 27 the map name, 36 the blur and
    // distortion fields, and 39 the velocity.
    const Row aRows[] = {
        { 18, 0.38397244f, 0.0f,   9999.0f, 0.0f },
        { 19, 0.5f,        0.0f,   9999.0f, 0.0f },
        { 27, 0.5f,        0.0f,   9999.0f, 0.0f },
        { 35, 0.5f,        0.0f,   9999.0f, 0.0f },
        { 36, 0.5f,        0.125f, 9999.0f, 0.0f },             // focus max 12000 limited
        { 38, 0.5f,        0.125f, 9999.0f, 0.0f },
        { 39, 0.5f,        0.125f, 9999.0f, 0.625f },
        { 52, 0.5f,        0.125f, 9999.0f, 0.625f },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.v));
        // A new camera for each row, because fields absent from an older version would otherwise
        // keep values from the row before.
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ObjectCameraAttributes *a = p->GetCameraAttributes();
        const ByteWriter w = SectionWriter::Section(CameraTable(), r.v);
        MemoryFile m(w);
        EXPECT_TRUE(a->Load(m.f, r.v));
        // Load must stop exactly at the section's end, or whatever reads the file next would start
        // at the wrong byte.
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        EXPECT_EQ(a->GetFov(), r.fFov);
        EXPECT_EQ(a->GetClipMax(), r.v > 18 ? 500.0f : 1000.0f);
        EXPECT_EQ(a->GetMotionBlurAmount(), r.fMotion);
        EXPECT_EQ(a->GetDepthBlurAmount(), r.v > 35 ? -0.5f : 0.0f);  // stored unclamped
        EXPECT_EQ(a->GetDistortionAmount(), r.v > 35 ? 3.0f : 0.0f);
        EXPECT_EQ(a->GetDepthBlurFocusMax(), r.fFocusMax);
        EXPECT_EQ(a->GetVelocityBlurAmount(), r.fVelocity);
        p->Release();
    }
}

TEST_F(ObjectCameraAttributesTest, Version52SectionReadsAndWritesBackByteForByte)
{
    ResourceSandbox oSandbox;
    Resource *pWater = oSandbox.Factory().CreatePersistantResource(Resource::kTypeRenderMap, String("Water"));
    ASSERT_NE(pWater, nullptr);
    ByteWriter w;
    // The length leaves out its own four bytes: twelve floats make 48, the name's length field 4
    // and its letters 5, together 57 or 0x39. All values are ones that Load keeps as read, which
    // lets Save reproduce the same bytes.
    w.Hex("39 00 00 00"                                             // 57 bytes
          "00 00 00 3F  00 00 80 3E  00 00 FA 43"                   // fov 0.5, clip 0.25 to 500
          "05 00 00 00  57 61 74 65 72"                             // "Water"
          "00 00 80 3E  00 00 00 3F  00 00 80 3F  00 00 C8 42"      // motion 0.25, depth 0.5, focus 1 to 100
          "00 00 00 00  00 00 00 3F  00 00 00 40  00 00 80 3F"      // distortion 0, 0.5, 2, 1
          "00 00 40 3F");                                           // velocity 0.75
    MemoryFile m(w);
    ASSERT_TRUE(c->Load(m.f, 52));
    EXPECT_EQ(c->GetRenderMap(), pWater);
    EXPECT_EQ(pWater->GetRefCount(), 2u);                           // the factory's and the camera's
    EXPECT_EQ(c->GetDepthBlurFocusMax(), 100.0f);
    EXPECT_EQ(c->GetVelocityBlurAmount(), 0.75f);
    MemoryFile o;
    ASSERT_TRUE(c->Save(o.f));
    EXPECT_EQ(o.Bytes(), w.Data());
    // The sandbox is destroyed at the end of this body, before TearDown releases the camera, so
    // the camera has to give up the map here.
    pCamera->DestroyCameraAttributes();
    EXPECT_EQ(pWater->GetRefCount(), 1u);
    pWater->Release();
}

// A map that cannot be found is not a load error: Load returns true, the map stays null and a
// warning names it. An empty name means no map and gives no warning.
TEST_F(ObjectCameraAttributesTest, RenderMapNamesResolveOnlyInsideTheWorkFolder)
{
    ResourceSandbox oSandbox;
    struct Row { const char *pName; bool bWarned; };
    const Row aRows[] = { { "../x", true }, { "/etc/x", true }, { "Missing", true }, { "", false } };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // The warning list is static and outlives a row, so it is emptied first to keep an earlier
        // warning from satisfying this one.
        ResourceSandbox::aWarnings.clear();
        MemoryFile m(SectionWriter::Section(CameraTable(r.pName), 52));
        EXPECT_TRUE(c->Load(m.f, 52));
        EXPECT_EQ(c->GetRenderMap(), nullptr);
        const std::string sWarning = std::string("Could not load render map : '") + r.pName + "'";
        EXPECT_EQ(std::find(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(), sWarning) != ResourceSandbox::aWarnings.end(), r.bWarned);
    }
}

// The fov and clip fields come before each point of damage and could be read, yet clip max must
// stay 1000 and not become the table's 500. Load therefore has to know that the section is sound
// before it stores anything.
TEST_F(ObjectCameraAttributesTest, MalformedSectionsChangeNothing)
{
    const std::vector<SectionField> t = CameraTable();
    struct Row { const char *pName; ByteWriter w; };
    const Row aRows[] = {
        { "cut in the blur fields", SectionWriter::Short(t, 52, 10) },
        { "cut in the velocity", SectionWriter::Short(t, 52, 2) },
        { "name past the section", SectionWriter::Section(SectionWriter::With(t, "renderMap", 0), 52).PatchU32(16, 0xFFFFFF00u) },
        { "past the record", SectionWriter::Oversized(t, 52, 1) },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        MemoryFile m(r.w);
        EXPECT_FALSE(c->Load(m.f, 52));
        EXPECT_EQ(c->GetClipMax(), 1000.0f);
        EXPECT_EQ(c->GetVelocityBlurAmount(), 0.0f);
        // Even when a load fails, the read position must not run past the data.
        EXPECT_LE(m.f.GetOffset(), r.w.Size());
    }
}
