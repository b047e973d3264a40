// The renderer's editing overlay: internal meshes and materials, prepare-draw callbacks, the order of
// Draw, the draw queries and what each draws on the device.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/RendererFixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Tool state of the scene edition manager, which only the transform tools set
struct SceneEditionManagerTestAccess
{
    // Writes the three fields directly, casting plain numbers to the manager's enums with no range
    // check, so a table row can hold 1 or 2 where the manager has an enum. Nothing else in the
    // manager is updated by this, so a later call that changes the tool state would replace the
    // values.
    static void SetTool( SceneEditionManager &m, uint32_t iMode, uint32_t iOption, uint32_t iAxisMode )
    {
        m.eToolMode = SceneEditionManager::ToolMode(iMode);
        m.eToolOption = SceneEditionManager::ToolOption(iOption);
        m.eTranslationToolAxisMode = SceneEditionManager::TranslationToolAxisMode(iAxisMode);
    }
};
}} // namespace Corvane::EngineCore

namespace {

using Query = RendererEditionManager::DrawQuery;
using Item = SceneEditionManager::SelectionItem;

// The number reads as red, green, blue, alpha from the top byte down. Color(0x11223380u) therefore
// has alpha 0x80, which the opacity test relies on.
GFXColor Color( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

// Formats a pointer as the journal's texts show it, an "@" in front of the %p form, so that
// expected call texts can be built from live addresses. How %p prints null depends on the C
// library; the expected texts here use the "(nil)" form.
std::string Addr( const void *p )
{
    char a[32];
    std::snprintf(a, sizeof(a), "@%p", p);
    return a;
}

// The journal's text plus, per call, what the texts cannot show: model matrices, whole texts, and the
// query material's opacity and emissive colour at each draw
class CapturingJournal : public GFXRecordingDevice
{
public:
    // Takes its copies first and then hands the call to the base class, whose answer it returns
    // unchanged, so recording works as it does without this class. Matrices and texts are copied
    // by value because the pointers in pArgs belong to the caller. The count and null checks come
    // before each read of an argument.
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        const std::string s(pName);
        if (s == "SetModelMatrix" && iCount > 0 && pArgs[0].pValue) aMatrices.push_back(*static_cast<const Matrix44 *>(pArgs[0].pValue));
        if (s == "Draw2DText" && iCount > 3 && pArgs[3].pValue) aTexts.emplace_back(static_cast<const char *>(pArgs[3].pValue));
        // The material is sampled at the moment of the draw because its opacity is put back to 1
        // after the query; reading it once the flush is over would show 255 for every query.
        if (s == "Draw" && pMaterial) aDrawMaterial.push_back({ pMaterial->GetOpacityByte(), pMaterial->GetEmissive().GetR8G8B8A8() });
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    std::vector<Matrix44> aMatrices;
    std::vector<std::string> aTexts;
    std::vector<std::pair<uint8_t, uint32_t>> aDrawMaterial;
    // Not owned. While it is null, draws are recorded as texts but add nothing to aDrawMaterial.
    const GFXMaterial *pMaterial = nullptr;
};

// Answers every call without keeping it: the device costs nothing and records nothing
class SilentJournal : public GFXDeviceJournal
{
public:
    // The active journal must be saved before Attach replaces it, since the destructor puts back
    // what was saved here. Objects of this class therefore nest only if they are destroyed in the
    // reverse order of their creation, which local variables give.
    SilentJournal( )            { pPrevious = pActive; Attach(this); }
    ~SilentJournal( ) override  { Attach(pPrevious); }
    bool OnCall( const char *, const Arg *, uint32_t, int64_t &iAnswer ) override { iAnswer = 1; return true; }
    GFXDeviceJournal *pPrevious = nullptr;
};

// Compares each component against an absolute tolerance, so it suits values of about unit size. A
// NaN in either vector makes a comparison false and the result is then "not near".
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

// Base of the tests that need the manager. SetUp fetches it from the renderer, MakeScene adds a
// scene when a test wants one, and Steps turns the fixture's journal into the list of overlay
// steps that ran. The pointers s, cam and obj stay null until MakeScene has run.
class RendererEditionManagerTest : public RendererFixture
{
protected:
    // The manager exists only because of this mode: the client fixture below leaves the mode as
    // the base has it, and its renderer answers null for the manager.
    Kernel::Mode KernelMode( ) const override       { return Kernel::kModeAuthoring; }
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp would otherwise carry on here with a renderer that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        m = r->GetEditionManager();
        ASSERT_NE(m, nullptr);
    }
    // A scene with an active camera and one more object at a known place
    void MakeScene( )
    {
        // May be called again within one test, as the tool pass table does for each row. The three
        // pointers are then overwritten and refer to the newest scene.
        s = NewScene();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->GetEditionManager(), nullptr);
        cam = AddCamera(s, true);
        obj = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(s->AddObject(obj));
        // Gives back the reference that came with CreateObject. The tests go on using obj through
        // the scene's hold on it, so this must come after AddObject and not before.
        obj->Release();
        obj->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
    }
    // Dereferences s, so MakeScene has to come first.
    SceneEditionManager &Edition( )                 { return *s->GetEditionManager(); }
    // The markers of the overlay's steps, in order
    std::vector<std::string> Steps( ) const
    {
        std::vector<std::string> v;
        // A marker reads Edition("Flush"). The nine characters up to and including the opening
        // quote are skipped, and the length drops by eleven to lose the closing quote and bracket
        // as well: 16 characters less 11 leaves the 5 of Flush.
        for (const std::string &t : rec.Texts())
            if (Journal::NameOf(t) == "Edition") v.push_back(t.substr(9, t.size() - 11));
        return v;
    }

    RendererEditionManager *m = nullptr;
    Scene *s = nullptr;
    Object *cam = nullptr;
    Object *obj = nullptr;
};

// The device calls of a query's flush that show its draw (the set-up of every query left out)
const std::initializer_list<const char *> kDrawCalls = { "SetPrimitiveType", "SetVertexSource", "SetIndexSource", "SetColorSource", "Draw",
                                                          "Draw2DBegin", "Draw2DRectangle", "Draw2DText", "Draw2DEnd" };

} // namespace

// ---------------------------------------------------------------------------------------------------
// The renderer's hook

TEST_F(RendererEditionManagerTest, AuthoringRendererOwnsAManagerBoundToIt)
{
    // The manager keeps a pointer back to its renderer. The helper pass answers false for a null
    // argument even though a manager is present, so the false in the client test below does not by
    // itself prove that there is none.
    EXPECT_EQ(m->GetRenderer(), r.get());
    EXPECT_FALSE(r->DrawEditionHelpers(nullptr));
}

class RendererEditionManagerClientTest : public RendererFixture { };

TEST_F(RendererEditionManagerClientTest, ClientRendererHasNoManager)
{
    EXPECT_EQ(r->GetEditionManager(), nullptr);
    EXPECT_FALSE(r->DrawEditionHelpers(nullptr));
}

// ---------------------------------------------------------------------------------------------------
// Internal resources

