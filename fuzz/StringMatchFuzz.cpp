// Pattern search and wildcard matching on script-written patterns: input = one byte of options,
// two bytes of start and end, then the pattern, a zero byte and the subject.
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 3) return 0;
    // A runaway pattern gives up at the same step count check, after 2^16 steps rather than the
    // engine's 2^24: tens of microseconds instead of a second each
    static const bool bFloor = (String::SetMinMatchBudgetForTests(uint64_t(1) << 16), true);
    (void)bFloor;
    const uint8_t iOptions = pData[0];
    const std::string sRest(reinterpret_cast<const char *>(pData + 3), iSize - 3);
    const size_t iSplit = sRest.find('\0');
    const std::string sPattern = sRest.substr(0, iSplit);
    const std::string sSubject = iSplit == std::string::npos ? std::string("subject text") : sRest.substr(iSplit + 1);

    const String s(sSubject.c_str());
    const uint32_t iStart = pData[1] % 8;
    const uint32_t iEnd = (iOptions & 1) ? 0xFFFFFFFFu : pData[2];
    int iFrom = -1, iTo = -1;
    if (s.FindFirstMatching(sPattern.c_str(), iFrom, iTo, iStart, iEnd))
    {
        // A match lies inside the searched range.
        const uint32_t iLength = s.GetLength();
        const uint32_t iLimit = iEnd >= iLength ? iLength : iEnd;
        if (iFrom < int(iStart) || iTo < iFrom || uint32_t(iTo) > iLimit) std::abort();
    }
    s.Match(sPattern.c_str(), iStart, (iOptions & 2) != 0);
    return 0;
}
