/*
 * Registers small packages in a ScriptAPI and checks their order, the refusal of a repeated one
 * and the null answer past the end. TestPackage supplies only a name, two counts and two record
 * tables, so the description and the documentation builders under test are the inherited ones. The
 * API hands back the very pointers it was given, and the packages are declared before it so that
 * they outlive it.
 */
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

namespace {

int Noop( lua_State * ) { return 0; }

const ScriptAPIFunction aFunctions[] = {
    { "first",  Noop, "", "",        "", 0 },
    { "alias",  Noop, "", "nValue",  "", 1 },
};
const ScriptAPIConstant aConstants[] = {
    { "kNumber", ScriptAPIConstant::kTypeNumber, { .fNumber = 2.5f }, 0 },
    { "kText",   ScriptAPIConstant::kTypeString, { .pString = "t" },  0 },
};

class TestPackage : public ScriptAPIPackage
{
public:
    explicit TestPackage( const char *p ) : pName(p) { }
    const char *GetName( ) const override { return pName; }
    // Must agree with the length of aFunctions, as the next count must with aConstants.
    uint32_t GetFunctionCount( ) const override { return 2; }
    uint32_t GetConstantCount( ) const override { return 2; }
    const ScriptAPIFunction *GetFunctionAt( uint32_t i ) const override { return RecordAt(aFunctions, i); }
    const ScriptAPIConstant *GetConstantAt( uint32_t i ) const override { return RecordAt(aConstants, i); }
    // Only the pointer is kept, so the text must outlive the package; the tests pass literals.
    const char *pName;
};

TEST(ScriptAPITest, PackagesJoinOnceInRegistrationOrder)
{
    TestPackage oA("a"), oB("b");
    ScriptAPI oAPI;
    EXPECT_EQ(oAPI.GetPackageCount(), 0u);
    EXPECT_EQ(oAPI.GetPackageAt(0), nullptr);
    // "b" goes in before "a", so a list sorted by name would fail the order check.
    EXPECT_TRUE(oAPI.RegisterPackage(&oB));
    EXPECT_TRUE(oAPI.RegisterPackage(&oA));
    EXPECT_FALSE(oAPI.RegisterPackage(&oB)) << "a package is listed once";
    ASSERT_EQ(oAPI.GetPackageCount(), 2u);
    EXPECT_EQ(oAPI.GetPackageAt(0), &oB);
    EXPECT_EQ(oAPI.GetPackageAt(1), &oA);
    EXPECT_EQ(oAPI.GetPackageAt(2), nullptr);
}

TEST(ScriptAPITest, DocumentationBuildersLeaveTheirTextsUnchanged)
{
    TestPackage oA("a");
    ScriptAPI oAPI;
    oAPI.RegisterPackage(&oA);
    // Both start with some text so that clearing and appending would each show.
    String sHTML("keep"), sIndex("this");
    EXPECT_TRUE(oAPI.BuildHTMLDocumentation(sHTML, sIndex));
    oA.BuildHTMLDocumentation(sHTML);
    EXPECT_STREQ(sHTML.GetBuffer(), "keep");
    EXPECT_STREQ(sIndex.GetBuffer(), "this");
    EXPECT_STREQ(oA.GetDescription(), "");
}

TEST(ScriptAPITest, RecordIndexBeyondTheCountIsAProgrammingError)
{
    const TestPackage oA("a");
    EXPECT_EQ(oA.GetFunctionAt(1), &aFunctions[1]);
    // Index 2 is the first one past the two records. The macro expects a death only in debug
    // builds; with NDEBUG the statement simply runs.
    EXPECT_DEBUG_DEATH(oA.GetFunctionAt(2), "");
    EXPECT_DEBUG_DEATH(oA.GetConstantAt(2), "");
}

} // namespace
