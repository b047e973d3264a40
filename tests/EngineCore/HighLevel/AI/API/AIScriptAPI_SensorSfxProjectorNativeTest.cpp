// Packages "sensor", "sfx" and "projector" through their native callbacks: every callback against
// its Lua twin on twin objects (a child of a turned and scaled parent each, with the attribute and
// without), then the rules the two bindings do not share or that are worth a worked example:
// sensor boxes and the any-sensor-active bit, spaces against values worked out by hand, the
// projector's clip-mask bits modulo 32, its maps and its movie controls.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using VelmoTest::ScriptObjects;

namespace {

// Nine significant digits are enough to bring any float back unchanged, so equal texts mean equal
// values. They also show rounding: 0.001f prints as 0.00100000005.
std::string F( float f )
{
    char a[32];
    std::snprintf(a, sizeof a, "%.9g", double(f));
    return a;
}

std::string F( const Vector3 &v )       { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

// Texts joined in the order written (the elements of a braced list are evaluated in order)
std::string Join( std::initializer_list<std::string> a )  { std::string s; for (const std::string &t : a) s += t; return s; }

// Printed numbers against the expected ones, each within 1e-5
void ExpectNumbers( const std::string &sGot, const std::string &sExpected )
{
    // Tries to read a number at each position and steps one character on when there is none, so
    // commas, bars and spaces are skipped and need not match. A 'nil' is skipped as well, but then
    // the count comes out short and the size check below reports it.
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
    // The tolerance is there because turns by 90 degrees leave small rounding errors, which a
    // comparison of texts would not forgive.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << sGot << " at " << i;
}

// The twins without the attribute: resets leave them so
std::set<const Object *> aBare;

// Holds what the tests share: the harness that runs native callbacks and Lua calls, the objects
// both of them address, a particle system, a trail and one map of each kind. The parity tests
// build twin objects with MakeChild and hand them to RunParity; the other tests call Invoke with
// values worked out beforehand.
class AIScriptAPI_SensorSfxProjectorNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        oObjects.Attach(w);
        ASSERT_TRUE(GFXParticleSystem::Create(&pSystem));
        pSystem->SetSystemUseSynchronousUpdate(true);
        // With at most 16 particles, the particle indexes 16 and -1 used by the sfx parity test
        // are always out of range.
        pSystem->SetParticleMaxCount(16);
        ASSERT_TRUE(GFXPolygonTrail::Create(&pTrail));
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        // The position in this array is the map type number that projector.setMap takes, so
        // apMaps[4] is the movie. Slot 0 stands for no map and stays null.
        const uint32_t aTypes[6] = { 0, Resource::kTypeTexture, Resource::kTypeTextureClip, Resource::kTypeRenderMap,
                                     Resource::kTypeMovie, Resource::kTypePixelMap };
        // All five share one name, so only the type passed with it decides which resource is
        // found.
        for (uint32_t i = 1; i <= 5; ++i) apMaps[i] = f->CreatePersistantResource(aTypes[i], String("map"));
    }
    void TearDown( ) override
    {
        oObjects.Detach();
        // The set is global and holds plain addresses. If it were kept, an object of a later test
        // that landed on an old address would be reset as a bare one.
        aBare.clear();
        // A map that could not be created is null here, hence the test before Release.
        for (uint32_t i = 1; i <= 5; ++i) if (apMaps[i]) apMaps[i]->Release();
        pSystem->Release();
        pTrail->Release();
    }

