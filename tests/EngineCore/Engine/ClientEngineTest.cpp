/*
 * Tests the client engine and its exported C interface from start to shutdown, without a screen:
 * the null graphics device, temporary home folders, packs written on the spot and loopback HTTP
 * servers stand in for a real host. A usual test starts the client, requests a pack and runs
 * frames; the first frame takes up the launch and the second loads the pack. Results are read from
 * the engine's fields, the shared Kernel and the log lines collected in a file-wide list. The
 * Kernel, the log callbacks and the keyboard source outlive a single client, so tests that change
 * them put them back.
 */
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Vlmx/AIVariable.h"
#include "tools/lib/PakWriter.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "Platform/Keyboard.h"

#include "support/ByteWriter.h"
#include "support/GFXRecordingDevice.h"
#include "support/HangBound.h"
#include "support/RecordingAudioBackend.h"
#include "support/ScopedEnv.h"
#include "support/StringPools.h"
#include "support/TempTree.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using Corvane::Tools::PakWriter;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

// Declared here by hand with C linkage, so that the calls in the table below link to the plain
// exported names.
extern "C" bool VLMClient_iPhone_IsMultiTouchEnabled( void );
extern "C" bool VLMClient_XNA_IsMultiTouchEnabled( void );

namespace {

// The log callbacks are plain functions without a user argument, so the lines go to a file-wide
// list that the fixture empties before each test. A line is kept as category and text, for example
// "102:No Loading Pack".
std::vector<std::string> aLines;
void OnLine( int iCategory, const char *p ) { aLines.push_back(std::to_string(iCategory) + ":" + p); }

// Compares whole lines. A text with a part that varies, such as the graphics vendor, needs a
// prefix test instead.
bool HasLine( const std::string &s )
{
    for (const std::string &l : aLines) if (l == s) return true;
    return false;
}

// A version 17 game file: identity and empty content blocks
std::string GameFile( uint32_t iNetworkID )
{
    // The order of these writes is the layout of the file, so a block can be empty, with a count
    // of 0, but cannot be left out or moved. The network ID is the value that the tests later find
    // again as the game ID and in the work folder's name.
    ByteWriter w;
    w.Header("NcX", 17);
    w.U32(iNetworkID).Str("Prod").U8(0);                          // general block
    w.U32(0);                                                       // default user AI models
    w.Str("").Str("");                                              // no main models
    w.U32(0);                                                       // referenced scenes
    w.U32(0);                                                       // additional resources
    w.U32(0);                                                       // object models
    w.BeginSection().U32(0).EndSection();
    w.BeginSection();
    const uint32_t aValues[] = { 3, 2, 1, 0, 1, 2, 1, 2, 512, 0, 4, 1, 0, 8, 0x3F000000u };
    for (uint32_t v : aValues) w.U32(v);
    w.EndSection();
    w.BeginSection().U32(0).EndSection();                           // edition data
    w.BeginSection().U32(0).EndSection();                           // native plug-ins
    w.BeginSection().U32(0).EndSection();                           // shaders
    return w.String();
}

void WritePack( const std::string &sPath, const std::string &sGame, uint32_t iNetworkID )
{
    PakWriter w;
    // An empty game name gives a pack without a game file. The tests use that both for the further
    // parts beside a main pack and for the load that has to fail. The text file below keeps such a
    // pack from being empty.
    if (!sGame.empty()) w.Add("Games/" + sGame + ".gam", GameFile(iNetworkID));
    w.Add("Data/readme.txt", "hello");
    ASSERT_TRUE(w.Write(sPath, PakWriter::Options()));
}

// The exported client in a temporary home, with the null graphics device
class ClientEngineTest : public ::testing::Test
{
protected:
    TempTree t;
    ScopedEnv oHome {"HOME", t.AddFolder("home").c_str()};
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    ScopedEnv oNull {"VLM_GFX_NULL", "1"};
    ScopedEnv oVideo {"SDL_VIDEODRIVER", "offscreen"};
    // The HTTP tests talk to a server on the loopback address, so proxy settings from the shell
    // that runs the tests must not redirect them.
    ScopedEnv oProxy {"socks_proxy", nullptr};
    ScopedEnv oProxy2 {"SOCKS_PROXY", nullptr};
    // The Kernel is one object for the whole process and outlives the client, so tests can still
    // read this reference after a shutdown.
    Kernel &k = *Kernel::GetInstance();

