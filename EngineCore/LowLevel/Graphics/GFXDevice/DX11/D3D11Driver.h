#pragma once
// The Direct3D 11 back-end's process-wide parts that other code reaches.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

// The program back-end of driver 5: shaders through the compiler on the window render target's device
const GFXDevice::ProgramBackEnd *GetDirect3D11ProgramBackEnd( );

}} // namespace Corvane::EngineCore
