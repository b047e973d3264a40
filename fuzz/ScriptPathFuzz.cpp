// Paths and URIs that scripts pass to the engine: arbitrary bytes through the confinement of local
// names (fixed roots that do not exist on the disk, so that the verdict is the names' alone) and the
// URI and URL-opener checks. An accepted path lies under its root with no ".." segment and no
// control byte; an accepted URI or URL holds no control byte or space.
#include "EngineCore/HighLevel/AI/API/ScriptAPIPaths.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

const char *const aRoots[] = { "/velmo-fuzz-r/work/", "/velmo-fuzz-r/pack/" };   // the cache folder lies in the work folder

bool HasControlOrSpace( const char *p, uint32_t n )
{
    for (uint32_t i = 0; i < n; ++i) if (uint8_t(p[i]) <= 0x20 || uint8_t(p[i]) == 0x7F) return true;
    return false;
}

void CheckConfined( const String &sOut )
{
    const std::string s(sOut.GetSafeBuffer(), sOut.GetLength());
    bool bUnder = false;
    for (const char *r : aRoots) bUnder |= (s + "/").compare(0, std::strlen(r), r) == 0;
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
    if (iSize < 1 || iSize > 4097) return 0;
    Log::Enable(false);
    static const bool bRoots = [] {
        Kernel::GetInstance()->SetWorkPath(String(aRoots[0]));
        FileConfinement::SetCacheFolder(String("/velmo-fuzz-r/work/Cache/"));
        FileConfinement::SetPackFolder(String(aRoots[1]));
        return true;
    }();
    (void)bRoots;
    // The first byte picks the access
    const FileConfinement::Access e = FileConfinement::Access(pData[0] % 4u);
    const char *p = reinterpret_cast<const char *>(pData + 1);
    const uint32_t n = uint32_t(iSize - 1);
    const std::string sCopy(p, n);
    const String s = n ? String(ConstString(sCopy.c_str(), n + 1)) : String();

    String sOut;
    if (FileConfinement::Resolve(s, e, sOut)) CheckConfined(sOut);
    if (ScriptAPIPaths::CheckURI(s, ScriptAPIPaths::Direction(pData[0] % 3u)) && HasControlOrSpace(p, n)) __builtin_trap();
    if (ScriptAPIPaths::CheckOpenURL(s) && HasControlOrSpace(p, n)) __builtin_trap();
    return 0;
}
