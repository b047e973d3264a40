// Package "object": AI models, events, banks and the placement queries, through the Lua harness.
// The world gets a model "Enemies/Walker" whose handlers write what they received into the Lua
// global __last, and a sound bank and an animation bank to find.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ByteWriter.h"
#include "support/ObjectScriptCase.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;

namespace {

// The handlers: onHit lists its values ("<h>" for a handle), onCount counts them, onRemove tries
// to remove its own model while it runs
const char *const kList =
    "local s = '' for i = 1, select('#', ...) do local v = select(i, ...) "
    "s = s .. (i > 1 and ' ' or '') .. (type(v) == 'userdata' and '<h>' or tostring(v)) end ";

// Builds what the scripts look up by name. The caller owns the two returned banks and has to
// release them; an entry may be null, which is why both fixtures test before releasing.
std::vector<Resource *> MakeWalker( VelmoTest::ScriptWorld &w )
{
    AIModel *p = w.Model("Enemies/Walker");
    // Several deliveries are joined with " | ", so __last shows their order as well as their
    // values, as in "1 nil a | 2".
    w.Handler(p, "onHit", "...", std::string(kList) + "__last = (__last and __last .. ' | ' or '') .. s");
    w.Handler(p, "onCount", "...", "__last = select('#', ...)");
    // Sends itself the same event again without an end condition, so only the engine's nesting
    // limit can stop it.
    w.Handler(p, "onLoop", "h", "__last = (__last or 0) + 1 object.sendEventImmediate(h, 'Walker', 'onLoop', h)");
    // The count is taken after the removal attempt, while the handler is still running: 1 means
    // that the running model was kept.
    w.Handler(p, "onRemove", "h", "object.removeAIModel(h, 'Enemies/Walker') __last = object.getAIModelCount(h)");
    // One value is reused for all the variables and given its new type before each registration.
    // There is one variable for each type the assign rule is tested with, and the last four get a
    // type but no content.
    AIVariable v;
    v.Set(1.0f);                            w.Variable(p, "n", v);
    v.SetStringValue(String("a"));          w.Variable(p, "s", v);
    v.Set(true);                            w.Variable(p, "b", v);
    v.SetType(AIVariable::eTypeTable);      w.Variable(p, "t", v);
    v.SetType(AIVariable::eTypeObject);     w.Variable(p, "o", v);
    v.SetType(AIVariable::eTypeHashTable);  w.Variable(p, "h", v);
    v.SetType(AIVariable::eTypeXMLObject);  w.Variable(p, "x", v);
    // Both banks are made under fixed names, so that setSoundBank and setAnimBank have something
    // to find, in contrast to 'NoSuchBank'.
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    return { f->CreatePersistantResource(Resource::kTypeSoundBank, String("Sounds")),
             f->CreatePersistantResource(Resource::kTypeAnimBank, String("Moves")) };
}

class ObjectEventCaseTest : public VelmoTest::ObjectScriptCaseTest
{
protected:
    // The model goes into a world the base has already prepared, and the banks are kept for
    // Finish.
    void Prepare( VelmoTest::ScriptWorld &w ) override { ObjectScriptCaseTest::Prepare(w); aBanks = MakeWalker(w); }
    // The banks are released before the base finishes the world, the reverse of the order in
    // Prepare.
    void Finish( VelmoTest::ScriptWorld &w ) override  { for (Resource *r : aBanks) if (r) r->Release(); ObjectScriptCaseTest::Finish(w); }
    std::vector<Resource *> aBanks;
};

// Leaves O and r as locals for the script text that follows it, so it must come first in a chunk.
// The model is added by its full name, while most calls afterwards use the short 'Walker'.
#define WALKER "local O = object local r = __runtime() O.addAIModel(r, 'Enemies/Walker') "
// The same in a setup, which also registers the model's script (logged once)
#define WALKER_SETUP WALKER "O.sendEventImmediate(r, 'Walker', 'onCount')"
// Handles do not outlive a call, so the object made in the setup is fetched again by its number.
// __last is cleared because the setup's onCount has already written 0 to it.
#define WALKER_AGAIN "local O, r = object, __obj(1) __last = nil "
// The argument is pasted in as a string literal in front of the engine's text. sendEvent and
// sendEventImmediate put their name there; for postEvent the rows pass an empty one.
#define ERR_HANDLE(p) "error 5 " p "Unsupported handle argument type : only use object handles"
#define ERR_VALUE(p) "error 5 " p "Unsupported argument : please contact support (because it should be)"

// The frame count runs between the setup and the script. With delays of 0.1 and 0.5, 15 frames
// deliver "early" alone and 18 deliver both. A null log leaves the log unchecked. In the
// conversion row, nil, true, 2.5, 'txt', r and 7 arrive, while the scene handle, the table and the
// function are dropped with one error each, in argument order. Assigning '12' to the number n
// succeeds and reads back as 12; true and 'x' are refused. The distance from (3, 4, 0) to the
// origin is 5.
const ScriptCase aCases[] = {
    // Models
    { "AddFindAndNameModels", "", 0,
      "local O = object local r = __runtime() "
      "return O.addAIModel(r, 'Enemies/Walker'), O.addAIModel(r, 'Enemies/Walker'), O.getAIModelCount(r), O.getAIModelNameAt(r, 0), "
      "O.getAIModelNameAt(r, 1), O.getAIModelNameAt(r, -1), O.hasAIModel(r, 'Walker'), O.hasAIModel(r, 'Enemies/Walker'), "
      "O.hasAIEventHandler(r, 'Walker', 'onHit'), O.hasAIEventHandler(r, 'Walker', 'onNone'), O.hasAIEventHandler(r, 'Enemies/Walker', 'onHit'), "
      "O.hasController(r, O.kControllerTypeAI), O.hasController(r, O.kControllerTypeAny), O.hasController(r, O.kControllerTypeSound)",
      "true, true, 1, \"Enemies/Walker\", \"\", \"\", true, false, true, false, false, true, true, false", "" },
    { "AModelNotFoundKeepsTheNewController", "", 0,
      "local O = object local r = __runtime() return O.addAIModel(r, 'Enemies/Nobody'), O.hasController(r, 1), O.getAIModelCount(r), "
      "O.addAIModel(nil, 'Enemies/Walker'), O.addAIModel(__handle(3), 'Enemies/Walker')",
      "false, true, 0, false, false", nullptr },
    { "RemovingNeedsTheResourceNameAndTakesTheController", "", 0,
      WALKER "O.removeAIModel(r, 'Walker') local n = O.getAIModelCount(r) O.removeAIModel(r, 'Enemies/Walker') "
      "return n, O.getAIModelCount(r), O.hasController(r, 1), O.hasAIModel(r, 'Walker')",
      "1, 0, false, false", "" },
    { "ARunningModelIsNotRemoved", WALKER_SETUP, 0,
      WALKER_AGAIN "O.sendEventImmediate(r, 'Walker', 'onRemove', r) return __last, O.getAIModelCount(r)", "1, 1", "" },
    { "ModelFunctionsOfUnresolvedObjects", "", 0,
      "local O = object O.removeAIModel(nil, 'Enemies/Walker') "
      "return O.getAIModelCount(nil), O.getAIModelNameAt(nil, 0), O.hasAIModel(nil, 'Walker'), O.hasAIEventHandler(nil, 'Walker', 'onHit'), "
      "O.getAIVariable(nil, 'Walker', 'n'), O.setAIVariable(nil, 'Walker', 'n', 1), O.getAIState(nil, 'Walker'), "
      "O.getAIModelCount(__handle(2)), O.getReceivesCustomAIEventsWhenInactive(nil)",
      "0, \"\", false, false, nil, false, \"\", 0, false", "" },
    { "StateOfAnInstanceInNoState", "", 0,
      WALKER "return O.getAIState(r, 'Walker'), O.getAIState(r, 'Enemies/Walker'), O.getAIState(r)", "\"\", \"\", \"\"", "" },
    // Variables: the read rule and the assign rule
    { "VariablesByTheirType", "", 0,
      WALKER "local function S(n, v) return tostring(O.setAIVariable(r, 'Walker', n, v)) end "
      "local a = S('n', '12') .. S('n', true) .. S('n', 'x') .. S('s', 5) .. S('b', nil) .. S('b', false) .. S('o', nil) "
      "local o1 = O.getAIVariable(r, 'Walker', 'o') local b = S('o', r) .. S('o', __handle(3)) .. S('t', __handle(8)) .. S('t', __handle(11)) "
      ".. S('h', __handle(11)) .. S('x', __handle(12)) .. S('x', __handle(8)) .. S('none', 1) "
      "return a, b, o1, O.getAIVariable(r, 'Walker', 'n'), O.getAIVariable(r, 'Walker', 's'), O.getAIVariable(r, 'Walker', 'b'), "
      "O.getAIVariable(r, 'Walker', 'o'), O.getAIVariable(r, 'Walker', 't'), O.getAIVariable(r, 'Walker', 'h'), "
      "O.getAIVariable(r, 'Walker', 'x'), O.getAIVariable(r, 'Walker', 'none'), O.getAIVariable(r, 'Nobody', 'n')",
      "\"truefalsefalsetruefalsetruetrue\", \"truefalsetruefalsetruetruefalsefalse\", nil, 12, \"5\", false, <h:2>, <h:8>, <h:11>, <h:12>, nil, nil",
      "" },
    // Flags and banks
    { "CustomEventsWhenInactiveFlag", "", 0,
      "local O, a = object, __runtime() O.setReceivesCustomAIEventsWhenInactive(a, true) local r = O.getReceivesCustomAIEventsWhenInactive(a) "
      "O.setReceivesCustomAIEventsWhenInactive(a) return r, O.getReceivesCustomAIEventsWhenInactive(a)",
      "true, false", "" },
    { "Banks", "", 0,
      "local O, a = object, __runtime() local r = { } local function add(v) r[#r + 1] = tostring(v) end "
      "add(O.setSoundBank(a, 'Sounds')) add(O.hasController(a, 5)) add(O.setSoundBank(a, '')) add(O.hasController(a, 5)) "
      "O.setSoundBank(a, 'Sounds') add(O.setSoundBank(a, 'NoSuchBank')) add(O.hasController(a, 5)) "
      "add(O.setAnimBank(a, 'Moves')) add(O.hasController(a, 2)) add(O.setAnimBank(a)) add(O.hasController(a, 2)) "
      "O.setAnimBank(a, 'Moves') add(O.setAnimBank(a, 'NoSuchBank')) add(O.hasController(a, 2)) "
      "add(O.setSoundBank(nil, 'Sounds')) add(O.setAnimBank(__handle(4), 'Moves')) "
      "local s = '' for i = 1, #r do s = s .. r[i] .. ' ' end return s",
      "\"true true true false false false true true true false false false false false \"", nullptr },
    // Events
    { "ImmediateEventConvertsItsValues", WALKER_SETUP, 0,
      WALKER_AGAIN "O.sendEventImmediate(r, 'Enemies/Walker', 'onHit', nil, true, 2.5, 'txt', r, __handle(4), { }, print, 7) return __last",
      "\"nil true 2.5 txt <h> 7\"",
      ERR_HANDLE("object.sendEventImmediate: ") "\n" ERR_VALUE("object.sendEventImmediate: ") "\n" ERR_VALUE("object.sendEventImmediate: ") },
    { "ImmediateEventKeepsSixtyFourValues", WALKER_SETUP, 0,
      WALKER_AGAIN "local a = { } for i = 1, 70 do a[i] = i end O.sendEventImmediate(r, 'Walker', 'onCount', unpack(a)) return __last",
      "64", "warning 5 object.sendEventImmediate: 70 values, only the first 64 are passed" },
    { "EndlessImmediateEventsStopAtTheNestingLimit", WALKER_SETUP, 0,
      WALKER_AGAIN "O.sendEventImmediate(r, 'Walker', 'onLoop', r) return __last > 10", "true", nullptr },
    { "ImmediateEventWithoutTheModelDoesNothing", "", 0,
      "local O = object local r = __runtime() O.sendEventImmediate(r, 'Walker', 'onHit', 1) O.sendEventImmediate(nil, 'Walker', 'onHit', 1) "
      "O.sendEventImmediate(r) return __last",
      "nil", "" },
    { "SentEventsArriveAtTheNextFlush", WALKER "O.sendEvent(r, 'Enemies/Walker', 'onHit', 1, nil, 'a') O.sendEvent(r, 'Walker', 'onHit', 2) "
      "O.sendEvent(r, 'Walker', 'onNone', 3) O.sendEvent(r, nil, 'onHit', 4) O.sendEvent(r, 'Other', 'onHit', 5)", 1,
      "return __last", "\"1 nil a | 2\"", "" },
    { "SentEventsSkipUnsupportedValues", "", 0,
      WALKER "O.sendEvent(r, 'Walker', 'onHit', { }, 1, __handle(3), 2, print) O.postEvent(r, 0, 'Walker', 'onHit', __handle(8), { })",
      "",
      ERR_VALUE("object.sendEvent: ") "\n" ERR_HANDLE("object.sendEvent: ") "\n" ERR_VALUE("object.sendEvent: ") "\n"
      ERR_HANDLE("") "\n" ERR_VALUE("") },
    { "PostedEventsWaitTheirDelay", WALKER "O.postEvent(r, 0.5, 'Walker', 'onHit', 'late') O.postEvent(r, 0.1, 'Walker', 'onHit', 'early')", 15,
      "return __last", "\"early\"", "" },
    { "PostedEventsArriveInDelayOrder", WALKER "O.postEvent(r, 0.5, 'Walker', 'onHit', 'late') O.postEvent(r, 0.1, 'Walker', 'onHit', 'early')", 18,
      "return __last", "\"early | late\"", "" },
    // Placement queries
    { "LocalSpaceQueries", "", 0,
      "local O, a = object, __object(0) O.setTranslation(a, 1, 2, 3) O.setRotation(a, 10, 20, 30) "
      "local x, y, z = O.getTranslation(a, O.kLocalSpace) local rx, ry, rz = O.getRotation(a, O.kLocalSpace) "
      "return x, y, z, rx, ry, rz, O.getXAxis(a, 2)",
      "0, 0, 0, 0, 0, 0, 1, 0, 0", "" },
    { "DirectionAndQuaternionOfAnUnturnedObject", "", 0,
      "local O, a = object, __object(0) local dx, dy, dz = O.getDirection(a, 0) local x, y, z, w = O.getRotationQuaternion(a, 0) "
      "O.setRotationQuaternion(a, 0, 0, 0, 1) return dx, dy, dz, x, y, z, w, O.getRotationQuaternion(a, 0)",
      "0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 1", "" },
    { "NeutralResultsOfUnresolvedHandles", "", 0,
      "local O = object local r = { } local function add(...) for i = 1, select('#', ...) do r[#r + 1] = tostring(select(i, ...)) end end "
      "for _, h in ipairs({ 5, __handle(4) }) do add(O.getTranslation(h, 0)) add(O.getRotation(h, 0)) add(O.getRotationQuaternion(h, 0)) "
      "add(O.getScale(h)) add(O.getDirection(h, 0)) add(O.getYAxis(h, 0)) add(O.getDistanceToObject(h, h)) add(O.getBoundingSphereRadius(h)) end "
      "local s = '' for i = 1, #r do s = s .. r[i] .. ' ' end "
      "local cx, cy, cz = O.getBoundingSphereCenter(nil) local ix, iy, iz = O.getBoundingBoxMin(nil) local ax, ay, az = O.getBoundingBoxMax(nil) "
      "local vx, vy, vz = O.transformVector(nil, 1, 2, 3, 2, 0) "
      "return s, cx, cy, cz, ix, iy, iz, ax, ay, az, vx, vy, vz, O.transformPoint(nil, 4, 5, 6, 0, 2)",
      "\"0 0 0 0 0 0 0 0 0 1 1 1 1 0 0 0 0 0 0 nil 0 0 0 0 0 0 0 0 0 0 1 1 1 1 0 0 0 0 0 0 nil 0 \", "
      "3.40282347e+38, 3.40282347e+38, 3.40282347e+38, 3.40282347e+38, 3.40282347e+38, 3.40282347e+38, "
      "-3.40282347e+38, -3.40282347e+38, -3.40282347e+38, 1, 2, 3, 4, 5, 6", "" },
    { "DistancesAndScale", "", 0,
      "local O, a, b = object, __object(0), __object(0) O.setTranslation(a, 3, 4, 0) O.setScale(a, 2, 0, -1) "
      "return O.getDistanceToObject(a, a), O.getDistanceToObject(a, b), O.getDistanceToObject(a, nil), O.getScale(a)",
      "0, 5, nil, 2, 0, -1", "" },
    { "TransformsOfPointsAndVectors", "", 0,
      "local O, a = object, __object(0) O.setTranslation(a, 1, 2, 3) O.setRotation(a, 0, 90, 0) O.setUniformScale(a, 2) "
      "local x, y, z = O.transformPoint(a, 5, 6, 7, 0, 2) local px, py, pz = O.transformPoint(a, x, y, z, 2, 0) "
      "local vx, vy, vz = O.transformVector(a, 0, 0, 1, 2, 0) "
      "local function near(a, b) return a - b < 1e-4 and b - a < 1e-4 end "
      "local gx, gy, gz = O.transformPoint(a, 5, 6, 7, 0, 1) local sx, sy, sz = O.transformPoint(a, 5, 6, 7, 5, 0) "
      "return near(px, 5), near(py, 6), near(pz, 7), near(vx * vx + vy * vy + vz * vz, 1), near(x, 5), gx, gy, gz, sx, sy, sz, "
      "O.transformVector(a, 1, 2, 3, 2, 2)",
      "true, true, true, true, false, 5, 6, 7, 5, 6, 7, 1, 2, 3", "" },
};

// Several rows read __last without clearing it, so they depend on starting in a world where no
// handler has run yet.
VELMO_SCRIPT_CASES(ObjectEventCaseTest, ObjectEvents, aCases)

// Checks made on the engine side --------------------------------------------------------------------

class ObjectEventTest : public ::testing::Test
{
protected:
    // The model and the banks need the world, so they come last. Runtime objects are not made
    // here: each test makes its own, so the first one made is __obj(1).
    void        SetUp           ( ) override    { w = std::make_unique<VelmoTest::ScriptWorld>(); o.Attach(*w); aBanks = MakeWalker(*w); }
    // The banks go first and the objects are detached next, both while the world is still alive.
    void        TearDown        ( ) override    { for (Resource *r : aBanks) if (r) r->Release(); o.Detach(); w.reset(); }
    std::string Call            ( const std::string &s ) { return w->Call(s); }
    // Turns an engine pointer into the number that __obj expects, counting from 1. An object that
    // is not found gives "0", which is no valid number there.
    std::string Index           ( const Object *p ) const
    {
        // At gives null past the last object, which ends the loop.
        for (size_t i = 0; o.At(i); ++i) if (o.At(i) == p) return std::to_string(i + 1);
        return "0";
    }