    void SetUp( ) override
    {
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        Log::SetErrorCallback(OnLine);
    }
    void TearDown( ) override
    {
        // Several tests have already shut the client down by now; a further call without a client
        // does nothing. It comes before the callbacks are cleared, so lines logged during the
        // shutdown still reach the list.
        VLMClient_Shutdown();
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Log::SetErrorCallback(nullptr);
    }
    // Can be called again after a shutdown within one test, and then uses the same work folder
    // with whatever the earlier client left there. It uses EXPECT because ASSERT returns without a
    // value, which a function with a result does not allow.
    ClientEngine &Start( )
    {
        EXPECT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
        return *ClientEngine::GetInstance();
    }
    std::string Pack( const std::string &sName, const std::string &sGame = "Demo", uint32_t iNetworkID = 77 )
    {
        t.AddFolder("packs");
        const std::string s = t.Path("packs/" + sName);
        WritePack(s, sGame, iNetworkID);
        return s;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pure steps

TEST(ClientEngineStepsTest, StartupDocuments)
{
    struct Case { const char *pData, *pConfig, *pPack, *pConfigText; };
    const Case aCases[] = {
        { "Games/demo.zvk",       nullptr,            "file://Games/demo.zvk",       "none" },
        { "/abs/demo.zvk",        "",                 "file:///abs/demo.zvk",        "file://" },
        { "http://x.org/d.zvk",   "cfg.xml",          "http://x.org/d.zvk",          "file://cfg.xml" },
        { "d.zvk",                "https://x.org/c",  "file://d.zvk",                "https://x.org/c" },
        { "a\"b<c&d>.zvk",        "q'\"<&",           "file://a&quot;b&lt;c&amp;d&gt;.zvk", "file://q&apos;&quot;&lt;&amp;" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pData);
        const String s = ClientEngine::BuildStartupDocument(c.pData, c.pConfig);
        const std::string sExpected = std::string("<VLMStartUp><VE i=\"0\" n=\"Startup\"><V t=\"2\" n=\"VLMStartUpOptions.PackURI\">")
            + c.pPack + "</V><V t=\"2\" n=\"VLMStartUpOptions.ConfigURI\">" + c.pConfigText + "</V></VE></VLMStartUp>";
        EXPECT_EQ(std::string(s.GetSafeBuffer()), sExpected);
    }
    // Long names are not cut: the document grows with them
    const std::string sLong(3000, 'x');
    EXPECT_GT(ClientEngine::BuildStartupDocument(sLong.c_str(), nullptr).GetLength(), 3000u);
}

TEST(ClientEngineStepsTest, ClientTypesMapToKernelTypes)
{
    // The two numberings cross over: engine type 1 becomes kernel type 0, and 0 becomes 1. Types 2
    // and 3 have no kernel type of their own, so each is run with both earlier values to show that
    // the kernel keeps what it had.
    struct Case { int32_t iEngine; uint32_t iKernelBefore, iKernelAfter; };
    const Case aCases[] = { { 1, 1, 0 }, { 0, 0, 1 }, { 2, 1, 1 }, { 2, 0, 0 }, { 3, 1, 1 }, { 3, 0, 0 } };
    for (const Case &c : aCases)
        EXPECT_EQ(ClientEngine::MapClientTypeToKernel(c.iEngine, c.iKernelBefore), c.iKernelAfter) << c.iEngine << " " << c.iKernelBefore;
}

// ---------------------------------------------------------------------------------------------
// The exported interface without a client

TEST(ClientExportsTest, EveryFunctionGivesItsNoClientResult)
{
    VLMX::AIVariable aArgs[1];
    const char *aTexts[4] = { "a", "b", "c", "d" };
    // Starting at 1 shows that reading a pixel without a client leaves its outputs alone, in
    // contrast to GetPackDownload, which has to set both of its counters to 0.
    uint8_t r = 1, g = 1, b = 1, a = 1;
    // Each entry returns true when the call gave its no-client result. The function address 8 in
    // the RegisterFunction entry is just a value that is not null; without a client it is never
    // stored or called.
    const std::vector<std::pair<const char *, std::function<bool( )>>> aCalls = {
        { "RunOneFrame",        [] { return !VLMClient_RunOneFrame(); } },
        { "Stopped",            [] { return !VLMClient_Stopped(); } },
        { "GetFailure",         [] { const char *p = VLMClient_GetFailure(); return p && p[0] == 0; } },
        { "GetPackDownload",    [] { uint32_t i = 1, n = 1; return !VLMClient_GetPackDownload(&i, &n) && i == 0 && n == 0; } },
        { "IsFullScreen",       [] { return !VLMClient_IsFullScreen(); } },
        { "SetFullscreen",      [] { return !VLMClient_SetFullscreen(true); } },
        { "OnGraphicContextLost", [] { return !VLMClient_OnGraphicContextLost(); } },
        { "CallHUDAction",      [&] { return !VLMClient_CallHUDAction("tag", 4, aTexts); } },
        { "InstallHook",        [] { return !VLMClient_InstallCurrentUserEventHook("M", "H", nullptr, nullptr); } },
        { "SendEvent",          [&] { return !VLMClient_SendEventToCurrentUser("M", "H", 1, aArgs); } },
        { "FlushEvents",        [] { return !VLMClient_FlushEvents(); } },
        { "RegisterFunction",   [] { return !VLMClient_RegisterFunction("f", reinterpret_cast<VLMClient_AIFunction *>(8)); } },
        { "IsVirtualKeyboardNeeded", [] { return !VLMClient_IsVirtualKeyboardNeeded(); } },
        { "GetVirtualKeyboardText", [] { const char *p = VLMClient_GetVirtualKeyboardText(); return p && p[0] == 0; } },
        { "GetPixelMapHandle",  [] { return VLMClient_GetPixelMapHandle("map") == nullptr; } },
        { "LockPixelMap",       [] { return !VLMClient_LockPixelMap(nullptr); } },
        { "GetPixelMapWidth",   [] { return VLMClient_GetPixelMapWidth(nullptr) == 0; } },
        { "GetPixelMapHeight",  [] { return VLMClient_GetPixelMapHeight(nullptr) == 0; } },
        { "GetPixelMapPixel",   [&] { VLMClient_GetPixelMapPixel(nullptr, 0, 0, &r, &g, &b, &a); return r == 1 && a == 1; } },
        { "Other platforms",    [] { return !VLMClient_iPhone_IsMultiTouchEnabled() && !VLMClient_XNA_IsMultiTouchEnabled(); } },
        // The rest return nothing and must simply not reach a client
        { "void entries",       [&] {
            // These calls have no result to look at, so the entry's answer comes from its last
            // line: after all of them there is still no client and the Kernel is still not
            // initialised.
            VLMClient_LoadPack("s.zvk", "d.zvk", "c"); VLMClient_DisplayOption("o.zvk"); VLMClient_DisplayAbout("a.zvk");
            VLMClient_Pause(true); VLMClient_Stop(); VLMClient_Shutdown(); VLMClient_SetClientType(0);
            VLMClient_SetGraphicContainer(nullptr, 0, 0, 10, 10); VLMClient_SetInputContainer(nullptr, 0, 0, 10, 10);
            VLMClient_SetOption(1, 5); VLMClient_SetGameOption(10, 2.0f); VLMClient_SetOpenURLCallback(nullptr, nullptr);
            VLMClient_SetWakeUpConnectionCallback(nullptr, nullptr); VLMClient_UninstallCurrentUserEventHook("M", "H");
            VLMClient_UnregisterFunction("f"); VLMClient_SetPlayOverlayMovieCallback(nullptr, nullptr);
            VLMClient_SetStopOverlayMovieCallback(nullptr, nullptr); VLMClient_OnOverlayMovieStopped();
            VLMClient_OnVirtualKeyboardTextChanged("t"); VLMClient_OnVirtualKeyboardValidate();
            VLMClient_SetPixelMapPixel(nullptr, 0, 0, 1, 2, 3, 4); VLMClient_SetPixelMapPixels(nullptr, nullptr);
            VLMClient_UnlockPixelMap(nullptr); VLMClient_SetDisplayBindCallback(nullptr, nullptr);
            return ClientEngine::GetInstance() == nullptr && !Kernel::GetInstance()->bInitialized; } },
    };
    auto RunAll = [&]( const char *pWhen )
    {
        for (const auto &c : aCalls) EXPECT_TRUE(c.second()) << c.first << " " << pWhen;
    };
    // The same table runs again after a start and a shutdown, so anything the client leaves behind
    // that changes one of these answers shows up as a difference between the two runs.
    RunAll("before Init");

    TempTree t;
    ScopedEnv oData("XDG_DATA_HOME", t.AddFolder("data").c_str());
    ScopedEnv oNull("VLM_GFX_NULL", "1");
    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    EXPECT_NE(ClientEngine::GetInstance(), nullptr);
    VLMClient_Shutdown();
    EXPECT_EQ(ClientEngine::GetInstance(), nullptr);
    RunAll("after Shutdown");
}

// ---------------------------------------------------------------------------------------------
// Init and Shutdown

TEST_F(ClientEngineTest, InitSetsUpWorkFolderServicesAndLog)
{
    ClientEngine &e = Start();
    EXPECT_TRUE(k.bInitialized);
    EXPECT_EQ(std::string(k.GetWorkPath().GetSafeBuffer()), t.Path("work") + "/");
    ASSERT_NE(e.pOptions, nullptr);
    ASSERT_NE(e.pNetworkManager, nullptr);
    ASSERT_NE(e.pClientEnvironment, nullptr);
    ASSERT_NE(e.pCacheManager, nullptr);
    ASSERT_NE(e.pContextMenu, nullptr);
    EXPECT_EQ(e.pClientEnvironment->GetNetworkManager(), e.pNetworkManager);
    EXPECT_EQ(e.pNetworkManager->GetClientEnvironment(), e.pClientEnvironment);
    EXPECT_EQ(e.pNetworkManager->GetClientType(), 1);
    EXPECT_EQ(std::string(e.pOptions->sConfigPath.GetSafeBuffer()), t.Path("data") + "/Quarryfen/Player/VLMClient.cfg");
    // The cache folder uses backslashes throughout. The lambda turns each "/" of the work path
    // into one and drops the first character, which the text in front puts back: "/tmp/x/work/"
    // leads to "\tmp\x\work\Cache\".
    EXPECT_EQ(std::string(e.pCacheManager->GetCacheFolder().GetSafeBuffer()), std::string("\\") + [&] {
        std::string s = t.Path("work") + "/Cache\\";
        for (char &c : s) if (c == '/') c = '\\';
        return s.substr(1); }());
    EXPECT_TRUE(HasLine("110:Plugin Version release : 2.2.0.0"));
    EXPECT_TRUE(HasLine("110:Processor 0 :"));
    EXPECT_TRUE(t.Exists("work/VLMClient.log"));
}

TEST_F(ClientEngineTest, EmptyWorkFolderOrEmbeddedHostUsesThePlayerFolder)
{
    ASSERT_TRUE(VLMClient_Init(""));
    EXPECT_EQ(std::string(k.GetWorkPath().GetSafeBuffer()), t.Path("data") + "/Quarryfen/Player/");
    EXPECT_TRUE(t.Exists("data/Quarryfen/Player"));
}

TEST_F(ClientEngineTest, ShutdownWithAndWithoutGameRemovesTheLifeFile)
{
    // The first round shuts down a bare client and the second one with a loaded game. The life
    // file is made anew in each round, in the process's current folder, and its stream is closed
    // before the client starts.
    for (bool bGame : { false, true })
    {
        SCOPED_TRACE(bGame);
        { std::ofstream f("./VLMServerLife.pid"); f << "1"; }
        ClientEngine &e = Start();
        if (bGame)
        {
            ASSERT_TRUE(e.LoadPack(String(("file://" + Pack("demo.zvk")).c_str())));
            ASSERT_NE(e.pGame, nullptr);
        }
        VLMClient_Shutdown();
        EXPECT_FALSE(k.bInitialized);
        EXPECT_EQ(ClientEngine::GetInstance(), nullptr);
        EXPECT_NE(access("./VLMServerLife.pid", F_OK), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Host options

TEST_F(ClientEngineTest, OptionKindsStoreTheirFields)
{
    ClientEngine &e = Start();
    ClientOptions &o = *e.pOptions;
    // The window fields are 16 bits wide and take the low half of the value: 0x12345 is stored as
    // 0x2345, and -1 as 0xFFFF.
    VLMClient_SetOption(1, 0x12345);    EXPECT_EQ(o.iWindowX, 0x2345);
    VLMClient_SetOption(2, -1);         EXPECT_EQ(o.iWindowY, 0xFFFF);
    VLMClient_SetOption(4, 640);        EXPECT_EQ(o.iWindowWidth, 640);
    VLMClient_SetOption(8, 480);        EXPECT_EQ(o.iWindowHeight, 480);
    VLMClient_SetOption(16, 0);         EXPECT_FALSE(o.bFullscreenAllowed);
    VLMClient_SetOption(16, 7);         EXPECT_TRUE(o.bFullscreenAllowed);
    VLMClient_SetOption(32, 1);         EXPECT_TRUE(o.bForcedFailSafe);
    // 70000 does not fit in 16 bits, so the antialiasing level keeps 70000 - 65536 = 4464. The
    // shadow level on the next line is wider and keeps the full 70000.
    VLMClient_SetOption(256, 70000);    EXPECT_EQ(o.iAppAALevel, int16_t(70000 & 0xFFFF));
    VLMClient_SetOption(512, 70000);    EXPECT_EQ(o.iAppShadowLevel, 70000u);
    VLMClient_SetOption(1024, 3);       EXPECT_EQ(o.iAppPostRELevel, 3u);
    VLMClient_SetOption(2048, 4);       EXPECT_EQ(o.iAppReflectLevel, 4u);
    VLMClient_SetOption(3, 9);          // ignored
    // Kind 3 equals 1 | 2, and still neither coordinate changes: the kinds are compared as whole
    // numbers and cannot be combined like flags.
    EXPECT_EQ(o.iWindowX, 0x2345);
    EXPECT_EQ(o.iWindowY, 0xFFFF);
}

TEST_F(ClientEngineTest, GameOptionsStoreFloatBitsOrTruncatedValues)
{
    ClientEngine &e = Start();
    // Options 24, 31 and 32 keep the bit pattern of the float, so the expected values are made by
    // copying the four bytes. Options 10, 11 and 0 are cut toward zero: 2.9 gives 2, and -2.9
    // gives -2, held as its unsigned 32-bit form.
    struct Case { uint32_t iOption; float f; uint32_t iStored; };
    uint32_t iHalf, iMinus;
    const float fHalf = 0.5f, fMinus = -1.25f;
    std::memcpy(&iHalf, &fHalf, 4);
    std::memcpy(&iMinus, &fMinus, 4);
    const Case aCases[] = { { 24, 0.5f, iHalf }, { 31, -1.25f, iMinus }, { 32, 0.5f, iHalf },
                            { 10, 2.9f, 2 }, { 11, -2.9f, uint32_t(-2) }, { 0, 1.0f, 1 } };
    for (const Case &c : aCases)
    {
        VLMClient_SetGameOption(c.iOption, c.f);
        uint32_t v = 0;
        EXPECT_TRUE(e.pOptions->GetGameOption(c.iOption, v));
        EXPECT_EQ(v, c.iStored) << c.iOption;
    }
}

// ---------------------------------------------------------------------------------------------
// Pack requests

TEST_F(ClientEngineTest, DirectFormLaunchesTheDataPack)
{
    ClientEngine &e = Start();
    const std::string sFolder = t.AddFolder("C/Games");
    VLMClient_LoadPack(nullptr, (sFolder + "/demo.zvk").c_str(), nullptr);
    EXPECT_EQ(std::string(e.sLaunchedPack.GetSafeBuffer()), "file://" + sFolder + "/demo.zvk");
    EXPECT_TRUE(e.sLaunchedEnvironment.IsEmpty());
    EXPECT_TRUE(e.sPendingPack.IsEmpty());
    EXPECT_EQ(e.iState, ClientEngine::kStateLaunchPending);
    EXPECT_EQ(std::string(e.pOptions->sConfigPath.GetSafeBuffer()), sFolder + "/VLMClient.cfg");

    // An empty start-up pack counts the same as a null one, and the new request replaces the
    // earlier one. A pack name without a folder puts the configuration file under "./".
    VLMClient_LoadPack("", "demo.zvk", "env.xml");
    EXPECT_EQ(std::string(e.sLaunchedPack.GetSafeBuffer()), "file://demo.zvk");
    EXPECT_EQ(std::string(e.sLaunchedEnvironment.GetSafeBuffer()), "file://env.xml");
    EXPECT_EQ(std::string(e.pOptions->sConfigPath.GetSafeBuffer()), "./VLMClient.cfg");
    EXPECT_TRUE(e.sStartupDocument.IsEmpty());
}

TEST_F(ClientEngineTest, StartupFormKeepsThePendingPackAndTheDocument)
{
    ClientEngine &e = Start();
    // With a start-up pack the two names take different ways: the start-up pack is kept as
    // pending, exactly as given and without a prefix, while the data pack travels only inside the
    // start-up document.
    VLMClient_LoadPack("VLMStartup.zvk", "data.zvk", nullptr);
    EXPECT_EQ(std::string(e.sPendingPack.GetSafeBuffer()), "VLMStartup.zvk");
    EXPECT_EQ(std::string(e.sStartupDocument.GetSafeBuffer()), std::string(ClientEngine::BuildStartupDocument("data.zvk", nullptr).GetSafeBuffer()));
    EXPECT_TRUE(e.sLaunchedPack.IsEmpty());

    // Not a game client: the start-up form, which without a start-up pack does nothing
    VLMClient_SetClientType(2);
    // Emptied so that the check below can tell a document that was left alone from one that the
    // next call has built.
    e.sStartupDocument = String();
    VLMClient_LoadPack(nullptr, "other.zvk", nullptr);
    EXPECT_EQ(std::string(e.sPendingPack.GetSafeBuffer()), "VLMStartup.zvk");
    EXPECT_TRUE(e.sStartupDocument.IsEmpty());
    EXPECT_EQ(e.pNetworkManager->GetClientType(), 2);
}

// ---------------------------------------------------------------------------------------------
// Loading packs

TEST_F(ClientEngineTest, LoadPackStartsDevicesLoadsTheGameAndAttachesIt)
{
    ClientEngine &e = Start();
    // Has to exist before the pack is loaded, because the load creates and initialises the
    // graphics device and the recorder must see those calls.
    GFXRecordingDevice rec;
    const std::string sRef = "file://" + Pack("demo.zvk");
    ASSERT_TRUE(e.LoadPack(String(sRef.c_str())));
    ASSERT_NE(e.pGame, nullptr);
    EXPECT_EQ(std::string(e.pGame->GetName().GetSafeBuffer()), "Demo");
    EXPECT_TRUE(e.pGame->IsRunning());
    EXPECT_EQ(e.pClientEnvironment->GetGame(), e.pGame);
    EXPECT_EQ(e.pClientEnvironment->GetGameID(), 77u);
    // The network ID 77 is 0x4d, written as eight lower-case hexadecimal digits. The same text
    // names the pack's work folder further down.
    EXPECT_EQ(std::string(e.pClientEnvironment->GetGameIDText().GetSafeBuffer()), "0000004d");
    EXPECT_TRUE(k.pGFXDevice->IsInitialized());
    EXPECT_EQ(k.pMainRenderTarget, k.pGFXDevice->GetDefaultRenderTarget());
    ASSERT_GE(rec.Count("Init"), 1u);
    std::string sInit;
    // Keeps the text of the last Init call. If the device was initialised more than once, the
    // final attempt is the one whose last argument is compared.
    for (const std::string &c : rec.Texts()) if (c.rfind("Init(", 0) == 0) sInit = c;
    EXPECT_EQ(sInit.substr(sInit.size() - 4), ", 1)") << sInit;    // the null device asked for
    // The null device cannot render to textures: fail-safe from now on
    EXPECT_TRUE(e.pOptions->bFailSafeInEffect);
    EXPECT_TRUE(HasLine("102:Loading " + sRef));
    EXPECT_TRUE(HasLine("102:" + sRef + " loaded"));
    // Per-pack work folder from the network ID; the cache follows it
    EXPECT_EQ(std::string(k.GetWorkPath().GetSafeBuffer()), t.Path("work") + "/0000004d/");
    EXPECT_EQ(std::string(e.pCacheManager->GetCacheRoot().GetSafeBuffer()), sRef);
    EXPECT_EQ(std::string(e.pGame->GetPackPath().GetSafeBuffer()), t.Path("packs/demo.zvk"));
    EXPECT_TRUE(e.pCacheManager->GetLoadPacks());

    // Stopping has to undo what the load set up: the game, the engine's state, the environment's
    // link to the game and the cache root.
    EXPECT_TRUE(e.StopGame(true));
    EXPECT_EQ(e.pGame, nullptr);
    EXPECT_EQ(e.iState, ClientEngine::kStateIdle);
    EXPECT_EQ(e.pClientEnvironment->GetGame(), nullptr);
    EXPECT_TRUE(e.pCacheManager->GetCacheRoot().IsEmpty());
}

TEST_F(ClientEngineTest, PerPackFolderFromTheReferenceWhenTheGameHasNoNetworkID)
{
    ClientEngine &e = Start();
    const std::string sRef = "file://" + Pack("zero.zvk", "Zero", 0);
    ASSERT_TRUE(e.LoadPack(String(sRef.c_str())));
    // Without a network ID the folder name comes from the checksum of the full pack reference, and
    // the game ID below from the checksum of the game's name, so the two differ. Eight digits, the
    // slash and the end mark need 10 of the 16 bytes.
    char aName[16];
    std::snprintf(aName, sizeof(aName), "%.8x/", Crc32::Compute(sRef.c_str(), 0));
    EXPECT_EQ(std::string(k.GetWorkPath().GetSafeBuffer()), t.Path("work") + "/" + aName);
    EXPECT_EQ(e.pClientEnvironment->GetGameID(), Crc32::Compute("Zero", 0) ^ 0x203Cu);
}

TEST_F(ClientEngineTest, LoadFailuresLogAndLeaveNoGame)
{
    ClientEngine &e = Start();
    const std::string sMissing = "file://" + t.Path("packs/missing.zvk");
    EXPECT_FALSE(e.LoadPack(String(sMissing.c_str())));
    EXPECT_TRUE(HasLine("102:" + sMissing + " failed to load"));
    EXPECT_EQ(e.pGame, nullptr);
    EXPECT_EQ(std::string(e.sFailure.GetSafeBuffer()), "the pack \"" + sMissing + "\" failed to load: it is not a readable game pack");

    // A pack without a game file: no game is asked for, and the reason names the pack
    e.sFailure = String();
    // The failure text was cleared just before this, so the comparison below cannot succeed on the
    // message of the first load.
    const std::string sEmpty = "file://" + Pack("nogame.zvk", "");
    EXPECT_FALSE(e.LoadPack(String(sEmpty.c_str())));
    const std::string sWhy = "the pack \"" + sEmpty + "\" has no game file (no Games/*.gam in it)";
    EXPECT_TRUE(HasLine("113:Cannot load Application : " + sWhy));
    EXPECT_EQ(std::string(e.sFailure.GetSafeBuffer()), sWhy);
    EXPECT_EQ(e.pGame, nullptr);
}

TEST_F(ClientEngineTest, LoadFailsWithoutAGraphicsDevice)
{
    class RefuseInit : public GFXRecordingDevice
    {
    public:
        // The call is first passed to the recorder, so it is still noted. For Init the override
        // then sets the answer to 0 and returns true to make it count; for other calls it returns
        // false and leaves them as they are.
        bool OnCall( const char *pName, const Arg *pArgs, uint32_t n, int64_t &iAnswer ) override
        {
            GFXRecordingDevice::OnCall(pName, pArgs, n, iAnswer);
            if (std::strcmp(pName, "Init") != 0) return false;
            iAnswer = 0;
            return true;
        }
    } rec;
    ClientEngine &e = Start();
    EXPECT_FALSE(e.LoadPack(String(("file://" + Pack("demo.zvk")).c_str())));
    bool bFound = false;
    // A search that may only match at position 0 serves as a prefix test. The rest of the line
    // describes the graphics hardware and differs from machine to machine.
    for (const std::string &l : aLines) bFound |= l.rfind("114:Cannot create Graphics Device[HTTP]VENDOR=", 0) == 0;
    EXPECT_TRUE(bFound);
    EXPECT_EQ(e.pGame, nullptr);
}

TEST_F(ClientEngineTest, FurtherPartsLoadWhileTheCacheHasThem)
{
    ClientEngine &e = Start();
    const std::string sMain = Pack("abc.zvk");
    // Cuts "zvk" but keeps the dot, so "abc.zvk" gives "abc." and the parts become "abc.s01" and
    // "abc.s02". They hold no game file, since only the main pack supplies the game.
    const std::string sBase = sMain.substr(0, sMain.size() - 3);
    for (const char *p : { "s01", "s02" }) WritePack(sBase + p, "", 0);
    const std::string sRef = "file://" + sMain;
    ASSERT_TRUE(e.LoadPack(String(sRef.c_str())));
    EXPECT_TRUE(HasLine("102:" + sBase + "s01 loaded"));
    EXPECT_TRUE(HasLine("102:" + sBase + "s02 loaded"));
    size_t nLoaded = 0;
    // Counts lines of category 102 that end in " loaded", which is 7 characters long; the length
    // test comes first so that the subtraction cannot wrap around. The main pack and its two parts
    // make 3, so nothing is reported for a third part that does not exist.
    for (const std::string &l : aLines) nLoaded += l.size() > 7 && l.compare(l.size() - 7, 7, " loaded") == 0 && l.rfind("102:", 0) == 0;
    EXPECT_EQ(nLoaded, 3u);

    // Only a game client loads further parts
    e.StopGame(true);
    // Without this, the line for s01 from the first load would still be in the list and the
    // negative check below would fail.
    aLines.clear();
    e.iClientType = ClientEngine::kClientTypeOptions;
    ASSERT_TRUE(e.LoadPack(String(sRef.c_str())));
    EXPECT_FALSE(HasLine("102:" + sBase + "s01 loaded"));
}

TEST_F(ClientEngineTest, FramesRunTheDirectlyLaunchedPack)
{
    ClientEngine &e = Start();
    VLMClient_LoadPack(nullptr, Pack("demo.zvk").c_str(), nullptr);
    EXPECT_FALSE(VLMClient_RunOneFrame());                          // start: no pending pack
    EXPECT_TRUE(HasLine("102:No Loading Pack"));
    EXPECT_EQ(e.iState, ClientEngine::kStateLaunchPending);
    EXPECT_EQ(k.GetClientType(), Kernel::kClientTypeStandalone);
    EXPECT_TRUE(VLMClient_RunOneFrame());                           // loaded, no environment: running
    EXPECT_EQ(e.iState, ClientEngine::kStateLaunchedRunning);
    ASSERT_NE(e.pGame, nullptr);
    EXPECT_TRUE(VLMClient_RunOneFrame());
    EXPECT_FALSE(VLMClient_Stopped());
    // Stopping is only a request. Stopped answers true at once, but it is the next frame that ends
    // the game, so the game pointer is looked at after that frame.
    VLMClient_Stop();
    EXPECT_TRUE(VLMClient_Stopped());
    EXPECT_FALSE(VLMClient_RunOneFrame());
    EXPECT_EQ(e.pGame, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Display, sound and download settings

TEST_F(ClientEngineTest, FullScreenRequestsAndTheirRecord)
{
    ClientEngine &e = Start();
    ASSERT_TRUE(e.LoadPack(String(("file://" + Pack("demo.zvk")).c_str())));
    ClientOptions &o = *e.pOptions;
    o.bFullscreenAllowed = false;
    // The call returns false because full screen is not allowed, but the wish itself is recorded
    // and can take effect once it is.
    EXPECT_FALSE(VLMClient_SetFullscreen(true));
    EXPECT_TRUE(o.bFullscreenRequested);
    EXPECT_FALSE(VLMClient_IsFullScreen());
    EXPECT_FALSE(k.pGFXDevice->GetFullScreenState());
    o.bFullscreenAllowed = true;
    // The answer follows from the two option fields, allowed and requested. It turns true here
    // although the graphics device has not switched, as the line after the next one shows.
    EXPECT_TRUE(VLMClient_IsFullScreen());
    e.ApplyDisplaySettings();                                       // the null device has no window to switch
    EXPECT_FALSE(k.pGFXDevice->GetFullScreenState());

    // Rotation: orientations 0 to 3 only
    e.SetScreenOrientation(1);
    EXPECT_EQ(o.iScreenOrientation, 1u);
    e.SetScreenOrientation(7);
    EXPECT_EQ(o.iScreenOrientation, 7u);
}

TEST_F(ClientEngineTest, VolumesFollowTheLevelsAndTheMuteSign)
{
    ClientEngine &e = Start();
    VelmoTest::RecordingAudioBackend oBackend;
    VelmoTest::TestSoundDevice s { &oBackend };
    ASSERT_TRUE(s.Init());
    // The test device is a local object, so the Kernel's own pointer is kept and put back at the
    // end of the test. The fixture shuts the client down only after this function has returned and
    // the local device is gone.
    SNDDevice *pOld = k.pSNDDevice;
    k.pSNDDevice = &s;
    struct Case { int32_t iSound, iMusic; float fMaster, fSounds, fMusics; };
    // A positive sound level opens the master volume, and zero or a negative one closes it. The
    // size of a negative level still sets its channel: -80 gives 0.8. The last row expects 0.8 and
    // 0.6 from levels of 0 because the channels keep what the row before it set, so the order of
    // the rows matters.
    const Case aCases[] = { { 50, 0, 1.0f, 0.5f, 0.0f }, { 80, 60, 1.0f, 0.8f, 0.6f }, { -80, -60, 0.0f, 0.8f, 0.6f },
                            { 0, 0, 0.0f, 0.8f, 0.6f } };
    for (const Case &c : aCases)
    {
        e.pOptions->iSoundLevel = c.iSound;
        e.pOptions->iMusicLevel = c.iMusic;
        e.ApplyVolumes();
        EXPECT_FLOAT_EQ(s.GetMasterVolume(), c.fMaster) << c.iSound;
        EXPECT_FLOAT_EQ(s.GetSoundsVolume(), c.fSounds) << c.iSound;
        EXPECT_FLOAT_EQ(s.GetMusicsVolume(), c.fMusics) << c.iSound;
    }
    k.pSNDDevice = pOld;
}

TEST_F(ClientEngineTest, GameOptionChangesReachTheClient)
{
    ClientEngine &e = Start();
    HTTPConnectionManager &h = *e.pNetworkManager->GetHTTPConnectionManager();
    struct Case { int32_t iStreams; uint16_t iRequests; bool bReuse; };
    // The number of requests is the size of the stream count, held between 1 and 8: 0 gives 1, 20
    // gives 8 and -3 gives 3. Reuse is on only for positive counts. Only the low 16 bits are read,
    // so 0x10005 counts as 5.
    const Case aCases[] = { { 0, 1, false }, { 20, 8, true }, { -3, 3, false }, { 12, 8, true }, { 0x10005, 5, true } };
    for (const Case &c : aCases)
    {
        ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionNetworkStreams, uint32_t(c.iStreams), &e);
        EXPECT_EQ(h.GetMaxRequests(), c.iRequests) << c.iStreams;
        EXPECT_EQ(e.pCacheManager->GetCheckHeaders(), c.bReuse) << c.iStreams;
    }
    ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionViewportRotation, 3, &e);
    ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionFullscreenWidth, 0x10320, &e);
    ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionFullscreenHeight, 600, &e);
    ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionNetworkStreamsUseBrowser, 1, &e);
    ClientEngine::OnGameOptionChanged(nullptr, Game::kOptionNetworkSocketTimeout, 42, &e);
    // An option number that the client does not follow, sent last with the value 42. The settings
    // checked below must still hold what the calls before it gave them.
    ClientEngine::OnGameOptionChanged(nullptr, 3, 42, &e);
    EXPECT_EQ(e.pOptions->iScreenOrientation, 3u);
    EXPECT_EQ(e.pOptions->iFullscreenWidth, 0x320);
    EXPECT_EQ(e.pOptions->iFullscreenHeight, 600);
    EXPECT_TRUE(h.GetUseBrowser());
    EXPECT_EQ(e.pNetworkManager->GetSocketTimeout(), 42u);

    // The stored download settings
    struct Stored { int16_t iStreams; uint16_t iRequests; bool bReuse; };
    // The stored count is limited in the same way as a live change, but the row with -3 expects
    // header checks to be on, where the live change with -3 above turns them off. The third
    // setting, emptying the cache on a change, is simply the stored flag.
    for (const Stored &c : { Stored{ 0, 1, false }, Stored{ 12, 8, true }, Stored{ -3, 3, true } })
    {
        e.pOptions->iNetworkStreams = c.iStreams;
        e.pOptions->bEmptyCacheOnQuit = c.iStreams > 0;
        e.ApplyCacheOptions();
        EXPECT_EQ(h.GetMaxRequests(), c.iRequests) << c.iStreams;
        EXPECT_EQ(e.pCacheManager->GetCheckHeaders(), c.bReuse) << c.iStreams;
        EXPECT_EQ(e.pCacheManager->GetEmptyOnChange(), c.iStreams > 0);
    }
}

TEST_F(ClientEngineTest, StoredGameOptionsOverrideTheGameDefaults)
{
    ClientEngine &e = Start();
    // Both values are stored before any game exists and are laid over the game's own defaults when
    // it loads. The timeout is cut from 9.7 to 9, while the mipmap bias keeps the bits of its
    // float.
    VLMClient_SetGameOption(Game::kOptionNetworkSocketTimeout, 9.7f);
    VLMClient_SetGameOption(Game::kOptionTexturesMipmapBias, 0.5f);
    ASSERT_TRUE(e.LoadPack(String(("file://" + Pack("demo.zvk")).c_str())));
    EXPECT_EQ(e.pGame->GetOption(Game::kOptionNetworkSocketTimeout), 9u);
    uint32_t iHalf;
    const float fHalf = 0.5f;
    std::memcpy(&iHalf, &fHalf, 4);
    EXPECT_EQ(e.pGame->GetOption(Game::kOptionTexturesMipmapBias), iHalf);
}

// ---------------------------------------------------------------------------------------------
// Frame states

TEST_F(ClientEngineTest, LaunchedEnvironments)
{
    // The text %ID% stands where a document must name the default player, whose identifier is only
    // known once a game is loaded. Rows that contain it go through an extra load below, and the
    // others launch at once. The state is the one expected after the frame that loads the pack.
    struct Case { const char *pName; std::string sConfig; int32_t iStateAfterLoad; bool bApplied; };
    const std::string sFile = t.AddFile("env/config.xml", "<Cfg><VE i=\"%ID%\" n=\"FromFile\"><V t=\"2\" n=\"k\">v</V></VE></Cfg>");
    const Case aCases[] = {
        { "none",   "",                                        ClientEngine::kStateLaunchedRunning, false },
        { "LOCAL",  "LOCAL",                                   ClientEngine::kStateLaunchedRunning, false },
        { "inline", "<Env><VE i=\"%ID%\" n=\"Inline\"/></Env>", ClientEngine::kStateLaunchedRunning, true },
        { "file",   "file://" + sFile,                         ClientEngine::kStateLaunchedRunning, true },
        { "http",   "http://127.0.0.1:9/env.xml",              ClientEngine::kStateEnvironmentLoading, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        ClientEngine &e = Start();
        const std::string sPack = Pack("demo.zvk");
        // The default player's identifier is known once the game runs: the first user is 0x80000000's successor
        VLMClient_LoadPack(nullptr, sPack.c_str(), nullptr);
        EXPECT_FALSE(VLMClient_RunOneFrame());
        std::string sConfig = c.sConfig;
        const size_t iAt = sConfig.find("%ID%");
        e.sLaunchedEnvironment = String(sConfig.c_str());
        if (iAt != std::string::npos)
        {
            // Load the pack first to learn the default user's identifier, then launch again with it
            ASSERT_TRUE(e.LoadPack(String(("file://" + sPack).c_str())));
            const std::string sID = std::to_string(e.pGame->GetDefaultPlayerID());
            e.StopGame(true);
            sConfig.replace(iAt, 4, sID);
            // The file row carries its placeholder inside the file rather than in the address, so
            // the address is left as it is in effect and the file on disk is rewritten with the
            // real identifier.
            if (c.sConfig.rfind("file://", 0) == 0)
            {
                std::string sText = t.Read("env/config.xml");
                sText.replace(sText.find("%ID%"), 4, sID);
                t.AddFile("env/config.xml", sText);
            }
            // The first load and its stop have used up the launch made above, so the pack is
            // launched a second time, now with a document that names the right player.
            ClientEngine::OnPackLaunch(String(("file://" + sPack).c_str()), String(sConfig.c_str()), &e);
        }
        EXPECT_TRUE(VLMClient_RunOneFrame());
        EXPECT_EQ(e.iState, c.iStateAfterLoad);
        ASSERT_NE(e.pGame, nullptr);
        if (c.bApplied)
        {
            GamePlayer *p = e.pGame->GetDefaultPlayer();
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->GetEnvironmentName().IsEmpty());
        }
        EXPECT_TRUE(VLMClient_RunOneFrame());                       // waiting for a document still returns true
        // Each row starts a client of its own, so this one has to end before the next row calls
        // Start.
        VLMClient_Shutdown();
    }
}

TEST_F(ClientEngineTest, StartupConfigurationOverHTTPHoldsTheGameUntilItArrives)
{
    VelmoTest::LoopbackHttpServer oServer;
    VelmoTest::LoopbackHttpServer::Route oConfig;
    oConfig.oFaults.iDelayFirstByteMs = 150;                        // the frames before it arrives wait
    ASSERT_TRUE(oServer.Start());
    ClientEngine &e = Start();
    const std::string sPack = Pack("demo.zvk");
    // The default user's identifier, from a first load of the pack
    ASSERT_TRUE(e.LoadPack(String(("file://" + sPack).c_str())));
    const std::string sID = std::to_string(e.pGame->GetDefaultPlayerID());
    e.StopGame(true);
    // The route can only be set now, because the document names the player whose identifier came
    // from the first load. The escaped ampersand has to arrive decoded, so the variable is
    // compared with "v&w".
    oConfig.sBody = "<Cfg><VE i=\"" + sID + "\" n=\"Net\"><V t=\"2\" n=\"k\">v&amp;w</V></VE></Cfg>";
    oServer.SetRoute("/conf", oConfig);

    VLMClient_LoadPack(nullptr, sPack.c_str(), oServer.GetURL("/conf").c_str());
    EXPECT_FALSE(VLMClient_RunOneFrame());                          // the launch is taken up
    EXPECT_EQ(e.iState, ClientEngine::kStateLaunchPending);
    EXPECT_TRUE(VLMClient_RunOneFrame());
    EXPECT_EQ(e.iState, ClientEngine::kStateEnvironmentLoading);
    const auto oStart = std::chrono::steady_clock::now();
    while (e.iState == ClientEngine::kStateEnvironmentLoading && std::chrono::steady_clock::now() - oStart < VelmoTest::kHangBound)
    {
        EXPECT_TRUE(VLMClient_RunOneFrame());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(e.iState, ClientEngine::kStateLaunchedRunning);
    // One request of this test (others running at the same time may reach the port with theirs)
    size_t iFetches = 0;
    // The blank after the path is part of the match, so a request for a longer path that merely
    // begins with /conf is not counted.
    for (const auto &r : oServer.GetRecords()) iFetches += r.sRequest.rfind("GET /conf ", 0) == 0;
    EXPECT_EQ(iFetches, 1u);
    GamePlayer *p = e.pGame->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->GetEnvironmentName().GetSafeBuffer()), "Net");
    ASSERT_NE(p->GetEnvironmentVariableA(String("k")), nullptr);
    EXPECT_EQ(std::string(p->GetEnvironmentVariableA(String("k"))->GetStringValue().GetSafeBuffer()), "v&w");
    EXPECT_TRUE(VLMClient_RunOneFrame());
    // Done here because the fixture's own shutdown runs after the test body, when the local server
    // no longer exists.
    VLMClient_Shutdown();
}

TEST_F(ClientEngineTest, OptionsPanelPublishesAndReadsBackItsVariables)
{
    ClientEngine &e = Start();
    // An options pack goes through the cache even when it is a local file. That is why the state
    // passes through downloading for one frame before the pack runs, unlike a directly launched
    // pack.
    VLMClient_DisplayOption(("file://" + Pack("options.zvk")).c_str());
    EXPECT_FALSE(VLMClient_RunOneFrame());                          // start: the pack goes to the cache
    EXPECT_EQ(e.iState, ClientEngine::kStateDownloading);
    EXPECT_TRUE(VLMClient_RunOneFrame());                           // complete: loaded and published
    EXPECT_EQ(e.iState, ClientEngine::kStatePackRunning);
    GamePlayer *p = e.pGame->GetDefaultPlayer();
    ASSERT_NE(p, nullptr);
    // Gives "-" for a variable that does not exist, so that a missing variable and one with an
    // empty value fail with different texts.
    auto Text = [&]( const char *n ) { AIVariable *v = p->GetEnvironmentVariableA(String(n)); return v ? std::string(v->GetStringValue().GetSafeBuffer()) : "-"; };
    EXPECT_EQ(Text("VLMOption.Mode"), "options");
    EXPECT_EQ(Text("VLMOption.Language"), "US");
    EXPECT_EQ(Text("VLMOption.Engine"), "2.2.0.0");
    ASSERT_NE(p->GetEnvironmentVariableA(String("VLMOption.Message_QuitOnOK")), nullptr);

    // The levels are cut toward zero when they are read back: 42.9 becomes 42, and -7.9 becomes
    // -7, where rounding down would give -8. The sign is kept, since a negative level means muted.
    p->GetEnvironmentVariableA(String("VLMOption.SoundLevel"))->Set(42.9f);
    p->GetEnvironmentVariableA(String("VLMOption.MusicLevel"))->Set(-7.9f);
    EXPECT_TRUE(VLMClient_RunOneFrame());
    EXPECT_NE(e.pOptions->iSoundLevel, 42);                         // nothing read back without the trigger
    // This variable is the trigger: the frame that sees it true copies the panel's values into the
    // options and sets it back to false, so that one confirmation is read once.
    p->GetEnvironmentVariableA(String("VLMOption.Message_QuitOnOK"))->Set(true);
    EXPECT_TRUE(VLMClient_RunOneFrame());
    EXPECT_EQ(e.pOptions->iSoundLevel, 42);
    EXPECT_EQ(e.pOptions->iMusicLevel, -7);
    EXPECT_FALSE(p->GetEnvironmentVariableA(String("VLMOption.Message_QuitOnOK"))->GetBooleanValue());
}

TEST_F(ClientEngineTest, FailedLoadsStopTheClient)
{
    ClientEngine &e = Start();
    const std::string sPack = Pack("nogame.zvk", "");
    // The exported call succeeds in taking the request, so there is no failure text yet. It
    // appears only when the second frame tries to load the pack.
    VLMClient_LoadPack(nullptr, sPack.c_str(), nullptr);
    EXPECT_STREQ(VLMClient_GetFailure(), "");
    EXPECT_FALSE(VLMClient_RunOneFrame());
    EXPECT_FALSE(VLMClient_RunOneFrame());                          // the load fails
    EXPECT_TRUE(e.bStopRequested);
    EXPECT_TRUE(VLMClient_Stopped());
    // The reason stays for the host, and the log has it as an error
    const std::string sWhy = "the pack \"file://" + sPack + "\" has no game file (no Games/*.gam in it)";
    EXPECT_EQ(std::string(VLMClient_GetFailure()), sWhy);
    EXPECT_TRUE(HasLine("102:Client stopped: " + sWhy));

    // A missing pack never completes: the client waits in state 3
    VLMClient_Shutdown();
    ClientEngine &f = Start();
    VLMClient_LoadPack(nullptr, t.Path("packs/missing.zvk").c_str(), nullptr);
    // A missing local file is no error for a launched pack. Each frame looks again and returns
    // false, so the state, the absence of a stop request and the results stay the same however
    // many frames run.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(VLMClient_RunOneFrame());
    EXPECT_EQ(f.iState, ClientEngine::kStateLaunchPending);
    EXPECT_FALSE(VLMClient_Stopped());
}

// A launched pack at an address of a scheme nothing downloads, from the host or from a game, is
// asked of the cache too, which fails it: the client stops with the reason that names the scheme,
// where it waited for ever for a local file of that name
TEST_F(ClientEngineTest, ALaunchedPackOfAnotherSchemeStopsTheClientWithItsReason)
{
    // "htp" shows that a misspelt scheme is treated like a foreign one, and "FTP" that the message
    // repeats the scheme as it was written. Both ways of launching, by the host and by a game,
    // must end with the same text.
    for (const char *pScheme : { "ftp", "htp", "gopher", "FTP" })
    {
        for (bool bByGame : { false, true })
        {
            const std::string sPack = std::string(pScheme) + "://host/Game.zvk";
            SCOPED_TRACE(sPack + (bByGame ? " launched by a game" : " from the host"));
            ClientEngine &e = Start();
            if (bByGame) EXPECT_TRUE(ClientEngine::OnPackLaunch(String(sPack.c_str()), String("none"), &e));
            else VLMClient_LoadPack(nullptr, sPack.c_str(), nullptr);
            // Leaves open which frame brings the stop, but allows no more than five and accepts no
            // frame that reports success on the way.
            for (int i = 0; i < 5 && !VLMClient_Stopped(); ++i) EXPECT_FALSE(VLMClient_RunOneFrame());
            EXPECT_TRUE(VLMClient_Stopped());
            EXPECT_EQ(std::string(VLMClient_GetFailure()), "the download of the pack \"" + sPack + "\" failed: its scheme \"" + pScheme
                                                          + "\" is not supported (only http and https addresses can be downloaded)");
            VLMClient_Shutdown();
        }
    }
}

// A launched pack at a network address is asked of the cache at once, and its download is reported
// while the client waits for it, once connected (the server holds its answer back meanwhile); an
// embedded host hands its packs over itself, so nothing is asked
TEST_F(ClientEngineTest, ALaunchedNetworkPackIsRequestedUnlessTheHostIsEmbedded)
{
    VelmoTest::LoopbackHttpServer oServer;
    VelmoTest::LoopbackHttpServer::Route r;
    r.sBody = std::string(1000, 'x');
    // The server holds its answer for 3000 ms, longer than the 2500 ms for which the loops below
    // poll. A download is therefore reported while no byte and no length has arrived, and both
    // counters must read 0.
    r.oFaults.iDelayFirstByteMs = 3000;
    oServer.SetRoute("/Slow.zvk", r);
    ASSERT_TRUE(oServer.Start());
    const std::string sURL = oServer.GetURL("/Slow.zvk");

    ClientEngine &e = Start();
    VLMClient_LoadPack(nullptr, sURL.c_str(), nullptr);
    // Looked up before the first frame runs, which shows that the load call itself asks the cache
    // and does not leave it to a frame.
    EXPECT_NE(e.pCacheManager->FindEntry(String(sURL.c_str())), nullptr);
    EXPECT_FALSE(VLMClient_RunOneFrame());
    // Both start at 7, so the zeros expected later can only have been written by the call.
    uint32_t iReceived = 7, iExpected = 7;
    for (const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
         !VLMClient_GetPackDownload(&iReceived, &iExpected) && std::chrono::steady_clock::now() < tEnd; )
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(VLMClient_RunOneFrame());
    }
    EXPECT_TRUE(VLMClient_GetPackDownload(&iReceived, &iExpected));
    EXPECT_EQ(iReceived, 0u);
    EXPECT_EQ(iExpected, 0u);
    EXPECT_FALSE(VLMClient_Stopped());
    VLMClient_Shutdown();