// Each internal subset is what the generator makes of the table's arguments (compared with a subset
// made here from the same arguments: primitive, vertex and index counts, bounds)
TEST_F(RendererEditionManagerTest, InternalMeshesHoldTheTablesSubsets)
{
    GFXMeshGenerator &g = *GFXMeshGenerator::GetInstance();
    const Vector3 O(0.0f, 0.0f, 0.0f), Z(0.0f, 0.0f, 1.0f), U(1.0f, 1.0f, 1.0f);
    using Gen = std::function<bool( GFXMeshSubset * )>;
    // The generators are stored and run later, so sizes and centres are captured by value; they
    // are often temporaries that are gone by then. The generator itself is a single shared
    // instance and can be captured by reference.
    auto Box = [&]( Vector3 sz, Vector3 c ) -> Gen { return [&g, sz, c]( GFXMeshSubset *p ) { return g.GenerateBox(p, sz, c); }; };
    // The cylinders in the table all share the Z axis and the same four closing arguments, so a
    // row states just radius, length and base point. In the arrow the shaft starts at the origin
    // with length 0.7, and the cone is placed at z 0.7, where the shaft ends.
    auto Cyl = [&]( float r_, float l, Vector3 b ) -> Gen { return [&g, r_, l, Z, b]( GFXMeshSubset *p ) { return g.GenerateCylinder(p, r_, l, Z, b, 8, 2, true, true); }; };
    auto Cone = [&]( float r_, float l, Vector3 a, Vector3 b, uint8_t n, bool cap ) -> Gen
    { return [&g, r_, l, a, b, n, cap]( GFXMeshSubset *p ) { return g.GenerateCone(p, r_, l, a, b, n, 1, cap); }; };
    auto Sph = [&]( Vector3 c, float r_ ) -> Gen { return [&g, c, r_]( GFXMeshSubset *p ) { return g.GenerateSphere(p, c, r_, 20); }; };
    struct Case { const char *pName; GFXMesh *pMesh; std::vector<Gen> aSubsets; };
    // Subsets are matched by index, so the order inside a row is part of what is tested: an arrow
    // built with the cone first would fail even though it holds the same two shapes.
    const std::vector<Case> aCases = {
        { "helper box", m->GetHelperBoxMesh(), { Box(U, O) } },
        { "unit box", m->GetUnitBoxMesh(), { Box(U, O) } },
        { "arrow", m->GetArrowMesh(), { Cyl(0.05f, 0.7f, O), Cone(0.8f, 0.3f, Z, Vector3(0.0f, 0.0f, 0.7f), 6, true) } },
        { "down cone", m->GetDownConeMesh(), { Cone(0.8f, 0.3f, Vector3(0.0f, -1.0f, 0.0f), O, 6, true) } },
        { "sphere", m->GetSphereMesh(), { Sph(O, 1.0f) } },
        { "scale handle", m->GetScaleHandleMesh(), { Cyl(0.05f, 0.8f, O), Box(Vector3(1.5f, 1.5f, 0.15f), Vector3(0.0f, 0.0f, 0.8f)) } },
        { "rotation handle", m->GetRotationHandleMesh(), { Cyl(0.005f, 0.8f, O), Sph(Vector3(0.0f, 0.0f, 0.8f), 0.1f) } },
        { "circle", m->GetCircleMesh(), { [&g]( GFXMeshSubset *p ) { return g.GenerateCircle(p, 1.0f); } } },
        { "cross", m->GetCrossMesh(), { [&g]( GFXMeshSubset *p ) { return g.GenerateCross(p, 1.0f); } } },
        { "line", m->GetLineMesh(), { [&g]( GFXMeshSubset *p ) { return g.GenerateLine(p, 1.0f); } } },
        { "cylinder", m->GetCylinderMesh(), { Cyl(1.0f, 1.0f, O) } },
        { "disk", m->GetDiskMesh(), { [&g]( GFXMeshSubset *p ) { return g.GenerateDisk(p, 1.0f); } } },
        { "cone", m->GetConeMesh(), { Cone(1.0f, 1.0f, Z, O, 6, true) } },
        { "box", m->GetBoxMesh(), { Box(U, O) } },
        { "box corners", m->GetBoxCornersMesh(), { [&g, U, O]( GFXMeshSubset *p ) { return g.GenerateBoxCorners(p, U, O); } } },
        { "pyramid", m->GetPyramidMesh(), { Cone(1.0f, 1.0f, Z, O, 4, false) } },
    };
    // One scratch mesh serves all rows. It belongs to the test and is released at the end.
    GFXMesh *pScratch = static_cast<GFXMesh *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(pScratch, nullptr);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        ASSERT_NE(c.pMesh, nullptr);
        // Must be a fatal check: the loop below indexes the mesh with the row's size, and a mesh
        // with fewer subsets would be read past its end.
        ASSERT_EQ(c.pMesh->GetSubsetCount(), c.aSubsets.size());
        for (uint32_t i = 0; i < c.aSubsets.size(); ++i)
        {
            // The scratch mesh starts each row empty and gains one subset per pass, so its newest
            // subset always corresponds to subset i of the tested mesh. Counts and bounds are
            // compared, not the vertices one by one.
            GFXMeshSubset *a = c.pMesh->GetSubsetAt(i), *e = pScratch->CreateSubset();
            ASSERT_TRUE(e && c.aSubsets[i](e));
            ASSERT_NE(a->GetVB(), nullptr);
            EXPECT_EQ(a->GetPrimitiveType(), e->GetPrimitiveType()) << i;
            EXPECT_EQ(a->GetVB()->GetVertexCount(), e->GetVB()->GetVertexCount()) << i;
            // A subset may have no index buffer. It then counts as 0 indices, so both sides
            // lacking one is a match, while one side lacking it shows up as a difference.
            EXPECT_EQ(a->GetIB() ? a->GetIB()->GetIndexCount() : 0u, e->GetIB() ? e->GetIB()->GetIndexCount() : 0u) << i;
            ASSERT_TRUE(a->ComputeBoundingBox() && e->ComputeBoundingBox());
            EXPECT_TRUE(Near(a->GetBoundingBox().min, e->GetBoundingBox().min) && Near(a->GetBoundingBox().max, e->GetBoundingBox().max))
                << i << ": " << Str(a->GetBoundingBox().min) << " " << Str(a->GetBoundingBox().max);
        }
        // Empties the scratch mesh for the next row. It also matters after the last row: the gizmo
        // is generated into the same mesh, and leftover subsets would spoil the subset count
        // compared below.
        pScratch->DestroyAllSubsets();
    }
    // The camera gizmo is the generator's whole mesh
    ASSERT_TRUE(g.GenerateCameraGizmo(pScratch));
    ASSERT_NE(m->GetCameraMesh(), nullptr);
    ASSERT_EQ(m->GetCameraMesh()->GetSubsetCount(), pScratch->GetSubsetCount());
    for (uint32_t i = 0; i < pScratch->GetSubsetCount(); ++i)
        EXPECT_EQ(m->GetCameraMesh()->GetSubsetAt(i)->GetVB()->GetVertexCount(), pScratch->GetSubsetAt(i)->GetVB()->GetVertexCount());
    // A few shapes whose counts the table fixes outright
    EXPECT_EQ(m->GetLineMesh()->GetSubsetAt(0)->GetVB()->GetVertexCount(), 2u);
    // Fixed numbers catch what the comparisons above cannot. There both sides come from the same
    // generator, so a change in the generator alters both alike and still passes.
    EXPECT_EQ(m->GetCircleMesh()->GetSubsetAt(0)->GetVB()->GetVertexCount(), 33u);
    EXPECT_EQ(m->GetBoxCornersMesh()->GetSubsetAt(0)->GetVB()->GetVertexCount(), 48u);
    pScratch->Release();
}

