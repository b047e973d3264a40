/*
 * Decodes a TGA image on its own thread, from the source block into the output block; the
 * destructor polls until the thread ends before freeing either.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils_TGADecompressor.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

ImageUtils::TGADecompressor::TGADecompressor( )
{
    SetName("TGADecompressorThread");
    SetPriority(0.0f);
    SetProcessor(4);
}

ImageUtils::TGADecompressor::~TGADecompressor( )
{
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Memory::FreeSizedBlock(pSource);
    Memory::FreeSizedBlock(pOutput);
}

uint32_t ImageUtils::TGADecompressor::Run( )
{
    // The fields are read without a lock, so they must be set before the thread starts.
    DecompressTGA(pSource, iSourceSize, iWidth, iHeight, pOutput);
    return 0;
}

}} // namespace Corvane::EngineCore
