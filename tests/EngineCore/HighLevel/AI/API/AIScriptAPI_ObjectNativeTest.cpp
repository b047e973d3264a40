// Package "object" through its native callbacks, called by name from the kernel's engine API
// table inside a real AI call: the same operations as the Lua binding, read from (argc, args)
// and written to the result slots, with the native defaults for bad handles.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/MeshFixtures.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Arg = VelmoTest::NativeCallHarness::Arg;

namespace {

// It is also cos 45 degrees, so it serves as both the axis part and the w of a unit quaternion for
// a 90 degree turn, which is built from half the angle.
constexpr float kHalf = 0.70710677f;                               // sin 45 degrees

// The tests share one harness, which runs the calls, and one object helper attached to it. A test
// makes its objects through the helper, drives them by callback name, then checks the printed
// result or the engine object itself.
class ObjectNativeTest : public ::testing::Test
{
protected:
    // The harness has to exist first, because the object helper attaches to it.
    void        SetUp           ( ) override    { w = std::make_unique<VelmoTest::NativeCallHarness>(); o.Attach(*w); }
    // This undoes SetUp in reverse. The banks are released and the objects detached while the
    // harness still stands, and the harness goes last. A bank that could not be created is null in
    // the list and is skipped.
    void        TearDown        ( ) override    { for (Resource *r : aBanks) if (r) r->Release(); o.Detach(); w.reset(); }

    // The four one-letter helpers keep the argument lists short enough to read as a script call. H
    // passes an object as an object handle, and wrong kinds of handle are written out with
    // Arg::Live or Arg::Handle.
    static Arg  H               ( Object *p )   { return Arg::Target(AIStack::kHandleObject, p); }
    static Arg  N               ( float f )     { return Arg::Number(f); }
    static Arg  T               ( const char *p ) { return Arg::Text(p); }
    static Arg  B               ( bool b )      { return Arg::Boolean(b); }

    // The printed results; every call keeps the slots past its count
    std::string Run( const char *pName, const std::vector<Arg> &a )
    {
        // The returned text joins the results with a comma and a space, puts strings in quotes and
        // is empty when the callback returns nothing. Every object handle expected in this file
        // prints as <h:2>, whichever object it names, so a test that cares which object came back
        // must compare pointers.
        const auto r = w->CallNative(pName, a);
        // A failed check here does not stop the test, so a table of rows runs to its end and
        // reports each bad row.
        EXPECT_TRUE(r.bCanaryKept) << pName;
        return r.sResults;
    }

    // Three numbers of a call as a vector
    Vector3 Run3( const char *pName, const std::vector<Arg> &a )
    {
        // Vectors are read as numbers instead of printed text, so they can be compared with a
        // tolerance. The printed form would tell 0 from a tiny rounding error.
        const auto r = w->CallNative(pName, a);
        EXPECT_EQ(r.iReturned, 3) << pName;
        return Vector3(r.aResults[0].GetNumberValue(), r.aResults[1].GetNumberValue(), r.aResults[2].GetNumberValue());
    }

    // A parent at (4, 0, 0) with scale 3; its child at (1, 0, 0) in parent space, turned 90
    // degrees about Y by the script's convention
    void MakeTurnedChild( Object *&p, Object *&c )
    {
        // The link comes first because the child's translation and rotation are then given in
        // parent space (space 1). The parent's own values are given in global space. The child
        // ends at 4 + 3 * 1 = 7 on the global X axis.
        p = o.Make(Object::kTypeDummy);
        c = o.Make(Object::kTypeDummy);
        Run("object.setParent", { H(c), H(p), B(false) });
        Run("object.setTranslation", { H(p), N(4), N(0), N(0), N(0) });
        Run("object.setUniformScale", { H(p), N(3) });
        Run("object.setTranslation", { H(c), N(1), N(0), N(0), N(1) });
        Run("object.setRotation", { H(c), N(0), N(90), N(0), N(1) });
    }

    // The model "Enemies/Walker": onHit lists its values into the Lua global __last, onCount counts
    // them; a variable of every type; a sound bank and an animation bank to find
    void MakeWalker( )
    {
        // The resource is named with its folder, while events and variables address the model as
        // "Walker". The tests rely on that difference: adding and removing take the full name, the
        // other calls the short one.
        AIModel *p = w->Model("Enemies/Walker");
        // Values of one call are joined by a space and successive calls by " | ", so one string
        // shows both what arrived and in which order. Two calls with (1, a) and (true, nil) leave
        // "1 a | true nil". A handle prints as <h>, since its address would differ between runs.
        w->Handler(p, "onHit", "...",
                   "local s = '' for i = 1, select('#', ...) do local v = select(i, ...) "
                   "s = s .. (i > 1 and ' ' or '') .. (type(v) == 'userdata' and '<h>' or tostring(v)) end "
                   "__last = (__last and __last .. ' | ' or '') .. s");
        // select('#') counts nil values too, which the length of a table built from the arguments
        // would not do reliably.
        w->Handler(p, "onCount", "...", "__last = select('#', ...)");
        // The handler tries to remove the very model it is running in, then records how many
        // models the object still has.
        w->Handler(p, "onRemove", "h", "object.removeAIModel(h, 'Enemies/Walker') __last = object.getAIModelCount(h)");
        AIVariable v;
        // One AIVariable is refilled for each declaration. The first three carry a start value;
        // from the table variable on only the type is set, which is why reading "o" gives nil
        // until a test stores an object.
        v.Set(1.0f);                            w->Variable(p, "n", v);
        v.SetStringValue(String("a"));          w->Variable(p, "s", v);
        v.Set(true);                            w->Variable(p, "b", v);
        v.SetType(AIVariable::eTypeTable);      w->Variable(p, "t", v);
        v.SetType(AIVariable::eTypeObject);     w->Variable(p, "o", v);
        v.SetType(AIVariable::eTypeHashTable);  w->Variable(p, "h", v);
        v.SetType(AIVariable::eTypeXMLObject);  w->Variable(p, "x", v);
        // The bank names are the ones that setSoundBank and setAnimBank look up in the bank test.
        // The pointers are kept so that TearDown can release them.
        ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
        aBanks = { f->CreatePersistantResource(Resource::kTypeSoundBank, String("Sounds")),
                   f->CreatePersistantResource(Resource::kTypeAnimBank, String("Moves")) };
    }

    // The scripting lines (category 5) logged since the last look
    std::vector<std::string> ScriptingLog( )
    {
        std::vector<std::string> a;
        // A log line reads as level, category and text, as in "error 5 object.sendEvent: ...". The
        // spaces around the 5 keep out categories such as 15 or 50.
        for (const std::string &s : w->TakeLog()) if (s.find(" 5 ") != std::string::npos) a.push_back(s);
        return a;
    }

    // Declared before the object helper, so it would also be destroyed after it. TearDown has
    // already emptied it by then.
    std::unique_ptr<VelmoTest::NativeCallHarness> w;
    VelmoTest::ScriptObjects o;
    // Stays empty in the tests that do not call MakeWalker.
    std::vector<Resource *> aBanks;
};

// The tolerance is absolute. Near 90 a float moves in steps of about 0.0000076, so for angles this
// allows roughly one step of rounding, while for coordinates near 1 it is much looser.
void ExpectNear( const Vector3 &a, const Vector3 &b, const std::string &sWhat )
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << sWhat;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << sWhat;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << sWhat;
}

// The same rotation, either sign
void ExpectSameRotation( const Quaternion &a, const Quaternion &b, const std::string &sWhat )
{
    // A quaternion and its negative describe the same turn, hence the absolute value. For unit
    // quaternions the dot product is the cosine of half the angle between the two rotations: 1
    // when equal, about 0.707 when they are 90 degrees apart. A tolerance of 1e-5 on that cosine
    // lets through about half a degree.
    EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-5f) << sWhat;
}

