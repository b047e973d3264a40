// Packages "group", "light" and "log" through their native callbacks: sub-objects of a group,
// the light attribute read back through the other binding, and log lines caught by the world's
// log capture, each against the line the Lua binding writes for the same values.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using VelmoTest::ScriptObjects;

namespace {

// Runs the native callbacks of three script packages through one harness and compares the text
// they return, or the log lines they cause, with literals. SetUp attaches the object list to the
// harness, so an object made in C++ can be named from a script: the first one made is __obj(1)
// there and At(0) here. Native calls made with Invoke run inside a Within block, while Call runs
// Lua source and CallNative makes a single native call outside such a block. The log switch is
// global state, so TearDown turns it back on for whichever test follows.
class AIScriptAPI_GroupLightLogNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { oObjects.Attach(w); }
    void TearDown( ) override   { oObjects.Detach(); Log::Enable(true); }

    // Several results of one call come back as a single text joined by ", ", as in "0, 0, 0" for a
    // colour. Results of separate calls are simply concatenated by the tests, so "3000" is four
    // counts.
    std::string Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs ) { return w.Invoke(pName, aArgs); }
    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }
    VLMX::AIVariable O( Object *p )                 { return w.MakeHandle(AIStack::kHandleObject, p); }

    NativeCallHarness   w;
    ScriptObjects       oObjects;
};

// The three children are created by the Lua line after g, e and d, which puts them at positions 3
// to 5 of the object list. The order in which they were parented is the order the index must give
// back.
TEST_F(AIScriptAPI_GroupLightLogNativeTest, GroupSubObjectsInOrderNilPastTheCount)
{
    Object *g = oObjects.Make(Object::kTypeGroup), *e = oObjects.Make(Object::kTypeGroup), *d = oObjects.Make(0);
    w.Call("for i = 1, 3 do object.setParent(__object(0), __obj(1), true) end");
    w.Within([&]( )
    {
        // Reads 3 for the filled group, then 0 for the empty group, for an object that is no group
        // and for nil.
        EXPECT_EQ(Invoke("group.getSubObjectCount", { O(g) }) + Invoke("group.getSubObjectCount", { O(e) })
                  + Invoke("group.getSubObjectCount", { O(d) }) + Invoke("group.getSubObjectCount", { Nil() }), "3000");
        for (uint32_t i = 0; i < 3; ++i)
        {
            // The fraction is cut, not rounded: 0.9, 1.9 and 2.9 must select 0, 1 and 2. The
            // printed handle text is the same for the three children, so it cannot tell which one
            // was returned.
            EXPECT_EQ(Invoke("group.getSubObjectAt", { O(g), N(float(i) + 0.9f) }), "<h:2>");
            // Reads the handle back out of the result values to compare the object itself, which
            // also proves the order.
            EXPECT_EQ(NativeArgs(1, w.aInvoked).ReadHandle(0, AIStack::kHandleObject), oObjects.At(3 + i)) << i;
        }
        // Valid indices are 0 to 2, so the count itself is already past the end.
        EXPECT_EQ(Invoke("group.getSubObjectAt", { O(g), N(3) }), "nil");
        EXPECT_EQ(Invoke("group.getSubObjectAt", { O(g), N(-1) }), "nil");      // the index unsigned
        EXPECT_EQ(Invoke("group.getSubObjectAt", { O(d), N(0) }), "nil");
        EXPECT_EQ(Invoke("group.getSubObjectAt", { w.MakeHandle(AIStack::kHandleScene, w.pScene), N(0) }), "nil");
    });
}

