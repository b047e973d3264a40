#include "EngineCore/LowLevel/Graphics/ImageUtils_JPGDecompressor.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

ImageUtils::JPGDecompressor::JPGDecompressor( )
{
    SetName("JPGDecompressorThread");
    SetPriority(0.0f);
    SetProcessor(4);                                    // a hint only
}

ImageUtils::JPGDecompressor::~JPGDecompressor( )
{
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Memory::FreeSizedBlock(pSource);
    Memory::FreeSizedBlock(pOutput);
}

uint32_t ImageUtils::JPGDecompressor::Run( )
{
    // Nothing throws out of the decoder; a failure leaves a black image, the same every time.
    bool bOK = false;
    try { bOK = DecompressJPG(pSource, iSourceSize, iWidth, iHeight, pOutput); }
    catch (...) { bOK = false; }
    if (!bOK && pOutput) std::memset(pOutput, 0, size_t(iWidth) * iHeight * 3);
    iResult = bOK ? 0 : 1;
    return iResult;
}

bool ImageUtils::JPGDecompressor::StartOrRun( )
{
    if (!bRefuseThreads && Start()) return true;
    Run();
    return false;
}

}} // namespace Corvane::EngineCore
