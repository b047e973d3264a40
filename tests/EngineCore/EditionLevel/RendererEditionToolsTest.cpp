// The editing overlay's transform tool gizmos, measure line, paint brush, screen overlays and scene
// overlays: what each draws on the device or queues.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "support/MeshFixtures.h"
#include "support/NavigationGrid.h"
#include "support/RendererEditionFixture.h"

#include <cmath>
#include <ctime>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Writes node indices straight into the controller's aCurrentPath, with no check that the
// navigation grid has such nodes. The path test relies on this to plant indices outside the grid.
struct NAVControllerTestAccess
{
    // The old path is removed first, because the path test reuses one object for all its cases and
    // the nodes would otherwise pile up from case to case.
    static void SetPath( NAVController &c, std::initializer_list<uint32_t> a ) { c.aCurrentPath.RemoveAll(); for (uint32_t i : a) c.aCurrentPath.Add(i); }
};
// Forwards to the manager's separate draw steps, so a test can run one step alone and attribute
// every recorded call or queued query to it. The wrappers hand back the step's own bool unchanged.
// That result does not say whether something was drawn: several tests expect true from a step that
// emits nothing.
struct RendererEditionManagerTestAccess
{
    static void SetScene( RendererEditionManager &m, Scene *s )     { m.pScene = s; }
    // Picks the tool by number: 0 translation, 1 rotation, 2 scale and any other value gravity.
    // The three flags in b tell whether the X, Y and Z axes are usable, and the tests loop over 0
    // to 3 with the same numbering in their tables.
    static bool Tool( RendererEditionManager &m, int iTool, const Vector3 &p, const Quaternion &q, float f, uint8_t iAxis, const bool b[3] )
    {
        switch (iTool)
        {
        case 0:  return m.DrawTranslationTool(p, q, f, iAxis, b[0], b[1], b[2]);
        case 1:  return m.DrawRotationTool(p, q, f, iAxis, b[0], b[1], b[2]);
        case 2:  return m.DrawScaleTool(p, q, f, iAxis, b[0], b[1], b[2]);
        default: return m.DrawGravityTool(p, q, f, iAxis, b[0], b[1], b[2]);
        }
    }
    static bool Measure( RendererEditionManager &m, Scene *s )      { return m.DrawMeasureDistance(s); }
    static bool Paint( RendererEditionManager &m, Scene *s )        { return m.DrawPaintTool(s); }
    static bool Rectangle( RendererEditionManager &m, Scene *s )    { return m.DrawSelectionRectangle(s); }
    static bool InfoBox( RendererEditionManager &m, Scene *s )      { return m.DrawInfoBox(s); }
    static bool Axis( RendererEditionManager &m, Scene *s )         { return m.DrawBottomLeftAxis(s); }
    static bool Grid( RendererEditionManager &m, Scene *s )         { return m.DrawGrid(s); }
    static bool Sectors( RendererEditionManager &m, Scene *s )      { return m.DrawSectors(s); }
    static bool Tags( RendererEditionManager &m, Scene *s )         { return m.DrawObjectTags(s); }
    static bool NavMesh( RendererEditionManager &m, Scene *s )      { return m.DrawNavMesh(s); }
    static bool Terrain( RendererEditionManager &m, Scene *s )      { return m.DrawTerrainGizmos(s); }
    // Lets a test check that the list of sectors drawn during a call is empty again once the call
    // has returned.
    static uint32_t DrawnSectors( RendererEditionManager &m )      { return m.aDrawnSectors.GetCount(); }
    // Copies the buffer pointers into a new vector without taking references. The result is a
    // snapshot: a later terrain draw may replace a buffer, so a test that still needs an old one
    // after that must add its own reference first.
    static std::vector<GFXVertexBuffer *> WeightBuffers( RendererEditionManager &m )
    {
        return std::vector<GFXVertexBuffer *>(m.aTemporaryVertexBuffers.begin(), m.aTemporaryVertexBuffers.end());
    }
};
}} // namespace Corvane::EngineCore