    // Its scheme in capitals is the same scheme
    ClientEngine &g = Start();
    // Replaces the first four characters, "http", and keeps the rest of the address. The added
    // query makes it a different address from the first one, so an entry from the earlier run
    // cannot answer for it.
    const std::string sUpper = "HTTP" + sURL.substr(4) + "?upper";
    VLMClient_LoadPack(nullptr, sUpper.c_str(), nullptr);
    EXPECT_NE(g.pCacheManager->FindEntry(String(sUpper.c_str())), nullptr);
    for (const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
         !VLMClient_GetPackDownload(&iReceived, &iExpected) && std::chrono::steady_clock::now() < tEnd; )
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(VLMClient_RunOneFrame());
    }
    EXPECT_TRUE(VLMClient_GetPackDownload(&iReceived, &iExpected));
    EXPECT_FALSE(VLMClient_Stopped());
    VLMClient_Shutdown();

    ClientEngine &f = Start();
    VLMClient_SetClientType(0);
    // Again an address of its own, so that finding no entry means this launch made no request.
    const String sOther((sURL + "?embedded").c_str());
    EXPECT_TRUE(ClientEngine::OnPackLaunch(sOther, String("none"), &f));
    EXPECT_EQ(f.pCacheManager->FindEntry(sOther), nullptr);
    EXPECT_FALSE(VLMClient_GetPackDownload(&iReceived, &iExpected));
    // The client ends while the server is still running; the server is stopped only after that.
    VLMClient_Shutdown();
    oServer.Stop();
}

