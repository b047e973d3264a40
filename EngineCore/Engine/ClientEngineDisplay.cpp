/*
 * Carries the display, sound, download and cursor choices held in the client options over to the
 * Kernel's devices and the client's managers. Device creation reads size and quality levels from
 * the options and passes them to the start routine, which initialises the Kernel's graphics device
 * once and then hooks up render target, shadows and rotation. Later changes go through the options
 * first; the device is switched from what the options then report. Most methods return quietly
 * when the options, the Kernel or a device they need is absent, so they may be called before
 * start-up is complete.
 */
#include "EngineCore/Engine/ClientEngine.h"

#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientOptions.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/Network/NetworkManager.h"
#include "Platform/Cursor.h"

#include <cstdlib>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

bool IsDeviceReady( const Kernel *k ) { return k && k->pGFXDevice && k->pGFXDevice->IsInitialized(); }

} // namespace

// Only the exact text "1" counts: an unset variable, "0" or "true" all give false.
bool ClientEngine::IsNullDeviceRequested( )
{
    const char *p = std::getenv("VLM_GFX_NULL");
    return p != nullptr && std::strcmp(p, "1") == 0;
}

// Full screen starts at position 0, 0 with the full-screen size; a window takes both position and
// size from the options.
GFXDevice *ClientEngine::CreateGraphicsDevice( void *pWindow )
{
    if (pOptions == nullptr || pKernel == nullptr) return nullptr;
    uint16_t x = 0, y = 0, w, h;
    if (pOptions->IsFullscreen())
    {
        if (pKernel->pINPDevice) pKernel->pINPDevice->SetFocus(true);
        w = pOptions->GetFullscreenWidth();
        h = pOptions->GetFullscreenHeight();
    }
    else
    {
        x = pOptions->iWindowX;
        y = pOptions->iWindowY;
        w = pOptions->iWindowWidth;
        h = pOptions->iWindowHeight;
    }
    const int32_t iPostRE = pOptions->GetEffectivePostRELevel();
    const int32_t iShadow = pOptions->GetEffectiveShadowLevel();
    const int32_t iAA     = pOptions->GetEffectiveAALevel();
    return StartGraphicsDevice(iAA, x, y, w, h, iShadow, iPostRE, pWindow);
}

// Returns the Kernel's own device, not a new one, or null when something needed is absent or Init
// fails.
GFXDevice *ClientEngine::StartGraphicsDevice( int32_t iAALevel, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                              int32_t iShadowLevel, int32_t iPostRELevel, void *pWindow )
{
    if (pKernel == nullptr || pKernel->pGFXDevice == nullptr || pOptions == nullptr) return nullptr;
    GFXDevice *pDevice = pKernel->pGFXDevice;
    // A running device is only reset. The size, levels and window passed in are ignored on this
    // path.
    if (pDevice->IsInitialized())
    {
        pDevice->Reset();
        return pDevice;
    }
    *pDevice->GetClearColor() = pOptions->oClearColor;
    // Level 2 gives 2 taps and level 3 gives 4; every other level gives 0.
    const uint8_t iTaps = iAALevel == 2 ? 2 : iAALevel == 3 ? 4 : 0;
    const int32_t iLevel = pOptions->GetEffectiveRenderLevel();
    if (!pDevice->Init(x, y, iWidth, iHeight, false, true, iTaps, iPostRELevel == 0, pWindow, iLevel == 1, iLevel == 0,
                       IsNullDeviceRequested()))
        return nullptr;

    // A device that cannot render to textures runs in fail-safe mode with a smaller full screen
    const bool bWasFailSafe = pOptions->bFailSafeInEffect;
    pOptions->bFailSafeInEffect = !pDevice->GetCaps()->bFramebufferObjects && !bWasFailSafe && iLevel != 0;
    if (pOptions->bFailSafeInEffect && pOptions->GetFullscreenWidth() > 640 && pOptions->aDisplayModes.GetCount() > 1)
    {
        // Init has already run, so this start keeps the size it was given; the new numbers are
        // there for later readers of the options. Entry 1 exists because the count was checked to
        // be above 1.
        pOptions->iFullscreenWidth  = pOptions->aDisplayModes[1].iWidth;
        pOptions->iFullscreenHeight = pOptions->aDisplayModes[1].iHeight;
    }

    GFXRenderTarget *pTarget = pDevice->GetDefaultRenderTarget();
    // The Kernel holds one reference on its main target. When the target is unchanged the count
    // must stay as it is, so the swap is skipped.
    if (pTarget != pKernel->pMainRenderTarget)
    {
        if (pKernel->pMainRenderTarget) pKernel->pMainRenderTarget->Release();
        pKernel->pMainRenderTarget = pTarget;
        if (pTarget) pTarget->AddRef();
    }
    // Level 0 is the one that turns shadows on; any other level turns them off.
    if (Renderer *pRenderer = pKernel->GetMainRenderer())
        if (pRenderer->GetShadowManager()) pRenderer->GetShadowManager()->Enable(iShadowLevel == 0);
    static const int16_t aRotations[] = { 0, -90, 180, 90 };
    if (pOptions->iScreenOrientation <= 3) pDevice->SetViewportRotation(aRotations[pOptions->iScreenOrientation]);
    return pDevice;
}

