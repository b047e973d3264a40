// Package "dynamics" through its native callbacks: every callback against its Lua twin on twin
// objects (same transforms, same controllers), the defaults without a controller, the creator,
// mass, bit and joint-name rules, the spaces against vectors worked out by hand, contacts after a
// collision stepped by the scene, and a simulated rig built through either binding.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using VelmoTest::ScriptObjects;

namespace {

typedef AIScriptAPI_Dynamics P;

std::string F( float f )
{
    char a[32];
    std::snprintf(a, sizeof a, "%.9g", double(f));
    return a;
}

std::string F( const Vector3 &v )       { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
// Texts joined in the order written (the elements of a braced list are evaluated in order)
std::string Join( std::initializer_list<std::string> a )  { std::string s; for (const std::string &t : a) s += t; return s; }

// Printed numbers against the expected ones, each within the tolerance
void ExpectNumbers( const std::string &sGot, const std::string &sExpected, float fTolerance = 1e-5f )
{
    auto Numbers = []( const std::string &s )
    {
        std::vector<float> a;
        for (size_t i = 0; i < s.size(); )
        {
            char *e = nullptr;
            const float f = std::strtof(s.c_str() + i, &e);
            if (e == s.c_str() + i) { ++i; continue; }
            a.push_back(f);
            i = size_t(e - s.c_str());
        }
        return a;
    };
    const std::vector<float> a = Numbers(sGot), b = Numbers(sExpected);
    ASSERT_EQ(a.size(), b.size()) << sGot;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], fTolerance) << sGot << " at " << i;
}


// Everything the package can change on an object's controller, printed; "none" without one
std::string Dump( const Object *p, const Object *pShared )
{
    const DYNController *c = P::GetController(p);
    if (c == nullptr) return "none";
    std::ostringstream s;
    s << "type " << int(c->GetBodyType()) << " size " << F(c->GetBoxBodySize()) << " offset " << F(c->GetBodyOffset())
      << " mass " << F(c->GetMass()) << " friction " << F(c->GetFriction()) << " bounce " << F(c->GetBounce())
      << " threshold " << F(c->GetBounceThreshold()) << " damping " << F(c->GetLinearDamping()) << " / " << F(c->GetAngularDamping())
      << " velocity " << F(c->GetLinearVelocity()) << " / " << F(c->GetAngularVelocity())
      << " forces " << F(c->GetConstantForce()) << " / " << F(c->GetConstantTorque()) << " / " << F(c->GetPonctualForce())
      << " / " << F(c->GetPonctualTorque()) << " limits " << F(c->GetLinearVelocityLimit()) << " " << F(c->GetAngularVelocityLimit())
      << " guard " << F(c->GetGuardBox().min) << " / " << F(c->GetGuardBox().max) << " flags " << c->GetStateFlags()
      << " pending " << c->GetPendingChanges() << " bits " << c->GetCollisionCategory().GetBits() << " " << c->GetCollisionMask().GetBits()
      << " idle " << F(c->GetAutoIdleLinearThreshold()) << " " << F(c->GetAutoIdleAngularThreshold()) << " " << F(c->GetAutoIdleTime())
      << " geoms";
    for (uint32_t i = 0; i < c->GetCompositeBodyGeomCount(); ++i)
        s << " " << int(c->GetCompositeBodyGeomTypeAt(i)) << ":" << F(c->GetCompositeBodyGeomOffsetAt(i)) << ":" << F(c->GetCompositeBodyBoxGeomSizeAt(i));
    s << " joints";
    for (uint32_t i = 0; i < c->GetJointCount(); ++i)
    {
        const DYNController::Joint &j = c->GetJointAt(i);
        s << " [" << int(j.iType) << " " << (j.pOtherObject == nullptr ? "world" : j.pOtherObject == pShared ? "shared" : "other");
        for (float f : j.afParameters) s << " " << F(f);
        s << "]";
    }
    return s.str();
}

class AIScriptAPI_DynamicsNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { oObjects.Attach(w); }
    void TearDown( ) override   { oObjects.Detach(); }

    std::string Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs ) { return w.Invoke(pName, aArgs); }
    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }
    VLMX::AIVariable O( Object *p )                 { return w.MakeHandle(AIStack::kHandleObject, p); }
    static uint32_t Key( const char *p )            { return P::GetJointKey(p); }

    // Parent p (made first) at (10, 0, 0) turned 90 degrees about Y (its X axis is global -Z, its Z
    // axis global X) and scaled by 2; child c at (1, 0, 0) in p's space, turned 90 degrees about X
    // (its Y axis is p's Z, so global X; its Z axis is p's -Y, so global -Y). Returns the child.
    Object *MakeChild( )
    {
        Object *p = oObjects.Make(0), *c = oObjects.Make(0);
        const std::string sP = "__obj(" + std::to_string(Index(p)) + ")", sC = "__obj(" + std::to_string(Index(c)) + ")";
        w.Call("object.setParent(" + sC + ", " + sP + ", false) object.setRotation(" + sP + ", 0, 90, 0, object.kGlobalSpace) "
               "object.setScale(" + sP + ", 2, 2, 2) object.setTranslation(" + sP + ", 10, 0, 0, object.kGlobalSpace) "
               "object.setTranslation(" + sC + ", 1, 0, 0, object.kParentSpace) object.setRotation(" + sC + ", 90, 0, 0, object.kParentSpace)");
        return c;
    }
    size_t Index( const Object *p ) const           { size_t i = 0; while (oObjects.At(i) != p) ++i; return i + 1; }

    // A sphere body with velocities and one joint of each type (hinge "3" named by a number)
    static void Rig( Object *p, Object *pShared )
    {
        if (p->HasDYNController()) p->DestroyDYNController();
        P::CreateSphereBody(p, 1.0f);
        P::CreateBallJoint(p, nullptr, Key("b"));
        P::CreateSliderJoint(p, pShared, Key("s"));
        P::CreateHingeJoint(p, pShared, Key("h"));
        P::CreateHinge2Joint(p, pShared, Key("x"));
        P::CreateUniversalJoint(p, nullptr, Key("u"));
        P::CreateHingeJoint(p, nullptr, Key("3"));
        P::SetLinearVelocity(p, Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);
        P::SetAngularVelocity(p, Vector3(0.0f, 1.0f, 0.0f), Transform::kGlobalSpace);
    }

    void Frames( int n )        { for (int i = 0; i < n; ++i) w.pScene->RunOneFrame(VelmoTest::ScriptWorld::kFrameTime, ++iFrame); }

    NativeCallHarness   w;
    ScriptObjects       oObjects;
    uint32_t            iFrame = 2000000;
};

