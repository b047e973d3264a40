// Sound files on hostile bytes: the Ogg Vorbis header reader, then the decoder into the capacity the
// header asks for (capped) and into a small odd one, then the VAG decoder; outputs are sized exactly,
// so that a write past the capacity is caught.
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "External/Ogg/OGGMemoryWrapper.h"

#include <cstdint>
#include <vector>

using Corvane::EngineCore::OGGMemoryWrapper;
using Corvane::EngineCore::SNDDevice;

// vorbisfile itself loses a few bytes on some broken headers (a plain ov_open of the same bytes does)
extern "C" const char *__lsan_default_suppressions( )
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    const char *p = reinterpret_cast<const char *>(pData);
    const uint32_t n = uint32_t(iSize);
    constexpr uint32_t kMaxOutput = 1u << 20;

    uint32_t iChannels = 0, iRate = 0, iDecoded = 0, iOut = 0;
    float fLength = 0.0f;
    bool bOverflow = false;
    if (SNDDevice::ReadHeaderInfosOGG(p, n, iChannels, iRate, fLength, iDecoded))
    {
        std::vector<char> aOut(iDecoded < kMaxOutput - 128 ? iDecoded + 128 : kMaxOutput);
        SNDDevice::DecompressOGG(p, n, uint32_t(aOut.size()), aOut.data(), iOut, bOverflow);
        if (iOut > aOut.size()) __builtin_trap();
        // Reads of odd sizes, a rewind and a seek on a reader of its own
        OGGMemoryWrapper oReader;
        if (oReader.Open(p, n))
        {
            std::vector<char> aSmall(7);
            for (int i = 0; i < 4 && oReader.Read(aSmall.data(), uint32_t(aSmall.size())) > 0; ++i) { }
            oReader.Rewind();
            oReader.SeekToDecodedPosition(uint64_t(iDecoded) / 2);
            oReader.Read(aSmall.data(), uint32_t(aSmall.size()));
        }
    }
    const uint32_t aCapacities[] = { n < kMaxOutput / 8 ? 8 * n : kMaxOutput, 101 };
    for (uint32_t iCapacity : aCapacities)
    {
        std::vector<char> aOut(iCapacity);
        SNDDevice::DecompressVAG(p, n, iCapacity, aOut.data(), iOut, bOverflow);
        if (iOut > iCapacity) __builtin_trap();
    }
    return 0;
}
