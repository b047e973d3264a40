// The ARB-to-HLSL program translator: the first 8 bytes are the program identifier (little-endian),
// the rest the text. The result is never null, stays inside the device's translation buffer and,
// when not empty, holds the entry point.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace Corvane::EngineCore;

namespace {

class TranslatorDevice : public GFXDevice
{
public:
    using GFXDevice::TranslateProgramString_ARB_to_HLSL;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 262144) return 0;
    uint64_t iId = 0;
    for (size_t i = 0; i < 8 && i < iSize; ++i) iId |= uint64_t(pData[i]) << (8 * i);
    const size_t n = iSize > 8 ? iSize - 8 : 0;
    std::unique_ptr<char[]> pText(new char[n + 1]);
    if (n) std::memcpy(pText.get(), pData + 8, n);
    pText[n] = '\0';

    static TranslatorDevice oDevice;
    const char *p = oDevice.TranslateProgramString_ARB_to_HLSL(iId, pText.get());
    if (p == nullptr) __builtin_trap();
    const size_t iLength = strnlen(p, 65536);
    if (iLength >= 65536) __builtin_trap();
    if (iLength && std::strstr(p, "void main(") == nullptr) __builtin_trap();
    return 0;
}