// One call and the text that Run must give for it. The loops print the row's index, taken from its
// address in the array, so a failure can be found among rows with the same name.
struct Row { const char *pName; std::vector<Arg> a; const char *pResults; };

// The callback that the kernel's engine API object holds for a name
VLMX::NativeCallback Callback( const char *pName )
{
    // The name is turned into a slot number, and the slot is then read from the kernel's table. A
    // slot outside the table or a kernel without the API object gives nullptr, so the table is not
    // read past its end.
    const uint32_t iSlot = NativeAPIRegistration::FindSlotByName(pName);
    const AINativeAPI *pAPI = Kernel::GetInstance()->GetAINativeAPI();
    return (pAPI && iSlot < VLMX::AIEngineAPI::kSlotCount) ? pAPI->aSlots[iSlot] : nullptr;
}

TEST_F(ObjectNativeTest, Identity)
{
    // The last argument is the number that getHashCode prints. It comes out as eight lower-case
    // hex digits, so 26 gives 0000001a, but 0 gives just six zeros, the same text as for a bad
    // handle.
    Object *lone = o.Make(Object::kTypeShape, false, 0x80000001u), *small = o.Make(Object::kTypeDummy, false, 26);
    Object *zero = o.Make(Object::kTypeDummy, false, 0), *cam = o.Make(Object::kTypeCamera), *g = o.Make(Object::kTypeDummy);
    Run("object.setParent", { H(cam), H(g), B(true) });
    // Nil, a scene handle and a plain number all read as no object, which is why two nils compare
    // equal. For isKindOf, 0 matches the plain dummy and not the shape, while 0x11 matches the
    // shape and the camera but not the dummy.
    const Row aRows[] = {
        { "object.getHashCode", { H(lone) }, "\"80000001\"" },
        { "object.getHashCode", { H(small) }, "\"0000001a\"" },
        { "object.getHashCode", { H(zero) }, "\"000000\"" },
        { "object.getHashCode", { Arg::Nil() }, "\"000000\"" },
        { "object.getHashCode", { Arg::Live(AIStack::kHandleScene) }, "\"000000\"" },
        { "object.isEqualTo", { Arg::Nil(), Arg::Nil() }, "true" },
        { "object.isEqualTo", { H(lone), H(lone) }, "true" },
        { "object.isEqualTo", { H(cam), H(g) }, "false" },
        { "object.isEqualTo", { H(lone), Arg::Nil() }, "false" },
        { "object.isKindOf", { H(zero), N(0) }, "true" },
        { "object.isKindOf", { H(lone), N(0) }, "false" },
        { "object.isKindOf", { H(lone), N(0x11) }, "true" },
        { "object.isKindOf", { H(cam), N(0x11) }, "true" },
        { "object.isKindOf", { H(zero), N(0x11) }, "false" },
        { "object.isKindOf", { Arg::Nil(), N(0) }, "false" },
        { "object.hasController", { H(lone), N(0) }, "false" },
        { "object.hasController", { H(lone), N(6) }, "false" },
        { "object.getScene", { H(cam) }, "<h:4>" },
        { "object.getScene", { Arg::Nil() }, "nil" },
        { "object.getModelName", { H(lone) }, "\"\"" },
        { "object.getModelName", { Arg::Number(3) }, "\"\"" },
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName << " row " << (&r - aRows);
}

TEST_F(ObjectNativeTest, HierarchyAndCycles)
{
    // The tree built here is g with the children a, b and c, and d below c. The later steps change
    // this tree in place, so each depends on the ones before it.
    Object *g = o.Make(Object::kTypeDummy), *a = o.Make(Object::kTypeDummy), *b = o.Make(Object::kTypeDummy);
    Object *c = o.Make(Object::kTypeDummy), *d = o.Make(Object::kTypeDummy);
    // The order of this list sets the child indexes: a is 0, b is 1 and c is 2.
    for (Object *p : { a, b, c }) Run("object.setParent", { H(p), H(g), B(true) });
    Run("object.setParent", { H(d), H(c), B(true) });
    EXPECT_TRUE(g->IsKindOf(Object::kTypeGroup)) << "a non-group parent gains group attributes";
    // Valid indexes for g are 0 to 2. Both 3, which equals the count, and -1 give nil, and so does
    // index 0 on an object without children.
    const Row aRows[] = {
        { "object.getChildCount", { H(g) }, "3" },
        { "object.getChildCount", { H(a) }, "0" },
        { "object.getChildCount", { Arg::Nil() }, "0" },
        { "object.getChildAt", { H(g), N(3) }, "nil" },
        { "object.getChildAt", { H(g), N(-1) }, "nil" },
        { "object.getChildAt", { H(a), N(0) }, "nil" },
        { "object.getChildAt", { H(g), N(2) }, "<h:2>" },
        { "object.getParent", { H(g) }, "nil" },
        { "object.getParent", { H(d) }, "<h:2>" },
        { "object.getParent", { Arg::Nil() }, "nil" },
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName << " row " << (&r - aRows);
    // The row above shows only that some object came back, so the pointer is compared here.
    EXPECT_EQ(g->GetGroupAttributes()->GetSubObjectAt(2), c) << "appended at the end";

    // Cycles: the object itself or one below it only detaches
    Run("object.setParent", { H(a), H(a), B(true) });
    // The object leaves g before the refused link, so afterwards g holds b and c, and a has
    // neither a parent nor group attributes.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(a->IsKindOf(Object::kTypeGroup));
    // d is the child of c, so this link would close a loop. c leaves g but keeps d, and g is left
    // with b alone.
    Run("object.setParent", { H(c), H(d), B(true) });
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(d->GetParent(), c);
    EXPECT_EQ(d->GetParent()->GetParent(), nullptr) << "no cycle";
    // This is allowed, as g has no parent at this point and d is not below it. The chain is now c,
    // d, g, b from top to bottom.
    Run("object.setParent", { H(g), H(d), B(false) });
    EXPECT_EQ(g->GetParent(), d);
    // The loop would run over two levels here, from g up to d and on to c, so looking at the
    // direct parent alone would not find it.
    Run("object.setParent", { H(c), H(g), B(true) });
    EXPECT_EQ(c->GetParent(), nullptr) << "g is below c";

    // Detaching the last child takes the group attributes away; a bad parent only detaches
    Run("object.setParent", { H(b), Arg::Nil(), B(true) });
    // b was the last child of g, so this is the step that empties it.
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_FALSE(g->IsKindOf(Object::kTypeGroup));
    // A scene handle is the wrong kind and acts like nil: g leaves d, which in turn loses its only
    // child and its group attributes.
    Run("object.setParent", { H(g), Arg::Live(AIStack::kHandleScene), B(true) });
    EXPECT_EQ(g->GetParent(), nullptr);
    EXPECT_FALSE(d->IsKindOf(Object::kTypeGroup));
    // With no object to attach, the named parent must stay as it was, without gaining group
    // attributes for a child that does not exist.
    Run("object.setParent", { Arg::Nil(), H(g), B(true) });
    EXPECT_FALSE(g->IsKindOf(Object::kTypeGroup));
}

TEST_F(ObjectNativeTest, SwitchesAndTheirGettersUpTheParentChain)
{
    // The switches are first turned off on the parent only, so a false read from the child can
    // only have come through the chain.
    Object *g = o.Make(Object::kTypeDummy), *c = o.Make(Object::kTypeDummy);
    Run("object.setParent", { H(c), H(g), B(true) });
    Run("object.setVisible", { H(g), B(false) });
    Run("object.setCanBeReflected", { H(g), B(false) });
    Run("object.setCanBeRefracted", { H(g), B(false) });
    Run("object.setCanBeOccluded", { H(g), B(false) });
    // These getters need the switch to be on for the object and for its parents, so g hides c
    // although c's own switch was not touched.
    EXPECT_EQ(Run("object.isVisible", { H(c) }), "false");
    EXPECT_EQ(Run("object.canBeReflected", { H(c) }), "false");
    EXPECT_EQ(Run("object.canBeRefracted", { H(c) }), "false");
    EXPECT_EQ(Run("object.canBeOccluded", { H(c) }), "true") << "own switch only";
    // Boolean arguments are not tested for zero here: a number or a text counts as true whatever
    // it holds. The parent is thus switched on again and the child reads true.
    Run("object.setVisible", { H(g), N(0) });                      // a number reads as true
    Run("object.setVisible", { H(c), B(true) });
    Run("object.setCanBeReflected", { H(g), T("") });
    EXPECT_TRUE(g->IsVisible());
    EXPECT_EQ(Run("object.isVisible", { H(c) }), "true");
    EXPECT_EQ(Run("object.canBeReflected", { H(c) }), "true");
    for (const char *p : { "object.isVisible", "object.canBeReflected", "object.canBeRefracted", "object.canBeOccluded",
                           "object.isActive", "object.getReceivesCustomAIEventsWhenInactive" })
        EXPECT_EQ(Run(p, { Arg::Nil() }), "false") << p;
    EXPECT_EQ(Run("object.isActive", { H(c) }), "true");

    // The settings from here on are read back through the engine's own getters, so a fault in a
    // script getter cannot hide one in the setter.
    Run("object.enableDistanceClipping", { H(c), B(true) });
    // The thresholds are stored as given. A negative value is not raised to 0, and the first may
    // be larger than the second.
    Run("object.setDistanceClippingThresholds", { H(c), N(30), N(-5) });
    Run("object.setDistanceClippingFadeTime", { H(c), N(2.5f) });
    Run("object.enableDistanceActivation", { H(c), B(true) });
    // A text that holds a number is converted, so "7" arrives as 7.
    Run("object.setDistanceActivationThresholds", { H(c), T("7"), N(3) });
    Run("object.enableFrustumActivation", { H(c), B(true) });
    Run("object.setReceivesCustomAIEventsWhenInactive", { H(c), B(true) });
    EXPECT_TRUE(c->UseDistanceClipping());
    EXPECT_EQ(c->GetDistanceClippingThresholdIn(), 30.0f);
    EXPECT_EQ(c->GetDistanceClippingThresholdOut(), -5.0f);
    EXPECT_EQ(c->GetDistanceClippingFadeTime(), 2.5f);
    EXPECT_TRUE(c->UseDistanceAutoActivation());
    EXPECT_EQ(c->GetDistanceAutoActivationThresholdIn(), 7.0f);
    EXPECT_EQ(c->GetDistanceAutoActivationThresholdOut(), 3.0f);
    EXPECT_TRUE(c->UseFrustumAutoActivation());
    EXPECT_EQ(Run("object.getReceivesCustomAIEventsWhenInactive", { H(c) }), "true");

    // The last argument decides whether the children follow. With false only g is forced inactive,
    // and the same call with true reaches c as well.
    Run("object.forceInactive", { H(g), B(true), B(false) });
    EXPECT_TRUE(g->IsNeverActive());
    EXPECT_FALSE(c->IsNeverActive());
    Run("object.forceInactive", { H(g), B(true), B(true) });
    EXPECT_TRUE(c->IsNeverActive());
}

TEST_F(ObjectNativeTest, BoundingVolumesAndDistances)
{
    // The offset between the two is (3, 4, 0), so the expected distance is the square root of 9 +
    // 16, which is 5.
    Object *a = o.Make(Object::kTypeDummy), *b = o.Make(Object::kTypeDummy);
    Run("object.setTranslation", { H(a), N(1), N(2), N(3), N(0) });
    Run("object.setTranslation", { H(b), N(4), N(6), N(3), N(0) });
    // For a bad handle the box is inside out, its minimum at the largest float and its maximum at
    // the lowest. Such a box contains no point, and merging it with a real one leaves the real one
    // unchanged. The distance gives nil instead of a number that could pass for a real distance.
    const Row aRows[] = {
        { "object.getDistanceToObject", { H(a), H(b) }, "5" },
        { "object.getDistanceToObject", { H(a), Arg::Nil() }, "nil" },
        { "object.getDistanceToObject", { Arg::Nil(), H(b) }, "nil" },
        { "object.getBoundingSphereRadius", { Arg::Nil() }, "0" },
        { "object.getBoundingSphereCenter", { Arg::Nil() }, "3.40282347e+38, 3.40282347e+38, 3.40282347e+38" },
        { "object.getBoundingBoxMin", { Arg::Nil() }, "3.40282347e+38, 3.40282347e+38, 3.40282347e+38" },
        { "object.getBoundingBoxMax", { Arg::Nil() }, "-3.40282347e+38, -3.40282347e+38, -3.40282347e+38" },
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName << " row " << (&r - aRows);
    // Brought up to date before reading: the volumes of a moved object follow it
    ExpectNear(Run3("object.getBoundingSphereCenter", { H(a) }), a->GetTransform().GetTranslation(Transform::kGlobalSpace), "centre");
    // The getter itself did the update, as nothing else in this test has asked for one.
    EXPECT_TRUE(a->AreBoundingVolumesUpToDate());
    // Moving only marks the volumes as out of date, and the work is left to the next getter.
    Run("object.translate", { H(a), N(10), N(0), N(0), N(0) });
    EXPECT_FALSE(a->AreBoundingVolumesUpToDate());
    // The object moved from x = 1 to 11, so the fresh box must span 11. The checks use bounds
    // because they make no claim about how large a dummy's box is.
    const Vector3 vMin = Run3("object.getBoundingBoxMin", { H(a) }), vMax = Run3("object.getBoundingBoxMax", { H(a) });
    EXPECT_LE(vMin.x, 11.0f);
    EXPECT_GE(vMax.x, 11.0f);
}

TEST_F(ObjectNativeTest, EventsConvertTheirArgumentsAndLogEachSkippedOne)
{
    // The model has to exist before addAIModel can find it by name.
    MakeWalker();
    Object *r = o.MakeRuntime();
    EXPECT_EQ(Run("object.addAIModel", { H(r), T("Enemies/Walker") }), "true");
    // Drops what the setup logged, so the exact comparisons below see the lines of the event calls
    // alone.
    w->TakeLog();
    // Queued: the number and the text arrive, the scene handle is skipped with one line
    EXPECT_EQ(w->CallNative("object.sendEvent", { H(r), T("Walker"), T("onHit"), N(1), Arg::Live(AIStack::kHandleScene), T("a") }).iReturned, 0);
    // postEvent takes one more argument than sendEvent, a delay before the model name. Nil is a
    // value like others and is passed on, whereas the table handle is dropped, so the handler gets
    // two values: true and nil.
    EXPECT_EQ(w->CallNative("object.postEvent", { H(r), N(0), T("Walker"), T("onHit"), Arg::Live(AIStack::kHandleTable), B(true), Arg::Nil() }).iReturned, 0);
    // The lines come in call order. The one from postEvent has no function name in front, unlike
    // the one from sendEvent.
    EXPECT_EQ(ScriptingLog(), (std::vector<std::string> {
        "error 5 object.sendEvent: Unsupported handle argument type : only use object handles",
        "error 5 Unsupported handle argument type : only use object handles" }));
    EXPECT_EQ(w->Call("return __last"), "nil") << "not before the flush";
    // Running frames is what delivers the queued events, and they arrive in the order in which
    // they were sent.
    w->Frames(2);
    EXPECT_EQ(w->Call("return __last"), "\"1 a | true nil\"");

    // Immediate: the model name cut after its last "/", an object handle arrives, no result
    w->Call("__last = nil");
    // The folder is ignored, so "Library/Walker" reaches the model that was added as
    // "Enemies/Walker".
    const auto oImmediate = w->CallNative("object.sendEventImmediate", { H(r), T("Library/Walker"), T("onHit"), N(2.5f), H(r), T("txt"), Arg::Live(AIStack::kHandleScene) });
    EXPECT_EQ(oImmediate.iReturned, 0);
    EXPECT_TRUE(oImmediate.bCanaryKept);
    // No frame has run since the call, so the handler must have finished inside it.
    EXPECT_EQ(w->Call("return __last"), "\"2.5 <h> txt\"");
    EXPECT_EQ(ScriptingLog(), std::vector<std::string> { "error 5 object.sendEventImmediate: Unsupported handle argument type : only use object handles" });

    // At most 64 values, one warning per call
    std::vector<Arg> a = { H(r), T("Walker"), T("onCount") };
    // With the three fixed arguments this makes 73 in all. The limit applies to the 70 values that
    // follow the event name.
    for (int i = 0; i < 70; ++i) a.push_back(N(float(i)));
    Run("object.sendEventImmediate", a);
    EXPECT_EQ(w->Call("return __last"), "64");
    EXPECT_EQ(ScriptingLog(), std::vector<std::string> { "warning 5 object.sendEventImmediate: 70 values, only the first 64 are passed" });

    // Bad handles: nothing is read, nothing is logged
    w->Call("__last = nil");
    // The scene handle would log an error if it were converted. An empty log therefore proves that
    // the object is checked before the values are looked at.
    Run("object.sendEventImmediate", { Arg::Nil(), T("Walker"), T("onHit"), Arg::Live(AIStack::kHandleScene) });
    Run("object.sendEvent", { Arg::Nil(), T("Walker"), T("onHit"), Arg::Live(AIStack::kHandleScene) });
    // Gives a wrongly queued event the chance to arrive before the variable is read.
    w->Frames(1);
    EXPECT_EQ(w->Call("return __last"), "nil");
    EXPECT_TRUE(ScriptingLog().empty());
}

TEST_F(ObjectNativeTest, ModelsAndVariablesByType)
{
    MakeWalker();
    Object *r = o.MakeRuntime();
    // The rows form one script on one object, and most of them depend on earlier ones. Adding an
    // unknown model fails, yet leaves the object with its AI controller, number 1. A refused
    // assignment keeps the old value: after "12" is stored in n, the text "x" returns false and n
    // still reads 12.
    const Row aModels[] = {
        { "object.addAIModel", { H(r), T("Enemies/Nobody") }, "false" },
        { "object.hasController", { H(r), N(1) }, "true" },
        { "object.addAIModel", { H(r), T("Enemies/Walker") }, "true" },
        { "object.getAIModelCount", { H(r) }, "1" },
        { "object.getAIModelNameAt", { H(r), N(0) }, "\"Enemies/Walker\"" },
        { "object.getAIModelNameAt", { H(r), N(1) }, "\"\"" },
        { "object.hasAIModel", { H(r), T("Walker") }, "true" },
        { "object.hasAIEventHandler", { H(r), T("Walker"), T("onHit") }, "true" },
        { "object.hasAIEventHandler", { H(r), T("Walker"), T("onNone") }, "false" },
        { "object.getAIState", { H(r), T("Walker") }, "\"\"" },
        { "object.getAIModelCount", { Arg::Nil() }, "0" },
        { "object.getAIVariable", { Arg::Nil(), T("Walker"), T("n") }, "nil" },
        { "object.setAIVariable", { Arg::Nil(), T("Walker"), T("n"), N(1) }, "false" },
        // Number, string and boolean variables take what converts; booleans only booleans
        { "object.setAIVariable", { H(r), T("Walker"), T("n"), T("12") }, "true" },
        { "object.setAIVariable", { H(r), T("Walker"), T("n"), T("x") }, "false" },
        { "object.getAIVariable", { H(r), T("Walker"), T("n") }, "12" },
        { "object.setAIVariable", { H(r), T("Walker"), T("s"), N(5) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("s") }, "\"5\"" },
        { "object.setAIVariable", { H(r), T("Walker"), T("b"), N(1) }, "false" },
        { "object.setAIVariable", { H(r), T("Walker"), T("b"), B(false) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("b") }, "false" },
        // Handles of the variable's kind only; a handle naming no entry is the wrong kind
        { "object.getAIVariable", { H(r), T("Walker"), T("o") }, "nil" },
        { "object.setAIVariable", { H(r), T("Walker"), T("o"), Arg::Live(AIStack::kHandleScene) }, "false" },
        { "object.setAIVariable", { H(r), T("Walker"), T("o"), Arg::Handle(999) }, "false" },
        { "object.setAIVariable", { H(r), T("Walker"), T("o"), H(r) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("o") }, "<h:2>" },
        { "object.setAIVariable", { H(r), T("Walker"), T("o"), Arg::Nil() }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("o") }, "nil" },
        { "object.setAIVariable", { H(r), T("Walker"), T("t"), Arg::Live(AIStack::kHandleHashTable) }, "false" },
        { "object.setAIVariable", { H(r), T("Walker"), T("t"), Arg::Live(AIStack::kHandleTable) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("t") }, "<h:8>" },
        { "object.setAIVariable", { H(r), T("Walker"), T("h"), Arg::Live(AIStack::kHandleHashTable) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("h") }, "<h:11>" },
        { "object.setAIVariable", { H(r), T("Walker"), T("x"), Arg::Live(AIStack::kHandleTable) }, "false" },
        { "object.setAIVariable", { H(r), T("Walker"), T("x"), Arg::Live(AIStack::kHandleXMLObject) }, "true" },
        { "object.getAIVariable", { H(r), T("Walker"), T("x") }, "<h:12>" },
        { "object.setAIVariable", { H(r), T("Walker"), T("none"), N(1) }, "false" },
        { "object.getAIVariable", { H(r), T("Nobody"), T("n") }, "nil" },
        // Removing needs the exact resource name; the controller goes with the last instance
        { "object.removeAIModel", { H(r), T("Walker") }, "" },
        { "object.getAIModelCount", { H(r) }, "1" },
        { "object.removeAIModel", { H(r), T("Enemies/Walker") }, "" },
        { "object.getAIModelCount", { H(r) }, "0" },
        { "object.hasController", { H(r), N(1) }, "false" },
    };
    // The loop must keep the order of the table. A row moved or left out changes what later rows
    // should read.
    for (const Row &x : aModels)
        EXPECT_EQ(Run(x.pName, x.a), x.pResults) << x.pName << " row " << (&x - aModels);

    // The handle of a table variable is the variable's own table, not owned by the entry
    Run("object.addAIModel", { H(r), T("Enemies/Walker") });
    // The instance was removed at the end of the table and added afresh, so its table variable has
    // to be set again.
    Run("object.setAIVariable", { H(r), T("Walker"), T("t"), Arg::Live(AIStack::kHandleTable) });
    // Run would show only the printed handle. Calling the callback directly inside an AI call lets
    // the test look up the handle's entry on the stack while it still exists.
    w->Within([&]( )
    {
        // The result array has room for the largest number of results a callback may write, not
        // just for the one expected.
        VLMX::AIVariable aArgs[3], aResults[VLMX::kMaxResultCount];
        // A handle value carries the number of a stack entry in the form of a pointer. It is not
        // an address, and has to be turned back into a number to find the entry.
        aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(w->pStack->CreateTemporaryHandle(AIStack::kHandleObject, r, false))));
        aArgs[1].SetStringValue("Walker");
        aArgs[2].SetStringValue("t");
        // ASSERT leaves only the lambda when it fails, which is enough to keep the lines below
        // from reading a result that was not written.
        ASSERT_EQ(Callback("object.getAIVariable")(3, aArgs, aResults), 1);
        const AIStack::Handle *e = w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(aResults[0].GetHandleValue())));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->iKind, AIStack::kHandleTable) << "not owned";
        // Both are the same pointer, so what a script changes through this handle reaches the
        // variable itself and not a copy.
        EXPECT_EQ(e->pPointer, AIScriptAPI_Object::GetAIVariable(r, String("Walker"), String("t"))->GetTableValue());
    });

    // A model is not removed while it runs
    w->Call("__last = nil");
    // The handler asks for its own removal while it is running. The request is turned down, and
    // the count it records is still 1.
    Run("object.sendEventImmediate", { H(r), T("Walker"), T("onRemove"), H(r) });
    EXPECT_EQ(w->Call("return __last"), "1");
}