// The script functions with a native twin, in record order
std::vector<const ScriptAPIFunction *> NativeFunctions( )
{
    std::vector<const ScriptAPIFunction *> a;
    for (uint32_t i = 0; i < P::oInstance.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction *f = P::oInstance.GetFunctionAt(i);
        if (NativeCallHarness::Find(("dynamics." + std::string(f->pName)).c_str())) a.push_back(f);
    }
    return a;
}

std::vector<std::string> Parameters( const char *p )
{
    std::vector<std::string> a;
    std::string s(p);
    for (size_t i = 0; i < s.size(); )
    {
        size_t e = s.find(", ", i);
        if (e == std::string::npos) e = s.size();
        a.push_back(s.substr(i, e - i));
        i = e + 2;
    }
    return a;
}

TEST_F(AIScriptAPI_DynamicsNativeTest, EveryCallbackIsRegisteredExceptTheTwoSpeedLimitGetters)
{
    const std::vector<const ScriptAPIFunction *> a = NativeFunctions();
    EXPECT_EQ(a.size(), 101u);
    EXPECT_EQ(NativeCallHarness::Find("dynamics.getAngularSpeedLimit"), nullptr);
    EXPECT_EQ(NativeCallHarness::Find("dynamics.getLinearSpeedLimit"), nullptr);
    EXPECT_EQ(NativeCallHarness::Find("dynamics.setCenterOfGravityOffset"), nullptr);     // hidden records have no slot
    for (const ScriptAPIFunction *f : a) EXPECT_EQ(f->bHidden, 0u) << f->pName;
}

// Every callback on bad handles and on an object without controller: its row's default, and only
// the four creators make a controller (and say true) on the object
TEST_F(AIScriptAPI_DynamicsNativeTest, DefaultsWithoutAController)
{
    const std::map<std::string, std::string> aDefaults = {
        { "getBodyType", "nil" }, { "getOffset", "0, 0, 0" }, { "getMass", "0" }, { "isKinematic", "false" },
        { "getFriction", "0" }, { "getBounce", "0" }, { "getBounceThreshold", "0" }, { "getLinearDamping", "0, 0, 0" },
        { "getAngularDamping", "0, 0, 0" }, { "getAngularVelocity", "0, 0, 0" }, { "getLinearVelocity", "0, 0, 0" },
        { "getLinearSpeed", "0" }, { "getCollisionCategoryBit", "false" }, { "getCollisionMaskBit", "false" }, { "isIdle", "true" },
        { "getLastCollisionTime", "0" }, { "getLastCollisionContactCount", "0" },
        { "getLastCollisionContactPositionAt", "nil, nil, nil" }, { "getLastCollisionContactNormalAt", "nil, nil, nil" },
        { "getLastCollisionContactObjectAt", "nil" }, { "addCompositeBodySphereGeometry", "false" }, { "addCompositeBodyBoxGeometry", "false" },
        { "addCompositeBodyCapsuleGeometry", "false" }, { "finalizeCompositeBody", "false" }, { "createBallJoint", "false" },
        { "createSliderJoint", "false" }, { "createHingeJoint", "false" }, { "createHinge2Joint", "false" }, { "createUniversalJoint", "false" },
    };
    const std::set<std::string> aCreators = { "createSphereBody", "createBoxBody", "createCapsuleBody", "createCompositeBody" };
    Object *o = oObjects.Make(0), *d = oObjects.Make(0);
    P::CreateSphereBody(d, 1.0f);
    uint32_t n = 0;
    w.Within([&]( )
    {
        for (const ScriptAPIFunction *f : NativeFunctions())
        {
            const std::string sName = std::string("dynamics.") + f->pName;
            const auto i = aDefaults.find(f->pName);
            const std::string sDefault = aCreators.count(f->pName) ? "false" : i == aDefaults.end() ? "" : i->second;
            std::vector<VLMX::AIVariable> aArgs(8, N(0));
            aArgs[1] = O(d);                                                         // an other object with a controller
            aArgs[2] = T("j");
            for (const VLMX::AIVariable &h : { Nil(), N(7), T("x"), w.MakeHandle(AIStack::kHandleScene, w.pScene), O(o) })
            {
                aArgs[0] = h;
                const bool bObject = h.IsHandle() && NativeArgs(1, &h).ReadHandle(0, AIStack::kHandleObject) == o;
                EXPECT_EQ(Invoke(sName.c_str(), aArgs), (bObject && aCreators.count(f->pName)) ? "true" : sDefault) << sName;
                EXPECT_EQ(o->HasDYNController(), bObject && aCreators.count(f->pName) != 0) << sName;
                if (o->HasDYNController()) o->DestroyDYNController();
                ++n;
            }
            // Too few arguments read as nil
            EXPECT_EQ(Invoke(sName.c_str(), { }), sDefault) << sName;
        }
    });
    EXPECT_EQ(n, 505u);
    EXPECT_EQ(Dump(d, nullptr).find("joints [") == std::string::npos, true);         // no joint reached the other object
}

