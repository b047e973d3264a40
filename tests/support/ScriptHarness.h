#pragma once
// The Lua test harness of the script packages: a case file lists cases, each run in a fresh
// ScriptWorld, and becomes one parameterised GoogleTest suite.
//
//   const ScriptCase aCases[] = {
//       // name,        setup (own call), frames, call,                          results, log lines ("" none, null unchecked)
//       { "KeyOrder",   "",  0, "local h = hashtable.newInstance() ... return hashtable.getKeyAt(h, 0)", "\"a\"", "" },
//   };
//   VELMO_SCRIPT_CASES(ScriptCaseTest, HashTable, aCases)
//
// A case file that needs more of the world (host callbacks, files) derives its fixture from
// ScriptCaseTest and overrides Prepare, which runs before the setup (and Frames, which runs the
// case's frames).

#include "support/ScriptWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace VelmoTest {

struct ScriptCase
{
    const char *pName;                      // letters and digits: the test's name
    const char *pSetup;                     // Lua chunk run in its own outermost call first ("" for none)
    uint32_t    iFrames;                    // game frames run between the setup and the call
    const char *pCall;                      // Lua chunk whose results are compared
    const char *pResults;                   // canonical results (ScriptWorld::Call)
    const char *pLog;                       // lines logged by the call, "\n"-separated; "" none; null: not checked
};

inline std::ostream &operator<<( std::ostream &o, const ScriptCase &c ) { return o << c.pName; }

class ScriptCaseTest : public ::testing::TestWithParam<ScriptCase>
{
protected:
    void        SetUp           ( ) override                        { w = std::make_unique<ScriptWorld>(); Prepare(*w); }
    void        TearDown        ( ) override                        { Finish(*w); w.reset(); }
    virtual void Prepare        ( ScriptWorld & )                   { }
    virtual void Finish         ( ScriptWorld & )                   { }
    virtual void Frames         ( uint32_t n )                      { w->Frames(n); }    // between setup and call

    void        RunCase         ( const ScriptCase &c )
    {
        if (c.pSetup && c.pSetup[0])
        {
            const std::string s = w->Call(c.pSetup);
            ASSERT_EQ(s.rfind("error:", 0), std::string::npos) << "setup: " << s;
        }
        Frames(c.iFrames);
        w->TakeLog();
        EXPECT_EQ(w->Call(c.pCall), c.pResults) << c.pCall;
        if (c.pLog == nullptr) return;
        std::string sLog;
        for (const std::string &s : w->TakeLog()) sLog += (sLog.empty() ? "" : "\n") + s;
        EXPECT_EQ(sLog, c.pLog) << c.pCall;
    }

    std::unique_ptr<ScriptWorld> w;
};

inline std::string ScriptCaseName( const ::testing::TestParamInfo<ScriptCase> &i ) { return i.param.pName; }

} // namespace VelmoTest

#define VELMO_SCRIPT_CASES( Fixture, Suite, aCases )                                            \
    TEST_P(Fixture, Suite) { RunCase(GetParam()); }                                             \
    INSTANTIATE_TEST_SUITE_P(Suite, Fixture, ::testing::ValuesIn(aCases), VelmoTest::ScriptCaseName);
