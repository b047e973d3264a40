// The exported client functions: each reaches the one client engine through the process-wide
// pointer and returns its neutral result while there is none.

#include "EngineCore/Engine/VLMClient.h"

#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstring>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

// Lets a host application drive the engine through plain functions and C types. VLMClient_Init
// creates the single engine, the host then calls VLMClient_RunOneFrame repeatedly, and
// VLMClient_Shutdown destroys it. Most functions test the engine pointer first, so a call outside
// that span does nothing or returns a neutral value. Some also need the kernel to be initialised
// or the network manager to exist, and a callback handed over before that is dropped without a
// report. The small helpers here hold these tests, along with the search for local players and
// their focused edit fields.
bool IsEmptyText( const char *p ) { return p == nullptr || p[0] == 0; }

// The kernel object can exist before it is ready for use. Callers get null until its initialised
// flag is set, which lets them treat both states alike.
Kernel *InitializedKernel( )
{
    Kernel *k = Kernel::GetInstance();
    return k->bInitialized ? k : nullptr;
}

// Takes the game from the kernel's factory rather than from the engine's own pointer. Null covers
// three cases: the kernel is not ready, there is no factory, or its table is empty.
Game *FirstGame( )
{
    Kernel *k = InitializedKernel();
    if (k == nullptr || k->pGameFactory == nullptr || k->pGameFactory->GetGameCount() == 0) return nullptr;
    return k->pGameFactory->GetGameAt(0);
}

// Local players of the engine's game in table order
template<class F> void ForEachLocalPlayer( F f )
{
    // Nothing is visited unless engine, client environment and game all exist, so callers prepare
    // their neutral result before the call.
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pClientEnvironment == nullptr || ClientEngine::pInstance->pGame == nullptr) return;
    Game *g = ClientEngine::pInstance->pGame;
    for (uint32_t i = 0; i < g->GetPlayerCount(); ++i)
    {
        GamePlayer *p = g->GetPlayerAt(i);
        // The callback returns true to go on and false to stop. Empty slots and players that are
        // not local are skipped without calling it.
        if (p && p->IsLocal() && !f(*p)) return;
    }
}