TEST_F(RendererEditionManagerTest, MaterialsSetOnlyTheirThreeColours)
{
    static const uint32_t B = 0x000000FFu;
    // The columns are emissive, diffuse and specular. In the first 18 rows each colour appears
    // twice, first as diffuse and then as emissive, with black in the other columns; the last row
    // is black throughout. An index other than the query material's is used without a bounds
    // check, so it has to stay below 19.
    static const uint32_t aColors[19][3] = {
        { B, 0x800000FFu, B }, { 0x800000FFu, B, B }, { B, 0x008000FFu, B }, { 0x008000FFu, B, B }, { B, 0x000080FFu, B },
        { 0x000080FFu, B, B }, { B, 0x808000FFu, B }, { 0x808000FFu, B, B }, { B, 0x008080FFu, B }, { 0x008080FFu, B, B },
        { B, 0x804000FFu, B }, { 0x804000FFu, B, B }, { B, 0x800080FFu, B }, { 0x800080FFu, B, B }, { B, 0x808080FFu, B },
        { 0x808080FFu, B, B }, { B, 0x404040FFu, B }, { 0x404040FFu, B, B }, { B, B, B },
    };
    // A material straight from the factory supplies the expected defaults, for ambient and opacity
    // everywhere and for all three colours of the query material. This way the test holds even if
    // the defaults change.
    GFXMaterial *d = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    ASSERT_NE(d, nullptr);
    for (uint32_t i = 0; i < RendererEditionManager::kMaterialCount; ++i)
    {
        SCOPED_TRACE(i);
        const GFXMaterial *p = m->GetMaterial(i);
        ASSERT_NE(p, nullptr);
        // The query material is left as the factory made it. The conditionals below evaluate one
        // branch only, so the table is not read for this index.
        const bool bDefaults = i == RendererEditionManager::kQueryMaterial;
        EXPECT_EQ(p->GetEmissive().GetR8G8B8A8(), bDefaults ? d->GetEmissive().GetR8G8B8A8() : aColors[i][0]);
        EXPECT_EQ(p->GetDiffuse().GetR8G8B8A8(), bDefaults ? d->GetDiffuse().GetR8G8B8A8() : aColors[i][1]);
        EXPECT_EQ(p->GetSpecular().GetR8G8B8A8(), bDefaults ? d->GetSpecular().GetR8G8B8A8() : aColors[i][2]);
        EXPECT_EQ(p->GetAmbient().GetR8G8B8A8(), d->GetAmbient().GetR8G8B8A8());
        EXPECT_EQ(p->GetOpacityByte(), d->GetOpacityByte());
    }
    // One past the last index has to answer null and not read beyond the array.
    EXPECT_EQ(m->GetMaterial(RendererEditionManager::kMaterialCount), nullptr);
    d->Release();
}

// Released resources are forgotten: a second release and a later flush touch none of them
TEST_F(RendererEditionManagerTest, DestroyingTheResourcesNullsThem)
{
    m->DestroyInternalResources();
    EXPECT_EQ(m->GetLineMesh(), nullptr);
    EXPECT_EQ(m->GetCameraMesh(), nullptr);
    EXPECT_EQ(m->GetMaterial(0), nullptr);
    EXPECT_EQ(m->GetMaterial(RendererEditionManager::kQueryMaterial), nullptr);
    m->DestroyInternalResources();
    // Queuing works without the meshes. The flush then finds no line mesh, draws nothing, and Draw
    // still reports true.
    m->QueryDraw3DLine(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Color(0xFF0000FFu));
    EXPECT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(rec.Count("Draw"), 0u);
    rec.bRecordOnly = false;                                        // made on the device, for the destructor to release
    m->CreateInternalResources();
}

// ---------------------------------------------------------------------------------------------------
// Prepare-draw callbacks

namespace {
// The callbacks are plain functions and cannot capture the test's vector, so they reach it through
// this pointer. It must be set before a draw that runs them, and is cleared at the end because the
// vector is local to the test.
std::vector<std::string> *pCalls = nullptr;
void Named( RendererEditionManager *, void *p ) { pCalls->push_back(static_cast<const char *>(p)); }
// Differs from Named in its prefix alone, so the output tells which of two functions was called
// with the same data.
void Other( RendererEditionManager *, void *p ) { pCalls->push_back(std::string("other:") + static_cast<const char *>(p)); }
}

TEST_F(RendererEditionManagerTest, CallbacksRunByPriorityOnceEach)
{
    std::vector<std::string> v;
    pCalls = &v;
    // Five separate arrays, so that each has an address of its own. An entry is known by its
    // function and data pointer together, and the letters serve just to make the call order
    // readable.
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d", e[] = "e";
    m->RegisterPrepareDrawCallback(Named, a, 5);
    m->RegisterPrepareDrawCallback(Named, b, 9);
    m->RegisterPrepareDrawCallback(Named, c, 5);                   // after a: equal priorities keep their order
    m->RegisterPrepareDrawCallback(Named, d, 1);
    m->RegisterPrepareDrawCallback(Named, a, 200);                 // known pair: ignored, priority stays 5
    m->RegisterPrepareDrawCallback(Other, a, 5);                   // same data, other function: a new entry
    m->RegisterPrepareDrawCallback(nullptr, e, 9);                 // kept, skipped when called
    // Both pairs are half known: e is registered, but with a null function, and b is registered,
    // but with Named. Matching on the data pointer alone would wrongly remove an entry here.
    m->UnregisterPrepareDrawCallback(Named, e);                    // unknown pairs change nothing
    m->UnregisterPrepareDrawCallback(Other, b);
    // Seven registrations, one of them a repeat, leave six entries: b 9, the null function 9, a 5,
    // c 5, other:a 5 and d 1.
    ASSERT_EQ(m->GetPrepareDrawCallbackCount(), 6u);
    // Index 2 is a, behind the two entries of priority 9. Had the repeated registration taken
    // effect, a would carry 200 and stand at the front.
    EXPECT_EQ(m->GetPrepareDrawCallbackAt(2).iPriority, 5u);
    ASSERT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(v, (std::vector<std::string>{ "b", "a", "c", "other:a", "d" }));

    // Takes an entry out of the middle of the equal priorities; those left must keep their order.
    m->UnregisterPrepareDrawCallback(Named, c);
    v.clear();
    ASSERT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(v, (std::vector<std::string>{ "b", "a", "other:a", "d" }));
    pCalls = nullptr;
}

