// The vlmhud program: a description whose action lines fit is written; a length that does not fit
// its value is refused as FILE:LINE: what with the length to write, exit code 1, and no file.
#include "support/ChildProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>

using VelmoTest::TempTree;

TEST(vlmhudTest, ALengthThatDoesNotFitItsValueIsRefusedWithFileAndLine)
{
    const struct { const char *pName, *pLength; int iStatus; const char *pError; } aCases[] = {
        { "Right", "6", 0, "" },
        { "Wrong", "8", 1, ":3: argument 2 <2,8>: the length 8 does not match its value MyUser (6 characters): write <2,6>MyUser\n" },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        TempTree t;
        t.AddFolder("work");
        const std::string sInput = t.AddFile("hud.txt", std::string("# the button's action\naction drop\n  line <23><8,2>13<2,") + c.pLength +
                                                        ">MyUser<2,9>onDropBox\n");
        VelmoTest::ChildProgram p(VELMO_VLMHUD, t, t.Root(), { "--input", sInput, "--work", t.Path("work"), "--name", "Menu" }, { });
        ASSERT_EQ(p.Wait(60), c.iStatus) << t.Read("stderr.txt");
        EXPECT_EQ(t.Read("stderr.txt"), c.iStatus ? "vlmhud: " + sInput + c.pError : "");
        EXPECT_EQ(t.Exists("work/Resources/HUD/Menu.hud"), c.iStatus == 0);
    }

    // The help explains the encoding
    TempTree t;
    VelmoTest::ChildProgram p(VELMO_VLMHUD, t, t.Root(), { "--help" }, { });
    ASSERT_EQ(p.Wait(60), 0);
    const std::string sHelp = t.Read("stdout.txt");
    for (const char *pText : { "FILE.txt:LINE: what", "<TYPE,LENGTH>VALUE", "<23><8,2>13<2,6>MyUser<2,9>onDropBox" })
        EXPECT_NE(sHelp.find(pText), std::string::npos) << pText;
}
