/*
 * Carries out one decoding through Run, either on the object's thread or on the caller when no
 * thread starts, so the owner finds the answer in the same fields both ways.
 */
#include "EngineCore/LowLevel/Sound/SNDDevice_OGGDecompressor.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

SNDDevice::OGGDecompressor::OGGDecompressor( uint32_t iCompressedSizeIn, uint32_t iChannelsIn, uint32_t iRateIn )
    : iCompressedSize(iCompressedSizeIn), iRate(iRateIn), iChannels(iChannelsIn)
{
    SetName("OGGDecompressorThread");
    SetPriority(-0.5f);
    SetProcessor(4);                                    // a hint only
}

SNDDevice::OGGDecompressor::~OGGDecompressor( )
{
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Memory::FreeSizedBlock(pCompressed);
    Memory::FreeSizedBlock(pOutput);
}

uint32_t SNDDevice::OGGDecompressor::Run( )
{
    try
    {
        bDecoded = pDecode(pCompressed, iCompressedSize, iCapacity, pOutput, iOutputSize, bOverflow);
        iResult = 0;
    }
    catch (...)
    {
        // iOutputSize and bOverflow keep whatever the decoder had written before it threw, so a
        // reader has to test iResult before them.
        bDecoded = false;
        iResult = 1;
    }
    return iResult;
}

bool SNDDevice::OGGDecompressor::StartOrRun( )
{
    if (!bRefuseThreads && Start()) return true;
    Run();
    return false;
}

}} // namespace Corvane::EngineCore