// Each callback and its Lua twin on twin children of turned and scaled parents: equal results,
// equal controllers afterwards; argument sets cover spaces, axes, bits, indexes, joint names as text,
// number and nil, other objects with and without controller, hostile numbers
TEST_F(AIScriptAPI_DynamicsNativeTest, EveryCallbackMatchesItsLuaTwin)
{
    Object *a = MakeChild(), *b = MakeChild();
    Object *x = oObjects.Make(0), *y = oObjects.Make(0), *ca = oObjects.Make(0), *cb = oObjects.Make(0);
    P::CreateSphereBody(x, 1.0f);
    const char *aNames[] = { "h", nullptr, "x", "u", "b", "s", "", "3" };
    const float aNumbers[] = { 1.5f, -2.0f, 90.0f, 3.4028235e38f, 0.0f, 0.25f, -0.5f, 57.29578f, 7.0f };
    const float aSpaces[] = { 0.0f, 1.0f, 2.0f, 5.0f, 2.9f, -1.0f, 4294967298.0f, 1.0f };
    const float aAxes[] = { 1.0f, 263.0f, 2.9f, -1.0f, 0.0f, 2.0f, 1.0f, 2.0f };
    const float aBits[] = { 3.0f, -1.0f, 15.0f, 16.0f, 0.0f, 15.9f, 4294967296.0f, 1.0f };
    const float aIndexes[] = { 0.0f, -1.0f, 1.0f, 4294967296.0f, 0.0f, 2.0f, 0.0f, 0.0f };
    uint32_t iCalls = 0;
    for (const ScriptAPIFunction *f : NativeFunctions())
    {
        const std::vector<std::string> aParameters = Parameters(f->pParameterNames);
        const std::string sName = std::string("dynamics.") + f->pName;
        for (uint32_t iSet = 0; iSet < 8; ++iSet)
        {
            SCOPED_TRACE(sName + " set " + std::to_string(iSet));
            Rig(a, x);
            Rig(b, x);
            const bool bBare = iSet == 7;                               // objects without controller
            Object *pNative = bBare ? ca : a, *pLua = bBare ? cb : b;
            std::vector<VLMX::AIVariable> aArgs;
            std::string sLua;
            std::vector<uint32_t> aObjects;                             // argument positions of handles: 0 target, 1 other
            for (size_t k = 0; k < aParameters.size(); ++k)
            {
                const std::string &s = aParameters[k];
                VLMX::AIVariable v;
                std::string sText;
                char aText[32];
                if (s == "hObject")                 { aObjects.push_back(0); sText = "__obj(" + std::to_string(Index(pLua)) + ")"; }
                else if (s == "hOtherObject")
                {
                    Object *o = iSet % 3 == 0 ? x : iSet % 3 == 1 ? y : nullptr;
                    aObjects.push_back(o == x ? 1 : o == y ? 2 : 3);
                    sText = o ? "__obj(" + std::to_string(Index(o)) + ")" : "nil";
                }
                else if (s == "sJointName")
                {
                    const char *p = aNames[iSet];
                    if (p == nullptr) sText = "nil";
                    else if (std::string(p) == "3") { v = N(3); sText = "3"; }
                    else { v = T(p); sText = std::string("'") + p + "'"; }
                }
                else
                {
                    const float fv = s == "kSpace" ? aSpaces[iSet] : s == "kAxis" ? aAxes[iSet] : s == "nBit" ? aBits[iSet]
                                   : s == "nContact" ? aIndexes[iSet] : aNumbers[(iSet + k) % std::size(aNumbers)];
                    if (s[0] == 'b') { v = B(iSet % 2 == 0); sText = iSet % 2 == 0 ? "true" : "false"; }
                    else { v = N(fv); std::snprintf(aText, sizeof aText, "%.9g", double(fv)); sText = aText; }
                }
                aArgs.push_back(v);
                sLua += (k ? ", " : "") + sText;
            }
            std::string sNative;
            w.Within([&]( )
            {
                uint32_t i = 0;
                for (size_t k = 0; k < aParameters.size(); ++k)
                {
                    if (aParameters[k] != "hObject" && aParameters[k] != "hOtherObject") continue;
                    const uint32_t iWhich = aObjects[i++];
                    aArgs[k] = iWhich == 0 ? O(pNative) : iWhich == 1 ? O(x) : iWhich == 2 ? O(y) : Nil();
                }
                sNative = Invoke(sName.c_str(), aArgs);
            });
            EXPECT_EQ(sNative, w.Call("return " + sName + "(" + sLua + ")")) << sLua;
            EXPECT_EQ(Dump(pNative, x), Dump(pLua, x)) << sLua;
            if (bBare)
            {
                if (ca->HasDYNController()) ca->DestroyDYNController();
                if (cb->HasDYNController()) cb->DestroyDYNController();
            }
            ++iCalls;
        }
    }
    EXPECT_EQ(iCalls, 808u);
}

