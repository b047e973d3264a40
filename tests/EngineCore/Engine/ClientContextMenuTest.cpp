/*
 * Drives the client's context menu without a screen: the menu calls go to a recording display, and
 * the options tool is a small shell script. One plain test splits the label text; the others use a
 * fixture that starts the exported client in a temporary home and gives it a real owner window.
 * They change the client's options, show the menu or hand it a command, and then read back the
 * recorded items, the options or the tool's output. The tool runs as a child process, so client
 * frames have to run before it counts as finished.
 */
#include "EngineCore/Engine/ClientContextMenu.h"
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/PopupMenu.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/WindowSystem.h"

#include "support/GamePackFixture.h"
#include "support/HangBound.h"
#include "support/RecordingMenuDisplay.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::EngineCore::Win32;
using namespace Corvane::ClientCore;
using VelmoTest::TempTree;

TEST(ClientContextMenuTest, LabelsFromTheMenuText)
{
    // A label counts only when a "|" ends it, and positions without one fall back to the default
    // text: "A|B|C|D" gives A, B and C, then the default fourth label. In "||B|" the first bar
    // becomes the text of label 0 and the second bar ends it, so B is label 1.
    struct Case { const char *pText; const char *aLabels[4]; };
    const Case aCases[] = {
        { "",                           { "FullScreen", "Mute", "Options...", "About Quarryfen..." } },
        { "A|B|C|D|",                   { "A", "B", "C", "D" } },
        { "Plein|Muet|",                { "Plein", "Muet", "Options...", "About Quarryfen..." } },  // two labels only
        { "A|B|C|D",                    { "A", "B", "C", "About Quarryfen..." } },               // last "|" missing
        { "&amp;Full|M&#252;te|x|y|",   { "&Full", "M\xFCte", "x", "y" } },                      // HTML-decoded first
        { "||B|",                       { "|", "B", "Options...", "About Quarryfen..." } },      // a label is never empty
        { "A|",                         { "A", "Mute", "Options...", "About Quarryfen..." } },
    };
    for (const Case &c : aCases)
    {
        String a[ClientContextMenu::kCommandCount];
        ClientContextMenu::BuildLabels(c.pText, a);
        for (uint32_t i = 0; i < ClientContextMenu::kCommandCount; ++i)
            EXPECT_EQ(std::string(a[i].GetSafeBuffer()), c.aLabels[i]) << c.pText << " #" << i;
    }
}

namespace {

// The exported client in a temporary home, a window of the platform layer and a recording menu
class ClientMenuTest : public ::testing::Test
{
protected:
    // Declared before the environment guards because their initialisers create folders in it.
    // Members are destroyed in reverse order, so the guards go before the folder tree does.
    TempTree t;
    ScopedEnv oHome {"HOME", t.AddFolder("home").c_str()};
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    ScopedEnv oConfig {"XDG_CONFIG_HOME", t.AddFolder("config").c_str()};
    ScopedEnv oNull {"VLM_GFX_NULL", "1"};
    ScopedEnv oVideo {"SDL_VIDEODRIVER", "offscreen"};
    VelmoTest::RecordingMenuDisplay oDisplay;
    ClientEngine *e = nullptr;
    HWND h = nullptr;

    static LRESULT Proc( HWND hWnd, uint32_t m, WPARAM w, LPARAM l ) { return DefWindowProcA(hWnd, m, w, l); }

