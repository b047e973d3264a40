// Feeds arbitrary bytes to the XML parser with its option sets, writes what parsed and reads the
// text again. Checks that a failed parse always leaves an error report inside the text.
#include "EngineCore/HighLevel/Xml/XMLDoc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t iSize)
{
    if (iSize > (1u << 20)) return 0;
    std::vector<char> aText(pData, pData + iSize);
    aText.push_back(0);
    const size_t iLength = std::strlen(aText.data());

    for (int iMode = 0; iMode < 3; ++iMode)
    {
        XMLDoc d;
        ParseInfo &oInfo = d.GetParseInfo();
        oInfo.bForceParse = iMode == 1;
        oInfo.bTrimValue = iMode == 1;
        oInfo.bEntityValue = iMode != 2;
        if (iMode == 2) oInfo.cEscape = '-';
        const char *pEnd = d.Parse(aText.data(), nullptr);
        if (pEnd == nullptr)
        {
            if (!d.Error() || d.ErrorId() == 0 || d.ErrorIndex() < 0 || size_t(d.ErrorIndex()) > iLength) std::abort();
            continue;
        }
        if (d.Error() || pEnd < aText.data() || pEnd > aText.data() + iLength) std::abort();
        const String sXML = d.GetXML(nullptr);
        const String sText = d.GetText(nullptr);
        XMLDoc e;
        e.Parse(sXML.GetSafeBuffer(), nullptr);
        XMLDoc f(d);
        if (XMLNode *pRoot = f.RootElement()) pRoot->Find("a");
    }
    return 0;
}
