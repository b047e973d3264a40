/*
 * Checks how System_Posix turns environment variables, small files and kernel answers into strings
 * and numbers. Each environment case sets its variables through ScopedEnv objects that live for
 * one block or one loop pass, so the call under test has to come inside that scope. Cases that
 * need files write them below a TempFolder first and then point the code there, by path or through
 * HOME and XDG_CONFIG_HOME. Some outputs start as "unchanged", which shows whether a call wrote to
 * them.
 */
#include "Platform/Posix/System_Posix.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }

// One fresh folder per object. The destructor removes it with all it holds, so files written by a
// test last no longer than the object.
class TempFolder
{
public:
    TempFolder( )
    {
        // mkdtemp writes the name it picked over the six X's, so the template has to be a writable
        // array and not a pointer to a literal.
        char aTemplate[] = "/tmp/velmo-system-XXXXXX";
        sPath = mkdtemp(aTemplate);
    }
    ~TempFolder( ) { std::filesystem::remove_all(sPath); }
    void Write( const std::string &sName, const std::string &sText ) const
    {
        // fopen creates a file but not the folders above it: "home/.config/user-dirs.dirs" needs
        // both folders made first.
        std::filesystem::create_directories(std::filesystem::path(sPath + "/" + sName).parent_path());
        FILE *p = std::fopen((sPath + "/" + sName).c_str(), "wb");
        // Written by length and in binary mode, so zero bytes reach the file too; the "zero" case
        // below depends on that.
        std::fwrite(sText.data(), 1, sText.size(), p);
        std::fclose(p);
    }
    std::string sPath;
};

} // namespace

TEST(System_Posix, LocaleNameFollowsTheMessagePrecedence)
{
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty value counts as unset: in the
    // third row two empty strings let LANG's "it_IT" through. With nothing set the call returns
    // false.
    struct Case { const char *pAll, *pMessages, *pLang, *pExpected; } aCases[] = {
        { "de_DE", "fr_FR", "it_IT", "de_DE" },
        { nullptr, "fr_FR", "it_IT", "fr_FR" },
        { "",      "",      "it_IT", "it_IT" },
        { nullptr, nullptr, nullptr, nullptr },
    };
    for (const Case &c : aCases)
    {
        ScopedEnv a("LC_ALL", c.pAll), m("LC_MESSAGES", c.pMessages), l("LANG", c.pLang);
        String s;
        EXPECT_EQ(System_Posix::GetLocaleName(s), c.pExpected != nullptr);
        if (c.pExpected) { EXPECT_EQ(Text(s), c.pExpected); }
    }
}

TEST(System_Posix, HomeFallsBackToThePasswordDatabase)
{
    {
        ScopedEnv h("HOME", "/home/someone//");
        String s;
        ASSERT_TRUE(System_Posix::GetHomeDirectory(s));
        EXPECT_EQ(Text(s), "/home/someone");
    }
    // The cast gives the braced list one element type; a bare nullptr beside string literals would
    // not compile here.
    for (const char *pValue : { static_cast<const char *>(nullptr), "", "relative/home" })
    {
        ScopedEnv h("HOME", pValue);
        // The fallback's value differs from machine to machine, so only its form is checked. The
        // preset begins with 'u', so a leading '/' also proves that the call wrote a path.
        String s("unchanged");
        ASSERT_TRUE(System_Posix::GetHomeDirectory(s));
        ASSERT_FALSE(s.IsEmpty());
        EXPECT_EQ(s.GetAt(0), '/');
    }
}

TEST(System_Posix, TemporaryFolderFallsBackToTmp)
{
    // Unset, empty and relative values all give "/tmp". A trailing slash is cut, except from "/"
    // itself, which would be left empty.
    struct Case { const char *pValue, *pExpected; } aCases[] = {
        { nullptr, "/tmp" }, { "", "/tmp" }, { "tmp", "/tmp" }, { "/var/tmp/", "/var/tmp" }, { "/", "/" },
    };
    for (const Case &c : aCases)
    {
        ScopedEnv t("TMPDIR", c.pValue);
        String s;
        ASSERT_TRUE(System_Posix::GetTemporaryDirectory(s));
        EXPECT_EQ(Text(s), c.pExpected);
    }
}

TEST(System_Posix, UserFolderEntriesFollowTheConvention)
{
    const String sHome("/home/u");
    // The last entry for a key wins (A, then B, gives B), and an escaped quote loses its
    // backslash. $HOME is replaced only as a whole name, so $HOMEX is refused. The value must be
    // quoted, closed and absolute once expanded; an empty one does not count.
    struct Case { const char *pText, *pKey, *pExpected; } aCases[] = {
        { "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",                             "DOCUMENTS", "/home/u/Docs" },
        { "# comment\n  XDG_PICTURES_DIR=\"/data/pics/\"\n",                "PICTURES",  "/data/pics" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"",     "DOCUMENTS", "/home/u/B" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n",                  "DOCUMENTS", "/home/u/My \"Docs\"" },
        { "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",                                 "DOCUMENTS", "/home/u" },
        { "XDG_DOCUMENTS_DIR=\"relative/Docs\"\n",                          "DOCUMENTS", nullptr },
        { "XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n",                            "DOCUMENTS", nullptr },
        { "XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n",                       "DOCUMENTS", nullptr },
        { "XDG_DOCUMENTS_DIR=$HOME/unquoted\n",                             "DOCUMENTS", nullptr },
        { "XDG_DOCUMENTS_DIR=\"\"\n",                                       "DOCUMENTS", nullptr },
        { "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",                          "DOCUMENTS", nullptr },
        { "",                                                               "DOCUMENTS", nullptr },
    };
    for (const Case &c : aCases)
    {
        // A failed search has to leave the output as it was, which the preset text makes visible.
        String sOut("unchanged");
        const bool bFound = System_Posix::FindUserDirectoryEntry(String(c.pText), c.pKey, sHome, sOut);
        EXPECT_EQ(bFound, c.pExpected != nullptr) << c.pText;
        EXPECT_EQ(Text(sOut), c.pExpected ? c.pExpected : "unchanged") << c.pText;
    }
}

