#pragma once
// The window step shared by the Direct3D 9 and 11 window render targets.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXRenderTarget;

constexpr char kD3DWindowClass[] = "Corvane::GFXDevice";

// A parent window becomes the target's window as it is (no class, no display change); otherwise the
// class is registered (bClassRegistered then true) and a window of the requested size made at
// (0, 0), full screen at its size when asked. Null on success, else the failure text.
const char *CreateD3DWindow     ( GFXRenderTarget &t, uint16_t iWidth, uint16_t iHeight, bool bFullScreen, void *pParentWindow,
                                  bool &bClassRegistered );
// Shown, raised and focused when visible, else hidden
void        ShowD3DWindow       ( GFXRenderTarget &t, bool bVisible );

}} // namespace Corvane::EngineCore