// Returns the focused element only when it is an edit field, so a focused button or list counts as
// no focus. A result other than null also proves that the player has a HUD tree.
HUDElement *FocusedEdit( GamePlayer &p )
{
    HUDTree *pTree = p.GetHUDTree();
    HUDElement *e = pTree ? pTree->GetFocusedElement() : nullptr;
    return e && e->IsEdit() ? e : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Client

bool VLMClient_Init( const char *pWorkFolder )
{
    // A second call while an engine exists returns false and leaves the running engine untouched.
    if (ClientEngine::pInstance != nullptr) return false;
    ClientEngine::pInstance = Memory::New<ClientEngine>();
    if (ClientEngine::pInstance == nullptr) return false;
    ClientEngine::pInstance->SetWorkFolder(pWorkFolder);
    // The work folder has to be set before this call. When Init fails the engine pointer is left
    // in place, so VLMClient_GetFailure can still be asked, and VLMClient_Shutdown must run before
    // another attempt.
    return ClientEngine::pInstance->Init();
}

void VLMClient_LoadPack( const char *pStartupPack, const char *pDataPack, const char *pConfig )
{
    if (ClientEngine::pInstance) ClientEngine::pInstance->LoadPackFromHost(pStartupPack, pDataPack, pConfig);
}

// Stores the client type in the engine and in the network manager, which keep separate copies. The
// pack is only noted as pending here, not loaded; a null name becomes an empty text.
void VLMClient_DisplayOption( const char *pOptionsPack )
{
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->iClientType = ClientEngine::kClientTypeOptions;
    if (ClientEngine::pInstance->pNetworkManager) ClientEngine::pInstance->pNetworkManager->SetClientType(ClientEngine::kClientTypeOptions);
    ClientEngine::pInstance->sPendingPack = pOptionsPack ? pOptionsPack : "";
}

// Works like VLMClient_DisplayOption with another client type. Both share the one pending pack, so
// the later of two calls replaces the earlier name.
void VLMClient_DisplayAbout( const char *pAboutPack )
{
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->iClientType = ClientEngine::kClientTypeAbout;
    if (ClientEngine::pInstance->pNetworkManager) ClientEngine::pInstance->pNetworkManager->SetClientType(ClientEngine::kClientTypeAbout);
    ClientEngine::pInstance->sPendingPack = pAboutPack ? pAboutPack : "";
}

bool VLMClient_RunOneFrame( void )
{
    return ClientEngine::pInstance ? ClientEngine::pInstance->RunOneFrame() : false;
}

// Without a game the request is lost: it is not kept for a game that starts later.
void VLMClient_Pause( bool bPause )
{
    if (ClientEngine::pInstance == nullptr) return;
    if (Game *g = FirstGame()) { if (bPause) g->Pause(); else g->Resume(); }
}

// Only raises the stop flags. The engine stays allocated and its functions stay usable until
// VLMClient_Shutdown.
void VLMClient_Stop( void )
{
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->bStopRequested = true;
    Kernel::GetInstance()->SetWillShutdown();
}

void VLMClient_Shutdown( void )
{
    ClientEngine *p = ClientEngine::pInstance;
    if (p == nullptr) return;
    // The shared pointer is cleared before the teardown starts. Exported functions called from a
    // host callback during Shutdown then find no engine instead of one half taken apart, and a
    // second shutdown call returns at once.
    ClientEngine::pInstance = nullptr;
    p->bStopRequested = true;
    Kernel::GetInstance()->SetWillShutdown();
    p->Shutdown();
    Memory::Delete(p);
}

bool VLMClient_Stopped( void )
{
    if (ClientEngine::pInstance == nullptr) return false;
    // Either flag is enough, whatever state the game is in.
    if (ClientEngine::pInstance->bStopRequested || ClientEngine::pInstance->bGameEnded) return true;
    Game *g = FirstGame();
    // A paused game does not count as stopped, although it may not be running. Without a game the
    // answer is false, so a client that is still loading is not reported as stopped.
    return g && !g->IsRunning() && !g->IsPaused();
}

// The text belongs to the engine. The host should copy it if it is needed after a later call, and
// in any case before the shutdown.
const char *VLMClient_GetFailure( void )
{
    return ClientEngine::pInstance ? ClientEngine::pInstance->sFailure.GetSafeBuffer() : "";
}

// Both outputs are optional. The locals start at 0, so a host that passes pointers gets defined
// numbers even when there is no engine.
bool VLMClient_GetPackDownload( uint32_t *pReceived, uint32_t *pExpected )
{
    uint32_t iReceived = 0, iExpected = 0;
    const bool b = ClientEngine::pInstance && ClientEngine::pInstance->GetPackDownload(iReceived, iExpected);
    if (pReceived) *pReceived = iReceived;
    if (pExpected) *pExpected = iExpected;
    return b;
}

bool VLMClient_IsFullScreen( void )
{
    return ClientEngine::pInstance && ClientEngine::pInstance->pOptions && ClientEngine::pInstance->pOptions->IsFullscreen();
}

// Does not look at the engine, so it answers before VLMClient_Init and after VLMClient_Shutdown
// too.
bool VLMClient_GetWakeLock( void )
{
    return SystemUtils::GetWakeLock();
}

// Updates both copies of the type; changing one alone would leave the engine and the network
// manager disagreeing.
void VLMClient_SetClientType( int32_t iType )
{
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->iClientType = iType;
    if (ClientEngine::pInstance->pNetworkManager) ClientEngine::pInstance->pNetworkManager->SetClientType(iType);
}

void VLMClient_SetGraphicContainer( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pOptions == nullptr) return;
    ClientOptions &o = *ClientEngine::pInstance->pOptions;
    // The host passes edges, the options hold a position and a size: left 100 and right 740 give a
    // width of 640. A negative position wraps, so -8 is stored as 65528, and the int16_t cast at
    // Reposition turns it back into -8.
    const uint16_t x = uint16_t(iLeft), y = uint16_t(iTop), w = uint16_t(iRight - iLeft), h = uint16_t(iBottom - iTop);
    // A new window is recorded together with its rectangle, but the render target is not touched.
    // Only a further call with the same window can move or resize it.
    if (pWindow != ClientEngine::pInstance->pGraphicContainer)
    {
        ClientEngine::pInstance->pGraphicContainer = pWindow;
        o.iWindowX = x; o.iWindowY = y; o.iWindowWidth = w; o.iWindowHeight = h;
        return;
    }
    // Has to be worked out before the next line overwrites the old rectangle; otherwise no change
    // would ever be seen.
    const bool bChanged = o.iWindowX != x || o.iWindowY != y || o.iWindowWidth != w || o.iWindowHeight != h;
    o.iWindowX = x; o.iWindowY = y; o.iWindowWidth = w; o.iWindowHeight = h;
    Kernel *k = Kernel::GetInstance();
    // In fullscreen mode the new rectangle is stored but not applied to the render target.
    if (bChanged && k->pGFXDevice && k->pGFXDevice->IsInitialized() && !o.IsFullscreen())
    {
        if (GFXRenderTarget *t = k->pGFXDevice->GetDefaultRenderTarget())
        {
            t->Reposition(int16_t(x), int16_t(y));
            t->Resize(w, h);
        }
    }
}