TEST(System_Posix, UserFoldersComeFromTheConfigurationFolder)
{
    TempFolder oFolder;
    oFolder.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n");
    // The two files name the documents folder differently, so the result tells which of them was
    // read.
    oFolder.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string sHome = oFolder.sPath + "/home";
    ScopedEnv h("HOME", sHome.c_str());
    String s;
    {
        ScopedEnv x("XDG_CONFIG_HOME", (oFolder.sPath + "/config").c_str());
        ASSERT_TRUE(System_Posix::GetUserDirectory("DOCUMENTS", s));
        EXPECT_EQ(Text(s), sHome + "/Documents");
        ASSERT_TRUE(System_Posix::GetUserDirectory("PICTURES", s));
        EXPECT_EQ(Text(s), "/srv/pictures");
    }
    // Unset or relative: the default configuration folder below the home folder.
    for (const char *pValue : { static_cast<const char *>(nullptr), "", "config" })
    {
        ScopedEnv x("XDG_CONFIG_HOME", pValue);
        ASSERT_TRUE(System_Posix::GetUserDirectory("DOCUMENTS", s));
        EXPECT_EQ(Text(s), sHome + "/Dokumente");
        // Not configured: the home folder itself, never an empty base.
        ASSERT_TRUE(System_Posix::GetUserDirectory("PICTURES", s));
        EXPECT_EQ(Text(s), sHome);
    }
}

TEST(System_Posix, SmallTextFilesAreBoundedAndTrimmed)
{
    TempFolder oFolder;
    oFolder.Write("id", "0123456789abcdef\n\n");
    oFolder.Write("large", std::string(System_Posix::kMaxSmallFileSize + 1, 'x'));
    oFolder.Write("exact", std::string(System_Posix::kMaxSmallFileSize, 'x'));
    // The explicit length keeps all five bytes; without it the string would end at the zero byte
    // as "ab". A file with a zero byte inside is refused.
    oFolder.Write("zero", std::string("ab\0cd", 5));
    String s;
    ASSERT_TRUE(System_Posix::ReadSmallTextFile((oFolder.sPath + "/id").c_str(), s));
    EXPECT_EQ(Text(s), "0123456789abcdef");
    EXPECT_TRUE(System_Posix::ReadSmallTextFile((oFolder.sPath + "/exact").c_str(), s));
    EXPECT_EQ(s.GetLength(), System_Posix::kMaxSmallFileSize);
    EXPECT_FALSE(System_Posix::ReadSmallTextFile((oFolder.sPath + "/large").c_str(), s));
    EXPECT_FALSE(System_Posix::ReadSmallTextFile((oFolder.sPath + "/zero").c_str(), s));
    EXPECT_FALSE(System_Posix::ReadSmallTextFile((oFolder.sPath + "/missing").c_str(), s));
}

TEST(System_Posix, LocalTimeFields)
{
    ScopedEnv z("TZ", "UTC");
    // Makes the C library read TZ again after the change; the conversion need not do that by
    // itself.
    tzset();
    System_Posix::CalendarTime o;
    // 1360411242 is 15745 whole days and 43242 seconds, which is 12 hours and 42 seconds. Years
    // count from 1900 (113), months from 0 (February is 1) and weekdays from Sunday as 0 (Saturday
    // is 6).
    ASSERT_TRUE(System_Posix::GetLocalTime(1360411242, o));   // 9 February 2013, 12:00:42, a Saturday
    EXPECT_EQ(o.iYearSince1900, 113);
    EXPECT_EQ(o.iMonth0, 1);
    EXPECT_EQ(o.iDay, 9);
    EXPECT_EQ(o.iDayOfWeek, 6);
    EXPECT_EQ(o.iHour, 12);
    EXPECT_EQ(o.iMinute, 0);
    EXPECT_EQ(o.iSecond, 42);
}

TEST(System_Posix, KernelFacts)
{
    String s;
    ASSERT_TRUE(System_Posix::GetKernelName(s));
    // Ties this test to a Linux host; the release is only checked for a leading digit, as it
    // varies.
    EXPECT_EQ(Text(s), "Linux");
    ASSERT_TRUE(System_Posix::GetKernelRelease(s));
    EXPECT_TRUE(s.GetAt(0) >= '0' && s.GetAt(0) <= '9');
    EXPECT_GE(System_Posix::GetProcessorCount(), 1u);
}