    std::string Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs ) { return w.Invoke(pName, aArgs); }
    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }
    // The tests make their handles inside w.Within, and RunParity waits until then to fill in
    // hObject; new calls should do the same.
    VLMX::AIVariable O( Object *p )                 { return w.MakeHandle(AIStack::kHandleObject, p); }
    // Gives the number that __obj() takes in a script, counted from 1. The search has no end
    // check, so p must be one of the objects made by oObjects.
    size_t Index( const Object *p ) const           { size_t i = 0; while (oObjects.At(i) != p) ++i; return i + 1; }

    // Parent p (made first) at (10, 0, 0) turned 90 degrees about Y (its X axis is global -Z, its Z
    // axis global X) and scaled by 2; child c at (1, 0, 0) in p's space, turned 90 degrees about X
    // (its Y axis is p's Z, so global X; its Z axis is p's -Y, so global -Y). Returns the child.
    Object *MakeChild( uint32_t iType )
    {
        Object *p = oObjects.Make(0), *c = oObjects.Make(iType);
        const std::string sP = "__obj(" + std::to_string(Index(p)) + ")", sC = "__obj(" + std::to_string(Index(c)) + ")";
        // The parent's transform is set in global space and the child's in parent space, so the
        // link has to be made first. The child's numbers then refer to the turned and scaled
        // parent.
        w.Call("object.setParent(" + sC + ", " + sP + ", false) object.setRotation(" + sP + ", 0, 90, 0, object.kGlobalSpace) "
               "object.setScale(" + sP + ", 2, 2, 2) object.setTranslation(" + sP + ", 10, 0, 0, object.kGlobalSpace) "
               "object.setTranslation(" + sC + ", 1, 0, 0, object.kParentSpace) object.setRotation(" + sC + ", 90, 0, 0, object.kParentSpace)");
        return c;
    }

    // Each callback of the package against its Lua twin, over eight argument sets (the seventh with a
    // number for a handle, the last on objects without the attribute): equal results, equal dumps
    // afterwards. fReset runs on both
    // twins before each call, fBetween after the native call.
    struct Parity
    {
        const ScriptAPIPackage *pPackage;
        // Has to bring a twin to the same state whatever the call before did to it, since each of
        // the many calls starts from here.
        std::function<void( Object * )> fReset;
        std::function<std::string( const Object * )> fDump;
        std::function<void( )> fBetween;
        // Each list needs eight values, because it is indexed by the set number without a check. A
        // number parameter not listed here takes its values from aNumbers.
        std::map<std::string, std::vector<float>> aValues;      // per parameter name, one per set
    };
    // Returns the number of calls compared. A function without a native callback is skipped
    // without a failure, so the caller has to check the total to notice one that went missing.
    uint32_t RunParity( const Parity &o, Object *a, Object *b, Object *pBareA, Object *pBareB )
    {
        // Set and parameter position together choose the value: in set 2 the second parameter gets
        // entry 3, the largest float, and the third gets 0. Neighbouring parameters thus differ
        // within a call.
        const float aNumbers[] = { 1.5f, -2.0f, 90.0f, 3.4028235e38f, 0.0f, 0.25f, -0.5f, 720.0f, 7.0f, 0.0001f };
        // One name for each set: one that is found, an empty one, one that does not exist, and nil
        // for the null pointer.
        const std::vector<const char *> aNames = { "map", "", "nothing", nullptr, "map", "map", "map", "map" };
        uint32_t n = 0;
        for (uint32_t f = 0; f < o.pPackage->GetFunctionCount(); ++f)
        {
            const ScriptAPIFunction *r = o.pPackage->GetFunctionAt(f);
            const std::string sName = std::string(o.pPackage->GetName()) + "." + r->pName;
            if (NativeCallHarness::Find(sName.c_str()) == nullptr) continue;
            std::vector<std::string> aParameters;
            // Splits the table's parameter text at each comma and space, so the names there choose
            // the kind of value passed. A function without parameters leaves the list empty.
            for (std::string s = r->pParameterNames; !s.empty(); )
            {
                const size_t e = s.find(", ");
                aParameters.push_back(s.substr(0, e));
                s = e == std::string::npos ? "" : s.substr(e + 2);
            }
            for (uint32_t iSet = 0; iSet < 8; ++iSet)
            {
                SCOPED_TRACE(sName + " set " + std::to_string(iSet));
                Object *pNative = iSet == 7 ? pBareA : a, *pLua = iSet == 7 ? pBareB : b;
                // Both twins are reset before each call, so a difference can come only from this
                // call and not from one that ran earlier.
                o.fReset(pNative);
                o.fReset(pLua);
                std::vector<VLMX::AIVariable> aArgs;
                std::string sLua;
                for (size_t k = 0; k < aParameters.size(); ++k)
                {
                    const std::string &s = aParameters[k];
                    VLMX::AIVariable v;
                    std::string sText;
                    const auto i = o.aValues.find(s);
                    // Only the script's text is written here. The native argument stays nil until
                    // the call itself, where it becomes a handle to the native twin, or the number
                    // 5 in set 6.
                    if (s == "hObject") sText = iSet == 6 ? "5" : "__obj(" + std::to_string(Index(pLua)) + ")";
                    else if (s == "kMapName")
                    {
                        const char *p = aNames[iSet];
                        sText = p ? std::string("'") + p + "'" : "nil";
                        if (p) v = T(p);
                    }
                    else if (s[0] == 'b') { v = B(iSet % 2 == 0); sText = iSet % 2 == 0 ? "true" : "false"; }
                    else
                    {
                        const float fv = i != o.aValues.end() ? i->second[iSet] : aNumbers[(iSet + k) % std::size(aNumbers)];
                        v = N(fv);
                        // Written with nine digits so that the script reads the same float the
                        // native callback gets; a shorter text could make the twins differ through
                        // rounding.
                        sText = F(fv);
                    }
                    aArgs.push_back(v);
                    sLua += (k ? ", " : "") + sText;
                }
                std::string sNative;
                w.Within([&]( )
                {
                    for (size_t k = 0; k < aParameters.size(); ++k) if (aParameters[k] == "hObject") aArgs[k] = iSet == 6 ? N(5) : O(pNative);
                    sNative = Invoke(sName.c_str(), aArgs);
                });
                // Taken before the Lua call, because the twins share resources such as the movie,
                // and the second call would otherwise show up in the first one's dump.
                const std::string sNativeDump = o.fDump(pNative);
                if (o.fBetween) o.fBetween();
                EXPECT_EQ(sNative, w.Call("return " + sName + "(" + sLua + ")")) << sLua;
                // Comparing the state as well as the results covers the setters, many of which
                // return nothing that could differ.
                EXPECT_EQ(sNativeDump, o.fDump(pLua)) << sLua;
                ++n;
            }
        }
        return n;
    }

    NativeCallHarness   w;
    ScriptObjects       oObjects;
    GFXParticleSystem  *pSystem = nullptr;
    GFXPolygonTrail    *pTrail = nullptr;
    Resource           *apMaps[6] = { };
};

// Three sensors: a sphere, a box, a sphere
void ResetSensors( Object *p )
{
    // The old sensors go even from a bare twin, because the call under test may have added one.
    // The early return then leaves the bare object without the attribute.
    if (p->GetType() & Object::kTypeSensor) AIScriptAPI_Sensor::RemoveAll(p);
    if (aBare.count(p)) return;
    AIScriptAPI_Sensor::Add(p, 1);
    AIScriptAPI_Sensor::Add(p, 2);
    AIScriptAPI_Sensor::Add(p, 1);
    AIScriptAPI_Sensor::SetBoxSizeAt(p, 1, Vector3(2.0f, 4.0f, 6.0f));
    // Index 2 is the second sphere. The box at index 1 gets a size and this one a centre, so a
    // callback that mixes up indexes or shapes shows in the dump.
    AIScriptAPI_Sensor::SetSphereCenterAt(p, 2, Vector3(1.0f, 2.0f, 3.0f), Transform::kLocalSpace);
}

