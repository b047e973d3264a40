// Package "shape" through its native callbacks (meshes, skeletons and joints), in the headless
// script world. Shapes show the skinned two-subset mesh of support/ShapeFixtures.h (subset 0 eight
// vertices unindexed, subset 1 four vertices with six indices; joints Root -> Mid -> Tip, each 1 up
// along Y from its parent).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"
#include "support/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Arg = VelmoTest::NativeCallHarness::Arg;

namespace {

class ShapeNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { w = std::make_unique<VelmoTest::NativeCallHarness>(); o.Attach(*w); }
    void TearDown( ) override   { o.Detach(); w.reset(); }

    static Arg  H               ( Object *p )   { return Arg::Target(AIStack::kHandleObject, p); }
    static Arg  N               ( float f )     { return Arg::Number(f); }
    static Arg  T               ( const char *p ) { return Arg::Text(p); }
    static Arg  B               ( bool b )      { return Arg::Boolean(b); }

    std::string Run( const char *pName, const std::vector<Arg> &a )
    {
        const auto r = w->CallNative(pName, a);
        EXPECT_TRUE(r.bCanaryKept) << pName;
        return r.sResults;
    }
    Vector3 Run3( const char *pName, const std::vector<Arg> &a )
    {
        const auto r = w->CallNative(pName, a);
        EXPECT_EQ(r.iReturned, 3) << pName;
        return Vector3(r.aResults[0].GetNumberValue(), r.aResults[1].GetNumberValue(), r.aResults[2].GetNumberValue());
    }
    Object *Shape( )
    {
        Object *p = o.Make(Object::kTypeShape);
        EXPECT_TRUE(ShapeFixtures::MakeSkinnedShape(p));
        return p;
    }
    // A parent at (4, 0, 0) with scale 3; its child shape at (1, 0, 0) in parent space, turned 90
    // degrees about Y by the script's convention (X goes to -Z): local (1, 0, 0) is (1, 0, -1) in
    // the parent's space and (7, 0, -3) in the world
    Object *TurnedChildShape( )
    {
        Object *p = o.Make(Object::kTypeDummy), *c = Shape();
        Run("object.setParent", { H(c), H(p), B(false) });
        Run("object.setTranslation", { H(p), N(4), N(0), N(0), N(0) });
        Run("object.setUniformScale", { H(p), N(3) });
        Run("object.setTranslation", { H(c), N(1), N(0), N(0), N(1) });
        Run("object.setRotation", { H(c), N(0), N(90), N(0), N(1) });
        return c;
    }
    static GFXMeshInstance *InstanceOf( const Object *p ) { return p->GetShapeAttributes()->GetMeshInstance(); }

    std::unique_ptr<VelmoTest::NativeCallHarness> w;
    VelmoTest::ScriptObjects o;
};

void ExpectNear( const Vector3 &a, const Vector3 &b, const std::string &sWhat )
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << sWhat;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << sWhat;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << sWhat;
}

// Mesh ---------------------------------------------------------------------------------------------

TEST_F(ShapeNativeTest, OpacityMasksAndOptions)
{
    Object *s = Shape(), *d = o.Make(0);
    const struct { float fIn; const char *pOut; } aOpacity[] = { { 1.7f, "1" }, { 0.5f, "0.498039246" }, { -3.0f, "0" }, { 0.0f / 0.0f, "0" } };
    for (const auto &r : aOpacity)
    {
        Run("shape.setMeshOpacity", { H(s), N(r.fIn) });
        EXPECT_EQ(Run("shape.getMeshOpacity", { H(s) }), r.pOut) << r.fIn;
    }
    for (const char *pMask : { "Light", "Projector" })
    {
        const std::string sSet = std::string("shape.setMesh") + pMask + "MaskBit", sGet = std::string("shape.getMesh") + pMask + "MaskBit";
        for (int i = 0; i < 16; ++i) Run(sSet.c_str(), { H(s), N(float(i)), B(false) });
        Run(sSet.c_str(), { H(s), N(3), B(true) });
        Run(sSet.c_str(), { H(s), N(19), B(true) });                 // 16 to 31 name no bit
        Run(sSet.c_str(), { H(d), N(5), B(true) });
        std::string sBits;
        for (float f : { 3.0f, 35.0f, 19.0f, 0.0f, 15.0f, -29.0f }) sBits += Run(sGet.c_str(), { H(s), N(f) }) + " ";
        EXPECT_EQ(sBits, "true true false false false true ") << pMask;
        EXPECT_EQ(Run(sGet.c_str(), { H(d), N(5) }), "false");
    }
    Run("shape.setMeshOption", { H(s), N(36), B(true) });
    EXPECT_EQ(Run("shape.getMeshOption", { H(s), N(4) }), "true");
    Run("shape.setMeshOption", { H(s), N(4), B(false) });
    EXPECT_EQ(Run("shape.getMeshOption", { H(s), N(36) }) + Run("shape.getMeshOption", { H(s), N(4) }) + Run("shape.getMeshOption", { H(d), N(36) }),
              "truefalsefalse");
}