    void SetUp( ) override
    {
        ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
        e = ClientEngine::GetInstance();
        WNDCLASSA c;
        c.lpfnWndProc = Proc;
        c.lpszClassName = "MenuOwner";
        ASSERT_NE(RegisterClassA(&c), 0);
        h = CreateWindowExA(0, "MenuOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
    }
    void TearDown( ) override
    {
        // The client goes before the window, since a test may have handed it this window as its
        // input container. The class is unregistered last, once no window uses it.
        VLMClient_Shutdown();
        DestroyWindow(h);
        UnregisterClassA("MenuOwner", nullptr);
    }
    std::string PlayerFolder( ) { return t.Path("data") + "/Quarryfen/Player/"; }
    void WriteTool( const std::string &sFolder )
    {
        // The tree takes paths relative to its root, so the root and the slash after it are cut
        // off: "<root>/data/Quarryfen/Player/" becomes "data/Quarryfen/Player/".
        t.AddFolder(sFolder.substr(t.Root().size() + 1));
        const std::string sPath = sFolder + "VLMOptions";
        // The script writes its first argument and its current folder to a relative file name.
        // Where tool.out turns up and what it says therefore both show the folder the tool was
        // started in.
        t.AddFile(sPath.substr(t.Root().size() + 1), "#!/bin/sh\necho \"$1 $(pwd)\" > tool.out\n");
        ASSERT_EQ(chmod(sPath.c_str(), 0755), 0);
    }
    const PopupMenu &LastMenu( ) { return oDisplay.aShown.back().oMenu; }
    // Runs client frames until the options tool has been reaped (bounded only against a hang)
    bool ReapTool( )
    {
        // The running flag is cleared from within the client's frame step, so sleeping alone would
        // never end this loop. The short pause gives the child process time to exit between
        // frames.
        for (const auto tEnd = VelmoTest::HangDeadline(); e->pContextMenu->bOptionsToolRunning && std::chrono::steady_clock::now() < tEnd; )
        {
            VLMClient_RunOneFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !e->pContextMenu->bOptionsToolRunning && e->pContextMenu->iOptionsToolProcess == 0;
    }
};

} // namespace

TEST_F(ClientMenuTest, ShowBuildsTheMenuWithItsStates)
{
    ClientContextMenu &m = *e->pContextMenu;
    e->sMenuLabels = String("Plein &eacute;cran|Muet|");
    m.Show(h);
    ASSERT_EQ(oDisplay.aShown.size(), 1u);
    EXPECT_EQ(oDisplay.aShown[0].hOwner, h);
    const PopupMenu &a = LastMenu();
    ASSERT_EQ(a.aItems.size(), 6u);
    struct Item { uintptr_t iCommand; const char *pLabel; uint32_t iFlags; };
    // Separators carry command 0 and an empty label, so the six items hold only the four commands
    // 101 to 104. The literal "\xE9" "cran" is split because c is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const Item aItems[] = {
        { 101, "Plein \xE9" "cran", 0 },                           // full screen allowed, not requested
        { 102, "Muet", 0 },
        { 0, "", MF_SEPARATOR },
        { 103, "Options...", MF_GRAYED | MF_DISABLED },             // no options tool in the player folder
        { 0, "", MF_SEPARATOR },
        { 104, "About Quarryfen...", 0 },
    };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(a.aItems[i].iCommand, aItems[i].iCommand) << i;
        EXPECT_EQ(a.aItems[i].sLabel, aItems[i].pLabel) << i;
        EXPECT_EQ(a.aItems[i].iFlags, aItems[i].iFlags) << i;
    }

    // The other states: tool present, full screen refused, full screen requested, muted
    WriteTool(PlayerFolder());
    e->pOptions->bFullscreenAllowed = false;
    // A sound level of 0 counts as muted, so the mute item gets its check mark just as a negative
    // level would stand for a muted one.
    e->pOptions->iSoundLevel = 0;
    m.Show(h);
    EXPECT_EQ(LastMenu().aItems[0].iFlags, MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(LastMenu().aItems[1].iFlags, MF_CHECKED);
    EXPECT_EQ(LastMenu().aItems[3].iFlags, 0u);
    e->pOptions->bFullscreenAllowed = true;
    e->pOptions->bFullscreenRequested = true;
    e->pOptions->iSoundLevel = 40;
    m.Show(h);
    EXPECT_EQ(LastMenu().aItems[0].iFlags, MF_CHECKED);
    EXPECT_EQ(LastMenu().aItems[1].iFlags, 0u);
    EXPECT_TRUE(IsMenu(m.pMenu));

    // A chosen command reaches the owner window
    oDisplay.iAnswer = 102;
    // Showing the menu with an answer set queues a WM_COMMAND for the owner, with the command
    // number in wParam. The filter takes that message alone, whatever else the window has waiting.
    m.Show(h);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, h, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 102u);

    // No window, a handle that is no window, no options record: nothing shown
    const size_t n = oDisplay.aShown.size();
    m.Show(nullptr);
    m.Show(&oDisplay);
    ClientOptions *pOptions = e->pOptions;
    e->pOptions = nullptr;
    m.Show(h);
    e->pOptions = pOptions;
    EXPECT_EQ(oDisplay.aShown.size(), n);
    m.Release();
    EXPECT_EQ(m.pMenu, nullptr);
}