namespace {
bool bAlt = false, bEnter = false, bF4 = false;
// The state source takes no user argument, so the pressed keys are file-wide variables. A key
// other than left Alt or Enter gets the value of bF4, which stays false throughout.
bool KeyState( Keyboard::Key k ) { return k == Keyboard::kKeyLeftAlt ? bAlt : k == Keyboard::kKeyEnter ? bEnter : bF4; }
// Thrown from a host hook that is called while a frame is rendered, it makes each render fail in
// the same way without needing a broken device.
bool ThrowingBind( uint8_t, void * ) { throw 1; }
} // namespace

TEST_F(ClientEngineTest, AltEnterTogglesTheFullScreenRequestOfGameClientsOnly)
{
    Keyboard::SetStateSource(KeyState);
    for (int32_t iType : { 1, 0 })
    {
        SCOPED_TRACE(iType);
        ClientEngine &e = Start();
        VLMClient_SetClientType(iType);
        // The game client launches directly from a null start-up pack. The embedded type does not
        // launch from this call, so the next line hands it the pack the way a game would.
        VLMClient_LoadPack(iType == 1 ? nullptr : "", Pack("demo.zvk").c_str(), nullptr);
        if (iType == 0) ClientEngine::OnPackLaunch(String(("file://" + t.Path("packs/demo.zvk")).c_str()), String("none"), &e);
        VLMClient_RunOneFrame();
        EXPECT_TRUE(VLMClient_RunOneFrame());
        // The keys are down for exactly one frame and released before the result is read, so the
        // request is toggled once. The embedded type sees the same keys and has to ignore them.
        bAlt = bEnter = true;
        EXPECT_TRUE(VLMClient_RunOneFrame());
        bAlt = bEnter = false;
        EXPECT_EQ(e.pOptions->bFullscreenRequested, iType == 1);
        VLMClient_Shutdown();
    }
    // The source belongs to the process and not to the client, so later tests would keep reading
    // these variables if it stayed.
    Keyboard::SetStateSource(nullptr);
}