TEST_F(AIScriptAPI_DynamicsNativeTest, CreatorsMassAndSurfaceValues)
{
    Object *o = oObjects.Make(0);
    w.Within([&]( )
    {
        const DYNController *c = nullptr;
        EXPECT_EQ(Invoke("dynamics.createSphereBody", { O(o), N(2) }), "true");
        c = o->GetDYNController();
        EXPECT_EQ(Invoke("dynamics.getBodyType", { O(o) }) + " " + Invoke("dynamics.getMass", { O(o) }) + " " + Invoke("dynamics.isIdle", { O(o) }), "1 75 false");
        // Same values keep the joints; a negative radius is stored absolute and rebuilds each time
        Invoke("dynamics.createBallJoint", { O(o), Nil(), T("j") });
        Invoke("dynamics.createSphereBody", { O(o), N(2) });
        EXPECT_EQ(c->GetJointCount(), 1u);
        Invoke("dynamics.createSphereBody", { O(o), N(-2) });
        EXPECT_EQ(c->GetJointCount(), 0u);
        EXPECT_EQ(c->GetSphereBodyRadius(), 2.0f);
        Invoke("dynamics.createBallJoint", { O(o), Nil(), T("j") });
        Invoke("dynamics.createSphereBody", { O(o), N(-2) });
        EXPECT_EQ(c->GetJointCount(), 0u);
        Invoke("dynamics.createBoxBody", { O(o), N(1), N(-2), N(3) });
        EXPECT_EQ(F(c->GetBoxBodySize()) + " " + Invoke("dynamics.getBodyType", { O(o) }), "1 2 3 2");
        Invoke("dynamics.createCapsuleBody", { O(o), N(-1), N(4), N(263) });               // the axis's low byte
        EXPECT_EQ(F(c->GetBoxBodySize()) + " " + Invoke("dynamics.getBodyType", { O(o) }), "1 4 7 3");
        // Composite parts only on a composite body; finalised only with one part at least
        EXPECT_EQ(Invoke("dynamics.addCompositeBodySphereGeometry", { O(o), N(1), N(0), N(0), N(0) }), "false");
        EXPECT_EQ(Join({ Invoke("dynamics.createCompositeBody", { O(o) }), Invoke("dynamics.finalizeCompositeBody", { O(o) }) }), "truefalse");
        EXPECT_EQ(Join({ Invoke("dynamics.addCompositeBodyBoxGeometry", { O(o), N(1), N(-2), N(3), N(4), N(5), N(6) }),
                         Invoke("dynamics.addCompositeBodyCapsuleGeometry", { O(o), N(1), N(2), N(1), N(0), N(0), N(0) }),
                         Invoke("dynamics.finalizeCompositeBody", { O(o) }), Invoke("dynamics.getBodyType", { O(o) }) }), "truetruetrue4");
        ASSERT_EQ(c->GetCompositeBodyGeomCount(), 2u);
        EXPECT_EQ(F(c->GetCompositeBodyBoxGeomSizeAt(0)) + " / " + F(c->GetCompositeBodyGeomOffsetAt(0)), "1 2 3 / 4 5 6");
        // The largest float switches kinematic on and keeps the mass; another mass switches it off
        Invoke("dynamics.setMass", { O(o), N(10) });
        Invoke("dynamics.setMass", { O(o), N(3.4028235e38f) });
        EXPECT_EQ(Invoke("dynamics.isKinematic", { O(o) }) + " " + Invoke("dynamics.getMass", { O(o) }), "true 10");
        Invoke("dynamics.setMass", { O(o), N(-5) });
        EXPECT_EQ(Invoke("dynamics.isKinematic", { O(o) }) + " " + Invoke("dynamics.getMass", { O(o) }), "false 0");
        // Negatives stored as 0; damping on all three axes or each one
        for (const char *p : { "dynamics.setFriction", "dynamics.setBounce", "dynamics.setBounceThreshold", "dynamics.setLinearSpeedLimit", "dynamics.setAngularSpeedLimit" })
            Invoke(p, { O(o), N(-1) });
        EXPECT_EQ(Invoke("dynamics.getFriction", { O(o) }) + Invoke("dynamics.getBounce", { O(o) }) + Invoke("dynamics.getBounceThreshold", { O(o) })
                  + F(c->GetLinearVelocityLimit()) + F(c->GetAngularVelocityLimit()), "00000");
        Invoke("dynamics.setLinearDamping", { O(o), N(0.5f) });
        Invoke("dynamics.setAngularDampingEx", { O(o), N(1), N(-1), N(2) });
        EXPECT_EQ(Invoke("dynamics.getLinearDamping", { O(o) }) + " / " + Invoke("dynamics.getAngularDamping", { O(o) }), "0.5, 0.5, 0.5 / 1, 0, 2");
        // The guard box as given, corners not ordered
        Invoke("dynamics.setGuardBox", { O(o), N(5), N(5), N(5), N(-5), N(-6), N(-7) });
        EXPECT_EQ(F(c->GetGuardBox().min) + " / " + F(c->GetGuardBox().max), "5 5 5 / -5 -6 -7");
        // Collision bits 0 to 15; others change nothing and read false
        for (float f : { -1.0f, 0.0f, 15.0f, 16.0f, 4294967296.0f })
        {
            Invoke("dynamics.setCollisionCategoryBit", { O(o), N(f), B(true) });
            Invoke("dynamics.setCollisionMaskBit", { O(o), N(f), B(f != 0.0f) });
        }
        EXPECT_EQ(c->GetCollisionCategory().GetBits(), 0x8001u);
        EXPECT_EQ(c->GetCollisionMask().GetBits(), 0x8000u);
        std::string s;
        for (float f : { -1.0f, 0.0f, 15.0f, 16.0f }) s += Invoke("dynamics.getCollisionCategoryBit", { O(o), N(f) }) + " ";
        EXPECT_EQ(s, "false true true false ");
        // Idling and the whole controller going
        Invoke("dynamics.setIdle", { O(o), B(true) });
        EXPECT_EQ(Invoke("dynamics.isIdle", { O(o) }), "true");
        Invoke("dynamics.destroyBody", { O(o) });
        EXPECT_FALSE(o->HasDYNController());
        EXPECT_EQ(Invoke("dynamics.getBodyType", { O(o) }) + Invoke("dynamics.isIdle", { O(o) }), "niltrue");
    });
}

