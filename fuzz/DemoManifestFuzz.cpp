// The demo tool's model manifest (a user's model.txt): any text is parsed without a crash, and a
// manifest that parses has a model name and no declared name twice.
#include "tools/lib/DemoModelManifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 16384) return 0;
    Corvane::Tools::DemoModelManifest m;
    std::vector<std::string> aErrors;
    const bool bOk = m.Parse(std::string(reinterpret_cast<const char *>(pData), iSize), "model.txt", aErrors);
    if (bOk != aErrors.empty()) std::abort();
    if (!bOk) return 0;
    std::set<std::string> aNames;
    for (const auto &h : m.aHandlers) if (!aNames.insert(h.sName).second) std::abort();
    for (const auto &s : m.aStates) if (!aNames.insert(s.sName).second) std::abort();
    if (m.sModel.empty()) std::abort();
    return 0;
}