TEST_F(ClientEngineTest, FromTheFourthFailedRenderFramesReturnFalse)
{
    ClientEngine &e = Start();
    VLMClient_LoadPack(nullptr, Pack("demo.zvk").c_str(), nullptr);
    // Set before the first frame, but that one only takes up the launch and renders nothing. Seven
    // frames therefore give six failures.
    VLMClient_SetDisplayBindCallback(ThrowingBind, nullptr);
    EXPECT_FALSE(VLMClient_RunOneFrame());
    std::vector<bool> aResults;
    for (int i = 0; i < 6; ++i) aResults.push_back(VLMClient_RunOneFrame());
    VLMClient_SetDisplayBindCallback(nullptr, nullptr);             // the Kernel keeps host hooks
    // The first three failures are tolerated and their frames still return true. The count goes on
    // rising after that, and frames four to six return false.
    EXPECT_EQ(e.iRenderFailures, 6);
    EXPECT_EQ(aResults, (std::vector<bool>{ true, true, true, false, false, false }));
    EXPECT_TRUE(HasLine("1:Unhandled exception during render... please update your drivers."));
}

TEST_F(ClientEngineTest, HeadlessRunLeavesTheCountersAndTheHomeAsTheyWere)
{
    const std::string sPack = Pack("demo.zvk");
    // The pools that stay for the process's life once made (the string manager's, the native
    // string pool of a game's default size) are made first: what the run leaves is counted alone
    VelmoTest::MakeStringPools();
    ASSERT_TRUE(VLMX::AIVariable::ResetStringPool(AIStack::kDefaultStringPoolSize));
    // Taken after the pack is written and the lasting pools are made, and compared only after the
    // shutdown, so that a difference can come only from the client's own run.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    VLMClient_SetClientType(1);
    VLMClient_LoadPack(nullptr, sPack.c_str(), nullptr);
    std::string sResults;
    for (int i = 0; i < 5; ++i) sResults += VLMClient_RunOneFrame() ? "1" : "0";
    // The 0 is the frame that takes up the launch; the next one loads the pack, and the remaining
    // three run it.
    EXPECT_EQ(sResults, "01111");
    VLMClient_Stop();
    EXPECT_TRUE(VLMClient_Stopped());
    VLMClient_Shutdown();
    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
}

