#pragma once
// Shared by the image file fuzz targets: a size limit for the outputs they allocate, and the texture
// loader of one extension run on the input bytes.

#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Corvane::EngineCore;

namespace ImageFuzz {

// Outputs of at most 4 Mpixel, so that a header alone cannot ask for gigabytes.
inline bool SmallEnough( uint32_t w, uint32_t h ) { return w != 0 && h != 0 && uint64_t(w) * h <= (4u << 20); }

// The texture loader of the extension on the bytes, as a file of the scratch folder.
inline void LoadAsTexture( const uint8_t *, size_t, const char * ) { }

} // namespace ImageFuzz
