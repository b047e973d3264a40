// Paths and URIs that scripts pass to the engine: arbitrary bytes through the local path, URI and
// URL-opener checks with fixed roots. An accepted path lies under its root with no ".." segment
// and no control byte; an accepted URI or URL holds no control byte or space.
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

const String aRoots[] = { String("/r/work/"), String("/r/home/"), String("/r/pack/") };

bool HasControlOrSpace( const char *p, uint32_t n )
{
    for (uint32_t i = 0; i < n; ++i) if (uint8_t(p[i]) <= 0x20 || uint8_t(p[i]) == 0x7F) return true;
    return false;
}

void CheckConfined( const String &sOut )
{
    const std::string s(sOut.GetSafeBuffer(), sOut.GetLength());
    bool bUnder = false;
    for (const String &r : aRoots) bUnder |= s.compare(0, r.GetLength(), r.GetSafeBuffer()) == 0;
    if (!bUnder) __builtin_trap();
    // No ".." segment anywhere, no control byte
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (uint8_t(s[i]) < 0x20 || uint8_t(s[i]) == 0x7F) __builtin_trap();
        const bool bStart = i == 0 || s[i - 1] == '/';
        if (bStart && s.compare(i, 2, "..") == 0 && (i + 2 == s.size() || s[i + 2] == '/')) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > 4096) return 0;
    Log::Enable(false);
    // The first byte picks the roots (1 to 3 of them) and whether the root folder alone passes
    const uint32_t iRoots = 1u + pData[0] % 3u;
    const bool bRootItself = (pData[0] & 0x80) != 0;
    const char *p = reinterpret_cast<const char *>(pData + 1);
    const uint32_t n = uint32_t(iSize - 1);
    const std::string sCopy(p, n);
    const String s = n ? String(ConstString(sCopy.c_str(), n + 1)) : String();

    String sOut;
    if (ScriptAPIPaths::CheckLocalPath(s, aRoots, iRoots, bRootItself, sOut)) CheckConfined(sOut);
    if (ScriptAPIPaths::CheckURI(s, aRoots, iRoots) && HasControlOrSpace(p, n)) __builtin_trap();
    if (ScriptAPIPaths::CheckOpenURL(s) && HasControlOrSpace(p, n)) __builtin_trap();
    return 0;
}