// ---------------------------------------------------------------------------------------------
// A game's launch of local files: what opens is what the game's check found

namespace {

// Changes the process's current folder for the length of a scope. The old folder is saved before
// the change and put back by the destructor, so it also returns when an ASSERT leaves the test
// early.
struct CurrentFolder
{
    explicit CurrentFolder( const std::string &s ) : oSaved(std::filesystem::current_path()) { std::filesystem::current_path(s); }
    ~CurrentFolder( ) { std::filesystem::current_path(oSaved); }
    const std::filesystem::path oSaved;
};

// The name is the only part that varies, so the name found on the player tells which copy of the
// document was read. "Right" and "Wrong" fit easily in the 128 bytes of the buffer below.
const char kConfig[] = "<Cfg><VE i=\"0\" n=\"%s\"><V t=\"2\" n=\"k\">v</V></VE></Cfg>";

std::string Config( const char *pName )
{
    char a[128];
    std::snprintf(a, sizeof a, kConfig, pName);
    return a;
}

} // namespace

// Sets up two folders with equal file names and different contents, so that the outcome shows
// which one was opened: game 501 with environment "Right" comes from the game's work folder, and
// game 502 with "Wrong" from the process's current folder.
class ClientEngineLaunchTest : public ClientEngineTest
{
protected:
    std::string sWork, sCurrent;                                    // the game's work folder, the process's current folder

