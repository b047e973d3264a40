#pragma once
// The Direct3D 9 back-end's process-wide parts that other code reaches.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

// The program back-end of driver 4: shaders through D3DX 9 on the window render target's device
const GFXDevice::ProgramBackEnd *GetDirect3D9ProgramBackEnd( );

}} // namespace Corvane::EngineCore