namespace {
// Holds the call order of one test. The callbacks reach it through pProbe, which must point at a
// live probe whenever they run.
struct WalkProbe { RendererEditionManager *m; std::vector<std::string> v; };
WalkProbe *pProbe = nullptr;
void Late( RendererEditionManager *, void * ) { pProbe->v.push_back("late"); }
void Last( RendererEditionManager *, void * ) { pProbe->v.push_back("last"); }
void Quitter( RendererEditionManager *m, void *p )
{
    pProbe->v.push_back("quitter");
    m->UnregisterPrepareDrawCallback(Quitter, p);                   // moves every later entry up
    m->RegisterPrepareDrawCallback(Late, nullptr, 255);            // in front of all
}
}

// A callback that unregisters itself and registers another changes the next frame only: this frame's
// walk calls every entry it began with, once
TEST_F(RendererEditionManagerTest, CallbackChangesDuringDrawTakeEffectNextFrame)
{
    // Traced: the first frame starts with quitter 9 and last 1. Quitter removes itself and adds
    // late at 255, so the list becomes late, last while it is being walked. Late must not run yet,
    // last must run exactly once, and the second frame sees the new list.
    WalkProbe o { m, { } };
    pProbe = &o;
    m->RegisterPrepareDrawCallback(Quitter, nullptr, 9);
    m->RegisterPrepareDrawCallback(Last, nullptr, 1);
    ASSERT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(o.v, (std::vector<std::string>{ "quitter", "last" }));
    o.v.clear();
    ASSERT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(o.v, (std::vector<std::string>{ "late", "last" }));
    pProbe = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Draw

TEST_F(RendererEditionManagerTest, DisplayMode3DrawsNothingAndKeepsTheQueues)
{
    MakeScene();
    m->QueryDraw3DLine(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Color(0xFF0000FFu));
    m->QueryDraw2DValueS32(1, Vector2(0.0f, 0.0f), 0.1f, Color(0xFFFFFFFFu));
    r->SetDisplayMode(Renderer::DisplayMode(3));
    EXPECT_FALSE(m->Draw(s, cam));
    // The journal was not cleared beforehand, so this also shows that building the scene, queuing
    // and changing the display mode make no device calls. The queues hold their queries until a
    // Draw that does flush.
    EXPECT_TRUE(rec.Texts().empty()) << Journal::Listing(rec.Texts());
    EXPECT_EQ(m->GetDrawQuery3DCount(), 1u);
    EXPECT_EQ(m->GetDrawQuery2DCount(), 1u);
}

TEST_F(RendererEditionManagerTest, DrawRunsItsStepsInOrderAndFlushesQueriesLast)
{
    MakeScene();
    // Mask 0 in the next test removes steps that are expected here, so the default bits and these
    // two are all switched on to get the complete list. The selected object then brings in the
    // steps for a selection and the tool pass.
    Edition().SetDisplayFilterMask(SceneEditionManager::kDefaultDisplayFilterMask | 0x00800000u | 0x01000000u);
    Edition().SelectObject(obj, true);
    m->QueryDraw3DSphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f, Color(0xFF0000FFu));
    ASSERT_TRUE(m->Draw(s, cam));
    // Draw remembers the scene it was given; SetupDefaultLight takes no scene and depends on this.
    EXPECT_EQ(m->GetScene(), s);
    EXPECT_EQ(Steps(), (std::vector<std::string>{
        "ResetDeviceState", "DrawColliderObjects", "DrawReflectorObjects", "DrawNavMesh", "DrawTerrainGizmos", "DrawCameraObjects",
        "DrawHelperObjects", "DrawLightObjects", "DrawSensorObjects", "DrawGroupObjects", "DrawOccluderObjects", "DrawSfxObjects",
        "DrawProjectorObjects", "DrawSelectedObject", "PrepareDrawCallbacks", "DrawSectors", "DrawObjectTags", "PrepareToolPass",
        "DrawMeasureDistance", "DrawPaintTool", "Flush", "DrawSelectionRectangle", "DrawInfoBox", "DrawBottomLeftAxis" }));
    // The state reset, and the query drawn inside the flush
    EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "SetColorBufferAcces(1, 1, 1, 1)", "SetDepthBufferAcces(1, 1)",
                                                "SetMaterialOverriddenOpacity(0, 0)", "SetMaterialOverriddenAlphaRef(0, 0)",
                                                "RemoveAllSkinMatrices()", "RemoveAllProjectors()", "EnableFog(0)",
                                                "Edition(\"Flush\")", "Draw(0, 0, 15, 1, 0, 1)", "Edition(\"DrawSelectionRectangle\")" }));
    // Exactly one, the sphere's: the other steps leave their markers in the journal but make no
    // Draw call for this scene. The query is gone from its queue afterwards.
    EXPECT_EQ(rec.Count("Draw"), 1u);
    EXPECT_EQ(m->GetDrawQuery3DCount(), 0u);
}

// Each selected object gets its overlays; filter bits off leave out sectors and tags; a null camera
// leaves out the two passes that need it
TEST_F(RendererEditionManagerTest, SelectedObjectsFilterBitsAndNullCamera)
{
    MakeScene();
    Edition().SetDisplayFilterMask(0);
    Edition().SelectObject(obj, true);
    // Order matters. Selecting the camera after obj makes it the last selected object, and that is
    // the one which decides whether a tool is prepared.
    Edition().SelectObject(cam, true);
    ASSERT_TRUE(m->Draw(s, nullptr));
    const std::vector<std::string> v = Steps();
    EXPECT_EQ(std::count(v.begin(), v.end(), "DrawSelectedObject"), 2);
    for (const char *p : { "DrawColliderObjects", "DrawReflectorObjects", "DrawSectors", "DrawObjectTags", "PrepareToolPass" })
        EXPECT_EQ(std::count(v.begin(), v.end(), p), 0) << p;                // the active camera, last selected, gets no tool
    EXPECT_EQ(v.front(), "ResetDeviceState");
    EXPECT_EQ(v.back(), "DrawBottomLeftAxis");
}

// Without an editing state only the state reset, the callbacks and the flush run
TEST_F(RendererEditionManagerTest, WithoutEditionManagerOnlyResetCallbacksAndFlush)
{
    m->QueryDraw2DRectangle(Vector2(0.0f, 0.0f), Vector2(0.5f, 0.5f), Color(0x00FF00FFu));
    // A null scene means there is no editing state to consult. The call still succeeds and still
    // empties the queue, which the query tests further down use as a plain flush.
    ASSERT_TRUE(m->Draw(nullptr, nullptr));
    EXPECT_EQ(Steps(), (std::vector<std::string>{ "ResetDeviceState", "PrepareDrawCallbacks", "Flush" }));
    EXPECT_EQ(rec.Count("Draw2DRectangle"), 1u);
    EXPECT_EQ(m->GetDrawQuery2DCount(), 0u);
}