TEST_F(ShapeNativeTest, CountsNamesAndRuntimeMeshes)
{
    Object *s = Shape(), *e = o.Make(Object::kTypeShape), *n = o.Make(0);
    EXPECT_EQ(Run("shape.getMeshTriangleCount", { H(s) }) + "|" + Run("shape.getMeshVertexCount", { H(s) }) + "|" + Run("shape.getMeshName", { H(s) }),
              "4|12|\"TwoSubsets\"");
    EXPECT_EQ(Run("shape.getMeshTriangleCount", { H(n) }) + "|" + Run("shape.getMeshName", { H(e) }) + "|" + Run("shape.getMesh", { H(n) }),
              "0|\"\"|nil");
    // One argument: an empty mesh even with a mesh to copy; a subset without buffers counts 0
    EXPECT_EQ(Run("shape.createRuntimeMesh", { H(s) }), "<h:16>");
    EXPECT_EQ(InstanceOf(s)->GetMesh()->GetSubsetCount(), 0u);
    InstanceOf(s)->GetMesh()->CreateSubset();
    EXPECT_EQ(Run("shape.getMeshVertexCount", { H(s) }) + "|" + Run("shape.getMeshTriangleCount", { H(s) }) + "|" + Run("shape.getMeshName", { H(s) }),
              "0|0|\"Temporary resource\"");
    // A clone of the shown mesh; an object without the shape attribute gets one
    Object *t = Shape();
    EXPECT_EQ(Run("shape.createRuntimeMesh", { H(t), B(true) }), "<h:16>");
    EXPECT_EQ(Run("shape.getMeshVertexCount", { H(t) }), "12");
    EXPECT_EQ(InstanceOf(t)->GetMesh()->GetRefCount(), 1u);
    EXPECT_EQ(Run("shape.createRuntimeMesh", { H(n), B(true) }), "<h:16>");
    EXPECT_TRUE((n->GetType() & Object::kTypeShape) != 0);
    EXPECT_EQ(Run("shape.createRuntimeMesh", { Arg::Nil(), B(true) }), "nil");
}

// A kind-16 handle keeps its mesh for the call across setMesh, which frees the runtime mesh's
// last other reference (ASan checks the reads)
TEST_F(ShapeNativeTest, MeshHandleKeptAcrossSetMesh)
{
    Object *s = Shape(), *t = Shape();
    ASSERT_EQ(Run("shape.createRuntimeMesh", { H(s), B(true) }), "<h:16>");
    GFXMesh *pShown = InstanceOf(t)->GetMesh();
    const uint32_t iShown = pShown->GetRefCount();
    w->Within([&]( )
    {
        const std::vector<VLMX::AIVariable> m = VelmoTest::NativeCallHarness::Invoke("shape.getMesh", { w->MakeHandle(AIStack::kHandleObject, s) });
        ASSERT_EQ(m.size(), 1u);
        const VLMX::AIVariable hRuntime = m[0];
        EXPECT_EQ(w->Invoke("shape.setMesh", std::vector<VLMX::AIVariable>{ w->MakeHandle(AIStack::kHandleObject, s), w->MakeHandle(AIStack::kHandleMesh, pShown) }), "true");
        EXPECT_EQ(w->Invoke("mesh.getSubsetCount", std::vector<VLMX::AIVariable>{ hRuntime }), "2");
        EXPECT_EQ(w->Invoke("shape.setMesh", std::vector<VLMX::AIVariable>{ w->MakeHandle(AIStack::kHandleObject, t), hRuntime }), "true");
        EXPECT_EQ(w->Invoke("shape.setMesh", std::vector<VLMX::AIVariable>{ w->MakeHandle(AIStack::kHandleObject, t), w->MakeHandle(AIStack::kHandleObject, t) }), "false");
    });
    EXPECT_EQ(InstanceOf(t)->GetMesh()->GetRefCount(), 1u);         // t alone holds the runtime mesh
    EXPECT_EQ(pShown->GetRefCount(), iShown);                       // s took t's place as a holder
    EXPECT_EQ(Run("shape.getSkeletonJointCount", { H(t) }), "3");
}