namespace {

using A = RendererEditionManagerTestAccess;
using Query = RendererEditionManager::DrawQuery;

// Compares component by component with a strict limit, so e bounds each axis and not the distance.
// A NaN in either vector makes a comparison false and so fails the check.
bool Near( const Vector3 &a, const Vector3 &b, float e = 1e-4f )
{
    return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e;
}

// Prints six significant digits for each component. Besides failure messages, the text serves as a
// comparison key in the navigation batch test, where two positions that agree to six digits count
// as equal.
std::string Str( const Vector3 &v )
{
    char a[96];
    std::snprintf(a, sizeof(a), "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return a;
}

// One device draw: the material and vertex source bound and the model matrix then; and the 2D calls
struct DrawRecord
{
    const GFXMaterial *pMaterial = nullptr;
    // Kept as a bare address and compared with the vertex buffer address that VB() returns; it is
    // not dereferenced.
    const void *pVertexSource = nullptr;
    Matrix44    mModel;
};
// One 2D primitive. The points a and b are the ends of a line, or two opposite corners of a
// rectangle or text box. bFilled is set for shapes other than lines and text, and sText for text
// alone; elsewhere they keep their defaults.
struct Call2D
{
    std::string sName;
    Vector2     a, b;
    uint32_t    iColor = 0;
    bool        bFilled = false;
    std::string sText;
};

// Turns the stream of device calls into draws a test can compare. The Set calls update the current
// material, vertex source and matrix, and each Draw stores a copy of these three. Tests do not
// hand the journal to the manager: constructing it is enough to receive the calls, so it has to be
// created just before the step under test, and a fresh one starts with empty lists.
class DrawJournal : public GFXRecordingDevice
{
public:
    DrawJournal( )              { bRecordOnly = true; }
    // Updates the tracked state before passing the call on. A subclass that looks at pMaterial
    // before delegating therefore sees what was bound ahead of the current call, which is what it
    // needs at a Draw.
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        const std::string s(pName);
        // The matrix is copied by value, so a later change to the caller's matrix cannot alter
        // draws already recorded. A null argument leaves the previous matrix in place, whereas a
        // null material or vertex source is stored as null.
        if (s == "SetModelMatrix" && iCount > 0 && pArgs[0].pValue) mModel = *static_cast<const Matrix44 *>(pArgs[0].pValue);
        if (s == "SetMaterial" && iCount > 0) pMaterial = static_cast<const GFXMaterial *>(pArgs[0].pValue);
        if (s == "SetVertexSource" && iCount > 0) pVertexSource = pArgs[0].pValue;
        if (s == "Draw") aDraws.push_back({ pMaterial, pVertexSource, mModel });
        // The prefix matches the whole 2D family, and the argument count then drops the bracketing
        // calls: Draw2DBegin has two arguments and Draw2DEnd none. a2D thus holds primitives
        // alone, and a plain "Draw" does not match the prefix.
        if (s.rfind("Draw2D", 0) == 0 && iCount >= 3)
        {
            Call2D c;
            c.sName = s;
            c.a = Vector2(pArgs[0].aVector[0], pArgs[0].aVector[1]);
            c.b = Vector2(pArgs[1].aVector[0], pArgs[1].aVector[1]);
            // The colour sits at a different place in each argument list: index 2 for a line,
            // index 7 for text, whose string is at index 3, and index 4 for the shapes, after the
            // fill flag at index 3. A change to a device signature has to be followed here.
            if (s == "Draw2DLine") c.iColor = uint32_t(pArgs[2].iValue);
            else if (s == "Draw2DText" && iCount > 7) { c.sText = static_cast<const char *>(pArgs[3].pValue); c.iColor = uint32_t(pArgs[7].iValue); }
            else if (iCount > 4) { c.bFilled = pArgs[3].iValue != 0; c.iColor = uint32_t(pArgs[4].iValue); }
            a2D.push_back(c);
        }
        // The base class still gets each call, since the tests also read its texts, names and
        // counts and script its answers through oAnswers.
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    std::vector<DrawRecord> aDraws;
    std::vector<Call2D> a2D;
    const GFXMaterial *pMaterial = nullptr;
    const void *pVertexSource = nullptr;
    Matrix44 mModel;
};

// Adds to the base fixture what the drawing tests share: a manager bound to the scene, a way to
// place objects, and the buffer address of a mesh subset. The members s, m, cam and r come from
// the base.
class RendererEditionToolsTest : public RendererEditionFixture
{
protected:
    void SetUp( ) override
    {
        RendererEditionFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a scene or manager that may not have been created.
        ASSERT_FALSE(HasFatalFailure());
        // The tool steps take no scene argument, and the other steps get one passed in; the
        // manager's own pointer is set as well so that both agree on the fixture's scene.
        A::SetScene(*m, s);
    }
    SceneEditionManager &E( )                       { return *s->GetEditionManager(); }
    // An object of the scene at a place, its volumes up to date; shapes show one triangle
    Object *Add( uint32_t iType, const Vector3 &v )
    {
        Object *p = s->CreateObject(iType);
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded by EXPECT and the null is handed back explicitly.
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        p->SetVisible(true);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        // iType is tested as a bit mask. Shapes get a triangle before the update so that their
        // volumes have geometry to enclose; dummies go without a mesh.
        if (iType & Object::kTypeShape) AttachTriangle(p);
        p->Update(true);
        p->GetTransform().Update();
        // Has to follow the placement and the transform update. The volumes are marked stale and
        // rebuilt so that they match the new position, which the sector test depends on when the
        // objects are sorted into sectors.
        p->InvalidateBoundingVolumes(true);
        p->UpdateBoundingVolumes();
        return p;
    }
    // Gives the address expected in DrawRecord::pVertexSource when subset i of the mesh is drawn.
    // On the handle meshes subset 0 is the shaft and subset 1 the head.
    const void *VB( const GFXMesh *p, uint32_t i )  { return p->GetSubsetAt(i)->GetVB(); }
};

// ---------------------------------------------------------------------------------------------------
// Tool gizmos

// Every tool, selected axis and combination of usable axes: shaft and head of each handle with their
// materials, the scale tool's centre cube, no Y handle on the gravity tool
TEST_F(RendererEditionToolsTest, HandlesAndHeadMaterialsPerToolAxisAndFlags)
{
    // bY tells whether the tool has a Y handle and bCube whether it ends with a centre cube. These
    // are the two ways in which the number of draws differs between tools.
    struct Tool { const char *pName; const GFXMesh *pMesh; bool bY, bCube; };
    const Tool aTools[] = {
        { "translation", m->GetArrowMesh(),          true,  false },
        { "rotation",    m->GetRotationHandleMesh(), true,  false },
        { "scale",       m->GetScaleHandleMesh(),    true,  true  },
        { "gravity",     m->GetArrowMesh(),          false, false },
    };
    // Head materials of a usable but unselected X, Y and Z handle, indexed by axis minus one.
    const uint32_t kAxisMaterial[3] = { 0, 2, 4 };
    Quaternion q;
    q.SetNeutral();
    // Runs 4 tools x 5 selections x 8 flag sets, 160 combinations in all. Selection 0 highlights
    // no axis, 1 to 3 highlight one and 4 highlights all usable ones.
    for (int t = 0; t < 4; ++t)
        for (uint8_t iSelected = 0; iSelected <= 4; ++iSelected)
            for (int iFlags = 0; iFlags < 8; ++iFlags)
            {
                SCOPED_TRACE(std::string(aTools[t].pName) + " axis " + std::to_string(iSelected) + " flags " + std::to_string(iFlags));
                // Bit 0 stands for X, bit 1 for Y and bit 2 for Z, so flags 5 means X and Z are
                // usable and Y is not.
                const bool abAxes[3] = { (iFlags & 1) != 0, (iFlags & 2) != 0, (iFlags & 4) != 0 };
                std::vector<std::pair<const GFXMaterial *, const void *>> aExpected;
                for (uint8_t iAxis = 1; iAxis <= 3; ++iAxis)
                {
                    if (iAxis == 2 && !aTools[t].bY) continue;
                    // Being unusable outranks being selected. With axis 2 selected and flags 7 the
                    // heads use materials 0, 6 and 4; with flags 5 the Y head falls back to 16
                    // although it is the selected one, giving 0, 16 and 4.
                    const uint32_t iHead = !abAxes[iAxis - 1] ? 16 : (iSelected == iAxis || iSelected == 4) ? 6 : kAxisMaterial[iAxis - 1];
                    // The shaft keeps material 17 whatever the flags and selection are; state
                    // shows on the head alone.
                    aExpected.push_back({ m->GetMaterial(17), VB(aTools[t].pMesh, 0) });
                    aExpected.push_back({ m->GetMaterial(iHead), VB(aTools[t].pMesh, 1) });
                }
                if (aTools[t].bCube) aExpected.push_back({ m->GetMaterial(16), VB(m->GetBoxMesh(), 0) });

                DrawJournal j;
                EXPECT_TRUE(A::Tool(*m, t, Vector3(1.0f, 2.0f, 3.0f), q, 2.0f, iSelected, abAxes));
                std::vector<std::pair<const GFXMaterial *, const void *>> aDrawn;
                for (const DrawRecord &d : j.aDraws) aDrawn.push_back({ d.pMaterial, d.pVertexSource });
                // Comparing whole lists checks the count and the order as well as the pairs, so an
                // extra draw or a head drawn before its shaft fails too.
                EXPECT_EQ(aDrawn, aExpected);
            }
}

// The common preparation: lit from the camera, depth tested and written, no fog, skinning or colours
TEST_F(RendererEditionToolsTest, ToolPassPreparesTheDevice)
{
    const bool abAxes[3] = { true, true, true };
    Quaternion q;
    q.SetNeutral();
    DrawJournal j;
    A::Tool(*m, 0, Vector3(0.0f, 0.0f, 0.0f), q, 1.0f, 0, abAxes);
    // The state calls have to come before the first Draw, since a gizmo drawn earlier would
    // inherit whatever lights, skin matrices, fog or colour source the scene left bound. The null
    // colour source means that no per-vertex colours apply.
    EXPECT_TRUE(Journal::InOrder(j.Texts(), { "RemoveAllLights()", "RemoveAllSkinMatrices()", "SetColorBufferAcces(1, 1, 1, 1)",
                                              "SetDepthBufferAcces(1, 1)", "EnableFog(0)", "SetColorSource(@(nil))", "Draw(0, 0, 15, 1, 0, 1)" }))
        << Journal::Listing(j.Texts());
    // The scene's lights are removed first, then exactly one light is added for the gizmo.
    EXPECT_EQ(j.Count("AddLight"), 1u);
}

// Handle directions: each handle's long axis (local Z scaled by s) follows the tool rotation times its
// quarter turn; the arrow's width is a tenth of its length; the rotation handle is uniform; the cube
// is 0.15 s wide
TEST_F(RendererEditionToolsTest, HandlesAreTurnedAndScaled)
{
    const bool abAxes[3] = { true, true, true };
    const Vector3 p(1.0f, 2.0f, 3.0f);
    const float s2 = 2.0f;
    // Subtracting the tool position leaves the rotated and scaled vector alone, so directions and
    // lengths can be compared without the translation.
    auto Column = [&]( const Matrix44 &mModel, const Vector3 &v ) { return mModel.TransformVector34(v) - p; };
    Quaternion qTurnX, qTurnY;
    // The handle meshes extend along local Z. A quarter turn about the Y axis lays that direction
    // along the X axis, and one about the X axis lays it along Y; the Z handle needs no turn.
    qTurnX.SetAxisAngle(Vector3(0.0f, -1.0f, 0.0f), 1.57079632679489661923f);
    qTurnY.SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), 1.57079632679489661923f);
    Quaternion qTool;
    // A neutral tool rotation would hide a swapped product, because qTool * qTurnX and qTurnX *
    // qTool would then be equal. With a turn about Z the two differ, so the test fixes the order
    // of multiplication.
    qTool.SetAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.57079632679489661923f);         // a quarter turn about Z
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE(t);
        DrawJournal j;
        A::Tool(*m, t, p, qTool, s2, 0, abAxes);
        const size_t iHandles = t == 3 ? 2 : 3;
        // Guards the indexing below: shaft and head of handle h are draws 2h and 2h + 1.
        ASSERT_GE(j.aDraws.size(), iHandles * 2);
        for (size_t h = 0; h < iHandles; ++h)
        {
            // The gravity tool skips Y, so its second handle is axis 3. For the other tools h = 0,
            // 1, 2 maps to axes 1, 2, 3.
            const int iAxis = t == 3 && h == 1 ? 3 : int(h) + 1;
            const Quaternion qExpected = iAxis == 1 ? qTool * qTurnX : iAxis == 2 ? qTool * qTurnY : qTool;
            const Matrix44 &mShaft = j.aDraws[2 * h].mModel;
            EXPECT_TRUE(Near(mShaft.TransformVector34(Vector3(0.0f, 0.0f, 0.0f)), p));
            // With a size of 2 the rotation handle is 2 wide, while the other tools' handles are
            // 0.2 wide and 2 long.
            const float fWidth = t == 1 ? s2 : 0.1f * s2;
            Matrix44 mExpected;
            mExpected.CreateTransfo(p, qExpected);
            EXPECT_TRUE(Near(Column(mShaft, Vector3(0.0f, 0.0f, 1.0f)), Column(mExpected, Vector3(0.0f, 0.0f, s2))))
                << iAxis << " " << Str(Column(mShaft, Vector3(0.0f, 0.0f, 1.0f)));
            EXPECT_TRUE(Near(Column(mShaft, Vector3(1.0f, 0.0f, 0.0f)), Column(mExpected, Vector3(fWidth, 0.0f, 0.0f))));
            EXPECT_TRUE(Near(Column(mShaft, Vector3(0.0f, 1.0f, 0.0f)), Column(mExpected, Vector3(0.0f, fWidth, 0.0f))));
            // Compared byte for byte, not within a tolerance: shaft and head use the very same
            // matrix, so the two subsets cannot drift apart.
            EXPECT_EQ(std::memcmp(&mShaft, &j.aDraws[2 * h + 1].mModel, sizeof(Matrix44)), 0);      // the head shares it
        }
        if (t == 2)
        {
            // Three handles of two draws each put the cube at index 6. Its corner (1, 1, 1) is
            // expected 0.15 x 2 = 0.3 away on each axis, turned with the tool.
            ASSERT_EQ(j.aDraws.size(), 7u);
            Matrix44 mCube;
            mCube.CreateTransfo(p, qTool);
            EXPECT_TRUE(Near(Column(j.aDraws[6].mModel, Vector3(1.0f, 1.0f, 1.0f)), Column(mCube, Vector3(0.3f, 0.3f, 0.3f))));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Measure and paint brush (queued)

TEST_F(RendererEditionToolsTest, MeasureQueuesTheLineAndItsLength)
{
    // The points differ by (3, 4, 0), so the expected length is exactly 5.
    E().SetMeasureDistanceStart(Vector3(1.0f, 2.0f, 3.0f));
    E().SetMeasureDistanceEnd(Vector3(4.0f, 6.0f, 3.0f));
    // The queues outlive a draw call, so anything left in them has to go before queries are
    // counted.
    m->DiscardAllDrawQueries();
    EXPECT_TRUE(A::Measure(*m, s));
    EXPECT_EQ(m->GetDrawQuery3DCount() + m->GetDrawQuery2DCount(), 0u);             // mode 0: nothing

    // Same points as before: the mode alone decides whether the line and its value are queued. The
    // line goes to the 3D queue and the number to the 2D queue.
    E().SetMeasureMode(SceneEditionManager::MeasureMode(1));
    EXPECT_TRUE(A::Measure(*m, s));
    ASSERT_EQ(m->GetDrawQuery3DCount(), 1u);
    ASSERT_EQ(m->GetDrawQuery2DCount(), 1u);
    const Query &l = m->GetDrawQuery3DAt(0), &v = m->GetDrawQuery2DAt(0);
    EXPECT_EQ(l.iType, uint32_t(RendererEditionManager::kQueryLine));
    EXPECT_TRUE(Near(l.vA, Vector3(1.0f, 2.0f, 3.0f)) && Near(l.vB, Vector3(4.0f, 6.0f, 3.0f)));
    EXPECT_EQ(l.oColor.GetR8G8B8A8(), 0x808022FFu);
    EXPECT_EQ(v.iType, uint32_t(RendererEditionManager::kQueryValueFloat));
    EXPECT_FLOAT_EQ(v.fValue, 5.0f);
    // The value is shown at a fixed screen position near the bottom centre, independent of where
    // the measured line lies.
    EXPECT_FLOAT_EQ(v.vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(v.vPosition.y, -0.75f);
    EXPECT_FLOAT_EQ(v.fSize, 0.05f);
    EXPECT_EQ(v.oColor.GetR8G8B8A8(), 0x808022FFu);
    m->DiscardAllDrawQueries();
}

// Covers six paint modes with one brush: mode 1 queues a sphere and a circle, modes 2 and 3
// outline the two vertex rings, and modes 0, 4 and 5 queue nothing here even when the rings hold
// enough vertices.
TEST_F(RendererEditionToolsTest, PaintBrushByMode)
{
    E().SetPaintBrushPosition(Vector3(1.0f, 0.0f, -2.0f));
    E().SetPaintBrushNormal(Vector3(0.0f, 1.0f, 0.0f));
    E().SetPaintBrushSize(3.0f);
    // iInner and iOuter are the numbers of vertices put in the two rings, and aTypes the query
    // types expected, in queue order.
    struct Case { uint32_t iMode, iInner, iOuter; std::vector<uint32_t> aTypes; };
    const uint32_t L = RendererEditionManager::kQueryLine;
    // A ring of n vertices gives n lines, the last one closing it, provided that n is at least 3.
    // Mode 2 has 2 inner and 3 outer vertices, hence 0 + 3 lines; mode 3 has 3 and 4, hence 3 + 4
    // = 7.
    const Case aCases[] = {
        { 0, 3, 3, { } },
        { 1, 3, 3, { RendererEditionManager::kQuerySphere, RendererEditionManager::kQueryCircle } },
        { 2, 2, 3, { L, L, L } },                                   // two vertices: no outline
        { 3, 3, 4, { L, L, L, L, L, L, L } },
        { 4, 0, 1, { } },
        { 5, 3, 3, { } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iMode);
        E().SetPaintMode(SceneEditionManager::PaintMode(c.iMode));
        // Vertices are appended to the rings, so both are cleared or the previous case's vertices
        // would add lines to this one.
        E().ClearPaintBrushInnerCircleVertices();
        E().ClearPaintBrushOuterCircleVertices();
        // The inner ring lies at y = 0 and the outer one at y = 10, which makes it plain from the
        // ends of a line which ring it belongs to.
        for (uint32_t i = 0; i < c.iInner; ++i) E().AddPaintBrushInnerCircleVertex(Vector3(float(i), 0.0f, 0.0f));
        for (uint32_t i = 0; i < c.iOuter; ++i) E().AddPaintBrushOuterCircleVertex(Vector3(float(i), 10.0f, 0.0f));
        m->DiscardAllDrawQueries();
        EXPECT_TRUE(A::Paint(*m, s));
        std::vector<uint32_t> aTypes;
        for (uint32_t i = 0; i < m->GetDrawQuery3DCount(); ++i) aTypes.push_back(m->GetDrawQuery3DAt(i).iType);
        EXPECT_EQ(aTypes, c.aTypes);
        if (c.iMode == 1)
        {
            const Query &a = m->GetDrawQuery3DAt(0), &b = m->GetDrawQuery3DAt(1);
            // In both queries vA is the brush position and fSize the brush size; the circle also
            // carries the brush normal in vB, which sets its plane.
            EXPECT_TRUE(Near(a.vA, Vector3(1.0f, 0.0f, -2.0f)) && Near(b.vA, Vector3(1.0f, 0.0f, -2.0f)));
            EXPECT_FLOAT_EQ(a.fSize, 3.0f);
            EXPECT_FLOAT_EQ(b.fSize, 3.0f);
            EXPECT_TRUE(Near(b.vB, Vector3(0.0f, 1.0f, 0.0f)));
            // The two colours differ in the low byte, the alpha: the sphere is translucent at 0x44
            // and the circle opaque at 0xFF.
            EXPECT_EQ(a.oColor.GetR8G8B8A8(), 0x80802244u);
            EXPECT_EQ(b.oColor.GetR8G8B8A8(), 0x808022FFu);
        }
        if (c.iMode == 3)
        {
            // Inner triangle closed, then the outer square closed
            const Vector3 aEnds[7][2] = { { { 0, 0, 0 }, { 1, 0, 0 } }, { { 1, 0, 0 }, { 2, 0, 0 } }, { { 2, 0, 0 }, { 0, 0, 0 } },
                                          { { 0, 10, 0 }, { 1, 10, 0 } }, { { 1, 10, 0 }, { 2, 10, 0 } }, { { 2, 10, 0 }, { 3, 10, 0 } },
                                          { { 3, 10, 0 }, { 0, 10, 0 } } };
            for (uint32_t i = 0; i < 7; ++i)
            {
                const Query &q = m->GetDrawQuery3DAt(i);
                EXPECT_TRUE(Near(q.vA, aEnds[i][0]) && Near(q.vB, aEnds[i][1])) << i << " " << Str(q.vA) << " " << Str(q.vB);
                EXPECT_EQ(q.oColor.GetR8G8B8A8(), 0x808022FFu);
            }
        }
    }
    m->DiscardAllDrawQueries();
}

// ---------------------------------------------------------------------------------------------------
// Screen overlays (drawn at once)

TEST_F(RendererEditionToolsTest, SelectionRectangleFilledThenOutlined)
{
    E().SetRectangleSelectionStart(Vector2(-0.5f, -0.25f));
    E().SetRectangleSelectionEnd(Vector2(0.5f, 0.75f));
    for (uint32_t iMode : { 0u, 1u, 2u })
    {
        SCOPED_TRACE(iMode);
        E().SetSelectionMode(SceneEditionManager::SelectionMode(iMode));
        DrawJournal j;
        EXPECT_TRUE(A::Rectangle(*m, s));
        // In the other modes not even the 2D begin and end are sent, so the whole text list is
        // empty, not just its rectangles.
        if (iMode != 1) { EXPECT_TRUE(j.Texts().empty()); continue; }
        // The same corners are used twice: a filled rectangle first, then the outline over it. In
        // hexadecimal the colours are 0x22222244, a translucent fill, and 0xCCCCCCFF, an opaque
        // border, with alpha in the low byte.
        EXPECT_EQ(j.Texts(), (std::vector<std::string>{
            "Draw2DBegin(0, 1)",
            "Draw2DRectangle((-0.5, -0.25), (0.5, 0.75), 0, 1, 572662340, 0, @(nil), 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4)",
            "Draw2DRectangle((-0.5, -0.25), (0.5, 0.75), 0, 0, 3435973887, 0, @(nil), 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4)",
            "Draw2DEnd()" })) << Journal::Listing(j.Texts());
    }
}

TEST_F(RendererEditionToolsTest, InfoBoxOnlyForANonEmptyText)
{
    // The arguments that both round rectangles share after their colour. Floats are printed with
    // nine digits, so 0.05f reads 0.0500000007.
    const std::string sRound = ", 0, @(nil), 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0.0500000007)";
    for (const char *pText : { "", "A", "two words" })
    {
        SCOPED_TRACE(pText);
        E().SetInfoBoxText(String(pText));
        DrawJournal j;
        EXPECT_TRUE(A::InfoBox(*m, s));
        if (*pText == 0) { EXPECT_TRUE(j.Texts().empty()) << Journal::Listing(j.Texts()); continue; }
        // Background, border, then text, so that the text ends up on top. The background colour
        // 128 is 0x00000080, black at about half opacity, and the text colour is 0xFFFFFFFF,
        // opaque white. The text box is inset by 0.15 on the left and right of the frame.
        EXPECT_EQ(j.Texts(), (std::vector<std::string>{
            "Draw2DBegin(0, 1)",
            "Draw2DRoundRectangle((-0.75, -0.800000012), (0.75, -0.600000024), 0, 1, 128" + sRound,
            "Draw2DRoundRectangle((-0.75, -0.800000012), (0.75, -0.600000024), 0, 0, 3435973887" + sRound,
            "Draw2DText((-0.600000024, -0.800000012), (0.600000024, -0.600000024), 0, \"" + std::string(pText) +
                "\", 0, 0, @(nil), 4294967295, 0, 0.449999988, 0, 0, 0, 0.0500000007, 0.0500000007, 65535, 4294967295, 0, 65535, 65535, 65535, "
                "0, 0, 0, 0, 1, 0, @(nil))",
            "Draw2DEnd()" })) << Journal::Listing(j.Texts());
    }
}

// The axis needs its filter bit, an active camera and a successful 2D begin; its end is paired with it
TEST_F(RendererEditionToolsTest, BottomLeftAxisConditions)
{
    // Each case after the first breaks just one of the three conditions, so a failure points at
    // the condition concerned.
    struct Case { const char *pName; bool bBit, bCamera, bBegin; };
    const Case aCases[] = {
        { "drawn",            true,  true,  true  },
        { "no filter bit",    false, true,  true  },
        { "no camera",        true,  false, true  },
        { "2D begin fails",   true,  true,  false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // The two masks are complements: either the axis bit alone is set, or all bits but that
        // one. The second shows that no other filter bit can turn the axis on.
        E().SetDisplayFilterMask(c.bBit ? 0x02000000u : 0xFDFFFFFFu);
        s->SetActiveCamera(c.bCamera ? cam : nullptr);
        DrawJournal j;
        // Scripts the device to answer 0, a failure, to the begin call.
        if (!c.bBegin) j.oAnswers["Draw2DBegin"] = { 0 };
        EXPECT_TRUE(A::Axis(*m, s));
        const bool bDrawn = c.bBit && c.bCamera && c.bBegin;
        // The begin is attempted as soon as the bit and the camera are there. If it fails, the end
        // must not follow, as it would close a 2D pass that was not opened; the step still returns
        // true.
        EXPECT_EQ(j.Count("Draw2DBegin"), c.bBit && c.bCamera ? 1u : 0u);
        EXPECT_EQ(j.Count("Draw2DEnd"), bDrawn ? 1u : 0u);
        EXPECT_EQ(j.Count("Draw2DLine"), bDrawn ? 3u : 0u);
        EXPECT_EQ(j.Count("Draw2DText"), bDrawn ? 3u : 0u);
    }
    // The last cases changed the scene's active camera setting, so the fixture's camera is put
    // back before teardown.
    s->SetActiveCamera(cam);
}

// The camera at the origin looks down -Z: the origin lands at (-0.9, -0.9); X goes right, Y up, Z
// points at the eye (no length on screen); labels in boxes of +-0.025 beyond the tips
TEST_F(RendererEditionToolsTest, BottomLeftAxisGeometry)
{
    E().SetDisplayFilterMask(0x02000000u);
    DrawJournal j;
    EXPECT_TRUE(A::Axis(*m, s));
    // The begin and end calls are not stored in a2D, which leaves three lines followed by three
    // labels: line i belongs to label i + 3.
    ASSERT_EQ(j.a2D.size(), 6u);
    const uint32_t kColours[3] = { 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu };
    for (int i = 0; i < 3; ++i)
    {
        const Call2D &l = j.a2D[size_t(i)], &t = j.a2D[size_t(i) + 3];
        EXPECT_EQ(l.sName, "Draw2DLine");
        EXPECT_EQ(l.iColor, kColours[i]);
        EXPECT_NEAR(l.a.x, -0.9f, 1e-4f);
        EXPECT_NEAR(l.a.y, -0.9f, 1e-4f);
        EXPECT_EQ(t.sName, "Draw2DText");
        EXPECT_EQ(t.sText, std::string(1, char('X' + i)));
        EXPECT_EQ(t.iColor, kColours[i]);
        EXPECT_NEAR(t.b.x - t.a.x, 0.05f, 1e-5f);
        EXPECT_NEAR(t.b.y - t.a.y, 0.05f, 1e-5f);
    }
    // Tip minus origin for each axis on screen. For Z both ends project to the same point, so its
    // line is expected but has no length.
    const Vector2 dX = j.a2D[0].b - j.a2D[0].a, dY = j.a2D[1].b - j.a2D[1].a, dZ = j.a2D[2].b - j.a2D[2].a;
    EXPECT_GT(dX.x, 0.0f);
    EXPECT_NEAR(dX.y, 0.0f, 1e-5f);
    EXPECT_GT(dY.y, 0.0f);
    EXPECT_NEAR(dY.x, 0.0f, 1e-5f);
    EXPECT_NEAR(dZ.x, 0.0f, 1e-5f);
    EXPECT_NEAR(dZ.y, 0.0f, 1e-5f);
    // The label of X sits half as far again along the axis as its tip: the box centre at 1.5 x the tip offset
    const Vector2 cX((j.a2D[3].a.x + j.a2D[3].b.x) * 0.5f, (j.a2D[3].a.y + j.a2D[3].b.y) * 0.5f);
    // The label centre is measured from the axis origin at -0.9. A tip 0.1 to the right, say,
    // would put the centre of the X label 0.15 to the right.
    EXPECT_NEAR(cX.x - (-0.9f), 1.5f * dX.x, 1e-4f);
    // Fixed size on screen: 1 unit at 35 units, scaled by 1.5 x the camera's coefficient
    const Vector3 vTip = cam->GetCameraAttributes()->GetViewProjMatrix().TransformVector44(Vector3(1.0f, 0.0f, -35.0f));
    // The expected length is worked out from the live camera and not written as a constant, so it
    // follows the fixture's projection. The point (0, 0, -35) projects to the screen centre, which
    // makes vTip.x itself the projected length of one unit.
    EXPECT_NEAR(dX.x, vTip.x * 1.5f * cam->GetCameraAttributes()->GetCoef2dTo3d(), 1e-4f);
}

// The step reports success without sending a single device call.
TEST_F(RendererEditionToolsTest, GridDrawsNothing)
{
    DrawJournal j;
    EXPECT_TRUE(A::Grid(*m, s));
    EXPECT_TRUE(j.Texts().empty());
}

// ---------------------------------------------------------------------------------------------------
// Scene overlays

// Sectors: leaves without a selection, each selected object's sector once, the root bounds last;
// both materials translucent, double-sided and without depth writes while drawn, restored after
TEST_F(RendererEditionToolsTest, SectorsOfTheSelectionOrTheLeavesThenTheRoot)
{
    E().SetDisplayFilterMask(0xFFFFFFFFu);
    // The first two objects are half a unit apart so that they fall in one sector; the third is
    // far away and stretches the scene bounds, so that the split yields several leaves.
    Object *a = Add(Object::kTypeShape, Vector3(-40.0f, 0.0f, -10.0f));
    Object *b = Add(Object::kTypeShape, Vector3(-40.5f, 0.0f, -10.0f));
    Add(Object::kTypeShape, Vector3(40.0f, 5.0f, 30.0f));
    SceneSectorManager &oSectors = *s->GetSectorManager();
    {
        DrawJournal j;                                              // not sectorized yet: nothing
        EXPECT_TRUE(A::Sectors(*m, s));
        EXPECT_TRUE(j.aDraws.empty());
    }
    // The depth limit is set before Sectorize, which builds the sectors from it.
    oSectors.SetMaxDepth(3);
    ASSERT_TRUE(oSectors.Sectorize());
    // These are the premises of the cases below. With a single leaf, or with the two objects in
    // different sectors, the expected draw counts would no longer tell the behaviours apart.
    ASSERT_GT(oSectors.GetLeafSectorsCount(), 1u);
    ASSERT_NE(a->GetSector(), Object::kNoSector);
    ASSERT_EQ(a->GetSector(), b->GetSector());
    const GFXMaterial *m3 = m->GetMaterial(3), *m9 = m->GetMaterial(9);
    // Maps the box mesh's origin through the draw's matrix, which gives the place where the box is
    // centred.
    auto Centre = []( const DrawRecord &d ) { return d.mModel.TransformVector34(Vector3(0.0f, 0.0f, 0.0f)); };

    // iSectorDraws leaves out the box of the root, which is drawn in every case and so is added as
    // + 1 below.
    struct Case { const char *pName; std::vector<Object *> aSelected; size_t iSectorDraws; };
    const Case aCases[] = {
        { "nothing selected",           { },    size_t(oSectors.GetLeafSectorsCount()) },
        { "two objects in one sector",  { a, b }, 1 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        E().ClearObjectSelection(false);
        for (Object *o : c.aSelected) E().SelectObject(o, true);
        DrawJournal j;
        EXPECT_TRUE(A::Sectors(*m, s));
        ASSERT_EQ(j.aDraws.size(), c.iSectorDraws + 1);
        for (size_t i = 0; i < j.aDraws.size(); ++i)
        {
            // The root box is the last draw and has material 9; the sector boxes before it have
            // material 3.
            const bool bRoot = i == c.iSectorDraws;
            EXPECT_EQ(j.aDraws[i].pMaterial, bRoot ? m9 : m3);
            EXPECT_EQ(j.aDraws[i].pVertexSource, VB(m->GetBoxMesh(), 0));
        }
        if (!c.aSelected.empty())
        {
            const Box &oBox = oSectors.GetSectorBoundingBox(a->GetSector());
            EXPECT_TRUE(Near(Centre(j.aDraws[0]), oBox.GetCenter()));
            // The matrix scales the box by GetSize(), so the mesh's corner (1, 1, 1) must land at
            // the centre plus the full size vector.
            EXPECT_TRUE(Near(j.aDraws[0].mModel.TransformVector34(Vector3(1.0f, 1.0f, 1.0f)), oBox.GetCenter() + oBox.GetSize()));
        }
        EXPECT_TRUE(Near(Centre(j.aDraws.back()), oSectors.GetSectorBoundingBox(0).GetCenter()));
        // The list of drawn sectors must not carry over, or the next call could take a sector for
        // one already drawn.
        EXPECT_EQ(A::DrawnSectors(*m), 0u);
        // The two materials belong to the manager and outlive the call, so changes made for this
        // overlay have to be undone before anything else draws with them.
        for (const GFXMaterial *p : { m3, m9 })
        {
            EXPECT_EQ(p->GetOpacityByte(), 255u);
            EXPECT_TRUE(p->UseDepthWrite());
            EXPECT_FALSE(p->IsDoubleSided());
        }
    }
    // While drawn: a fifth of opacity, both sides, no depth writes
    struct State { uint8_t iOpacity; bool bDepthWrite, bDoubleSided; };
    // DrawRecord keeps just a pointer to the material, and by the time the call returns the
    // material is back in its normal state. This journal therefore copies the three properties at
    // the moment of each Draw.
    class Probe : public DrawJournal
    {
    public:
        bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
        {
            if (std::string(pName) == "Draw" && pMaterial) aStates.push_back({ pMaterial->GetOpacityByte(), pMaterial->UseDepthWrite(), pMaterial->IsDoubleSided() });
            return DrawJournal::OnCall(pName, pArgs, iCount, iAnswer);
        }
        std::vector<State> aStates;
    } oProbe;
    // The selection of the last case, a and b, still holds here, so both the sector's material and
    // the root's are probed.
    EXPECT_TRUE(A::Sectors(*m, s));
    ASSERT_FALSE(oProbe.aStates.empty());
    for (const State &st : oProbe.aStates)
    {
        // A fifth of the full 255.
        EXPECT_EQ(st.iOpacity, 51u);
        EXPECT_FALSE(st.bDepthWrite);
        EXPECT_TRUE(st.bDoubleSided);
    }

    // Without the filter bit, nothing
    E().SetDisplayFilterMask(0xFFFFFFFFu & ~0x00800000u);
    // All other filter bits stay set, so the absence of draws is due to bit 0x00800000 alone, even
    // with objects selected.
    DrawJournal k2;
    EXPECT_TRUE(A::Sectors(*m, s));
    EXPECT_TRUE(k2.aDraws.empty());
}

// Tags of shown objects in view are queued (copied) at their projection; others are not
TEST_F(RendererEditionToolsTest, TagsOfObjectsInView)
{
    E().SetDisplayFilterMask(0xFFFFFFFFu);
    // The fixture's camera sits at the origin and looks down -Z, so this object lies straight
    // ahead and the other one straight behind.
    Object *pFront = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -10.0f));
    Object *pBehind = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, 10.0f));
    ASSERT_TRUE(s->AddObjectTag(String("front"), pFront->GetID()));
    ASSERT_TRUE(s->AddObjectTag(String("behind"), pBehind->GetID()));
    m->DiscardAllDrawQueries();
    EXPECT_TRUE(A::Tags(*m, s));
    ASSERT_EQ(m->GetDrawQuery2DCount(), 1u);
    const Query &q = m->GetDrawQuery2DAt(0);
    EXPECT_EQ(q.iType, uint32_t(RendererEditionManager::kQueryText));
    // The text is fetched through the manager and not from the query itself. Matching "front" also
    // shows which of the two tags was kept.
    EXPECT_STREQ(m->GetDrawQueryText(q), "front");
    // The object lies on the view axis, so it projects to the screen centre.
    EXPECT_NEAR(q.vPosition.x, 0.0f, 1e-4f);
    EXPECT_NEAR(q.vPosition.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(q.fSize, 0.025f);
    EXPECT_EQ(q.oColor.GetR8G8B8A8(), 0xFFFFFFFFu);

    // A hidden object shows no tag
    pFront->SetVisible(false);
    // Without this the tag queued by the first call would still be counted and the hidden object
    // would seem to show it.
    m->DiscardAllDrawQueries();
    EXPECT_TRUE(A::Tags(*m, s));
    EXPECT_EQ(m->GetDrawQuery2DCount(), 0u);
    m->DiscardAllDrawQueries();
}

// Node points: five passes in precedence, at most 64 points a call, each node once
TEST_F(RendererEditionToolsTest, NavigationNodesInFivePassesAndBatches)
{
    SceneNavigationManager &n = *s->GetNavigationManager();
    // Makes 100 nodes. Node 0 gets two states, nodes 1 and 2 one each and nodes 3 and 4 the border
    // flag, which leaves 95 plain nodes.
    NavigationGrid::Build(n, 10, 10);
    n.SetNodeSelectedAt(0, true);
    n.SetNodeInUseAt(0, true);                                      // selected wins
    n.SetNodeInUseAt(1, true);
    n.SetNodeDisabledAt(2, true);
    // The border flag is written into the node's flags directly, with |= so that its other flags
    // stay.
    n.GetNodes()[3].iFlags |= SceneNavigationManager::kNodeFlagBorder;
    n.GetNodes()[4].iFlags |= SceneNavigationManager::kNodeFlagBorder;
    // The points are copied while the call is running, because a caller may fill the same array
    // again for its next batch.
    struct Batch { uint32_t iCount, iColor, iSize; std::vector<Vector3> aPoints; };
    class Points : public DrawJournal
    {
    public:
        bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
        {
            if (std::string(pName) == "DrawPoints" && iCount >= 5)
            {
                Batch b{ uint32_t(pArgs[1].iValue), uint32_t(pArgs[3].iValue), uint32_t(pArgs[4].iValue), { } };
                const Vector3 *p = static_cast<const Vector3 *>(pArgs[0].pValue);
                // The stride in bytes: three packed 4-byte floats. The copy below steps through
                // the data as a Vector3 array and so depends on this value.
                EXPECT_EQ(pArgs[2].iValue, 12);
                b.aPoints.assign(p, p + b.iCount);
                aBatches.push_back(b);
            }
            return DrawJournal::OnCall(pName, pArgs, iCount, iAnswer);
        }
        std::vector<Batch> aBatches;
    };
    // Every bit but the navigation one is set, so the empty result depends on that bit alone.
    E().SetDisplayFilterMask(0xFFFFFFFFu & ~0x00010000u);
    {
        Points j;
        EXPECT_TRUE(A::NavMesh(*m, s));
        EXPECT_TRUE(j.aBatches.empty());
    }
    E().SetDisplayFilterMask(0xFFFFFFFFu);
    Points j;
    EXPECT_TRUE(A::NavMesh(*m, s));
    // Count, colour and point size, in the order selected, in use, disabled, plain, border. The 95
    // plain nodes are split into 64 + 31, and the counts add up to 100, so no node is drawn twice
    // or left out.
    const std::vector<std::array<uint32_t, 3>> aExpected = {
        { 1, 0xFF0000FFu, 5 }, { 1, 0xFF00FFFFu, 7 }, { 1, 0x404040FFu, 3 }, { 64, 0xFFFF00FFu, 3 }, { 31, 0xFFFF00FFu, 3 }, { 2, 0x00FF00FFu, 5 } };
    std::vector<std::array<uint32_t, 3>> aGot;
    for (const Batch &b : j.aBatches) aGot.push_back({ b.iCount, b.iColor, b.iSize });
    EXPECT_EQ(aGot, aExpected);
    ASSERT_EQ(j.aBatches.size(), 6u);
    // Spot checks on which nodes went where: node 0 in the selected batch though it is also in
    // use, node 4 second among the border nodes, and node 5 first among the plain ones.
    EXPECT_TRUE(Near(j.aBatches[0].aPoints[0], n.GetNodePositionAt(0)));
    EXPECT_TRUE(Near(j.aBatches[2].aPoints[0], n.GetNodePositionAt(2)));
    EXPECT_TRUE(Near(j.aBatches[5].aPoints[1], n.GetNodePositionAt(4)));
    EXPECT_TRUE(Near(j.aBatches[3].aPoints[0], n.GetNodePositionAt(5)));
}

// Many nodes with mixed flags: the batches hold each pass's nodes in node order, 64 at most, as a
// sweep of the nodes per pass through the accessors gives them (also on a second frame with fewer
// nodes than the first)
TEST_F(RendererEditionToolsTest, NavigationBatchesMatchOneSweepPerPass)
{
    E().SetDisplayFilterMask(0xFFFFFFFFu);
    SceneNavigationManager &n = *s->GetNavigationManager();
    // 1,600 nodes, then 529. The second, smaller grid would show leftovers from the first if the
    // manager kept any node lists between frames.
    for (uint32_t iSide : { 40u, 23u })
    {
        SCOPED_TRACE(iSide);
        NavigationGrid::Build(n, iSide, iSide);
        // A fixed start value and unsigned arithmetic, which wraps by definition, give the same
        // flags on every run and platform.
        uint32_t x = 12345u;
        for (uint32_t i = 0; i < n.GetNodeCount(); ++i)
        {
            x = x * 1103515245u + 12345u;
            // The upper 16 bits are used, since the low bits of this kind of generator repeat with
            // short periods.
            const uint32_t r = x >> 16;
            // The flags are independent, so many nodes carry several. With r = 35 a node is both
            // in use and disabled, and with r = 77 both selected and in use; such nodes put the
            // precedence to the test.
            if (r % 11 == 0) n.SetNodeSelectedAt(i, true);
            if (r % 7 == 0)  n.SetNodeInUseAt(i, true);
            if (r % 5 == 0)  n.SetNodeDisabledAt(i, true);
            if (r % 3 == 0)  n.GetNodes()[i].iFlags |= SceneNavigationManager::kNodeFlagBorder;
        }
        static const uint32_t kColours[5] = { 0xFF0000FFu, 0xFF00FFFFu, 0x404040FFu, 0xFFFF00FFu, 0x00FF00FFu };
        static const uint32_t kSizes[5] = { 5, 7, 3, 3, 5 };
        std::vector<std::string> aExpected;
        for (uint32_t p = 0; p < 5; ++p)
        {
            std::vector<uint32_t> aNodes;
            for (uint32_t i = 0; i < n.GetNodeCount(); ++i)
            {
                // Gives each node one pass number, the first state that applies, so a node with
                // several flags is expected once. With r = 35 the result is 1, in use, and not 2.
                const uint32_t q = n.IsNodeSelectedAt(i) ? 0 : n.IsNodeInUseAt(i) ? 1 : n.IsNodeDisabledAt(i) ? 2 : !n.IsNodeOnBorderAt(i) ? 3 : 4;
                if (q == p) aNodes.push_back(i);
            }
            // Steps through the pass 64 nodes at a time: 130 nodes would give batches of 64, 64
            // and 2. A pass without nodes gives no batch at all.
            for (size_t k = 0; k < aNodes.size(); k += 64)
            {
                // A batch becomes one string of colour, size and points. The journal below builds
                // its strings in the same format, so the two have to be changed together.
                std::string t = std::to_string(kColours[p]) + "/" + std::to_string(kSizes[p]) + ":";
                for (size_t j = k; j < aNodes.size() && j < k + 64; ++j) t += " " + Str(n.GetNodePositionAt(aNodes[j]));
                aExpected.push_back(t);
            }
        }
        class Points : public DrawJournal
        {
        public:
            bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
            {
                if (std::string(pName) == "DrawPoints" && iCount >= 5)
                {
                    std::string t = std::to_string(uint32_t(pArgs[3].iValue)) + "/" + std::to_string(uint32_t(pArgs[4].iValue)) + ":";
                    const Vector3 *p = static_cast<const Vector3 *>(pArgs[0].pValue);
                    for (int64_t j = 0; j < pArgs[1].iValue; ++j) t += " " + Str(p[j]);
                    aBatches.push_back(t);
                }
                return DrawJournal::OnCall(pName, pArgs, iCount, iAnswer);
            }
            std::vector<std::string> aBatches;
        };
        Points j;
        EXPECT_TRUE(A::NavMesh(*m, s));
        EXPECT_EQ(j.aBatches, aExpected);
        // Makes sure that the generated flags filled enough batches for the comparison to mean
        // something.
        EXPECT_GT(aExpected.size(), 10u);
    }
}

// Paths: five pieces per pair from node to node, heights straight between them; one node or a stale
// index draws nothing
TEST_F(RendererEditionToolsTest, NavigationPathsOfNavigatingObjects)
{
    E().SetDisplayFilterMask(0xFFFFFFFFu);
    SceneNavigationManager &n = *s->GetNavigationManager();
    // The 36 nodes are numbered x * 6 + z and their height is half of x. Node 2 * 6 + 1 = 13 is
    // therefore at x = 2, height 1, z = 1.
    NavigationGrid::Build(n, 6, 6, true, 0.5f);                     // heights rise with x
    Object *o = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(o->CreateNAVController());
    const uint32_t a = 0, b = 2 * 6 + 1, c = 4 * 6 + 4;             // (0, 0, 0), (2, 1, 1), (4, 2, 4)
    // iLines is the number of line queries expected, five for each pair of neighbouring path nodes
    // when all the indices are good.
    struct Case { const char *pName; std::initializer_list<uint32_t> aPath; uint32_t iLines; };
    // Valid indices run from 0 to 35, so 36 is the first one outside the grid. A stale index
    // suppresses the pairs that use it without affecting the frame's result, which stays true.
    const Case aCases[] = {
        { "one node",     { a },           0 },
        { "two nodes",    { a, b },        5 },
        { "three nodes",  { a, b, c },     10 },
        { "stale index",  { a, 1000 },     0 },
        { "stale middle", { a, b, 36, c }, 0 },                     // every pair touches node 36 through its control points
    };
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(k.pName);
        NAVControllerTestAccess::SetPath(*o->GetNAVController(), k.aPath);
        m->DiscardAllDrawQueries();
        DrawJournal j;
        EXPECT_TRUE(A::NavMesh(*m, s));
        ASSERT_EQ(m->GetDrawQuery3DCount(), k.iLines);
        for (uint32_t i = 0; i < k.iLines; ++i)
        {
            const Query &q = m->GetDrawQuery3DAt(i);
            EXPECT_EQ(q.oColor.GetR8G8B8A8(), 0xFF00FFFFu);
            // The last piece of a pair is left out, as its successor belongs to the next pair or,
            // at i = 9, lies past the end of the queue. The join between two pairs is checked
            // separately below.
            if (i % 5 != 4) { EXPECT_TRUE(Near(q.vB, m->GetDrawQuery3DAt(i + 1).vA)); }   // pieces join
        }
        if (k.iLines == 5)
        {
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(0).vA, n.GetNodePositionAt(a)));
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(4).vB, n.GetNodePositionAt(b)));
            // Piece 2 begins after two fifths of the way, t = 0.4. Node a has height 0 and node b
            // height 1, so a straight rise gives 0.4 there.
            EXPECT_NEAR(m->GetDrawQuery3DAt(2).vA.y, 0.4f * n.GetNodePositionAt(b).y, 1e-5f);   // y at t 0.4
        }
        if (k.iLines == 10)
        {
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(5).vA, n.GetNodePositionAt(b)));
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(9).vB, n.GetNodePositionAt(c)));
        }
    }
    m->DiscardAllDrawQueries();
}

