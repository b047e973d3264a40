/*
 * Drives the client frame by frame, taking a pack from download or launch through loading into a
 * running game. RunOneFrame holds the state machine in iState: a waiting state returns early and
 * is tried again next frame, and a ready one moves on. bStopRequested and bGameEnded are shared by
 * the stages: any stage may raise them, the rest of the frame is skipped, and the game is stopped
 * at the start of the next frame. The options and about clients use the same loop but exchange
 * settings with their pack through named player variables. The cursor is worked out first from the
 * HUD of the local players.
 */
#include "EngineCore/Engine/ClientEngine.h"

#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientContextMenu.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Cursor.h"
#include "Platform/Keyboard.h"
#include "Platform/Posix/Process_Posix.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// When the variable cannot be had, the value is dropped silently; the other two setters behave the
// same way.
void SetText( GamePlayer &p, const char *pName, const String &sValue )
{
    if (AIVariable *v = p.AddEnvironmentVariable(String(pName))) v->SetStringValue(sValue);
}

void SetNumber( GamePlayer &p, const char *pName, int32_t iValue )
{
    // Numbers travel as float, so whole values are exact only up to 16777216 in magnitude.
    if (AIVariable *v = p.AddEnvironmentVariable(String(pName))) v->Set(float(iValue));
}

void SetBoolean( GamePlayer &p, const char *pName, bool b )
{
    if (AIVariable *v = p.AddEnvironmentVariable(String(pName))) v->Set(b);
}

// A published number read back, truncated toward zero
bool ReadNumber( GamePlayer &p, const char *pName, int32_t &iOut )
{
    AIVariable *v = p.GetEnvironmentVariableA(String(pName));
    // iOut stays untouched on false, so a caller may use it only after a true result.
    if (v == nullptr) return false;
    iOut = int32_t(v->GetNumberValue());
    return true;
}

// The cache's status of a transfer that ended without the file
constexpr float kDownloadFailed = -2.0f;

// The player's one line for it, with the reason the transfer or the cache recorded
String DownloadFailure( const String &sPack, const CacheManager *pCache )
{
    const String sLine = String("the download of the pack \"") + sPack + "\" failed";
    // Without a cache a default-made failure stands in, and the player's line ends without a
    // reason unless that object counts as set.
    const HTTPTransferFailure o = pCache ? pCache->GetFailure(sPack) : HTTPTransferFailure();
    return o.IsSet() ? sLine + ": " + o.Describe() : sLine;
}