    // A game runs; its work folder holds the packs "next" (game Right) and the current folder packs
    // and configurations of the same names (game Wrong)
    ClientEngine &Running( )
    {
        ClientEngine &e = Start();
        VLMClient_LoadPack(nullptr, Pack("demo.zvk").c_str(), nullptr);
        VLMClient_RunOneFrame();
        VLMClient_RunOneFrame();
        EXPECT_EQ(e.iState, ClientEngine::kStateLaunchedRunning);
        // Read only after the two frames, because loading the pack moves the work path into a
        // folder of its own for that pack. The path ends in a slash, so file names can be added
        // directly.
        sWork = k.GetWorkPath().GetSafeBuffer();
        sCurrent = t.AddFolder("current");
        for (const char *p : { "next.zvk", "next.s01", "next.xml", "sub" }) std::filesystem::remove_all(sWork + p);   // a former case's links
        std::filesystem::create_directories(sWork + "sub");
        // The subfolder gets the same files, so that the test which replaces a folder on the way
        // has a pack to launch from there.
        for (const std::string &s : { sWork, sWork + "sub/" })
        {
            WritePack(s + "next.zvk", "Right", 501);
            WritePack(s + "next.s01", "", 0);
            std::ofstream(s + "next.xml") << Config("Right");
        }
        WritePack(sCurrent + "/next.zvk", "Wrong", 502);
        WritePack(sCurrent + "/next.s01", "", 0);
        std::ofstream(sCurrent + "/next.xml") << Config("Wrong");
        // Drops the lines of the first game's start, so that the tests find only what the launch
        // under test has logged.
        aLines.clear();
        return e;
    }
    // Frames enough to load the launched pack and apply its environment, unless the client stops
    static void Frames( )
    {
        for (int i = 0; i < 4 && !VLMClient_Stopped(); ++i) VLMClient_RunOneFrame();
    }
    std::string EnvironmentName( ClientEngine &e )
    {
        // A missing game or player gives a marker text instead of an empty one, because an empty
        // name is also what a player without an applied document may have.
        GamePlayer *p = e.pGame ? e.pGame->GetDefaultPlayer() : nullptr;
        return p ? p->GetEnvironmentName().GetSafeBuffer() : "<none>";
    }
};

