#include "Player/PlayerMain.h"
#include "EngineCore/Engine/VLMClient.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerConfig.h"
#include "Player/PlayerPack.h"
#include "Player/PlayerWindow.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/WindowSystem.h"

#include <cstdio>
#include <cstring>

namespace Corvane { namespace Player {

using namespace EngineCore;

namespace {

const char *TextOrNull( const String &s )
{
    return s.IsEmpty() ? nullptr : s.GetBuffer();
}

void Debug( const String &s )
{
    Win32::OutputDebugStringA(s.GetSafeBuffer());
}

// A start that cannot go on: one line on standard error, exit code 1
int Refuse( const String &sWhy )
{
    std::fprintf(stderr, "VLMEngine: %s\n", sWhy.GetSafeBuffer());
    return 1;
}

} // namespace

String BuildCommandLine( int argc, char **argv )
{
    String sLine;
    for (int i = 1; i < argc; ++i)
    {
        const char *p = argv[i] ? argv[i] : "";
        if (i > 1) sLine += " ";
        const bool bQuote = p[0] == 0 || std::strchr(p, ' ') != nullptr;
        if (bQuote) sLine += "\"";
        sLine += p;
        if (bQuote) sLine += "\"";
    }
    return sLine;
}

int RunPlayer( int argc, char **argv )
{
    PlayerSettings o;
    LookUpPlayerConfig(o);
    String aArguments[kMaxArguments];
    uint32_t iCount = 0;
    const String sLine = BuildCommandLine(argc, argv);
    SplitCommandLine(sLine.GetSafeBuffer(), iCount, aArguments);
    ParsePlayerCommandLine(iCount, aArguments, o);
    // What cannot work ends here, before any window, with one line that says why.
    if (!o.sUnknownOption.IsEmpty()) return Refuse(String("unknown option \"") + o.sUnknownOption + "\" (VLMEngine -? lists the options)");
    String sProblem;
    if (!ChoosePlayerPack(o, GetProgramFolder(), String(), &sProblem)) return Refuse(sProblem);
    if (o.iMode == PlayerSettings::kModeGame && !(sProblem = CheckPlayerPack(o)).IsEmpty()) return Refuse(sProblem);

    // The window system from here to the end: it also turns SIGINT and SIGTERM into the quit event
    // that closes the player like its window.
    VideoSubsystem::Scope oVideo;

    if (o.sPackName.IsEmpty()) Debug(String("Option Panel mode\n"));
    else Debug(String("root : ") + o.sRootFolder + "\nLoading Pack : " + o.sStartupPackAddress + "\nData Pack : " + o.sDataPackAddress + "\n");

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
    if (bWindow && !GetPlayerShellState().bClosed) RunPlayerFrameLoop();
    VLMClient_Shutdown();
    // The window goes after the client, which draws into it until its shutdown.
    DestroyPlayerWindow();
    return 0;
}

}} // namespace Corvane::Player