String LoadFailure( const String &sPack )
{
    return String("cannot load the pack \"") + sPack + "\"";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame

bool ClientEngine::RunOneFrame( )
{
    // Runs ahead of every early return, so the cursor is also kept up to date in frames that only
    // wait for a download or stop the game.
    UpdateCursor();
    // Tested before the stop flags: with both raised, the new pack is started in this frame.
    if (bStartPending)
    {
        if (iState != kStateIdle && iState != kStateLaunchPending) StopGame(true);
        StartPendingPack();
        return false;
    }
    // The stages below raise these flags and return; the stop itself happens here, outside the
    // kernel's step.
    if (bStopRequested || bGameEnded)
    {
        StopGame(false);
        return false;
    }
    if (pNetworkManager)
    {
        // Updated before the status checks, so that they see what this update brought in. The file
        // manager gets its update only when there is a network manager.
        pNetworkManager->Update();
        if (pKernel && pKernel->pFileManager) pKernel->pFileManager->Update();
    }

    if (iState == kStateDownloading && pCacheManager)
    {
        const float fStatus = pCacheManager->GetFileStatus(sPendingPack, false);
        if (fStatus == kDownloadFailed) return FailLoad(DownloadFailure(sPendingPack, pCacheManager));
        // Only 1.0 means complete. Any other value except the failure code, such as 0.5 or -1.0,
        // leaves the state as it is and the question is asked again next frame.
        if (fStatus != 1.0f) return false;
        if (!LoadPack(sPendingPack)) return FailLoad(LoadFailure(sPendingPack));
        // An options or about pack with a default player gets its variables here and leaves
        // sStartupDocument unused. Otherwise the document is applied and then cleared, so it is
        // applied to one pack only.
        if ((iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) && pGame->GetDefaultPlayer())
            PublishOptionVariables();
        else if (!sStartupDocument.IsEmpty())
        {
            Log::Message(113, sStartupDocument.GetBuffer());
            if (pClientEnvironment) pClientEnvironment->CreateFromString(sStartupDocument.GetBuffer());
            sStartupDocument = String();
        }
        iState = kStatePackRunning;
    }
    else if (iState == kStateLaunchPending && !sLaunchedPack.IsEmpty())
    {
        // A local pack that the game launched is opened by LoadPack as its check resolved it, not
        // by the cache. Otherwise the client's own query (the hook's is for names from scripts):
        // the pack is loaded when complete.
        const bool bChecked = bLaunchedByGame && FileConfinement::IsFileAddress(sLaunchedPack);
        // A checked local pack counts as complete at once. With no cache the status is -1.0, which
        // is neither failure nor completion, so the launch stays pending.
        const float fStatus = bChecked ? 1.0f : pCacheManager ? pCacheManager->GetFileStatus(sLaunchedPack, true) : -1.0f;
        if (fStatus == kDownloadFailed) return FailLoad(DownloadFailure(sLaunchedPack, pCacheManager));
        if (fStatus != 1.0f) return false;
        // The previous game is kept until the new pack is complete, and only then stopped and
        // released.
        if (pGame)
        {
            if (pGame->IsRunning() || pGame->IsPaused()) pGame->Stop();
            // The environment holds its game pointer without a reference count, so it must let go
            // before Release or it could be left with a dangling pointer.
            if (pClientEnvironment) pClientEnvironment->AttachGame(nullptr, String());
            pGame->Release();
            pGame = nullptr;
        }
        // Both words stand for no environment document. Emptying the string lets the loading state
        // below pass straight on to running.
        if (sLaunchedEnvironment == "LOCAL" || sLaunchedEnvironment == "none") sLaunchedEnvironment = String();
        if (!LoadPack(sLaunchedPack, bChecked)) return FailLoad(LoadFailure(sLaunchedPack));
        if (!sLaunchedEnvironment.IsEmpty() && pClientEnvironment)
        {
            // Exactly these five characters, in this case, mark an inline document; any other text
            // is taken as an address to load.
            if (std::strncmp(sLaunchedEnvironment.GetSafeBuffer(), "<Env>", 5) == 0)
                pClientEnvironment->CreateFromString(sLaunchedEnvironment.GetBuffer());
            else
                pClientEnvironment->LoadEnvironment(sLaunchedEnvironment, bLaunchedByGame);
        }
        // The next block tests this state in the same frame, so a launch without an environment
        // document can reach its first game step right away.
        iState = kStateEnvironmentLoading;
    }
    if (iState == kStateEnvironmentLoading)
    {
        // The game runs once the environment document has arrived and been applied
        if (!sLaunchedEnvironment.IsEmpty())
        {
            if (pClientEnvironment == nullptr) { sLaunchedEnvironment = String(); iState = kStateLaunchedRunning; return true; }
            // Empty has two meanings here: before Update the document has not arrived yet, after
            // Update it has been used up. Only the second one starts the game; a document still
            // present after Update is tried again next frame.
            if (!pClientEnvironment->IsEmpty())
            {
                pClientEnvironment->Update();
                if (pClientEnvironment->IsEmpty())
                {
                    sLaunchedEnvironment = String();
                    iState = kStateLaunchedRunning;
                }
            }
            // True is returned although the game was not stepped, both while waiting and in the
            // frame that applied the document.
            return true;
        }
        iState = kStateLaunchedRunning;
    }

    // Game step
    if (pGame == nullptr) return false;
    if (pClientEnvironment) pClientEnvironment->Update();
    // The flags are tested again after each stage, because a stop raised in one must keep the
    // later ones from running.
    if (bStopRequested || bGameEnded) return false;
    if (pGame->IsRunning() || pGame->IsPaused()) pKernel->RunOneFrame();
    // Only a launched game ends the client by stopping itself; in kStatePackRunning a stopped game
    // raises no flag here.
    if (iState == kStateLaunchedRunning && !pGame->IsRunning() && !pGame->IsPaused()) bGameEnded = true;
    // An embedded host's window frame needs no refresh on this platform.
    if (bStopRequested || bGameEnded) return false;
    if (iClientType != kClientTypeOptions && iClientType != kClientTypeAbout) PollOptionsTool();
    if (iClientType != kClientTypeEmbedded && iClientType != kClientTypeOptions && iClientType != kClientTypeAbout && pGame)
    {
        if (Keyboard::IsKeyDown(Keyboard::kKeyEnter) && Keyboard::IsKeyDown(Keyboard::kKeyLeftAlt)) ToggleFullscreen();
        if (Keyboard::IsKeyDown(Keyboard::kKeyF4) && Keyboard::IsKeyDown(Keyboard::kKeyLeftAlt)) OnGameQuit(pGame, this);
    }
    // pGame is tested again because the quit call above may have changed it.
    if ((iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) && pCacheManager && pGame) HandleOptionVariables();
    if (bStopRequested || bGameEnded) return false;
    // Failures add up and this method never lowers the count, so they need not be consecutive: the
    // frames that bring it to 1, 2 and 3 carry on, the one that brings it to 4 quits.
    if (pKernel->GetLastRenderingError()) ++iRenderFailures;
    if (iRenderFailures <= 3) return true;
    OnGameQuit(pGame, this);
    return false;
}

// A load or download that cannot go on: the client stops, and the first reason stays for the host
// (the player ends with it on standard error and exit code 1).
bool ClientEngine::FailLoad( const String &sWhy )
{
    // If a reason is already held, the log line repeats that one and sWhy is dropped.
    if (sFailure.IsEmpty()) sFailure = sWhy;
    Log::ErrorF(102, "Client stopped: %s", sFailure.GetSafeBuffer());
    bStopRequested = true;
    if (pKernel) pKernel->SetWillShutdown();
    OnGameQuit(nullptr, this);
    // The constant false lets RunOneFrame hand this result straight back as its own.
    return false;
}

// The reference is to a member or to a static empty string, so it outlives the call, but the
// answer depends on iState: ask again instead of keeping it across frames.
const String &ClientEngine::AwaitedPack( ) const
{
    static const String sNone;
    if (iState == kStateDownloading) return sPendingPack;
    if (iState == kStateLaunchPending) return sLaunchedPack;
    return sNone;
}

bool ClientEngine::GetPackDownload( uint32_t &iReceived, uint32_t &iExpected )
{
    // Zeroed before any test, so every false return leaves both counts at 0.
    iReceived = iExpected = 0;
    const String &sPack = AwaitedPack();
    if (sPack.IsEmpty() || pCacheManager == nullptr || bStopRequested) return false;
    // Nothing downloads before the connection is made: one that cannot be made shows no progress,
    // only its failure
    const CacheFileEntry *e = pCacheManager->FindEntry(sPack);
    if (e == nullptr || e->HasFlag(CacheFileEntry::kFlagComplete) || !pCacheManager->HasReachedServer(sPack)) return false;
    // An expected size of 0 or less is reported as 0, meaning unknown: 500 received with -1
    // expected gives 500 and 0. A negative received count yields no progress at all.
    const int32_t iHave = e->iReceived, iWant = e->iExpected;
    if (iHave < 0) return false;
    iReceived = uint32_t(iHave);
    iExpected = iWant > 0 ? uint32_t(iWant) : 0;
    return true;
}

// The separate options tool: once its process has ended (reaped without waiting), the configuration
// is read again and applied.
void ClientEngine::PollOptionsTool( )
{
    if (pContextMenu == nullptr || !pContextMenu->bOptionsToolRunning || pContextMenu->iOptionsToolProcess == 0) return;
    if (!Process_Posix::HasEnded(pContextMenu->iOptionsToolProcess)) return;
    // Cleared before the reload, so one run of the tool causes one reload and later frames leave
    // at the first test.
    pContextMenu->bOptionsToolRunning = false;
    pContextMenu->iOptionsToolProcess = 0;
    if (pOptions) pOptions->Load(String());
    ApplyDisplaySettings();
    ApplyVolumes();
    ApplyCacheOptions();
}

// ---------------------------------------------------------------------------------------------
// "VLMOption." variables of the options and about packs

void ClientEngine::PublishOptionVariables( )
{
    // The names written here are read back by HandleOptionVariables, so a renamed variable must be
    // changed in both methods.
    GamePlayer *p = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (p == nullptr) return;
    SetText(*p, "VLMOption.OS", GetOSName());
    SetText(*p, "VLMOption.Language", String("US"));
    SetText(*p, "VLMOption.Mode", String(iClientType == kClientTypeAbout ? "about" : "options"));
    if (pKernel && pKernel->pGFXDevice) SetText(*p, "VLMOption.Video", pKernel->pGFXDevice->DetectPrimaryDisplayAdapter());
    SetText(*p, "VLMOption.Engine", String("2.2.0.0"));
    SetText(*p, "VLMOption.Memory", GetPhysicalMemorySize());
    String sProcessor = GetProcessorName(0);
    sProcessor.TrimLeft(" \t");
    sProcessor.TrimRight(" \t");
    SetText(*p, "VLMOption.Processor", sProcessor);
    if (pOptions)
    {
        const bool bD3D9 = pKernel && pKernel->pGFXDevice && pKernel->pGFXDevice->GetDriver() == GFXDevice::kDriverDirect3D9;
        // True when Direct3D 9 is the driver in use, whatever the options say, or when the options
        // have fail-safe in effect.
        SetBoolean(*p, "VLMOption.FailSafeForced", bD3D9 || pOptions->bFailSafeInEffect);
        SetNumber(*p, "VLMOption.AALevel", int32_t(pOptions->iAALevel));
        SetNumber(*p, "VLMOption.PostRELevel", int32_t(pOptions->iPostRELevel));
        SetNumber(*p, "VLMOption.ShadowLevel", int32_t(pOptions->iShadowLevel));
        SetNumber(*p, "VLMOption.ReflectLevel", int32_t(pOptions->iReflectLevel));
        // Render level and full-screen size are published through getters, while
        // HandleOptionVariables writes the answers into the plain fields.
        SetNumber(*p, "VLMOption.RenderType", pOptions->GetEffectiveRenderLevel());
        SetNumber(*p, "VLMOption.FullWidth", pOptions->GetFullscreenWidth());
        SetNumber(*p, "VLMOption.FullHeight", pOptions->GetFullscreenHeight());
        // One variable per mode, numbered from 0: a first mode of 1920 by 1080 becomes
        // VLMOption.Res0 with the text "1920x1080". No count is published with them.
        for (uint32_t i = 0; i < pOptions->aDisplayModes.GetCount(); ++i)
        {
            String sName, sValue;
            sName.Format("VLMOption.Res%i", int(i));
            sValue.Format("%ix%i", int(pOptions->aDisplayModes[i].iWidth), int(pOptions->aDisplayModes[i].iHeight));
            SetText(*p, sName.GetBuffer(), sValue);
        }
        SetNumber(*p, "VLMOption.SoundLevel", pOptions->iSoundLevel);
        SetNumber(*p, "VLMOption.MusicLevel", pOptions->iMusicLevel);
        SetBoolean(*p, "VLMOption.EmptyCacheOnQuit", pOptions->bEmptyCacheOnQuit);
    }
    // Both requests start as false, so they exist before the first poll and an old true cannot
    // trigger anything.
    SetBoolean(*p, "VLMOption.Message_QuitOnOK", false);
    SetBoolean(*p, "VLMOption.Message_ClearCacheNow", false);
}

void ClientEngine::HandleOptionVariables( )
{
    GamePlayer *p = pGame ? pGame->GetDefaultPlayer() : nullptr;
    if (p == nullptr) return;
    AIVariable *pClear = p->GetEnvironmentVariableA(String("VLMOption.Message_ClearCacheNow"));
    if (pClear && pClear->GetBooleanValue())
    {
        // Lowered before the cache is emptied, so one request empties it once.
        pClear->Set(false);
        if (pCacheManager) pCacheManager->Empty();
    }
    AIVariable *pQuit = p->GetEnvironmentVariableA(String("VLMOption.Message_QuitOnOK"));
    if (pQuit == nullptr || !pQuit->GetBooleanValue()) return;
    // Only the fields of pOptions change from here on; this method neither saves nor applies them.
    pQuit->Set(false);
    if (pOptions == nullptr) return;
    ClientOptions &o = *pOptions;
    int32_t v;
    // A missing variable keeps the present option. Width and height must lie within 0 to 65535 to
    // survive the cast.
    if (ReadNumber(*p, "VLMOption.FullWidth", v))    o.iFullscreenWidth = uint16_t(v);
    if (ReadNumber(*p, "VLMOption.FullHeight", v))   o.iFullscreenHeight = uint16_t(v);
    if (ReadNumber(*p, "VLMOption.RenderType", v))   o.iRenderLevel = v;
    if (ReadNumber(*p, "VLMOption.AALevel", v))      o.iAALevel = uint32_t(v);
    if (ReadNumber(*p, "VLMOption.ShadowLevel", v))  o.iShadowLevel = uint32_t(v);
    if (ReadNumber(*p, "VLMOption.PostRELevel", v))  o.iPostRELevel = uint32_t(v);
    if (ReadNumber(*p, "VLMOption.ReflectLevel", v)) o.iReflectLevel = uint32_t(v);
    if (ReadNumber(*p, "VLMOption.MusicLevel", v))   o.iMusicLevel = v;
    if (ReadNumber(*p, "VLMOption.SoundLevel", v))   o.iSoundLevel = v;
    if (AIVariable *e = p->GetEnvironmentVariableA(String("VLMOption.EmptyCacheOnQuit"))) o.bEmptyCacheOnQuit = e->GetBooleanValue();
}

// ---------------------------------------------------------------------------------------------
// Cursor

void ClientEngine::SelectCursor( uint32_t iIndex )
{
    // An index out of range or a cursor that was not created is ignored, and the present cursor
    // stays selected.
    if (iIndex < kCursorCount && aCursors[iIndex]) aCursors[iIndex]->Select();
}

// False comes back only when there is no environment or game to decide by. bCursorShown mirrors
// the last Show call made here.
bool ClientEngine::UpdateCursor( )
{
    if ((iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) && pGame && pGame->GetDefaultPlayer())
    {
        SelectCursor(kCursorArrow);
        return true;
    }
    // Once a launched game is ending, the arrow is forced visible without looking at bCursorShown,
    // since the game may have left it hidden.
    if ((bStopRequested || bGameEnded) && iState == kStateLaunchedRunning)
    {
        bCursorShown = true;
        SelectCursor(kCursorArrow);
        Cursor::Show(true);
        return true;
    }
    if (pClientEnvironment == nullptr || pGame == nullptr) return false;

    bCursorWanted = false;
    uint8_t iShape = 0;
    bool bInside = false;
    // The input window without the keyboard focus: no HUD decides
    const bool bFocused = pKernel == nullptr || pKernel->pINPDevice == nullptr || pKernel->pINPDevice->HasFocus();
    for (uint32_t i = 0; bFocused && i < pGame->GetPlayerCount(); ++i)
    {
        GamePlayer *p = pGame->GetPlayerAt(i);
        if (p == nullptr || !p->IsLocal() || (p->GetViewport() && p->GetViewport()->HasNullArea())) continue;
        HUDTree *pTree = p->GetHUDTree();
        if (pTree == nullptr || !pTree->IsCursorInside()) continue;
        bInside = true;
        // The cursor is over this HUD but the HUD hides it; bInside remembers that, so the cursor
        // is hidden unless another player's HUD wants it.
        if (!pTree->IsCursorVisible()) continue;
        bCursorWanted = true;
        // The last shape other than 0 wins, and 0 never replaces one: shapes 2, 0, 5 give 5, and
        // 2, 0 give 2.
        if (iShape == 0 || pTree->GetCursorShape() != 0) iShape = pTree->GetCursorShape();
    }
    if (bCursorWanted)
    {
        if (!bCursorShown) { Cursor::Show(true); bCursorShown = true; }
        switch (iShape)
        {
        case 2:  SelectCursor(kCursorHand);  break;
        case 5:  SelectCursor(kCursorCross); break;
        case 6:  SelectCursor(kCursorWait);  break;
        case 7:  SelectCursor(kCursorIBeam); break;
        // Shape 0 and numbers without a case of their own get the arrow.
        default: SelectCursor(kCursorArrow); break;
        }
        return true;
    }
    if (bInside)
    {
        if (bCursorShown) { Cursor::Show(false); bCursorShown = false; }
        return true;
    }
    // No HUD has a say, so the cursor is made visible but its shape is left as last selected.
    bCursorWanted = true;
    if (!bCursorShown) { Cursor::Show(true); bCursorShown = true; }
    return true;
}

}} // namespace Corvane::ClientCore
