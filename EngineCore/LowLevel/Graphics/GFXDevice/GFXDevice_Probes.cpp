#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

// The probes of the automatic back-end choice. No hardware OpenGL driver is probed yet, and
// Direct3D 9 does not exist on this platform: the choice then falls back to OpenGL.

bool GFXDevice::DetectHardwareOpenGL( bool )
{
    return false;
}

bool GFXDevice::IsDirect3D9Usable( )
{
    Log::Warning(2, "DirectX 9 may not be installed (d3d9.dll not found)");
    return false;
}

}} // namespace Corvane::EngineCore
