/*
 * Checks the client's settings record: how configuration text becomes field values, how getters
 * combine those fields with desktop, application and fail-safe values, and how the record works
 * with a started Kernel. Parsing cases write a small file into a temporary tree and pass it to
 * Load, while the derived values are tested by setting fields directly. Some of the state involved
 * is process-wide: PakFile's plug-in switches, the Log's output file and callback, and the single
 * Kernel instance. The tests therefore restore, clear or shut down what they used before they end.
 */
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "Platform/Display.h"

#include <gtest/gtest.h>
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <cstring>
#include <string>

using namespace Corvane;
using Corvane::ClientCore::ClientOptions;
using Corvane::EngineCore::String;

namespace {

String S( const std::string &s ) { return String(s.c_str()); }

// At file scope because the log callback receives no user data; the test that uses it sets it to 0
// first.
int iAntialiasLines = 0;
// Counts one exact text in category 0 and ignores other lines, so unrelated messages cannot
// disturb the result.
void CountAntialiasLine( int iCategory, const char *pText )
{
    if (iCategory == 0 && std::strcmp(pText, "Antialias disabled to enable Post Render Effects based on Zbuffer.") == 0) ++iAntialiasLines;
}

} // namespace

// Each line of "VLMClient.cfg" and the field it sets, with the clamps and the first-entry rule.
TEST(ClientOptions, LoadValues)
{
    using Field = int64_t (*)( const ClientOptions & );
    // Lambdas without captures convert to plain function pointers, which lets each row of the
    // table name the field it checks. The int64_t result gives signed, unsigned and bool fields
    // one type to compare.
    const Field Sound   = []( const ClientOptions &o ) -> int64_t { return o.iSoundLevel; };
    const Field Music   = []( const ClientOptions &o ) -> int64_t { return o.iMusicLevel; };
    const Field Render  = []( const ClientOptions &o ) -> int64_t { return o.iRenderLevel; };
    // An antialiasing level out of range falls back to 0 instead of the nearest limit: 4 gives 0,
    // while 3 is kept.
    const Field AA      = []( const ClientOptions &o ) -> int64_t { return o.iAALevel; };
    const Field Shadow  = []( const ClientOptions &o ) -> int64_t { return o.iShadowLevel; };
    const Field PostRE  = []( const ClientOptions &o ) -> int64_t { return o.iPostRELevel; };
    const Field Reflect = []( const ClientOptions &o ) -> int64_t { return o.iReflectLevel; };
    // The width keeps 16 bits, so 70000 is stored as 70000 - 65536 = 4464. Keys are
    // case-sensitive: "reswidth" leaves the field at 0.
    const Field Width   = []( const ClientOptions &o ) -> int64_t { return o.iFullscreenWidth; };
    // The height cases show that a last line without a line end is not read: the same text gives
    // 768 with the final "\r\n" and 0 without it, while the width on the line before still
    // arrives.
    const Field Height  = []( const ClientOptions &o ) -> int64_t { return o.iFullscreenHeight; };
    const Field ShowLog = []( const ClientOptions &o ) -> int64_t { return o.bShowLog; };
    // The two switches treat 2 differently: ShowLog=2 turns the log on, but EmptyCacheOnQuit=2
    // leaves its flag off.
    const Field Empty   = []( const ClientOptions &o ) -> int64_t { return o.bEmptyCacheOnQuit; };
    // The plug-in keys have no field in the record; Load passes them to PakFile's process-wide
    // switches, which these two read back.
    const Field Extract = []( const ClientOptions & ) -> int64_t { return EngineCore::PakFile::PluginsExtractionEnabled(); };
    const Field External= []( const ClientOptions & ) -> int64_t { return EngineCore::PakFile::ExternalPluginsEnabled(); };
    // Sound levels lose their sign and stop at 100: -50 gives 50, 250 gives 100. A numeric render
    // level outside 0 to 2, negative ones included, becomes 2, whereas the word "high" becomes 0.
    // When a key occurs twice the first entry counts, so RenderLevel=0 followed by RenderLevel=1
    // stays 0.
    struct Case { const char *pContent; Field pField; int64_t iValue; } aCases[] = {
        { "SoundLevel=-50\n", Sound, 50 },          { "SoundLevel=250\n", Sound, 100 },
        { "SoundLevel=-99999999999\n", Sound, 100 }, { "MusicLevel=0\n", Music, 0 },
        { "MusicLevel= 42 \n", Music, 42 },
        { "RenderLevel=7\n", Render, 2 },           { "RenderLevel=-1\n", Render, 2 },
        { "RenderLevel=high\n", Render, 0 },        { "RenderLevel=1\n", Render, 1 },
        { "RenderLevel=0\nRenderLevel=1\n", Render, 0 },
        { "AALevel=4\n", AA, 0 },                   { "AALevel=3\n", AA, 3 },
        { "ShadowLevel=2\n", Shadow, 0 },           { "ShadowLevel=1\n", Shadow, 1 },
        { "PostRELevel=1\n", PostRE, 1 },           { "ReflectLevel=-1\n", Reflect, 0 },
        { "ResWidth=70000\n", Width, 4464 },        { "reswidth=640\n", Width, 0 },
        { "[Screen]\r\nResWidth = 1024\r\nResHeight=768\r\n", Height, 768 },
        { "[Screen]\r\nResWidth = 1024\r\nResHeight=768", Height, 0 },
        { "[Screen]\r\nResWidth = 1024\r\nResHeight=768", Width, 1024 },
        { "ShowLog=2\n", ShowLog, 1 },              { "ShowLog=0\n", ShowLog, 0 },
        { "EmptyCacheOnQuit=2\n", Empty, 0 },       { "EmptyCacheOnQuit=1\n", Empty, 1 },
        { "ExtractPlugins=0\n", Extract, 0 },       { "ExtractPlugins=1\n", Extract, 1 },
        { "ExternalPlugins=1\n", External, 1 },     { "ExternalPlugins=yes\n", External, 0 },
    };
    // Saved because the cases change these switches for the whole process; they are put back after
    // the loop.
    const bool bExtract = EngineCore::PakFile::PluginsExtractionEnabled();
    const bool bExternal = EngineCore::PakFile::ExternalPluginsEnabled();
    for (const Case &c : aCases)
    {
        // A new record for each case, so that no value from an earlier row can stand in for a key
        // that was not read.
        VelmoTest::TempTree oTree;
        ClientOptions o;
        ASSERT_TRUE(o.Load(S(oTree.AddFile("VLMClient.cfg", c.pContent))));
        EXPECT_EQ(c.pField(o), c.iValue) << c.pContent;
    }
    EngineCore::PakFile::EnablePluginsExtraction(bExtract);
    EngineCore::PakFile::EnableExternalPlugins(bExternal);

    VelmoTest::TempTree oTree;
    ClientOptions o;
    // The spaces around the value are dropped, and the slashes inside it are kept.
    ASSERT_TRUE(o.Load(S(oTree.AddFile("VLMClient.cfg", "UpdatePath = http://updates/ \nSoundLevel=20\n"))));
    EXPECT_STREQ(o.sUpdatePath.GetSafeBuffer(), "http://updates/");
    // A second read changes only what the file names.
    ASSERT_TRUE(o.Load(S(oTree.AddFile("Other.cfg", "MusicLevel=30\n"))));
    EXPECT_EQ(o.iSoundLevel, 20);
    EXPECT_EQ(o.iMusicLevel, 30);
    EXPECT_EQ(o.iSavedStickyKeysFlags, ClientOptions::kStickyKeysFlags);
}

