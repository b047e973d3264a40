#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"

namespace Corvane { namespace EngineCore {

// The probes of the automatic back-end choice. Direct3D 9 does not exist on this platform: without
// a known hardware OpenGL vendor the choice falls back to OpenGL.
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
    Log::Warning(2, "DirectX 9 may not be installed (d3d9.dll not found)");
    return false;
}

}} // namespace Corvane::EngineCore