// Terrain: corners of the selected chunks; roads in unit pieces (a half rounds down), three lines a
// piece offset by the width; false without a terrain or without a selected road layer.
TEST_F(RendererEditionToolsTest, TerrainChunksAndRoads)
{
    EXPECT_FALSE(A::Terrain(*m, s));                                // no terrain
    ASSERT_TRUE(s->CreateTerrain());
    Terrain *t = s->GetTerrain();
    uint32_t iChunk = 0, iLayer = 0, iRoad = 0;
    ASSERT_TRUE(t->AddChunk(iChunk));
    E().SetTerrainChunkSelected(iChunk, true, false);
    m->DiscardAllDrawQueries();
    // The result speaks for the roads: it is false here although the selected chunk's corners have
    // already been queued.
    EXPECT_FALSE(A::Terrain(*m, s));                                // no road layer selected
    ASSERT_EQ(m->GetDrawQuery3DCount(), 1u);
    const Query &q = m->GetDrawQuery3DAt(0);
    EXPECT_EQ(q.iType, uint32_t(RendererEditionManager::kQueryAABoxCorners));
    EXPECT_TRUE(Near(q.vA, t->GetChunkBoundingBoxAt(iChunk).min) && Near(q.vB, t->GetChunkBoundingBoxAt(iChunk).max));
    EXPECT_EQ(q.oColor.GetR8G8B8A8(), 0x218851FFu);
    // Deselected so that the counts below consist of road lines alone.
    E().SetTerrainChunkSelected(iChunk, false, false);

    ASSERT_TRUE(t->AddRoadLayer(iLayer));
    ASSERT_TRUE(t->AddRoadLayerCurveAt(iLayer, iRoad));
    // The edges are expected at z = -2 and z = 2, so the width is applied in full to each side of
    // the centre line.
    t->SetRoadLayerInnerWidthAt(iLayer, 2.0f);
    E().SetTerrainRoadLayerSelected(iLayer, true);
    struct Case { float fLength; uint32_t iPieces; };
    // Lengths on both sides of a half: 2.4 and 2.5 give 2 pieces and 2.6 gives 3, while 0.4 rounds
    // to none, so a very short road queues nothing and still returns true.
    for (const Case &c : { Case{ 0.4f, 0 }, Case{ 2.4f, 2 }, Case{ 2.5f, 2 }, Case{ 2.6f, 3 } })
    {
        SCOPED_TRACE(c.fLength);
        Curve3 *pRoad = t->GetRoadLayerPositionCurveAt(iLayer, iRoad);
        ASSERT_NE(pRoad, nullptr);
        pRoad->RemoveAllPoints();
        ASSERT_TRUE(pRoad->AddPoint(Vector3(0.0f, 1.0f, 0.0f)));
        ASSERT_TRUE(pRoad->AddPoint(Vector3(c.fLength, 1.0f, 0.0f)));
        // The piece count hinges on the curve's measured length, so that length is checked first.
        // An error here would otherwise look like a rounding fault.
        ASSERT_NEAR(pRoad->GetLength(), c.fLength, c.fLength * 1e-5f);
        m->DiscardAllDrawQueries();
        EXPECT_TRUE(A::Terrain(*m, s));
        ASSERT_EQ(m->GetDrawQuery3DCount(), 3 * c.iPieces);
        if (c.iPieces == 2)
        {
            // The road is divided evenly, so the pieces are 1.2 or 1.25 long here and not exactly
            // one unit.
            const float h = c.fLength / 2.0f;
            // Order within a piece: the cross line at its start, the edge at -2, then the edge at
            // 2. The offset is along z because the road runs along x.
            const Vector3 aEnds[3][2] = { { { 0, 1, -2 }, { 0, 1, 2 } }, { { 0, 1, -2 }, { h, 1, -2 } }, { { 0, 1, 2 }, { h, 1, 2 } } };
            for (uint32_t i = 0; i < 3; ++i)
            {
                const Query &l = m->GetDrawQuery3DAt(i);
                EXPECT_TRUE(Near(l.vA, aEnds[i][0], 1e-3f) && Near(l.vB, aEnds[i][1], 1e-3f)) << i << " " << Str(l.vA) << " " << Str(l.vB);
                // The cross line has a grey colour at about half opacity, the two edges the opaque
                // line colour.
                EXPECT_EQ(l.oColor.GetR8G8B8A8(), i == 0 ? 0x8080807Fu : 0x808022FFu);
            }
            // Query 5 is the second edge of the second piece, so its far end must reach the end of
            // the road.
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(5).vB, Vector3(c.fLength, 1.0f, 2.0f), 1e-3f));
        }
    }
    m->DiscardAllDrawQueries();
}

