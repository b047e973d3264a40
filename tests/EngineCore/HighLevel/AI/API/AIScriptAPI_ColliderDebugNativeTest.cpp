// Packages "collider" and "debug" through their native callbacks: the collider attribute read back
// through the Lua binding, and the debug statistics, program lists, dumps and display filter on the
// harness's null device with the recording journal attached.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/GFXRecordingDevice.h"
#include "support/NativeCallHarness.h"
#include "support/ObjectScriptCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using VelmoTest::ScriptObjects;

namespace {

// Opens the device's frame counters to the test. The member pointers are named through a derived
// struct, which may reach protected members, but they point to members of GFXDevice itself. They
// can therefore be applied to the kernel's device, and no DeviceCounters object is ever made.
struct DeviceCounters : GFXDevice
{
    static constexpr auto pCounts = &DeviceCounters::aFrameCounts;
    static constexpr auto pTimes = &DeviceCounters::aFrameTimes;
    // The triangle and vertex counts lie above 2147483647, so a getter that went through a signed
    // integer would return a negative number. The small counts and the two times all differ, which
    // exposes a getter that reads its neighbour's slot.
    static void Set( GFXDevice &d )
    {
        (d.*pCounts)[kStatLastDrawCalls] = 7;
        (d.*pCounts)[kStatLastTriangles] = 4294967295u;
        (d.*pCounts)[kStatLastVertices] = 2147483649u;
        (d.*pCounts)[kStatLastCompiledShaders] = 2;
        (d.*pCounts)[kStatLastLinkedShaders] = 1;
        (d.*pTimes)[kStatLastCompileTime] = 0.5f;
        (d.*pTimes)[kStatLastLinkTime] = 0.25f;
    }
};

// Runs the same functions by two routes: Invoke calls the native callback with AIVariable
// arguments, and w.Call runs Lua text. Both work on the objects made by oObjects, so a value
// written by one route can be read by the other.
class AIScriptAPI_ColliderDebugNativeTest : public ::testing::Test
{
protected:
    void SetUp( ) override      { oObjects.Attach(w); }
    void TearDown( ) override   { oObjects.Detach(); }