// Skeletons and joints -----------------------------------------------------------------------------

TEST_F(ShapeNativeTest, SkeletonNamesAndParents)
{
    Object *s = Shape(), *n = o.Make(0);
    EXPECT_EQ(Run("shape.getSkeletonName", { H(s) }) + Run("shape.getSkeletonJointCount", { H(s) }) + Run("shape.getSkeletonName", { H(n) }) +
              Run("shape.getSkeletonJointCount", { H(n) }), "\"Chain\"3\"\"0");
    std::string sNames;
    for (float f : { 0.0f, 2.9f, 256.0f, 3.0f, -255.0f, -1.0f }) sNames += Run("shape.getSkeletonJointNameAt", { H(s), N(f) }) + " ";
    EXPECT_EQ(sNames, "\"Tip\" \"Root\" \"Tip\" \"\" \"Mid\" \"\" ");        // by the skeleton's index order
    EXPECT_EQ(Run("shape.getSkeletonJointParentJointName", { H(s), T("Tip") }) + Run("shape.getSkeletonJointParentJointName", { H(s), T("Root") }) +
              Run("shape.getSkeletonJointParentJointName", { H(s), T("tip") }) + Run("shape.getSkeletonJointParentJointName", { H(n), T("Tip") }),
              "\"Mid\"\"\"\"\"\"\"");
    EXPECT_EQ(Run("shape.getSkeletonJointTranslation", { H(s), T("Nope"), N(2) }), "nil, nil, nil");
    EXPECT_EQ(Run("shape.getSkeletonJointRotation", { H(n), T("Tip"), N(2) }), "nil, nil, nil");
}

// Overrides given in the three spaces land on the same local values; reads convert back
TEST_F(ShapeNativeTest, OverridesAndReadsInTheThreeSpaces)
{
    Object *c = TurnedChildShape();
    const struct { float fSpace; Vector3 vIn; } aRows[] = {
        { 0, Vector3(7, 0, -3) }, { 1, Vector3(1, 0, -1) }, { 2, Vector3(1, 0, 0) }, { 7, Vector3(1, 0, 0) },
    };
    for (const auto &r : aRows)
    {
        const std::string sWhat = "space " + std::to_string(int(r.fSpace));
        Run("shape.overrideSkeletonJointTranslation", { H(c), T("Mid"), N(0), N(0), N(0), N(2), N(0) });
        Run("shape.overrideSkeletonJointTranslation", { H(c), T("Mid"), N(r.vIn.x), N(r.vIn.y), N(r.vIn.z), N(r.fSpace), N(1.5f) });
        ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(c), T("Mid"), N(2) }), Vector3(1, 0, 0), sWhat + " local");
        ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(c), T("Mid"), N(1) }), Vector3(1, 0, -1), sWhat + " parent");
        ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(c), T("Mid"), N(0) }), Vector3(7, 0, -3), sWhat + " global");
    }
    // Factor 0 takes the override back; a half factor goes half way (local (4, 0, 0) from (0, 2, 0))
    Run("shape.overrideSkeletonJointTranslation", { H(c), T("Mid"), N(4), N(0), N(0), N(2), N(0) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(c), T("Mid"), N(2) }), Vector3(0, 2, 0), "factor 0");
    Run("shape.overrideSkeletonJointTranslation", { H(c), T("Mid"), N(4), N(0), N(0), N(9), N(0.5f) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(c), T("Mid"), N(2) }), Vector3(2, 1, 0), "factor 0.5");
    // Rotations: 90 degrees about Y in local space; the joint's X axis goes to -Z locally
    Run("shape.overrideSkeletonJointRotation", { H(c), T("Tip"), N(0), N(90), N(0), N(2), N(1) });
    ExpectNear(Run3("shape.getSkeletonJointRotation", { H(c), T("Tip"), N(2) }), Vector3(0, 90, 0), "rotation local");
    ExpectNear(Run3("shape.getSkeletonJointXAxis", { H(c), T("Tip"), N(2) }), Vector3(0, 0, -1), "x axis local");
    ExpectNear(Run3("shape.getSkeletonJointZAxis", { H(c), T("Tip"), N(2) }), Vector3(1, 0, 0), "z axis local");
    ExpectNear(Run3("shape.getSkeletonJointYAxis", { H(c), T("Tip"), N(2) }), Vector3(0, 1, 0), "y axis local");
    // The object's own turn adds to it in parent space: X goes to -Z twice, to -X
    ExpectNear(Run3("shape.getSkeletonJointXAxis", { H(c), T("Tip"), N(1) }), Vector3(-1, 0, 0), "x axis parent");
    // A package quaternion (0, 0, 0, 2) is the engine's (0, 0, 0, -1) normalised: no turn
    Run("shape.overrideSkeletonJointRotationQuaternion", { H(c), T("Tip"), N(0), N(0), N(0), N(2), N(2), N(1) });
    ExpectNear(Run3("shape.getSkeletonJointRotation", { H(c), T("Tip"), N(2) }), Vector3(0, 0, 0), "quaternion");
    ExpectNear(Run3("shape.getSkeletonJointXAxis", { H(c), T("Tip"), N(0) }), Vector3(0, 0, -1), "x axis global");
}