TEST(ClientOptions, LoadResultAndLogFile)
{
    VelmoTest::TempTree oTree;
    {
        // The inner scope ends the record's life before the check that the Log has no output file
        // any more.
        ClientOptions o;
        o.bShowLog = true;
        o.sLogFilePath = S(oTree.Path("VLMClient.log"));
        o.sConfigPath = S(oTree.Path("VLMClient.cfg"));
        // An empty path stands for sConfigPath. That file does not exist yet, so Load returns
        // false and opens no log, although bShowLog is set.
        EXPECT_FALSE(o.Load(String()));                         // nothing at the configuration path
        EXPECT_EQ(o.pLogFile, nullptr);
        EXPECT_FALSE(oTree.Exists("VLMClient.log"));

        EXPECT_TRUE(o.Load(S(oTree.Path("missing.cfg"))));      // a named file that is missing: still true
        ASSERT_NE(o.pLogFile, nullptr);
        // The Log writes through the record's own file handle, so the two must be the same pointer
        // while the record is alive.
        EXPECT_EQ(EngineCore::Log::pOutputFile, o.pLogFile);
        EngineCore::Log::Message(0, "first run");

        oTree.AddFile("VLMClient.cfg", "ResWidth=800\n");
        EXPECT_TRUE(o.Load(String()));                          // reopens: the log starts empty again
        EXPECT_EQ(o.iFullscreenWidth, 800);
        EngineCore::Log::Message(0, "second run");
        // The text may still sit in the stream's buffer; the flush brings it to disk before the
        // file is read by its path.
        std::fflush(o.pLogFile);
        const std::string sLog = oTree.Read("VLMClient.log");
        EXPECT_EQ(sLog.find("first run"), std::string::npos);
        EXPECT_NE(sLog.find("second run"), std::string::npos);
    }
    EXPECT_EQ(EngineCore::Log::pOutputFile, nullptr);           // the record closed its file

    ClientOptions oQuiet;
    // Set to true first, so that the ShowLog=0 line has something to change. It must take effect
    // before the log is opened, as not even an empty file may appear.
    oQuiet.bShowLog = true;
    oQuiet.sLogFilePath = S(oTree.Path("Quiet.log"));
    EXPECT_TRUE(oQuiet.Load(S(oTree.AddFile("Quiet.cfg", "ShowLog=0\n"))));
    EXPECT_EQ(oQuiet.pLogFile, nullptr);
    EXPECT_FALSE(oTree.Exists("Quiet.log"));
}

