/*
 * Supplies the window a Direct3D render target draws into, either the caller's own or a new one
 * with its own class. CreateD3DWindow stores it in the target, and ShowD3DWindow needs it there.
 * Failures come back as fixed texts that need no freeing.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DWindow.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"

namespace Corvane { namespace EngineCore {

const char *CreateD3DWindow( GFXRenderTarget &t, uint16_t iWidth, uint16_t iHeight, bool bFullScreen, void *pParentWindow,
                             bool &bClassRegistered )
{
    bClassRegistered = false;
    if (pParentWindow != nullptr)
    {
        t.pWindow = pParentWindow;
        return nullptr;
    }
    Win32::WNDCLASSA oClass;
    oClass.style         = Win32::CS_OWNDC | Win32::CS_HREDRAW | Win32::CS_VREDRAW;
    oClass.lpfnWndProc   = &Win32::DefWindowProcA;
    oClass.lpszClassName = kD3DWindowClass;
    if (Win32::RegisterClassA(&oClass) == 0) return "Could not register window class";
    bClassRegistered = true;
    // Made without the visible style, so ShowD3DWindow has to show it. A later failure leaves
    // bClassRegistered true and the window in t.pWindow, so the caller can tell what to undo.
    t.pWindow = Win32::CreateWindowExA(Win32::WS_EX_APPWINDOW, kD3DWindowClass, "", Win32::WS_CLIPSIBLINGS | Win32::WS_CLIPCHILDREN,
                                       0, 0, iWidth, iHeight, nullptr, nullptr, nullptr, nullptr);
    if (t.pWindow == nullptr) return "Could not create window";
    // Full screen at the window's size
    if (bFullScreen && !static_cast<Window *>(t.pWindow)->SetFullScreen(true)) return "Could not change display settings";
    return nullptr;
}

void ShowD3DWindow( GFXRenderTarget &t, bool bVisible )
{
    Window *pWindow = static_cast<Window *>(t.pWindow);
    if (bVisible) { pWindow->Show(); pWindow->Raise(); }
    else          pWindow->Hide();
}

}} // namespace Corvane::EngineCore