    std::string Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs ) { return w.Invoke(pName, aArgs); }
    static VLMX::AIVariable N( float f )            { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
    static VLMX::AIVariable T( const char *p )      { VLMX::AIVariable v; v.SetStringValue(p); return v; }
    static VLMX::AIVariable B( bool b )             { VLMX::AIVariable v; v.SetBooleanValue(b); return v; }
    // A default-made variable stands for nil, used both as a bad handle and as a missing value.
    static VLMX::AIVariable Nil( )                  { return VLMX::AIVariable(); }
    // Wraps an object as a handle argument; the tests make handles only inside Within, next to the
    // calls that use them.
    VLMX::AIVariable O( Object *p )                 { return w.MakeHandle(AIStack::kHandleObject, p); }

    // False also when there is no main renderer or no occlusion manager yet, so a false result
    // alone does not prove that the filter was switched off.
    static bool Occlusion( )
    {
        const Renderer *r = Kernel::GetInstance()->pMainRenderer;
        return r && r->GetOcclusionManager() && r->GetOcclusionManager()->IsDebugDrawEnabled();
    }

    // Declared before oObjects, which is attached to it, and so destroyed after it.
    NativeCallHarness   w;
    ScriptObjects       oObjects;
};

TEST_F(AIScriptAPI_ColliderDebugNativeTest, ColliderOnlyWhereThereIsNoneAndSwitchesOnlyWhereThereIsOne)
{
    // In creation order these are __obj(1) and __obj(2) for the Lua calls further down.
    Object *o = oObjects.Make(0), *s = oObjects.Make(Object::kTypeShape);
    w.Within([&]( )
    {
        // Bad handles and objects without collider: false, nothing made
        for (const VLMX::AIVariable &h : { Nil(), N(1), w.MakeHandle(AIStack::kHandleScene, w.pScene) })
        {
            EXPECT_EQ(Invoke("collider.create", { h }), "false");
            // Both functions return nothing, which Invoke gives as an empty text, so the two
            // joined texts must be empty as well.
            EXPECT_EQ(Invoke("collider.destroy", { h }) + Invoke("collider.setAlwaysDisabled", { h, B(true) }), "");
        }
        // Set while there is no collider. Both values must be lost and not kept for later: after
        // create the second switch still reads false.
        Invoke("collider.setAlwaysDisabled", { O(o), B(true) });
        Invoke("collider.setDisabledWhenObjectInactive", { O(o), B(true) });
        EXPECT_EQ(Invoke("collider.isAlwaysDisabled", { O(o) }) + Invoke("collider.isDisabledWhenObjectInactive", { O(o) }), "falsefalse");
        EXPECT_FALSE(o->GetType() & Object::kTypeCollider);
        // Made once; a second create leaves the attribute as it is
        EXPECT_EQ(Invoke("collider.create", { O(o) }), "true");
        // Ends only the lambda when it fails, but that is enough to keep the GetColliderAttributes
        // call below from running without a collider.
        ASSERT_TRUE(o->GetType() & Object::kTypeCollider);
        Invoke("collider.setAlwaysDisabled", { O(o), N(0) });                               // 0 is true
        EXPECT_EQ(Invoke("collider.create", { O(o) }), "false");
        EXPECT_EQ(Invoke("collider.isAlwaysDisabled", { O(o) }) + Invoke("collider.isDisabledWhenObjectInactive", { O(o) }), "truefalse");
        EXPECT_TRUE(o->GetColliderAttributes()->GetAlwaysDisabled());
        Invoke("collider.setDisabledWhenObjectInactive", { O(o), B(true) });
        EXPECT_EQ(Invoke("collider.create", { O(s) }), "true");
    });
    EXPECT_EQ(w.Call("return collider.isAlwaysDisabled(__obj(1)), collider.isDisabledWhenObjectInactive(__obj(1)), collider.isAlwaysDisabled(__obj(2))"),
              "true, true, false");
    // Written through Lua and read back through the native callback in the next block.
    w.Call("collider.setAlwaysDisabled(__obj(1), false)");
    w.Within([&]( )
    {
        EXPECT_EQ(Invoke("collider.isAlwaysDisabled", { O(o) }), "false");
        // Destroying drops the attribute with its settings. The inactive switch was true before,
        // yet it reads false both without a collider and after a new create.
        Invoke("collider.destroy", { O(o) });
        EXPECT_FALSE(o->GetType() & Object::kTypeCollider);
        EXPECT_EQ(Invoke("collider.isDisabledWhenObjectInactive", { O(o) }), "false");
        Invoke("collider.destroy", { O(o) });                                              // none left: nothing
        EXPECT_EQ(Invoke("collider.create", { O(o) }), "true");
        EXPECT_EQ(Invoke("collider.isDisabledWhenObjectInactive", { O(o) }), "false");
    });
}

TEST_F(AIScriptAPI_ColliderDebugNativeTest, DebugStatisticsAndListsFromTheDevice)
{
    GFXRecordingDevice oJournal;
    GFXDevice &d = *Kernel::GetInstance()->pGFXDevice;
    DeviceCounters::Set(d);
    w.Within([&]( )
    {
        // The large counts come back as floats: 4294967295 prints as 4.2949673e+09, and 2147483649
        // falls to 2147483648 because a float has 24 significant bits.
        EXPECT_EQ(Invoke("debug.getLastFrameTotalDrawCalls", { }) + " " + Invoke("debug.getLastFrameTotalTriangles", { }) + " "
                  + Invoke("debug.getLastFrameTotalVertices", { }) + " " + Invoke("debug.getLastFrameTotalCompiledShaders", { }) + " "
                  + Invoke("debug.getLastFrameTotalLinkedShaders", { }) + " " + Invoke("debug.getLastFrameTotalShaderCompileTime", { }) + " "
                  + Invoke("debug.getLastFrameTotalShaderLinkTime", { }), "7 4.2949673e+09 2.14748365e+09 2 1 0.5 0.25");    // unsigned: never negative
        // The amount differs between runs, so only its sign is checked; std::stod throws if the
        // result is not a number.
        const std::string sMemory = Invoke("debug.getTotalMemoryUsed", { });
        EXPECT_GT(std::stod(sMemory), 0.0);
        // Lists as texts, "" when empty
        EXPECT_EQ(Invoke("debug.getCompiledShaderList", { }) + Invoke("debug.getFailedToCompileShaderList", { })
                  + Invoke("debug.getEstimatedShaderVariations", { T("") }) + Invoke("debug.getEstimatedShaderVariations", { Nil() }), "\"\"\"\"\"\"\"\"");
        // Empties the journal so that the count below covers just the three compile calls. A
        // number and a missing argument must reach the device too, not only a text.
        oJournal.Clear();
        EXPECT_EQ(Invoke("debug.compileShaderList", { T("a b") }), "");
        Invoke("debug.compileShaderList", { N(42) });
        Invoke("debug.compileShaderList", { });
        EXPECT_EQ(oJournal.Count("CompileShadersList"), 3u);
        // drawLine: no result, no call of the device
        oJournal.Clear();
        std::vector<VLMX::AIVariable> aTen;
        for (int i = 0; i < 10; ++i) aTen.push_back(N(float(i)));
        EXPECT_EQ(Invoke("debug.drawLine", aTen) + Invoke("debug.drawLine", { }), "");
        EXPECT_TRUE(oJournal.Texts().empty());
    });
    // The Lua twin reads the same counters
    EXPECT_EQ(w.Call("return debug.getLastFrameTotalVertices(), debug.getLastFrameTotalShaderLinkTime()"), "2.14748365e+09, 0.25");
    // Without a graphics device: zeros and empty lists
    Kernel &k = *Kernel::GetInstance();
    // The results are gathered in s and compared only after the device is back, so nothing between
    // here and that line may leave the test early; the journal and the teardown would otherwise
    // meet a kernel without device.
    k.pGFXDevice = nullptr;
    std::string s;
    w.Within([&]( )
    {
        s = Invoke("debug.getLastFrameTotalDrawCalls", { }) + " " + Invoke("debug.getLastFrameTotalShaderCompileTime", { }) + " "
            + Invoke("debug.getCompiledShaderList", { }) + " " + Invoke("debug.getEstimatedShaderVariations", { T("x") });
        // Nothing is returned to compare; the check is that the call gets through without a
        // device.
        Invoke("debug.compileShaderList", { T("x") });
    });
    k.pGFXDevice = &d;
    EXPECT_EQ(s, "0 0 \"\" \"\"");
}

TEST_F(AIScriptAPI_ColliderDebugNativeTest, DisplayFilterOneOnlyAndDumpsToTheLog)
{
    w.Within([&]( )
    {
        // Filters 2, 0 and -1 must leave the occlusion drawing off; only 1 controls it.
        Invoke("debug.setDisplayFilter", { N(2), B(true) });
        Invoke("debug.setDisplayFilter", { N(0), B(true) });
        Invoke("debug.setDisplayFilter", { N(-1), B(true) });
    });
    EXPECT_FALSE(Occlusion());
    struct Row { VLMX::AIVariable vFilter, vEnable; bool bShown; };
    // The rows run in order on one shared switch, so each expected value depends on the rows
    // before it. The last row shows true because 1.9, cut to 1, had switched it on and filter 0
    // leaves it alone. Reordering rows changes what they prove.
    const Row aRows[] = {
        { N(1), T("x"), true },                 // the main renderer made on first use
        { N(1), B(false), false },
        { N(2), B(true), false },               // another filter changes nothing
        { T("1"), N(0), true },
        { N(1), Nil(), false },
        { N(1.9f), B(true), true },
        { N(4294967297.0f), B(false), true },   // 2^32 as a float: filter 0
    };
    for (const Row &r : aRows)
    {
        w.Within([&]( ) { EXPECT_EQ(Invoke("debug.setDisplayFilter", { r.vFilter, r.vEnable }), ""); });
        EXPECT_EQ(Occlusion(), r.bShown);
    }
    // Takes and drops what was logged so far, so the next take holds the dump lines alone.
    w.TakeLog();
    w.Within([&]( ) { EXPECT_EQ(Invoke("debug.dumpLoadedResources", { }) + Invoke("debug.dumpLoadedModels", { }), ""); });
    const std::vector<std::string> aLog = w.TakeLog();
    EXPECT_NE(std::find(aLog.begin(), aLog.end(), "message 1 Dumping Resource Factory :"), aLog.end());
    // More than the heading must arrive; the exact lines depend on what is loaded and are not
    // compared.
    EXPECT_GT(aLog.size(), 3u);
}

} // namespace
