/*
 * Checks the manifest reader at two levels: Parse on text alone, and Read on a folder holding
 * model.txt and Lua files. The first test goes through the fields a good manifest fills in. The
 * other two are mostly tables of cases, each giving an input and the start of the messages it must
 * produce. Messages are collected in a vector that the caller passes in, and the tests check both
 * the returned bool and that vector.
 */
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "support/TempTree.h"
#include "tools/lib/DemoModelManifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvane::EngineCore::AIVariable;
using Corvane::Tools::DemoModelManifest;

namespace {

// Serves failure messages only: gtest evaluates what is streamed into an assertion just when it
// fails.
std::string Joined( const std::vector<std::string> &a )
{
    std::string s;
    for (const std::string &l : a) s += l + "\n";
    return s;
}

} // namespace

TEST(DemoModelManifestTest, AGoodManifestGivesTheModel)
{
    DemoModelManifest m;
    std::vector<std::string> aErrors;
    // The text also carries a comment, a CRLF line end, doubled blanks and an empty line, none of
    // which may disturb the values checked below.
    ASSERT_TRUE(m.Parse("# comment\n"
                        "model Hero\r\n"
                        "variable nSpeed number -2.5\n"
                        "variable sName  string   Sir  Robin \n"
                        "variable sEmpty string\n"
                        "variable bOn boolean true\n"
                        "variable bOff boolean\n"
                        "variable tBag table\n"
                        "variable hTarget object\n"
                        "\n"
                        "state Walking\n"
                        "state Waiting initial\n"
                        "handler onInit\n"
                        "handler onHit nDamage ,sFrom\n", "m.txt", aErrors)) << Joined(aErrors);
    EXPECT_EQ(m.sModel, "Hero");
    // ASSERT rather than EXPECT, since the indexing below would read past the end of a shorter
    // vector.
    ASSERT_EQ(m.aVariables.size(), 7u);
    EXPECT_EQ(m.aVariables[0].iType, AIVariable::eTypeNumber);
    // -2.5 is exact in binary, so plain equality works.
    EXPECT_EQ(m.aVariables[0].fNumber, -2.5f);
    EXPECT_EQ(m.aVariables[1].sText, "Sir  Robin");                  // blanks inside kept
    EXPECT_EQ(m.aVariables[2].sText, "");
    EXPECT_TRUE(m.aVariables[3].bBoolean);
    EXPECT_FALSE(m.aVariables[4].bBoolean);
    EXPECT_EQ(m.aVariables[5].iType, AIVariable::eTypeTable);
    EXPECT_EQ(m.aVariables[6].iType, AIVariable::eTypeObject);
    ASSERT_EQ(m.aStates.size(), 2u);
    EXPECT_EQ(m.sInitialState, "Waiting");
    ASSERT_EQ(m.aHandlers.size(), 2u);
    // The source has "nDamage ,sFrom": the list comes back with a comma and one blank between
    // names.
    EXPECT_EQ(m.aHandlers[1].sParameters, "nDamage, sFrom");
    EXPECT_EQ(m.aHandlers[1].iLine, 14u);
}

// Each bad manifest is refused with its file and the line at fault
TEST(DemoModelManifestTest, BadManifestsNameTheFileAndLine)
{
    struct Case { const char *pText; const char *pError; };
    // Lines count from 1. The first case expects no line number, as a missing 'model' is not the
    // fault of one line. The 'handler S' case shows that states and handlers share one set of
    // names.
    const Case aCases[] = {
        { "handler onInit\n",                                   "m.txt: no 'model NAME' line" },
        { "model A\nmodel B\n",                                 "m.txt:2: a second 'model' (the first is on line 1)" },
        { "model 9lives\n",                                     "m.txt:1: '9lives' is not a name" },
        { "model A B\n",                                        "m.txt:1: 'model' takes one name" },
        { "model A\nvariable x integer 3\n",                    "m.txt:2: unknown type 'integer'" },
        { "model A\nvariable x\n",                              "m.txt:2: the variable 'x' needs a type" },
        { "model A\nvariable x number 3 apples\n",              "m.txt:2: '3 apples' is not a number" },
        { "model A\nvariable x number nan\n",                   "m.txt:2: 'nan' is not a number" },
        { "model A\nvariable b boolean yes\n",                  "m.txt:2: 'yes' is not true or false" },
        { "model A\nvariable t table {}\n",                     "m.txt:2: a variable of type table takes no initial value" },
        { "model A\nvariable x number\nvariable x string\n",    "m.txt:3: the variable 'x' is declared twice" },
        { "model A\nstate S first\n",                           "m.txt:2: 'state' takes a name and, for the initial state" },
        { "model A\nstate S initial\nstate T initial\n",        "m.txt:3: a second initial state (the first is 'S')" },
        { "model A\nstate S\nhandler S\n",                      "m.txt:3: 'S' is declared twice" },
        { "model A\nhandler onHit a b\n",                       "m.txt:2: the parameters of 'onHit' are not names" },
        { "model A\nhandler onHit a,,b\n",                      "m.txt:2: the parameters of 'onHit' are not names" },
        { "model A\nhandler\n",                                 "m.txt:2: 'handler' needs a handler name" },
        { "model A\nfunction f\n",                              "m.txt:2: unknown statement 'function'" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pText);
        DemoModelManifest m;
        std::vector<std::string> aErrors;
        EXPECT_FALSE(m.Parse(c.pText, "m.txt", aErrors));
        ASSERT_FALSE(aErrors.empty());
        // rfind from position 0 can match only at the start, so this is a starts-with test. Text
        // after the expected part, and messages after the first, are not checked.
        EXPECT_EQ(aErrors[0].rfind(c.pError, 0), 0u) << aErrors[0];
    }
}

