// Terrain chunk, road point, terrain layer and navigation node selection; face selection on a
// previewed shape, and its split into two new meshes.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include "support/MeshFixtures.h"
#include "support/NavigationGrid.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneEditionManager;
using Item = SceneEditionManager::SelectionItem;
using VB = GFXVertexBuffer;

namespace Corvane { namespace EngineCore {

// Reaches two members of the manager that tests have to set or see directly. The member
// pTemporaryPreviewObject can still hold the copy when the public getter already returns null.
struct SceneEditionManagerTestAccess
{
    // Returns a reference, so a test can choose the picked subset by assignment, without picking
    // in a view.
    static uint32_t &PickedMeshSubset( M &m )                       { return m.iPickedMeshSubset; }
    static Object  *TemporaryPreviewObject( M &m )                  { return m.pTemporaryPreviewObject; }
};

}} // namespace Corvane::EngineCore

using A = SceneEditionManagerTestAccess;

namespace {

// Lists the selected items of type t in selection order as "subkey1:subkey2". For faces (-1) that
// is subset:face, for road points (-2) road:point. The first key, an object ID or a road layer, is
// not printed.
std::string Items( const M &m, int32_t t )
{
    std::string s;
    for (uint32_t i = 0; i < m.GetSelectedItemCount(M::SelectionItemType(t)); ++i)
    {
        const Item o = m.GetSelectedItemAt(M::SelectionItemType(t), i);
        s += (s.empty() ? "" : " ") + std::to_string(o.iSubKey1) + ":" + std::to_string(o.iSubKey2);
    }
    return s;
}

// The x of each position of a locked-free buffer's first n vertices ("-" for none)
std::string Xs( VB *p, uint32_t n, GFXIndexBuffer *pIB = nullptr )
{
    if (p == nullptr) return "-";
    std::string s;
    const std::vector<uint32_t> aIdx = pIB ? MeshFixtures::Indices(pIB) : std::vector<uint32_t>();
    // With an index buffer the caller's n is replaced by the index count, and positions are read
    // in index order, so the string shows the triangles as drawn.
    if (pIB) n = uint32_t(aIdx.size());
    // Zero vertices return before the lock is tried. A failed lock gives the same empty string.
    if (n == 0 || !p->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone)) return s;
    for (uint32_t i = 0; i < n; ++i)
        s += (i ? " " : "") + std::to_string(int(p->GetPosition(pIB ? aIdx[i] : i)[0]));
    p->Unlock();
    return s;
}

// Vertex i of subset s: position (100 s + i, 1, 2), normal (0, 0, i), texture sets (i, s), (s, i)
GFXVertexBuffer *MakeVertices( VB::VertexFormat e, uint32_t s, uint32_t n )
{
    VB *p = nullptr;
    // When the creation fails, p goes back as Create left it.
    if (!VB::Create(e, VB::kUsageStatic, 0, n, &p)) return p;
    // An empty buffer cannot be locked, so it is returned as created.
    if (n != 0 && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // The checks let one function fill each format the tests use. Since x is 100 s + i, a
            // printed 109 tells at once that it is vertex 9 of subset 1.
            if (p->HasPositionInfos()) p->SetPosition(i, float(100 * s + i), 1.0f, 2.0f);
            if (p->HasNormalInfos()) p->SetNormal(i, 0.0f, 0.0f, float(i));
            if (p->HasTexCoordInfos(0)) p->SetTexCoord(i, 0, float(i), float(s));
            if (p->HasTexCoordInfos(1)) p->SetTexCoord(i, 1, float(s), float(i));
        }
        p->Unlock();
    }
    return p;
}

void AddSubset( GFXMesh &m, VB::VertexFormat e, uint32_t n, const std::vector<uint32_t> &aIdx = { } )
{
    GFXMeshSubset *s = m.CreateSubset();
    // The subset was just added, so the count minus one is its own index, and its x values start
    // at 100 times that.
    VB *v = MakeVertices(e, m.GetSubsetCount() - 1, n);
    s->SetVB(v);
    // The subset keeps its own reference, so the one from the creation is given back here; the
    // index buffer below is handled the same way.
    v->Release();
    if (aIdx.empty()) return;
    GFXIndexBuffer *b = MeshFixtures::MakeIB(2, aIdx);
    s->SetIB(b);
    b->Release();
}

// Tells whether a vertex buffer or first index buffer is still locked, to prove that toggling and
// splitting unlock what they lock on each path.
bool AnyLocked( const GFXMesh &m )
{
    for (uint32_t i = 0; i < m.GetSubsetCount(); ++i)
    {
        const GFXMeshSubset &s = *m.GetSubsetAt(i);
        if ((s.GetVB() && s.GetVB()->IsLocked()) || (s.GetIB(0) && s.GetIB(0)->IsLocked())) return true;
    }
    return false;
}

