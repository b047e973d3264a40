/*
 * Tests the two kinds of buffer a mesh instance builds at run time: interleaved vertex buffers,
 * which merge the instance's colours and lightmap coordinates with a subset's vertices, and
 * dynamic index buffers, refilled by culling against a frustum. The fixture puts its own device
 * into the Kernel singleton, so a test can set the caps that decide the merged format; this has to
 * happen before the first request, because a merged buffer is built once and then reused. Results
 * are read back through read locks or compared as pointers. Buffers from the colour and lightmap
 * helpers stay alive until TearDown.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using MI = GFXMeshInstance;
using VB = GFXVertexBuffer;
using IB = GFXIndexBuffer;

namespace {

// The warning callback takes no context argument, so messages land in a file-level list that SetUp
// empties before each test.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Gives an axis-aligned cube from lo to hi on all three axes, as six planes facing inwards. With
// lo -1000 and hi 1000, a point at x = 0 lies 1000 inside both x planes, while x = 1500 gives -500
// on the upper one and is outside.
Frustum BoxFrustum( float lo, float hi )
{
    Frustum f;
    for (uint8_t a = 0; a < 3; ++a)
    {
        // Indexing from the address of x needs x, y and z to lie next to each other as floats.
        Vector3 n(0.0f);
        (&n.x)[a] = 1.0f;
        f.SetPlane(uint8_t(2 * a), Plane(n, -lo));
        f.SetPlane(uint8_t(2 * a + 1), Plane(-n, hi));
    }
    return f;
}

class GFXMeshInstanceRuntimeTest : public ::testing::Test
{
protected:
    // The current device is saved before it is replaced, since TearDown must put the same pointer
    // back.
    void SetUp( ) override
    {
        pSavedDevice = Kernel::GetInstance()->pGFXDevice;
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    // Held buffers are released while oDevice is still the Kernel's device, and only then does the
    // saved pointer return. The callback goes first, so nothing logged during the releases reaches
    // the list.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        for (RefCounter *p : aHeld) p->Release();
        Kernel::GetInstance()->pGFXDevice = pSavedDevice;
    }
    // A subset of n vertices of the format, every float component of vertex k distinct and every
    // skinning byte k + its slot
    GFXMeshSubset *Subset( GFXMesh &m, VB::VertexFormat e, uint32_t n )
    {
        // The pointer handed back is borrowed: callers use the subset through its mesh and don't
        // release it.
        GFXMeshSubset *s = m.CreateSubset();
        VB *p = nullptr;
        EXPECT_TRUE(VB::Create(e, VB::kUsageStatic, 0, n, &p));
        // A buffer without vertices is not locked, because locking an empty one fails with a
        // warning.
        if (n && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < n; ++k)
            {
                float *f = reinterpret_cast<float *>(p->GetLockedData(k));
                // Floats cover the whole vertex, skinning bytes included, so the skinning setters
                // must run afterwards or their values would be overwritten. Word 3 of vertex 2
                // becomes 203.
                for (uint32_t w = 0; w < p->GetVertexSize() / 4u; ++w) f[w] = float(k * 100 + w);
                // Weights and matrix indices are ten apart, so mixing them up shows: vertex 2,
                // slot 3 gets weight 5 and index 15.
                if (p->HasSkinningInfos())
                    for (uint8_t j = 0; j < 4; ++j) { p->SetSkinningWeight(k, j, uint8_t(k + j)); p->SetSkinningMatrixIndex(k, j, uint8_t(k + 10 + j)); }
            }
            p->Unlock();
        }
        s->SetVB(p);
        // Drops the creating reference and leaves the subset as the holder.
        p->Release();
        return s;
    }
    // The third byte carries the vertex number, so colours merged into the wrong vertex are
    // noticed. The other three differ from each other, which exposes a wrong channel order.
    VB *Colors( uint32_t n )
    {
        VB *p = nullptr;
        EXPECT_TRUE(VB::Create(VB::kVertexFormatC, VB::kUsageStatic, 0, n, &p));
        if (n && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < n; ++k) { uint8_t *c = p->GetLockedData(k); c[0] = 0x10; c[1] = 0x20; c[2] = uint8_t(k); c[3] = 0x80; }
            p->Unlock();
        }
        aHeld.push_back(p);
        return p;
    }
    // The first coordinate starts at 0.5 and so is never zero, which lets a test tell a copied
    // value from one left at zero.
    VB *LightMapUVs( uint32_t n )
    {
        VB *p = nullptr;
        EXPECT_TRUE(VB::Create(VB::kVertexFormatT, VB::kUsageStatic, 0, n, &p));
        if (n && p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
        {
            for (uint32_t k = 0; k < n; ++k) p->SetTexCoord(k, 0, 0.5f + k, 0.25f);
            p->Unlock();
        }
        aHeld.push_back(p);
        return p;
    }

    // As a fixture member the device outlives TearDown, which takes it out of the Kernel before it
    // is destroyed.
    GFXDeviceTestAccess oDevice;
    GFXDevice          *pSavedDevice = nullptr;
    // One owned reference per entry, released in TearDown.
    std::vector<RefCounter *> aHeld;
};

} // namespace

// With multitexturing, colour goes in after the normal and lightmap coordinates become the last
// set: PNTT with a lightmap gives PNCTTT and lightmap set 2. Without it, one texture set survives
// and the lightmap is left out, so the same input gives PNCT and set 0.
TEST_F(GFXMeshInstanceRuntimeTest, InterleavedFormatTable)
{
    // A lightmap set of 0 stands for no lightmap, as set 0 holds the base coordinates; the check
    // of the merged coordinates below relies on this.
    const struct { bool bMulti, bReversed; VB::VertexFormat eSubset; bool bLightMap; VB::VertexFormat eOut; uint8_t iLightMapSet; } kRows[] = {
        { true,  false, VB::kVertexFormatPNT,    false, VB::kVertexFormatPNCT,     0 },
        { true,  true,  VB::kVertexFormatPNT,    false, VB::kVertexFormatTCNP,     0 },
        { true,  false, VB::kVertexFormatPNT,    true,  VB::kVertexFormatPNCTT,    1 },
        { true,  false, VB::kVertexFormatPNTWM,  false, VB::kVertexFormatPNCTWM,   0 },
        { true,  false, VB::kVertexFormatPNTWM,  true,  VB::kVertexFormatPNCTTWM,  1 },
        { true,  false, VB::kVertexFormatPNTT,   false, VB::kVertexFormatPNCTT,    0 },
        { true,  false, VB::kVertexFormatPNTT,   true,  VB::kVertexFormatPNCTTT,   2 },
        { true,  false, VB::kVertexFormatPNTTWM, false, VB::kVertexFormatPNCTTWM,  0 },
        { true,  false, VB::kVertexFormatPNTTWM, true,  VB::kVertexFormatPNCTTTWM, 2 },
        { false, false, VB::kVertexFormatPNTT,   true,  VB::kVertexFormatPNCT,     0 },
        { false, true,  VB::kVertexFormatPNT,    true,  VB::kVertexFormatTCNP,     0 },
        { false, false, VB::kVertexFormatPNTTWM, true,  VB::kVertexFormatPNCTWM,   0 },
    };
    for (const auto &r : kRows)
    {
        SCOPED_TRACE(testing::Message() << "subset " << int(r.eSubset) << " multi " << r.bMulti << " reversed " << r.bReversed << " lightmap " << r.bLightMap);
        oDevice.MutableCaps().bMultitexture = r.bMulti;
        oDevice.MutableCaps().bReversedVertexLayouts = r.bReversed;
        MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
        VB *src = Subset(*m, r.eSubset, 3)->GetVB();
        MI o;
        o.SetMesh(m.get());
        o.SetColorVB(0, Colors(3));
        // Coordinates alone don't make a lightmap: HasLightMap also wants a texture assigned, and
        // assigning null is enough for that.
        if (r.bLightMap) { o.SetLightMapVB(0, LightMapUVs(3)); o.SetLightMapTexture(nullptr); }
        VB *p = o.GetRuntimeInterleavedVB(0);
        ASSERT_NE(p, src);
        EXPECT_EQ(p, o.GetRuntimeInterleavedVB(0));                 // built once
        EXPECT_EQ(p->GetVertexFormat(), r.eOut);
        EXPECT_EQ(p->GetUsage(), VB::kUsageStatic);
        EXPECT_EQ(p->GetLightmapTexCoordIndex(), r.iLightMapSet);
        ASSERT_TRUE(src->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
        ASSERT_TRUE(p->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
        for (uint32_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(std::memcmp(p->GetPosition(k), src->GetPosition(k), 12), 0);
            EXPECT_EQ(std::memcmp(p->GetNormal(k), src->GetNormal(k), 12), 0);
            EXPECT_EQ(std::memcmp(p->GetTexCoord(k, 0), src->GetTexCoord(k, 0), 8), 0);
            // Rows without multitexturing have no second set in the result, so it is compared only
            // when the cap is on.
            if (r.bMulti && src->HasTexCoordInfos(1)) { EXPECT_EQ(std::memcmp(p->GetTexCoord(k, 1), src->GetTexCoord(k, 1), 8), 0); }
            if (r.iLightMapSet) { EXPECT_EQ(p->GetTexCoord(k, r.iLightMapSet)[0], 0.5f + k); EXPECT_EQ(p->GetTexCoord(k, r.iLightMapSet)[1], 0.25f); }
            if (src->HasSkinningInfos())
                for (uint8_t j = 0; j < 4; ++j) { EXPECT_EQ(p->GetSkinningWeight(k, j), k + j); EXPECT_EQ(p->GetSkinningMatrixIndex(k, j), k + 10 + j); }
            // The colour is found through its offset because its place moves with the format, as
            // between PNCT and TCNP.
            const uint8_t *c = p->GetLockedData(k) + p->GetColorOffset();
            EXPECT_EQ(std::vector<uint8_t>(c, c + 4), (std::vector<uint8_t>{ 0x10, 0x20, uint8_t(k), 0x80 }));
        }
        p->Unlock();
        src->Unlock();
    }
}

// Covers the BGRA colour order and side buffers with fewer vertices than the subset, where the
// missing tail has to read as zero.
TEST_F(GFXMeshInstanceRuntimeTest, InterleavedColoursAndShortBuffers)
{
    oDevice.MutableCaps().bMultitexture = true;
    oDevice.MutableCaps().bBGRAVertexColors = true;
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    Subset(*m, VB::kVertexFormatPNT, 4);
    MI o;
    o.SetMesh(m.get());
    VB *col = Colors(4);
    o.SetColorVB(0, col);
    // The resize comes after the buffer is attached but before the first request, so the merge
    // meets two colours for four vertices.
    ASSERT_TRUE(col->Resize(2));                                    // shorter than the subset
    o.SetLightMapVB(0, LightMapUVs(3));
    o.SetLightMapTexture(nullptr);
    VB *p = o.GetRuntimeInterleavedVB(0);
    ASSERT_EQ(p->GetVertexFormat(), VB::kVertexFormatPNCTT);
    ASSERT_TRUE(p->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    uint32_t v = 0;
    std::memcpy(&v, p->GetLockedData(1) + p->GetColorOffset(), 4);
    // Vertex 1 was written as 10 20 01 80 in red, green, blue, alpha order. Read as one 32-bit
    // value, alpha comes first and blue last, hence 0x80102001.
    EXPECT_EQ(v, 0x80102001u);                                      // 0xAARRGGBB
    std::memcpy(&v, p->GetLockedData(2) + p->GetColorOffset(), 4);
    EXPECT_EQ(v, 0u);                                               // past the colours: zero
    // Vertex 2 is the last of three lightmap entries: 0.5 + 2 = 2.5.
    EXPECT_EQ(p->GetTexCoord(2, 1)[0], 2.5f);
    EXPECT_EQ(p->GetTexCoord(3, 1)[0], 0.0f);                       // past the lightmap coordinates
    p->Unlock();

    // Later changes do not rebuild; clearing does
    o.SetColorVB(0, nullptr);
    o.SetLightMapVB(0, nullptr);
    EXPECT_EQ(o.GetRuntimeInterleavedVB(0), m->GetSubsetAt(0)->GetVB());   // no longer needed
    // The merged buffer is still held although requests now return the subset's own; it goes only
    // when cleared.
    EXPECT_EQ(o.GetBuiltRuntimeInterleavedVB(0), p);
    o.ClearRuntimeInterleavedVB(0);
    EXPECT_EQ(o.GetBuiltRuntimeInterleavedVB(0), nullptr);
}

// When nothing can or need be merged, the request falls back to the subset's own buffer, which is
// null without a mesh, while the build call reports false.
TEST_F(GFXMeshInstanceRuntimeTest, InterleavedRefusals)
{
    MI o;
    EXPECT_EQ(o.GetRuntimeInterleavedVB(0), nullptr);
    EXPECT_FALSE(o.BuildRuntimeInterleavedVB(0));
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    VB *plain = Subset(*m, VB::kVertexFormatPNT, 3)->GetVB();
    VB *empty = Subset(*m, VB::kVertexFormatPNT, 0)->GetVB();
    m->CreateSubset();                                              // no vertex buffer
    o.SetMesh(m.get());
    EXPECT_EQ(o.GetRuntimeInterleavedVB(0), plain);                 // nothing needs merging
    EXPECT_EQ(o.GetBuiltRuntimeInterleavedVB(0), nullptr);
    // Subset 2 exists without a vertex buffer and subset 3 doesn't exist; both are refused.
    EXPECT_FALSE(o.BuildRuntimeInterleavedVB(2));
    EXPECT_FALSE(o.BuildRuntimeInterleavedVB(3));
    // A new buffer that cannot be locked is dropped: the subset draws from its own
    o.SetColorVB(1, Colors(1));
    EXPECT_EQ(o.GetRuntimeInterleavedVB(1), empty);
    EXPECT_EQ(o.GetBuiltRuntimeInterleavedVB(1), nullptr);
}

// Creating a dynamic index buffer fixes its capacity and gives the subset a culling tree; updating
// then changes only the usable index count. An update needs both the buffer and the tree.
TEST_F(GFXMeshInstanceRuntimeTest, DynamicIndexBuffers)
{
    MI o;
    EXPECT_FALSE(o.CreateRuntimeDynamicIB(0));
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    std::vector<MeshFixtures::P3> a;
    std::vector<uint32_t> idx;
    for (uint32_t k = 0; k < 30; ++k) { a.push_back({ float(k), float(k % 2), 0.0f }); }
    // Overlapping triangles over 30 vertices: k runs from 0 to 27, giving 28 triangles and 84
    // indices.
    for (uint32_t k = 0; k + 2 < 30; ++k) idx.insert(idx.end(), { k, k + 1, k + 2 });
    MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, a, &idx);
    MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, a);        // no index buffer
    MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, std::vector<MeshFixtures::P3>(65535));
    o.SetMesh(m.get());
    EXPECT_TRUE(o.UpdateRuntimeDynamicIBs(BoxFrustum(-1000, 1000), nullptr));  // none: true
    EXPECT_FALSE(o.UpdateRuntimeDynamicIB(0, BoxFrustum(-1000, 1000), nullptr));

    ASSERT_TRUE(o.CreateRuntimeDynamicIB(0));
    EXPECT_TRUE(o.HasRuntimeDynamicIBs());
    IB *p = o.GetRuntimeDynamicIB(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetIndexSize(), 2);
    EXPECT_EQ(p->GetUsage(), IB::kUsageDynamic);
    EXPECT_EQ(p->GetIndexCount(), idx.size());
    // The capacity is there at once, but nothing is drawable before the first update.
    EXPECT_EQ(p->GetUsableIndexCount(), 0u);
    EXPECT_TRUE(m->GetSubsetAt(0)->HasCullingTree());
    EXPECT_TRUE(o.CreateRuntimeDynamicIB(0));                       // exists: true, same buffer
    EXPECT_EQ(o.GetRuntimeDynamicIB(0), p);

    EXPECT_TRUE(o.UpdateRuntimeDynamicIB(0, BoxFrustum(-1000, 1000), nullptr));
    EXPECT_EQ(p->GetUsableIndexCount(), idx.size());
    // All vertices have x below 30, far from a box that starts at 2000. Culling everything is
    // still a successful update.
    EXPECT_TRUE(o.UpdateRuntimeDynamicIB(0, BoxFrustum(2000, 3000), nullptr));
    EXPECT_EQ(p->GetUsableIndexCount(), 0u);

    ASSERT_TRUE(o.CreateRuntimeDynamicIB(1));
    EXPECT_EQ(o.GetRuntimeDynamicIB(1)->GetIndexCount(), 30u);      // the vertex count without indices
    EXPECT_TRUE(o.UpdateRuntimeDynamicIB(1, BoxFrustum(-1000, 1000), nullptr));
    EXPECT_EQ(o.GetRuntimeDynamicIB(1)->GetUsableIndexCount(), 30u);
    m->GetSubsetAt(1)->RemoveCullingTree();
    // Subset 0 could be updated, yet one buffer without a tree makes the combined result false.
    EXPECT_FALSE(o.UpdateRuntimeDynamicIBs(BoxFrustum(-1000, 1000), nullptr));   // one without a tree
    EXPECT_FALSE(o.UpdateRuntimeDynamicIB(1, BoxFrustum(-1000, 1000), nullptr));

    aWarnings.clear();
    EXPECT_FALSE(o.CreateRuntimeDynamicIB(2));                      // 65,535 vertices
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Could not create culling tree (too much vertices)" });
    EXPECT_FALSE(o.HasRuntimeDynamicIB(2));
    EXPECT_FALSE(o.CreateRuntimeDynamicIB(3));

    o.DestroyRuntimeDynamicIB(1);
    EXPECT_FALSE(o.HasRuntimeDynamicIB(1));
    EXPECT_TRUE(o.HasRuntimeDynamicIBs());
    o.DestroyRuntimeDynamicIBs();
    EXPECT_FALSE(o.HasRuntimeDynamicIBs());
    EXPECT_EQ(o.GetRuntimeDynamicIB(0), nullptr);

    // A skinned instance gets none
    GFXSkeleton *s = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&s));
    m->SetSkeleton(s);
    s->Release();
    // The skeleton was added after SetMesh, so the skinning data has to be set up by hand.
    o.SetupSkinningData();
    ASSERT_TRUE(o.HasSkinningData());
    EXPECT_FALSE(o.CreateRuntimeDynamicIB(0));
}

// A factor of 1 or more picks the dynamic buffer if there is one. Below that, a LOD takes over
// only once the factor is strictly under its threshold: 0.5 still gives the full buffer, 0.3 and
// 0.2 give l1, and 0.1 gives l2.
TEST_F(GFXMeshInstanceRuntimeTest, ChooseIB)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    std::vector<MeshFixtures::P3> a(6);
    for (uint32_t k = 0; k < 6; ++k) a[k] = { float(k), float(k * k), 0.0f };
    const std::vector<uint32_t> idx = { 0, 1, 2, 3, 4, 5 };
    GFXMeshSubset *s = m->CreateSubset();
    MeshFixtures::Fill(*s, VB::kVertexFormatPNT, a, &idx);
    IB *l1 = MeshFixtures::MakeIB(2, { 0, 1, 2 }), *l2 = MeshFixtures::MakeIB(2, { 3, 4, 5 });
    s->AddLOD(l1, 0.5f);
    s->AddLOD(l2, 0.2f);
    // The subset keeps the LOD buffers alive from here on; l1 and l2 serve only for comparing
    // pointers.
    l1->Release();
    l2->Release();
    MI o;
    EXPECT_EQ(o.ChooseIB(0, 2.0f), nullptr);
    o.SetMesh(m.get());
    ASSERT_TRUE(o.CreateRuntimeDynamicIB(0));
    IB *dyn = o.GetRuntimeDynamicIB(0);
    const struct { float f; IB *p; } kCases[] = {
        { 1.0f, dyn }, { 5.0f, dyn }, { 0.99f, s->GetIB() }, { 0.6f, s->GetIB() }, { 0.5f, s->GetIB() },
        { 0.3f, l1 }, { 0.2f, l1 }, { 0.1f, l2 }, { 0.0f, l2 },
    };
    for (const auto &c : kCases) EXPECT_EQ(o.ChooseIB(0, c.f), c.p) << c.f;
    o.DestroyRuntimeDynamicIBs();
    // Without a dynamic buffer, a factor of 1 falls back to the subset's full index buffer.
    EXPECT_EQ(o.ChooseIB(0, 1.0f), s->GetIB());
    EXPECT_EQ(o.ChooseIB(1, 1.0f), nullptr);
}