TEST_F(AIScriptAPI_DynamicsNativeTest, JointsByNameKindAndOtherObject)
{
    Object *o = oObjects.Make(0), *d = oObjects.Make(0), *e = oObjects.Make(0);
    w.Within([&]( )
    {
        Invoke("dynamics.createSphereBody", { O(o), N(1) });
        Invoke("dynamics.createSphereBody", { O(d), N(1) });
        const DYNController *c = o->GetDYNController();
        const char *aKinds[] = { "Ball", "Slider", "Hinge", "Hinge2", "Universal" };
        const uint8_t aTypes[] = { 1, 4, 2, 3, 5 };
        for (size_t i = 0; i < 5; ++i)
        {
            const std::string sCreate = std::string("dynamics.create") + aKinds[i] + "Joint";
            SCOPED_TRACE(sCreate);
            EXPECT_EQ(Invoke(sCreate.c_str(), { O(o), O(d), T("k") }), "true");
            EXPECT_EQ(Invoke(sCreate.c_str(), { O(o), O(d), T("k") }), "false");            // the name is taken
            ASSERT_NE(c->GetJoint(Key("k")), nullptr);
            EXPECT_EQ(c->GetJoint(Key("k"))->iType, aTypes[i]);
            EXPECT_EQ(c->GetJoint(Key("k"))->pOtherObject, d);
            Invoke("dynamics.destroyJoint", { O(o), T("k") });
            EXPECT_EQ(c->GetJoint(Key("k")), nullptr);
            EXPECT_EQ(Invoke(sCreate.c_str(), { O(o), O(d), T("k") }), "true");
            Invoke("dynamics.destroyJoint", { O(o), T("k") });
        }
        // A number names the joint of its "%g" text; no name is the empty one (identifier 0)
        EXPECT_EQ(Invoke("dynamics.createHingeJoint", { O(o), Nil(), N(3) }), "true");
        EXPECT_EQ(Invoke("dynamics.createBallJoint", { O(o), Nil(), T("3") }), "false");
        EXPECT_NE(c->GetJoint(Key("3")), nullptr);
        EXPECT_EQ(Invoke("dynamics.createBallJoint", { O(o), Nil(), Nil() }), "true");
        EXPECT_EQ(Invoke("dynamics.createBallJoint", { O(o), Nil(), T("") }), "false");
        EXPECT_NE(c->GetJoint(0), nullptr);
        Invoke("dynamics.destroyJoint", { O(o), B(true) });                                 // a boolean is no text: identifier 0
        EXPECT_EQ(c->GetJoint(0), nullptr);
        // An other object without controller: a ball joint to the world, a hinge-2 joint refused
        EXPECT_EQ(Invoke("dynamics.createBallJoint", { O(o), O(e), T("w") }), "true");
        EXPECT_EQ(c->GetJoint(Key("w"))->pOtherObject, nullptr);
        EXPECT_EQ(Invoke("dynamics.createSliderJoint", { O(o), O(e), T("v") }), "true");
        EXPECT_EQ(c->GetJoint(Key("v"))->pOtherObject, e);
        EXPECT_EQ(Join({ Invoke("dynamics.createHinge2Joint", { O(o), O(e), T("q") }), Invoke("dynamics.createHinge2Joint", { O(o), Nil(), T("q") }) }), "falsefalse");
        // Limits in radians, on the joint of their own type only
        Invoke("dynamics.setHingeJointAxisAngleLimitMax", { O(o), T("3"), N(90) });
        Invoke("dynamics.setHingeJointAxisAngleLimitMax", { O(o), T("w"), N(90) });
        EXPECT_FLOAT_EQ(c->GetJoint(Key("3"))->afParameters[7], 1.57079637f);
        EXPECT_EQ(c->GetJoint(Key("w"))->afParameters[7], 0.0f);                              // the ball joint kept its values
        Invoke("dynamics.createHinge2Joint", { O(o), O(d), T("x") });
        Invoke("dynamics.setHinge2JointAxis2MotorAcceleration", { O(o), T("x"), N(57.29578f) });
        EXPECT_NEAR(c->GetJoint(Key("x"))->afParameters[16], 1.0f, 1e-6f);
        Invoke("dynamics.setHinge2JointAxis1AngleLimitMin", { O(o), T("x"), N(-45) });
        Invoke("dynamics.setUniversalJointAxis2AngleLimitMin", { O(o), T("x"), N(-10) });      // not a universal joint
        EXPECT_EQ(Dump(o, d).find("-0.785398185") != std::string::npos, true);
        EXPECT_EQ(Dump(o, d).find("-0.17453292") == std::string::npos, true);
    });
}

