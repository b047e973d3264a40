/*
 * Tests how the shadow manager turns lights, casters and receivers into shadow sources: light
 * directions, caster lists, depth ranges, cascade splits, matrices and receiver draws. The access
 * structs reach the engine's inner state, and the fixture builds a camera, one shared mesh and one
 * shared material around it. Some tests fill source record 0 by hand and run single steps on it;
 * others register lights and objects and call Prepare. The single steps build on each other, so
 * the matrix tests run them as caster list, caster bounds, near and far, splits, then matrices.
 * Moving the camera or changing a clip distance reaches the manager's frusta only through Aim.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <set>
#include <tuple>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Bounds overwrites the box and the sphere together, so a test can give an object any extent
// without a mesh of that size.
struct ObjectTestAccess
{
    static void Bounds( Object *p, const Box &b, const Sphere &s )  { p->oBoundingBox = b; p->oBoundingSphere = s; }
};

class RendererTestAccess
{
public:
    static Frustum &Frustum_( Renderer *r )                         { return r->oFrustum; }
};

// Holds a reference, so the manager must outlive this wrapper. The step methods from NearFar to
// Inside work on record 0, the one that Directional and Point fill in.
struct RendererShadowManagerTestAccess
{
    typedef RendererShadowManager::ShadowSource Source;
    explicit RendererShadowManagerTestAccess( RendererShadowManager *p ) : m(*p) { }

    // What the shadow pass sets before the sources are made: the camera, its frustum and the one
    // cut at the shadow clip distance.
    void Aim( Object *c )
    {
        ObjectCameraAttributes *a = c->GetCameraAttributes();
        m.pCamera = c;
        m.vCameraPosition = c->GetTransform().GetTranslation(Transform::kGlobalSpace);
        m.vCameraDirection = c->GetTransform().GetDirection(Transform::kGlobalSpace);
        // Both frusta start as the camera's own; below, only the clipped one gets a nearer far
        // plane.
        m.oCameraFrustum = m.oClippedCameraFrustum = a->GetFrustum();
        // The cut is the nearer of the far clip and near clip plus shadow distance. With the
        // fixture's values that is min(500, 1 + 1000) = 500; with a clip distance of 60 it is
        // min(500, 61) = 61.
        const float d = std::min(a->GetClipMax(), a->GetClipMin() + m.fClipDistance);
        // Plane 4 is the far plane. Its normal points back at the camera, so the kept side is the
        // one nearer than d.
        m.oClippedCameraFrustum.SetPlane(4, Plane(-m.vCameraDirection, m.vCameraPosition + m.vCameraDirection * d));
    }
    // The bias matrix depends on the depth convention, so it has to be rebuilt whenever the flag
    // changes.
    void ZeroToOne( bool b )                                        { m.bZeroToOneDepth = b; m.SetupTextureBiasMatrix(); }
    void Cascades( uint8_t n )                                      { m.iCascadesInUse = n; }
    void MapSize( uint16_t n )                                      { m.iMapSizeInUse = n; }
    void ReceiverBounds( const Box &b )                             { m.oReceiverBounds = b; }
    void DepthMap( GFXTexture *p )                                  { m.apShadowDepthMaps[0] = p; }
    const Matrix44 &Bias( ) const                                   { return m.mTextureBias; }

    bool Prepare( )                                                 { return m.PrepareShadowSources(); }
    // The number of sources in use, which can be lower than Records: the array gets six records
    // per light, whether or not the light yields a source.
    uint32_t Count( ) const                                         { return m.iSourceCount; }
    uint32_t Records( ) const                                       { return m.aSources.GetCount(); }
    Source &At( uint32_t i )                                        { return m.aSources[i]; }
    const IntegerHashTable<RenderInfo, 0> &Draws( ) const           { return m.oReceiverDraws; }

    // One cascaded source in record 0, as a directional light would make it
    Source &Directional( const Vector3 &vDirection )
    {
        // The record is added once and then reused, so fields not written here keep their values
        // from an earlier row until the steps compute them again.
        if (m.aSources.IsEmpty()) m.aSources.AddEmpty(1, true);
        Source &s = m.aSources[0];
        s.iMethod = Source::kMethodCascaded;
        s.vDirection = vDirection.Normalized();
        Quaternion q;
        const Vector3 z = -s.vDirection;                            // the light's Z axis points away from the light
        // A light along Y would be parallel to the usual up vector and the cross product would be
        // null. For direction (0, -1, 0), z is (0, 1, 0), up becomes (1, 0, 0), x is (0, 0, 1) and
        // the Y axis is (1, 0, 0).
        const Vector3 up = std::fabs(z.y) > 0.999f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 x = up.CrossProduct(z).Normalized();
        q.SetAxis(x, z.CrossProduct(x), z);
        s.qOrientation = q;
        // Confirms that the quaternion gives back the Z axis it was built from; the light matrices
        // would otherwise be tested against a wrong orientation.
        EXPECT_TRUE(q.GetZAxis().IsEqualTo(z, 1e-5f));
        return s;
    }
    // The perspective counterpart of Directional, on the same record 0. It sets a position but no
    // direction, which is enough for the Inside test.
    Source &Point( const Vector3 &vPosition )
    {
        if (m.aSources.IsEmpty()) m.aSources.AddEmpty(1, true);
        Source &s = m.aSources[0];
        s.iMethod = Source::kMethodPerspective;
        s.vPosition = vPosition;
        return s;
    }
    void NearFar( )                                                 { m.CSM_ComputeViewFrustumNearFar(0); }
    void Splits( )                                                  { m.CSM_ComputeSplitDistances(0); }
    bool Matrices( uint8_t c )                                      { return m.CSM_ComputeLightMatrices(0, c); }
    bool CasterList( )                                              { return m.BuildShadowCasterList(0); }
    bool CasterBounds( )                                            { return m.ComputeShadowCastersBoundingBox(0); }
    bool Inside( const Object *p )                                  { return m.IsShadowInsideFrustum(0, p); }

    RendererShadowManager &m;
};

}} // namespace Corvane::EngineCore

namespace {

// A derived class may name the base's protected members, and a member pointer formed this way has
// the base's type. It therefore works on a plain GFXDevice that is not a DriverAccess. Both
// functions return references, so writing to the result changes the device itself.
struct DriverAccess : GFXDevice
{
    static Driver &Of( GFXDevice *d )                               { return d->*(&DriverAccess::eDriver); }
    static Caps &CapsOf( GFXDevice *d )                             { return d->*(&DriverAccess::oCaps); }
};

// Clip-space point of a light's texture matrix (after the bias: 0 to 1 on every axis)
Vector3 TexturePoint( const Matrix44 &m, const Vector3 &p )        { return m.TransformVector44(p); }

} // namespace

// Owns what its helpers make: Shape, Light and OtherMesh return plain pointers that are also
// stored here and released in TearDown, so a test must not release them.
class ShadowSourcesTest : public RendererFixture
{
protected:
    using Source = RendererShadowManager::ShadowSource;

    void SetUp( ) override
    {
        RendererFixture::SetUp();
        s = NewScene();
        ASSERT_NE(s, nullptr);
        c = AddCamera(s, true);
        ASSERT_NE(c, nullptr);
        ObjectCameraAttributes *ca = c->GetCameraAttributes();
        ca->SetFov(0.5f);
        ca->SetClipMin(1.0f);
        ca->SetClipMax(500.0f);
        // The access wrapper does not exist yet, so this call sets only the camera and the
        // renderer's frustum; the manager is aimed at the end of SetUp.
        Place(Vector3(0.0f), 0.0f);
        pMesh = MeshFixtures::NewMesh();
        MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, 1 } });
        pMesh->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1.0f), Vector3(1.0f)));
        pMat = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
        ASSERT_NE(pMat, nullptr);
        // With both flags set on the one shared material, each shape counts as caster and receiver
        // as far as its material goes. What it does in a test depends on the list it is added to.
        pMat->SetDynLightingShadowCaster(true);
        pMat->SetDynLightingShadowReceiver(true);
        pSh = r->GetShadowManager();
        pSh->SetClipScreenSize(0.03f);
        pSh->SetClipDistance(1000.0f);
        a = std::make_unique<RendererShadowManagerTestAccess>(pSh);
        // Comes after SetClipDistance because Aim reads that distance to place the clipped far
        // plane.
        a->Aim(c);
    }
    void TearDown( ) override
    {
        // Mesh instances go first, while the meshes and the material they use are still held.
        // Lights have no shape attributes, hence the test before the call.
        for (Object *p : aOwned) { if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance(); p->Release(); }
        for (GFXMesh *p : aMeshes) p->Release();
        // TearDown also runs when an assertion in SetUp has failed, so the material may still be
        // null.
        if (pMat) pMat->Release();
        pMesh.reset();
        RendererFixture::TearDown();
    }
    // The camera at v, turned by fYaw about Y (0 looks down -Z)
    void Place( const Vector3 &v, float fYaw )
    {
        Quaternion q; q.SetAngles(0.0f, fYaw, 0.0f);
        c->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        c->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        // The frustum is copied out just below, so the matrices have to be computed after the
        // transform is set and before the copies are taken.
        c->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        RendererTestAccess::Frustum_(r.get()) = c->GetCameraAttributes()->GetFrustum();
        // The manager keeps its own copies of the camera's position, direction and frusta, which
        // would stay at the old place without this.
        if (a) a->Aim(c);
    }
    // A shape object over the given box, on the shared mesh unless another is given
    Object *Shape( const Box &b, GFXMesh *pOn = nullptr, bool bOccluder = false )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        EXPECT_NE(p, nullptr);
        p->GetTransform().SetTranslation(b.GetCenter(), Transform::kGlobalSpace);
        p->SetVisible(true);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pOn ? pOn : pMesh.get()));
        GFXMeshInstance *i = p->GetShapeAttributes()->GetMeshInstance();
        // All shapes share this material, so changing a flag on it during a test changes every
        // shape at once.
        i->SetMaterial(0, pMat);
        i->SetRenderOption(GFXMeshInstance::kRenderOptionDynamicOccluder, bOccluder);
        // Replaces the bounds so that they match b and not the small mesh. The sphere encloses the
        // box: for a cube of side 2 the diagonal is 3.46 and the radius 1.73.
        ObjectTestAccess::Bounds(p, b, Sphere(b.GetCenter(), 0.5f * b.GetDiagonalLength()));
        aOwned.push_back(p);
        return p;
    }
    // Makes a second mesh with the same contents as the shared one, so that only its identity
    // differs when casters are sorted by mesh.
    GFXMesh *OtherMesh( )
    {
        GFXMesh *p = nullptr;
        GFXMesh::Create(&p);
        MeshFixtures::Fill(*p->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, 1 } });
        p->GetSubsetAt(0)->SetBoundingBox(Box(Vector3(-1.0f), Vector3(1.0f)));
        aMeshes.push_back(p);
        return p;
    }
    // A light of the type at v; its -Z axis turned to vDirection when given
    Object *Light( uint16_t iType, const Vector3 &v, const Vector3 &vDirection, float fRange )
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeLight, 0);
        EXPECT_NE(p, nullptr);
        p->GetLightAttributes()->SetType(iType);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        // The up vector is Z because the tests' directional lights shine mostly down Y and would
        // be nearly parallel to a Y up. A null direction leaves the light unturned, looking along
        // -Z.
        if (!vDirection.IsNull()) p->GetTransform().Target(v + vDirection, Vector3(0, 0, 1), 1.0f, Transform::kGlobalSpace);
        // The scale carries the light's range: a point light made with 40 is expected to give a
        // source with fRange 40.
        p->GetTransform().SetScale(Vector3(fRange));
        aOwned.push_back(p);
        return p;
    }

    Scene *s = nullptr;
    Object *c = nullptr;
    MeshFixtures::MeshPtr pMesh;
    GFXMaterial *pMat = nullptr;
    RendererShadowManager *pSh = nullptr;
    std::unique_ptr<RendererShadowManagerTestAccess> a;
    std::vector<Object *> aOwned;
    std::vector<GFXMesh *> aMeshes;
};

// The bias has to take the near corner of clip space to (0, 0, 0) and the far one to (1, 1, 1). X
// and Y are always halved and shifted, as in 0.5 * -1 + 0.5 = 0, while depth needs that only when
// it starts at -1.
TEST_F(ShadowSourcesTest, TextureBiasMatrixForBothDepthConventions)
{
    for (bool bZeroToOne : { false, true })
    {
        a->ZeroToOne(bZeroToOne);
        const float zNear = bZeroToOne ? 0.0f : -1.0f;
        EXPECT_TRUE(a->Bias().TransformVector34(Vector3(-1, -1, zNear)).IsEqualTo(Vector3(0, 0, 0), 1e-6f)) << bZeroToOne;
        EXPECT_TRUE(a->Bias().TransformVector34(Vector3(1, 1, 1)).IsEqualTo(Vector3(1, 1, 1), 1e-6f)) << bZeroToOne;
        EXPECT_EQ(a->Bias().e[15], 1.0f);
        EXPECT_EQ(a->Bias().e[3], 0.0f);
    }
}

// The expected splits are half an even division and half a share that favours near cascades. Four
// cascades from 1 to 101 put the first split at 1 + 12.5 + 2.5 = 16. Split i is never nearer than
// near + i + 1, so a range of 10 to 10.5 gives 11, 12, 13 and 14.
TEST_F(ShadowSourcesTest, SplitDistances)
{
    struct Row { uint8_t n; float fNear, fFar; float aSplits[4]; };
    const Row aRows[] = {
        { 1, 1.0f, 101.0f, { 101.0f } },
        { 2, 0.0f, 100.0f, { 37.5f, 100.0f } },
        { 3, 0.0f, 100.0f, { 5.0f + 50.0f / 3.0f, 22.5f + 100.0f / 3.0f, 100.0f } },
        { 4, 1.0f, 101.0f, { 16.0f, 38.5f, 66.0f, 101.0f } },
        { 4, 10.0f, 10.5f, { 11.0f, 12.0f, 13.0f, 14.0f } },        // short range: the floor i + 1 wins
        { 3, 0.0f, 2.0f,   { 1.0f, 2.0f, 3.0f } },                  // the last split beyond far
        { 1, 5.0f, 5.5f,   { 6.0f } },
        { 2, 0.0f, 3.0f,   { 1.125f, 3.0f } },                      // 0.375 + 0.75 above the floor 1
    };
    for (const Row &w : aRows)
    {
        Source &o = a->Directional(Vector3(0, -1, 0));
        a->Cascades(w.n);
        o.fNear = w.fNear;
        o.fFar = w.fFar;
        a->Splits();
        // Only the first n entries are compared; the record is reused between rows, so later
        // entries may hold values from a row with more cascades.
        for (uint8_t i = 0; i < w.n; ++i) EXPECT_NEAR(o.afSplitDistances[i], w.aSplits[i], 1e-4f) << int(w.n) << " cascades, near " << w.fNear << ", split " << int(i);
    }
}

// The range normally follows the receivers, limited by the camera's near clip and the shadow clip
// distance. Receivers from 10 to 300 ahead with a clip distance of 40 give 10 to 41, the 41 being
// 1 + 40. Fixed resolution ignores the receivers and takes 1 to 41 even when they end at 30.
TEST_F(ShadowSourcesTest, ReceiverDepthRange)
{
    // The camera at the origin looks down -Z; its near clip is 1.
    struct Row { const char *sName; bool bFixed; float fZFar, fZNear, fClipDistance, fClipMax; float fNear, fFar; };
    const Row aRows[] = {
        { "receivers 10 to 30 ahead",    false, -30, -10, 1000,  500, 10,  30  },
        { "fixed resolution",            false, -30, -10,   40,  500, 10,  30  },
        { "fixed: near clip + clip",     true,  -30, -10,   40,  500, 1,   41  },
        { "cut at the clip distance",    false, -300, -10,  40,  500, 10,  41  },
        { "cut by the far clip",         false, -300, -10, 1000,  50, 10,  51  },
        { "receivers around the camera", false, -30,   5, 1000,  500, 1,   30  },
        { "receivers behind the camera", false,  10,  30, 1000,  500, 1,   1   },
    };
    for (const Row &w : aRows)
    {
        pSh->EnableFixedResolution(w.bFixed);
        pSh->SetClipDistance(w.fClipDistance);
        c->GetCameraAttributes()->SetClipMax(w.fClipMax);
        // Runs after both clip settings so that the frusta are rebuilt from this row's values.
        Place(Vector3(0.0f), 0.0f);
        a->ReceiverBounds(Box(Vector3(-5, -5, w.fZFar), Vector3(5, 5, w.fZNear)));
        Source &o = a->Directional(Vector3(0, -1, 0));
        a->NearFar();
        EXPECT_NEAR(o.fNear, w.fNear, 1e-4f) << w.sName;
        EXPECT_NEAR(o.fFar, w.fFar, 1e-4f) << w.sName;
        // The receiver frustum runs from near to far along the view.
        EXPECT_TRUE(o.oReceiverFrustum.IsInside(Vector3(0, 0, -(w.fNear + w.fFar) * 0.5f), 0.0f) || w.fNear == w.fFar) << w.sName;
        // One centimetre outside either end must already be rejected, which pins both planes and
        // also holds when near equals far and the frustum has no inside.
        EXPECT_FALSE(o.oReceiverFrustum.IsInside(Vector3(0, 0, -w.fNear + 0.01f), 0.0f)) << w.sName;
        EXPECT_FALSE(o.oReceiverFrustum.IsInside(Vector3(0, 0, -w.fFar - 0.01f), 0.0f)) << w.sName;
    }
    pSh->EnableFixedResolution(false);
}

TEST_F(ShadowSourcesTest, CascadeSlicesAndLightMatrices)
{
    // A sun nearly straight down over a caster field wider than every slice
    const Box oField(Vector3(-300, 0, -400), Vector3(300, 4, 100));
    pSh->AddShadowCaster(Shape(oField));
    a->ReceiverBounds(Box(Vector3(-50, -1, -100), Vector3(50, 0, -2)));
    a->Cascades(4);
    a->MapSize(512);
    struct Row { bool bZeroToOne, bTight; };
    // Runs both depth conventions with and without the map margin, since each combination must
    // yield the same depth span but a different fill of the map.
    for (const Row &w : { Row{ false, true }, Row{ false, false }, Row{ true, true }, Row{ true, false } })
    {
        a->ZeroToOne(w.bZeroToOne);
        DriverAccess::CapsOf(Device()).bNoShadowMapMargin = w.bTight;
        Source &o = a->Directional(Vector3(0.2f, -1, 0.1f));
        ASSERT_TRUE(a->CasterList());
        ASSERT_TRUE(a->CasterBounds());
        a->NearFar();
        a->Splits();
        // Exact equality is right here: receivers from 2 to 100 ahead span far more than the
        // four-unit floor, so the last split is far itself.
        EXPECT_EQ(o.afSplitDistances[3], o.fFar);
        for (uint8_t i = 0; i < 4; ++i)
        {
            ASSERT_TRUE(a->Matrices(i));
            // Slices join without a gap: each begins at the split where the one before ended. Here
            // the first runs from 2 to 2 + 0.15 * 98 = 16.7, where the second begins.
            const float fSliceNear = i == 0 ? o.fNear : o.afSplitDistances[i - 1];
            // Corners: the near plane's four, then the far plane's, each on its plane
            for (uint32_t k = 0; k < 8; ++k)
                EXPECT_NEAR(-o.avSliceCorners[i][k].z, k < 4 ? fSliceNear : o.afSplitDistances[i], 1e-2f) << int(i) << " " << k;
            // With planes (2, 1), (2, 0), (3, 0), (3, 1): bottom-left, bottom-right, top-right, top-left
            for (uint32_t k : { 0u, 4u }) { EXPECT_LT(o.avSliceCorners[i][k].x, 0.0f); EXPECT_LT(o.avSliceCorners[i][k].y, 0.0f); }
            for (uint32_t k : { 1u, 5u }) { EXPECT_GT(o.avSliceCorners[i][k].x, 0.0f); EXPECT_LT(o.avSliceCorners[i][k].y, 0.0f); }
            for (uint32_t k : { 2u, 6u }) { EXPECT_GT(o.avSliceCorners[i][k].x, 0.0f); EXPECT_GT(o.avSliceCorners[i][k].y, 0.0f); }
            for (uint32_t k : { 3u, 7u }) { EXPECT_LT(o.avSliceCorners[i][k].x, 0.0f); EXPECT_GT(o.avSliceCorners[i][k].y, 0.0f); }
            // The slice box must enclose all eight corners, as its centre is used further down as
            // a point that lies in the map.
            for (uint32_t k = 0; k < 8; ++k) EXPECT_TRUE(o.aoSliceBoxes[i].Contains(o.avSliceCorners[i][k]));

            // Map space: depth of casters and slice from 1/12 to 11/12 (a tenth of the span spare on each side);
            // the slice fills the map's width exactly, or 1/1.1 of it with the 5 % margin.
            float zMin = 2.0f, zMax = -2.0f, xMax = 0.0f, yMax = 0.0f;
            for (uint32_t k = 0; k < 16; ++k)
            {
                // Indices 0 to 7 are the slice corners and 8 to 15 the field's, where the low
                // three bits choose max or min for x, y and z. Index 13 has bits 1 and 4 set and
                // gives max.x, min.y, max.z.
                const Vector3 p = k < 8 ? o.avSliceCorners[i][k]
                                        : Vector3((k & 1) ? oField.max.x : oField.min.x, (k & 2) ? oField.max.y : oField.min.y, (k & 4) ? oField.max.z : oField.min.z);
                const Vector3 t = TexturePoint(o.amTexture[i], p);
                zMin = std::min(zMin, t.z); zMax = std::max(zMax, t.z);
                // Distance from the map's centre, scaled so that 1 is the edge. Casters are left
                // out because they may extend past the map sideways.
                if (k < 8) { xMax = std::max(xMax, std::fabs(2.0f * t.x - 1.0f)); yMax = std::max(yMax, std::fabs(2.0f * t.y - 1.0f)); }
            }
            // With a tenth of the span spare at each end the depth range is 1.2 spans long, so the
            // nearest point sits at 0.1 / 1.2 = 1/12.
            EXPECT_NEAR(zMin, 1.0f / 12.0f, 1e-3f) << int(i);
            EXPECT_NEAR(zMax, 11.0f / 12.0f, 1e-3f) << int(i);
            // A 5 % margin on each side makes the map 1.1 slices wide, so the slice reaches 1 /
            // 1.1 = 0.909 of the way to the edge.
            EXPECT_NEAR(xMax, w.bTight ? 1.0f : 1.0f / 1.1f, 2e-3f) << int(i) << " tight " << w.bTight;
            EXPECT_NEAR(yMax, w.bTight ? 1.0f : 1.0f / 1.1f, 2e-3f) << int(i) << " tight " << w.bTight;
            if (w.bZeroToOne) { EXPECT_EQ(o.amProjection[i].e[12], 0.0f); EXPECT_EQ(o.amProjection[i].e[13], 0.0f); }
            // The light frustum holds what the texture matrix maps inside the map
            const Vector3 vMid = o.aoSliceBoxes[i].GetCenter();
            const Vector3 t = TexturePoint(o.amTexture[i], vMid);
            const bool bInMap = t.x > 0 && t.x < 1 && t.y > 0 && t.y < 1 && t.z > 0 && t.z < 1;
            EXPECT_TRUE(bInMap);
            // The frustum and the texture matrix are separate results of the same step; if they
            // disagreed, culling would not match what the map covers.
            EXPECT_EQ(o.aoLightFrusta[i].IsInside(vMid, 0.0f), bInMap);
        }
    }
}

// With fixed resolution the light view moves in whole texels, so a slow camera does not make
// shadow edges crawl. The same small steps without it must show up in the view one by one.
TEST_F(ShadowSourcesTest, FixedResolutionSnapsTheLightViewToTexels)
{
    pSh->AddShadowCaster(Shape(Box(Vector3(-200, 0, -200), Vector3(200, 4, 200))));
    pSh->SetClipDistance(60.0f);
    a->Cascades(2);
    a->MapSize(512);
    a->ZeroToOne(false);
    // The light view's translation with the camera at x, and the texel of cascade 0
    const auto Translation = [&]( float x, float *pTexel )
    {
        // Moving the camera invalidates the frusta and the slice, so each sample runs the whole
        // chain again from here.
        Place(Vector3(x, 2.0f, 0.0f), 0.0f);
        Source &o = a->Directional(Vector3(0.0f, -1, 0.3f));       // the light's X axis along the world's
        EXPECT_TRUE(a->CasterList());
        EXPECT_TRUE(a->CasterBounds());
        a->NearFar();
        a->Splits();
        EXPECT_TRUE(a->Matrices(0));
        // The map has to span the longer of the slice's diagonal and its far plane's diagonal,
        // corners 0 to 6 and 4 to 6. Neither length changes as the camera moves, which keeps the
        // texel size constant; 512 is the map size set above.
        if (pTexel) *pTexel = std::max(o.avSliceCorners[0][0].DistTo(o.avSliceCorners[0][6]), o.avSliceCorners[0][4].DistTo(o.avSliceCorners[0][6])) / 512.0f;
        return o.amView[0].GetTranslation();
    };
    for (bool bFixed : { true, false })
    {
        pSh->EnableFixedResolution(bFixed);
        float fTexel = 0.0f;
        const Vector3 aFirst = Translation(3.0f, &fTexel);
        // The steps and the grid test below multiply and divide by this value, so it must not be
        // zero or too small to register on a float near 3.
        ASSERT_GT(fTexel, 1e-3f);
        // Twenty sideways steps of a tenth of a texel: two texels in all
        std::set<float> aTx;                                        // the light view moves along its X only
        for (int step = 0; step < 20; ++step)
        {
            const Vector3 t = Translation(3.0f + 0.1f * fTexel * float(step), nullptr);
            aTx.insert(t.x);
            EXPECT_NEAR(t.y, aFirst.y, 1e-3f);
            EXPECT_NEAR(t.z, aFirst.z, 1e-3f);
            if (bFixed)
            {
                for (float v : { t.x, t.y, t.z }) EXPECT_NEAR(v / fTexel, std::round(v / fTexel), 2e-2f) << "translation on the texel grid";
            }
        }
        // The steps cover 0 to 1.9 texels, which can cross at most two grid lines and so yields at
        // most three values. The set compares floats exactly, so snapped positions must repeat bit
        // for bit.
        if (bFixed) EXPECT_LE(aTx.size(), 3u);
        else        EXPECT_EQ(aTx.size(), 20u);
    }
    pSh->EnableFixedResolution(false);
}

// Seven casters are registered and two must drop out: the tiny one by screen size and the one
// whose shadow stays behind the camera.
TEST_F(ShadowSourcesTest, CasterListFilterAndOrder)
{
    // The camera looks down -Z; the sun shines straight down.
    GFXMesh *pB = OtherMesh();                                      // made after the shared mesh: a later serial
    Object *pA1 = Shape(Box(Vector3(-1, 0, -21), Vector3(1, 2, -19)));
    Object *pB1 = Shape(Box(Vector3(3, 0, -21), Vector3(5, 2, -19)), pB);
    Object *pOcc = Shape(Box(Vector3(-5, 0, -31), Vector3(-3, 2, -29)), nullptr, true);
    Object *pTiny = Shape(Box(Vector3(0, 0, -20), Vector3(0.001f, 0.001f, -19.999f)));
    Object *pBehind = Shape(Box(Vector3(-1, 0, 49), Vector3(1, 2, 51)));           // its shadow falls behind the camera
    Object *pAbove = Shape(Box(Vector3(-1, 49, -31), Vector3(1, 51, -29)));        // out of view, its shadow falls into it
    Object *pB2 = Shape(Box(Vector3(6, 0, -41), Vector3(8, 2, -39)), pB);
    for (Object *p : { pA1, pB1, pOcc, pTiny, pBehind, pAbove, pB2 }) pSh->AddShadowCaster(p);

    a->Directional(Vector3(0, -1, 0));
    ASSERT_TRUE(a->CasterList());
    const Source &o = a->At(0);
    // The occluder leads although it uses the shared mesh, so that rule outranks the mesh order.
    // Within one mesh the expected order is that of adding, which here is also nearest first.
    const std::vector<Object *> aExpected = { pOcc, pB1, pB2, pA1, pAbove };       // occluders, then later meshes first
    ASSERT_EQ(o.aCasters.GetCount(), uint32_t(aExpected.size()));
    for (uint32_t i = 0; i < o.aCasters.GetCount(); ++i) EXPECT_EQ(o.aCasters[i], aExpected[i]) << i;

    // The caster bounds are the union of the kept casters' boxes.
    ASSERT_TRUE(a->CasterBounds());
    // Filtering fills the source's own list and leaves the manager's registered casters untouched,
    // so another light can filter them afresh.
    EXPECT_EQ(pSh->GetShadowCasters().GetCount(), 7u);
    a->Directional(Vector3(0, -1, 0));
    pSh->SetClipScreenSize(1.0f);                                   // nothing is large enough
    EXPECT_FALSE(a->CasterList());
    // An empty caster list has no bounds, so this step reports failure as well.
    EXPECT_FALSE(a->CasterBounds());
    pSh->SetClipScreenSize(0.03f);
}

// An object passes when its centre is in view, when its box holds the camera, or when its shadow
// swept away from the light enters the frustum. Method 2 reads vLight as a direction and method 1
// as a position. A box at z 10 behind the camera passes with the light at z 20, since the sweep
// runs forward, and fails with it at z -20.
TEST_F(ShadowSourcesTest, ShadowTestForBothKinds)
{
    struct Row { const char *sName; uint8_t iMethod; Box b; Vector3 vLight; bool bInside; };
    const Row aRows[] = {
        { "centre in view",                 2, Box(Vector3(-1, -1, -21), Vector3(1, 1, -19)), Vector3(0, -1, 0),   true  },
        { "camera inside the box",          2, Box(Vector3(-1, -1, -1), Vector3(3, 3, 3)),   Vector3(0, -1, 0),   true  },
        { "camera on a face",               2, Box(Vector3(0, -1, -1), Vector3(3, 3, 3)),    Vector3(0, 1, 0),    true  },
        { "shadow falls into view",         2, Box(Vector3(-1, 49, -31), Vector3(1, 51, -29)), Vector3(0, -1, 0), true  },
        { "shadow falls away from view",    2, Box(Vector3(-1, 49, -31), Vector3(1, 51, -29)), Vector3(0, 1, 0),  false },
        { "shadow behind the camera",       2, Box(Vector3(-1, 0, 49), Vector3(1, 2, 51)),   Vector3(0, -1, 0),   false },
        { "beyond the shadow clip",         2, Box(Vector3(-1, -1, -1502), Vector3(1, 1, -1500)), Vector3(0, -1, 0), false },
        { "point: centre in view",          1, Box(Vector3(-1, -1, -21), Vector3(1, 1, -19)), Vector3(0, 0, -40), true  },
        { "point: swept into view",         1, Box(Vector3(-1, -1, 9), Vector3(1, 1, 11)),   Vector3(0, 0, 20),   true  },
        { "point: swept away",              1, Box(Vector3(-1, -1, 9), Vector3(1, 1, 11)),   Vector3(0, 0, -20),  false },
        { "point: beside, swept across",    1, Box(Vector3(199, -1, -21), Vector3(201, 1, -19)), Vector3(400, 0, -20), true },
        { "point: beside, swept outward",   1, Box(Vector3(199, -1, -21), Vector3(201, 1, -19)), Vector3(0, 0, -20), false },
    };
    for (const Row &w : aRows)
    {
        Object *p = Shape(w.b);
        if (w.iMethod == 2) a->Directional(w.vLight);
        else a->Point(w.vLight);
        EXPECT_EQ(a->Inside(p), w.bInside) << w.sName;
    }
    // The same box passed above with a light shining down; with no method there is no sweep, and
    // its centre lies out of view.
    a->At(0).iMethod = 0;                                           // no kind: only the first rule holds
    EXPECT_FALSE(a->Inside(Shape(Box(Vector3(-1, 49, -31), Vector3(1, 51, -29)))));
}

// A point light becomes six perspective sources, one per cube face, under the OpenGL driver
// setting and none under Direct3D 9.
TEST_F(ShadowSourcesTest, PointLightFacesOnlyOnOpenGL)
{
    // A light ahead of the camera with a caster on each side of it and a ground receiver
    const Vector3 L(0, 0, -30);
    for (const Vector3 &d : { Vector3(5, 0, 0), Vector3(-5, 0, 0), Vector3(0, 5, 0), Vector3(0, -5, 0), Vector3(0, 0, 5), Vector3(0, 0, -5) })
        pSh->AddShadowCaster(Shape(Box(L + d - Vector3(1.0f), L + d + Vector3(1.0f))));
    pSh->AddShadowReceiver(Shape(Box(Vector3(-10, -8, -40), Vector3(10, -6, -20))));
    pSh->AddShadowLight(Light(ObjectLightAttributes::kTypePoint, L, Vector3(0.0f), 40.0f));
    a->ReceiverBounds(Box(Vector3(-10, -8, -40), Vector3(10, -6, -20)));
    a->ZeroToOne(false);

    // A reference to the device's own field, so assigning to it switches the branch the manager
    // takes without creating another device.
    GFXDevice::Driver &eDriver = DriverAccess::Of(Device());
    const GFXDevice::Driver eSaved = eDriver;
    eDriver = GFXDevice::kDriverDirect3D9;
    EXPECT_FALSE(a->Prepare());
    EXPECT_EQ(a->Count(), 0u);
    EXPECT_EQ(a->Records(), 6u);                                    // six records per light all the same

    eDriver = GFXDevice::kDriverOpenGL;
    // The result is kept, not asserted, because it reports whether any receiver draw was found; it
    // is compared with the draw table further down.
    const bool bDrawn = a->Prepare();
    ASSERT_EQ(a->Count(), 6u);
    std::set<std::tuple<int, int, int>> aDirections;
    for (uint32_t i = 0; i < 6; ++i)
    {
        const Source &o = a->At(i);
        EXPECT_EQ(o.iMethod, Source::kMethodPerspective);
        EXPECT_EQ(o.iMapCount, 1);
        EXPECT_NEAR(o.fRange, 40.0f, 1e-4f);
        EXPECT_TRUE(o.vViewSpacePosition.IsEqualTo(L, 1e-4f));      // the camera sits at the origin unturned
        // Each face lists all six casters, even the one behind it, so the list is filtered against
        // the camera's view and not against the face.
        EXPECT_EQ(o.aCasters.GetCount(), 6u);
        // Rounding turns each unit direction into an exact integer triple, so six distinct entries
        // mean that no face is repeated.
        aDirections.insert({ int(std::lround(o.vDirection.x)), int(std::lround(o.vDirection.y)), int(std::lround(o.vDirection.z)) });
        // The face looks along its direction: the point half the range ahead maps to the map's centre.
        const Vector3 p = L + o.vDirection * 20.0f;
        EXPECT_TRUE(o.aoLightFrusta[0].IsInside(p, 0.0f)) << i;
        EXPECT_FALSE(o.aoLightFrusta[0].IsInside(L - o.vDirection * 20.0f, 0.0f)) << i;
        const Vector3 t = TexturePoint(o.amTexture[0], p);
        EXPECT_NEAR(t.x, 0.5f, 1e-4f); EXPECT_NEAR(t.y, 0.5f, 1e-4f);
        EXPECT_GT(t.z, 0.0f); EXPECT_LT(t.z, 1.0f);
    }
    EXPECT_EQ(aDirections.size(), 6u) << "the six faces cover +-X, +-Y and +-Z";
    EXPECT_NEAR(a->At(0).vDirection.z, -1.0f, 1e-6f);               // the first face is the light's own direction
    EXPECT_EQ(bDrawn, !a->Draws().IsEmpty());

    // With no caster left in view no face stays.
    pSh->SetClipScreenSize(1.0f);
    EXPECT_FALSE(a->Prepare());
    EXPECT_EQ(a->Count(), 0u);
    pSh->SetClipScreenSize(0.03f);
    eDriver = eSaved;
}

// Follows two suns and one light without a type through Prepare, then varies what keeps a receiver
// from being drawn.
TEST_F(ShadowSourcesTest, DirectionalSourcesAndSharedReceiverDraws)
{
    a->Cascades(3);
    a->MapSize(512);
    a->ZeroToOne(false);
    Object *pGround = Shape(Box(Vector3(-20, -2, -60), Vector3(20, -1, -5)));
    Object *pFar = Shape(Box(Vector3(-1, -1, -900), Vector3(1, 1, -898)));         // beyond the receivers' range
    pSh->AddShadowCaster(Shape(Box(Vector3(-1, 0, -21), Vector3(1, 2, -19))));
    // Added before the ground, so the ground is receiver 1 and its draw key differs from 0.
    pSh->AddShadowReceiver(pFar);
    pSh->AddShadowReceiver(pGround);
    pSh->AddShadowLight(Light(ObjectLightAttributes::kTypeDirectional, Vector3(0, 50, 0), Vector3(0.1f, -1, 0), 1.0f));
    pSh->AddShadowLight(Light(ObjectLightAttributes::kTypeDirectional, Vector3(0, 50, 0), Vector3(-0.3f, -1, 0.2f), 1.0f));
    pSh->AddShadowLight(Light(ObjectLightAttributes::kTypeNone, Vector3(0, 50, 0), Vector3(0.0f), 1.0f));
    a->ReceiverBounds(Box(Vector3(-20, -2, -60), Vector3(20, -1, -5)));

    // Without depth maps a receiver that also casts is left out.
    EXPECT_FALSE(a->Prepare());
    // Prepare returned false although two sources exist: its result depends on receiver draws. The
    // light without a type still takes six records, so there are 3 * 6 = 18.
    EXPECT_EQ(a->Count(), 2u);
    EXPECT_EQ(a->Records(), 18u);
    EXPECT_TRUE(a->Draws().IsEmpty());

    GFXTexture *pDepth = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(pDepth, nullptr);
    a->DepthMap(pDepth);
    EXPECT_TRUE(a->Prepare());
    ASSERT_EQ(a->Count(), 2u);
    ASSERT_EQ(a->Draws().GetCount(), 1u);                           // one entry, listed by both sources
    // The receiver's index sits in the high half and the subset in the low half, so receiver 1
    // with subset 0 gives 65536.
    const uint32_t iKey = (1u << 16) | 0u;
    const RenderInfo *pInfo = a->Draws().Get(iKey);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->pObject, pGround);
    EXPECT_EQ(pInfo->iSubset, 0u);
    EXPECT_GT(pInfo->fScreenSize, 0.0f);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const Source &o = a->At(i);
        EXPECT_EQ(o.iMethod, Source::kMethodCascaded);
        EXPECT_EQ(o.iMapCount, 3);
        ASSERT_EQ(o.aReceiverDrawKeys.GetCount(), 1u);
        EXPECT_EQ(o.aReceiverDrawKeys[0], iKey);
        EXPECT_NEAR(o.vViewSpaceDirection.Length(), 1.0f, 1e-5f);
        // The camera looks down -Z from the origin, so receiver bounds from z -60 to -5 become a
        // range of 5 to 60, well inside both clip limits.
        EXPECT_NEAR(o.fNear, 5.0f, 1e-3f);
        EXPECT_NEAR(o.fFar, 60.0f, 1e-3f);
    }
    EXPECT_TRUE(a->At(0).vDirection.IsEqualTo(Vector3(0.1f, -1, 0).Normalized(), 1e-5f));

    // A receiver material that takes no shadow, or an overridden opacity of 0, gives no draw.
    pMat->SetDynLightingShadowReceiver(false);
    EXPECT_FALSE(a->Prepare());
    pMat->SetDynLightingShadowReceiver(true);
    pGround->GetShapeAttributes()->GetMeshInstance()->SetOverriddenOpacity(0, 0.0f, 1.0f);
    EXPECT_FALSE(a->Prepare());
    // The opacity passed is still 0, but with a last argument of 0.5 in place of 1 the receiver is
    // drawn again.
    pGround->GetShapeAttributes()->GetMeshInstance()->SetOverriddenOpacity(0, 0.0f, 0.5f);
    EXPECT_TRUE(a->Prepare());

    // No cascade in use: the source stays, with no map.
    a->Cascades(0);
    EXPECT_TRUE(a->Prepare());
    // Without maps Prepare still succeeds, because the receiver draws do not depend on the number
    // of cascades.
    EXPECT_EQ(a->At(0).iMapCount, 0);
    // The slot is cleared before the release so that the manager is not left pointing at a texture
    // the test has given up.
    a->DepthMap(nullptr);
    pDepth->Release();
}
