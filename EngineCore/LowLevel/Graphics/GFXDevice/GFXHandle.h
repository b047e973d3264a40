#pragma once
// A hardware object of a graphics back-end: an OpenGL object name, or a Direct3D interface pointer
// stored in the same field. Wide enough for a pointer; 0 means none.

#include <cstdint>

namespace Corvane { namespace EngineCore {

using GFXHandle = std::uintptr_t;

}} // namespace Corvane::EngineCore
