// Helper shapes per object kind and overlays of the selected objects: what each pass and drawer
// draws on the device (meshes, materials, opacities, model matrices) and queues as lines.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "support/MeshFixtures.h"
#include "support/RendererFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess { static void SetParent( Object &o, Object *p ) { o.SetParent(p, true); } };
struct RendererEditionManagerTestAccess
{
    using Pass = bool (RendererEditionManager::*)( Scene * );
    static void SetScene( RendererEditionManager &m, Scene *s )     { m.pScene = s; }
    static bool Collider( RendererEditionManager &m, Object *c, Scene *s )  { return m.DrawColliderObjects(c, s); }
    static bool Reflector( RendererEditionManager &m, Object *c, Scene *s ) { return m.DrawReflectorObjects(c, s); }
    static bool Run( RendererEditionManager &m, const char *pName, Scene *s )
    {
        const std::string n(pName);
        if (n == "camera")    return m.DrawCameraObjects(s);
        if (n == "helper")    return m.DrawHelperObjects(s);
        if (n == "light")     return m.DrawLightObjects(s);
        if (n == "sensor")    return m.DrawSensorObjects(s);
        if (n == "group")     return m.DrawGroupObjects(s);
        if (n == "occluder")  return m.DrawOccluderObjects(s);
        if (n == "sfx")       return m.DrawSfxObjects(s);
        if (n == "projector") return m.DrawProjectorObjects(s);
        if (n == "sound")     return m.DrawSoundObjects(s);
        return false;
    }
    static bool Sensor( RendererEditionManager &m, Object *o )      { return m.DrawSensorObject(o); }
    static bool Selected( RendererEditionManager &m, Object *c, Object *o ) { return m.DrawSelectedObject(c, o); }
};
}} // namespace Corvane::EngineCore

namespace {

using A = RendererEditionManagerTestAccess;

// One device draw: the material bound, its opacity and depth writes then, the model matrix, wireframe
struct DrawRecord
{
    const GFXMaterial *pMaterial = nullptr;
    uint8_t     iOpacity    = 0;
    bool        bDepthWrite = false;
    uint32_t    iEmissive   = 0;
    bool        bWireframe  = false;
    Matrix44    mModel;
};

class DrawJournal : public GFXRecordingDevice
{
public:
    DrawJournal( )              { bRecordOnly = true; }
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        const std::string s(pName);
        if (s == "SetModelMatrix" && iCount > 0 && pArgs[0].pValue) mModel = *static_cast<const Matrix44 *>(pArgs[0].pValue);
        if (s == "SetMaterial" && iCount > 0) pMaterial = static_cast<const GFXMaterial *>(pArgs[0].pValue);
        if (s == "Draw")
        {
            DrawRecord d;
            d.pMaterial = pMaterial;
            if (pMaterial)
            {
                d.iOpacity = pMaterial->GetOpacityByte();
                d.bDepthWrite = pMaterial->UseDepthWrite();
                d.iEmissive = pMaterial->GetEmissive().GetR8G8B8A8();
            }
            d.bWireframe = iCount > 0 && pArgs[0].iValue != 0;
            d.mModel = mModel;
            aDraws.push_back(d);
        }
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    std::vector<DrawRecord> aDraws;
    const GFXMaterial *pMaterial = nullptr;
    Matrix44 mModel;
};

bool Near( const Vector3 &a, const Vector3 &b, float e = 1e-4f )
{
    return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e;
}
std::string Str( const Vector3 &v )
{
    char a[96];
    std::snprintf(a, sizeof(a), "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return a;
}
// Length of a model matrix's column: the scale it gives that axis
float AxisScale( const Matrix44 &m, int i )     { return m.TransformVector33(Vector3(i == 0, i == 1, i == 2)).Length(); }

constexpr uint32_t kAllFilters = 0xFFFFFFFFu;

class RendererEditionHelpersTest : public RendererFixture
{
protected:
    Kernel::Mode KernelMode( ) const override       { return Kernel::kModeAuthoring; }
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m = r->GetEditionManager();
        ASSERT_NE(m, nullptr);
        s = NewScene();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->GetEditionManager(), nullptr);
        s->GetEditionManager()->SetDisplayFilterMask(kAllFilters);
        cam = AddCamera(s, true);
        ASSERT_NE(cam, nullptr);
        // The camera at the origin looks down -Z; the renderer's view is its frustum
        cam->GetTransform().Update();
        cam->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        r->SetFrustum(cam->GetCameraAttributes()->GetFrustum());
        A::SetScene(*m, s);
    }
    void TearDown( ) override
    {
        for (Object *p : aShapes) if (p->GetShapeAttributes()) p->GetShapeAttributes()->DestroyMeshInstance();
        oMesh.reset();
        RendererFixture::TearDown();
    }
    // An object of the type mask at a place in front of the camera (visible, volumes up to date)
    Object *Add( uint32_t iType, const Vector3 &v = Vector3(0.0f, 0.0f, -10.0f) )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        p->SetVisible(true);
        Place(p, v);
        return p;
    }
    void Place( Object *p, const Vector3 &v )
    {
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().Update();
        p->InvalidateBoundingVolumes(true);
        p->UpdateBoundingVolumes();
    }
    // A shape showing one triangle (for the collider and highlight draws)
    Object *AddShape( uint32_t iType )
    {
        if (!oMesh)
        {
            oMesh = MeshFixtures::NewMesh();
            MeshFixtures::Fill(*oMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
        }
        Object *p = Add(iType | Object::kTypeShape);
        EXPECT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(oMesh.get()));
        Place(p, Vector3(0.0f, 0.0f, -10.0f));
        aShapes.push_back(p);
        return p;
    }
    // What a pass drew and queued
    struct Result { size_t iDraws = 0; uint32_t iLines = 0; bool operator==( const Result & ) const = default; };
    Result RunPass( const char *pName )
    {
        DrawJournal j;
        m->DiscardAllDrawQueries();
        if (std::string(pName) == "collider") A::Collider(*m, cam, s);
        else if (std::string(pName) == "reflector") A::Reflector(*m, cam, s);
        else EXPECT_TRUE(A::Run(*m, pName, s));
        Result o{ j.aDraws.size(), m->GetDrawQuery3DCount() };
        m->DiscardAllDrawQueries();
        return o;
    }
    void SetFilter( uint32_t i )                    { s->GetEditionManager()->SetDisplayFilterMask(i); }
    std::vector<Vector3> LineEnds( ) const
    {
        std::vector<Vector3> v;
        for (uint32_t i = 0; i < m->GetDrawQuery3DCount(); ++i) { v.push_back(m->GetDrawQuery3DAt(i).vA); v.push_back(m->GetDrawQuery3DAt(i).vB); }
        return v;
    }

    RendererEditionManager *m = nullptr;
    Scene *s = nullptr;
    Object *cam = nullptr;
    MeshFixtures::MeshPtr oMesh;
    std::vector<Object *> aShapes;
};