// Spaces on the child of a turned and scaled parent, with the child inheriting the parent's rotation
// and scale and without
TEST_F(AIScriptAPI_DynamicsNativeTest, SpacesAgainstVectorsWorkedOutByHand)
{
    Object *c = MakeChild();
    Object *p = oObjects.At(Index(c) - 2);
    w.Within([&]( )
    {
        Invoke("dynamics.createSphereBody", { O(c), N(1) });
        Invoke("dynamics.createSphereBody", { O(p), N(1) });
    });
    DYNController &k = *c->GetDYNController();
    struct Row { const char *pName; float x, y, z, fSpace; Vector3 vInherit, vAlone; };
    // Setters: the vector reaching the controller, globally (inheriting / not inheriting)
    const Row aSetters[] = {
        { "dynamics.addForce",          0, 1, 0, 2,   Vector3(1, 0, 0),  Vector3(0, 0, 1) },     // local Y: global X (no scale) / Z
        { "dynamics.addForce",          0, 0, 1, 2.9f, Vector3(0, -1, 0), Vector3(0, -1, 0) },   // local Z: global -Y
        { "dynamics.addForce",          1, 0, 0, 1,   Vector3(0, 0, -1), Vector3(0, 0, -1) },    // parent X: global -Z
        { "dynamics.addForce",          0, 0, 3, 0,   Vector3(0, 0, 3),  Vector3(0, 0, 3) },
        { "dynamics.addForce",          0, 0, 3, 7,   Vector3(0, 0, 3),  Vector3(0, 0, 3) },     // any other space: global
    };
    for (bool bInherit : { true, false })
    {
        c->GetTransform().SetInheritsRotation(bInherit);
        c->GetTransform().SetInheritsScale(bInherit);
        for (const Row &r : aSetters)
        {
            SCOPED_TRACE(std::string(r.pName) + " " + F(r.fSpace) + (bInherit ? " inheriting" : " alone"));
            const Vector3 vBefore = k.GetConstantForce();
            w.Within([&]( ) { Invoke(r.pName, { O(c), N(r.x), N(r.y), N(r.z), N(r.fSpace) }); });
            const Vector3 v = k.GetConstantForce() - vBefore, e = bInherit ? r.vInherit : r.vAlone;
            EXPECT_NEAR(v.x, e.x, 1e-5f); EXPECT_NEAR(v.y, e.y, 1e-5f); EXPECT_NEAR(v.z, e.z, 1e-5f);
        }
    }
    // Velocities: set in one space, read back in all three; the set vector is global (2, 0, 0) in each row
    c->GetTransform().SetInheritsRotation(true);
    c->GetTransform().SetInheritsScale(true);
    std::string s;
    w.Within([&]( )
    {
        Invoke("dynamics.setLinearVelocity", { O(c), N(0), N(2), N(0), N(2) });
        s = F(k.GetLinearVelocity()) + " | " + Invoke("dynamics.getLinearVelocity", { O(c), N(0) }) + " | "
            + Invoke("dynamics.getLinearVelocity", { O(c), N(2) }) + " | " + Invoke("dynamics.getLinearVelocity", { O(c), N(1) }) + " | "
            + Invoke("dynamics.getLinearVelocity", { O(c), N(5) });
        Invoke("dynamics.setAngularVelocity", { O(c), N(1), N(0), N(0), N(1) });
        s += " | " + F(k.GetAngularVelocity()) + " | " + Invoke("dynamics.getAngularVelocity", { O(c), N(2) });
        Invoke("dynamics.setLinearVelocity", { O(p), N(2), N(0), N(0), N(1) });           // parent space without a parent: global
        s += " | " + Invoke("dynamics.getLinearVelocity", { O(p), N(1) });
    });
    // Global X is p's Z (read in parent space) and c's Y; global -Z is p's X, which is c's X
    ExpectNumbers(s, "2 0 0 | 2, 0, 0 | 0, 2, 0 | 0, 0, 2 | 2, 0, 0 | 0 0 -1 | 1, 0, 0 | 2, 0, 0");
    c->GetTransform().SetInheritsRotation(false);
    c->GetTransform().SetInheritsScale(false);
    w.Within([&]( )
    {
        // Alone: only c's own turn (90 about X) is undone, whatever the space above it
        Invoke("dynamics.setLinearVelocity", { O(c), N(0), N(0), N(2), N(0) });
        s = Invoke("dynamics.getLinearVelocity", { O(c), N(2) });
    });
    ExpectNumbers(s, "0, 2, 0");
    c->GetTransform().SetInheritsRotation(true);
    c->GetTransform().SetInheritsScale(true);
    // Joint anchors and axes in c's own space
    w.Within([&]( )
    {
        Invoke("dynamics.createBallJoint", { O(p), Nil(), T("b") });
        Invoke("dynamics.createHingeJoint", { O(c), Nil(), T("h") });
        Invoke("dynamics.setBallJointAnchor", { O(p), T("b"), N(10), N(1), N(-2), N(0) });     // (0, 1, -2) from p; global -Z is p's X; no scale
        s = F(p->GetDYNController()->GetJoint(Key("b"))->GetVector(0));
        const DYNController::Joint *h = k.GetJoint(Key("h"));
        Invoke("dynamics.setHingeJointAnchor", { O(c), T("h"), N(1), N(0), N(3), N(1) });      // (0, 0, 3) from c; p's Z is c's Y
        s += " | " + F(h->GetVector(0));
        Invoke("dynamics.setHingeJointAxis", { O(c), T("h"), N(2), N(0), N(0), N(0) });        // global X: p's Z, c's Y; unnormalised
        s += " | " + F(h->GetVector(1));
        Invoke("dynamics.setHingeJointAxis", { O(c), T("h"), N(0), N(0), N(2), N(1) });
        s += " | " + F(h->GetVector(1));
        Invoke("dynamics.setHingeJointAxis", { O(c), T("h"), N(0), N(0), N(2), N(2) });
        s += " | " + F(h->GetVector(1));
        Invoke("dynamics.setHingeJointAnchor", { O(c), T("h"), N(4), N(5), N(6), N(-1) });
        s += " | " + F(h->GetVector(0));
    });
    ExpectNumbers(s, "2 1 0 | 0 3 0 | 0 2 0 | 0 2 0 | 0 0 2 | 4 5 6");
}