TEST(ClientOptions, DerivedValues)
{
    // A set size of 0 means the desktop's size, and a larger one is cut to it: 2000 on a 1920
    // desktop gives 1920. With a desktop size of 0 there is no limit, so 2000 stays.
    struct Size { uint16_t iSet, iDesktop, iResult; } aSizes[] = {
        { 0, 1920, 1920 }, { 2000, 1920, 1920 }, { 1280, 1920, 1280 }, { 1920, 1920, 1920 }, { 2000, 0, 2000 }, { 0, 0, 0 },
    };
    for (const Size &c : aSizes)
    {
        ClientOptions o;
        o.iFullscreenWidth = o.iFullscreenHeight = c.iSet;
        o.iDesktopWidth = o.iDesktopHeight = c.iDesktop;
        EXPECT_EQ(o.GetFullscreenWidth(), c.iResult) << c.iSet << " " << c.iDesktop;
        EXPECT_EQ(o.GetFullscreenHeight(), c.iResult);
    }

    // A fail-safe in effect gives level 0 whatever else is set, even together with the forced one.
    // The forced fail-safe alone caps the level at 1: 2 becomes 1, and 0 stays 0.
    struct Render { bool bInEffect, bForced; int32_t iLevel, iResult; } aRender[] = {
        { true, false, 2, 0 }, { false, true, 2, 1 }, { false, true, 1, 1 }, { false, true, 0, 0 }, { false, false, 2, 2 }, { true, true, 1, 0 },
    };
    for (const Render &c : aRender)
    {
        ClientOptions o;
        o.bFailSafeInEffect = c.bInEffect;
        o.bForcedFailSafe = c.bForced;
        o.iRenderLevel = c.iLevel;
        EXPECT_EQ(o.GetEffectiveRenderLevel(), c.iResult);
    }

    // A user level of 0 leaves the choice to the application, and any other user level wins: user
    // 0 with application 2 gives 2, user 3 with application 2 gives 3.
    struct Levels { uint32_t iUser; int16_t iApp; int32_t iResult; } aLevels[] = {
        { 0, 1, 1 }, { 0, 2, 2 }, { 3, 2, 3 }, { 2, 0, 2 },
    };
    for (const Levels &c : aLevels)
    {
        ClientOptions o;
        o.iAALevel = c.iUser;
        o.iAppAALevel = c.iApp;
        EXPECT_EQ(o.GetEffectiveAALevel(), c.iResult);
        // The other three effects are tested with user levels 0 and 1. The application's value
        // passes through unreduced when the user's is 0, so an application level of 2 gives 2.
        o.iShadowLevel = o.iPostRELevel = o.iReflectLevel = c.iUser == 0 ? 0 : 1;
        o.iAppShadowLevel = o.iAppPostRELevel = o.iAppReflectLevel = uint32_t(c.iApp);
        const int32_t iExpected = c.iUser == 0 ? c.iApp : 1;
        EXPECT_EQ(o.GetEffectiveShadowLevel(), iExpected);
        EXPECT_EQ(o.GetEffectivePostRELevel(), iExpected);
        EXPECT_EQ(o.GetEffectiveReflectLevel(), iExpected);
    }

    // An application that needs depth-based effects gets no antialiasing, with one line per request.
    ClientOptions o;
    o.iAALevel = 3;
    // The application's -1 overrides the user's 3, and the result is 1.
    o.iAppAALevel = -1;
    iAntialiasLines = 0;
    EngineCore::Log::SetMessageCallback(CountAntialiasLine);
    // Asked twice on purpose: the message belongs to each call, not just to the first, hence the
    // count of 2.
    EXPECT_EQ(o.GetEffectiveAALevel(), 1);
    EXPECT_EQ(o.GetEffectiveAALevel(), 1);
    EngineCore::Log::SetMessageCallback(nullptr);
    EXPECT_EQ(iAntialiasLines, 2);
}

