// Plug-in values made from arbitrary texts: number parsing, comparisons, concatenation and the
// string pool's copies.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using VLMX::AIVariable;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    static const bool bReady = (Corvane::EngineCore::Log::Enable(false), AIVariable::ResetStringPool(4096));
    if (!bReady) std::abort();
    AIVariable::ResetStringPool(4096);

    const std::string sText(reinterpret_cast<const char *>(pData), iSize);
    const AIVariable v(sText.c_str());              // up to the first zero byte

    const float f = v.GetNumberValue();
    const bool bNumber = v.CanConvertToNumber();
    if (!bNumber && f != 0.0f) std::abort();       // a text that does not parse reads as 0
    if (bNumber && std::isnan(f)) std::abort();      // "nan" is not a decimal number
    (void)static_cast<int>(v);
    (void)static_cast<unsigned char>(v);
    (void)(v < 1);
    if (!(v == sText.c_str())) std::abort();

    const AIVariable c = v << AIVariable(f);
    if (strncmp(c.GetStringValue(), sText.c_str(), strlen(sText.c_str())) != 0 && c.GetStringValue()[0] != '\0') std::abort();

    const uint32_t n = iSize > 0 ? pData[0] : 0;
    const char *p = AIVariable::GetStringPoolBufferAndCopy(n, sText.c_str());
    if (p != nullptr && strlen(p) >= n) std::abort();
    AIVariable::GetStringPoolBufferAndCopy(sText.c_str());
    return 0;
}
