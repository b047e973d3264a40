#include "EngineCore/LowLevel/Core/Md5.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "Platform/Desktop.h"
#include "Platform/Posix/System_Posix.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Records what the engine asks of the desktop.
class RecordingDesktop : public Desktop
{
public:
    bool SetClipboardText( const String &s ) override   { ++iSetCount; sText = s; return true; }
    bool GetClipboardText( String &sOut ) override      { sOut = sText; return !sOut.IsEmpty(); }
    void SetScreenSaverInhibited( bool b ) override     { bInhibited = b; }
    bool IsScreenSaverInhibited( ) const override       { return bInhibited; }
    String  sText;
    int     iSetCount = 0;
    bool    bInhibited = false;
};

std::string ExpectedIdentifier( const std::string &s )
{
    const std::string sInput = "Velmo" + s;
    return Md5::Compute(uint32_t(sInput.size()), sInput.data()).GetSafeBuffer();
}

} // namespace

TEST(SystemUtils, IdentifierComesFromTheMachineIdentity)
{
    String sMachine;
    if (!System_Posix::GetMachineIdentifier(sMachine)) GTEST_SKIP() << "no machine identifier here";
    // Read in a fresh run of this program: an identifier set by an earlier test stays for the
    // process's life and would be the one read
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "identifier %s\n", SystemUtils::GetDeviceUniqueIdentifier());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "identifier " + ExpectedIdentifier(sMachine.GetSafeBuffer()) + "\n");
}

TEST(SystemUtils, LanguageCodes)
{
    struct Case { const char *pCode; uint32_t iLanguage; } aCases[] = {
        { "FR-fr", 12 }, { "pt-BR", 35 }, { "pt_PT", 23 }, { "zh-Hant", 34 }, { "zh-CN", 6 }, { "xx", 0 },
        { "zh_TW", 34 }, { "ZH-HANT-HK", 34 }, { "EN", 10 }, { "al", 1 }, { "sh", 27 }, { "sv-SE", 30 },
        { "", 0 }, { "e", 0 }, { nullptr, 0 }, { "brpt", 0 }, { "ptbr", 35 },
    };
    ScopedEnv a("LC_ALL", "C");                                 // the system has no language to add
    for (const Case &c : aCases)
    {
        SystemUtils::SetLanguage(SystemUtils::kLanguageEnglish);
        SystemUtils::SetLanguage(c.pCode);
        EXPECT_EQ(uint32_t(SystemUtils::GetLanguage()), c.iLanguage) << (c.pCode ? c.pCode : "null");
    }
    SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
}

TEST(SystemUtils, LanguageFromTheLocale)
{
    struct Case { const char *pAll, *pLang; uint32_t iLanguage; } aCases[] = {
        { "pt_BR.UTF-8", "en_US.UTF-8", 35 }, { nullptr, "zh_TW.UTF-8", 34 }, { nullptr, "zh_HK.UTF-8", 6 },
        { nullptr, "de_DE@euro", 13 },  { nullptr, "nb_NO.UTF-8", 21 }, { nullptr, "sr_RS@latin", 27 },
        { nullptr, "sq_AL", 1 },        { nullptr, "id_ID", 3 },        { nullptr, "fil_PH", 0 },
        { nullptr, "kok_IN", 0 },       { "C", "fr_FR", 0 },            { nullptr, "POSIX", 0 },
        { nullptr, nullptr, 0 },        { nullptr, "pt_PT.ISO-8859-15@euro", 23 },
    };
    for (const Case &c : aCases)
    {
        ScopedEnv a("LC_ALL", c.pAll), m("LC_MESSAGES", nullptr), l("LANG", c.pLang);
        SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
        EXPECT_EQ(uint32_t(SystemUtils::GetLanguage()), c.iLanguage) << (c.pLang ? c.pLang : "null");
    }
    SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
}

TEST(SystemUtils, LanguageIsKeptOnceDetermined)
{
    ScopedEnv a("LC_ALL", nullptr), m("LC_MESSAGES", nullptr);
    {
        // Undetermined stays undetermined: the next call asks again.
        ScopedEnv l("LANG", "C.UTF-8");
        SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
        EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageUnknown);
    }
    {
        ScopedEnv l("LANG", "it_IT.UTF-8");
        EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageItalian);
    }
    ScopedEnv l("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageItalian);
    SystemUtils::SetLanguage(SystemUtils::kLanguageFrench);
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageFrench);
    SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
}

TEST(SystemUtils, DeviceIdentifierSetter)
{
    SystemUtils::SetDeviceUniqueIdentifier("device-one");
    const std::string sFirst = SystemUtils::GetDeviceUniqueIdentifier();
    EXPECT_EQ(sFirst, ExpectedIdentifier("device-one"));
    EXPECT_EQ(sFirst.size(), 32u);
    EXPECT_EQ(sFirst.find_first_not_of("0123456789abcdef"), std::string::npos);
    SystemUtils::SetDeviceUniqueIdentifier("");
    SystemUtils::SetDeviceUniqueIdentifier(nullptr);
    EXPECT_EQ(std::string(SystemUtils::GetDeviceUniqueIdentifier()), sFirst);
    SystemUtils::SetDeviceUniqueIdentifier("device-one");
    EXPECT_EQ(std::string(SystemUtils::GetDeviceUniqueIdentifier()), sFirst);
    SystemUtils::SetDeviceUniqueIdentifier("device-two");
    EXPECT_NE(std::string(SystemUtils::GetDeviceUniqueIdentifier()), sFirst);
}

