// The engine's end-to-end check: the demo game, authored and compiled as its tool builds it, run
// headless through the exported client interface.
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Vlmx/AIVariable.h"
#include "tools/lib/DemoPack.h"

#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEngine;
using Corvane::Tools::DemoPack;
using VelmoTest::TempTree;
namespace fs = std::filesystem;

namespace {

// Both lists sit at file scope because the log callbacks are plain function pointers that carry no
// user data; the test clears them before it installs the callbacks.
std::vector<std::string> aLog;
std::vector<std::string> aWarnings;
// Stores a line as "<category>:<text>", the form the expectations below compare with, such as
// "1:Registered AIModel 'DemoUser'".
void OnLine( int iCategory, const char *p ) { aLog.push_back(std::to_string(iCategory) + ":" + p); }
// A warning goes into both lists, so the searches over aLog see it as well.
void OnWarning( int iCategory, const char *p ) { OnLine(iCategory, p); aWarnings.push_back(aLog.back()); }

// Compares whole lines, category prefix included; a partial text does not match.
bool Logged( const std::string &s )
{
    for (const std::string &l : aLog) if (l == s) return true;
    return false;
}

// What the hooks saw: "<handler>(<arguments>)" per delivered event
struct Seen
{
    // Neither pointer is owned: the record and the vector it points to must outlive the hook that
    // receives them.
    const char                 *pHandler = "";
    std::vector<std::string>   *pOut     = nullptr;
};

// One function serves both hooks: pUserData points to the Seen record given at installation, which
// supplies the handler's name and the list to append to.
void OnEvent( uint8_t n, const VLMClient_AIVariable *pArguments, void *pUserData )
{
    const Seen &s = *static_cast<const Seen *>(pUserData);
    std::string sLine = std::string(s.pHandler) + "(";
    for (uint8_t i = 0; i < n; ++i)
    {
        const VLMX::AIVariable &a = pArguments[i];
        if (i) sLine += ",";
        // Numbers are cut to whole ones, so 42.0 is written as "42"; a value that is neither
        // number nor string shows as "?".
        if (a.GetType() == VLMX::AIVariable::eTypeNumber) sLine += std::to_string(int(a.GetNumberValue()));
        else if (a.GetType() == VLMX::AIVariable::eTypeString) sLine += a.GetStringValue();
        else sLine += "?";
    }
    s.pOut->push_back(sLine + ")");
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines( const std::string &s )
{
    std::vector<std::string> a;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) a.push_back(l);
    return a;
}

// Takes the names directly inside the folder, without descending. Through the error code, a folder
// that cannot be opened gives an empty set instead of an exception.
std::set<std::string> Listing( const std::string &sFolder )
{
    std::set<std::string> a;
    std::error_code e;
    for (const fs::directory_entry &d : fs::directory_iterator(sFolder, e)) a.insert(d.path().filename().string());
    return a;
}

// Like Listing, but at every depth, with paths relative to the folder.
std::set<std::string> Tree( const std::string &sFolder )
{
    std::set<std::string> a;
    std::error_code e;
    for (const fs::directory_entry &d : fs::recursive_directory_iterator(sFolder, e)) a.insert(fs::relative(d.path(), sFolder).string());
    return a;
}

} // namespace

