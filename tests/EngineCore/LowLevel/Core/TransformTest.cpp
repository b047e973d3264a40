/*
 * Checks how a Transform stores its placement relative to a parent, combines it down a hierarchy
 * and converts points, directions, rotations, spheres and rays between spaces. Setters mark a node
 * and its descendants stale, and Update recomputes a node after first bringing stale ancestors up
 * to date, so many cases set values, update, then read global results. The early cases pin exact
 * flags and products on a few nodes. The last one builds random chains with mixed inheritance
 * options and demands that global-to-local undoes local-to-global, whether or not the chain was
 * updated. Comparisons go through two tolerant helpers, Near and SameRotation.
 */
#include "EngineCore/LowLevel/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Makes SetParent callable from the tests, which link nodes directly.
class Node : public Transform
{
public:
    using Transform::SetParent;
};

constexpr uint32_t G = Transform::kGlobalSpace, P = Transform::kParentSpace, L = Transform::kLocalSpace;

Quaternion AxisAngle( const Vector3 &a, float f ) { Quaternion q; q.SetAxisAngle(a, f); return q; }

::testing::AssertionResult Near( const Vector3 &a, const Vector3 &b, float fRel = 1e-4f )
{
    // The tolerance is absolute for vectors up to length 1 and relative above that: at length 50
    // the default accepts a gap of 0.005.
    const float fScale = std::max(1.0f, std::max(a.Length(), b.Length()));
    if ((a - b).Length() <= fRel * fScale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Rotations compared as rotations: q and -q are the same.
::testing::AssertionResult SameRotation( const Quaternion &a, const Quaternion &b, float fEps = 1e-4f )
{
    // For unit quaternions this is the cosine of half the angle between the rotations, and fabs
    // folds q and -q together. The default tolerance accepts a cosine of 0.9999, a difference of
    // about 0.028 radians.
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    if (std::fabs(d - 1.0f) <= fEps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

} // namespace

TEST(TransformTest, NewTransformDefaults)
{
    Node t;
    // The whole word is compared, so a new flag that is on by default has to be added here as
    // well.
    EXPECT_EQ(t.GetFlags(), 0x1F0002u);
    EXPECT_TRUE(t.NeedsUpdate());
    EXPECT_EQ(t.GetTranslation(P), Vector3(0.0f));
    const Quaternion q = t.GetRotation(P);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(t.GetScale(), Vector3(1.0f));
    EXPECT_EQ(t.GetShear(), Vector3(0.0f));
    EXPECT_EQ(t.GetTopLevelParent(), nullptr);
    EXPECT_EQ(t.GetParent(), nullptr);
}

TEST(TransformTest, ComponentFlagsFollowSettersAndUpdate)
{
    struct Case { Vector3 vScale; bool bHasScaleAfterUpdate; };
    // The second scale differs from one by 0.0005 and still counts as no scale after Update, while
    // 0.01 counts, so the cut-off lies between the two.
    for (const Case &c : { Case{Vector3(1.0f), false}, Case{Vector3(1.0005f, 1.0f, 1.0f), false}, Case{Vector3(1.01f, 1.0f, 1.0f), true} })
    {
        Node t;
        t.SetScale(c.vScale);
        // The setter raises the flag without judging the value, even for a scale of exactly one.
        // Only Update decides whether the flag stays.
        EXPECT_TRUE(t.HasScale());
        t.Update();
        EXPECT_EQ(t.HasScale(), c.bHasScaleAfterUpdate);
        EXPECT_TRUE(t.IsUpToDate());
    }
    // Resets only ask for an update: their flags are recomputed by it.
    Node t;
    t.SetShear(Vector3(0.1f, 0.0f, 0.0f));
    t.Update();
    EXPECT_TRUE(t.HasShear());
    t.ResetShear();
    EXPECT_TRUE(t.HasShear());
    EXPECT_TRUE(t.NeedsUpdate());
    t.Update();
    EXPECT_FALSE(t.HasShear());
    // Flag edits touch bits only.
    t.SetFlags(0x20);
    // HasShear reports the bit alone: the stored shear was reset above, yet the flag edit makes it
    // true again.
    EXPECT_TRUE(t.HasShear());
    EXPECT_TRUE(t.IsUpToDate());
    t.UnsetFlags(0x20);
    EXPECT_FALSE(t.HasShear());
    EXPECT_TRUE(t.IsUpToDate());
}

TEST(TransformTest, ChangesInvalidateTheSubtree)
{
    // Parents are declared before their children. Locals are destroyed in reverse order, so each
    // child goes before the node it is linked to.
    Node a, b, c;
    b.SetParent(&a, false);
    c.SetParent(&b, false);
    c.Update();
    EXPECT_TRUE(a.IsUpToDate() && b.IsUpToDate() && c.IsUpToDate());
    EXPECT_EQ(c.GetTopLevelParent(), &a);
    a.SetTranslation(Vector3(1.0f, 0.0f, 0.0f), P);
    EXPECT_TRUE(b.NeedsUpdate());
    // c is a grandchild of a, so the mark has to travel down through b and not stop at direct
    // children.
    EXPECT_TRUE(c.NeedsUpdate());
    c.Update();                                                     // brings its stale ancestors along
    EXPECT_TRUE(a.IsUpToDate() && b.IsUpToDate());
    EXPECT_TRUE(Near(c.GetTranslation(G), Vector3(1.0f, 0.0f, 0.0f)));
    c.Update();
    b.SetInheritsScale(false);                                      // the matrix path would keep the parent's translation
    b.SetInheritsTranslation(false);
    // c was current before the two option changes on b, so those changes alone made it stale.
    EXPECT_TRUE(c.NeedsUpdate());
    c.Update();
    // a still sits at (1, 0, 0), but b no longer takes that over and has no translation of its
    // own, so c falls back to the origin.
    EXPECT_TRUE(Near(c.GetTranslation(G), Vector3(0.0f)));
}

TEST(TransformTest, RotationProductsAndLocalMoves)
{
    const Quaternion r = AxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.7f), q = AxisAngle(Vector3(1.0f, 0.0f, 0.0f), 0.3f);
    Node a;
    a.SetRotation(r, P);
    // A local rotation is multiplied on the right of the stored one and a parent-space rotation on
    // the left. The two axes differ, so the products differ and swapping the order would be
    // noticed.
    a.Rotate(q, L);
    EXPECT_TRUE(SameRotation(a.GetRotation(P), r * q));
    Node b;
    b.SetRotation(r, P);
    b.Rotate(q, P);
    EXPECT_TRUE(SameRotation(b.GetRotation(P), q * r));

    // A local move goes along the transform's own axes, every time.
    Node c;
    // After a quarter turn the local Z axis no longer lies along the parent's, so a move that
    // ignored the rotation would miss the expected point.
    c.SetRotation(AxisAngle(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f), P);
    c.Update();
    const Vector3 vZ = c.GetZAxis(G);
    c.SetTranslation(Vector3(0.0f, 0.0f, 2.0f), L);
    c.SetTranslation(Vector3(0.0f, 0.0f, 2.0f), L);
    // Two moves of 2 add up to 4 along the same axis, so L accumulates here where P replaces the
    // stored value.
    EXPECT_TRUE(Near(c.GetTranslation(P), vZ * 4.0f));

    // RotateAround moves the translation only.
    Node d;
    d.SetRotation(r, P);
    d.SetTranslation(Vector3(2.0f, 0.0f, 0.0f), P);
    d.RotateAround(Vector3(1.0f, 0.0f, 0.0f), q, P);
    EXPECT_TRUE(SameRotation(d.GetRotation(P), r));
    EXPECT_TRUE(Near((d.GetTranslation(P) - Vector3(1.0f, 0.0f, 0.0f)), q.TransformVector(Vector3(1.0f, 0.0f, 0.0f))));
}

TEST(TransformTest, InterpolationsClampTheirParameter)
{
    const Vector3 a(1.0f, 2.0f, 3.0f), b(5.0f, 6.0f, 7.0f);
    struct Case { float t; Vector3 v; };
    // Parameters outside 0 to 1 stop at the nearer end: 1.5 gives b and -1 gives a. The midpoint
    // of a and b at 0.5 is (3, 4, 5).
    for (const Case &c : { Case{1.5f, b}, Case{-1.0f, a}, Case{0.5f, Vector3(3.0f, 4.0f, 5.0f)} })
    {
        Node n;
        n.InterpolateTranslation(a, b, P, c.t);
        EXPECT_TRUE(Near(n.GetTranslation(P), c.v));
        n.InterpolateScale(a, b, c.t);
        EXPECT_TRUE(Near(n.GetScale(), c.v));
    }
    const Quaternion qa(0.0f, 0.0f, 0.0f, 1.0f), qb = AxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.0f);
    Node n;
    n.InterpolateRotation(qa, qb, P, 7.0f);
    EXPECT_TRUE(SameRotation(n.GetRotation(P), qb));
}

TEST(TransformTest, TargetTurnsMinusZTowardThePoint)
{
    const Vector3 vUp(0.0f, 1.0f, 0.0f), vPoint(3.0f, 1.0f, -4.0f);
    // Refusals: the point at the current position, a zero up vector, a negative factor.
    struct Refusal { Vector3 vPoint, vUp; float fFactor; };
    for (const Refusal &c : { Refusal{Vector3(1.0f, 1.0f, 1.0f), vUp, 1.0f}, Refusal{vPoint, Vector3(0.0f), 1.0f}, Refusal{vPoint, vUp, -0.5f} })
    {
        Node t;
        t.SetTranslation(Vector3(1.0f, 1.0f, 1.0f), P);
        t.Update();
        // Taken after Update, while the node is current. Equal flags afterwards show that a
        // refused call does not even mark the node stale.
        const uint32_t iFlags = t.GetFlags();
        t.Target(c.vPoint, c.vUp, c.fFactor, G);
        EXPECT_EQ(t.GetFlags(), iFlags);
        EXPECT_TRUE(SameRotation(t.GetRotation(P), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)));
    }

    Node t;
    t.Target(vPoint, vUp, 1.0f, G);
    t.Update();
    // The node stands at the origin, so the direction to the point is the point itself,
    // normalised.
    EXPECT_TRUE(Near(t.GetDirection(G), vPoint.Normalized()));
    // A matching direction alone would also accept an upside-down result, so the Y axis must still
    // lean toward the given up vector.
    EXPECT_GT(t.GetYAxis(G).y, 0.0f);
    const Quaternion qFull = t.GetRotation(G);

    Node h;
    h.Target(vPoint, vUp, 0.5f, G);
    Quaternion qHalf;
    // The factor blends from the current rotation, here the identity, to the full turn, so 0.5 has
    // to equal a halfway Slerp.
    qHalf.Slerp(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), qFull, 0.5f);
    EXPECT_TRUE(SameRotation(h.GetRotation(G), qHalf));

    // Up parallel to the direction: a new up comes from the global X axis.
    Node u;
    // With the direction along the up vector their cross product is zero and gives no sideways
    // axis. Only the direction is checked, not the roll chosen.
    u.Target(Vector3(0.0f, 5.0f, 0.0f), vUp, 1.0f, G);
    u.Update();
    EXPECT_TRUE(Near(u.GetDirection(G), Vector3(0.0f, 1.0f, 0.0f)));
}