// Provides an authoring scene, its edition manager and a mesh whose five subsets each bring out
// one case of face selection. Tests that need a preview put the mesh on a shape and pass that to
// the manager.
class SceneEditionTerrainAndFaceSelectionTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    M *m = nullptr;
    MeshFixtures::MeshPtr pMesh;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        m = s->GetEditionManager();
        ASSERT_NE(m, nullptr);
        // 0: 12 vertices, no index buffer; 1: 12 vertices of another format, faces in reverse
        // order through an index buffer; 2: 15 vertices (more than the preview holds); 3: an
        // empty buffer behind an index buffer (its lock fails); 4: texture coordinates only
        pMesh = MeshFixtures::NewMesh();
        // Without an index buffer, face f is made of vertices 3 f to 3 f + 2, so this subset has
        // faces 0 to 3. The preview buffer takes its size and format after this subset.
        AddSubset(*pMesh, VB::kVertexFormatPNT, 12);
        // Face 0 is vertices 9, 10, 11 and face 3 is 0, 1, 2, so code that ignored the index
        // buffer would give visibly different positions.
        AddSubset(*pMesh, VB::kVertexFormatPNTT, 12, { 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2 });
        // Five faces, while the preview buffer with its 12 vertices has room for four.
        AddSubset(*pMesh, VB::kVertexFormatPNT, 15);
        AddSubset(*pMesh, VB::kVertexFormatPNT, 0, { 0, 1, 2 });
        AddSubset(*pMesh, VB::kVertexFormatT, 3);                   // 4: no positions
    }
    void TearDown( ) override
    {
        // The scene goes before the mesh because its shapes use it, and both go before the kernel
        // shuts down.
        s->Release();
        pMesh.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    Object *Shape( GFXMesh *p )
    {
        Object *o = s->CreateObject(Object::kTypeShape);
        if (p) o->GetShapeAttributes()->CreateMeshInstance(p);
        return o;
    }
    // Finds the vertex buffer that shows the selected faces, or null without a preview, mesh or
    // subset. It is looked up on each call because a change of shape can give the preview another
    // buffer.
    VB *Preview( ) const
    {
        Object *t = m->GetTemporaryPreviewObject();
        GFXMesh *p = t ? t->GetShapeAttributes()->GetMesh() : nullptr;
        return p && p->GetSubsetCount() ? p->GetSubsetAt(0)->GetVB() : nullptr;
    }
    // Goes by the usable count, not the vertex count: the buffer keeps its size while the usable
    // part follows the number of selected faces. Without a preview the result is "-".
    std::string PreviewXs( ) const { VB *p = Preview(); return Xs(p, p ? p->GetUsableVertexCount() : 0); }
    // Road layer 0 with roads of the given point counts; point p of road r at (10 r + p, 0, 0)
    Terrain &Roads( const std::vector<uint32_t> &aCounts )
    {
        // The calls below address road layer 0 directly, so the terrain has to start without road
        // layers, even when a test calls this once per row.
        EXPECT_TRUE(s->CreateTerrain());
        Terrain &t = *s->GetTerrain();
        uint32_t iLayer = 0;
        EXPECT_TRUE(t.AddRoadLayer(iLayer));
        for (uint32_t r = 0; r < aCounts.size(); ++r)
        {
            uint32_t c = 0;
            EXPECT_TRUE(t.AddRoadLayerCurveAt(0, c));
            // Point 1 of road 1 gets x = 11, so a point can still be recognised after deletions
            // have moved its index.
            for (uint32_t p = 0; p < aCounts[r]; ++p) t.AddRoadLayerCurvePointAt(0, c, Vector3(float(10 * r + p), 0.0f, 0.0f));
        }
        return t;
    }
    // Prints the x of the remaining points with " |" between roads, for example " 0 2 | 10 11".
    // Each x comes from the original place of a point, so the string shows which points survived
    // and not only how many.
    static std::string RoadsOf( Terrain &t )
    {
        std::string s;
        for (uint32_t r = 0; r < t.GetRoadLayerCurveCountAt(0); ++r)
        {
            s += r ? " |" : "";
            const Curve3 &c = *t.GetRoadLayerPositionCurveAt(0, r);
            for (uint32_t p = 0; p < c.GetPointCount(); ++p) s += " " + std::to_string(int(c.GetPointAt(p).x));
        }
        return s;
    }
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Terrain, layers and nodes

TEST_F(SceneEditionTerrainAndFaceSelectionTest, RoadPointCodesEncodeWithoutMaskingAndDecodeByBits)
{
    // A code holds the layer in the top 12 bits, the road in the next 12 and the point in the low
    // 8: 2 << 20, 5 << 8 and 7 give 0x200507. The last three members are what decoding returns,
    // which differs from the input once a part is too large for its bits. Point 256 is 1 << 8,
    // hence road 1, point 0.
    struct Case { uint32_t l, r, p, iCode, dl, dr, dp; };
    const Case aCases[] =
    {
        { 2, 5, 7, 0x200507u, 2, 5, 7 },
        { 0, 0, 0, 0u, 0, 0, 0 },
        { 4095, 4095, 255, 0xFFFFFFFFu, 4095, 4095, 255 },
        { 0, 0, 256, 0x100u, 0, 1, 0 },                              // the point runs into the road
        { 0, 4096, 0, 0x100000u, 1, 0, 0 },                          // the road into the layer
        { 4096, 1, 2, 0x102u, 0, 1, 2 },                             // the layer past 32 bits
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.l) + "," + std::to_string(c.r) + "," + std::to_string(c.p));
        EXPECT_EQ(M::EncodeTerrainRoadPoint(c.l, c.r, c.p), c.iCode);
        // No row expects a 9, so an output that the decoder leaves unwritten fails.
        uint32_t l = 9, r = 9, p = 9;
        M::DecodeTerrainRoadPoint(c.iCode, l, r, p);
        EXPECT_EQ(l, c.dl);
        EXPECT_EQ(r, c.dr);
        EXPECT_EQ(p, c.dp);
    }
    // Keeps the encoder usable in constant expressions.
    static_assert(M::EncodeTerrainRoadPoint(2, 5, 7) == 0x200507u);
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, RoadPointGettersAtAndPastTheCount)
{
    // With nothing listed, the code getters return kNone, while the position getters return the
    // zero vector, which is also a possible position.
    EXPECT_EQ(m->GetLastSelectedTerrainRoadPoint(), M::kNone);
    EXPECT_EQ(m->GetSelectedTerrainRoadPointAt(0), M::kNone);
    EXPECT_EQ(m->GetLastSelectedTerrainRoadPointPosition().x, 0.0f);

    Roads({ 4, 2 });
    // Road 7 does not exist. Selecting its code still works, as the list does not check codes
    // against the terrain.
    const uint32_t a = M::EncodeTerrainRoadPoint(0, 1, 1), b = M::EncodeTerrainRoadPoint(0, 0, 2), gone = M::EncodeTerrainRoadPoint(0, 7, 0);
    m->SetTerrainRoadPointSelected(a, true);
    m->ToggleTerrainRoadPointSelection(b);
    m->SetTerrainRoadPointSelected(gone, true);
    m->SetTerrainRoadPointSelected(a, true);                        // listed once
    // Selecting a again neither adds a second entry nor moves the first one to the end.
    EXPECT_EQ(Items(*m, -2), "1:1 0:2 7:0");
    EXPECT_TRUE(m->IsItemSelected(Item(-2, 0, 0, 2)));
    EXPECT_EQ(m->GetSelectedTerrainRoadPointCount(), 3u);
    EXPECT_EQ(m->GetSelectedTerrainRoadPointAt(0), a);
    EXPECT_EQ(m->GetSelectedTerrainRoadPointAt(1), b);
    // 3 is the count, so this is the first index past the list.
    EXPECT_EQ(m->GetSelectedTerrainRoadPointAt(3), M::kNone);
    EXPECT_EQ(m->GetLastSelectedTerrainRoadPoint(), gone);
    // Point 1 of road 1 lies at x = 10 + 1.
    EXPECT_EQ(m->GetSelectedTerrainRoadPointPositionAt(0).x, 11.0f);
    EXPECT_EQ(m->GetSelectedTerrainRoadPointPositionAt(1).x, 2.0f);
    EXPECT_EQ(m->GetSelectedTerrainRoadPointPositionAt(3).x, 0.0f);
    EXPECT_EQ(m->GetLastSelectedTerrainRoadPointPosition().x, 0.0f);   // names no point
    m->ToggleTerrainRoadPointSelection(gone);
    // With the stale code gone, b is the last entry again, point 2 of road 0.
    EXPECT_EQ(m->GetLastSelectedTerrainRoadPointPosition().x, 2.0f);
    m->ClearTerrainRoadPointSelection();
    EXPECT_EQ(m->GetSelectedTerrainRoadPointCount(), 0u);
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, DeletingSelectedRoadPoints)
{
    // The rows select points in mixed order because each deletion moves later points down. In the
    // first row, removing point 1 turns point 3 into point 2, so deleting by the old indices in
    // list order would miss it.
    struct Case { const char *sName; std::vector<uint32_t> aRoads; std::vector<uint32_t> aSelected; const char *sAfter; };
    auto C = M::EncodeTerrainRoadPoint;
    const Case aCases[] =
    {
        { "points 1 and 3 of four", { 4, 2 }, { C(0, 0, 1), C(0, 0, 3) }, " 0 2 | 10 11" },
        { "every point: the road goes, later roads move down", { 3, 2, 1 }, { C(0, 0, 0), C(0, 0, 2), C(0, 0, 1), C(0, 1, 1) }, " 10 | 20" },
        { "two whole roads, the lower selected first", { 1, 2, 1 }, { C(0, 0, 0), C(0, 1, 1), C(0, 1, 0) }, " 20" },
        { "stale layer, road and point skipped", { 2 }, { C(1, 0, 0), C(0, 3, 0), C(0, 0, 5), C(0, 0, 1) }, " 0" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sName);
        // Each row works on roads of its own, so what one row deletes does not reach the next.
        Terrain &t = Roads(c.aRoads);
        for (uint32_t i : c.aSelected) m->SetTerrainRoadPointSelected(i, true);
        m->DeleteSelectedTerrainRoadPoints();
        EXPECT_EQ(RoadsOf(t), c.sAfter);
        // The list empties also when some of its codes named nothing in the terrain.
        EXPECT_EQ(m->GetSelectedTerrainRoadPointCount(), 0u);
    }
    s->DestroyTerrain();
    m->SetTerrainRoadPointSelected(C(0, 0, 0), true);
    m->DeleteSelectedTerrainRoadPoints();                           // no terrain: the list still empties
    EXPECT_EQ(m->GetSelectedTerrainRoadPointCount(), 0u);
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, IndexListsHoldEachIndexOnceInSelectionOrder)
{
    // Member pointers to the four functions of a list, so the same sequence runs over the four
    // kinds of index lists.
    struct List
    {
        const char *sName;
        void (M::*set)( uint32_t, bool );
        uint32_t (M::*count)( ) const;
        uint32_t (M::*at)( uint32_t ) const;
        void (M::*clear)( );
    };
    const List aLists[] =
    {
        { "modifiers", &M::SetTerrainModifierSelected, &M::GetSelectedTerrainModifierCount, &M::GetSelectedTerrainModifierAt, &M::ClearTerrainModifierSelection },
        { "vegetation", &M::SetTerrainVegetationLayerSelected, &M::GetSelectedTerrainVegetationLayerCount, &M::GetSelectedTerrainVegetationLayerAt, &M::ClearTerrainVegetationLayerSelection },
        { "materials", &M::SetTerrainMaterialLayerSelected, &M::GetSelectedTerrainMaterialLayerCount, &M::GetSelectedTerrainMaterialLayerAt, &M::ClearTerrainMaterialLayerSelection },
        { "roads", &M::SetTerrainRoadLayerSelected, &M::GetSelectedTerrainRoadLayerCount, &M::GetSelectedTerrainRoadLayerAt, &M::ClearTerrainRoadLayerSelection },
    };
    for (const List &l : aLists)
    {
        SCOPED_TRACE(l.sName);
        // Prints the list, then after the slash what the getter returns at the count itself. That
        // is 0, which is also a possible index, so callers have to compare with the count first.
        auto Str = [&]
        {
            std::string r;
            for (uint32_t i = 0; i < (m->*l.count)(); ++i) r += std::to_string((m->*l.at)(i)) + " ";
            return r + "/" + std::to_string((m->*l.at)((m->*l.count)()));
        };
        (m->*l.set)(5, true);
        (m->*l.set)(2, true);
        (m->*l.set)(5, true);
        (m->*l.set)(9, false);                                      // unlisted: nothing
        (m->*l.set)(8, true);
        // The second 5 leaves the first in its place, and deselecting the unlisted 9 has no
        // effect.
        EXPECT_EQ(Str(), "5 2 8 /0");
        (m->*l.set)(5, false);
        (m->*l.set)(5, false);
        // The entries behind the removed 5 move up in order, and removing it again does nothing.
        EXPECT_EQ(Str(), "2 8 /0");
        (m->*l.clear)();
        EXPECT_EQ(Str(), "/0");
    }
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, ChunksAndNodesThroughTheGenericLists)
{
    EXPECT_FALSE(m->IsPointInASelectedTerrainChunk(Vector3(1.0f, 1.0f, 1.0f)));     // no terrain
    m->SetTerrainChunkSelected(1, true, false);
    m->ToggleTerrainChunkSelection(3);
    m->ToggleTerrainChunkSelection(1);
    m->SetTerrainChunkSelected(2, true, true);
    // The list goes from 1 to 1 3, loses 1 by the second toggle and ends as 3 2.
    EXPECT_EQ(m->GetSelectedTerrainChunkCount(), 2u);
    EXPECT_EQ(m->GetSelectedTerrainChunkAt(0), 3u);
    EXPECT_EQ(m->GetSelectedTerrainChunkAt(1), 2u);
    EXPECT_EQ(m->GetSelectedTerrainChunkAt(2), 0u);
    EXPECT_TRUE(m->IsTerrainChunkSelected(2));
    EXPECT_FALSE(m->IsTerrainChunkSelected(1));

    // A 2 x 2 grid of 10-unit chunks: chunk 3 holds (15, 4, 15), chunk 0 (5, 4, 5)
    ASSERT_TRUE(s->CreateTerrain());
    ASSERT_TRUE(AddTestGrid(*s->GetTerrain(), 2, 2, 10.0f));
    // The chunks were selected before the terrain existed. The list holds plain indices that are
    // matched with the terrain only when a point is tested.
    EXPECT_TRUE(m->IsPointInASelectedTerrainChunk(Vector3(15.0f, 4.0f, 15.0f)));
    // Chunk 0 exists and holds the point but is not selected.
    EXPECT_FALSE(m->IsPointInASelectedTerrainChunk(Vector3(5.0f, 4.0f, 5.0f)));
    EXPECT_FALSE(m->IsPointInASelectedTerrainChunk(Vector3(15.0f, 4.0f, 25.0f)));    // outside the terrain
    m->ClearTerrainChunkSelection();
    EXPECT_EQ(m->GetSelectedTerrainChunkCount(), 0u);

    SceneNavigationManager &nav = *s->GetNavigationManager();
    NavigationGrid::Build(nav, 1, 3);
    for (uint32_t i : { 2u, 0u })
    {
        // The selection is kept twice, as an item in the manager and as a flag on the node, and
        // the test sets both.
        m->SelectItem(Item(-5, i, 0, 0), true);
        nav.SetNodeSelectedAt(i, true);
    }
    EXPECT_EQ(m->GetSelectedNavigationNodeCount(), 2u);
    EXPECT_EQ(m->GetSelectedNavigationNodeAt(0), 2u);
    EXPECT_EQ(m->GetSelectedNavigationNodeAt(1), 0u);
    // Past the end the result is 0 again, here the same as the real entry before it.
    EXPECT_EQ(m->GetSelectedNavigationNodeAt(2), 0u);
    m->ClearNavigationNodeSelection();
    EXPECT_EQ(m->GetSelectedNavigationNodeCount(), 0u);
    // Clearing has to reset the flags in the navigation manager as well as empty the list.
    EXPECT_FALSE(nav.IsNodeSelectedAt(0) || nav.IsNodeSelectedAt(2));
}