void VLMClient_SetInputContainer( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pOptions == nullptr) return;
    ClientEngine::pInstance->pInputContainer = pWindow;
    Kernel *k = Kernel::GetInstance();
    // The rectangle is recorded in two cases: the graphics device is ready and in fullscreen mode,
    // or the input device is ready. With neither, just the window pointer is kept.
    const bool bRecord = (k->pGFXDevice && k->pGFXDevice->IsInitialized() && ClientEngine::pInstance->pOptions->IsFullscreen())
                      || (k->pINPDevice && k->pINPDevice->IsInitialized());
    // In fullscreen mode on a ready graphics device, input is not bound to the host's window.
    // Otherwise a ready input device gets the window first, then mouse, keyboard and joypad
    // handling are enabled.
    if (!(k->pGFXDevice && k->pGFXDevice->IsInitialized() && ClientEngine::pInstance->pOptions->IsFullscreen())
        && k->pINPDevice && k->pINPDevice->IsInitialized())
    {
        INPDevice::SetWindow(pWindow);
        k->pINPDevice->EnableMouseHandling();
        k->pINPDevice->EnableKeyboardHandling();
        k->pINPDevice->EnableJoypadHandling();
    }
    if (bRecord)
    {
        // These are the four edges as given, not a position and a size as in the graphic
        // container's options.
        ClientEngine::pInstance->aInputRect[0] = iLeft;  ClientEngine::pInstance->aInputRect[1] = iTop;
        ClientEngine::pInstance->aInputRect[2] = iRight; ClientEngine::pInstance->aInputRect[3] = iBottom;
    }
}

void VLMClient_SetOption( uint32_t iKind, int32_t iValue )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pOptions == nullptr) return;
    ClientOptions &o = *ClientEngine::pInstance->pOptions;
    // The kinds are powers of two but are compared as whole values, so they cannot be combined: 3
    // does not set both x and y, it falls to the default and changes nothing.
    switch (iKind)
    {
    case 1:    o.iWindowX         = uint16_t(iValue); break;
    case 2:    o.iWindowY         = uint16_t(iValue); break;
    case 4:    o.iWindowWidth     = uint16_t(iValue); break;
    case 8:    o.iWindowHeight    = uint16_t(iValue); break;
    case 16:   o.bFullscreenAllowed = iValue != 0;    break;
    case 32:   o.bForcedFailSafe  = iValue != 0;      break;
    // The double cast keeps the low 16 bits and then restores the sign: -1 becomes 65535 and is
    // stored as -1.
    case 256:  o.iAppAALevel      = int16_t(uint16_t(iValue)); break;
    case 512:  o.iAppShadowLevel  = uint32_t(iValue); break;
    case 1024: o.iAppPostRELevel  = uint32_t(iValue); break;
    case 2048: o.iAppReflectLevel = uint32_t(iValue); break;
    default:   break;
    }
}

void VLMClient_SetGameOption( uint32_t iOption, float fValue )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pOptions == nullptr) return;
    uint32_t iValue;
    // Options are stored as 32-bit words. These three keep the bits of the float, so 1.5 is stored
    // as 0x3FC00000; the others are cut to whole numbers, so 2.9 becomes 2. The step through
    // int32_t gives -1 a defined result, 0xFFFFFFFF, since converting a negative float directly to
    // an unsigned type is undefined.
    if (iOption == Game::kOptionTexturesMipmapBias || iOption == Game::kOptionStereoscopic3DSeparation
        || iOption == Game::kOptionStereoscopic3DConvergence)
        std::memcpy(&iValue, &fValue, 4);
    else
        iValue = uint32_t(int32_t(fValue));
    ClientEngine::pInstance->pOptions->SetGameOption(iOption, iValue);
}

