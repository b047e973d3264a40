#include "Player/PlayerMain.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerConfig.h"
#include "Player/PlayerDownloadProgress.h"
#include "Player/PlayerPack.h"
#include "Player/PlayerWindow.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/WindowSystem.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Corvane { namespace Player {

using namespace EngineCore;

namespace {

const char *TextOrNull( const String &s )
{
    return s.IsEmpty() ? nullptr : s.GetBuffer();
}

// The shell's start-up lines: for the log, not for the user
void LogLine( const String &s )
{
    Log::Message(0, s.GetSafeBuffer());
}

// Script errors (warnings of the scripting category) reach the user on standard error as well as
// the log; the engine writes a repeated one once, then its count now and then.
void ShowScriptWarning( int iCategory, const char *pText )
{
    constexpr int kScripting = 5;
    if (iCategory != kScripting || pText == nullptr) return;
    std::fprintf(stderr, "%s\n", pText);
    std::fflush(stderr);
}

double Seconds( )
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The frame loop, with the download of the awaited pack shown on standard error
void RunFrames( const String &sPack )
{
    PlayerDownloadProgress oProgress(sPack, ::isatty(STDERR_FILENO) == 1, stderr);
    while (!GetPlayerShellState().bClosed)
    {
        RunPlayerFramePass();
        uint32_t iReceived = 0, iExpected = 0;
        const bool bDownloading = VLMClient_GetPackDownload(&iReceived, &iExpected);
        oProgress.Update(bDownloading, iReceived, iExpected, bDownloading ? Seconds() : 0.0);
    }
    oProgress.Update(false, 0, 0, 0.0);
}

// A start that cannot go on: one line on standard error, exit code 1
int Refuse( const String &sWhy )
{
    std::fprintf(stderr, "VLMEngine: %s\n", sWhy.GetSafeBuffer());
    return 1;
}

} // namespace

int RunPlayer( int argc, char **argv )
{
    PlayerSettings o;
    LookUpPlayerConfig(o);
    String aArguments[kMaxArguments];
    uint32_t iCount = 0;
    SplitProgramArguments(argc, argv, iCount, aArguments);
    ParsePlayerCommandLine(iCount, aArguments, o);
    // What cannot work ends here, before any window, with one line that says why.
    if (!o.sUnknownOption.IsEmpty()) return Refuse(String("unknown option \"") + o.sUnknownOption + "\" (VLMEngine -? lists the options)");
    String sProblem;
    if (!ChoosePlayerPack(o, GetProgramFolder(), String(), &sProblem)) return Refuse(sProblem);
    if (o.iMode == PlayerSettings::kModeGame && !(sProblem = CheckPlayerPack(o)).IsEmpty()) return Refuse(sProblem);

    // The window system from here to the end: it also turns SIGINT and SIGTERM into the quit event
    // that closes the player like its window.
    VideoSubsystem::Scope oVideo;

    VLMClient_SetLogCallbacks(nullptr, ShowScriptWarning, nullptr);
    if (!VLMClient_Init(o.sWorkFolder.GetSafeBuffer()))
    {
        Win32::OutputDebugStringA("Could not initialize engine\n");
        return 0;
    }
    bool bWindow = false;
    if (o.iMode == PlayerSettings::kModeOptions || o.iMode == PlayerSettings::kModeAbout)
    {
        bWindow = CreatePlayerWindow(nullptr, 500, 370, "Velmo Options", false);
        if (bWindow)
        {
            VLMClient_SetFullscreen(false);
            VLMClient_SetClientType(o.iMode == PlayerSettings::kModeOptions ? 2 : 3);
            if (o.iMode == PlayerSettings::kModeOptions) VLMClient_DisplayOption(o.sDataPackAddress.GetSafeBuffer());
            else VLMClient_DisplayAbout(o.sDataPackAddress.GetSafeBuffer());
        }
    }
    else
    {
        const String sTitle = BuildPlayerWindowTitle(o.sDataPackAddress);
        bWindow = o.bFullscreen ? CreatePlayerWindow(nullptr, o.iFullscreenWidth, o.iFullscreenHeight, sTitle.GetSafeBuffer(), true)
                                : CreatePlayerWindow(nullptr, o.iWindowWidth, o.iWindowHeight, sTitle.GetSafeBuffer(), true);
        if (bWindow)
        {
            VLMClient_SetClientType(1);
            VLMClient_LoadPack(o.sStartupPackAddress.GetSafeBuffer(), o.sDataPackAddress.GetSafeBuffer(), TextOrNull(o.sConfigAddress));
            VLMClient_SetFullscreen(o.bFullscreen);
            VLMClient_SetOption(32, o.iFailSafeLevel);
            VLMClient_SetOption(256, o.iAALevel);
            VLMClient_SetOption(512, o.iShadowLevel);
            VLMClient_SetOption(1024, o.iPostRELevel);
            VLMClient_SetOption(2048, o.iReflectLevel);
        }
    }
    // After the pack request, which may open the log afresh with the pack's own configuration
    if (o.sPackName.IsEmpty()) LogLine(String("Option Panel mode"));
    else
    {
        LogLine(String("root : ") + o.sRootFolder);
        LogLine(String("Loading Pack : ") + o.sStartupPackAddress);
        LogLine(String("Data Pack : ") + o.sDataPackAddress);
    }
    if (bWindow && !GetPlayerShellState().bClosed) RunFrames(o.sDataPackAddress);
    // A client that stopped on a failure says why; the shell ends with it.
    const String sFailure(VLMClient_GetFailure());
    VLMClient_Shutdown();
    VLMClient_SetLogCallbacks(nullptr, nullptr, nullptr);
    // The window goes after the client, which draws into it until its shutdown.
    DestroyPlayerWindow();
    return sFailure.IsEmpty() ? 0 : Refuse(sFailure);
}

}} // namespace Corvane::Player