// The orientation is an index into the table: 1 gives -90, 2 gives 180, 3 gives 90. Graphics and
// input get the same angle so that pointer positions match the turned picture. Input is rotated
// even while the graphics device isn't ready.
void ClientEngine::SetRotationFromOrientation( )
{
    static const int16_t aRotations[] = { 0, -90, 180, 90 };
    if (pOptions == nullptr || pOptions->iScreenOrientation > 3) return;
    const int16_t iRotation = aRotations[pOptions->iScreenOrientation];
    if (IsDeviceReady(pKernel)) pKernel->pGFXDevice->SetViewportRotation(iRotation);
    if (pKernel && pKernel->pINPDevice) pKernel->pINPDevice->SetViewportRotation(iRotation);
}

void ClientEngine::EnableShadows( )
{
    if (pKernel == nullptr || pOptions == nullptr) return;
    if (Renderer *pRenderer = pKernel->GetMainRenderer())
        if (pRenderer->GetShadowManager()) pRenderer->GetShadowManager()->Enable(pOptions->GetEffectiveShadowLevel() == 0);
}

// Checks neither the Kernel, its graphics device nor the options, so callers must do so first. For
// a window, the result is false when there is no default target, otherwise that of the resize.
bool ClientEngine::SwitchDisplay( bool bFullscreen )
{
    GFXDevice *pDevice = pKernel->pGFXDevice;
    if (bFullscreen)
    {
        const bool bOk = pDevice->SwitchToFullScreen(pOptions->GetFullscreenWidth(), pOptions->GetFullscreenHeight());
        if (pKernel->pINPDevice) pKernel->pINPDevice->SetFocus(true);
        return bOk;
    }
    pDevice->SwitchToWindowed();
    GFXRenderTarget *pTarget = pDevice->GetDefaultRenderTarget();
    if (pTarget == nullptr) return false;
    pTarget->Reposition(int16_t(pOptions->iWindowX), int16_t(pOptions->iWindowY));
    return pTarget->Resize(pOptions->iWindowWidth, pOptions->iWindowHeight);
}

void ClientEngine::ApplyDisplaySettings( )
{
    if (!IsDeviceReady(pKernel) || pOptions == nullptr) return;
    // While a pack downloads the switch is made even if the device already matches, which also
    // reapplies the window's position and size. Otherwise it happens only on a mismatch.
    if (iState == kStateDownloading || pOptions->IsFullscreen() != pKernel->pGFXDevice->GetFullScreenState())
    {
        SwitchDisplay(pOptions->IsFullscreen());
        SetRotationFromOrientation();
    }
    EnableShadows();
}

// True only when the display was really switched. Without a ready device the wish is still stored,
// yet the result is false.
bool ClientEngine::SetFullscreen( bool bFullscreen )
{
    if (pOptions == nullptr) return false;
    if (!IsDeviceReady(pKernel))
    {
        pOptions->SetFullscreen(bFullscreen);
        return false;
    }
    const bool bBefore = pOptions->IsFullscreen();
    pOptions->SetFullscreen(bFullscreen);
    // The options are read back because they may not have taken the request; with no change there
    // is nothing to switch.
    if (pOptions->IsFullscreen() == bBefore) return false;
    return SwitchDisplay(pOptions->IsFullscreen());
}

