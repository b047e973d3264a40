/*
 * Builds small sets of RenderInfo entries, runs the class's sorts and comparators on them, and
 * checks the resulting order. The fixture makes four objects and two materials, one helper turns a
 * few numbers into an entry, and another sorts a copy and reduces the result to short labels that
 * can be compared as text. Creation order matters throughout, because ties end on the object made
 * earlier and materials rank by which was made first. The last test calls the comparators directly
 * with NaN distances, then repeats the check on a large mixed queue.
 */
#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/RendererFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace Corvane::EngineCore;

class RenderInfoTest : public RendererFixture
{
protected:
    void SetUp( ) override
    {
        RendererFixture::SetUp();
        for (Object *&p : o) p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);   // o[0] made first
        for (GFXMaterial *&m : mat) m = static_cast<GFXMaterial *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMaterial));
    }
    // The arrays start out null and the null checks match that, so a setup that stopped halfway
    // can still be torn down. Objects and materials are released before the base fixture goes
    // away.
    void TearDown( ) override
    {
        for (Object *p : o) if (p) p->Release();
        for (GFXMaterial *m : mat) if (m) m->Release();
        RendererFixture::TearDown();
    }
    // A negative iMat gives an entry without a material. Screen size, fade and both flags are
    // fixed, so entries differ only in the fields that a sort may look at.
    RenderInfo E( int iObject, uint32_t iSubset, int iMat, uint16_t iPriority, float fDist )
    {
        return RenderInfo(o[iObject], nullptr, 1, iSubset, iMat < 0 ? nullptr : mat[iMat], iPriority, fDist, 0.5f, 1.0f, false, false);
    }
    // The order the sort gives, as "object.subset" labels
    template <class Sort> std::vector<std::string> Sorted( std::vector<RenderInfo> a, Sort fSort )
    {
        // The vector came in by value, so the caller's list stays unsorted and can be passed to
        // the next sort.
        fSort(a.data(), uint32_t(a.size()));
        std::vector<std::string> s;
        for (const RenderInfo &e : a)
            for (int i = 0; i < 4; ++i) if (e.pObject == o[i]) s.push_back(std::to_string(i) + "." + std::to_string(e.iSubset));
        return s;
    }
    Object *o[4] = { };
    GFXMaterial *mat[2] = { };
};

TEST_F(RenderInfoTest, ConstructorsSetFlagsAndZeroTheRest)
{
    const RenderInfo d;
    EXPECT_EQ(d.iFlags, 0); EXPECT_EQ(d.iPriority, 0); EXPECT_EQ(d.pObject, nullptr); EXPECT_EQ(d.pInstance, nullptr);
    EXPECT_EQ(d.fDistance, 0.0f); EXPECT_EQ(d.fFade, 0.0f);
    // The batch argument contributes 2 and the colour argument 4, so both together give 6.
    struct Row { bool bBatch, bColor; uint8_t iFlags; } aRows[] = { { false, false, 0 }, { true, false, 2 }, { false, true, 4 }, { true, true, 6 } };
    for (const Row &r : aRows)
    {
        const RenderInfo e(o[1], nullptr, 17, 3, mat[0], 383, 4.0f, 0.25f, 0.5f, r.bBatch, r.bColor);
        EXPECT_EQ(e.iFlags, r.iFlags);
        EXPECT_EQ(e.iVertexFormat, 17); EXPECT_EQ(e.iSubset, 3u); EXPECT_EQ(e.pMaterial, mat[0]); EXPECT_EQ(e.iPriority, 383);
        EXPECT_EQ(e.fDistance, 4.0f); EXPECT_EQ(e.fScreenSize, 0.25f); EXPECT_EQ(e.fFade, 0.5f); EXPECT_EQ(e.pObject, o[1]);
    }
    const RenderInfo c(o[0], static_cast<GFXCurve *>(nullptr), 0.75f, 0.5f);
    EXPECT_EQ(c.iFlags, 0); EXPECT_EQ(c.fScreenSize, 0.75f); EXPECT_EQ(c.fFade, 0.5f);
    const RenderInfo s(o[0], static_cast<GFXMeshInstance *>(nullptr), 2u, 0.125f);
    EXPECT_EQ(s.iSubset, 2u); EXPECT_EQ(s.fScreenSize, 0.125f); EXPECT_EQ(s.pMaterial, nullptr); EXPECT_EQ(s.iPriority, 0);
}