TEST(SystemUtils, DeviceTextsAreCutAtACharacterBoundary)
{
    std::string sLong;
    for (int i = 0; i < 200; ++i) sLong += "\xC3\xA9";                // 400 bytes of two-byte characters
    SystemUtils::SetDeviceName(sLong.c_str());
    EXPECT_EQ(std::strlen(SystemUtils::GetDeviceName()), 254u);
    SystemUtils::SetDeviceModel(std::string(300, 'm').c_str());
    EXPECT_EQ(std::strlen(SystemUtils::GetDeviceModel()), 255u);
    SystemUtils::SetDeviceModel(nullptr);
    EXPECT_EQ(std::strlen(SystemUtils::GetDeviceModel()), 255u);
    SystemUtils::SetDeviceName("box");
    EXPECT_STREQ(SystemUtils::GetDeviceName(), "box");
}

TEST(SystemUtils, BuildString)
{
    const std::string s = SystemUtils::GetEngineBuildString();
    ASSERT_EQ(s.size(), 15u);
    EXPECT_EQ(s[8], '.');
    EXPECT_EQ(s.find_first_not_of("0123456789", 0), 8u);
    EXPECT_EQ(s.find_first_not_of("0123456789", 9), std::string::npos);
    char aOut[16];
    EXPECT_TRUE(SystemUtils::FormatBuildString("Feb  9 2013", " 7:05:03", aOut));
    EXPECT_STREQ(aOut, "20130209.070503");
    EXPECT_TRUE(SystemUtils::FormatBuildString("Dec 31 1999", "23:59:59", aOut));
    EXPECT_STREQ(aOut, "19991231.235959");
    EXPECT_FALSE(SystemUtils::FormatBuildString("Foo 31 1999", "23:59:59", aOut));
    EXPECT_EQ(std::strlen(aOut), 15u);
}

TEST(SystemUtils, SystemFacts)
{
    EXPECT_EQ(SystemUtils::GetType(), 1u);
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(SystemUtils::GetVersion(a, b, c));
    EXPECT_GE(a, 2u);
    EXPECT_STREQ(SystemUtils::GetVersionString(), "Linux");
    EXPECT_GE(SystemUtils::GetDeviceProcessorCount(), 1u);
    EXPECT_EQ(SystemUtils::GetDeviceVideoMemorySize(), 0u);
    EXPECT_STREQ(SystemUtils::GetDeviceVideoDriverVersionString(), "");
    SystemUtils::LocalTime t;
    ASSERT_TRUE(SystemUtils::GetLocalTime(t));
    EXPECT_GE(t.iYear, 126);
    EXPECT_LT(t.iMonth, 12);
    EXPECT_EQ(t.iMilliseconds, 0);
    EXPECT_GT(SystemUtils::GetTimestamp(), int64_t(1700000000));
    EXPECT_TRUE(SystemUtils::Init());
    EXPECT_TRUE(SystemUtils::Init());
    SystemUtils::Shutdown();
}

TEST(SystemUtils, HomeAndTemporaryFoldersAreCached)
{
    String sHome, sTemp;
    {
        ScopedEnv h("HOME", "/home/cached"), t("TMPDIR", "/var/cached/");
        ASSERT_TRUE(SystemUtils::GetCurrentUserHomeDirectory(sHome));
        ASSERT_TRUE(SystemUtils::GetCurrentUserTemporaryDirectory(sTemp));
    }
    EXPECT_TRUE(sHome == "/home/cached");
    EXPECT_TRUE(sTemp == "/var/cached");
    ScopedEnv h("HOME", "/home/other"), t("TMPDIR", nullptr);
    ASSERT_TRUE(SystemUtils::GetCurrentUserHomeDirectory(sHome));
    ASSERT_TRUE(SystemUtils::GetCurrentUserTemporaryDirectory(sTemp));
    EXPECT_TRUE(sHome == "/home/cached");
    EXPECT_TRUE(sTemp == "/var/cached");
    ScopedEnv x("XDG_CONFIG_HOME", "/nonexistent-config");
    String sDocuments;
    ASSERT_TRUE(SystemUtils::GetCurrentUserDocumentsDirectory(sDocuments));
    EXPECT_TRUE(sDocuments == "/home/other");
}

TEST(SystemUtils, ClipboardGoesThroughTheDesktop)
{
    RecordingDesktop oDesktop;
    Desktop::Install(&oDesktop);
    String sOut("stale");
    EXPECT_FALSE(SystemUtils::GetClipboardText(sOut));
    EXPECT_TRUE(sOut.IsEmpty());
    EXPECT_TRUE(SystemUtils::SetClipboardText(String("copied")));
    EXPECT_FALSE(SystemUtils::SetClipboardText(String()));
    EXPECT_EQ(oDesktop.iSetCount, 1);
    EXPECT_TRUE(SystemUtils::GetClipboardText(sOut));
    EXPECT_TRUE(sOut == "copied");
    SystemUtils::SetWakeLock(true);
    EXPECT_TRUE(oDesktop.bInhibited);
    SystemUtils::SetWakeLock(false);
    EXPECT_FALSE(oDesktop.bInhibited);
    EXPECT_FALSE(SystemUtils::GetWakeLock());
    Desktop::Install(nullptr);

    // The in-process stand-in keeps the text for this process.
    EXPECT_TRUE(SystemUtils::SetClipboardText(String("held")));
    EXPECT_TRUE(SystemUtils::SetClipboardText(String("")) == false);
    EXPECT_TRUE(SystemUtils::GetClipboardText(sOut));
    EXPECT_TRUE(sOut == "held");
    SystemUtils::SetWakeLock(true);
    EXPECT_TRUE(Desktop::GetInstance()->IsScreenSaverInhibited());
    EXPECT_TRUE(SystemUtils::GetWakeLock());
}
