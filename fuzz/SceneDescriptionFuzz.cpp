// The strict reading of vlmscene's description on hostile bytes: it never reads out of bounds,
// never hangs, and a fault always comes with the line it is on.
#include "tools/lib/SceneDescriptionCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using Corvane::Tools::SceneDescriptionCheck;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t n )
{
    const std::string sXML(reinterpret_cast<const char *>(pData), n);
    std::string sError;
    const bool bOk = SceneDescriptionCheck::Check(sXML, sError);
    if (bOk != sError.empty()) std::abort();
    if (!bOk && sError.rfind("line ", 0) != 0 && sError != "the description is too large") std::abort();
    return 0;
}