// The tool pass: which selection prepares it (viewport, depth and stencil cleared) and which tool it draws
TEST_F(RendererEditionManagerTest, ToolPassConditionsAndModes)
{
    // The last column has three meanings: a name is the one tool expected, null means that the
    // pass is prepared but draws no tool, and "-" means that the pass is not prepared at all. The
    // test must therefore check for null before it compares the text.
    struct Case { const char *pName; uint32_t iFilter; bool bObject, bCameraLast, bTerrain, bRoadPoint; uint32_t iMode, iOption; const char *pTool; };
    const Case aCases[] = {
        { "object, no mode",             0, true,  false, false, false, 0, 0, nullptr },
        { "object, translate",           0, true,  false, false, false, 1, 0, "DrawTranslationTool" },
        { "object, translate option 1",  5, true,  false, false, false, 1, 1, "DrawGravityTool" },
        { "object, rotate",              0, true,  false, false, false, 2, 0, "DrawRotationTool" },
        { "object, scale",               0, true,  false, false, false, 3, 0, "DrawScaleTool" },
        { "active camera last",          0, true,  true,  false, false, 1, 0, "-" },
        { "nothing selected",            0, false, false, false, false, 1, 0, "-" },
        { "filter 10 with an object",   10, true,  false, false, false, 1, 0, "-" },
        { "road point, translate",      13, false, false, true,  true,  1, 0, "DrawTranslationTool" },
        { "road point, rotate",         13, false, false, true,  true,  2, 0, nullptr },
        { "road filter, no road point", 13, true,  false, true,  false, 1, 0, "-" },
        { "road point, no terrain",     13, false, false, false, true,  1, 0, "-" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // A new scene for every row, so that selection, filter and terrain from the row before
        // cannot leak into this one.
        MakeScene();
        SceneEditionManager &e = Edition();
        e.SetSelectionFilter(SceneEditionManager::SelectionFilter(c.iFilter));
        if (c.bObject) e.SelectObject(obj, true);
        if (c.bCameraLast) e.SelectObject(cam, true);
        if (c.bTerrain) { ASSERT_TRUE(s->CreateTerrain()); }
        if (c.bRoadPoint) e.SelectItem(Item(SceneEditionManager::kItemTerrainRoadPoint, 0x00000102u, 0, 0), true);
        // Set after the selections, so nothing the selection calls do to the tool state can change
        // what the row asks for.
        SceneEditionManagerTestAccess::SetTool(e, c.iMode, c.iOption, 1);
        // Drops what building the scene recorded; the markers read below then belong to this one
        // Draw.
        rec.Clear();
        ASSERT_TRUE(m->Draw(s, cam));
        const std::vector<std::string> v = Steps();
        const bool bPrepared = std::count(v.begin(), v.end(), "PrepareToolPass") == 1;
        EXPECT_EQ(bPrepared, c.pTool == nullptr || std::string(c.pTool) != "-");
        if (bPrepared)
        {
            EXPECT_TRUE(Journal::InOrder(rec.Texts(), { "Edition(\"PrepareToolPass\")", "SetupViewport(1)", "Clear(0, 1, 1, 0)",
                                                        "Edition(\"DrawMeasureDistance\")" }));
        }
        int n = 0;
        for (const char *p : { "DrawTranslationTool", "DrawGravityTool", "DrawRotationTool", "DrawScaleTool" })
        {
            const bool bDrawn = std::count(v.begin(), v.end(), p) == 1;
            // The bool adds 1 for each tool found. The string comparison rejects a wrong tool, and
            // the total below rejects a tool where the row expects none as well as the absence of
            // one it names.
            n += bDrawn;
            if (bDrawn) { EXPECT_STREQ(p, c.pTool); }
        }
        EXPECT_EQ(n, c.pTool && std::string(c.pTool) != "-" ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Default light and global size

TEST_F(RendererEditionManagerTest, DefaultLightFollowsTheActiveCamera)
{
    EXPECT_EQ(m->GetDefaultLight().iType, 0u);
    EXPECT_EQ(m->GetDefaultLight().oColor.GetR8G8B8A8(), 0u);
    // Returns before it touches the device, as the empty journal shows. The light keeps its zero
    // type and colour.
    m->SetupDefaultLight();                                         // no scene yet: nothing
    EXPECT_TRUE(rec.Texts().empty());

    MakeScene();
    Quaternion q;
    q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 1.57079633f);        // X -> +Z, Z -> -X
    cam->GetTransform().SetRotation(q, Transform::kGlobalSpace);
    // Needed for its side effect: it hands the scene to the manager. The journal is then cleared
    // so that just the light's calls remain.
    ASSERT_TRUE(m->Draw(s, cam));
    rec.Clear();
    m->SetupDefaultLight();
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{ "RemoveAllLights", "AddLight", "SetGlobalAmbient" }));
    // 255 is 0x000000FF, opaque black, so the light added here is not joined by any ambient
    // colour.
    EXPECT_EQ(rec.Texts()[2], "SetGlobalAmbient(255)");
    EXPECT_EQ(m->GetDefaultLight().iType, GFXLight::kTypeDirectional);
    EXPECT_EQ(m->GetDefaultLight().oColor.GetR8G8B8A8(), 0xFFFFFFFFu);
    // The direction is -0.5 X - 0.5 Y - 1 Z along the camera's axes. With X turned to (0, 0, 1)
    // and Z to (-1, 0, 0) the sum is (0, 0, -0.5) + (0, -0.5, 0) + (1, 0, 0) = (1, -0.5, -0.5),
    // normalised.
    EXPECT_TRUE(Near(m->GetDefaultLight().vDirection, Vector3(1.0f, -0.5f, -0.5f).Normalized())) << Str(m->GetDefaultLight().vDirection);

    // No Draw follows, so this also shows that the active camera is looked up when the light is
    // set up and not when the scene was last drawn.
    s->SetActiveCamera(nullptr);                                    // world axes
    m->SetupDefaultLight();
    EXPECT_TRUE(Near(m->GetDefaultLight().vDirection, Vector3(-0.5f, -0.5f, -1.0f).Normalized())) << Str(m->GetDefaultLight().vDirection);
}

TEST_F(RendererEditionManagerTest, GlobalSizeScalesWithDistanceAndCameraCoefficient)
{
    MakeScene();
    cam->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), Transform::kGlobalSpace);
    const float fCoef = cam->GetCameraAttributes()->GetCoef2dTo3d();
    // Distance times the camera's coefficient times the requested size: from (0, 0, 10) to the
    // origin is 10, so the result is 10 * coefficient * 2.
    EXPECT_FLOAT_EQ(m->ComputeGlobalSize(cam, Vector3(0.0f, 0.0f, 0.0f), 2.0f), 10.0f * fCoef * 2.0f);
    // Null and an object that is no camera both give exactly 0, so a caller needs no check of its
    // own but has to cope with a zero size.
    EXPECT_EQ(m->ComputeGlobalSize(nullptr, Vector3(0.0f, 0.0f, 0.0f), 2.0f), 0.0f);
    EXPECT_EQ(m->ComputeGlobalSize(obj, Vector3(0.0f, 0.0f, 0.0f), 2.0f), 0.0f);      // not a camera
}