// Relative addresses are found under the game's work folder, where the check found them, and not
// under the process's current folder; the further part beside the pack comes along
TEST_F(ClientEngineLaunchTest, RelativeAddressesOpenTheFilesTheCheckFound)
{
    ClientEngine &e = Running();
    // Changed only after the first game is running, and before the launch, so that both the check
    // and the later opening happen with the misleading folder as the current one.
    CurrentFolder oCurrent(sCurrent);
    ASSERT_TRUE(AIScriptAPI_System::Launch(String("file://next.zvk"), String("file://next.xml")));
    // The launch has already turned the relative names into absolute ones under the work folder.
    // Frames that run later therefore no longer depend on the current folder.
    EXPECT_EQ(std::string(e.sLaunchedPack.GetSafeBuffer()), "file://" + sWork + "next.zvk");
    EXPECT_EQ(std::string(e.sLaunchedEnvironment.GetSafeBuffer()), "file://" + sWork + "next.xml");
    Frames();
    ASSERT_EQ(e.iState, ClientEngine::kStateLaunchedRunning);
    ASSERT_NE(e.pGame, nullptr);
    EXPECT_EQ(e.pGame->GetNetworkID(), 501u);
    EXPECT_EQ(EnvironmentName(e), "Right");
    EXPECT_TRUE(HasLine("102:" + sWork + "next.s01 loaded"));
    EXPECT_FALSE(VLMClient_Stopped());
}

// A name the check passed and that becomes a link before the client opens it is refused: the pack
// (the client stops with the reason), a folder on its way, its configuration (never read, so the
// game waits for it with the default environment) or a further part (left out)
TEST_F(ClientEngineLaunchTest, ANameSwappedForALinkAfterTheCallIsRefused)
{
    // pSwapped is the name that turns into a link, and pRefused the file the log must then name;
    // they differ in the folder row, where the link is "sub" and the file lies below it. State,
    // environment and part are compared only in rows that do not stop the client, so the first two
    // rows leave them at neutral values.
    struct Case { const char *pName; const char *pPack; const char *pSwapped; const char *pRefused; bool bStops; int32_t iState; const char *pEnvironment; bool bPart; };
    const Case aCases[] = {
        { "pack",           "next.zvk",     "next.zvk", "next.zvk",     true,  0, "", false },
        { "folder",         "sub/next.zvk", "sub",      "sub/next.zvk", true,  0, "", false },
        { "configuration",  "next.zvk",     "next.xml", "next.xml",     false, ClientEngine::kStateEnvironmentLoading, "Default", true },
        { "part",           "next.zvk",     "next.s01", "next.s01",     false, ClientEngine::kStateLaunchedRunning, "Right", false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        ClientEngine &e = Running();
        ASSERT_TRUE(AIScriptAPI_System::Launch(String((std::string("file://") + c.pPack).c_str()), String("file://next.xml")));
        // The file of that name in the current folder (or the folder itself) takes its place
        const std::string sTarget = std::string(c.pSwapped) == "sub" ? sCurrent : sCurrent + "/" + c.pSwapped;
        // The swap has to fall between the launch, which makes the check, and the frames, which
        // open the files. The old name goes first because a link cannot be created over an
        // existing one; for "sub" this removes the folder with its contents.
        std::filesystem::remove_all(sWork + c.pSwapped);
        // The link leads to a real file or folder with valid contents, so a refusal comes from
        // where the name now leads and not from a missing or unreadable file.
        std::filesystem::create_symlink(sTarget, sWork + c.pSwapped);
        Frames();

        EXPECT_TRUE(HasLine("0:Local file 'file://" + sWork + c.pRefused + "' is outside the allowed folders")) << ::testing::PrintToString(aLines);
        EXPECT_EQ(VLMClient_Stopped(), c.bStops);
        // Without its main pack the client has nothing to run, so the first two rows end with a
        // failure text and no game. In the other two the game 501 runs all the same, and what was
        // refused shows only in the environment name or in the missing line for the part.
        if (c.bStops)
        {
            EXPECT_EQ(std::string(VLMClient_GetFailure()), "the pack \"file://" + sWork + c.pPack + "\" is refused: it is no longer the file that the game's launch checked");
            EXPECT_EQ(e.pGame, nullptr);
        }
        else
        {
            EXPECT_EQ(e.iState, c.iState);
            ASSERT_NE(e.pGame, nullptr);
            EXPECT_EQ(e.pGame->GetNetworkID(), 501u);
            EXPECT_EQ(EnvironmentName(e), c.pEnvironment);
            EXPECT_EQ(HasLine("102:" + sWork + "next.s01 loaded"), c.bPart);
        }
        // Ends this row's client so that the next one can start its own; the links stay on disk
        // until the set-up removes them.
        VLMClient_Shutdown();
    }
}