// A road longer than 65,536 units is cut into 65,536 longer pieces, end to end, and queued quickly
TEST_F(RendererEditionToolsTest, RoadPiecesAreCapped)
{
    ASSERT_TRUE(s->CreateTerrain());
    Terrain *t = s->GetTerrain();
    uint32_t iLayer = 0, iRoad = 0;
    ASSERT_TRUE(t->AddRoadLayer(iLayer));
    ASSERT_TRUE(t->AddRoadLayerCurveAt(iLayer, iRoad));
    t->SetRoadLayerInnerWidthAt(iLayer, 2.0f);
    E().SetTerrainRoadLayerSelected(iLayer, true);
    Curve3 *pRoad = t->GetRoadLayerPositionCurveAt(iLayer, iRoad);
    ASSERT_NE(pRoad, nullptr);
    // Longer than the cap, so a piece measures 70000 / 65536, about 1.07 units, and not 1.
    const float fLength = 70000.0f;
    ASSERT_TRUE(pRoad->AddPoint(Vector3(0.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(pRoad->AddPoint(Vector3(fLength, 1.0f, 0.0f)));
    m->DiscardAllDrawQueries();
    const std::clock_t t0 = std::clock();                           // processor time: a busy machine does not count
    EXPECT_TRUE(A::Terrain(*m, s));
    const double fSeconds = double(std::clock() - t0) / CLOCKS_PER_SEC;
    EXPECT_LT(fSeconds, 5.0);                                       // the queue grows once: growing by 1,024 takes ~30 s here
    const uint32_t n = RendererEditionManager::kMaxRoadPieces;
    ASSERT_EQ(m->GetDrawQuery3DCount(), 3 * n);
    const float fPiece = fLength / float(n);
    // Samples the first two pieces, the middle one and the last one instead of checking all of
    // them.
    for (uint32_t k : { 0u, 1u, n / 2, n - 1 })
    {
        SCOPED_TRACE(k);
        const float a = fLength * float(k) / float(n), b = fLength * float(k + 1) / float(n);
        const Query &qCross = m->GetDrawQuery3DAt(3 * k), &qLeft = m->GetDrawQuery3DAt(3 * k + 1);
        // The tolerance is wider than elsewhere because neighbouring floats near 70,000 are
        // already about 0.008 apart.
        EXPECT_TRUE(Near(qCross.vA, Vector3(a, 1.0f, -2.0f), 0.02f) && Near(qCross.vB, Vector3(a, 1.0f, 2.0f), 0.02f)) << Str(qCross.vA);
        EXPECT_TRUE(Near(qLeft.vA, Vector3(a, 1.0f, -2.0f), 0.02f) && Near(qLeft.vB, Vector3(b, 1.0f, -2.0f), 0.02f)) << Str(qLeft.vB);
        EXPECT_NEAR(qLeft.vB.x - qLeft.vA.x, fPiece, 0.02f);
    }
    // The very last query is the second edge of the last piece, so this shows that the capped
    // pieces still cover the whole road.
    EXPECT_TRUE(Near(m->GetDrawQuery3DAt(3 * n - 1).vB, Vector3(fLength, 1.0f, 2.0f), 0.02f));
    m->DiscardAllDrawQueries();
}

// ---------------------------------------------------------------------------------------------------
// Terrain layer weights under paint mode 4

// A chunk mesh as the terrain lays one out: (s + 1) x (s + 1) vertices, vertex (i, k) at index
// i (s + 1) + k with texture coordinate (k / s, i / s)
MeshFixtures::MeshPtr GridMesh( uint32_t iSegments )
{
    MeshFixtures::MeshPtr p = MeshFixtures::NewMesh();
    std::vector<MeshFixtures::P3> aPositions;
    // The row index i runs along x and k along z, and k varies fastest; the texture coordinates
    // below must be written in this same order.
    for (uint32_t i = 0; i <= iSegments; ++i)
        for (uint32_t k = 0; k <= iSegments; ++k) aPositions.push_back({ float(i), 0.0f, float(k) });
    MeshFixtures::Fill(*p->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, aPositions);
    GFXVertexBuffer *v = p->GetSubsetAt(0)->GetVB();
    // The vertices are written between Lock and Unlock. iSegments has to be at least 1, as it
    // divides the coordinates; with 2 segments, vertex 5 is i = 1, k = 2 and gets (1, 0.5).
    EXPECT_TRUE(v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    for (uint32_t i = 0; i <= iSegments; ++i)
        for (uint32_t k = 0; k <= iSegments; ++k)
            v->SetTexCoord(i * (iSegments + 1) + k, 0, float(k) / float(iSegments), float(i) / float(iSegments));
    v->Unlock();
    return p;
}

// The alphas of a weight buffer; every colour must be white
std::vector<uint32_t> Alphas( GFXVertexBuffer *b )
{
    std::vector<uint32_t> a;
    // A missing buffer or a failed lock gives an empty list, which then fails the caller's
    // comparison instead of crashing the test.
    if (b == nullptr || !b->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < b->GetVertexCount(); ++i)
    {
        const uint32_t c = b->GetColorRGBA(i).GetR8G8B8A8();
        // Setting the alpha byte hides it from the comparison, so this requires full red, green
        // and blue whatever the weight is.
        EXPECT_EQ(c | 0xFFu, 0xFFFFFFFFu) << i;
        a.push_back(c & 0xFFu);
    }
    b->Unlock();
    return a;
}

// The draws of the chunks: which object's matrix, which colour source
class WeightJournal : public DrawJournal
{
public:
    // Remembers the colour source bound last and notes it at each Draw, so aColorSources[i]
    // belongs to aDraws[i].
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        const std::string sName(pName);
        if (sName == "SetColorSource" && iCount > 0) pColorSource = pArgs[0].pValue;
        if (sName == "Draw") aColorSources.push_back(pColorSource);
        return DrawJournal::OnCall(pName, pArgs, iCount, iAnswer);
    }
    const void *pColorSource = nullptr;
    std::vector<const void *> aColorSources;
};

// Sets up two chunks and two material layers, all selected, under paint mode 4. The influences are
// chosen so that the four pairs differ: a gradient, full weight, a flat value and no coverage.
class RendererEditionLayerWeightsTest : public RendererEditionToolsTest
{
protected:
    void SetUp( ) override
    {
        RendererEditionToolsTest::SetUp();
        // As in the base, a failed set-up must stop here, before the scene is used to create the
        // terrain.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(s->CreateTerrain());
        t = s->GetTerrain();
        // Each Add call writes the new index through the reference, filling aChunks and aLayers
        // for the tests.
        for (uint32_t &c : aChunks) ASSERT_TRUE(t->AddChunk(c));
        for (uint32_t &l : aLayers) ASSERT_TRUE(t->AddMaterialLayer(l));
        // Layer 0: a 2 x 2 mask on chunk 0 (columns along the texture's u: 0 then 255) and an empty
        // mask (full weight) on chunk 1; layer 1 covers chunk 0 only, with a flat 128
        ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(aChunks[0], aLayers[0]));
        // This pair's mask is left without a size on purpose: it is the case of an influence that
        // exists but has an empty mask.
        ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(aChunks[1], aLayers[0]));
        ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(aChunks[0], aLayers[1]));
        TerrainMaskMap *p = t->GetMaterialLayerAffectedChunkMaskMap(aLayers[0], aChunks[0]);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->SetSize(2));
        // The first argument is the column, so both rows of column 1 become 255 and column 0 keeps
        // 0.
        p->SetValue(1, 0, 255);
        p->SetValue(1, 1, 255);
        p = t->GetMaterialLayerAffectedChunkMaskMap(aLayers[1], aChunks[0]);
        ASSERT_TRUE(p->SetSize(4));
        p->Clear(128);
        // Two segments a side give (2 + 1) x (2 + 1) = 9 vertices per chunk.
        SetMesh(0, 2);
        SetMesh(1, 2);
        for (uint32_t c : aChunks) E().SetTerrainChunkSelected(c, true, false);
        for (uint32_t l : aLayers) E().SetTerrainMaterialLayerSelected(l, true);
        E().SetPaintMode(SceneEditionManager::PaintMode(4));
    }
    void TearDown( ) override
    {
        // Runs before the base teardown, so queries queued for the chunks are gone while the scene
        // and manager still exist.
        m->DiscardAllDrawQueries();
        RendererEditionToolsTest::TearDown();
    }
    // Also called in the middle of a test to replace a chunk's mesh by one of another size.
    void SetMesh( uint32_t iChunk, uint32_t iSegments )
    {
        MeshFixtures::MeshPtr p = GridMesh(iSegments);
        ASSERT_TRUE(t->SetChunkMeshAt(aChunks[iChunk], p.get()));
    }
    // The alphas layer 0 gives chunk 0 with s segments: 0 where u is 0, 255 where u is 1
    static void ExpectGradient( const std::vector<uint32_t> &a, uint32_t iSegments )
    {
        ASSERT_EQ(a.size(), size_t((iSegments + 1) * (iSegments + 1)));
        for (uint32_t i = 0; i <= iSegments; ++i)
        {
            EXPECT_EQ(a[i * (iSegments + 1)], 0u) << i;
            EXPECT_EQ(a[i * (iSegments + 1) + iSegments], 255u) << i;
            // Between the edges the values need merely not decrease along a row, which leaves the
            // way the mask is filtered open. With one segment there is no vertex in between.
            for (uint32_t k = 1; k < iSegments; ++k) EXPECT_LE(a[i * (iSegments + 1) + k - 1], a[i * (iSegments + 1) + k]) << i << " " << k;
        }
    }
    Terrain *t = nullptr;
    uint32_t aChunks[2] = { };
    uint32_t aLayers[2] = { };
};

