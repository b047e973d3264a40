// Program lists from scripts and plug-ins, and packed program entry names: the tokenizer, the
// estimate of variations (with a small cap), the list compile on a device without a back-end and
// the entry-name matcher.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 8192) return 0;
    Log::Enable(false);
    const char *p = reinterpret_cast<const char *>(pData);
    const uint32_t n = uint32_t(iSize);

    // Tokens stay inside the text and the scan always moves on
    uint32_t iPos = 0, iStart = 0, iLength = 0, iLast = 0;
    bool bFirst = true;
    while (GFXDevice::NextProgramToken(p, n, iPos, iStart, iLength))
    {
        if (iStart + iLength > n || iPos > n || (!bFirst && iPos <= iLast)) __builtin_trap();
        bFirst = false;
        iLast = iPos;
        char cKind = 0;
        uint64_t iId = 0;
        if (GFXDevice::ParseProgramToken(p + iStart, iLength, cKind, iId) && cKind != p[iStart]) __builtin_trap();
    }

    static GFXDevice oDevice;
    String sList;
    if (n) sList.AddData(n, p);
    const String sEstimate = oDevice.GetShadersEstimatedVariationsAsString(sList, 512);
    // At most the cap of names of at most the longest token each
    if (sEstimate.GetLength() > 512u * (n + 1)) __builtin_trap();
    oDevice.CompileShadersList(sList);

    char cKind = 0, cStage = 0;
    uint64_t iId = 0;
    if (GFXDevice::MatchPackedProgramName(p, n, cKind, iId, cStage) && (n != 38 || (cStage != 'V' && cStage != 'F'))) __builtin_trap();
    return 0;
}