TEST(ClientOptions, RecordFields)
{
    ClientOptions o;
    // 255 is 0x000000FF: red, green and blue are 0 and alpha, in the lowest byte, is full.
    EXPECT_EQ(o.oClearColor.GetR8G8B8A8(), 255u);
    o.SetClearColor(1, 2, 3);
    EXPECT_EQ(o.oClearColor.GetR8G8B8A8(), 0x010203FFu);
    // With alpha at 0x80, setting the three colours must leave it alone: 0xFF, 0, 0 gives
    // 0xFF000080.
    o.oClearColor.SetR8G8B8A8(0x00000080);
    o.SetClearColor(0xFF, 0, 0);
    EXPECT_EQ(o.oClearColor.GetR8G8B8A8(), 0xFF000080u);

    EXPECT_FALSE(o.IsFullscreen());
    o.SetFullscreen(true);
    EXPECT_TRUE(o.IsFullscreen());
    // IsFullscreen needs both the request and the permission. Withdrawing the permission hides the
    // request without erasing it.
    o.bFullscreenAllowed = false;
    EXPECT_FALSE(o.IsFullscreen());
    EXPECT_TRUE(o.bFullscreenRequested);

    // Starts at a recognisable value to show that a failed lookup leaves the output untouched.
    uint32_t v = 77;
    EXPECT_FALSE(o.GetGameOption(5, v));
    EXPECT_EQ(v, 77u);
    o.SetGameOption(5, 1);
    o.SetGameOption(2, 7);
    // Setting id 5 again replaces its value, so two entries remain and 5 reads as 9.
    o.SetGameOption(5, 9);
    ASSERT_EQ(o.oStoredGameOptions.GetCount(), 2u);
    EXPECT_EQ(*o.oStoredGameOptions.GetKeyAt(0), 2u);          // ascending ids
    EXPECT_TRUE(o.GetGameOption(5, v));
    EXPECT_EQ(v, 9u);
}

