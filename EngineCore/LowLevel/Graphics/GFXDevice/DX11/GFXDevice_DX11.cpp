// Direct3D 11 bring-up: the window render target (swap chain, device, views), the back-end halves of
// the device's initialisation and shutdown.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DWindow.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/WindowSystem.h"

namespace Corvane { namespace EngineCore {

namespace {
// Builds the window render target in one pass: window, device with swap chain, colour and depth
// views, then a first clear and present. Each object that lasts is stored in the target's device
// context as soon as it is made, so that releasing the target after a later failure finds it
// there. Init_DX11 reads the device back from the default render target's context to query the
// capabilities, so that target has to exist first. Init and shutdown then hand over to
// FinishInit_D3D and Shutdown_D3D.
constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";

// Null for a level outside the list; the creation loop then skips its log line but still keeps the
// device.
const char *LevelName( D3D_FEATURE_LEVEL e )
{
    switch (e)
    {
    case D3D_FEATURE_LEVEL_11_0:    return "11.0";
    case D3D_FEATURE_LEVEL_10_1:    return "10.1";
    case D3D_FEATURE_LEVEL_10_0:    return "10.0";
    case D3D_FEATURE_LEVEL_9_3:     return "9.3";
    case D3D_FEATURE_LEVEL_9_2:     return "9.2";
    case D3D_FEATURE_LEVEL_9_1:     return "9.1";
    default:                        return nullptr;
    }
}
}

// Returns the target with its context current, or null once a failure has been undone. The two
// unnamed parameters have no effect here.
GFXRenderTarget *GFXDevice::CreateWindowRenderTarget_DX11( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                           bool bFullScreen, bool bVisible, uint8_t, void *pParentWindow, bool )
{
    GFXRenderTarget *pTarget = NewWindowRenderTarget(x, y, iWidth, iHeight, bFullScreen, bVisible, pParentWindow, kDriverDirect3D11);
    if (pTarget == nullptr) return nullptr;
    GFXDeviceContext *pContext = pTarget->GetDeviceContext();
    // Programs become Direct3D 11 shaders, unless a back-end was put in place beforehand.
    if (GetProgramBackEnd() == nullptr) SetProgramBackEnd(kDriverDirect3D11, GetDirect3D11ProgramBackEnd());

    // Every failure releases the target (its teardown undoes what exists) and a class registered here
    bool bClassRegistered = false;
    // The flag is captured by reference because CreateD3DWindow sets it only after this lambda is
    // built. The target goes first: Windows refuses to unregister a class while a window of it
    // still exists.
    auto Fail = [pTarget, &bClassRegistered]( const char *pText ) -> GFXRenderTarget *
    {
        Log::Warning(kLogRendering, pText);
        pTarget->Release();
        if (bClassRegistered) Win32::UnregisterClassA(kD3DWindowClass, nullptr);
        return nullptr;
    };
    // A null result means success; otherwise the result is the text to log.
    if (const char *pFailure = CreateD3DWindow(*pTarget, iWidth, iHeight, bFullScreen, pParentWindow, bClassRegistered)) return Fail(pFailure);

    // This has to come before the creation loop, which calls through the entry point table. A
    // missing shader compiler, by contrast, only logs a warning and the bring-up goes on.
    if (!LoadDirect3D11()) return Fail("Could not initialize driver core");
    if (!LoadD3DCompiler11()) Log::Warning(kLogRendering, "Could not initialize driver extensions");

    // The swap chain is windowed even for full screen (the window itself covers the display)
    DXGI_SWAP_CHAIN_DESC o { };
    o.BufferDesc    = { iWidth, iHeight, { 60, 1 }, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED, DXGI_MODE_SCALING_UNSPECIFIED };
    // One sample per pixel; the depth buffer below uses the same count and size, as Direct3D
    // requires of views bound together.
    o.SampleDesc    = { 1, 0 };
    o.BufferUsage   = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    o.BufferCount   = 2;
    o.OutputWindow  = pTarget->pWindow;
    o.Windowed      = 1;
    o.SwapEffect    = DXGI_SWAP_EFFECT_DISCARD;
    o.Flags         = 0;

    // Highest level first, since the runtime takes the first one it can provide. Hardware that
    // stops at 9.3 matches none of them, so that attempt fails and the loop moves on to the next
    // driver type.
    static constexpr D3D_FEATURE_LEVEL kLevels[3] = { D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0 };
    struct Driver11 { D3D_DRIVER_TYPE e; const char *pName; };
    static constexpr Driver11 kDrivers[3] = { { D3D_DRIVER_TYPE_HARDWARE, "D3D_DRIVER_TYPE_HARDWARE" },
                                              { D3D_DRIVER_TYPE_WARP, "D3D_DRIVER_TYPE_WARP" },
                                              { D3D_DRIVER_TYPE_REFERENCE, "D3D_DRIVER_TYPE_REFERENCE" } };
    bool bCreated = false;
    for (const Driver11 &k : kDrivers)
    {
        // Written before the attempt, so after a complete failure it holds the last type tried.
        pContext->iD3D11DriverType = k.e;
        D3D_FEATURE_LEVEL eLevel = D3D_FEATURE_LEVEL_9_1;
        IDXGISwapChain *pSwapChain = nullptr;
        ID3D11Device *pDevice = nullptr;
        ID3D11DeviceContext *pImmediate = nullptr;
        if (SUCCEEDED(D3D11EntryPoints::oTable.D3D11CreateDeviceAndSwapChain(nullptr, k.e, nullptr, 0, kLevels, 3, D3D11_SDK_VERSION, &o,
                                                                             &pSwapChain, &pDevice, &eLevel, &pImmediate)))
        {
            if (const char *pLevel = LevelName(eLevel))
                Log::MessageF(kLogRendering, "Using DX11 driver %s with feature level %s", k.pName, pLevel);
            // From here on the context owns the three references, and Fail no longer needs to know
            // about them.
            pContext->pD3D11SwapChain = pSwapChain;
            pContext->pD3D11Device = pDevice;
            pContext->pD3D11Context = pImmediate;
            pContext->iD3D11FeatureLevel = eLevel;
            bCreated = true;
            break;
        }
    }
    if (!bCreated) return Fail("Could not initialize D3D");

    // The back buffer's view (the view keeps the buffer)
    void *pBuffer = nullptr;
    // Buffer 0 is the one a discard-model swap chain lets the program draw into, so this one view
    // serves for every frame.
    if (FAILED(pContext->pD3D11SwapChain->GetBuffer(0, IID_ID3D11Texture2D, &pBuffer)) || pBuffer == nullptr)
        return Fail("Could not get D3D back buffer");
    ID3D11Texture2D *pBackBuffer = static_cast<ID3D11Texture2D *>(pBuffer);
    const HRESULT hView = pContext->pD3D11Device->CreateRenderTargetView(pBackBuffer, nullptr, &pContext->pD3D11WindowRTV);
    pBackBuffer->Release();
    if (FAILED(hView) || pContext->pD3D11WindowRTV == nullptr)
    {
        // Cleared so that the teardown run by Fail does not find a view that was never made.
        pContext->pD3D11WindowRTV = nullptr;
        return Fail("Could not create D3D render target view");
    }

    // The depth buffer and its view
    const D3D11_TEXTURE2D_DESC z { iWidth, iHeight, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, { 1, 0 }, D3D11_USAGE_DEFAULT,
                                   D3D11_BIND_DEPTH_STENCIL, 0, 0 };
    ID3D11Texture2D *pDepth = nullptr;
    if (FAILED(pContext->pD3D11Device->CreateTexture2D(&z, nullptr, &pDepth)) || pDepth == nullptr)
        return Fail("Could not create D3D depth stencil surface");
    const D3D11_DEPTH_STENCIL_VIEW_DESC v { DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_DSV_DIMENSION_TEXTURE2D, 0, { 0 } };
    const HRESULT hDepth = pContext->pD3D11Device->CreateDepthStencilView(pDepth, &v, &pContext->pD3D11WindowDSV);
    // The view holds its own reference to the texture, so the local one is dropped before the
    // result is tested, and both outcomes are covered.
    pDepth->Release();
    if (FAILED(hDepth) || pContext->pD3D11WindowDSV == nullptr)
    {
        pContext->pD3D11WindowDSV = nullptr;
        return Fail("Could not create D3D depth stencil view");
    }

    // Output, viewport, a first clear and present
    ID3D11DeviceContext *c = pContext->pD3D11Context;
    c->OMSetRenderTargets(1, &pContext->pD3D11WindowRTV, pContext->pD3D11WindowDSV);
    // The tracked pair has to follow what is bound: EnableRenderToTexture saves these two fields
    // as the views to go back to.
    pContext->pD3D11CurrentRTV = pContext->pD3D11WindowRTV;
    pContext->pD3D11CurrentDSV = pContext->pD3D11WindowDSV;
    // The viewport covers the whole target, with depth running from 0 to 1.
    const D3D11_VIEWPORT oViewport { 0.0f, 0.0f, float(iWidth), float(iHeight), 0.0f, 1.0f };
    c->RSSetViewports(1, &oViewport);
    const float aBlack[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    c->ClearRenderTargetView(pContext->pD3D11WindowRTV, aBlack);
    // Sync interval 0 presents at once instead of waiting for a vertical blank.
    pContext->pD3D11SwapChain->Present(0, 0);

    // The window is shown only after the last step that can fail, so a failed bring-up does not
    // get as far as this call.
    if (!GFXDeviceContext::SetCurrent(pContext)) return Fail("Could not set D3D context");
    ShowD3DWindow(*pTarget, bVisible);
    return pTarget;
}

bool GFXDevice::Init_DX11( uint16_t, uint16_t, uint16_t, uint16_t, bool, bool, uint8_t, bool, void *, bool, bool )
{
    Log::Message(kLogRendering, kSeparator);
    Log::Message(kLogRendering, "Using Direct3D device driver");
    Log::Message(kLogRendering, kSeparator);

    // Fills the table through which the device reaches this back-end's resource operations.
    InstallD3D11ResourceVariants(oVariantsDX11);
    GFXDeviceContext *pContext = pDefaultRenderTarget ? pDefaultRenderTarget->GetDeviceContext() : nullptr;
    // Without a default render target the query is skipped and false is passed on; FinishInit_D3D
    // decides the result.
    const bool bCaps = pContext != nullptr && QueryCapsDX11(oCaps, pContext->pD3D11Device);
    return FinishInit_D3D(bCaps);
}

// What its twins do: no context current, both render targets released (the window target's
// teardown releases the state objects, the views, the swap chain and the device), the window class
// free again, the device marked not initialised
bool GFXDevice::Shutdown_DX11( )
{
    return Shutdown_D3D();
}

}} // namespace Corvane::EngineCore