// ---------------------------------------------------------------------------------------------------
// Queries

class RendererEditionQueryTest : public RendererEditionManagerTest
{
protected:
    void SetUp( ) override
    {
        RendererEditionManagerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // From here on calls are recorded and not carried out on the device, apart from those a
        // test lists in oPassThrough. Setting the material makes the journal sample it at every
        // draw.
        cap.bRecordOnly = true;
        cap.pMaterial = m->GetMaterial(RendererEditionManager::kQueryMaterial);
    }
    // The draw calls of one flush of everything queued
    std::vector<std::string> FlushDraws( )
    {
        // Clears all four captures, so that the results describe this flush alone. Drawing with a
        // null scene leaves the state reset, the callbacks and the flush, and the filter then
        // drops the set-up calls. The queues are empty afterwards.
        cap.Clear();
        cap.aMatrices.clear();
        cap.aTexts.clear();
        cap.aDrawMaterial.clear();
        EXPECT_TRUE(m->Draw(nullptr, nullptr));
        return Journal::Only(cap.Texts(), kDrawCalls);
    }
    std::vector<std::string> SubsetDraw( const GFXMesh *p )
    {
        // Looks at subset 0 only, so it describes the full drawing of a mesh that has a single
        // subset, as those used in the table below have. The order of the five calls is part of
        // the expectation.
        const GFXMeshSubset *u = p->GetSubsetAt(0);
        return { "SetPrimitiveType(" + std::to_string(int(u->GetPrimitiveType())) + ")", "SetVertexSource(" + Addr(u->GetVB()) + ")",
                 "SetIndexSource(" + Addr(u->GetIB()) + ")", "SetColorSource(@(nil))", "Draw(0, 0, 15, 1, 0, 1)" };
    }
    void TearDown( ) override
    {
        cap.bRecordOnly = false;                                    // the teardown runs on the device
        RendererEditionManagerTest::TearDown();
    }
    CapturingJournal cap;                                           // attached after the fixture's journal
};

// Every query prepares the device the same way, and the query material is back at opacity 1 after it
TEST_F(RendererEditionQueryTest, EveryQuerySetsTheSameStateAndRestoresOpacity)
{
    m->QueryDraw3DSphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f, Color(0x11223380u));
    FlushDraws();
    EXPECT_TRUE(Journal::InOrder(cap.Texts(), { "Edition(\"Flush\")", "RemoveAllSkinMatrices()", "RemoveAllLights()",
                                                "SetMaterial(" + Addr(cap.pMaterial) + ")", "SetColorBufferAcces(1, 1, 1, 1)",
                                                "SetDepthBufferAcces(1, 0)", "SetModelMatrix", "Draw" }));
    ASSERT_EQ(cap.aDrawMaterial.size(), 1u);
    EXPECT_EQ(cap.aDrawMaterial[0].first, 0x80);                    // opacity 128/255 while drawn
    // The colour goes into emissive whole, alpha included, while the opacity takes the alpha byte
    // 0x80. Diffuse is opaque black, so the shown colour does not depend on diffuse light.
    EXPECT_EQ(cap.aDrawMaterial[0].second, 0x11223380u);
    EXPECT_EQ(cap.pMaterial->GetOpacityByte(), 255);
    EXPECT_EQ(cap.pMaterial->GetDiffuse().GetR8G8B8A8(), 0x000000FFu);

    // An unknown type draws nothing and still restores the opacity
    Query q;
    q.iType = 16;
    // Alpha 0 makes the restore visible: if an unknown type left early, after the opacity was set,
    // the material would stay at 0 and not return to 255.
    q.oColor = Color(0xFFFFFF00u);
    cap.Clear();
    // Processed directly, without passing through a queue or a flush.
    m->ProcessDrawQuery(q);
    EXPECT_TRUE(Journal::Only(cap.Texts(), kDrawCalls).empty());
    EXPECT_EQ(cap.pMaterial->GetOpacityByte(), 255);
}