std::string DumpSensors( const Object *p )
{
    const ObjectSensorAttributes *a = AIScriptAPI_Sensor::GetSensors(p);
    // Tells an object without the attribute from one that has it but holds no sensors, so a
    // callback that leaves an empty attribute behind is noticed.
    if (a == nullptr) return (p->GetType() & Object::kTypeSensor) ? "attribute without sensors" : "none";
    std::ostringstream s;
    s << "any " << a->HasAtLeastOneActiveSensor();
    for (uint32_t i = 0; i < a->GetSensorCount(); ++i)
        s << " [" << a->IsSensorActiveAt(i) << " " << int(a->GetSensorIDAt(i)) << " " << int(a->GetSensorTypeAt(i)) << " "
          << int(a->GetSensorShapeTypeAt(i)) << " " << a->GetSensorCollisionCategoryAt(i).GetBits() << " " << a->GetSensorCollisionMaskAt(i).GetBits()
          << " " << F(a->GetSensorLocalBoxAt(i).min) << " / " << F(a->GetSensorLocalBoxAt(i).max) << " r " << F(a->GetSensorLocalSphereAt(i).GetRadius()) << "]";
    return s.str();
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, SensorCallbacksMatchTheirLuaTwins)
{
    Object *a = MakeChild(0), *b = MakeChild(0), *ca = oObjects.Make(0), *cb = oObjects.Make(0);
    aBare = { ca, cb };
    Parity o;
    o.pPackage = &AIScriptAPI_Sensor::oInstance;
    o.fReset = ResetSensors;
    o.fDump = DumpSensors;
    // Sets 0 to 2 name the three sensors and 1.9 tests a fraction. -1 and 3 lie outside the list,
    // and 4294967296 is 2 to the power 32, which no 32-bit index can hold.
    o.aValues["nIndex"] = { 0, 1, 2, -1, 3, 4294967296.0f, 1.9f, 0 };
    o.aValues["kSpace"] = { 0, 1, 2, 5, 2.9f, -1, 4294967298.0f, 1 };
    // 258 is 2 in its low byte and 3.7 has a fraction, so the twins must agree on how a number
    // becomes a shape type; 0 and -1 go with the valid ones.
    o.aValues["kShapeType"] = { 1, 2, 3.7f, 258, -1, 0, 1, 2 };
    o.aValues["nID"] = { 300, -1, 7, 0, 255, 256, 1.9f, 2 };
    o.aValues["nBit"] = { 3, -1, 15, 16, 33, 0, 47, 4294967296.0f };
    // 22 callbacks with 8 sets each make 176 calls. A callback added to the package changes the
    // first factor.
    EXPECT_EQ(RunParity(o, a, b, ca, cb), 22u * 8u);
}

// Three emitters and two trails
void ResetSfx( Object *p, GFXParticleSystem *pSystem, GFXPolygonTrail *pTrail )
{
    // Dropping the whole attribute clears emitters, trails and fields in one go. It is then built
    // anew, so MakeChild's own attribute serves only until the first reset.
    if (p->GetType() & Object::kTypeSfx) p->DestroySfxAttributes();
    if (aBare.count(p)) return;
    ASSERT_TRUE(p->CreateSfxAttributes());
    ObjectSfxAttributes *a = p->GetSfxAttributes();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a->CreateParticleEmitter(pSystem));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(a->CreatePolygonTrail(pTrail));
}