void ClientEngine::ToggleFullscreen( )
{
    if (!IsDeviceReady(pKernel) || pOptions == nullptr) return;
    // Starts from the device's real state, not the stored one, so the toggle reverses what is on
    // screen even if the two differ.
    const bool bCurrent = pKernel->pGFXDevice->GetFullScreenState();
    pOptions->SetFullscreen(!bCurrent);
    if (pOptions->IsFullscreen() == bCurrent) return;
    SwitchDisplay(pOptions->IsFullscreen());
}

void ClientEngine::SetScreenOrientation( uint32_t iOrientation )
{
    if (pOptions == nullptr) return;
    const bool bChanged = pOptions->iScreenOrientation != iOrientation;
    // Values above 3 are stored too, but leave the current rotation alone.
    pOptions->iScreenOrientation = iOrientation;
    if (IsDeviceReady(pKernel) && bChanged && iOrientation <= 3) SetRotationFromOrientation();
}

void ClientEngine::ApplyVolumes( )
{
    if (pKernel == nullptr || pKernel->pSNDDevice == nullptr || pOptions == nullptr) return;
    SNDDevice *pSound = pKernel->pSNDDevice;
    // Master volume is silenced only when neither level is above 0. With sound 50 and music 0,
    // master is 1.0, sounds 0.5 and music 0.0; a negative level beside a positive one is raised to
    // 0.
    if (pOptions->iSoundLevel > 0 || pOptions->iMusicLevel > 0)
    {
        const float fSounds = float(pOptions->iSoundLevel) / 100.0f, fMusics = float(pOptions->iMusicLevel) / 100.0f;
        pSound->SetMasterVolume(1.0f);
        pSound->SetSoundsVolume(fSounds > 0.0f ? fSounds : 0.0f);
        pSound->SetMusicsVolume(fMusics > 0.0f ? fMusics : 0.0f);
    }
    else pSound->SetMasterVolume(0.0f);
}

void ClientEngine::ApplyCacheOptions( )
{
    if (pOptions == nullptr) return;
    if (pCacheManager)
    {
        pCacheManager->SetEmptyOnChange(pOptions->bEmptyCacheOnQuit);
        pCacheManager->SetCheckHeaders(pOptions->iNetworkStreams != 0);
    }
    if (pNetworkManager)
    {
        // The sign is dropped for the request limit: -4 and 4 both allow 4 requests, and both turn
        // header checks on above. Only 0 turns them off.
        const int32_t n = pOptions->iNetworkStreams;
        pNetworkManager->SetMaxRequests(n < 0 ? -n : n);
    }
}

void ClientEngine::ApplyStoredGameOptions( )
{
    if (pGame == nullptr || pOptions == nullptr) return;
    const auto &oStored = pOptions->oStoredGameOptions;
    for (uint32_t i = 0; i < oStored.GetCount(); ++i) pGame->SetOption(*oStored.GetKeyAt(i), *oStored.GetAt(i), true);
}

void ClientEngine::LoadCursors( )
{
    // The order must follow CursorIndex, since the same index picks the shape and the slot.
    static const Cursor::Shape aShapes[kCursorCount] = { Cursor::kShapeArrow, Cursor::kShapeHand, Cursor::kShapeIBeam,
                                                         Cursor::kShapeCross, Cursor::kShapeWait };
    // Only empty slots are filled, so a repeated call doesn't leak cursors and retries those that
    // came back null.
    for (uint32_t i = 0; i < kCursorCount; ++i)
        if (aCursors[i] == nullptr) aCursors[i] = Cursor::CreateSystem(aShapes[i]);
}

void ClientEngine::FreeCursors( )
{
    // Taken by reference so that the null reaches the array: a second call then destroys nothing
    // twice, and LoadCursors can fill the slots again.
    for (Cursor *&p : aCursors)
    {
        if (p) p->Destroy();
        p = nullptr;
    }
}

}} // namespace Corvane::ClientCore