// The 3D queries: which internal mesh each draws and with which model matrix (checked on points)
TEST_F(RendererEditionQueryTest, ThreeDimensionalQueriesDrawTheirMeshWhereAsked)
{
    MakeScene();
    const GFXColor c = Color(0xFF0000FFu);
    Quaternion qTurn;
    qTurn.SetAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.57079633f);    // X -> -Y
    struct Case
    {
        const char *pName;
        std::function<void( )> fQueue;
        const GFXMesh *pMesh;
        // Checking a few mapped points tests position, size and orientation together without
        // prescribing how the matrix is composed.
        std::vector<std::pair<Vector3, Vector3>> aPoints;           // model space -> world
    };
    const Vector3 O(0.0f, 0.0f, 0.0f);
    // Worked rows: the line mesh runs from the origin to (1, 1, 1), so it is scaled by end minus
    // start, (2, 0, -2), and moved to (1, 1, 1), which ends at (3, 1, -1). For the box, (0.5, 0,
    // 0) scales by 2 to (1, 0, 0), turns to (0, -1, 0) and moves to (1, 0, 1). The axis-aligned
    // box has centre (1, 1, 3) and size (4, 2, 2).
    const std::vector<Case> aCases = {
        { "line", [&] { m->QueryDraw3DLine(Vector3(1.0f, 1.0f, 1.0f), Vector3(3.0f, 1.0f, -1.0f), c); }, m->GetLineMesh(),
          { { O, Vector3(1.0f, 1.0f, 1.0f) }, { Vector3(1.0f, 1.0f, 1.0f), Vector3(3.0f, 1.0f, -1.0f) } } },
        { "line to an object moved after queuing", [&] {
              m->QueryDraw3DLine(Vector3(0.0f, 0.0f, 0.0f), obj, c);
              // The query keeps the object, not its position. The end point is read at the flush,
              // so it has to be (4, 0, 0) and not the (1, 2, 3) that held at queuing.
              obj->GetTransform().SetTranslation(Vector3(4.0f, 0.0f, 0.0f), Transform::kGlobalSpace); }, m->GetLineMesh(),
          { { O, O }, { Vector3(1.0f, 1.0f, 1.0f), Vector3(4.0f, 0.0f, 0.0f) } } },
        { "sphere", [&] { m->QueryDraw3DSphere(Vector3(1.0f, 2.0f, 3.0f), 2.0f, c); }, m->GetSphereMesh(),
          { { O, Vector3(1.0f, 2.0f, 3.0f) }, { Vector3(1.0f, 0.0f, 0.0f), Vector3(3.0f, 2.0f, 3.0f) } } },
        { "sphere on an object", [&] { m->QueryDraw3DSphere(obj, 1.0f, c); }, m->GetSphereMesh(), { { O, Vector3(1.0f, 2.0f, 3.0f) } } },
        { "circle", [&] { m->QueryDraw3DCircle(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f), 2.0f, c); }, m->GetCircleMesh(),
          { { O, Vector3(1.0f, 0.0f, 0.0f) }, { Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 2.0f) }, { Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 2.0f, 0.0f) } } },
        { "circle facing up: up vector +Z", [&] { m->QueryDraw3DCircle(O, Vector3(0.0f, 0.999f, 0.0f), 1.0f, c); }, m->GetCircleMesh(),
          { { Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f) }, { Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f) } } },
        { "circle facing down: up vector -Z", [&] { m->QueryDraw3DCircle(O, Vector3(0.0f, -1.0f, 0.0f), 1.0f, c); }, m->GetCircleMesh(),
          { { Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f) }, { Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f) } } },
        { "cylinder", [&] { m->QueryDraw3DCylinder(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 4.0f), 0.5f, c); }, m->GetCylinderMesh(),
          { { O, Vector3(0.0f, 0.0f, 1.0f) }, { Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 4.0f) }, { Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.5f, 1.0f) } } },
        { "box", [&] { m->QueryDraw3DBox(Vector3(1.0f, 1.0f, 1.0f), qTurn, Vector3(2.0f, 4.0f, 6.0f), c); }, m->GetBoxMesh(),
          { { O, Vector3(1.0f, 1.0f, 1.0f) }, { Vector3(0.5f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f) } } },
        { "box corners", [&] { m->QueryDraw3DBoxCorners(O, qTurn, Vector3(2.0f, 2.0f, 2.0f), c); }, m->GetBoxCornersMesh(),
          { { Vector3(0.5f, 0.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f) } } },
        { "axis-aligned box", [&] { m->QueryDraw3DAABox(Vector3(-1.0f, 0.0f, 2.0f), Vector3(3.0f, 2.0f, 4.0f), c); }, m->GetBoxMesh(),
          { { O, Vector3(1.0f, 1.0f, 3.0f) }, { Vector3(0.5f, 0.5f, 0.5f), Vector3(3.0f, 2.0f, 4.0f) } } },
        { "axis-aligned box corners", [&] { m->QueryDraw3DAABoxCorners(O, Vector3(2.0f, 2.0f, 2.0f), c); }, m->GetBoxCornersMesh(),
          { { O, Vector3(1.0f, 1.0f, 1.0f) } } },
    };
    for (const Case &t : aCases)
    {
        SCOPED_TRACE(t.pName);
        // Puts obj back for every row, because the moved-object row leaves it elsewhere and the
        // sphere on an object expects (1, 2, 3).
        obj->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
        t.fQueue();
        const std::vector<std::string> v = FlushDraws();
        EXPECT_EQ(v, SubsetDraw(t.pMesh)) << Journal::Listing(v);
        ASSERT_FALSE(cap.aMatrices.empty());
        const Matrix44 &M = cap.aMatrices.back();                   // the last set before the draw
        for (const auto &p : t.aPoints)
            EXPECT_TRUE(Near(M.TransformVector34(p.first), p.second)) << Str(p.first) << " -> " << Str(M.TransformVector34(p.first));
    }
    // Lines show through geometry; the other queries are depth tested
    m->QueryDraw3DLine(O, Vector3(1.0f, 0.0f, 0.0f), c);
    // The set-up common to all queries asks for (1, 0) first, and the line then overrides it with
    // (0, 0). The order is what counts: reversed, the line would be hidden by geometry.
    FlushDraws();
    EXPECT_TRUE(Journal::InOrder(cap.Texts(), { "SetDepthBufferAcces(1, 0)", "SetDepthBufferAcces(0, 0)", "Draw" }));
}

// Degenerate queries are consumed without drawing
TEST_F(RendererEditionQueryTest, DegenerateQueriesAndFacesDrawNothing)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const GFXColor c = Color(0xFFFFFFFFu);
    m->QueryDraw3DLine(a, a, c);
    m->QueryDraw3DCylinder(a, a, 1.0f, c);
    m->QueryDraw3DCircle(a, Vector3(0.0f, 0.0f, 0.0f), 1.0f, c);
    m->QueryDraw3DFace(a, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), c);
    // All four are accepted into the queue; their zero length or zero normal is dealt with at the
    // flush. A face is queued under its own type and draws nothing either.
    EXPECT_EQ(m->GetDrawQuery3DCount(), 4u);
    EXPECT_EQ(m->GetDrawQuery3DAt(3).iType, uint32_t(RendererEditionManager::kQueryFace));
    EXPECT_TRUE(FlushDraws().empty()) << Journal::Listing(FlushDraws());
    EXPECT_EQ(m->GetDrawQuery3DCount(), 0u);
}

TEST_F(RendererEditionQueryTest, QueriesGoToTheirQueueWithTheirFields)
{
    // 3D and 2D queries are queued alternately, to show that each lands in its own queue and keeps
    // its order there: the circle and the corners at 0 and 1 of one, the value and the text at 0
    // and 1 of the other.
    m->QueryDraw3DCircle(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f), 2.0f, Color(1));
    m->QueryDraw2DValueU32(7, Vector2(0.5f, 0.25f), 0.1f, Color(2));
    m->QueryDraw3DAABoxCorners(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), Color(3));
    m->QueryDraw2DText("x", Vector2(0.0f, 0.0f), 0.1f, Color(4));
    ASSERT_EQ(m->GetDrawQuery3DCount(), 2u);
    ASSERT_EQ(m->GetDrawQuery2DCount(), 2u);
    const Query &q = m->GetDrawQuery3DAt(0);
    EXPECT_EQ(q.iType, 2u);
    EXPECT_TRUE(Near(q.vB, Vector3(0.0f, 0.0f, 1.0f)));            // normalised at queuing
    EXPECT_EQ(q.fSize, 2.0f);
    EXPECT_EQ(m->GetDrawQuery3DAt(1).iType, 8u);
    EXPECT_EQ(m->GetDrawQuery2DAt(0).iType, 12u);
    EXPECT_EQ(m->GetDrawQuery2DAt(0).iValue, 7u);
    EXPECT_EQ(m->GetDrawQuery2DAt(1).oColor.GetR8G8B8A8(), 4u);
    // The text is not read from the query directly but through the manager, which keeps it.
    EXPECT_STREQ(m->GetDrawQueryText(m->GetDrawQuery2DAt(1)), "x");

    // Discarded queries are never drawn
    m->DiscardAllDrawQueries();
    EXPECT_EQ(m->GetDrawQuery3DCount() + m->GetDrawQuery2DCount(), 0u);
    EXPECT_TRUE(FlushDraws().empty());
}