// A sphere resting on a flat terrain and a sphere resting on a box, stepped by the scene
TEST_F(AIScriptAPI_DynamicsNativeTest, ContactsOfACollisionSteppedByTheScene)
{
    Scene *s = w.pScene;
    ASSERT_TRUE(s->CreateTerrain());
    const std::vector<float> aHeights(9 * 9, 0.0f);
    AddTestChunk(*s->GetTerrain(), Box(Vector3(-20.0f, 0.0f, -20.0f), Vector3(20.0f, 0.0f, 20.0f)), Vector3(0.0f), 9, aHeights.data());
    s->GetTerrain()->SetCollider(true);
    s->GetDynamicsManager()->Reinit();
    Object *a = oObjects.Make(0), *b = oObjects.Make(0), *e = oObjects.Make(0);
    w.Call("object.setTranslation(__obj(1), 0, 0.6, 0, object.kGlobalSpace) object.setTranslation(__obj(2), 5, 1.2, 0, object.kGlobalSpace) "
           "object.setTranslation(__obj(3), 5, 3, 0, object.kGlobalSpace)");
    w.Within([&]( )
    {
        Invoke("dynamics.createSphereBody", { O(a), N(0.5f) });
        Invoke("dynamics.createBoxBody", { O(b), N(1), N(1), N(1) });
        Invoke("dynamics.createSphereBody", { O(e), N(0.5f) });
        for (Object *p : { a, b, e }) { Invoke("dynamics.enableDynamics", { O(p), B(true) }); Invoke("dynamics.enableCollisions", { O(p), B(true) }); }
    });
    Frames(45);
    const DYNController &ka = *a->GetDYNController(), &ke = *e->GetDYNController();
    ASSERT_GE(ka.GetLastCollisionContactCount(), 1u);
    uint32_t iOnBox = ke.GetLastCollisionContactCount();
    for (uint32_t i = 0; i < ke.GetLastCollisionContactCount(); ++i) if (ke.GetLastCollisionContactAt(i)->pOtherObject == b) iOnBox = i;
    ASSERT_LT(iOnBox, ke.GetLastCollisionContactCount());
    w.Within([&]( )
    {
        const float n = float(ka.GetLastCollisionContactCount());
        EXPECT_EQ(Invoke("dynamics.getLastCollisionContactCount", { O(a) }), F(n));
        EXPECT_EQ(Invoke("dynamics.getLastCollisionTime", { O(a) }), "0");
        const Vector3 &vNormal = ka.GetLastCollisionContactAt(0)->vNormal, &vLast = ka.GetLastCollisionContactAt(uint32_t(n) - 1)->vPosition;
        EXPECT_NEAR(vNormal.y, 1.0f, 1e-3f);
        EXPECT_EQ(Invoke("dynamics.getLastCollisionContactNormalAt", { O(a), N(0) }), F(vNormal.x) + ", " + F(vNormal.y) + ", " + F(vNormal.z));
        EXPECT_EQ(Invoke("dynamics.getLastCollisionContactPositionAt", { O(a), N(n - 1) }), F(vLast.x) + ", " + F(vLast.y) + ", " + F(vLast.z));
        // Terrain: no other object; indexes at or past the count and -1: nils
        EXPECT_EQ(Invoke("dynamics.getLastCollisionContactObjectAt", { O(a), N(0) }), "nil");
        for (float f : { n, n + 5, -1.0f, 4294967296.0f + 512.0f })
        {
            EXPECT_EQ(Invoke("dynamics.getLastCollisionContactPositionAt", { O(a), N(f) }) + " | "
                      + Invoke("dynamics.getLastCollisionContactNormalAt", { O(a), N(f) }) + " | "
                      + Invoke("dynamics.getLastCollisionContactObjectAt", { O(a), N(f) }), "nil, nil, nil | nil, nil, nil | nil") << f;
        }
        // The box under the upper sphere: a handle on it
        EXPECT_EQ(Invoke("dynamics.getLastCollisionContactObjectAt", { O(e), N(float(iOnBox)) }), "<h:2>");
        EXPECT_EQ(NativeArgs(1, w.aInvoked).ReadHandle(0, AIStack::kHandleObject), b);
    });
}