// ------------------------------------------------------------------------------------------------
// Faces

// Each row starts a fresh preview of the shape, picks a subset and toggles faces (subset, face)
TEST_F(SceneEditionTerrainAndFaceSelectionTest, FaceToggling)
{
    Object *pShape = Shape(pMesh.get());
    // sPreview is the expected x of each vertex in the preview buffer, and sFaces the selected
    // items. Both follow the order of selection, and the two have to stay in step: taking a face
    // out moves the later ones down by three vertices. In subset 1, face 0 goes through indices 9,
    // 10, 11 and shows as 109 110 111. A face refused by a full buffer must not be listed either.
    struct Case { const char *sName; uint32_t iPicked; std::vector<std::pair<uint32_t, uint32_t>> aToggles; const char *sPreview, *sFaces; };
    const Case aCases[] =
    {
        { "two faces", 0, { { 0, 1 }, { 0, 3 } }, "3 4 5 9 10 11", "0:1 0:3" },
        { "the first off again: the later ones move down", 0, { { 0, 1 }, { 0, 3 }, { 0, 1 } }, "9 10 11", "0:3" },
        { "twice the same face", 0, { { 0, 2 }, { 0, 2 } }, "", "" },
        { "past the faces", 0, { { 0, 4 }, { 0, 99 } }, "", "" },
        { "a subset other than the picked one", 0, { { 1, 0 }, { 2, 0 } }, "", "" },
        { "through the index buffer", 1, { { 1, 0 }, { 1, 2 } }, "109 110 111 103 104 105", "1:0 1:2" },
        { "through the index buffer, off again", 1, { { 1, 0 }, { 1, 2 }, { 1, 0 } }, "103 104 105", "1:2" },
        { "a full preview buffer takes no more", 2, { { 2, 0 }, { 2, 1 }, { 2, 4 }, { 2, 2 }, { 2, 3 } }, "200 201 202 203 204 205 212 213 214 206 207 208", "2:0 2:1 2:4 2:2" },
        { "full, one off, then the refused one fits", 2, { { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 2, 4 }, { 2, 1 }, { 2, 4 } }, "200 201 202 206 207 208 209 210 211 212 213 214", "2:0 2:2 2:3 2:4" },
        { "a lock that fails changes nothing", 3, { { 3, 0 } }, "", "" },
        { "a buffer without positions", 4, { { 4, 0 }, { 4, 0 } }, "", "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sName);
        m->SetTemporaryPreviewObject(pShape);
        // Only faces of the picked subset can be toggled, so this decides which of the pairs below
        // take effect.
        A::PickedMeshSubset(*m) = c.iPicked;
        for (const auto &t : c.aToggles) m->ToggleObjectFaceSelection(t.first, t.second);
        EXPECT_EQ(PreviewXs(), c.sPreview);
        EXPECT_EQ(Items(*m, -1), c.sFaces);
        // Holds also for the rows where the toggle gives up, such as the one whose vertex buffer
        // cannot be locked.
        EXPECT_FALSE(AnyLocked(*pMesh));
        EXPECT_FALSE(Preview()->IsLocked());
        // Toggling changes the usable count, never the size, even for the subset with 15 vertices.
        EXPECT_EQ(Preview()->GetVertexCount(), 12u);
        // Ending the preview drops its faces, so the next row starts with none although it uses
        // the same shape.
        m->SetTemporaryPreviewObject(nullptr);
    }

    // Components are copied through each buffer's offsets: normal and first texture set from the
    // other format, the second set dropped
    m->SetTemporaryPreviewObject(pShape);
    A::PickedMeshSubset(*m) = 1;
    m->ToggleObjectFaceSelection(1, 1);                             // vertices 6, 7, 8
    VB &p = *Preview();
    // The format follows subset 0 and not the picked subset, which has a second texture set.
    ASSERT_EQ(p.GetVertexFormat(), VB::kVertexFormatPNT);
    ASSERT_TRUE(p.Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    // Preview vertex 2 is source vertex 8 of subset 1, whose normal is (0, 0, 8) and whose first
    // texture set is (8, 1).
    EXPECT_EQ(p.GetNormal(2)[2], 8.0f);
    EXPECT_EQ(p.GetTexCoord(2, 0)[0], 8.0f);
    EXPECT_EQ(p.GetTexCoord(2, 0)[1], 1.0f);
    p.Unlock();
    // A face item reads its position through the previewed shape
    EXPECT_NEAR(m->GetSelectedItemPosition(Item(-1, pShape->GetID(), 1, 1)).x, 107.0f, 1e-4f);
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, PreviewStartsChangesAndEnds)
{
    EXPECT_EQ(m->GetTemporaryPreviewObject(), nullptr);
    // Differs from pMesh in format and vertex count, so a preview buffer left over from the other
    // shape would show.
    MeshFixtures::MeshPtr pSmall = MeshFixtures::NewMesh();
    AddSubset(*pSmall, VB::kVertexFormatPT, 6);
    Object *a = Shape(pMesh.get()), *b = Shape(pSmall.get()), *c = s->CreateObject(Object::kTypeCamera);

    m->SetTemporaryPreviewObject(a);                                // created and set up at once
    Object *t = m->GetTemporaryPreviewObject();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m->GetPreviewObject(), a);
    // The copy has a mesh of its own, so writing selected faces does not touch the shape's mesh.
    EXPECT_NE(t->GetShapeAttributes()->GetMesh(), pMesh.get());
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->GetVertexCount(), 12u);
    // The buffer is allocated at full size but shows nothing until a face is toggled on.
    EXPECT_EQ(Preview()->GetUsableVertexCount(), 0u);
    EXPECT_EQ(Preview()->GetUsage(), VB::kUsageDynamic);
    A::PickedMeshSubset(*m) = 0;
    m->ToggleObjectFaceSelection(0, 0);                             // the first toggle finds its buffer
    EXPECT_EQ(PreviewXs(), "0 1 2");

    for (Object *p : { c, a })                                      // a non-shape, the same shape: nothing
    {
        m->SetTemporaryPreviewObject(p);
        EXPECT_EQ(m->GetPreviewObject(), a);
        EXPECT_EQ(Items(*m, -1), "0:0");
        EXPECT_EQ(PreviewXs(), "0 1 2");
    }
    m->SetTemporaryPreviewObject(b);                                // another shape: faces emptied, same copy
    EXPECT_EQ(m->GetPreviewObject(), b);
    // The copy object is reused for the new shape, while its buffer takes the size and format of
    // the new mesh.
    EXPECT_EQ(m->GetTemporaryPreviewObject(), t);
    EXPECT_EQ(Items(*m, -1), "");
    EXPECT_EQ(Preview()->GetVertexCount(), 6u);
    EXPECT_EQ(Preview()->GetVertexFormat(), VB::kVertexFormatPT);
    EXPECT_EQ(Preview()->GetUsableVertexCount(), 0u);

    m->ToggleObjectFaceSelection(0, 1);
    m->SetTemporaryPreviewObject(nullptr);                          // ends: the copy stays until Clear
    EXPECT_EQ(m->GetPreviewObject(), nullptr);
    EXPECT_EQ(m->GetTemporaryPreviewObject(), nullptr);
    // Only the public getter reports that the preview has ended; the manager goes on holding the
    // object for the next preview.
    EXPECT_EQ(A::TemporaryPreviewObject(*m), t);
    EXPECT_EQ(Items(*m, -1), "");
    m->ToggleObjectFaceSelection(0, 1);                             // no preview: nothing
    EXPECT_EQ(Items(*m, -1), "");
    // Clear also lets go of the kept copy.
    m->Clear();
    EXPECT_EQ(A::TemporaryPreviewObject(*m), nullptr);
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, MeshFaceFilterPreviewsTheFirstSelectedShape)
{
    MeshFixtures::MeshPtr pSmall = MeshFixtures::NewMesh();
    AddSubset(*pSmall, VB::kVertexFormatPNT, 6);
    Object *a = Shape(pMesh.get()), *b = Shape(pSmall.get());
    // Selected in the opposite order of creation, so the preview has to go by the order of
    // selection to find b.
    m->SelectObject(b, true);
    m->SelectObject(a, true);
    m->SetSelectionFilter(M::kFilterMeshFaces);
    EXPECT_EQ(m->GetPreviewObject(), b);
    EXPECT_EQ(m->GetSelectedObjectCount(), 2u);                     // kept on entering
    A::PickedMeshSubset(*m) = 0;
    m->ToggleObjectFaceSelection(0, 1);
    EXPECT_EQ(Items(*m, -1), "0:1");
    m->SetSelectionFilter(M::kFilterShapes);
    EXPECT_EQ(Items(*m, -1), "");
    EXPECT_EQ(m->GetPreviewObject(), nullptr);
    // Leaving the face filter empties the object selection too, whereas entering it kept both
    // objects.
    EXPECT_EQ(m->GetSelectedObjectCount(), 0u);

    m->SetSelectionFilter(M::kFilterMeshFaces);                     // nothing selected: no preview
    EXPECT_EQ(m->GetPreviewObject(), nullptr);
    m->SelectObject(a, true);
    m->SetSelectionFilter(M::kFilterObjects);
    // Selected again because the change of filter has just emptied the object selection.
    m->SelectObject(a, true);
    m->SetSelectionFilter(M::kFilterMeshFaces);                     // the same copy previews a now
    EXPECT_EQ(m->GetPreviewObject(), a);
    // The buffer for b had 6 vertices, so it was replaced when the preview moved to a.
    EXPECT_EQ(Preview()->GetVertexCount(), 12u);
}