TEST_F(RendererEditionQueryTest, RectangleAndTextArguments)
{
    // The closing arguments shared by the shadow and the text proper. Floats appear with nine
    // significant digits, as in the journal, hence 0.0500000007 for 0.05f.
    const std::string sRest = "0, 1, 0, 0, 0, 0, 0.0500000007, 65535, 4294967295, 0, 65535, 65535, 65535, 0, 0, 0, 0, 1, 0, @(nil))";
    m->QueryDraw2DRectangle(Vector2(-0.5f, -0.25f), Vector2(0.5f, 0.75f), Color(0x00FF0080u));
    {
        std::string sText = "label";
        m->QueryDraw2DText(sText.c_str(), Vector2(0.25f, 0.5f), 0.125f, Color(0xFF0000FFu));
        sText.assign("gone!");                                       // the caller's text changes before the flush
    }
    // This one call has to reach the device, since the shadow's offset depends on the size of the
    // surface; the others stay recorded only.
    cap.oPassThrough = { "SetupViewport" };
    Device()->SetupViewport(1.0f);                                  // the surface of the default target
    const std::vector<std::string> v = FlushDraws();
    // The shadow is shifted by these amounts, right and down. It is expected before the text, so
    // that the text lies on top of it.
    const float dx = 3.0f / kWidth, dy = -3.0f / kHeight;
    char aShadow[160];
    // The given position is the centre of the text's rectangle and the size is half its height: y
    // runs from 0.5 - 0.125 to 0.5 + 0.125. The half width is 1, so x runs from -0.75 to 1.25. The
    // shadow's colour 192 is black with alpha 192.
    std::snprintf(aShadow, sizeof(aShadow), "Draw2DText((%.9g, %.9g), (%.9g, %.9g), 0, \"label\", 0, 0, @(nil), 192, ",
                  double(-0.75f + dx), double(0.375f + dy), double(1.25f + dx), double(0.625f + dy));
    EXPECT_EQ(v, (std::vector<std::string>{
        "Draw2DBegin(0, 1)",
        "Draw2DRectangle((-0.5, -0.25), (0.5, 0.75), 0, 1, 16711808, 0, @(nil), 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4)",
        "Draw2DEnd()",
        "Draw2DBegin(0, 1)",
        aShadow + sRest,
        "Draw2DText((-0.75, 0.375), (1.25, 0.625), 0, \"label\", 0, 0, @(nil), 4278190335, " + sRest,
        "Draw2DEnd()" })) << Journal::Listing(v);
}

// Values: their text, in one Draw2DText without shadow; unsigned values print unsigned
TEST_F(RendererEditionQueryTest, ValueTexts)
{
    const GFXColor c = Color(0xFFFFFFFFu);
    const Vector2 p(0.0f, 0.0f);
    m->QueryDraw2DValueFloat(1.235f, p, 0.1f, c);
    // Above the signed 32-bit range: printed as signed it would read -1294967296.
    m->QueryDraw2DValueU32(3000000000u, p, 0.1f, c);
    m->QueryDraw2DValueS32(-42, p, 0.1f, c);
    m->QueryDraw2DValueVector2(Vector2(1.0f, -2.5f), p, 0.1f, c);
    // The widest values a float can print with two decimals. The whole text comes to 93
    // characters, so a short buffer would cut it; 0.004 rounds to 0.00.
    m->QueryDraw2DValueVector3(Vector3(-FLT_MAX, FLT_MAX, 0.004f), p, 0.1f, c);
    const std::vector<std::string> v = FlushDraws();
    EXPECT_EQ(std::count(v.begin(), v.end(), "Draw2DBegin(0, 1)"), 5);
    char aBig[256];
    std::snprintf(aBig, sizeof(aBig), "[%.2f,%.2f,%.2f]", double(-FLT_MAX), double(FLT_MAX), 0.004);
    // Five entries for five queries also prove that there is no shadow, which would add a second
    // text for each. 1.235f becomes 1.24, so values are rounded and not cut off.
    EXPECT_EQ(cap.aTexts, (std::vector<std::string>{ "1.24", "3000000000", "-42", "[1.00,-2.50]", aBig }));
}

// A steady frame allocates nothing: the queues, the text store and the callback walk keep their storage
namespace {
// Shared between the test and its callback: iAllocs is the block count to hold, bMeasure turns the
// check on once that count is known, and iInside counts the frames that broke it.
struct Load { uint32_t iAllocs = 0; bool bMeasure = false; uint32_t iInside = 0; };
// Runs among the prepare-draw callbacks, before the flush, so its queries are queued and drawn
// within one frame. Ten rounds of ten kinds make 100 queries, half of them 3D and half 2D.
void Queue100( RendererEditionManager *m, void *p )
{
    Load &o = *static_cast<Load *>(p);
    // Measured before queuing: queues emptied with their storage released would show fewer blocks
    if (o.bMeasure && Memory::GetAllocCount() != o.iAllocs) ++o.iInside;
    for (int i = 0; i < 10; ++i)
    {
        // The two points never coincide, since b has a y of at least 1, and b is never zero. No
        // line, cylinder or circle is therefore degenerate, and all of them go through their full
        // drawing path.
        const Vector3 a(float(i), 0.0f, 0.0f), b(0.0f, float(i) + 1.0f, 0.0f);
        m->QueryDraw3DLine(a, b, Color(0xFF0000FFu));
        m->QueryDraw3DSphere(a, 1.0f, Color(0xFF000080u));
        m->QueryDraw3DCylinder(a, b, 0.5f, Color(0x00FF00FFu));
        m->QueryDraw3DCircle(a, b, 0.5f, Color(0x00FF00FFu));
        m->QueryDraw3DAABox(a, b, Color(0x0000FFFFu));
        m->QueryDraw2DRectangle(Vector2(0.0f, 0.0f), Vector2(0.1f, 0.1f), Color(0xFFFFFFFFu));
        m->QueryDraw2DText("steady text", Vector2(0.0f, 0.0f), 0.1f, Color(0xFFFFFFFFu));
        m->QueryDraw2DValueFloat(float(i), Vector2(0.0f, 0.0f), 0.1f, Color(0xFFFFFFFFu));
        m->QueryDraw2DValueVector3(a, Vector2(0.0f, 0.0f), 0.1f, Color(0xFFFFFFFFu));
        m->QueryDraw2DValueS32(-i, Vector2(0.0f, 0.0f), 0.1f, Color(0xFFFFFFFFu));
    }
}
}

TEST_F(RendererEditionManagerTest, SteadyFramesAllocateNothing)
{
    MakeScene();
    Load o;
    m->RegisterPrepareDrawCallback(Queue100, &o, 1);
    // A recording journal would store a text for every call, and those allocations would be
    // counted too. Being the last local declared, it is destroyed first and puts the former
    // journal back.
    SilentJournal j;
    ASSERT_TRUE(m->Draw(s, cam));                                   // the first frame sizes the storage
    o.iAllocs = Memory::GetAllocCount();
    const uint32_t iSize = Memory::GetAllocSize();
    // Must follow the baseline. With the check on during the first frame, the callback would
    // compare against 0 and count a failure.
    o.bMeasure = true;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(m->Draw(s, cam));
    EXPECT_EQ(o.iInside, 0u) << "storage released and taken again within a frame";
    // The count alone would miss a block replaced by a larger one, so the total size is compared
    // as well. Over 1000 frames even a rare allocation that is kept shows up.
    EXPECT_EQ(Memory::GetAllocCount(), o.iAllocs);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}