// One buffer per (layer, chunk) pair, layer by layer: white with the weight as alpha; a chunk the
// layer does not cover reads 0, an empty mask 255. Each chunk drawn with its buffer as colour source,
// in the geometry material at opacity 0xC0, after the device set-up.
TEST_F(RendererEditionLayerWeightsTest, WeightsAsVertexColoursPerLayerAndChunk)
{
    WeightJournal j;
    // The weights are drawn even though the step returns false.
    EXPECT_FALSE(A::Terrain(*m, s));                                // no road layer selected
    const std::vector<GFXVertexBuffer *> b = A::WeightBuffers(*m);
    // Two layers x two chunks, in the order (layer 0, chunk 0), (layer 0, chunk 1), (layer 1,
    // chunk 0), (layer 1, chunk 1).
    ASSERT_EQ(b.size(), 4u);
    ExpectGradient(Alphas(b[0]), 2);
    EXPECT_EQ(Alphas(b[1]), std::vector<uint32_t>(9, 255u));
    EXPECT_EQ(Alphas(b[2]), std::vector<uint32_t>(9, 128u));
    EXPECT_EQ(Alphas(b[3]), std::vector<uint32_t>(9, 0u));
    EXPECT_EQ(j.aColorSources, (std::vector<const void *>{ b[0], b[1], b[2], b[3] }));
    ASSERT_EQ(j.aDraws.size(), 4u);
    for (const DrawRecord &d : j.aDraws) EXPECT_EQ(d.pMaterial, r->GetGeometryMaterial());
    // Opacity is a float fraction; adding 0.5 before the cast rounds to the nearest byte, since
    // 192 / 255 need not come back as exactly 192.
    EXPECT_EQ(uint32_t(r->GetGeometryMaterial()->GetOpacity() * 255.0f + 0.5f), 0xC0u);
    // Masks off the alpha byte: the emissive red, green and blue must be zero.
    EXPECT_EQ(r->GetGeometryMaterial()->GetEmissive().GetR8G8B8A8() & 0xFFFFFF00u, 0u);
    const std::vector<std::string> aNames = j.Names();
    const auto iFirstDraw = std::find(aNames.begin(), aNames.end(), "Draw") - aNames.begin();
    for (const char *pSetup : { "SetColorBufferAcces", "RemoveAllSkinMatrices", "RemoveAllLights" })
        EXPECT_LT(std::find(aNames.begin(), aNames.end(), pSetup) - aNames.begin(), iFirstDraw) << pSetup;
    const std::vector<std::string> aTexts = j.Texts();
    // Depth is tested but not written, unlike in the tool pass, which asks for (1, 1).
    EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), "SetDepthBufferAcces(1, 0)"), aTexts.end());
}