TEST(ClientHeadlessRunTest, TheDemoGameRunsThroughTheExportedInterface)
{
    TempTree t;
    // The home, XDG and temporary folder variables are redirected before the pack is built and the
    // client starts, so that lookups through them end up in the temporary tree.
    ScopedEnv oHome("HOME", t.AddFolder("home").c_str());
    ScopedEnv oData("XDG_DATA_HOME", t.AddFolder("home/.local/share").c_str());
    ScopedEnv oConfig("XDG_CONFIG_HOME", t.AddFolder("home/.config").c_str());
    ScopedEnv oCache("XDG_CACHE_HOME", t.AddFolder("home/.cache").c_str());
    ScopedEnv oRuntime("XDG_RUNTIME_DIR", t.AddFolder("runtime").c_str());
    ScopedEnv oTemp("TMPDIR", t.AddFolder("tmp").c_str());
    ScopedEnv oNull("VLM_GFX_NULL", "1");
    ScopedEnv oVideo("SDL_VIDEODRIVER", "offscreen");

    // The pack, built as the demo tool builds it
    DemoPack::Options o;
    o.sSources = VELMO_DEMO_SOURCES;
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.AddFolder("packs") + "/Demo.zvk";
    std::string sError;
    // Fatal on failure, since everything after it needs the pack.
    ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;

    // Everything the client writes goes below the temporary tree: the current folder moves there,
    // the one it leaves must not change
    char aOldFolder[4096];
    ASSERT_NE(::getcwd(aOldFolder, sizeof(aOldFolder)), nullptr);
    // Taken before the folder changes; getcwd gave an absolute path, so the same folder can be
    // listed again at the end.
    const std::set<std::string> aOldListing = Listing(aOldFolder);
    ASSERT_EQ(::chdir(t.AddFolder("current").c_str()), 0);

    aLog.clear();
    aWarnings.clear();
    // Errors share the handler of plain messages; the scan for "rror" further down finds them by
    // their text.
    Log::SetMessageCallback(OnLine);
    Log::SetWarningCallback(OnWarning);
    Log::SetErrorCallback(OnLine);
    // The baseline is read before Init and compared after Shutdown, so an engine allocation that
    // survives the whole run shows up as a difference.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    std::vector<std::string> aEvents;
    // The hooks get the addresses of these records, which therefore live in the test's own scope
    // until after Shutdown.
    Seen oTick { "onTick", &aEvents }, oHello { "onHello", &aEvents };

    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    VLMClient_SetClientType(1);
    // Both hooks go in before the pack is loaded, so they also catch the onHello that the game
    // sends from its onInit, the first entry expected in aEvents.
    EXPECT_TRUE(VLMClient_InstallCurrentUserEventHook("DemoUser", "onTick", OnEvent, &oTick));
    EXPECT_TRUE(VLMClient_InstallCurrentUserEventHook("DemoUser", "onHello", OnEvent, &oHello));
    VLMClient_LoadPack(nullptr, o.sOutput.c_str(), nullptr);
    // Gathers one digit per frame: eight from the loop, one after the host's event and one after
    // the resume, ten in all. The first frame is expected to return false, the others true.
    std::string sFrames;
    for (int i = 0; i < 8; ++i) sFrames += VLMClient_RunOneFrame() ? "1" : "0";

    // The host's own event, an application pause and resume, then the end
    VLMClient_AIVariable aArguments[2];
    aArguments[0].SetStringValue("the host");
    aArguments[1].SetNumberValue(7.0f);
    EXPECT_TRUE(VLMClient_SendEventToCurrentUser("DemoUser", "onHello", 2, aArguments));
    sFrames += VLMClient_RunOneFrame() ? "1" : "0";
    // No frame runs between the pause and the resume, yet the game has to report both.
    VLMClient_Pause(true);
    VLMClient_Pause(false);
    sFrames += VLMClient_RunOneFrame() ? "1" : "0";
    EXPECT_FALSE(VLMClient_Stopped());
    VLMClient_Stop();
    EXPECT_TRUE(VLMClient_Stopped());
    VLMClient_Shutdown();
    // Read after Stop and Shutdown, so that the game's closing "quit" line is part of the captured
    // text.
    const std::string sPrinted = ::testing::internal::GetCapturedStdout();
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    // Back to the starting folder while the temporary tree still exists.
    ASSERT_EQ(::chdir(aOldFolder), 0);

    EXPECT_EQ(sFrames, "0111111111");
    // The parentheses around the vector keep the preprocessor from taking the commas of the braced
    // list as macro argument separators.
    EXPECT_EQ(Lines(sPrinted), (std::vector<std::string>{
        "Demo: started",
        "Demo: Hello from the demo (verbose: true)",
        "Demo: Greeting read back",
        "Demo: state Counting",                                     // the initial state, after onInit
        "Demo: hello from onInit with 42",                          // sent: delivered at the flush that follows
        "Demo: tick 1 after 0 counted frames",                      // posted: the next frame, before the state loop
        "Demo: tick 2 after 1 counted frames",
        "Demo: tick 3 after 2 counted frames",
        "Demo: leaving Counting after 2 frames",
        "Demo: state Playing",
        "Demo: hello from the host with 7",
        "Demo: paused",
        "Demo: resumed",
        "Demo: quit after 3 ticks" })) << sPrinted;
    EXPECT_EQ(aEvents, (std::vector<std::string>{ "onHello(onInit,42)", "onTick(1)", "onTick(2)", "onTick(3)", "onHello(the host,7)" }));
    EXPECT_TRUE(Logged("1:Registered AIModel 'DemoUser'"));
    for (const char *p : { "onApplicationWillPause", "onApplicationHasResumed" })
        EXPECT_TRUE(Logged(std::string("6:Sent application message: ") + p + " to user: 0")) << p;
    // Leaving out the first letter matches both "Error" and "error".
    for (const std::string &l : aLog) EXPECT_EQ(l.find("rror"), std::string::npos) << l;
    // The user entered the demo scene with everything it references
    EXPECT_TRUE(Logged("5:Changing current user scene to : 'Demo'"));
    // The one warning of a run without a window: joypads need one.
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "1:Unable to handle Joypad : window must be attached first" });
    bool bLoaded = false;
    // The load time varies between runs, so the line is checked by its beginning, with rfind at
    // position 0, and by its object count.
    for (const std::string &l : aLog) bLoaded |= l.rfind("3:Scene 'Demo' loaded in ", 0) == 0 && l.find("(11 objects,") != std::string::npos;
    EXPECT_TRUE(bLoaded) << "the scene and its eleven objects";

    EXPECT_EQ(Memory::GetAllocCount(), iCount);
    EXPECT_EQ(Memory::GetAllocSize(), iSize);
    EXPECT_EQ(Listing(aOldFolder), aOldListing);
    // The log belongs in the folder passed to Init, while the current folder has to stay empty.
    EXPECT_TRUE(t.Exists("work/VLMClient.log"));
    EXPECT_EQ(Tree(t.Path("current")), std::set<std::string>());
}