TEST(TransformTest, SetParentKeepsOrDropsTheGlobalPlacement)
{
    Node p, c;
    p.SetTranslation(Vector3(5.0f, -2.0f, 1.0f), P);
    p.SetRotation(AxisAngle(Vector3(0.3f, 1.0f, 0.2f), 0.8f), P);
    p.SetScale(Vector3(2.0f, 2.0f, 2.0f));
    c.SetTranslation(Vector3(1.0f, 2.0f, 3.0f), P);
    c.SetRotation(AxisAngle(Vector3(1.0f, 0.0f, 0.0f), 0.4f), P);
    // Both nodes are brought up to date before the global values are recorded as the reference for
    // the two parent changes.
    p.Update();
    c.Update();
    const Vector3 vT = c.GetTranslation(G);
    const Quaternion qR = c.GetRotation(G);
    // Passing true rewrites c's stored values so that its global placement survives the parent's
    // offset, rotation and scale of 2.
    c.SetParent(&p, true);
    EXPECT_TRUE(c.HasParent());
    EXPECT_EQ(p.GetFirstChild(), &c);
    c.Update();
    EXPECT_TRUE(Near(c.GetTranslation(G), vT));
    EXPECT_TRUE(SameRotation(c.GetRotation(G), qR));
    // A null parent detaches c, and the parent's child list has to let go of it too. The placement
    // is kept once more.
    c.SetParent(nullptr, true);
    EXPECT_EQ(p.GetFirstChild(), nullptr);
    c.Update();
    EXPECT_TRUE(Near(c.GetTranslation(G), vT));
    EXPECT_TRUE(SameRotation(c.GetRotation(G), qR));

    // Without keeping, the stored values stay and the global placement moves with the parent.
    Node d;
    d.SetTranslation(Vector3(1.0f, 0.0f, 0.0f), P);
    d.SetParent(&p, false);
    EXPECT_EQ(d.GetTranslation(P), Vector3(1.0f, 0.0f, 0.0f));
    d.Update();
    // The stored (1, 0, 0) is now read relative to p, which is moved, turned and scaled, so it
    // ends up elsewhere globally.
    EXPECT_FALSE(Near(d.GetTranslation(G), Vector3(1.0f, 0.0f, 0.0f)));
}

