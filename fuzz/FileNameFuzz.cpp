// File names from outside (pack entries, scripts, URLs, cache names): the confinement check and
// join, the URL-like name conversion, the Windows-style pattern match and the resource header.
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 4096) return 0;
    Log::Enable(false);
    // The first line is the name, the rest a pattern.
    const std::string sInput(reinterpret_cast<const char *>(pData), iSize);
    const size_t iBreak = sInput.find('\n');
    const std::string sName = sInput.substr(0, iBreak);
    const std::string sPattern = iBreak == std::string::npos ? std::string("*") : sInput.substr(iBreak + 1);

    String s;
    if (!sName.empty()) s.AddData(uint32_t(sName.size()), sName.data());
    String sJoined;
    for (bool bDecode : { false, true })
    {
        if (FileUtils::JoinConfined(String("/root"), s, sJoined, bDecode))
        {
            // A joined name never climbs out of the root.
            const char *p = sJoined.GetSafeBuffer();
            if (std::strncmp(p, "/root/", 6) != 0 || std::strstr(p, "/../") || (std::strlen(p) >= 3 && std::strcmp(p + std::strlen(p) - 3, "/..") == 0))
                __builtin_trap();
        }
    }
    String sConverted(s);
    FileUtils::ConvertToValidFileName(sConverted);
    if (sConverted.GetLength() > s.GetLength()) __builtin_trap();
    FileSystem_Posix::MatchPattern(sPattern.c_str(), sName.c_str());

    ResourceFactory oFactory;
    oFactory.GetResourceTypeFromFileName(s);
    return 0;
}
