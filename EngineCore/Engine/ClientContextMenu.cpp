/*
 * Builds the player window's pop-up menu, shows it at the cursor and carries out its commands.
 * Show reads the labels, ticks and greyed entries from the engine anew for each menu, and
 * HandleCommand then acts on an identifier by changing the engine's options or starting the
 * separate options program. ClientEngine::HandleRightButton decides whether a right press opens
 * the menu at all. The menu stays in pMenu after it was shown, until the next Show or a Release
 * destroys it.
 */
#include "EngineCore/Engine/ClientContextMenu.h"

#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/PopupMenu.h"
#include "Platform/Posix/Process_Posix.h"

namespace Corvane { namespace ClientCore {

using namespace EngineCore;
using namespace EngineCore::Win32;

namespace {

const char kOptionsTool[] = "VLMOptions";                           // the separate options program
// Indexed in command order: entry 0 belongs to command 101 and entry 3 to 104.
const char *const kDefaultLabels[ClientContextMenu::kCommandCount] = { "FullScreen", "Mute", "Options...", "About Quarryfen..." };

} // namespace

void ClientContextMenu::BuildLabels( const char *pText, String aOut[kCommandCount] )
{
    // The defaults go in first, so each early return below leaves a full set of labels.
    for (uint32_t i = 0; i < kCommandCount; ++i) aOut[i] = String(kDefaultLabels[i]);
    String sText(pText ? pText : "");
    // Decoded before the split, so a bar that comes out of the decoding ends a label too.
    sText.HTMLDecode();
    if (sText.IsEmpty()) return;
    // Each label ends at a "|" searched from its second character, so a label is never empty;
    // from the first missing "|" on the defaults stay.
    uint32_t iStart = 0;
    // With "Full|Mute|" the bars at 4 and 9 give the first two labels; iStart is then 10, the
    // text's length, and the last two keep their defaults. In "Full|Mute" the second label has no
    // bar and stays at its default.
    for (uint32_t i = 0; i < kCommandCount; ++i)
    {
        if (iStart + 1 >= sText.GetLength()) return;
        const int iBar = sText.FindFirst("|", iStart + 1, sText.GetLength(), true, false);
        if (iBar < 0) return;
        aOut[i] = sText.Mid(iStart, uint32_t(iBar) - iStart);
        iStart = uint32_t(iBar) + 1;
    }
}

void ClientContextMenu::Show( void *pWindow )
{
    if (pEngine == nullptr || pWindow == nullptr || !IsWindow(pWindow)) return;
    String aLabels[kCommandCount];
    BuildLabels(pEngine->sMenuLabels.GetSafeBuffer(), aLabels);

    const ClientOptions *o = pEngine->pOptions;
    if (o == nullptr) return;
    // Destroys the menu of the previous Show, which is not destroyed after it was displayed.
    Release();
    pMenu = CreatePopupMenu();
    if (pMenu == nullptr) return;
    AppendMenuA(pMenu, MF_STRING, kCommandFullScreen, aLabels[0].GetSafeBuffer());
    AppendMenuA(pMenu, MF_STRING, kCommandMute, aLabels[1].GetSafeBuffer());
    AppendMenuA(pMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(pMenu, MF_STRING, kCommandOptions, aLabels[2].GetSafeBuffer());
    AppendMenuA(pMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(pMenu, MF_STRING, kCommandAbout, aLabels[3].GetSafeBuffer());

    // Six positions: four commands and two separators. All are enabled first, then the lines below
    // grey single commands by identifier.
    for (uint32_t i = 0; i < 6; ++i) EnableMenuItem(pMenu, i, MF_BYPOSITION | MF_ENABLED);
    const bool bTool = FileUtils::FileExists(GetUserPlayerFolder() + kOptionsTool);
    EnableMenuItem(pMenu, kCommandOptions, MF_BYCOMMAND | (bTool ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    EnableMenuItem(pMenu, kCommandFullScreen, MF_BYCOMMAND | (o->bFullscreenAllowed ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    CheckMenuItem(pMenu, kCommandFullScreen, MF_BYCOMMAND | (o->IsFullscreen() ? MF_CHECKED : MF_UNCHECKED));
    // Muting is a negative level, so zero and anything below it show the tick.
    CheckMenuItem(pMenu, kCommandMute, MF_BYCOMMAND | (o->iSoundLevel <= 0 ? MF_CHECKED : MF_UNCHECKED));

    POINT oCursor;
    GetCursorPos(&oCursor);
    TrackPopupMenu(pMenu, TPM_RIGHTBUTTON, oCursor.x, oCursor.y, 0, pWindow, nullptr);
}

void ClientContextMenu::HandleCommand( uint32_t iCommand )
{
    if (pEngine == nullptr) return;
    switch (iCommand)
    {
    case kCommandFullScreen:
        pEngine->ToggleFullscreen();
        return;
    case kCommandMute:
        if (pEngine->pOptions == nullptr) return;
        // Muting flips the sign and keeps the size: 80 becomes -80, and the next call brings 80
        // back. No other field remembers the old level.
        pEngine->pOptions->iSoundLevel = -pEngine->pOptions->iSoundLevel;
        pEngine->pOptions->iMusicLevel = -pEngine->pOptions->iMusicLevel;
        pEngine->ApplyVolumes();
        return;
    case kCommandOptions:
    case kCommandAbout:
    {
        // The tool in the per-user player folder, else in the configuration folder's.
        String sFolder = GetUserPlayerFolder();
        String sProgram = sFolder + kOptionsTool;
        if (!FileUtils::FileExists(sProgram))
        {
            sFolder = GetUserConfigBase() + "/Quarryfen/Player/";
            sProgram = sFolder + kOptionsTool;
        }
        // One program serves both commands and tells them apart by its argument.
        const pid_t iProcess = Process_Posix::Start(sProgram.GetSafeBuffer(), iCommand == kCommandOptions ? "--options" : "--about",
                                                    sFolder.GetSafeBuffer());
        // Zero means that nothing was started, so the two process fields keep their earlier
        // values.
        if (iProcess == 0) return;
        iOptionsToolProcess = iProcess;
        bOptionsToolRunning = true;
        return;
    }
    default:
        return;
    }
}

void ClientContextMenu::Release( )
{
    if (pMenu != nullptr) DestroyMenu(pMenu);
    // Cleared so that a second call does nothing: the engine's Shutdown calls Release, and the
    // destructor calls it again.
    pMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The right button over a local player's HUD: leave full screen, else open the menu (embedded
// hosts only).

void ClientEngine::HandleRightButton( )
{
    if (!bContextMenuEnabled || iClientType != kClientTypeEmbedded || pGame == nullptr || pClientEnvironment == nullptr) return;
    INPDevice *pInput = pKernel ? pKernel->pINPDevice : nullptr;
    if (pInput == nullptr || !pInput->IsMouseButtonDown(1)) return;
    bool bOverHUD = false;
    // Stops at the first local player whose HUD holds the cursor; players that are not local are
    // skipped.
    for (uint32_t i = 0; !bOverHUD && i < pGame->GetPlayerCount(); ++i)
    {
        GamePlayer *p = pGame->GetPlayerAt(i);
        if (p == nullptr || !p->IsLocal()) continue;
        const HUDTree *pTree = p->GetHUDTree();
        bOverHUD = pTree && pTree->IsCursorInside();
    }
    if (!bOverHUD) return;
    // In full screen the press only leaves it. The menu can open on a later call, once the client
    // is back in its window.
    if (pOptions && pOptions->IsFullscreen()) SetFullscreen(false);
    else if (pContextMenu) pContextMenu->Show(pInputContainer);
}

}} // namespace Corvane::ClientCore