// With the Kernel started: the client texts go to its Localization, the display modes come from its
// graphics device, and the keys the client does not read go to its client options once a game exists.
TEST(ClientOptions, WithTheKernel)
{
    ScopedEnv oDriver("SDL_VIDEODRIVER", "offscreen");
    EngineCore::Kernel &k = *EngineCore::Kernel::GetInstance();
    ASSERT_TRUE(k.Init(EngineCore::Kernel::kModeClient));
    ASSERT_NE(k.pLocalization, nullptr);
    ASSERT_NE(k.pGFXDevice, nullptr);
    {
        // The record lives in an inner scope, so it is destroyed before the Kernel shuts down.
        ClientOptions o;
        o.EnumerateDisplayModes();
        EXPECT_STREQ(k.pLocalization->GetTranslationFor(2, String("ClientCore_Error"), String("Cannot create Graphics Device")).GetSafeBuffer(),
                     "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics.");
        // Asks the device for the same list directly; the record must hold equal modes in the same
        // order.
        EngineCore::Array<EngineCore::GFXDevice::DisplayMode, 0> aModes;
        k.pGFXDevice->DetectValidDisplayModes(aModes);
        ASSERT_EQ(o.aDisplayModes.GetCount(), aModes.GetCount());
        for (uint32_t i = 0; i < aModes.GetCount(); ++i) EXPECT_TRUE(o.aDisplayModes[i] == aModes[i]);
        EngineCore::Display::Mode m;
        const bool bCurrent = EngineCore::Display::EnumSettings(EngineCore::Display::kCurrentSettings, m);
        // When the current display mode cannot be read, the desktop size must be 0, the value with
        // which the fullscreen getters apply no limit.
        EXPECT_EQ(o.iDesktopWidth, bCurrent ? m.iWidth : 0);
        EXPECT_EQ(o.iDesktopHeight, bCurrent ? m.iHeight : 0);

        VelmoTest::TempTree oTree;
        o.sConfigPath = S(oTree.AddFile("VLMClient.cfg",
            "ResWidth=1\nreswidth=2\nRenderLevel=0\nRenderLevel=1\nFullscreen=1\nExternalPlugins=1\n"
            "WorkingDirectory=/w\nCustom=a\nCustom=b\n"));
        o.ForwardExtraKeys(String());                           // no game yet: the Kernel keeps nothing
        EXPECT_EQ(k.GetClientOption(String("Custom")), nullptr);

        EngineCore::Game *pGame = k.pGameFactory->CreateEmptyGame();
        ASSERT_NE(pGame, nullptr);
        o.ForwardExtraKeys(String());
        // Key matching is exact, so "reswidth" is forwarded while "ResWidth" is held back as one
        // of the client's own. Of the two Custom lines the first counts. ExternalPlugins is
        // forwarded too, although Load also acts on it.
        struct Case { const char *pKey, *pValue; } aCases[] = {
            { "reswidth", "2" }, { "ExternalPlugins", "1" }, { "WorkingDirectory", "/w" }, { "Custom", "a" },
            { "ResWidth", nullptr }, { "RenderLevel", nullptr }, { "Fullscreen", nullptr },
        };
        for (const Case &c : aCases)
        {
            // A key that was not forwarded is reported as a null pointer, which a null pValue in
            // the table stands for.
            const String *p = k.GetClientOption(String(c.pKey));
            if (c.pValue == nullptr) { EXPECT_EQ(p, nullptr) << c.pKey; }
            else { ASSERT_NE(p, nullptr) << c.pKey; EXPECT_STREQ(p->GetSafeBuffer(), c.pValue); }
        }
        // The game is released while the Kernel and its factory are still running.
        pGame->Release();
    }
    k.Shutdown();
}

TEST(ClientOptions, FullscreenRequestIsRecordedInTheFirstGame)
{
    using EngineCore::Game;
    using EngineCore::Kernel;
    Kernel &k = *Kernel::GetInstance();
    ClientOptions o;
    // Runs before Init, so SetFullscreen has to cope with a Kernel that holds no game.
    o.SetFullscreen(true);                              // no Kernel game yet: only the request
    EXPECT_TRUE(o.bFullscreenRequested);

    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Game *g = k.pGameFactory->CreateEmptyGame();
    ASSERT_NE(g, nullptr);
    // The option starts at 1, so the 0 read after SetFullscreen(false) must come from that call
    // and not from a default.
    g->SetOption(Game::kOptionFullscreen, 1, false);
    o.SetFullscreen(false);
    EXPECT_EQ(g->GetOption(Game::kOptionFullscreen), 0u);
    // Setting it back to 1 shows that the record writes both values into the game.
    o.SetFullscreen(true);
    EXPECT_EQ(g->GetOption(Game::kOptionFullscreen), 1u);
    g->Release();
    k.Shutdown();
}