std::string DumpSfx( const Object *p )
{
    typedef AIScriptAPI_Sfx S;
    const ObjectSfxAttributes *a = S::GetSfx(p);
    if (a == nullptr) return "none";
    std::ostringstream s;
    for (uint32_t i = 0; i < S::GetParticleEmitterCount(p); ++i)
    {
        const GFXParticleSystemInstance *e = S::GetEmitter(p, i);
        const Quaternion &q = e->GetEmitterOrientation();
        s << "[" << F(e->GetEmitterPosition()) << " q " << F(q.x) << " " << F(q.y) << " " << F(q.z) << " " << F(q.w)
          << " " << F(e->GetEmitterGenerationRate()) << " " << F(e->GetEmitterScaleFactor()) << " " << F(e->GetEmitterLifeTimeFactor())
          << " " << F(e->GetEmitterInitialSpeedFactorStored()) << " " << F(e->GetEmitterKillBox().min) << " / " << F(e->GetEmitterKillBox().max)
          << " " << e->GetEmitterUseKillBox() << e->GetEmitterUseCustomForce() << " " << F(e->GetEmitterCustomForce())
          << " " << e->IsPaused() << " " << e->GetParticleAliveCount() << " fields " << e->GetFieldCount() << "] ";
    }
    for (uint32_t i = 0; i < S::GetParticleAttractorFieldCount(p); ++i)
    {
        // The getters fill these through references. Starting values make the text predictable
        // even if a getter writes nothing.
        uint8_t t = 0;
        float f = 0.0f;
        Vector3 v;
        S::GetParticleAttractorFieldShapeType(p, i, t);
        S::GetParticleAttractorFieldStrength(p, i, f);
        S::GetParticleAttractorFieldPointPosition(p, i, Transform::kLocalSpace, v);
        s << "field " << int(t) << " " << F(f) << " " << F(v) << " ";
    }
    for (uint32_t i = 0; i < S::GetTrailCount(p); ++i)
    {
        const GFXPolygonTrailInstance *t = S::GetTrail(p, i);
        s << "trail " << F(t->GetAnchorPosition0()) << " / " << F(t->GetAnchorPosition1()) << " " << t->IsPaused() << " " << t->GetSegmentAliveCount() << " ";
    }
    return s.str();
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, SfxCallbacksMatchTheirLuaTwins)
{
    Object *a = MakeChild(Object::kTypeSfx), *b = MakeChild(Object::kTypeSfx), *ca = oObjects.Make(0), *cb = oObjects.Make(0);
    // ResetSfx would give these two an attribute as well; being listed here is what keeps set 7 on
    // objects without one.
    aBare = { ca, cb };
    Parity o;
    o.pPackage = &AIScriptAPI_Sfx::oInstance;
    o.fReset = [&]( Object *p ) { ResetSfx(p, pSystem, pTrail); };
    o.fDump = DumpSfx;
    o.aValues["nIndex"] = { 0, 1, 2, -1, 3, 4294967296.0f, 1.9f, 0 };
    o.aValues["nParticle"] = { 0, 1, -1, 16, 0, 2, 0, 0 };
    o.aValues["kSpace"] = { 0, 1, 2, 5, 2.9f, -1, 4294967298.0f, 1 };
    o.aValues["kShapeType"] = { 0, 1, 2.9f, 258, -1, 7, 0, 1 };
    EXPECT_EQ(RunParity(o, a, b, ca, cb), 46u * 8u);
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, ProjectorCallbacksMatchTheirLuaTwins)
{
    Object *a = MakeChild(Object::kTypeProjector), *b = MakeChild(Object::kTypeProjector), *ca = oObjects.Make(0), *cb = oObjects.Make(0);
    MOVMovie *m = static_cast<MOVMovie *>(apMaps[4]);
    ASSERT_NE(m, nullptr);
    Parity o;
    o.pPackage = &AIScriptAPI_Projector::oInstance;
    // Every second set starts from the movie map, the others from the texture; colour, opacity and
    // a few clip bits set
    uint32_t iReset = 0;
    o.fReset = [&]( Object *p )
    {
        ObjectProjectorAttributes *r = AIScriptAPI_Projector::GetProjector(p);
        if (r == nullptr) return;
        // The counter goes up once for each twin, so halving it gives both the same map: resets 0
        // and 1 take the texture, 2 and 3 the movie. Bare objects return before they count, which
        // leaves seven pairs for each function. As seven is odd, a set that starts from the
        // texture for one function starts from the movie for the next.
        AIScriptAPI_Projector::SetMap(p, String("map"), (iReset++ / 2) % 2 ? 4 : 1);
        AIScriptAPI_Projector::SetColor(p, 0.2f, 0.4f, 0.6f);
        AIScriptAPI_Projector::SetOpacity(p, 0.5f);
        // Sets bits 0 and 4 to 7. Of the bits named below, 32 finds one that is set (0), while 3,
        // 33 and 15 find clear ones.
        r->GetClipMask().SetBits(0x00F1);
        m->Play();
    };
    o.fDump = [&]( const Object *p )
    {
        const ObjectProjectorAttributes *r = AIScriptAPI_Projector::GetProjector(p);
        if (r == nullptr) return std::string("none");
        std::ostringstream s;
        // Colour is printed in hexadecimal, and std::dec must follow or the mask and flags would
        // be too. The map is compared with the fixture's map of that type, so the text says
        // whether it is the right one without printing an address.
        s << std::hex << r->GetColor().GetR8G8B8A8() << std::dec << " " << F(r->GetPerspFov()) << " " << F(r->GetClipMin()) << " " << F(r->GetClipMax())
          << " " << r->GetClipMask().GetBits() << " map " << int(r->GetMapType()) << " " << (r->GetMapAsUnknown() == apMaps[r->GetMapType() % 6])
          << " movie " << m->GetStateFlags();
        return s.str();
    };
    // One movie serves both twins. After a native pause or stop it would still be halted when the
    // Lua twin starts, so it is set playing again in between.
    o.fBetween = [&]( ) { m->Play(); };
    // 257 and 260 are 1 and 4 in their low byte, and 9 names no map type.
    o.aValues["sMapType"] = { 1, 4, 2, 3, 5, 9, 257, 260 };
    o.aValues["nBit"] = { 3, 33, 15, 47, 31, 32, -31, 4294967296.0f };   // taken modulo 32 by both
    EXPECT_EQ(RunParity(o, a, b, ca, cb), 16u * 8u);
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, SensorBoxesSpheresAndTheActiveBit)
{
    Object *o = oObjects.Make(0);
    w.Within([&]( )
    {
        EXPECT_EQ(Invoke("sensor.add", { O(o), N(2) }), "true");
        // The attribute comes into being with the first sensor, so the pointer can be fetched only
        // now. It is good until the last sensor is removed further down; after that the test goes
        // through callbacks and o alone.
        const ObjectSensorAttributes *a = o->GetSensorAttributes();
        ASSERT_NE(a, nullptr);
        // What a new box starts with: size 0, active, ID 0, bit 0 set in category and mask. Its
        // sphere radius reads 1 although it is a box.
        EXPECT_EQ(Join({ Invoke("sensor.getCount", { O(o) }), " ", Invoke("sensor.getShapeTypeAt", { O(o), N(0) }), " ",
                         Invoke("sensor.getBoxSizeAt", { O(o), N(0) }), " ", Invoke("sensor.isActiveAt", { O(o), N(0) }), " ",
                         Invoke("sensor.getIDAt", { O(o), N(0) }), " ", Invoke("sensor.getCategoryBitAt", { O(o), N(0), N(0) }), " ",
                         Invoke("sensor.getMaskBitAt", { O(o), N(0), N(0) }), " ", Invoke("sensor.getSphereRadiusAt", { O(o), N(0) }) }),
                  "1 2 0, 0, 0 true 0 true true 1");
        // Centre then size, size then centre, negative sizes
        Invoke("sensor.setBoxCenterAt", { O(o), N(0), N(1), N(1), N(1), N(2) });
        Invoke("sensor.setBoxSizeAt", { O(o), N(0), N(2), N(4), N(6) });
        // Centre (1, 1, 1) with half of (2, 4, 6) on each side: 1 - 1, 1 - 2, 1 - 3 and 1 + 1, 1 +
        // 2, 1 + 3. The size keeps the centre that was set before it.
        EXPECT_EQ(F(a->GetSensorLocalBoxAt(0).min) + " / " + F(a->GetSensorLocalBoxAt(0).max), "0 -1 -2 / 2 3 4");
        EXPECT_EQ(Invoke("sensor.getBoxCenterAt", { O(o), N(0), N(2) }), "1, 1, 1");
        // 7 is no space of its own and is taken as local. The size stays (2, 4, 6), so the corners
        // are 5 -/+ 1, 0 -/+ 2 and 0 -/+ 3.
        Invoke("sensor.setBoxCenterAt", { O(o), N(0), N(5), N(0), N(0), N(7) });
        EXPECT_EQ(F(a->GetSensorLocalBoxAt(0).min) + " / " + F(a->GetSensorLocalBoxAt(0).max), "4 -2 -3 / 6 2 3");
        // Half of -2 is -1, so around the centre 5 the minimum becomes 6 and the maximum 4. The
        // corners are stored swapped, while getBoxSizeAt gives the size without its sign.
        Invoke("sensor.setBoxSizeAt", { O(o), N(0), N(-2), N(2), N(2) });
        EXPECT_EQ(F(a->GetSensorLocalBoxAt(0).min) + " / " + F(a->GetSensorLocalBoxAt(0).max), "6 -1 -1 / 4 1 1");
        EXPECT_EQ(Invoke("sensor.getBoxSizeAt", { O(o), N(0) }), "2, 2, 2");
        // A sphere written over a box moves its minimum corner only; radii unclamped
        Invoke("sensor.setSphereCenterAt", { O(o), N(0), N(0), N(0), N(0), N(2) });
        Invoke("sensor.setSphereRadiusAt", { O(o), N(0), N(-1) });
        EXPECT_EQ(F(a->GetSensorLocalBoxAt(0).min) + " / " + F(a->GetSensorLocalBoxAt(0).max), "0 0 0 / 4 1 1");
        EXPECT_EQ(Invoke("sensor.getSphereRadiusAt", { O(o), N(0) }) + " " + Invoke("sensor.getSphereCenterAt", { O(o), N(0), N(7) }), "-1 0, 0, 0");
        // IDs and shape types as low bytes; indexes unsigned against the count
        Invoke("sensor.setIDAt", { O(o), N(0), N(300) });
        // 300 - 256 = 44: the ID keeps only its low byte, and so -1 below reads back as 255.
        EXPECT_EQ(Invoke("sensor.getIDAt", { O(o), N(0) }), "44");
        Invoke("sensor.setIDAt", { O(o), N(0), N(-1) });
        EXPECT_EQ(Invoke("sensor.getIDAt", { O(o), N(0) }), "255");
        EXPECT_EQ(Invoke("sensor.add", { O(o), N(3.7f) }), "true");
        // Two sensors exist, so index 2 is one past the end, and -1 becomes a very large unsigned
        // index. A getter with three results gives nil for each of them.
        EXPECT_EQ(Join({ Invoke("sensor.getShapeTypeAt", { O(o), N(1) }), " ", Invoke("sensor.getShapeTypeAt", { O(o), N(2) }), " ",
                         Invoke("sensor.getShapeTypeAt", { O(o), N(-1) }), " ", Invoke("sensor.getBoxSizeAt", { O(o), N(2) }) }),
                  "3 nil nil nil, nil, nil");
        // The any-sensor-active bit
        Invoke("sensor.setActiveAt", { O(o), N(0), B(false) });
        EXPECT_TRUE(a->HasAtLeastOneActiveSensor());                                  // sensor 1 is still active
        Invoke("sensor.setActiveAt", { O(o), N(1), B(false) });
        EXPECT_FALSE(a->HasAtLeastOneActiveSensor());
        Invoke("sensor.setActiveAt", { O(o), N(1), B(false) });                        // as it was: nothing
        EXPECT_FALSE(a->HasAtLeastOneActiveSensor());
        Invoke("sensor.setActiveAt", { O(o), N(0), B(true) });
        EXPECT_TRUE(a->HasAtLeastOneActiveSensor());
        Invoke("sensor.setAllActive", { O(o), B(false) });
        EXPECT_FALSE(a->HasAtLeastOneActiveSensor());
        // Bits 0 to 15 only
        for (float f : { -1.0f, 3.0f, 15.0f, 16.0f, 33.0f }) Invoke("sensor.setCategoryBitAt", { O(o), N(0), N(f), B(true) });
        // Bits 3 and 15 join bit 0, which a new sensor already has: 0x8000 + 0x8 + 0x1. -1, 16 and
        // 33 are ignored, whereas the projector would take 33 as bit 1.
        EXPECT_EQ(a->GetSensorCollisionCategoryAt(0).GetBits(), 0x8009u);
        // The last sensor removed takes the attribute
        Invoke("sensor.removeAt", { O(o), N(5) });
        EXPECT_EQ(Invoke("sensor.getCount", { O(o) }), "2");
        Invoke("sensor.removeAt", { O(o), N(0) });
        // The same index twice is right, because the sensor left over has moved down to index 0.
        Invoke("sensor.removeAt", { O(o), N(0) });
        EXPECT_FALSE(o->GetType() & Object::kTypeSensor);
        EXPECT_EQ(Invoke("sensor.getCount", { O(o) }) + Invoke("sensor.isActiveAt", { O(o), N(0) }), "0false");
        // With no sensors this has nothing to act on, and the count of 1 after the next add shows
        // that it left none behind.
        Invoke("sensor.setAllActive", { O(o), B(true) });
        EXPECT_EQ(Join({ Invoke("sensor.add", { O(o), N(1) }), Invoke("sensor.getCount", { O(o) }) }), "true1");
        EXPECT_EQ(Invoke("sensor.add", { N(3), N(1) }), "false");
    });
}

