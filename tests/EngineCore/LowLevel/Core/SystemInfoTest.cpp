#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "Platform/Display.h"
#include "Platform/Posix/System_Posix.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/TestNeeds.h"

#include <cstdio>
#include <string>

using namespace Corvane;
using Corvane::EngineCore::String;

namespace {

std::string Text( const String &s ) { return s.GetSafeBuffer(); }

// Decimal digits (the first not 0 when bNonZero) followed exactly by the suffix.
bool IsNumberThen( const std::string &s, const std::string &sSuffix, bool bNonZero )
{
    if (s.size() <= sSuffix.size() || s.compare(s.size() - sSuffix.size(), sSuffix.size(), sSuffix) != 0) return false;
    const std::string sDigits = s.substr(0, s.size() - sSuffix.size());
    if (bNonZero && sDigits[0] == '0') return false;
    return sDigits.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// The local application-data folder is the XDG data folder, the roaming one the XDG configuration
// folder; relative variables are ignored and a missing home falls back on the password database.
TEST(SystemInfo, UserFolders)
{
    struct Case { const char *pData, *pConfig, *pHome; const char *pPlayer, *pConfigBase; } aCases[] = {
        { "/d",  "/c",  "/h", "/d/Quarryfen/Player/",            "/c" },
        { nullptr, nullptr, "/h", "/h/.local/share/Quarryfen/Player/", "/h/.config" },
        { "rel", "rel", "/h/", "/h/.local/share/Quarryfen/Player/", "/h/.config" },
        { "/d/", nullptr, "/h", "/d/Quarryfen/Player/",          "/h/.config" },
    };
    for (const Case &c : aCases)
    {
        ScopedEnv d("XDG_DATA_HOME", c.pData), k("XDG_CONFIG_HOME", c.pConfig), h("HOME", c.pHome);
        EXPECT_EQ(Text(ClientCore::GetUserPlayerFolder()), c.pPlayer);
        EXPECT_EQ(Text(ClientCore::GetUserConfigBase()), c.pConfigBase);
    }
    ScopedEnv d("XDG_DATA_HOME", "/d"), h("HOME", "/h");
    EXPECT_EQ(Text(ClientCore::GetUserAppDataFolder()), "/d/Quarryfen/");

    // No variable at all: the home folder comes from the password database, never an empty base.
    ScopedEnv d2("XDG_DATA_HOME", nullptr), h2("HOME", nullptr);
    const std::string sPlayer = Text(ClientCore::GetUserPlayerFolder());
    EXPECT_NE(sPlayer.rfind("/Quarryfen/Player/", 0), 0u) << sPlayer;
    EXPECT_NE(sPlayer.find("/Quarryfen/Player/"), std::string::npos);
}

TEST(SystemInfo, ProcessorFieldsFromCpuInfo)
{
    VelmoTest::TempTree oTree;
    const std::string sPath = oTree.AddFile("cpuinfo",
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Example CPU @ 2.90GHz\ncpu MHz\t\t: 2894.563\n\n"
        "processor\t: 1\nmodel name\t:   Second   \ncpu MHz\t\t: 800.000\n"
        "flags\t\t: " + std::string(3000, 'f') + "model name : not a line\n\n"
        "processor\t: 3\nmodel name\t: \n");
    struct Case { uint32_t iProcessor; const char *pKey; const char *pValue; } aCases[] = {
        { 0, "model name", "Example CPU @ 2.90GHz" }, { 0, "cpu MHz", "2894.563" }, { 1, "model name", "Second" },
        { 1, "cpu MHz", "800.000" }, { 2, "model name", nullptr }, { 3, "model name", nullptr }, { 0, "missing", nullptr },
    };
    for (const Case &c : aCases)
    {
        String s;
        const bool bFound = EngineCore::System_Posix::FindProcessorField(sPath.c_str(), c.iProcessor, c.pKey, s);
        EXPECT_EQ(bFound, c.pValue != nullptr) << c.iProcessor << " " << c.pKey;
        if (c.pValue) { EXPECT_EQ(Text(s), c.pValue); }
    }
    String s;
    EXPECT_FALSE(EngineCore::System_Posix::FindProcessorField((oTree.Root() + "/none").c_str(), 0, "model name", s));
}

TEST(SystemInfo, MachineTexts)
{
    EXPECT_GE(ClientCore::GetProcessorCount(), 1u);
    const std::string sName = Text(ClientCore::GetProcessorName(0));
    EXPECT_FALSE(sName.empty());
    EXPECT_EQ(Text(ClientCore::GetProcessorName(100000)), "N/A");
    EXPECT_EQ(Text(ClientCore::GetProcessorSpeed(100000)), "N/A");
    const std::string sSpeed = Text(ClientCore::GetProcessorSpeed(0));
    EXPECT_TRUE(sSpeed == "N/A" || IsNumberThen(sSpeed, " MHz", false)) << sSpeed;
    EXPECT_TRUE(IsNumberThen(Text(ClientCore::GetPhysicalMemorySize()), "MB", true));
    EXPECT_EQ(Text(ClientCore::GetOSName()).rfind("Linux ", 0), 0u);
    EXPECT_EQ(Text(ClientCore::FormatDisplayModeDescription(1920, 1080, 32, 60)), "1920 x 1080, 32 bits 60htz");
}

TEST(SystemInfo, DisplayModeText)
{
    {
        ScopedEnv oNone("SDL_VIDEODRIVER", "velmo-no-such-driver");
        EXPECT_EQ(Text(ClientCore::GetDisplayModeDescription()), "N/A");
    }
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    EngineCore::Display::Mode m;
    if (!EngineCore::Display::EnumSettings(EngineCore::Display::kCurrentSettings, m)) VELMO_NEEDS(kWindow, "no offscreen video driver");
    EXPECT_EQ(Text(ClientCore::GetDisplayModeDescription()),
              Text(ClientCore::FormatDisplayModeDescription(m.iWidth, m.iHeight, m.iBitsPerPixel, m.iFrequency)));
}

TEST(SystemInfo, CrcFileNames)
{
    EXPECT_EQ(Text(ClientCore::BuildCrcFileName("")), "00000000000000001");
    EXPECT_EQ(Text(ClientCore::BuildCrcFileName(nullptr)), "00000000000000001");
    char aOne[20];
    std::snprintf(aOne, sizeof(aOne), "%.8x000000001", EngineCore::Crc32::Compute(1, "a", 0));
    EXPECT_EQ(Text(ClientCore::BuildCrcFileName("a")), aOne);
    // Five characters: the first two, then the last three.
    char aFive[20];
    std::snprintf(aFive, sizeof(aFive), "%.8x%.8x1", EngineCore::Crc32::Compute(2, "ab", 0), EngineCore::Crc32::Compute(3, "cde", 0));
    EXPECT_EQ(Text(ClientCore::BuildCrcFileName("abcde")), aFive);
    EXPECT_EQ(Text(ClientCore::BuildCrcFileName("http://host/a.zvk")).size(), 17u);
}

TEST(SystemInfo, PackFolderName)
{
    EXPECT_EQ(Text(ClientCore::GetPackFolderName()), "");
    ClientCore::SetPackFolderName("0badf00d/");
    EXPECT_EQ(Text(ClientCore::GetPackFolderName()), "0badf00d/");
    ClientCore::SetPackFolderName("12345678/");
    EXPECT_EQ(Text(ClientCore::GetPackFolderName()), "12345678/");
    ClientCore::SetPackFolderName("");
    EXPECT_EQ(Text(ClientCore::GetPackFolderName()), "");
    ClientCore::SetPackFolderName(nullptr);
}

TEST(SystemInfo, ProxyServerTexts)
{
    struct Case { const char *pText; const char *pHost; int32_t iPort; } aCases[] = {
        { "proxy.local:8080",                          "proxy.local", 8080 },
        { "proxy.local",                               "proxy.local", 3128 },
        { ":8080",                                     "",            3128 },
        { "ftp=files:21;socks=sockshost:1080;gopher=g:70", "sockshost", 1080 },
        { "ftp=files:21;socks=sockshost:1080",         "sockshost",   1080 },
        { "socks=abc:1080;ftp=files:21",               "abc",         1080 },
        { "ftp=files:21",                              "untouched",   -1 },
        { "socks=host;ftp=files:21",                   "untouched",   -1 },   // no port in the socks entry
        { "",                                          "",            3128 },
    };
    for (const Case &c : aCases)
    {
        String sHost("untouched");
        int32_t iPort = -1;
        EXPECT_TRUE(ClientCore::ParseProxyServerText(c.pText, sHost, iPort));
        EXPECT_EQ(Text(sHost), c.pHost) << c.pText;
        EXPECT_EQ(iPort, c.iPort) << c.pText;
    }
}

TEST(SystemInfo, ProxyFromTheEnvironment)
{
    struct Case { const char *pLower, *pUpper; bool bEnabled; const char *pHost; int32_t iPort; } aCases[] = {
        { nullptr, nullptr, false, "untouched", -1 },
        { "", nullptr, false, "untouched", -1 },
        { "socks4://proxy.local:8080/", nullptr, true, "proxy.local", 8080 },
        { nullptr, "socks://user:secret@cache.lan:3129", true, "cache.lan", 3129 },
        { "proxy.local", "socks://other:1", true, "proxy.local", 3128 },
        { "socks:///", nullptr, false, "untouched", -1 },
    };
    // An HTTP proxy cannot speak SOCKS 4: its variables are never read
    ScopedEnv h("http_proxy", "http://web.proxy:3128/"), H("HTTP_PROXY", "http://web.proxy:3128/");
    for (const Case &c : aCases)
    {
        ScopedEnv l("socks_proxy", c.pLower), u("SOCKS_PROXY", c.pUpper);
        String sHost("untouched");
        int32_t iPort = -1;
        EXPECT_EQ(ClientCore::ReadSystemProxySettings(sHost, iPort), c.bEnabled);
        EXPECT_EQ(Text(sHost), c.pHost);
        EXPECT_EQ(iPort, c.iPort);
    }
}

TEST(SystemInfo, RegistryHasNoCounterpart)
{
    uint32_t iValue = 7;
    EXPECT_NE(ClientCore::ReadUserRegistryDword("Control Panel\\Accessibility\\StickyKeys", "Flags", iValue), 0);
    EXPECT_EQ(iValue, 7u);
    EXPECT_NE(ClientCore::WriteStickyKeysFlags(), 0);
    EXPECT_NE(ClientCore::WriteRegistryString(0, "Software", "Name", "Text"), 0);
}