TEST_F(AIScriptAPI_GroupLightLogNativeTest, LightAttributesThroughBothBindings)
{
    Object *l = oObjects.Make(Object::kTypeLight), *s = oObjects.Make(Object::kTypeShape);
    w.Within([&]( )
    {
        // Zero is a real light type, which is why an object that is no light has to answer nil and
        // not a number.
        EXPECT_EQ(Invoke("light.getType", { O(l) }), "0");
        EXPECT_EQ(Invoke("light.getType", { O(s) }), "nil");                    // nil, not 0
        EXPECT_EQ(Invoke("light.getType", { N(5) }), "nil");
        EXPECT_EQ(Invoke("light.isActive", { O(s) }) + Invoke("light.isDynamic", { O(s) }) + Invoke("light.getClipMaskBit", { O(s), N(0) }), "falsefalsefalse");
        EXPECT_EQ(Invoke("light.getColor", { O(s) }), "0, 0, 0");
        // Channels are held in steps of 1/255 and cut downwards: 0.5 * 255 = 127.5 becomes 127,
        // which reads back as about 0.498.
        Invoke("light.setColor", { O(l), N(1), N(0.5f), N(0) });
        EXPECT_EQ(Invoke("light.getColor", { O(l) }), "1, 0.498039246, 0");
        // Out-of-range channels are clamped before they are stored: 2 gives 1 and -1 gives 0,
        // while 0.25 * 255 = 63.75 is cut to 63, about 0.247.
        Invoke("light.setColor", { O(l), N(2), N(-1), N(0.25f) });
        EXPECT_EQ(Invoke("light.getColor", { O(l) }), "1, 0, 0.247058839");
        Invoke("light.setDynamic", { O(l), B(true) });
        Invoke("light.setActive", { O(l), N(0) });                              // 0 is true
        // 3.9 addresses bit 3. Bit 16 is switched on here as well but must still read false below,
        // so an index past 15 leaves no trace that can be read back.
        for (float b : { 3.9f, 15.0f, 16.0f, 31.0f, -1.0f, 4294967296.0f }) Invoke("light.setClipMaskBit", { O(l), N(b), B(true) });
        // A text holding a number is accepted as the index, so this clears the bit 15 that the
        // loop has just set.
        Invoke("light.setClipMaskBit", { O(l), T("15"), B(false) });
        EXPECT_EQ(Invoke("light.getClipMaskBit", { O(l), N(3) }) + Invoke("light.getClipMaskBit", { O(l), N(15) })
                  + Invoke("light.getClipMaskBit", { O(l), N(16) }), "truefalsefalse");
        Invoke("light.setColor", { O(s), N(1), N(1), N(1) });                   // no light: nothing
        Invoke("light.setActive", { O(s), B(true) });
    });
    // Lua must see what the native setters stored, and the shape must still give the defaults
    // after the two setters aimed at it.
    EXPECT_EQ(w.Call("local l, s = __obj(1), __obj(2) local r, g, b = light.getColor(l) local r2, g2, b2 = light.getColor(s) "
                     "return r, g, b, light.isDynamic(l), light.isActive(l), light.getClipMaskBit(l, 3), light.getClipMaskBit(l, 15), "
                     "r2, g2, b2, light.isActive(s)"),
              "1, 0, 0.247058839, true, true, true, false, 0, 0, 0, false");
    // Now the other direction: Lua writes and the native getters read, so neither binding can be
    // keeping a copy of its own.
    w.Call("light.setActive(__obj(1), false) light.setColor(__obj(1), 0, 0, 1)");
    EXPECT_EQ(w.CallNative("light.isActive", { NativeCallHarness::Arg::Value(VLMX::AIVariable()) }).sResults, "false");
    w.Within([&]( ) { EXPECT_EQ(Invoke("light.isActive", { O(l) }) + Invoke("light.getColor", { O(l) }), "false0, 0, 1"); });
}

