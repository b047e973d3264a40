#pragma once
// The names of the engine's program constants and textures. A name's position in its table is its
// constant (or sampler) register on Direct3D: the program translator declares each parameter at
// that register and the device context's name look-ups search these tables.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct GFXProgramNames
{
    static constexpr uint32_t kVertexConstantCount     = 73;   // c0 to c72
    static constexpr uint32_t kFragmentConstantCount   = 141;  // c0 to c140 (light 23 has only its colour and position)
    static constexpr uint32_t kFragmentTextureCount    = 8;    // s0 to s7

    static const char *const aVertexConstants[kVertexConstantCount];
    static const char *const aFragmentConstants[kFragmentConstantCount];
    static const char *const aFragmentTextures[kFragmentTextureCount];

    static GFXDeviceContext::NameTable VertexConstants  ( )    { return { aVertexConstants, kVertexConstantCount }; }
    static GFXDeviceContext::NameTable FragmentConstants( )    { return { aFragmentConstants, kFragmentConstantCount }; }
    static GFXDeviceContext::NameTable FragmentTextures ( )    { return { aFragmentTextures, kFragmentTextureCount }; }
};

}} // namespace Corvane::EngineCore