bool VLMClient_SetFullscreen( bool bFullscreen )
{
    return ClientEngine::pInstance ? ClientEngine::pInstance->SetFullscreen(bFullscreen) : false;
}

bool VLMClient_OnGraphicContextLost( void )
{
    return ClientEngine::pInstance ? Kernel::GetInstance()->HandleGraphicContextLoss() : false;
}

void VLMClient_SetOpenURLCallback( VLMClient_OpenURLCallback pCallback, void *pUserData )
{
    // The hook is held by the HTTP connection manager, so it can be set only once that object
    // exists. An earlier call has no effect and has to be repeated.
    if (ClientEngine::pInstance && ClientEngine::pInstance->pNetworkManager && ClientEngine::pInstance->pNetworkManager->GetHTTPConnectionManager())
        ClientEngine::pInstance->pNetworkManager->GetHTTPConnectionManager()->SetOpenURLHook(pCallback, pUserData);
}

void VLMClient_SetWakeUpConnectionCallback( VLMClient_WakeUpConnectionCallback pCallback, void *pUserData )
{
    if (ClientEngine::pInstance && ClientEngine::pInstance->pNetworkManager) ClientEngine::pInstance->pNetworkManager->SetWakeUpConnectionCallback(pCallback, pUserData);
}

// ---------------------------------------------------------------------------------------------
// Events, HUD actions and host functions

bool VLMClient_CallHUDAction( const char *pTag, uint16_t iArgumentCount, const char *const *pArguments )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pClientEnvironment == nullptr) return false;
    return ClientEngine::pInstance->pClientEnvironment->CallHUDAction(pTag, iArgumentCount, pArguments);
}

bool VLMClient_InstallCurrentUserEventHook( const char *pModel, const char *pHandler, VLMClient_EventHook pHook, void *pUserData )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pClientEnvironment == nullptr) return false;
    return ClientEngine::pInstance->pClientEnvironment->InstallCurrentUserEventHook(pModel, pHandler, pHook, pUserData);
}

void VLMClient_UninstallCurrentUserEventHook( const char *pModel, const char *pHandler )
{
    if (ClientEngine::pInstance && ClientEngine::pInstance->pClientEnvironment) ClientEngine::pInstance->pClientEnvironment->UninstallCurrentUserEventHook(pModel, pHandler);
}

// Queues the event for the game's default player instead of handling it on the spot. False is
// returned when the engine, the client environment or its game is absent.
bool VLMClient_SendEventToCurrentUser( const char *pModel, const char *pHandler, uint32_t iArgumentCount, const VLMClient_AIVariable *pArguments )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pClientEnvironment == nullptr) return false;
    Game *g = ClientEngine::pInstance->pClientEnvironment->GetGame();
    if (g == nullptr) return false;
    return ClientEngine::pInstance->pClientEnvironment->QueueHostEvent(g->GetDefaultPlayerID(), pModel, pHandler, iArgumentCount, pArguments);
}

bool VLMClient_FlushEvents( void )
{
    if (ClientEngine::pInstance == nullptr || ClientEngine::pInstance->pClientEnvironment == nullptr) return false;
    Kernel *k = InitializedKernel();
    Game *g = FirstGame();
    if (k == nullptr || g == nullptr) return false;
    // The game is current for the flush: the Kernel holds one reference meanwhile.
    Game *pPrevious = k->pCurrentGame;
    // When the game is already current the kernel holds its reference and none is added. Otherwise
    // the new reference is taken before the old game is released, so the kernel's pointer is
    // replaced by a game that is already held.
    if (pPrevious != g)
    {
        g->AddRef();
        if (pPrevious) pPrevious->Release();
        k->pCurrentGame = g;
    }
    ClientEngine::pInstance->pClientEnvironment->FlushHostEvents();
    ClientEngine::pInstance->pClientEnvironment->FlushHostEvents();
    if (g->GetMessageManager()) g->GetMessageManager()->FlushAIMessages();
    // The pointer is read again instead of using g, because handlers run by the flush may have
    // changed the current game. The kernel's reference is given up and the pointer cleared, so no
    // game is current afterwards, not even one that was before the call.
    if (k->pCurrentGame) k->pCurrentGame->Release();
    k->pCurrentGame = nullptr;
    return true;
}