TEST_F(RenderInfoTest, TheThreeOrders)
{
    using V = std::vector<std::string>;
    // Priority first (higher first) in every order; mat[0] was made before mat[1].
    const std::vector<RenderInfo> a = { E(0, 0, 1, 127, 1.0f), E(1, 0, 0, 127, 9.0f), E(2, 0, 0, 383, 100.0f), E(3, 0, 1, 127, 4.0f) };
    // Object 2 leads with priority 383 despite its distance of 100. Object 1 has mat[0] and so
    // precedes 0 and 3 even at distance 9, and those two, sharing mat[1], follow by distance, 1
    // before 4.
    EXPECT_EQ(Sorted(a, RenderInfo::SortMaterialFirst), (V{ "2.0", "1.0", "0.0", "3.0" }));      // material beats distance
    EXPECT_EQ(Sorted(a, RenderInfo::SortDistanceFirst), (V{ "2.0", "0.0", "3.0", "1.0" }));
    EXPECT_EQ(Sorted(a, RenderInfo::SortBackToFront),   (V{ "2.0", "1.0", "3.0", "0.0" }));
    // Equal distances fall through to the object's creation order, then the subset
    const std::vector<RenderInfo> b = { E(3, 1, 0, 0, 4.0f), E(1, 0, 0, 0, 4.0f), E(3, 0, 0, 0, 4.0f), E(0, 5, 0, 0, 4.0f) };
    for (auto f : { RenderInfo::SortMaterialFirst, RenderInfo::SortDistanceFirst, RenderInfo::SortBackToFront })
        EXPECT_EQ(Sorted(b, f), (V{ "0.5", "1.0", "3.0", "3.1" }));
    // Nearer first against farther first
    const std::vector<RenderInfo> c = { E(0, 0, 0, 0, 4.0f), E(1, 0, 0, 0, 9.0f) };
    EXPECT_EQ(Sorted(c, RenderInfo::SortDistanceFirst), (V{ "0.0", "1.0" }));
    EXPECT_EQ(Sorted(c, RenderInfo::SortBackToFront),   (V{ "1.0", "0.0" }));
    // Trails: priority, then the object; distance and material play no part
    const std::vector<RenderInfo> d = { E(3, 0, 0, 127, 1.0f), E(1, 0, 1, 127, 9.0f), E(2, 0, 0, 200, 0.0f), E(0, 0, 1, 127, 4.0f) };
    // Object 1 comes before object 3 although it is farther away, 9 against 1, and has the later
    // material.
    EXPECT_EQ(Sorted(d, RenderInfo::SortTrails), (V{ "2.0", "0.0", "1.0", "3.0" }));
}

TEST_F(RenderInfoTest, NaNDistancesSortFarthestAndKeepAStrictWeakOrder)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(RenderInfo::DistanceFirstLess(E(0, 0, 0, 0, fNaN), E(0, 0, 0, 0, fNaN)));
    // The object tie-break alone would put o[0] first, so a true result here shows that NaN ranks
    // beyond infinity.
    EXPECT_TRUE(RenderInfo::DistanceFirstLess(E(1, 0, 0, 0, fInf), E(0, 0, 0, 0, fNaN)));
    EXPECT_TRUE(RenderInfo::BackToFrontLess(E(1, 0, 0, 0, fNaN), E(0, 0, 0, 0, fInf)));
    EXPECT_TRUE(RenderInfo::DistanceFirstLess(E(0, 0, 0, 0, fNaN), E(1, 0, 0, 0, fNaN)));  // equal: the object decides

    // A large queue with many NaNs sorts into a consistent order (the sanitizers catch stray reads).
    std::mt19937 g(7);
    std::vector<RenderInfo> a;
    // The subset is the loop index, which makes every entry distinct, while few priorities,
    // objects and distances force many ties. About a third of the distances are NaN.
    for (uint32_t i = 0; i < 2000; ++i)
        a.push_back(E(int(g() % 4), i, int(g() % 2), uint16_t(g() % 3), (g() % 3 == 0) ? fNaN : float(g() % 50)));
    for (auto pLess : { RenderInfo::MaterialFirstLess, RenderInfo::DistanceFirstLess, RenderInfo::BackToFrontLess, RenderInfo::TrailLess })
    {
        std::vector<RenderInfo> s = a;
        std::sort(s.begin(), s.end(), pLess);
        // Neighbours may compare equal, so the check is only that no entry ranks below the one
        // before it.
        for (size_t i = 1; i < s.size(); ++i) ASSERT_FALSE(pLess(s[i], s[i - 1])) << i;
    }
    std::vector<RenderInfo> s = a;
    RenderInfo::SortDistanceFirst(s.data(), uint32_t(s.size()));
    bool bSeenNaN = false;
    for (const RenderInfo &e : s)
    {
        // Higher priorities come first, so the last entry carries the lowest one. NaN is last only
        // within a priority, hence the other runs are skipped.
        if (e.iPriority != s.back().iPriority) continue;                                   // the last priority run
        if (std::isnan(e.fDistance)) bSeenNaN = true; else EXPECT_FALSE(bSeenNaN);         // NaN ends the run
    }
}