TEST(TransformTest, InheritedScaleMatrixKeepsTheUnscaledTranslation)
{
    Node p, c;
    p.SetScale(Vector3(2.0f, 2.0f, 2.0f));
    c.SetParent(&p, false);
    c.SetTranslation(Vector3(1.0f, 0.0f, 0.0f), P);
    // Only the offset is freed from the parent's scale. The axes still inherit it, which is why
    // the matrix keeps translation 1 but stretches a unit vector to 2.
    c.SetTranslationAffectedByParentScale(false);
    c.Update();
    // Without both translation options the matrix's translation is the computed global one.
    EXPECT_TRUE(Near(c.GetGlobalMatrix().GetTranslation(), Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(c.GetGlobalMatrix().TransformVector33(Vector3(1.0f, 0.0f, 0.0f)), Vector3(2.0f, 0.0f, 0.0f)));
    c.SetTranslationAffectedByParentScale(true);
    c.Update();
    // With the option back on, the offset is scaled as well: 1 * 2 = 2.
    EXPECT_TRUE(Near(c.GetGlobalMatrix().GetTranslation(), Vector3(2.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(c.GetGlobalUniformScale(), 2.0f);
}

TEST(TransformTest, ParentSpaceSphereAndRayConversionsInvert)
{
    Node t;
    t.SetTranslation(Vector3(1.0f, 2.0f, 3.0f), P);
    t.SetRotation(AxisAngle(Vector3(0.0f, 1.0f, 1.0f), 0.9f), P);
    t.SetScale(Vector3(1.5f, 0.5f, 2.0f));
    t.SetShear(Vector3(0.2f, -0.1f, 0.3f));
    t.Update();
    Sphere s(Vector3(0.5f, -1.0f, 2.0f), 1.25f);
    t.LocalToParent(s);
    // Guards against a conversion that leaves the radius alone, which would pass the round trip
    // below unnoticed.
    EXPECT_NE(s.GetRadius(), 1.25f);
    t.ParentToLocal(s);
    EXPECT_TRUE(Near(s.GetCenter(), Vector3(0.5f, -1.0f, 2.0f)));
    EXPECT_NEAR(s.GetRadius(), 1.25f, 1e-5f);

    // Rays move both points as points.
    Ray3 r(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    t.LocalToParent(r);
    Vector3 o(1.0f, 0.0f, 0.0f), e(0.0f, 1.0f, 0.0f);
    // The origin and end point are converted separately with every component applied, giving the
    // result the ray conversion has to match.
    t.LocalToParent(o, true, true, true, true);
    t.LocalToParent(e, true, true, true, true);
    EXPECT_TRUE(Near(r.GetOrigin(), o));
    EXPECT_TRUE(Near(r.GetEndPoint(), e));
    t.ParentToLocal(r);
    EXPECT_TRUE(Near(r.GetOrigin(), Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(r.GetEndPoint(), Vector3(0.0f, 1.0f, 0.0f)));
}

TEST(TransformTest, GlobalToLocalInvertsLocalToGlobalOverRandomChains)
{
    std::mt19937 rng(1234);
    // Scales stay between 0.6 and 1.6, away from zero, where no inverse would exist. The seed is
    // fixed, but the distributions may yield other values with another standard library.
    std::uniform_real_distribution<float> uT(-5.0f, 5.0f), uS(0.6f, 1.6f), uSh(-0.4f, 0.4f), uA(-3.0f, 3.0f), u01(0.0f, 1.0f);
    auto RandomVector = [&]( ) { return Vector3(uT(rng), uT(rng), uT(rng)); };
    for (int iChain = 0; iChain < 400; ++iChain)
    {
        // Depths run from 1 to 8, so chains of a single node without a parent are covered too.
        const int iDepth = 1 + iChain % 8;
        std::vector<std::unique_ptr<Node>> aNodes;
        bool bPlain = true;                                         // no scale or shear anywhere
        for (int i = 0; i < iDepth; ++i)
        {
            auto n = std::make_unique<Node>();
            n->SetTranslation(RandomVector(), P);
            n->SetRotation(AxisAngle(RandomVector(), uA(rng)), P);
            if (u01(rng) < 0.7f) { n->SetScale(Vector3(uS(rng), uS(rng), uS(rng))); bPlain = false; }
            if (u01(rng) < 0.5f) { n->SetShear(Vector3(uSh(rng), uSh(rng), uSh(rng))); bPlain = false; }
            // Five random bits, one for each option set below: 5, for example, inherits
            // translation and scale but not rotation.
            const uint32_t iOptions = rng() & 31;               // every inheritance combination
            n->SetInheritsTranslation(iOptions & 1);
            n->SetInheritsRotation(iOptions & 2);
            n->SetInheritsScale(iOptions & 4);
            n->SetTranslationAffectedByParentRotation(iOptions & 8);
            n->SetTranslationAffectedByParentScale(iOptions & 16);
            // The link is made before the push, while back() is still the previous node and n
            // still owns the new one.
            if (i > 0) n->SetParent(aNodes.back().get(), false);
            aNodes.push_back(std::move(n));
        }
        // Some chains are up to date, others stale at random links.
        if (iChain % 3 != 0) aNodes.back()->Update();
        if (iChain % 3 == 2) aNodes[rng() % aNodes.size()]->SetTranslation(RandomVector(), P);
        const Node &t = *aNodes.back();

        // 0 converts a direction and 1 a point. The flag is passed as the first switch, and the
        // remaining switches stay on.
        for (int bPoint = 0; bPoint < 2; ++bPoint)
        {
            const Vector3 v = RandomVector();
            Vector3 w = v;
            t.LocalToGlobal(w, bPoint, true, true, true);
            t.GlobalToLocal(w, bPoint, true, true, true);
            EXPECT_TRUE(Near(w, v)) << "chain " << iChain << (bPoint ? " point" : " direction");
        }
        const Quaternion q = AxisAngle(RandomVector(), uA(rng));
        Quaternion r = q;
        t.LocalToGlobal(r);
        t.GlobalToLocal(r);
        EXPECT_TRUE(SameRotation(r, q)) << "chain " << iChain;

        Sphere s2(Vector3(1.0f, 2.0f, 3.0f), 2.0f);
        t.LocalToGlobal(s2);
        t.GlobalToLocal(s2);
        EXPECT_TRUE(Near(s2.GetCenter(), Vector3(1.0f, 2.0f, 3.0f))) << "chain " << iChain;
        // The radius is held to the round trip only for chains without scale or shear, while the
        // centre is checked for all chains.
        if (bPlain)
        {
            EXPECT_NEAR(s2.GetRadius(), 2.0f, 2e-4f) << "chain " << iChain;
        }

        Ray3 y(RandomVector(), RandomVector());
        // The conversions work in place, so the starting ray is kept for comparison.
        const Ray3 y0 = y;
        t.LocalToGlobal(y);
        t.GlobalToLocal(y);
        EXPECT_TRUE(Near(y.GetOrigin(), y0.GetOrigin()));
        EXPECT_TRUE(Near(y.GetEndPoint(), y0.GetEndPoint()));
    }
}