// Needs an initialised kernel, so registration belongs after a successful VLMClient_Init. A null
// or empty name and a null function are refused.
bool VLMClient_RegisterFunction( const char *pName, VLMClient_AIFunction *pFunction )
{
    if (ClientEngine::pInstance == nullptr || IsEmptyText(pName) || pFunction == nullptr) return false;
    Kernel *k = InitializedKernel();
    return k && k->RegisterClientFunction(String(pName), pFunction);
}

void VLMClient_UnregisterFunction( const char *pName )
{
    if (ClientEngine::pInstance == nullptr || IsEmptyText(pName)) return;
    if (Kernel *k = InitializedKernel()) k->UnregisterClientFunction(String(pName));
}

// ---------------------------------------------------------------------------------------------
// Overlay movies and the virtual keyboard

void VLMClient_SetPlayOverlayMovieCallback( VLMClient_PlayOverlayMovieCallback pCallback, void *pUserData )
{
    // Callback and user data are stored as a pair without a check, so a new call replaces both.
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->pPlayOverlayMovie = pCallback;
    ClientEngine::pInstance->pPlayOverlayMovieUserData = pUserData;
}

void VLMClient_SetStopOverlayMovieCallback( VLMClient_StopOverlayMovieCallback pCallback, void *pUserData )
{
    if (ClientEngine::pInstance == nullptr) return;
    ClientEngine::pInstance->pStopOverlayMovie = pCallback;
    ClientEngine::pInstance->pStopOverlayMovieUserData = pUserData;
}

void VLMClient_OnOverlayMovieStopped( void )
{
    if (ClientEngine::pInstance == nullptr) return;
    if (Game *g = FirstGame()) g->StopOverlayMovie();
}

bool VLMClient_IsVirtualKeyboardNeeded( void )
{
    bool bNeeded = false;
    // Returning false from the lambda ends the search at the first local player who needs the
    // keyboard.
    ForEachLocalPlayer([&]( GamePlayer &p )
    {
        if (p.GetHUDTree() && p.GetHUDTree()->IsVirtualKeyboardNeeded()) { bNeeded = true; return false; }
        return true;
    });
    return bNeeded;
}

void VLMClient_OnVirtualKeyboardTextChanged( const char *pText )
{
    // The text goes to the focused edit field of every local player, not just the first. A null
    // text clears the fields.
    ForEachLocalPlayer([&]( GamePlayer &p )
    {
        if (HUDElement *e = FocusedEdit(p)) e->EditSetText(String(pText ? pText : ""));
        return true;
    });
}

const char *VLMClient_GetVirtualKeyboardText( void )
{
    const char *pText = "";
    // Only the first local player with a focused edit field counts here, unlike in the function
    // that sets the text. Without one, the result is an empty text and not null.
    ForEachLocalPlayer([&]( GamePlayer &p )
    {
        if (HUDElement *e = FocusedEdit(p)) { pText = e->EditGetText().GetSafeBuffer(); return false; }
        return true;
    });
    return pText;
}

void VLMClient_OnVirtualKeyboardValidate( void )
{
    ForEachLocalPlayer([&]( GamePlayer &p )
    {
        // A focused edit field implies that the HUD tree exists, so the tree is used without
        // another test. Players whose focus is on something other than an edit field keep it.
        if (FocusedEdit(p)) p.GetHUDTree()->ClearFocus();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Log and display binding

void VLMClient_SetLogCallbacks( VLMClient_LogCallback pMessage, VLMClient_LogCallback pWarning, VLMClient_LogCallback pError )
{
    // The log does not depend on the engine, so the host can install these before VLMClient_Init
    // and receive messages from the startup.
    Log::SetMessageCallback(pMessage);
    Log::SetWarningCallback(pWarning);
    Log::SetErrorCallback(pError);
}

void VLMClient_SetDisplayBindCallback( VLMClient_DisplayBindCallback pCallback, void *pUserData )
{
    if (ClientEngine::pInstance == nullptr) return;
    // The kernel stores the callback, so besides the engine its initialisation must be complete; a
    // call made too early is ignored.
    if (Kernel *k = InitializedKernel()) k->SetDisplayBindCallback(pCallback, pUserData);
}