// The buffers are kept while the meshes keep their vertex count, and made again when a chunk mesh is
// replaced by a larger (or smaller) one between two frames, so the fill never runs past a buffer
TEST_F(RendererEditionLayerWeightsTest, BufferMadeAgainWhenTheChunkMeshChangesSize)
{
    {
        // The first frame creates the buffers; its journal takes the device calls and is dropped.
        DrawJournal j;
        A::Terrain(*m, s);
    }
    const std::vector<GFXVertexBuffer *> b1 = A::WeightBuffers(*m);
    ASSERT_EQ(b1.size(), 4u);
    // If the old buffer were freed, the new one could be allocated at the same address, and the
    // pointer comparison below would fail for no reason. The extra reference is given back by the
    // Release further down.
    b1[0]->AddRef();                                            // kept alive to tell a new buffer from a reused one
    {
        DrawJournal j;
        A::Terrain(*m, s);
    }
    EXPECT_EQ(A::WeightBuffers(*m), b1);                            // same sizes: reused

    SetMesh(0, 6);                                                  // 49 vertices instead of 9
    WeightJournal j;
    A::Terrain(*m, s);
    const std::vector<GFXVertexBuffer *> b2 = A::WeightBuffers(*m);
    ASSERT_EQ(b2.size(), 4u);
    EXPECT_NE(b2[0], b1[0]);
    EXPECT_EQ(b2[0]->GetVertexCount(), 49u);
    EXPECT_EQ(b2[1], b1[1]);                                        // chunk 1 kept its mesh
    // Index 2 is layer 1 on chunk 0, so both buffers of the chunk whose mesh changed are remade,
    // not just the first.
    EXPECT_EQ(b2[2]->GetVertexCount(), 49u);
    ExpectGradient(Alphas(b2[0]), 6);
    EXPECT_EQ(Alphas(b2[2]), std::vector<uint32_t>(49, 128u));
    EXPECT_EQ(j.aColorSources, (std::vector<const void *>{ b2[0], b2[1], b2[2], b2[3] }));
    b1[0]->Release();

    SetMesh(0, 1);                                                  // smaller: 4 vertices
    {
        DrawJournal k;
        A::Terrain(*m, s);
    }
    // A buffer that would be large enough is replaced too: the size has to match the mesh exactly,
    // (1 + 1) x (1 + 1) = 4.
    EXPECT_EQ(A::WeightBuffers(*m)[0]->GetVertexCount(), 4u);
    ExpectGradient(Alphas(A::WeightBuffers(*m)[0]), 1);
}