TEST_F(ObjectNativeTest, Banks)
{
    MakeWalker();
    Object *a = o.MakeRuntime();
    // Rows run in order on one object. hasController asks for number 5 for sound and number 2 for
    // animation. An unknown bank name returns false but still takes the controller away, so a
    // failed change does not leave the old bank playing. A nil name for the animation bank also
    // takes it away, and counts as success.
    const Row aRows[] = {
        { "object.setSoundBank", { H(a), T("Sounds") }, "true" },
        { "object.hasController", { H(a), N(5) }, "true" },
        { "object.setSoundBank", { H(a), T("") }, "true" },
        { "object.hasController", { H(a), N(5) }, "false" },
        { "object.setSoundBank", { H(a), T("Sounds") }, "true" },
        { "object.setSoundBank", { H(a), T("NoSuchBank") }, "false" },
        { "object.hasController", { H(a), N(5) }, "false" },
        { "object.setAnimBank", { H(a), T("Moves") }, "true" },
        { "object.hasController", { H(a), N(2) }, "true" },
        { "object.setAnimBank", { H(a), Arg::Nil() }, "true" },
        { "object.hasController", { H(a), N(2) }, "false" },
        { "object.setAnimBank", { H(a), T("Moves") }, "true" },
        { "object.setAnimBank", { H(a), T("NoSuchBank") }, "false" },
        { "object.hasController", { H(a), N(2) }, "false" },
        { "object.setSoundBank", { Arg::Nil(), T("Sounds") }, "false" },
        { "object.setAnimBank", { Arg::Live(AIStack::kHandleScene), T("Moves") }, "false" },
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName << " row " << (&r - aRows);
}

// Worked by hand: 90 degrees about Y by the script's convention is the right-handed turn that
// takes X to -Z and Z to X (the engine stores -90 degrees); the parent scales by 3 and moves by (4, 0, 0)
TEST_F(ObjectNativeTest, PointsAndVectorsBetweenTheThreeSpaces)
{
    Object *p, *c;
    MakeTurnedChild(p, c);
    // Spaces are 0 for global, 1 for the parent and 2 for the object's own. The own point (1, 0,
    // 0) turns to (0, 0, -1), moves by the child's offset to (1, 0, -1), and is then scaled by 3
    // and moved by 4 to (7, 0, -3). Vectors are only turned, neither scaled nor moved. Equal
    // spaces and unknown ones such as 3 or 9 give the input back.
    const struct { uint32_t iFrom, iTo; Vector3 vIn, vPoint, vVector; } aRows[] = {
        { 2, 1, Vector3(1, 0, 0), Vector3(1, 0, -1), Vector3(0, 0, -1) },
        { 2, 0, Vector3(1, 0, 0), Vector3(7, 0, -3), Vector3(0, 0, -1) },
        { 1, 2, Vector3(1, 0, -1), Vector3(1, 0, 0), Vector3(1, 0, 1) },
        { 1, 0, Vector3(1, 0, -1), Vector3(7, 0, -3), Vector3(1, 0, -1) },
        { 0, 2, Vector3(7, 0, -3), Vector3(1, 0, 0), Vector3(3, 0, 7) },
        { 0, 1, Vector3(7, 0, -3), Vector3(1, 0, -1), Vector3(7, 0, -3) },
        { 0, 0, Vector3(7, 0, 3), Vector3(7, 0, 3), Vector3(7, 0, 3) },
        { 3, 0, Vector3(7, 0, 3), Vector3(7, 0, 3), Vector3(7, 0, 3) },
        { 0, 9, Vector3(7, 0, 3), Vector3(7, 0, 3), Vector3(7, 0, 3) },
    };
    for (const auto &r : aRows)
    {
        const std::string sWhat = std::to_string(r.iFrom) + " to " + std::to_string(r.iTo);
        const std::vector<Arg> a = { H(c), N(r.vIn.x), N(r.vIn.y), N(r.vIn.z), N(float(r.iFrom)), N(float(r.iTo)) };
        ExpectNear(Run3("object.transformPoint", a), r.vPoint, "point " + sWhat);
        ExpectNear(Run3("object.transformVector", a), r.vVector, "vector " + sWhat);
        // Without an object there is nothing to transform by, so the input comes back as it is and
        // not as zeros.
        const std::vector<Arg> b = { Arg::Nil(), N(r.vIn.x), N(r.vIn.y), N(r.vIn.z), N(float(r.iFrom)), N(float(r.iTo)) };
        ExpectNear(Run3("object.transformPoint", b), r.vIn, "bad handle " + sWhat);
    }
    // The parent's scale stretches the child's offset too: 4 + 3 * 1 = 7.
    ExpectNear(Run3("object.getTranslation", { H(c), N(0) }), Vector3(7, 0, 0), "global translation");
    ExpectNear(Run3("object.getTranslation", { H(c), N(1) }), Vector3(1, 0, 0), "parent translation");
    // A space in any other form reads by the general rule: a text as its number, a boolean as 0
    ExpectNear(Run3("object.getTranslation", { H(c), T("1") }), Vector3(1, 0, 0), "parent translation by text");
    ExpectNear(Run3("object.getTranslation", { H(c), B(true) }), Vector3(7, 0, 0), "global translation by boolean");
    ExpectNear(Run3("object.getTranslation", { H(c) }), Vector3(7, 0, 0), "no space: nil, the global space");
    ExpectNear(Run3("object.getXAxis", { H(c), N(0) }), Vector3(0, 0, -1), "x axis");
    ExpectNear(Run3("object.getYAxis", { H(c), N(0) }), Vector3(0, 1, 0), "y axis");
    // Asked for in parent space, but global space would give the same, since the parent itself is
    // not turned.
    ExpectNear(Run3("object.getZAxis", { H(c), N(1) }), Vector3(1, 0, 0), "z axis");
    // The direction is the opposite of the Z axis, which points to +X after this turn.
    ExpectNear(Run3("object.getDirection", { H(c), N(0) }), Vector3(-1, 0, 0), "direction");
    ExpectNear(Run3("object.getRotation", { H(c), N(1) }), Vector3(0, 90, 0), "angles back");
    ExpectNear(Run3("object.getScale", { H(p) }), Vector3(3, 3, 3), "scale");
    // The defaults for bad handles are neutral values where there is one: scale 1, no offset and
    // the identity quaternion. The direction is the exception, being zero and thus of no use as a
    // unit vector.
    EXPECT_EQ(Run("object.getScale", { Arg::Nil() }), "1, 1, 1");
    EXPECT_EQ(Run("object.getTranslation", { Arg::Nil(), N(0) }), "0, 0, 0");
    EXPECT_EQ(Run("object.getRotation", { Arg::Nil(), N(0) }), "0, 0, 0");
    EXPECT_EQ(Run("object.getRotationQuaternion", { Arg::Nil(), N(0) }), "0, 0, 0, 1");
    EXPECT_EQ(Run("object.getDirection", { Arg::Nil(), N(0) }), "0, 0, 0");
    // Moving the parent moves the child's volumes too
    c->UpdateBoundingVolumes();
    // The volumes of the child were brought up to date just before, so the flag can only have been
    // cleared by moving the parent.
    Run("object.translate", { H(p), N(1), N(0), N(0), N(0) });
    EXPECT_FALSE(c->AreBoundingVolumesUpToDate());
}

// Each rotation form against the engine quaternion and directions worked out by hand
TEST_F(ObjectNativeTest, RotationConventions)
{
    Object *a = o.Make(Object::kTypeDummy);
    // The values are passed in the script's form, and the quaternion is what the engine must then
    // hold. Turning 90 degrees about X gives the engine a negative x part, while the first angle
    // of setRotationYPR turns about Y the other way from setRotation. The input (0, 2, 0, 2) has
    // to be brought to unit length first.
    const struct { const char *pName; std::vector<float> v; Quaternion q; Vector3 vDirection; } aRows[] = {
        { "object.setRotation",             { 90, 0, 0 },     Quaternion(-kHalf, 0, 0, kHalf), Vector3(0, 1, 0) },
        { "object.setRotation",             { 0, 90, 0 },     Quaternion(0, -kHalf, 0, kHalf), Vector3(-1, 0, 0) },
        { "object.setRotation",             { 0, 0, 90 },     Quaternion(0, 0, -kHalf, kHalf), Vector3(0, 0, -1) },
        { "object.setRotationYPR",          { 90, 0, 0 },     Quaternion(0, kHalf, 0, kHalf), Vector3(1, 0, 0) },
        { "object.setRotationAxisAngle",    { 0, 1, 0, 90 },  Quaternion(0, -kHalf, 0, kHalf), Vector3(-1, 0, 0) },
        { "object.setRotationQuaternion",   { 0, 2, 0, 2 },   Quaternion(0, -kHalf, 0, kHalf), Vector3(-1, 0, 0) },
        { "object.setRotationQuaternion",   { 0, 0, 0, 2 },   Quaternion(0, 0, 0, 1), Vector3(0, 0, -1) },
    };
    for (const auto &r : aRows)
    {
        const std::string sWhat = std::string(r.pName) + " " + std::to_string(&r - aRows);
        // The arguments are the object, then the row's three or four values, then 0 for global
        // space.
        std::vector<Arg> x = { H(a) };
        for (float f : r.v) x.push_back(N(f));
        x.push_back(N(0));
        Run(r.pName, x);
        const Quaternion q = a->GetTransform().GetRotation(Transform::kGlobalSpace);
        ExpectSameRotation(q, r.q, sWhat);
        // The direction is checked on the engine side and through the script, so an error that
        // cancels out between setter and getter still shows.
        ExpectNear(a->GetTransform().GetDirection(Transform::kGlobalSpace), r.vDirection, sWhat + " engine direction");
        ExpectNear(Run3("object.getDirection", { H(a), N(0) }), r.vDirection, sWhat + " direction");
        // The script quaternion is the engine's with w negated
        const auto oQ = w->CallNative("object.getRotationQuaternion", { H(a), N(0) });
        // The next lines read four slots, so a shorter result must end the test here.
        ASSERT_EQ(oQ.iReturned, 4);
        // Negating w gives the opposite turn. The engine's (0, -0.707, 0, 0.707) reads in the
        // script as (0, -0.707, 0, -0.707), the same rotation as (0, 0.707, 0, 0.707), which fits
        // the sign of the quaternion that was set.
        ExpectSameRotation(Quaternion(oQ.aResults[0].GetNumberValue(), oQ.aResults[1].GetNumberValue(), oQ.aResults[2].GetNumberValue(),
                                      -oQ.aResults[3].GetNumberValue()), r.q, sWhat + " quaternion back");
    }
    // About Z the direction stays, the X axis turns to +Y
    Run("object.setRotation", { H(a), N(0), N(0), N(90), N(0) });
    ExpectNear(Run3("object.getXAxis", { H(a), N(0) }), Vector3(0, 1, 0), "x axis about z");
    // Euler angles come back as they went in
    Run("object.setRotation", { H(a), N(30), N(0), N(0), N(0) });
    ExpectNear(Run3("object.getRotation", { H(a), N(0) }), Vector3(30, 0, 0), "angles back");

    // Turning towards a goal: factors clamped, a zero factor still notifies
    const struct { float fFactor; float fAngle; } aFactors[] = { { 0.5f, 45 }, { 2, 90 }, { -1, 0 }, { 0, 0 } };
    for (const auto &r : aFactors)
    {
        // Each factor starts again from no rotation, so the angle expected is the factor, held
        // between 0 and 1, times 90: 0.5 gives 45 and 2 gives 90.
        Run("object.resetRotation", { H(a), N(0) });
        // Sets the flag to up to date, so that the check below can see rotateTo clear it even when
        // the angle stays 0.
        a->UpdateBoundingVolumes();
        Run("object.rotateTo", { H(a), N(0), N(90), N(0), N(0), N(r.fFactor) });
        ExpectNear(Run3("object.getRotation", { H(a), N(0) }), Vector3(0, r.fAngle, 0), "factor " + std::to_string(r.fFactor));
        EXPECT_FALSE(a->AreBoundingVolumesUpToDate());
    }
    const struct { float fFactor; float fX; } aMoves[] = { { 0.25f, 2.5f }, { 2, 10 }, { -1, 0 } };
    for (const auto &r : aMoves)
    {
        // As with the rotation, each row starts from the origin, so a factor of 0.25 on the way to
        // 10 gives 2.5.
        Run("object.resetTranslation", { H(a), N(0) });
        Run("object.translateTo", { H(a), N(10), N(0), N(0), N(0), N(r.fFactor) });
        ExpectNear(a->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(r.fX, 0, 0), "translateTo " + std::to_string(r.fFactor));
    }
    // Looking at a point turns the direction towards it
    Run("object.resetRotation", { H(a), N(0) });
    // The object is at the origin, where the last row above left it, so the direction to the point
    // is simply +X. The last two arguments are the global space and a factor of 1, a full turn.
    Run("object.lookAt", { H(a), N(10), N(0), N(0), N(0), N(1) });
    ExpectNear(Run3("object.getDirection", { H(a), N(0) }), Vector3(1, 0, 0), "lookAt");
    // After the goal point come the up vector (0, 1, 0), the space and the factor. The object
    // still faces +X from the step above, so this one has to turn it.
    Run("object.lookAtWithUp", { H(a), N(0), N(0), N(-10), N(0), N(1), N(0), N(0), N(1) });
    ExpectNear(Run3("object.getDirection", { H(a), N(0) }), Vector3(0, 0, -1), "lookAtWithUp");
}

TEST_F(ObjectNativeTest, TransformOptionsAndJointBinding)
{
    Object *a = o.Make(Object::kTypeDummy);
    // The rows run in order, since the options limit one another. Option 0 cannot go off while 2
    // is on, and neither 1 nor 2 can come on while 0 is off. Option 1 cannot go off while 2 is on.
    // Options 3 and 4 change freely here, and 7 is refused. The getters at the end read what the
    // accepted rows left.
    const Row aRows[] = {
        { "object.setTransformOption", { H(a), N(0), B(false) }, "false" },     // inherits rotation and scale
        { "object.setTransformOption", { H(a), N(2), B(false) }, "true" },
        { "object.setTransformOption", { H(a), N(0), B(false) }, "true" },
        { "object.setTransformOption", { H(a), N(1), B(true) }, "false" },      // needs translation
        { "object.setTransformOption", { H(a), N(2), B(true) }, "false" },
        { "object.setTransformOption", { H(a), N(0), B(true) }, "true" },
        { "object.setTransformOption", { H(a), N(2), B(true) }, "true" },
        { "object.setTransformOption", { H(a), N(1), B(false) }, "false" },     // inherits scale
        { "object.setTransformOption", { H(a), N(3), B(false) }, "true" },
        { "object.setTransformOption", { H(a), N(4), B(false) }, "true" },
        { "object.setTransformOption", { H(a), N(7), B(true) }, "false" },
        { "object.setTransformOption", { Arg::Nil(), N(0), B(true) }, "false" },
        { "object.getTransformOption", { H(a), N(0) }, "true" },
        { "object.getTransformOption", { H(a), N(3) }, "false" },
        { "object.getTransformOption", { H(a), N(4) }, "false" },
        { "object.getTransformOption", { H(a), N(7) }, "false" },
        { "object.getTransformOption", { Arg::Nil(), N(0) }, "false" },
    };
    for (const Row &r : aRows)
        EXPECT_EQ(Run(r.pName, r.a), r.pResults) << r.pName << " row " << (&r - aRows);
    // Brings the flag to a known state first, so the refused call alone can account for the
    // change.
    a->UpdateBoundingVolumes();
    EXPECT_EQ(Run("object.setTransformOption", { H(a), N(7), B(true) }), "false");
    EXPECT_FALSE(a->AreBoundingVolumesUpToDate()) << "a refused option still notifies";

    GFXSkeleton *pSkeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
    pSkeleton->AddEmptyJoint(String("root"));
    pSkeleton->AddEmptyJoint(String("hand"));
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    m->SetSkeleton(pSkeleton);
    // The test gives back its own reference once the mesh has the skeleton, and does not use the
    // pointer again. From here on the joints are found through the mesh of the shape.
    pSkeleton->Release();
    Object *pShape = o.Make(Object::kTypeShape), *pPlain = o.Make(Object::kTypeDummy), *c = o.Make(Object::kTypeDummy);
    ASSERT_TRUE(pShape->GetShapeAttributes()->CreateMeshInstance(m.get()));
    // Binding needs a parent, that parent must be a shape, and its skeleton must have the joint.
    // The three failures are tried one by one, each with the earlier conditions met.
    EXPECT_EQ(Run("object.bindTransformToParentSkeletonJoint", { H(c), T("hand") }), "false") << "no parent";
    Run("object.setParent", { H(c), H(pPlain), B(true) });
    EXPECT_EQ(Run("object.bindTransformToParentSkeletonJoint", { H(c), T("hand") }), "false") << "parent not a shape";
    Run("object.setParent", { H(c), H(pShape), B(true) });
    EXPECT_EQ(Run("object.bindTransformToParentSkeletonJoint", { H(c), T("foot") }), "false");
    // A failed binding leaves no half-made link behind.
    EXPECT_EQ(c->GetLinkedParentSkeletonJoint(), Object::kNoSkeletonJoint);
    EXPECT_EQ(Run("object.bindTransformToParentSkeletonJoint", { H(c), T("hand") }), "true");
    // The link holds a key computed from the joint's name, not the index 1 that "hand" has in the
    // skeleton.
    EXPECT_EQ(c->GetLinkedParentSkeletonJoint(), GFXSkeleton::ComputeJointKey(String("hand")));
    EXPECT_EQ(Run("object.unbindTransformFromParentSkeletonJoint", { H(c) }), "");
    EXPECT_EQ(c->GetLinkedParentSkeletonJoint(), Object::kNoSkeletonJoint);
    Run("object.setParent", { H(c), Arg::Nil(), B(true) });
}

// One sequence of setters through the native callbacks and through the Lua twins, each on a fresh
// game: equal transforms, hierarchies and AI variables
TEST(ObjectNativeParityTest, NativeAndLuaSequencesLeaveEqualObjects)
{
    // Holds plain values instead of object pointers, because each game is gone before the two
    // results are compared.
    struct Snapshot { Vector3 aT[3]; Quaternion aQ[3]; Vector3 aS[3]; bool aParented[3]; std::string sVariables; };
    // Reads the first three objects in the order they were made. Their transforms are taken in
    // global space, so a wrong parent link would also show in the positions.
    const auto Take = []( VelmoTest::NativeCallHarness &w, VelmoTest::ScriptObjects &o, Object *pR )
    {
        Snapshot s;
        for (int i = 0; i < 3; ++i)
        {
            const Transform &t = o.At(size_t(i))->GetTransform();
            s.aT[i] = t.GetTranslation(Transform::kGlobalSpace);
            s.aQ[i] = t.GetRotation(Transform::kGlobalSpace);
            s.aS[i] = t.GetScale();
            s.aParented[i] = o.At(size_t(i))->GetParent() != nullptr;
        }
        // Each variable adds its type and value to the text. The 100 added for a true boolean
        // makes the boolean visible in the number. A variable that cannot be found adds nothing,
        // so the texts would differ if one side had lost it.
        for (const char *p : { "n", "s", "b" })
            if (const AIVariable *v = AIScriptAPI_Object::GetAIVariable(pR, String("Walker"), String(p)))
                s.sVariables += std::to_string(v->GetType()) + ":" + (v->GetType() == AIVariable::eTypeString ? v->GetStringValue().GetBuffer()
                                                                    : std::to_string(v->GetNumberValue() + (v->GetBooleanValue() ? 100 : 0))) + " ";
        (void)w;
        return s;
    };
    // Sets up both games in the same way. The runtime object is made last, so it is number 3 for
    // At, which counts from 0, and number 4 for the Lua function __obj, which counts from 1.
    const auto Prepare = []( VelmoTest::NativeCallHarness &w, VelmoTest::ScriptObjects &o )
    {
        o.Attach(w);
        AIModel *p = w.Model("Enemies/Walker");
        AIVariable v;
        v.Set(1.0f);                    w.Variable(p, "n", v);
        v.SetStringValue(String("a"));  w.Variable(p, "s", v);
        v.Set(true);                    w.Variable(p, "b", v);
        o.Make(Object::kTypeDummy); o.Make(Object::kTypeDummy); o.Make(Object::kTypeDummy);
        return o.MakeRuntime();
    };
    Snapshot aSnapshots[2];
    {
        // The enclosing block ends this game before the next one starts. The kernel is reached
        // through one global instance, so the two must not overlap.
        auto w = std::make_unique<VelmoTest::NativeCallHarness>();
        VelmoTest::ScriptObjects o;
        Object *r = Prepare(*w, o);
        Object *a = o.At(0), *b = o.At(1), *c = o.At(2);
        // The fixture's helpers are not available here, as this test does not derive from it.
        const auto H = []( Object *p ) { return Arg::Target(AIStack::kHandleObject, p); };
        const auto N = []( float f ) { return Arg::Number(f); };
        // The sequence mixes global, parent and own space with both values of the last setParent
        // argument. Later steps work on the results of earlier ones, so a small difference in one
        // step carries through to the snapshot.
        w->CallNative("object.setParent", { H(b), H(a), Arg::Boolean(true) });
        w->CallNative("object.setParent", { H(c), H(b), Arg::Boolean(false) });
        w->CallNative("object.setTranslation", { H(a), N(4), N(0), N(1), N(0) });
        w->CallNative("object.setScale", { H(a), N(2), N(3), N(1) });
        w->CallNative("object.setRotationYPR", { H(b), N(10), N(20), N(30), N(1) });
        w->CallNative("object.rotateAxisAngle", { H(c), N(1), N(1), N(0), N(40), N(2) });
        w->CallNative("object.translate", { H(c), N(1), N(2), N(3), N(2) });
        // This quaternion is not of unit length, 0.25 + 0.64 being 0.89, and the factor of 0.5
        // stops the turn halfway, so both sides must scale and blend alike.
        w->CallNative("object.rotateToQuaternion", { H(b), N(0), N(0.5f), N(0), N(0.8f), N(0), N(0.5f) });
        w->CallNative("object.rotateAround", { H(c), N(1), N(0), N(0), N(0), N(45), N(0), N(0) });
        w->CallNative("object.lookAtWithUp", { H(a), N(5), N(6), N(7), N(0), N(1), N(0), N(0), N(0.5f) });
        // c is already below b, so this only detaches b from a. The snapshot then has a parent for
        // c alone.
        w->CallNative("object.setParent", { H(b), H(c), Arg::Boolean(true) });
        w->CallNative("object.addAIModel", { H(r), Arg::Text("Enemies/Walker") });
        // The text becomes a number and, in the next step, the number becomes a text, so the
        // conversions of both sides are compared as well.
        w->CallNative("object.setAIVariable", { H(r), Arg::Text("Walker"), Arg::Text("n"), Arg::Text("7.5") });
        w->CallNative("object.setAIVariable", { H(r), Arg::Text("Walker"), Arg::Text("s"), N(3) });
        w->CallNative("object.setAIVariable", { H(r), Arg::Text("Walker"), Arg::Text("b"), Arg::Boolean(false) });
        aSnapshots[0] = Take(*w, o, r);
        // The objects are let go while the harness that they are attached to still exists.
        o.Detach();
    }
    {
        auto w = std::make_unique<VelmoTest::NativeCallHarness>();
        VelmoTest::ScriptObjects o;
        Prepare(*w, o);
        // The script repeats the native calls above with the same values in the same order. A step
        // changed on one side has to be changed on the other.
        EXPECT_EQ(w->Call("local O, a, b, c, r = object, __obj(1), __obj(2), __obj(3), __obj(4) "
                          "O.setParent(b, a, true) O.setParent(c, b, false) O.setTranslation(a, 4, 0, 1, 0) O.setScale(a, 2, 3, 1) "
                          "O.setRotationYPR(b, 10, 20, 30, 1) O.rotateAxisAngle(c, 1, 1, 0, 40, 2) O.translate(c, 1, 2, 3, 2) "
                          "O.rotateToQuaternion(b, 0, 0.5, 0, 0.8, 0, 0.5) O.rotateAround(c, 1, 0, 0, 0, 45, 0, 0) "
                          "O.lookAtWithUp(a, 5, 6, 7, 0, 1, 0, 0, 0.5) O.setParent(b, c, true) O.addAIModel(r, 'Enemies/Walker') "
                          "O.setAIVariable(r, 'Walker', 'n', '7.5') O.setAIVariable(r, 'Walker', 's', 3) O.setAIVariable(r, 'Walker', 'b', false)"),
                  "");
        aSnapshots[1] = Take(*w, o, o.At(3));
        o.Detach();
    }
    const Snapshot &n = aSnapshots[0], &l = aSnapshots[1];
    for (int i = 0; i < 3; ++i)
    {
        // Exact equality is meant here, without the tolerance used elsewhere: both routes should
        // do the same arithmetic on the same floats.
        EXPECT_EQ(n.aT[i].x, l.aT[i].x); EXPECT_EQ(n.aT[i].y, l.aT[i].y); EXPECT_EQ(n.aT[i].z, l.aT[i].z);
        EXPECT_EQ(n.aQ[i].x, l.aQ[i].x); EXPECT_EQ(n.aQ[i].y, l.aQ[i].y); EXPECT_EQ(n.aQ[i].z, l.aQ[i].z); EXPECT_EQ(n.aQ[i].w, l.aQ[i].w);
        EXPECT_EQ(n.aS[i].x, l.aS[i].x); EXPECT_EQ(n.aS[i].y, l.aS[i].y); EXPECT_EQ(n.aS[i].z, l.aS[i].z);
        EXPECT_EQ(n.aParented[i], l.aParented[i]) << i;
    }
    EXPECT_EQ(n.sVariables, l.sVariables);
    // Equal texts alone would also come from two sides that both failed to set anything. The
    // model's start value for n is 1, so finding 7.5 shows that the assignment took effect.
    EXPECT_NE(n.sVariables.find("7.5"), std::string::npos);
}

} // namespace