// Faces 1 and 3 of a 12-vertex subset selected (with a stale face past the triangles and a face of
// another subset): the rest holds faces 0 and 2, the selection faces 1 and 3
TEST_F(SceneEditionTerrainAndFaceSelectionTest, ExplodeSplitsThePickedSubset)
{
    ResourceFactory &f = *Resource::GetFactory();
    // sRest and sSelection are the x values of the two new meshes in index order. In the second
    // row, face 1 goes through indices 6, 7, 8 and face 3 through 0, 1, 2, which gives 106 107 108
    // 100 101 102 for the selection.
    struct Case { const char *sName; uint32_t iSubset; std::vector<uint32_t> aFaces; const char *sRest, *sSelection; };
    const Case aCases[] =
    {
        { "no index buffer", 0, { 1, 3 }, "0 1 2 6 7 8", "3 4 5 9 10 11" },
        { "faces through the index buffer", 1, { 1, 3 }, "109 110 111 103 104 105", "106 107 108 100 101 102" },
        { "every face: an empty rest", 0, { 0, 1, 2, 3 }, "", "0 1 2 3 4 5 6 7 8 9 10 11" },
    };
    uint32_t iRun = 0;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sName);
        // Each row builds its own source, because the split leaves the picked subset changed:
        // subset 0 starts without an index buffer and has one afterwards.
        MeshFixtures::MeshPtr pSource = MeshFixtures::NewMesh();
        AddSubset(*pSource, VB::kVertexFormatPNT, 12);
        AddSubset(*pSource, VB::kVertexFormatPNTT, 12, { 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2 });
        Object *o = Shape(pSource.get());
        m->SetTemporaryPreviewObject(o);
        A::PickedMeshSubset(*m) = c.iSubset;
        // Items are selected directly instead of toggled, which allows entries that a toggle would
        // refuse. The preview buffer is not filled, so the split has to work from the list.
        for (uint32_t i : c.aFaces) m->SelectItem(Item(-1, o->GetID(), c.iSubset, i), true);
        // The subset has 12 / 3 = 4 faces, so face 7 is stale. This item and the next two must not
        // change the result.
        m->SelectItem(Item(-1, o->GetID(), c.iSubset, 7), true);    // past V / 3
        // 1 - c.iSubset is the other of the two subsets.
        m->SelectItem(Item(-1, o->GetID(), 1 - c.iSubset, 0), true);
        m->SelectItem(Item(-1, o->GetID() + 1, c.iSubset, 0), true); // another object

        // Both names use the same number, as the increment comes in the second one. New names for
        // each row keep the lookup by name below from finding a mesh of an earlier row.
        const String sRest(("Rest" + std::to_string(iRun)).c_str()), sSel(("Sel" + std::to_string(iRun++)).c_str());
        GFXMesh *pRest = nullptr, *pSel = nullptr;
        ASSERT_TRUE(m->ExplodeMeshFromSelection(&pRest, &pSel, sRest, sSel));
        ASSERT_TRUE(pRest && pSel);
        // A mesh without faces still gets its one subset, as the row with an empty rest shows.
        EXPECT_EQ(pRest->GetSubsetCount(), 1u);
        EXPECT_EQ(pSel->GetSubsetCount(), 1u);
        // Also for the row that picks the PNTT subset: the selection takes the format of subset 0,
        // like the preview buffer.
        EXPECT_EQ(pSel->GetSubsetAt(0)->GetVB()->GetVertexFormat(), VB::kVertexFormatPNT);
        // The vertex count matters only if the rest has no index buffer; otherwise Xs goes by the
        // indices.
        EXPECT_EQ(Xs(pRest->GetSubsetAt(0)->GetVB(), pRest->GetSubsetAt(0)->GetVB()->GetVertexCount(), pRest->GetSubsetAt(0)->GetIB(0)), c.sRest);
        EXPECT_EQ(Xs(pSel->GetSubsetAt(0)->GetVB(), 0, pSel->GetSubsetAt(0)->GetIB(0)), c.sSelection);
        for (const String *n : { &sRest, &sSel })                   // found by name
        {
            Resource *r = f.GetResource(Resource::kTypeMesh, *n);
            EXPECT_EQ(r, n == &sRest ? static_cast<Resource *>(pRest) : pSel);
            // The lookup hands out a reference of its own, which has to be given back.
            if (r) r->Release();
        }
        EXPECT_FALSE(AnyLocked(*pSource));
        EXPECT_NE(pSource->GetSubsetAt(c.iSubset)->GetIB(0), nullptr);   // optimised again
        // The two meshes belong to the caller, who releases them.
        pRest->Release();
        pSel->Release();
        m->SetTemporaryPreviewObject(nullptr);
        // Removes the shape along with the row, before the next one creates its own.
        s->RemoveObject(o, true);
    }
}

