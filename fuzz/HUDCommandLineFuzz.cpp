// The HUD tool's check of an action's command line (a user's HUD description): any text is checked
// without a crash, a refusal always says why, and a line that is accepted stays accepted with one
// more well-formed argument after it (it was read to its very end). An accepted line's event target
// is checked against a folder's model too: any answer, a refusal with its reason.
#include "tools/lib/HUDTemplateText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 4096) return 0;
    using Corvane::Tools::HUDTemplateText;
    const std::string sLine(reinterpret_cast<const char *>(pData), iSize);
    std::string sFault;
    const bool bOk = HUDTemplateText::CheckCommandLine(sLine, sFault);
    if (bOk != sFault.empty()) std::abort();
    if (bOk && !HUDTemplateText::CheckCommandLine(sLine + "<2,5>extra", sFault)) std::abort();
    if (bOk)
    {
        static const HUDTemplateText::EventTargets aTargets = { { "DemoUser", { "onInit", "onDropBox" } } };
        sFault.clear();
        if (HUDTemplateText::CheckEventTarget(sLine, aTargets, sFault) != sFault.empty()) std::abort();
    }
    return 0;
}
