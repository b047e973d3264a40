/*
 * Sets up a thread's name, priority and processor, and on destruction polls until that thread has
 * stopped, so that neither block is freed under a running thread.
 */
#include "EngineCore/LowLevel/Graphics/ImageUtils_DXTCompressor.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

ImageUtils::DXTCompressor::DXTCompressor( )
{
    SetName("DXTCompressorThread");
    SetPriority(0.0f);
    SetProcessor(0);
}

ImageUtils::DXTCompressor::~DXTCompressor( )
{
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Memory::FreeSizedBlock(pSource);
    Memory::FreeSizedBlock(pOutput);
}

}} // namespace Corvane::EngineCore