// Points, rotations and forces of the child of a turned and scaled parent, in the three spaces
TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, SpacesAgainstValuesWorkedOutByHand)
{
    Object *s = MakeChild(Object::kTypeSfx), *c = MakeChild(0);
    ResetSfx(s, pSystem, pTrail);
    std::string r;
    w.Within([&]( )
    {
        // Sensor centre: c's origin is global (10, 0, -2) (p's X is global -Z, scaled 2), so global
        // (11, 2, -3) lies (1, 2, -1) from it: p's Z + 2 p's Y + p's X, halved by p's scale: (0.5, 1, 0.5)
        // in p's axes; p's Y is c's -Z and p's Z is c's Y: local (0.5, 0.5, -1)
        Invoke("sensor.add", { O(c), N(1) });
        // The last argument is the space: 0 global, 1 parent, anything else here local. The stored
        // minimum corner is read next to the getter's answer, so both directions of the conversion
        // are tested.
        Invoke("sensor.setSphereCenterAt", { O(c), N(0), N(11), N(2), N(-3), N(0) });
        r = F(c->GetSensorAttributes()->GetSensorLocalBoxAt(0).min) + " | " + Invoke("sensor.getSphereCenterAt", { O(c), N(0), N(0) }) + " | ";
        // Parent (1, 0, 2): c's origin (1, 0, 0) plus p's Z 2, which is c's Y: local (0, 2, 0)
        Invoke("sensor.setSphereCenterAt", { O(c), N(0), N(1), N(0), N(2), N(1) });
        r += F(c->GetSensorAttributes()->GetSensorLocalBoxAt(0).min) + " | " + Invoke("sensor.getSphereCenterAt", { O(c), N(0), N(1) }) + " | "
             + Invoke("sensor.getSphereCenterAt", { O(c), N(0), N(9) }) + " | ";
        // The sfx child's custom force: a direction (no translation, scale or zero shift)
        Invoke("sfx.setParticleEmitterCustomForce", { O(s), N(0), N(2), N(0), N(0), N(0) });   // global X: p's Z halved, c's Y
        r += Invoke("sfx.getParticleEmitterCustomForce", { O(s), N(0) }) + " | ";
        Invoke("sfx.setParticleEmitterCustomForce", { O(s), N(0), N(0), N(0), N(2), N(1) });   // parent Z: c's Y
        r += Invoke("sfx.getParticleEmitterCustomForce", { O(s), N(0) }) + " | ";
        Invoke("sfx.setParticleEmitterCustomForce", { O(s), N(0), N(0), N(0), N(0), N(0) });   // zero stays zero
        // As a point, the zero would pick up the child's offset from the global origin; a
        // direction has no position and stays (0, 0, 0).
        r += Invoke("sfx.getParticleEmitterCustomForce", { O(s), N(0) }) + " | ";
        // The emitter's position: a point into local space and back
        Invoke("sfx.setParticleEmitterTranslationAt", { O(s), N(1), N(11), N(2), N(-3), N(0) });
        // s and c stand alike under their parents, so the global point used for the sensor centre
        // must give the same local result, (0.5, 0.5, -1).
        r += F(s->GetSfxAttributes()->GetParticleEmitterAt(1)->GetEmitterPosition());
    });
    ExpectNumbers(r, "0.5 0.5 -1 | 11, 2, -3 | 0 2 0 | 1, 0, 2 | 0, 2, 0 | 0, 1, 0 | 0, 2, 0 | 0, 0, 0 | 0.5 0.5 -1");
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, ProjectorBitsModulo32AndItsValues)
{
    Object *p = oObjects.Make(Object::kTypeProjector), *d = oObjects.Make(0);
    ObjectProjectorAttributes &a = *p->GetProjectorAttributes();
    w.Within([&]( )
    {
        a.GetClipMask().SetBits(0);
        // 20 stays 20 and -1 becomes 31 modulo 32. Both lie above the bits that show up in the
        // mask, so neither leaves a trace in the value expected below.
        for (float f : { 33.0f, 20.0f, 47.0f, -1.0f, 4294967296.0f }) Invoke("projector.setClipMaskBit", { O(p), N(f), B(true) });
        EXPECT_EQ(a.GetClipMask().GetBits(), 0x8003u);                               // 33: 1, 47: 15, 2^32: 0
        EXPECT_EQ(Join({ Invoke("projector.getClipMaskBit", { O(p), N(33) }), Invoke("projector.getClipMaskBit", { O(p), N(17) }),
                         Invoke("projector.getClipMaskBit", { O(d), N(1) }) }), "truefalsefalse");
        // Field of view kept within [0.001, 2 pi] radians; clip distances
        Invoke("projector.setFieldOfView", { O(p), N(0) });
        EXPECT_FLOAT_EQ(a.GetPerspFov(), 0.001f);
        // The angle is set and read in degrees but kept in radians: 0.001 * 180 / pi is about
        // 0.0573. In the same way 720 degrees would be 4 pi and is held at 2 pi.
        EXPECT_NEAR(std::stof(Invoke("projector.getFieldOfView", { O(p) })), 0.0573f, 1e-4f);
        Invoke("projector.setFieldOfView", { O(p), N(720) });
        EXPECT_FLOAT_EQ(a.GetPerspFov(), 6.2831855f);
        Invoke("projector.setMinClipDistance", { O(p), N(-1) });
        Invoke("projector.setMaxClipDistance", { O(p), N(-5) });
        // The near distance is raised to 0.001, while the far one is kept as given, even negative
        // and below the near one.
        EXPECT_EQ(Invoke("projector.getMinClipDistance", { O(p) }) + " " + Invoke("projector.getMaxClipDistance", { O(p) }), "0.00100000005 -5");
        // The opacity kept by setColor; bytes read back times 1/255
        Invoke("projector.setOpacity", { O(p), N(0.5f) });
        Invoke("projector.setColor", { O(p), N(1), N(0.5f), N(-1) });
        // 0.5 * 255 = 127.5 is cut to 127, or 0x7F, and -1 is held at 0. Read back, 127 / 255
        // gives 0.498039246 and not 0.5.
        EXPECT_EQ(a.GetColor().GetR8G8B8A8(), 0xFF7F007Fu);
        EXPECT_EQ(Invoke("projector.getColor", { O(p) }) + " " + Invoke("projector.getOpacity", { O(p) }), "1, 0.498039246, 0 0.498039246");
        EXPECT_EQ(Invoke("projector.getColor", { O(d) }) + " " + Invoke("projector.getOpacity", { O(d) }), "0, 0, 0 0");
    });
    // The script twin takes bit numbers modulo 32 too: 33 names bit 1
    w.Call("projector.setClipMaskBit(__obj(1), 1, true) projector.setClipMaskBit(__obj(1), 33, false)");
    // The second call clears through 33 the bit that the first set through 1, so both numbers read
    // false.
    EXPECT_EQ(w.Call("return projector.getClipMaskBit(__obj(1), 33), projector.getClipMaskBit(__obj(1), 1)"), "false, false");
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, ProjectorMapsAndMovieControls)
{
    Object *p = oObjects.Make(Object::kTypeProjector);
    ObjectProjectorAttributes &a = *p->GetProjectorAttributes();
    MOVMovie *m = static_cast<MOVMovie *>(apMaps[4]);
    w.Within([&]( )
    {
        for (uint32_t i = 1; i <= 5; ++i)
        {
            Invoke("projector.setMap", { O(p), T("map"), N(float(i + 256)) });        // the low byte
            EXPECT_EQ(a.GetMapType(), i);
            // As the five maps share a name, only the pointer shows that the type chose the right
            // one.
            EXPECT_EQ(a.GetMapAsUnknown(), apMaps[i]);
        }
        Invoke("projector.setMap", { O(p), T("map"), N(1) });
        Invoke("projector.setMap", { O(p), T("nothing"), N(4) });                     // not found: kept
        Invoke("projector.setMap", { O(p), T("map"), N(9) });                         // no such type: kept
        EXPECT_EQ(a.GetMapAsUnknown(), apMaps[1]);
        // Movie controls only on a movie map
        const uint32_t iInitial = m->GetStateFlags();
        // The projector holds the texture at this point, so the movie's flags must stay as they
        // were.
        Invoke("projector.pauseMapMovie", { O(p) });
        EXPECT_EQ(m->GetStateFlags(), iInitial);
        Invoke("projector.setMap", { O(p), T("map"), N(4) });
        Invoke("projector.playMapMovie", { O(p) });
        EXPECT_EQ(m->GetStateFlags() & (MOVMovie::kStatePaused | MOVMovie::kStateWantStop), 0u);
        Invoke("projector.pauseMapMovie", { O(p) });
        EXPECT_TRUE(m->IsPaused());
        EXPECT_FALSE(m->WantStop());
        Invoke("projector.playMapMovie", { O(p) });
        EXPECT_FALSE(m->IsPaused());
        Invoke("projector.stopMapMovie", { O(p) });                                   // stops; never plays
        EXPECT_TRUE(m->IsPaused());
        EXPECT_TRUE(m->WantStop());
        // An empty or missing name clears the map
        Invoke("projector.setMap", { O(p), T(""), N(77) });
        // The name is looked at before the type: an empty one clears the map even though 77 is no
        // map type.
        EXPECT_EQ(a.GetMapType(), 0u);
        EXPECT_EQ(a.GetMapAsUnknown(), nullptr);
        Invoke("projector.setMap", { O(p), T("map"), N(2) });
        Invoke("projector.setMap", { O(p), Nil(), N(2) });
        EXPECT_EQ(a.GetMapAsUnknown(), nullptr);
    });
    // The projector's map is cleared by now, so only the fixture's own reference may be left; a
    // setMap that failed to give one back would show here.
    EXPECT_EQ(apMaps[4]->GetRefCount(), 1u);
}