struct Kind { const char *pName; uint32_t iFilterBit; };
const std::vector<Kind> kKinds = {
    { "collider", 0x100 }, { "reflector", 0x200 }, { "camera", 0x2 }, { "helper", 0x1 }, { "light", 0x8 }, { "sensor", 0x40 },
    { "group", 0x4 }, { "occluder", 0x80 }, { "projector", 0x400 },
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Passes

// One object of every kind: clearing a kind's filter bit takes away its helper and nothing else
TEST_F(RendererEditionHelpersTest, EachFilterBitHidesItsKindOnly)
{
    AddShape(Object::kTypeCollider);
    Add(Object::kTypeReflector);
    Add(Object::kTypeCamera);
    Add(Object::kTypeDummy);
    Add(Object::kTypeLight)->GetLightAttributes()->SetType(1);
    Object *pSensor = Add(Object::kTypeSensor);
    uint32_t iSensor = 0;
    ASSERT_TRUE(pSensor->GetSensorAttributes()->CreateSensor(iSensor));
    Add(Object::kTypeGroup);
    Add(Object::kTypeOccluder)->GetOccluderAttributes()->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    Add(Object::kTypeProjector);

    std::vector<Result> aAll;
    for (const Kind &c : kKinds) aAll.push_back(RunPass(c.pName));
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        SCOPED_TRACE(kKinds[i].pName);
        EXPECT_GT(aAll[i].iDraws + aAll[i].iLines, 0u);
    }
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        SCOPED_TRACE(std::string("cleared: ") + kKinds[i].pName);
        SetFilter(kAllFilters & ~kKinds[i].iFilterBit);
        for (size_t j = 0; j < kKinds.size(); ++j)
            EXPECT_EQ(RunPass(kKinds[j].pName), i == j ? Result{} : aAll[j]) << kKinds[j].pName;
    }
    SetFilter(kAllFilters);
    EXPECT_EQ(RunPass("sound"), Result{});
    EXPECT_EQ(RunPass("sfx"), Result{});
}

// Hidden objects, hidden parents, objects outside the view and the active camera get no helper;
// the helper pass still boxes the active camera
TEST_F(RendererEditionHelpersTest, ObjectConditionsOfThePasses)
{
    Object *pGroup = Add(Object::kTypeGroup);
    EXPECT_EQ(RunPass("group").iDraws, 4u);                 // three circles and a sphere
    pGroup->SetVisible(false);
    EXPECT_EQ(RunPass("group").iDraws, 0u);
    pGroup->SetVisible(true);
    Place(pGroup, Vector3(0.0f, 0.0f, 10.0f));              // behind the camera
    EXPECT_EQ(RunPass("group").iDraws, 0u);
    Place(pGroup, Vector3(0.0f, 0.0f, -10.0f));

    Object *pParent = Add(Object::kTypeDummy);
    ObjectTestAccess::SetParent(*pGroup, pParent);
    Place(pGroup, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(RunPass("group").iDraws, 4u);
    pParent->SetVisible(false);
    EXPECT_EQ(RunPass("group").iDraws, 0u);

    // The active camera gets no gizmo, another camera does
    EXPECT_EQ(RunPass("camera").iDraws, 0u);
    Add(Object::kTypeCamera);
    EXPECT_EQ(RunPass("camera").iDraws, size_t(m->GetCameraMesh()->GetSubsetCount()));
}