// One rig through each binding, one after the other from the same place and the same step clock:
// equal controllers when built, equal motion after the steps
TEST_F(AIScriptAPI_DynamicsNativeTest, ARigBuiltThroughEitherBindingSimulatesAlike)
{
    // (function, values after the object and joint name); the partner gets the body calls too
    struct Step { const char *pName; std::vector<float> aValues; bool bWithPartner; const char *pJoint; };
    const Step aSteps[] = {
        { "createBoxBody", { 1, 0.5f, 2 }, false, nullptr },
        { "createSphereBody", { 0.5f }, true, nullptr },
        { "enableDynamics", { 1 }, true, nullptr },
        { "setMass", { 4 }, false, nullptr },
        { "setLinearDampingEx", { 0.1f, 0, 0.2f }, false, nullptr },
        { "createHingeJoint", { }, true, "h" },
        { "setHingeJointAnchor", { 1, 0, 0, 2 }, false, "h" },
        { "setHingeJointAxis", { 0, 0, 1, 1 }, false, "h" },
        { "setHingeJointAxisAngleLimitMin", { -30 }, false, "h" },
        { "setHingeJointAxisAngleLimitMax", { 45 }, false, "h" },
        { "addForce", { 0, 10, 0, 2 }, false, nullptr },
        { "addLinearImpulse", { 1, 0, 0, 2 }, false, nullptr },
        { "addAngularImpulse", { 0, 0.5f, 0, 0 }, false, nullptr },
        { "setAngularVelocity", { 0, 1, 0, 2 }, false, nullptr },
    };
    std::string aStates[2], aSimulated[2];
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        Object *a = oObjects.Make(0), *b = oObjects.Make(0);
        const std::string sA = "__obj(" + std::to_string(Index(a)) + ")", sB = "__obj(" + std::to_string(Index(b)) + ")";
        w.Call("object.setTranslation(" + sA + ", 0, 5, 0, object.kGlobalSpace) object.setTranslation(" + sB + ", 2, 5, 0, object.kGlobalSpace) "
               "object.setRotation(" + sA + ", 0, 30, 0, object.kGlobalSpace)");
        if (iRun == 0)
        {
            w.Within([&]( )
            {
                for (const Step &s : aSteps)
                {
                    const std::string sName = std::string("dynamics.") + s.pName;
                    std::vector<VLMX::AIVariable> aArgs = { O(a) };
                    if (s.pJoint && s.bWithPartner) aArgs.push_back(O(b));
                    if (s.pJoint) aArgs.push_back(T(s.pJoint));
                    for (float f : s.aValues) aArgs.push_back(N(f));
                    Invoke(sName.c_str(), aArgs);
                    if (s.bWithPartner && !s.pJoint) { aArgs[0] = O(b); Invoke(sName.c_str(), aArgs); }
                }
            });
        }
        else
        {
            std::string sLua;
            for (const Step &s : aSteps)
            {
                std::string sArgs;
                if (s.pJoint && s.bWithPartner) sArgs += ", " + sB;
                if (s.pJoint) sArgs += std::string(", '") + s.pJoint + "'";
                for (float f : s.aValues) sArgs += ", " + F(f);
                sLua += std::string("dynamics.") + s.pName + "(" + sA + sArgs + ") ";
                if (s.bWithPartner && !s.pJoint) sLua += std::string("dynamics.") + s.pName + "(" + sB + sArgs + ") ";
            }
            w.Call(sLua);
        }
        aStates[iRun] = Dump(a, b);
        EXPECT_EQ(w.pScene->GetDynamicsManager()->GetTimeAccumulator(), 0.0f);
        Frames(4);                                                          // 1/32 s frames of 1/120 s steps: 15 steps
        const DYNController &k = *a->GetDYNController();
        EXPECT_GT(k.GetLinearVelocity().Length(), 0.1f);
        aSimulated[iRun] = F(a->GetTransform().GetTranslation(Transform::kGlobalSpace)) + " " + F(b->GetTransform().GetTranslation(Transform::kGlobalSpace))
                         + " " + F(k.GetLinearVelocity()) + " " + F(k.GetAngularVelocity()) + " " + F(b->GetDYNController()->GetLinearVelocity());
        // Out of the way of the next run, and a fresh step clock
        a->DestroyDYNController();
        b->DestroyDYNController();
        w.pScene->GetDynamicsManager()->Reinit();
    }
    // The solver's own ordering differs from run to run: the motion agrees closely, not bit for bit
    EXPECT_EQ(aStates[0], aStates[1]);
    ExpectNumbers(aSimulated[0], aSimulated[1], 1e-3f);
}

} // namespace