TEST_F(AIScriptAPI_SensorSfxProjectorNativeTest, SfxClampsDefaultsAndFields)
{
    Object *s = oObjects.Make(Object::kTypeSfx), *d = oObjects.Make(0);
    // Set before ResetSfx makes the emitters, so that they start with particles alive and the
    // frames below have some to read.
    pSystem->SetParticleInitialyAlive(0.5f);
    ResetSfx(s, pSystem, pTrail);
    w.Within([&]( )
    {
        // Alive particles of a first frame: indexes at or past the alive count (and -1) read nils
        for (int i = 0; i < 3; ++i) AIScriptAPI_Sfx::GetEmitter(s, 1)->RunOneFrame(0.03f, nullptr);
        const uint32_t n = AIScriptAPI_Sfx::GetEmitter(s, 1)->GetParticleAliveCount();
        // Has to stop the test on 0, because n - 1 is unsigned and would wrap to a huge index.
        ASSERT_GT(n, 0u);
        EXPECT_EQ(Invoke("sfx.getParticleEmitterAliveParticleCountAt", { O(s), N(1) }), F(float(n)));
        EXPECT_EQ(Invoke("sfx.getParticleEmitterAliveParticlePositionAt", { O(s), N(1), N(float(n - 1)) }).find("nil"), std::string::npos);
        EXPECT_EQ(Invoke("sfx.getParticleEmitterAliveParticleSizeAt", { O(s), N(1), N(float(n - 1)) }).find("nil"), std::string::npos);
        for (float f : { float(n), float(n + 1), -1.0f })
        {
            EXPECT_EQ(Invoke("sfx.getParticleEmitterAliveParticlePositionAt", { O(s), N(1), N(f) }) + " | "
                      + Invoke("sfx.getParticleEmitterAliveParticleSizeAt", { O(s), N(1), N(f) }), "nil, nil, nil | nil") << f;
        }
        // A missing emitter: the neutral values
        for (const std::vector<VLMX::AIVariable> &aArgs : { std::vector<VLMX::AIVariable>{ O(d), N(0) }, std::vector<VLMX::AIVariable>{ O(s), N(3) },
                                                           std::vector<VLMX::AIVariable>{ O(s), N(-1) } })
        {
            // Three ways to miss an emitter give the same answers: an object without the
            // attribute, index 3 with three emitters, and -1. Factors read 1, so a caller that
            // multiplies by them changes nothing.
            EXPECT_EQ(Join({ Invoke("sfx.getParticleEmitterUniformScaleAt", aArgs), " ", Invoke("sfx.getParticleEmitterGenerationRateAt", aArgs), " ",
                             Invoke("sfx.getParticleEmitterLifeTimeFactorAt", aArgs), " ", Invoke("sfx.getParticleEmitterInitialSpeedFactorAt", aArgs), " ",
                             Invoke("sfx.getParticleEmitterAliveParticleCountAt", aArgs), " ", Invoke("sfx.getParticleEmitterUseKillBoxAt", aArgs), " ",
                             Invoke("sfx.getParticleEmitterUseCustomForce", aArgs), " ", Invoke("sfx.getParticleEmitterKillBoxAt", aArgs), " ",
                             Invoke("sfx.getParticleEmitterCustomForce", aArgs) }),
                      "1 1 1 1 0 false false -9999, -9999, -9999, 9999, 9999, 9999 0, 0, 0");
        }
        // Clamps
        Invoke("sfx.setParticleEmitterUniformScaleAt", { O(s), N(2), N(-1) });
        Invoke("sfx.setParticleEmitterGenerationRateAt", { O(s), N(2), N(2) });
        Invoke("sfx.setParticleEmitterLifeTimeFactorAt", { O(s), N(2), N(0) });
        Invoke("sfx.setParticleEmitterInitialSpeedFactorAt", { O(s), N(2), N(-3) });
        // Scale and speed are held at 0 from below and the rate at 1 from above. The lifetime
        // factor stops at 0.0001 and so never reaches 0.
        EXPECT_EQ(Join({ Invoke("sfx.getParticleEmitterUniformScaleAt", { O(s), N(2) }), " ", Invoke("sfx.getParticleEmitterGenerationRateAt", { O(s), N(2) }), " ",
                         Invoke("sfx.getParticleEmitterLifeTimeFactorAt", { O(s), N(2) }), " ", Invoke("sfx.getParticleEmitterInitialSpeedFactorAt", { O(s), N(2) }) }),
                  "0 1 9.99999975e-05 0");
        // The kill box stored unordered; no alive particle: nils
        Invoke("sfx.setParticleEmitterKillBoxAt", { O(s), N(0), N(5), N(5), N(5), N(-5), N(-6), N(-7) });
        EXPECT_EQ(Invoke("sfx.getParticleEmitterKillBoxAt", { O(s), N(0) }), "5, 5, 5, -5, -6, -7");
        EXPECT_EQ(Invoke("sfx.getParticleEmitterAliveParticlePositionAt", { O(s), N(0), N(0) }) + " | "
                  + Invoke("sfx.getParticleEmitterAliveParticleSizeAt", { O(s), N(0), N(0) }), "nil, nil, nil | nil");
        // Attractor fields: strength 1 when made; shape types as low bytes; a missing field reads nil
        EXPECT_EQ(Invoke("sfx.addParticleAttractorField", { O(d), N(0) }), "false");
        EXPECT_EQ(Invoke("sfx.addParticleAttractorField", { O(s), N(257) }), "true");
        // 257 was stored as 1, its low byte. With one field, indexes 1 and -1 are both outside the
        // list and read nil.
        EXPECT_EQ(Join({ Invoke("sfx.getParticleAttractorFieldCount", { O(s) }), " ", Invoke("sfx.getParticleAttractorFieldShapeType", { O(s), N(0) }), " ",
                         Invoke("sfx.getParticleAttractorFieldStrength", { O(s), N(0) }), " ", Invoke("sfx.getParticleAttractorFieldStrength", { O(s), N(1) }), " ",
                         Invoke("sfx.getParticleAttractorFieldShapeType", { O(s), N(-1) }), " ", Invoke("sfx.getParticleAttractorFieldPointPosition", { O(s), N(1), N(2) }) }),
                  "1 1 1 nil nil nil, nil, nil");
        Invoke("sfx.removeAllParticleAttractorFields", { O(s) });
        EXPECT_EQ(Invoke("sfx.getParticleAttractorFieldCount", { O(s) }), "0");
        // Trails: two; pause and stop reach each one
        EXPECT_EQ(Invoke("sfx.getTrailCount", { O(s) }) + Invoke("sfx.getTrailCount", { O(d) }), "20");
        Invoke("sfx.pauseAllTrails", { O(s) });
        EXPECT_TRUE(AIScriptAPI_Sfx::GetTrail(s, 0)->IsPaused() && AIScriptAPI_Sfx::GetTrail(s, 1)->IsPaused());
        // Starts one trail of the two paused, so the other must still be paused afterwards.
        Invoke("sfx.startTrailAt", { O(s), N(1) });
        EXPECT_TRUE(AIScriptAPI_Sfx::GetTrail(s, 0)->IsPaused() && !AIScriptAPI_Sfx::GetTrail(s, 1)->IsPaused());
    });
}

} // namespace