// The folder against its manifest: each file at fault is named (a missing handler file by its line
// of the manifest), every fault reported
TEST(DemoModelManifestTest, TheFolderHoldsWhatTheManifestNames)
{
    const std::string kManifest = "model A\nstate S initial\nhandler onInit\nhandler onHit nDamage\n";
    struct Case
    {
        const char *pLabel;
        std::vector<std::pair<std::string, std::string>> aFiles;    // beside model.txt
        std::vector<std::string> aErrors;                           // each the start of one message after the folder's path
    };
    // Messages are compared by index, so their order matters: S.onExit.lua comes before
    // onTick.lua, as in byte order, where capitals precede small letters. The folder old is
    // reported once, with no message for the file inside it.
    const Case aCases[] = {
        { "complete, state bodies optional", { { "onInit.lua", "" }, { "onHit.lua", "" }, { "S.onLoop.lua", "" } }, { } },
        { "a handler's file missing",        { { "onInit.lua", "" } },
          { "/model.txt:4: the handler 'onHit' has no body: onHit.lua is missing from this folder" } },
        { "a Lua file the manifest does not name", { { "onInit.lua", "" }, { "onHit.lua", "" }, { "onTick.lua", "" }, { "S.onExit.lua", "" } },
          { "/S.onExit.lua: a Lua file that ", "/onTick.lua: a Lua file that " } },
        { "an unknown file and folder",      { { "onInit.lua", "" }, { "onHit.lua", "" }, { "notes.md", "" }, { "old/onInit.lua", "" } },
          { "/notes.md: unknown file", "/old: unknown file" } },
    };
    int iRun = 0;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        VelmoTest::TempTree t;
        const std::string sName = "m" + std::to_string(iRun++), sFolder = t.AddFolder(sName);
        t.AddFile(sName + "/model.txt", kManifest);
        for (const auto &f : c.aFiles) t.AddFile(sName + "/" + f.first, f.second);
        DemoModelManifest m;
        std::vector<std::string> aErrors;
        // An empty list of expected errors stands for success, so Read must return true for that
        // case and false for the others.
        EXPECT_EQ(m.Read(sFolder, aErrors), c.aErrors.empty()) << Joined(aErrors);
        // The equal count catches an extra or a lost message, and keeps the index below in range
        // for both lists.
        ASSERT_EQ(aErrors.size(), c.aErrors.size()) << Joined(aErrors);
        for (size_t i = 0; i < aErrors.size(); ++i) EXPECT_EQ(aErrors[i].rfind(sFolder + c.aErrors[i], 0), 0u) << aErrors[i];
    }

    // No manifest at all, and a manifest with faults: the manifest is named
    VelmoTest::TempTree t;
    // One object serves both reads, so a Read after a failed one must still report correctly.
    DemoModelManifest m;
    std::vector<std::string> aErrors;
    EXPECT_FALSE(m.Read(t.Root(), aErrors));
    ASSERT_EQ(aErrors.size(), 1u);
    EXPECT_EQ(aErrors[0], t.Root() + "/model.txt: missing (the model's manifest: its name, variables, states and handlers)");
    t.AddFile("model.txt", "model A\nvariable v vector\n");
    // Emptied so that the count below covers the second Read alone.
    aErrors.clear();
    EXPECT_FALSE(m.Read(t.Root(), aErrors));
    ASSERT_EQ(aErrors.size(), 1u);
    EXPECT_EQ(aErrors[0].rfind(t.Root() + "/model.txt:2: unknown type 'vector'", 0), 0u) << aErrors[0];
}
