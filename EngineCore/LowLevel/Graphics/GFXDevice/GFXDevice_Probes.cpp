#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"

namespace Corvane { namespace EngineCore {

// The probes of the automatic back-end choice. Direct3D 9 is only usable when its run-time is
// registered (RuntimeLibraries): nothing is on this platform, so without a known hardware OpenGL
// vendor the choice falls back to OpenGL.
bool (*GFXDevice::pfnDetectHardwareOpenGL)( bool ) = &DetectHardwareOpenGL_GL;
bool (*GFXDevice::pfnIsDirect3D9Usable)( )         = &GFXDevice::IsDirect3D9Usable_None;
void (*GFXDevice::pfnCapsHook)( Caps & )           = nullptr;

bool GFXDevice::DetectHardwareOpenGL( bool bRequireKnownVendor )
{
    return pfnDetectHardwareOpenGL(bRequireKnownVendor);
}

bool GFXDevice::IsDirect3D9Usable( )
{
    return pfnIsDirect3D9Usable();
}

bool GFXDevice::IsDirect3D9Usable_None( )
{
    return IsDirect3D9Usable_DX9();
}

}} // namespace Corvane::EngineCore
