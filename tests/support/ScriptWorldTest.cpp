// The script test world itself: what it sets up and how it prints results.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/ScriptWorld.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

TEST(ScriptWorldTest, UsersDeviceSoundAndFrameTime)
{
    VelmoTest::ScriptWorld w;
    Kernel &k = *Kernel::GetInstance();
    // ASSERT rather than EXPECT, because the lines below dereference these pointers: a missing
    // user has to end the test here instead of crashing it.
    ASSERT_TRUE(w.pUser && w.pSecondUser && w.pDistantUser);
    EXPECT_EQ(w.pGame->GetDefaultPlayer(), w.pUser);
    EXPECT_TRUE(w.pUser->IsLocal());
    EXPECT_TRUE(w.pSecondUser->IsLocal());
    EXPECT_FALSE(w.pDistantUser->IsLocal());
    EXPECT_EQ(w.pGame->GetLocalPlayerCount(), 2u);
    ASSERT_TRUE(k.pGFXDevice->IsInitialized());
    ASSERT_NE(k.pGFXDevice->GetDefaultRenderTarget(), nullptr);
    EXPECT_EQ(k.pGFXDevice->GetDefaultRenderTarget()->GetWidth(), 800u);
    EXPECT_EQ(k.pGFXDevice->GetDefaultRenderTarget()->GetHeight(), 600u);
    EXPECT_EQ(k.pSNDDevice, &w.oSound);
    w.Frames(3);
    // The comparison is exact, with no tolerance: after three frames both the last and the average
    // time have to equal kFrameTime itself.
    EXPECT_EQ(w.pGame->GetLastFrameTime(), VelmoTest::ScriptWorld::kFrameTime);
    EXPECT_EQ(w.pGame->GetAverageFrameTime(), VelmoTest::ScriptWorld::kFrameTime);
    EXPECT_EQ(k.pCurrentGame, w.pGame);
}

TEST(ScriptWorldTest, ResultsPrintCanonically)
{
    VelmoTest::ScriptWorld w;
    struct Case { const char *pCode, *pResults; uint32_t iCount; };
    // Numbers print with a float's precision: 0.1 comes out as 0.100000001, and 16777217 (2^24 +
    // 1), which a float can't hold, as 16777216. In the string case the newline turns into the
    // three-digit escape \010. An error gives text but counts no results, hence iCount beside
    // pResults.
    const Case aCases[] = {
        { "return",                                     "",                         0 },
        { "return nil, true, false",                    "nil, true, false",         3 },
        { "return 0.1, 16777217, 1/0, -1/0",            "0.100000001, 16777216, inf, -inf", 4 },
        { "return 'a\"b\\\\c\\n'",                      "\"a\\\"b\\\\c\\010\"",     1 },
        { "return __handle(2), __handle(11), print, { }", "<h:2>, <h:11>, <function>, <table>", 4 },
        { "return __handle(6), __text(3)",              "nil, \"xxx\"",             2 },
        { "error('boom')",                              "error: [string \"error('boom')\"]:1: boom", 0 },
        { "return (",                                   "error: [string \"return (\"]:1: unexpected symbol near '<eof>'", 0 },
    };
    for (const Case &c : aCases)
    {
        // Call has to come first, since GetResultCount describes the call just made; the streamed
        // code names the failing row.
        EXPECT_EQ(w.Call(c.pCode), c.pResults) << c.pCode;
        EXPECT_EQ(w.GetResultCount(), c.iCount) << c.pCode;
    }
    // A handle kept in a global resolves to nothing in the next call
    w.Call("g = __handle(2)");
    EXPECT_EQ(w.Call("return g"), "<h:none>");
}

TEST(ScriptWorldTest, LogLinesAreCapturedWithLevelAndCategory)
{
    VelmoTest::ScriptWorld w;
    // Drops what was logged so far, so that the exact list below holds just the three lines of
    // this test.
    w.TakeLog();
    Log::Message(5, "m");
    Log::Warning(1, "w");
    Log::Error(0, "e");
    EXPECT_EQ(w.TakeLog(), (std::vector<std::string>{ "message 5 m", "warning 1 w", "error 0 e" }));
    EXPECT_TRUE(w.TakeLog().empty());
}

} // namespace