TEST_F(SceneEditionTerrainAndFaceSelectionTest, ExplodeRefusals)
{
    Object *o = Shape(pMesh.get());
    GFXMesh *pRest = nullptr, *pSel = nullptr;
    const String a("A"), b("B");
    A::PickedMeshSubset(*m) = 0;
    m->SetTemporaryPreviewObject(o);
    EXPECT_FALSE(m->ExplodeMeshFromSelection(&pRest, &pSel, a, b));    // no face
    // From here on one valid face is selected, so each refusal below comes from the one thing that
    // the call gets wrong.
    m->SelectItem(Item(-1, o->GetID(), 0, 1), true);
    EXPECT_FALSE(m->ExplodeMeshFromSelection(nullptr, &pSel, a, b));
    EXPECT_FALSE(m->ExplodeMeshFromSelection(&pRest, nullptr, a, b));
    // The mesh has subsets 0 to 4.
    A::PickedMeshSubset(*m) = 9;
    EXPECT_FALSE(m->ExplodeMeshFromSelection(&pRest, &pSel, a, b));    // no such subset
    A::PickedMeshSubset(*m) = 0;
    m->SetTemporaryPreviewObject(nullptr);
    // Ending the preview emptied the faces, so one is selected again. Otherwise the call would be
    // refused for lack of a face and not for lack of a preview.
    m->SelectItem(Item(-1, o->GetID(), 0, 1), true);
    EXPECT_FALSE(m->ExplodeMeshFromSelection(&pRest, &pSel, a, b));    // no preview
    // A refused call leaves both outputs as they were.
    EXPECT_TRUE(pRest == nullptr && pSel == nullptr);
    // A refusal also must not leave a mesh behind under the requested name.
    EXPECT_FALSE(Resource::GetFactory()->IsResourceLoaded(Resource::kTypeMesh, a));
}