// References across AI calls (native only): raw addresses in type 0x80 values, counted on the
// object; only the address of a live object of the object pool turns back into a handle or is
// released, anything else reads as no object
TEST_F(ObjectNativeTest, ReferencesAsRawAddresses)
{
    ObjectFactory *f = Object::GetFactory();
    ASSERT_NE(f, nullptr);
    Object *p = o.Make(0);
    // The calls below accept an address only if this holds for it, so it is checked before
    // anything relies on it.
    ASSERT_TRUE(f->IsLiveInPool(p));
    // Handle numbers have 32 bits. An address above that range cannot be mistaken for one.
    EXPECT_GT(uintptr_t(p), uintptr_t(0xFFFFFFFFu));           // never reads as a handle number
    // The test compares against this start count, since the object already has references from
    // being made.
    const uint32_t n = p->GetRefCount();

    auto r = w->CallNative("object.getReference", { H(p) });
    ASSERT_EQ(r.iReturned, 1);
    EXPECT_TRUE(r.aResults[0].IsHandle());
    // The result is the object's address itself, with no entry on the AI stack, which is what lets
    // it outlive the call.
    EXPECT_EQ(r.aResults[0].GetHandleValue(), p);
    EXPECT_TRUE(r.bCanaryKept);
    // Each call takes one more reference, even for the same object, so each needs its own release.
    Run("object.getReference", { H(p) });
    EXPECT_EQ(p->GetRefCount(), n + 2);
    // Turning an address back into a handle does not change the count: one release below still
    // brings it from n + 2 to n + 1.
    EXPECT_EQ(Run("object.getHandleFromReference", { Arg::Handle(uintptr_t(p)) }), "<h:2>");
    EXPECT_EQ(Run("object.isEqualTo", { Arg::Handle(uintptr_t(p)), H(p) }), "false");   // an address is no handle
    Run("object.releaseReference", { Arg::Handle(uintptr_t(p)) });
    EXPECT_EQ(p->GetRefCount(), n + 1);                        // two taken, one given back: alive
    Run("object.releaseReference", { Arg::Handle(uintptr_t(p)) });
    EXPECT_EQ(p->GetRefCount(), n);

    // Not a live pool object: no handle, no release
    int iLocal = 0;
    // The list holds null, an address inside a live object, one on the stack and two made-up ones.
    // An address such as 0x10 cannot be read through, so the decision has to come from comparing
    // it with the pool's objects.
    const uintptr_t aOthers[] = { 0, uintptr_t(p) + 1, uintptr_t(&iLocal), uintptr_t(0x10), uintptr_t(0x7FFF00000000ull) };
    for (uintptr_t a : aOthers)
    {
        SCOPED_TRACE(a);
        EXPECT_EQ(Run("object.getHandleFromReference", { Arg::Handle(a) }), "nil");
        Run("object.releaseReference", { Arg::Handle(a) });
    }
    // An ordinary handle to p is refused as well. These calls take addresses only, just as the
    // handle calls take no addresses.
    for (const Arg &a : { Arg::Nil(), N(1), T("x"), H(p) })
    {
        EXPECT_EQ(Run("object.getHandleFromReference", { a }), "nil");
        Run("object.releaseReference", { a });
    }
    EXPECT_EQ(p->GetRefCount(), n);
    // For a bad object the callback returns no result at all, not nil, and an address in place of
    // a handle counts as bad.
    EXPECT_EQ(Run("object.getReference", { Arg::Nil() }), "");
    EXPECT_EQ(Run("object.getReference", { Arg::Handle(uintptr_t(p)) }), "");

    // Unbalanced: the last reference sends the object back to the pool; later releases are ignored
    Object *q = f->CreateObject(0u, 0u);
    // This object comes straight from the factory and not from the helper, so the helper does not
    // hold it or try to let it go later.
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(f->IsLiveInPool(q));
    // Counted with q already in the pool, so its return must lower the number by exactly one.
    const uint32_t iPool = f->GetPoolCount();
    // No getReference came before this, so the release takes the reference that q was created
    // with.
    Run("object.releaseReference", { Arg::Handle(uintptr_t(q)) });
    EXPECT_EQ(f->GetPoolCount(), iPool - 1);
    // From here on q points to an object that has been given back. Only its address may be used,
    // as a number.
    EXPECT_FALSE(f->IsLiveInPool(q));
    EXPECT_EQ(Run("object.getHandleFromReference", { Arg::Handle(uintptr_t(q)) }), "nil");
    // A second release must find that the address is no longer live and leave both the pool and
    // its count alone.
    Run("object.releaseReference", { Arg::Handle(uintptr_t(q)) });
    EXPECT_EQ(f->GetPoolCount(), iPool - 1);
    EXPECT_EQ(p->GetRefCount(), n);
}
