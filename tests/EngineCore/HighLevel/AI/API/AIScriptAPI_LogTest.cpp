// Package "log" through the Lua harness and the host's log callbacks: the world's object has the
// ID 0x1234ab and its scene the name "Level One".
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/ScriptHarness.h"

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess { static void SetID( Object &o, uint32_t i ) { o.SetID(i); } };
struct SceneTestAccess  { static void SetName( Scene &s, const char *p ) { s.sName = p; } };
}}

namespace {

class LogTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        ObjectTestAccess::SetID(*w.pObject, 0x1234ab);
        SceneTestAccess::SetName(*w.pScene, "Level One");
    }
};

const ScriptCase aCases[] = {
    { "OneTextIsWrittenUnchanged", "", 0,
      "log.message('abc') log.message('abc', 1) log.message('12') log.message('1e1', '') log.message('%d%s')", "",
      "message 5 abc\nmessage 5 abc1\nmessage 5 12\nmessage 5 1e1\nmessage 5 %d%s" },
    { "TheFormatterJoinsFragments", "", 0,
      "log.message('x=', 12.5, true, nil) log.message(3) log.message(0.1) log.message(1e20, -0.5, 1/0) log.message(nil) "
      "log.message(false, { }, print, coroutine and coroutine.create(function ( ) end), 'end') log.message(0/0 == 0/0)", "",
      "message 5 x=12.5truenil\nmessage 5 3\nmessage 5 0.1\nmessage 5 1e+20-0.5inf\nmessage 5 nil\nmessage 5 falseend\nmessage 5 false" },
    { "EmptyLinesWriteNothing", "", 0,
      "log.message() log.warning({ }) log.error('') log.message('', { }) log.message(print)", "", "" },
    { "LevelsAndCategory", "", 0,
      "log.message('m', 1) log.warning('w') log.warning('w', 2) log.error('e') log.error(nil, nil)", "",
      "message 5 m1\nwarning 5 w\nwarning 5 w2\nerror 5 e\nerror 5 nilnil" },
    { "ObjectsByIDScenesByName", "", 0,
      "log.message(__handle(2)) log.message('o:', __handle(2), ' s:', __handle(4))", "",
      "message 5 0x001234ab\nmessage 5 o:0x001234ab s:Level One" },
    { "TheSwitchIsEngineWide", "", 0,
      "log.message('on') log.enable(false) local a = log.isEnabled() log.message('off') log.error('off', 1) "
      "log.enable(true) local b = log.isEnabled() log.message('again') log.enable() local c = log.isEnabled() "
      "log.enable(0) local d = log.isEnabled() log.enable(nil) local e = log.isEnabled() log.enable('') "
      "return a, b, c, d, e, log.isEnabled(1)",
      "false, true, false, true, false, true", "message 5 on\nmessage 5 again" },
};

VELMO_SCRIPT_CASES(LogTest, Log, aCases)

class LogLines : public ::testing::Test
{
protected:
    std::vector<std::string> Lines( const std::string &sCode )
    {
        w.TakeLog();
        w.Call(sCode);
        return w.TakeLog();
    }
    VelmoTest::ScriptWorld w;
};

TEST_F(LogLines, TextsAreCutAt512AndTheLineAt2047)
{
    const std::string x600(600, 'x'), x512(512, 'x');
    EXPECT_EQ(Lines("log.message(__text(600))"), std::vector<std::string>{ "message 5 " + x600 });
    EXPECT_EQ(Lines("log.message(__text(600), 1)"), std::vector<std::string>{ "message 5 " + x512 + "1" });
    EXPECT_EQ(Lines("log.message(__text(5000))"), std::vector<std::string>{ "message 5 " + std::string(5000, 'x') });

    // Ten texts of 512: the line stops at 2047 characters
    const std::vector<std::string> a = Lines("local t = __text(512) log.warning(t, t, t, t, t, t, t, t, t, t, 1, true, nil)");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], "warning 5 " + std::string(2047, 'x'));

    // The buffer is emptied for each call: a short line after a full one
    EXPECT_EQ(Lines("log.message(1, 2)"), std::vector<std::string>{ "message 5 12" });
    const std::vector<std::string> b = Lines("local t = __text(511) log.message(t, t, t, t, 123456)");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "message 5 " + std::string(2044, 'x') + "123");
}

TEST_F(LogLines, ObjectIDZeroHasNoPrefixAndOtherHandlesPrintAPointer)
{
    ObjectTestAccess::SetID(*w.pObject, 0);
    EXPECT_EQ(Lines("log.message(__handle(2), '|', __handle(4))"), std::vector<std::string>{ "message 5 00000000|" });
    // Other kinds and handles naming no entry print "%p" (not pinned): one line, something written
    for (const char *p : { "__handle(3)", "__handle(11)", "__handle(8)", "Harness.t()" })
    {
        const std::vector<std::string> a = Lines(std::string("log.message('[', ") + p + ", ']')");
        ASSERT_EQ(a.size(), 1u) << p;
        EXPECT_GT(a[0].size(), std::string("message 5 []").size()) << p;
    }
    const std::vector<std::string> a = Lines("local h = __handle(2) return h");
    EXPECT_TRUE(a.empty());
}

TEST_F(LogLines, SwitchingOffSilencesEverySubsystemAndTheCallbacks)
{
    Lines("log.enable(false)");
    EXPECT_FALSE(Log::IsEnabled());
    Log::Warning(1, "another subsystem");
    Log::MessageF(3, "%s", "formatted");
    EXPECT_TRUE(Lines("log.warning('a', 1) log.message('b')").empty());
    EXPECT_TRUE(w.TakeLog().empty());
    Lines("log.enable(true)");
    Log::Warning(1, "another subsystem");
    EXPECT_EQ(w.TakeLog(), std::vector<std::string>{ "warning 1 another subsystem" });
}

} // namespace