// Nothing outside paint mode 4; chunks without a mesh and layers the terrain does not have are left
// out (their pairs take no buffer)
TEST_F(RendererEditionLayerWeightsTest, OnlyUnderPaintMode4AndForChunksWithAMesh)
{
    // These modes run before any frame in mode 4, so an empty buffer list shows that none were
    // created, not that some were released.
    for (uint32_t iMode : { 0u, 1u, 3u })
    {
        SCOPED_TRACE(iMode);
        E().SetPaintMode(SceneEditionManager::PaintMode(iMode));
        WeightJournal j;
        A::Terrain(*m, s);
        // One entry is added per Draw, so an empty list means that nothing was drawn at all.
        EXPECT_TRUE(j.aColorSources.empty());
        EXPECT_TRUE(A::WeightBuffers(*m).empty());
        // The selected chunks still queue their corners in these modes, so the queue is emptied
        // between them.
        m->DiscardAllDrawQueries();
    }
    E().SetPaintMode(SceneEditionManager::PaintMode(4));
    // Takes the mesh from chunk 1 while the chunk stays in the terrain and selected.
    t->GetChunkObjectAt(aChunks[1])->GetShapeAttributes()->DestroyMeshInstance();
    E().SetTerrainMaterialLayerSelected(7, true);                  // no such layer
    WeightJournal j;
    A::Terrain(*m, s);
    const std::vector<GFXVertexBuffer *> b = A::WeightBuffers(*m);
    // Three selected layers x two chunks would make six pairs. Layer 7 accounts for two and chunk
    // 1 for two more, and the buffers left are packed at indices 0 and 1 with no gaps for the
    // skipped pairs.
    ASSERT_EQ(b.size(), 2u);                                        // (layer 0, chunk 0), (layer 1, chunk 0)
    ExpectGradient(Alphas(b[0]), 2);
    EXPECT_EQ(Alphas(b[1]), std::vector<uint32_t>(9, 128u));
    EXPECT_EQ(j.aColorSources, (std::vector<const void *>{ b[0], b[1] }));
}

} // namespace