TEST_F(AIScriptAPI_GroupLightLogNativeTest, LogLinesAsTheLuaBindingWritesThem)
{
    // The 42 comes back in the log as 0x0000002a, the text written for an object handle.
    Object *p = oObjects.Make(0, false, 42);
    const std::string s600(600, 'x'), s512(512, 'x'), s300(300, 'y');
    // sLua is the same argument list in Lua syntax and serves here as the failure message. An
    // empty sLine means that no line is expected, except in the scene row, whose text is known
    // only at run time.
    struct Case { const char *pName; std::vector<VLMX::AIVariable> aArgs; std::string sLua; std::string sLine; };
    // Discards lines logged during set-up, so that each TakeLog below returns just what its own
    // call wrote.
    w.TakeLog();
    w.Within([&]( )
    {
        // Values are joined without a separator, so 'text' and 1 give text1. A text that is the
        // sole argument is written whole, all 600 characters, but next to another argument it is
        // cut to 512 before the 7 is appended.
        const Case aCases[] = {
            { "log.message", { T("text"), N(1) }, "'text', 1", "message 5 text1" },
            { "log.warning", { Nil(), B(true), N(2.5f), B(false) }, "nil, true, 2.5, false", "warning 5 niltrue2.5false" },
            { "log.error",   { O(p) }, "__obj(1)", "error 5 0x0000002a" },
            { "log.message", { w.MakeHandle(AIStack::kHandleScene, w.pScene), N(1e20f) }, "__handle(3), 1e20", "" },
            { "log.message", { T(s600.c_str()) }, "'" + s600 + "'", "message 5 " + s600 },
            { "log.message", { T(s600.c_str()), N(7) }, "'" + s600 + "', 7", "message 5 " + s512 + "7" },
            { "log.message", { N(3) }, "3", "message 5 3" },
            { "log.message", { }, "", "" },                                      // an empty line writes nothing
            { "log.message", { T(nullptr) }, "", "" },
        };
        for (const Case &c : aCases)
        {
            EXPECT_EQ(Invoke(c.pName, c.aArgs), "");
            const std::vector<std::string> a = w.TakeLog();
            // Picks out the scene row: it is the one log.message row with an empty sLine and two
            // arguments.
            if (c.sLine.empty() && std::string(c.pName) == "log.message" && c.aArgs.size() == 2)
            {
                // The scene's name, then the number
                ASSERT_EQ(a.size(), 1u);
                EXPECT_EQ(a[0], "message 5 " + std::string(w.pScene->GetName().GetSafeBuffer()) + "1e+20");
                continue;
            }
            if (c.sLine.empty()) { EXPECT_TRUE(a.empty()) << c.sLua; continue; }
            ASSERT_EQ(a.size(), 1u) << c.sLua;
            EXPECT_EQ(a[0], c.sLine);
        }
        // Any other handle: its target's address
        Invoke("log.message", { w.MakeHandle(AIStack::kHandleTable, w.LiveObject(AIStack::kHandleTable)) });
        // The form of %p differs between C libraries, so the expected text is formatted here
        // rather than written as a literal.
        char aPointer[32];
        std::snprintf(aPointer, sizeof aPointer, "%p", w.LiveObject(AIStack::kHandleTable));
        EXPECT_EQ(w.TakeLog(), std::vector<std::string>{ std::string("message 5 ") + aPointer });
        // The built line stops at 2,047 characters
        std::vector<VLMX::AIVariable> aLong;
        // Eight texts of 300 make 2,400 characters. Each is below the 512 limit of a single
        // argument, so the cut seen below can only come from the limit on the whole line.
        for (int i = 0; i < 8; ++i) aLong.push_back(T(s300.c_str()));
        Invoke("log.message", aLong);
        const std::vector<std::string> a = w.TakeLog();
        ASSERT_EQ(a.size(), 1u);
        // The "message 5 " prefix does not count towards the 2,047.
        EXPECT_EQ(a[0], "message 5 " + std::string(2047, 'y'));
    });
    // The Lua binding writes the same lines
    w.Call("log.message('text', 1) log.warning(nil, true, 2.5, false) log.error(__obj(1)) log.message('" + s600 + "', 7)");
    EXPECT_EQ(w.TakeLog(), (std::vector<std::string>{ "message 5 text1", "warning 5 niltrue2.5false", "error 5 0x0000002a", "message 5 " + s512 + "7" }));
}

TEST_F(AIScriptAPI_GroupLightLogNativeTest, EnableSwitchesTheWholeLog)
{
    w.TakeLog();
    EXPECT_EQ(w.CallNative("log.isEnabled", { }).sResults, "true");
    EXPECT_EQ(w.CallNative("log.enable", { NativeCallHarness::Arg::Boolean(false) }).sResults, "");
    // Asks the engine directly, to show that the script call changed the engine's own switch.
    EXPECT_FALSE(Log::IsEnabled());
    EXPECT_EQ(w.CallNative("log.isEnabled", { }).sResults, "false");
    EXPECT_EQ(w.Call("return log.isEnabled()"), "false");
    w.CallNative("log.error", { NativeCallHarness::Arg::Text("dropped") });
    w.CallNative("log.warning", { NativeCallHarness::Arg::Text("dropped"), NativeCallHarness::Arg::Number(1) });
    // A line from engine code is dropped too, not just those coming from scripts.
    Log::Error(1, "engine line");
    EXPECT_TRUE(w.TakeLog().empty());
    w.CallNative("log.enable", { NativeCallHarness::Arg::Number(0) });          // 0 is true
    EXPECT_TRUE(Log::IsEnabled());
    w.CallNative("log.error", { NativeCallHarness::Arg::Text("kept") });
    // Just one line: what was logged while the switch was off is lost, not held back until it is
    // on again.
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>{ "error 5 kept" });
}

} // namespace
