/*
 * Checks the key=value configuration file class against real files in a temporary folder: integer
 * parsing, edits in memory followed by a write, and the default path. The edit test keeps one
 * object from load to write, so its later expectations depend on the calls before them. The path
 * test changes the work path of the process-wide Kernel, which it saves first and puts back at the
 * end.
 */
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/Kernel/Kernel.h"

#include <gtest/gtest.h>
#include "support/TempTree.h"

#include <cstdint>
#include <string>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }

} // namespace

TEST(ClientConfigFile, IntegersFollowTheAtoiRule)
{
    // Leading blanks and one sign are taken, then digits up to the first other character: "  42x"
    // gives 42, "0x10" stops at the x and gives 0, and "- 5" gives 0 because a blank follows the
    // sign. Values beyond 32 bits clamp to the nearer limit.
    struct Case { const char *pText; int32_t iValue; } aCases[] = {
        { "42", 42 }, { "  42x", 42 }, { "-7", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "\t-12", -12 },
        { "99999999999", INT32_MAX }, { "-99999999999", INT32_MIN }, { "- 5", 0 }, { "0x10", 0 },
    };
    for (const Case &c : aCases) EXPECT_EQ(ClientCore::ClientConfigFile::ParseInteger(c.pText), c.iValue) << c.pText;
}

TEST(ClientConfigFile, EditsAndAtomicWrite)
{
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("VLMClient.cfg", "[Main]\r\n A = 1 \r\nB=x=y\r\nA=2\r\n");
    ClientCore::ClientConfigFile o{String(sPath.c_str())};
    ASSERT_EQ(o.GetCount(), 3u);
    String s;
    ASSERT_TRUE(o.GetString("B", s));
    EXPECT_EQ(Text(s), "x=y");

    EXPECT_TRUE(o.SetInteger("A", -5));                         // the first entry with the key
    EXPECT_TRUE(o.SetString("C", String("new")));
    EXPECT_EQ(o.Write(), 4u);
    EXPECT_EQ(oTree.Read("VLMClient.cfg"), "A=-5\nB=x=y\nA=2\nC=new\n");
    EXPECT_FALSE(oTree.Exists("VLMClient.cfg.tmp"));

    // Three entries from the file and C make 4; K4 to K63 add 60, which fills the table at 64.
    // From then on a new key is refused.
    for (int i = 4; i < 64; ++i) EXPECT_TRUE(o.SetInteger(("K" + std::to_string(i)).c_str(), i));
    EXPECT_FALSE(o.SetString("Full", String("no room")));
    EXPECT_TRUE(o.SetString("C", String("replaced")));          // an existing key still takes a value

    ClientCore::ClientConfigFile oMissing{String((oTree.Root() + "/none/VLMClient.cfg").c_str())};
    EXPECT_EQ(oMissing.GetCount(), 0u);
    EXPECT_TRUE(oMissing.SetString("A", String("1")));
    EXPECT_EQ(oMissing.Write(), 0u);                            // the folder does not exist: not saved
}

TEST(ClientConfigFile, DefaultPathFollowsTheWorkPath)
{
    EngineCore::Kernel *pKernel = EngineCore::Kernel::GetInstance();
    const String sOld = pKernel->GetWorkPath();
    VelmoTest::TempTree oTree;
    oTree.AddFile("VLMClient.cfg", "Key=Value\n");
    pKernel->SetWorkPath(String(oTree.Root().c_str()));
    EXPECT_EQ(Text(ClientCore::ClientConfigFile::GetDefaultPath()), oTree.Root() + "/VLMClient.cfg");
    ClientCore::ClientConfigFile o{String()};
    EXPECT_EQ(o.GetCount(), 1u);
    pKernel->SetWorkPath(String());
    EXPECT_EQ(Text(ClientCore::ClientConfigFile::GetDefaultPath()), "");
    ClientCore::ClientConfigFile oNone{String()};
    EXPECT_EQ(oNone.GetCount(), 0u);
    EXPECT_EQ(oNone.Write(), 0u);
    pKernel->SetWorkPath(sOld);
}