// An override that changes nothing marks nothing: the unlock recomputes no joint
TEST_F(ShapeNativeTest, UnchangedOverrideRecomputesNothing)
{
    Object *s = Shape();
    GFXSkinningData *d = InstanceOf(s)->GetSkinningData();
    ASSERT_NE(d, nullptr);
    Run("shape.overrideSkeletonJointTranslation", { H(s), T("Mid"), N(4), N(0), N(0), N(2), N(1) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(s), T("Mid"), N(2) }), Vector3(4, 0, 0), "set");
    // A follower shows its master's recomputations (Tip blends from (4, 1, 0) below Mid's override): after its own override it keeps its pose
    // until the master recomputes, which a master override that changes nothing does not do
    Object *f = Shape();
    Run("shape.addSkeletonCloneModifier", { H(f), H(s) });
    Run("shape.overrideSkeletonJointTranslation", { H(s), T("Tip"), N(5), N(5), N(5), N(2), N(1) });
    Run("shape.overrideSkeletonJointTranslation", { H(f), T("Tip"), N(1), N(1), N(1), N(2), N(1) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(f), T("Tip"), N(2) }), Vector3(1, 1, 1), "follower's own");
    for (float x : { 1.0f, 7.0f })
    {
        Run("shape.overrideSkeletonJointTranslation", { H(s), T("Tip"), N(5), N(5), N(5), N(2), N(x) });
        ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(f), T("Tip"), N(2) }), Vector3(1, 1, 1), "same override");
    }
    Run("shape.overrideSkeletonJointTranslation", { H(s), T("Tip"), N(5), N(5), N(5), N(2), N(0.9f) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(f), T("Tip"), N(2) }), Vector3(4.9f, 4.6f, 4.5f), "changed override");
    // The inherits-uniform-scale switch with the value it has: no lock, no invalidation
    s->UpdateBoundingVolumes();
    const bool bInherits = d->GetJointInheritsUniformScaleAt(1);
    Run("shape.setSkeletonJointInheritsParentUniformScale", { H(s), T("Mid"), B(bInherits) });
    EXPECT_TRUE(s->AreBoundingVolumesUpToDate());
    Run("shape.setSkeletonJointInheritsParentUniformScale", { H(s), T("Mid"), B(!bInherits) });
    EXPECT_FALSE(s->AreBoundingVolumesUpToDate());
    EXPECT_EQ(d->GetJointInheritsUniformScaleAt(1), !bInherits);
}

TEST_F(ShapeNativeTest, CloneModifiersAndScales)
{
    Object *a = Shape(), *b = Shape(), *n = o.Make(0);
    GFXSkinningData *da = InstanceOf(a)->GetSkinningData(), *db = InstanceOf(b)->GetSkinningData();
    Run("shape.addSkeletonCloneModifier", { H(a), H(a) });
    EXPECT_EQ(da->GetControlledInstanceCount(), 0u);
    Run("shape.addSkeletonCloneModifier", { H(b), H(a) });
    Run("shape.addSkeletonCloneModifier", { H(b), H(a) });
    Run("shape.addSkeletonCloneModifier", { H(n), H(a) });
    EXPECT_EQ(da->GetControlledInstanceCount(), 1u);
    Run("shape.addSkeletonCloneModifier", { H(a), H(b) });              // would close a cycle
    EXPECT_EQ(db->GetControlledInstanceCount(), 0u);
    // The follower takes the master's pose at the master's next recomputation
    Run("shape.overrideSkeletonJointTranslation", { H(a), T("Tip"), N(5), N(5), N(5), N(2), N(1) });
    ExpectNear(Run3("shape.getSkeletonJointTranslation", { H(b), T("Tip"), N(2) }), Vector3(5, 5, 5), "follower");
    Run("shape.setSkeletonJointCustomScale", { H(a), T("Mid"), N(2), N(3), N(4) });
    EXPECT_EQ(Run("shape.setSkeletonJointCustomScale", { H(n), T("Mid"), N(2), N(3), N(4) }), "");
}

} // namespace