    std::unique_ptr<VelmoTest::ScriptWorld> w;
    VelmoTest::ScriptObjects o;
    std::vector<Resource *> aBanks;
};

// The record that sendEvent queues, against one typed from the message layout
TEST_F(ObjectEventTest, SentRecordMatchesTheLayoutByteForByte)
{
    Object *r = o.MakeRuntime();
    MessageManager &m = *w->pGame->GetMessageManager();
    // Empties the queue, so that afterwards it holds this one record and can be compared from its
    // first byte.
    m.GetAIMessageBuffer().Empty(false);
    // The table at the end is not supported. It must leave no trace in the record, neither in the
    // bytes nor in the value count.
    ASSERT_EQ(Call("object.sendEvent(__obj(1), 'Enemies/Walker', 'onHit', 2.5, 'ab', true, nil, __obj(1), { })"), "");
    VelmoTest::ByteWriter b;
    // The model name is queued without its folder, and the 7 counts the six letters of "Walker"
    // plus the terminating zero. The 6 is the number of values: the event name, 2.5, 'ab', true,
    // nil and the object. Each value starts with a type byte. Nil has the same type as an object,
    // 10, with a key of 0.
    b.U8(1).U32(0).U32(r->GetID()).U32(7).Chars(std::string("Walker", 7)).U8(6)
     .U8(9).U32(6).Chars(std::string("onHit", 6))
     .U8(8).F32(2.5f)
     .U8(9).U32(3).Chars(std::string("ab", 3))
     .U8(1).U8(1)
     .U8(10).U32(0)
     .U8(10).U32(r->GetKey());
    VelmoTest::ByteWriter e;
    // Each record is preceded by its length in 16 bits, which does not count those two bytes
    // themselves.
    e.U16(uint16_t(b.Size())).Bytes(b.Data());
    const CommandBuffer &q = m.GetAIMessageBuffer();
    // The sizes have to agree before the bytes are compared; a wrong size would make a byte
    // difference hard to read.
    ASSERT_EQ(q.GetSize(), e.Size());
    EXPECT_EQ(std::vector<uint8_t>(q.GetData(), q.GetData() + q.GetSize()), e.Data());
}

TEST_F(ObjectEventTest, InactiveObjectsDropEventsUnlessFlagged)
{
    Object *r = o.MakeRuntime();
    Call("object.addAIModel(__obj(1), 'Enemies/Walker')");
    // The two passes differ only in the flag: without it the event is lost, with it the handler
    // writes "x".
    for (const bool bFlag : { false, true })
    {
        SCOPED_TRACE(bFlag);
        r->SetCanHandleCustomAIEventsWhenInactive(bFlag);
        // The event is sent while the object is still active and __last is cleared, so a value
        // left by an earlier pass cannot be taken for a delivery.
        Call("__last = nil object.sendEvent(__obj(1), 'Walker', 'onHit', 'x')");
        // Deactivated between sending and flushing: what counts is the object's state when the
        // event is delivered, not when it was queued.
        r->SetActive(false);
        // Flushes directly instead of running a frame, so nothing else in the world moves on.
        w->pGame->GetMessageManager()->FlushAIMessages();
        EXPECT_EQ(Call("return __last"), bFlag ? "\"x\"" : "nil");
        // Made active again for the next pass and for the check after the loop.
        r->SetActive(true);
    }
    // After the model is removed nothing arrives
    Call("__last = nil object.sendEvent(__obj(1), 'Walker', 'onHit', 'x') object.removeAIModel(__obj(1), 'Enemies/Walker')");
    // The object is active and the flag is still true from the last pass, so the missing model is
    // the only reason left for the event not to arrive.
    w->pGame->GetMessageManager()->FlushAIMessages();
    EXPECT_EQ(Call("return __last"), "nil");
}

TEST_F(ObjectEventTest, ObjectVariableOfADestroyedObjectReadsNil)
{
    // Two runtime objects: r, number 1, carries the model, and t, number 2, is what its variable
    // refers to.
    Object *r = o.MakeRuntime(), *t = o.MakeRuntime();
    Call("object.addAIModel(__obj(1), 'Enemies/Walker') object.setAIVariable(__obj(1), 'Walker', 'o', __obj(2))");
    EXPECT_EQ(Call("return object.getAIVariable(__obj(1), 'Walker', 'o')"), "<h:2>");
    // Destroys only the object referred to. The model and its variable stay, so the next read has
    // to notice that the reference no longer leads anywhere and return nil instead of a dead
    // handle.
    w->pGame->DestroyRuntimeObject(t->GetID(), false, true);
    EXPECT_EQ(Call("return object.getAIVariable(__obj(1), 'Walker', 'o')"), "nil");
    (void)r;
}

// Read-backs of the setters over random rotations and parent chains, with options not inherited
TEST_F(ObjectEventTest, RotationsReadBackAsTheyWereSet)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    uint32_t iSeed = 12345;
    // The multiplication wraps around at 32 bits, which is well defined for unsigned values. The
    // top 24 bits divided by 2^24 give a number from 0 up to but not including 1, and 24 bits fit
    // a float without rounding.
    auto Next = [&iSeed]( ) { iSeed = iSeed * 1664525u + 1013904223u; return float(iSeed >> 8) / float(1u << 24); };
    for (int i = 0; i < 40; ++i)
    {
        // A fresh pair for each pass, so no rotation or option carries over from the one before.
        Object *p = o.Make(Object::kTypeDummy), *c = o.Make(Object::kTypeDummy);
        const std::string sP = Index(p), sC = Index(c);
        char a[512];
        // The parent gets a random turn, with the middle angle held within 80 degrees, and a
        // uniform scale from 0.5 to 1.5. Option 2 is off for the child in each pass and option 1
        // in every other one, so the conversion to the parent is tested with and without it.
        std::snprintf(a, sizeof a, "local O = object local p, c = __obj(%s), __obj(%s) O.setParent(c, p, true) "
                      "O.setRotation(p, %g, %g, %g, 0) O.setUniformScale(p, %g) O.setTransformOption(c, 2, false) %s",
                      sP.c_str(), sC.c_str(), Next() * 360 - 180, Next() * 160 - 80, Next() * 360 - 180, 0.5 + Next(),
                      (i % 2) ? "O.setTransformOption(c, 1, false)" : "");
        ASSERT_EQ(Call(a), "");
        // Angles stay within 60 degrees of zero. Near 90 degrees different angle triples can
        // describe the same rotation, and a correct read-back could then differ from what was set.
        const float x = Next() * 120 - 60, y = Next() * 120 - 60, z = Next() * 120 - 60;
        // The same space number goes to the setter and the getter, so a mistake in just one of the
        // two conversions shows up as a difference.
        for (int iSpace : { 0, 1 })
        {
            std::snprintf(a, sizeof a, "local O, c = object, __obj(%s) O.setRotation(c, %.6f, %.6f, %.6f, %d) "
                          "return O.getRotation(c, %d)",
                          sC.c_str(), x, y, z, iSpace, iSpace);
            float rx, ry, rz;
            const std::string s = Call(a);
            // The three floats have no initial value, so the test must stop here if the reply does
            // not hold three numbers.
            ASSERT_EQ(std::sscanf(s.c_str(), "%f, %f, %f", &rx, &ry, &rz), 3) << s;
            // The margin, in degrees, covers the trip through text with six decimals and the float
            // arithmetic through the parent.
            EXPECT_NEAR(rx, x, 2e-3f) << s;
            EXPECT_NEAR(ry, y, 2e-3f) << s;
            EXPECT_NEAR(rz, z, 2e-3f) << s;
            // w lies between 0.2 and 1.2, so the length is at least 0.2 and the division by n
            // below cannot be by zero.
            const float qx = Next() - 0.5f, qy = Next() - 0.5f, qz = Next() - 0.5f, qw = Next() + 0.2f;
            const float n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
            // The components are passed as drawn, not at unit length, so this also checks that the
            // setter copes with a quaternion that is not normalized.
            std::snprintf(a, sizeof a, "local O, c = object, __obj(%s) O.setRotationQuaternion(c, %.7f, %.7f, %.7f, %.7f, %d) "
                          "return O.getRotationQuaternion(c, %d)",
                          sC.c_str(), qx, qy, qz, qw, iSpace, iSpace);
            float q[4];
            const std::string t = Call(a);
            ASSERT_EQ(std::sscanf(t.c_str(), "%f, %f, %f, %f", &q[0], &q[1], &q[2], &q[3]), 4) << t;
            // Dot product of the returned quaternion with the one sent, the latter scaled to unit
            // length here. It is 1 or -1 when both describe the same rotation.
            const float d = q[0] * qx / n + q[1] * qy / n + q[2] * qz / n + q[3] * qw / n;
            // The sign is ignored because q and -q are the same rotation; the table above has such
            // a case, where an unturned object reads back with w as -1.
            EXPECT_NEAR(std::fabs(d), 1.0f, 1e-4f) << t;
        }
    }
    // Yaw 30 reads back as a Y angle of -30
    Object *a = o.Make(Object::kTypeDummy);
    // The object is the 81st made, after 40 pairs. The script does the comparing itself and
    // returns booleans, so tiny remainders do not end up in the expected text: x * x < 1e-8 means
    // that x is within 1e-4 of zero, whichever its sign.
    EXPECT_EQ(Call("local x, y, z = object.getRotation(__obj(" + Index(a) + "), 0) object.setRotationYPR(__obj(" + Index(a) +
                   "), 30, 0, 0) x, y, z = object.getRotation(__obj(" + Index(a) + "), 0) "
                   "return x * x < 1e-8, y + 30 < 1e-4 and y + 30 > -1e-4, z * z < 1e-8"),
              "true, true, true");
}