TEST_F(ClientMenuTest, MuteTwiceRestoresTheLevelsAndFullScreenToggles)
{
    ASSERT_TRUE(e->LoadPack(String(("file://" + [&] {
        t.AddFolder("packs");
        const std::string s = t.Path("packs/demo.zvk");
        EXPECT_TRUE(VelmoTest::WriteEmptyGamePack(s, "Demo", 7));
        return s; }()).c_str())));
    ClientOptions &o = *e->pOptions;
    o.iSoundLevel = 80;
    o.iMusicLevel = 60;
    // Muting flips the sign and keeps the size of the level, so 80 and 60 become -80 and -60, and
    // a second command brings both back without any other store.
    e->pContextMenu->HandleCommand(ClientContextMenu::kCommandMute);
    EXPECT_EQ(o.iSoundLevel, -80);
    EXPECT_EQ(o.iMusicLevel, -60);
    e->pContextMenu->HandleCommand(ClientContextMenu::kCommandMute);
    EXPECT_EQ(o.iSoundLevel, 80);
    EXPECT_EQ(o.iMusicLevel, 60);

    o.bFullscreenRequested = false;
    e->pContextMenu->HandleCommand(ClientContextMenu::kCommandFullScreen);
    EXPECT_TRUE(o.bFullscreenRequested);
    // 100 and 105 lie just below and just above the command range 101 to 104, so neither may start
    // the tool.
    e->pContextMenu->HandleCommand(100);
    e->pContextMenu->HandleCommand(105);
    EXPECT_FALSE(e->pContextMenu->bOptionsToolRunning);
}

TEST_F(ClientMenuTest, OptionsToolStartsInItsFolderAndIsReapedByTheFrameStep)
{
    t.AddFolder("packs");
    ASSERT_TRUE(VelmoTest::WriteEmptyGamePack(t.Path("packs/demo.zvk"), "Demo", 7));
    // Type 1 with no start-up pack takes the direct launch. The first frame takes the launch up
    // and returns false; the second loads the pack, which is why only its result is asserted.
    VLMClient_SetClientType(1);
    VLMClient_LoadPack(nullptr, t.Path("packs/demo.zvk").c_str(), nullptr);
    VLMClient_RunOneFrame();
    ASSERT_TRUE(VLMClient_RunOneFrame());
    ClientContextMenu &m = *e->pContextMenu;

    // Missing everywhere: nothing starts
    m.HandleCommand(ClientContextMenu::kCommandOptions);
    EXPECT_FALSE(m.bOptionsToolRunning);
    EXPECT_EQ(m.iOptionsToolProcess, 0);

    // In the per-user player folder
    WriteTool(PlayerFolder());
    m.HandleCommand(ClientContextMenu::kCommandOptions);
    EXPECT_TRUE(m.bOptionsToolRunning);
    EXPECT_GT(m.iOptionsToolProcess, 0);
    ASSERT_TRUE(ReapTool());
    EXPECT_EQ(t.Read("data/Quarryfen/Player/tool.out"), "--options " + t.Path("data") + "/Quarryfen/Player\n");

    // Only in the configuration folder's player folder: the about screen is asked of that one
    ASSERT_EQ(std::remove((PlayerFolder() + "VLMOptions").c_str()), 0);
    WriteTool(t.Path("config") + "/Quarryfen/Player/");
    m.HandleCommand(ClientContextMenu::kCommandAbout);
    EXPECT_TRUE(m.bOptionsToolRunning);
    ASSERT_TRUE(ReapTool());
    EXPECT_EQ(t.Read("config/Quarryfen/Player/tool.out"), "--about " + t.Path("config") + "/Quarryfen/Player\n");
}

TEST_F(ClientMenuTest, RightButtonOpensNothingOutsideAnEmbeddedHostsHUD)
{
    t.AddFolder("packs");
    ASSERT_TRUE(VelmoTest::WriteEmptyGamePack(t.Path("packs/demo.zvk"), "Demo", 7));
    ASSERT_TRUE(e->LoadPack(String(("file://" + t.Path("packs/demo.zvk")).c_str())));
    INPDevice *pInput = Kernel::GetInstance()->pINPDevice;
    ASSERT_NE(pInput, nullptr);
    // With the container, the full-screen request and a pressed button in place, what is still
    // missing for a menu is a HUD that holds the cursor.
    e->pInputContainer = h;
    e->pOptions->bFullscreenRequested = true;
    pInput->SetMouseButtonDown(1, true);
    for (int32_t iType : { 1, 0 })                                 // the player's own type, then an embedded host
    {
        e->iClientType = iType;
        e->HandleRightButton();
    }
    pInput->SetMouseButtonDown(1, false);
    // No HUD of the game holds the cursor: no menu, and full screen stays requested
    EXPECT_TRUE(oDisplay.aShown.empty());
    EXPECT_TRUE(e->pOptions->bFullscreenRequested);
}
