// Run-time errors of scripts reach the log as warnings: a handler that fails every frame writes its
// message once, then the count of its repeats at most every few seconds.
#include "EngineCore/HighLevel/AI/AIErrorLog.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int iCategory, const char *p ) { aWarnings.push_back(std::to_string(iCategory) + ":" + p); }

double fNow = 0.0;
double FakeClock( ) { return fNow; }

class AIErrorLogTest : public ::testing::Test
{
protected:
    AIStack    *pStack  = nullptr;
    lua_State  *L       = nullptr;

    void SetUp( ) override
    {
        AIErrorLog::Flush();
        fNow = 100.0;
        AIErrorLog::SetClock(FakeClock);
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        pStack = new AIStack();
        L = pStack->GetLuaState();
    }
    void TearDown( ) override
    {
        delete pStack;
        Log::SetWarningCallback(nullptr);
        AIErrorLog::SetClock(nullptr);
    }
    // A global function f from a chunk named as a model's script names it
    void Define( const char *pChunk, const char *pBody )
    {
        lua_settop(L, 0);
        ASSERT_EQ(luaL_loadbuffer(L, pBody, std::strlen(pBody), pChunk), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        lua_setglobal(L, "f");
    }
    bool Call( )
    {
        const Corvane::EngineCore::Array<String, 0> aNone;
        const bool b = pStack->CallFunction(aNone, String(), String("f"), 0, nullptr);
        lua_settop(L, 0);
        return b;
    }
};

const char kBoom[] = "5:[Handler] Hero.onTick (line 2): attempt to call global 'boom' (a nil value)";

} // namespace

TEST_F(AIErrorLogTest, AFailingHandlerIsWrittenOnceThenCounted)
{
    Define("Hero_Handler_onTick", "return function()\n boom()\nend");
    // The first frame writes the message; the calls still fail
    EXPECT_FALSE(Call());
    EXPECT_EQ(aWarnings, std::vector<std::string>{ kBoom });
    // A hundred more frames within the interval: nothing more
    for (int i = 0; i < 100; ++i)
    {
        fNow += 0.04;
        EXPECT_FALSE(Call());
    }
    EXPECT_EQ(aWarnings.size(), 1u);
    // Once the interval has passed, the next failure writes the count of the repeats
    fNow = 100.0 + AIErrorLog::kRepeatInterval;
    EXPECT_FALSE(Call());
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[1], std::string(kBoom) + " (101 more times)");
    // and again one interval later, no sooner
    fNow += AIErrorLog::kRepeatInterval - 0.5;
    EXPECT_FALSE(Call());
    EXPECT_EQ(aWarnings.size(), 2u);
    fNow += 0.5;
    EXPECT_FALSE(Call());
    ASSERT_EQ(aWarnings.size(), 3u);
    EXPECT_EQ(aWarnings[2], std::string(kBoom) + " (2 more times)");
}

TEST_F(AIErrorLogTest, EachMessageIsFollowedOnItsOwnAndPendingCountsAreFlushed)
{
    Define("Hero_Handler_onTick", "return function()\n boom()\nend");
    EXPECT_FALSE(Call());
    Define("Hero_State_idle_onLoop", "return function()\n local t = nil\n return t.x\nend");
    // Two handlers failing in turn each frame: each message once
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FALSE(Call());
        Define("Hero_Handler_onTick", "return function()\n boom()\nend");
        EXPECT_FALSE(Call());
        Define("Hero_State_idle_onLoop", "return function()\n local t = nil\n return t.x\nend");
    }
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[0], kBoom);
    EXPECT_EQ(aWarnings[1].rfind("5:[State] Hero.idle_onLoop (line 3): attempt to index", 0), 0u) << aWarnings[1];
    // The stack's end writes what is still counted
    delete pStack;
    pStack = nullptr;
    ASSERT_EQ(aWarnings.size(), 4u);
    EXPECT_EQ(aWarnings[2], std::string(kBoom) + " (10 more times)");
    EXPECT_EQ(aWarnings[3], aWarnings[1] + " (9 more times)");
    pStack = new AIStack();
}

TEST_F(AIErrorLogTest, ACallThatSucceedsWritesNothing)
{
    Define("Hero_Handler_onTick", "return function()\n local x = 1\nend");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Call());
    EXPECT_TRUE(aWarnings.empty());
}