TEST_F(ObjectEventTest, StaleVolumesAreRecomputedOnReading)
{
    Object *a = o.Make(Object::kTypeDummy);
    // Brings the volumes up to date first, so that c is a valid centre and the staleness seen
    // later can come only from the move.
    a->UpdateBoundingVolumes();
    const Vector3 c = a->GetBoundingSphere().GetCenter();
    const std::string h = "__obj(" + Index(a) + ")";
    Call("object.translate(" + h + ", 1, 0, 0, object.kGlobalSpace)");
    // The move marks the volumes as out of date without recomputing them. Without this check, the
    // read below could pass on volumes that were refreshed by the move itself.
    EXPECT_FALSE(a->AreBoundingVolumesUpToDate());
    char s[128];
    // Nine significant digits identify a float exactly and are what the harness prints, as in
    // 3.40282347e+38. The sum is made in float before it is widened, so the text can be compared
    // as it is.
    std::snprintf(s, sizeof s, "%.9g, %.9g, %.9g", double(c.x + 1.0f), double(c.y), double(c.z));
    EXPECT_EQ(Call("return object.getBoundingSphereCenter(" + h + ")"), s);
    // Reading the centre did the recomputation, so the volumes now count as up to date.
    EXPECT_TRUE(a->AreBoundingVolumesUpToDate());
    // An unresolved object gives box corners of plus and minus 3.40282347e+38. Finding no "e+38"
    // in the text shows that a real box came back, without tying the test to the dummy's size.
    const std::string sMin = Call("return object.getBoundingBoxMin(" + h + ")"), sMax = Call("return object.getBoundingBoxMax(" + h + ")");
    EXPECT_EQ(sMin.find("e+38"), std::string::npos) << sMin;
    EXPECT_EQ(sMax.find("e+38"), std::string::npos) << sMax;
}

} // namespace
