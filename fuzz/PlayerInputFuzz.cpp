// What the player reads from outside before the engine starts: the configuration file through the
// client's and the shell's readers, the command line (as a line and as the program's arguments),
// and the proxy setting.
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane;
using Corvane::EngineCore::String;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > 65536) return 0;
    EngineCore::Log::Enable(false);

    // The bytes as a configuration file, through both readers.
    FILE *pFile = fmemopen(const_cast<uint8_t *>(pData), iSize ? iSize : 1, "rb");
    if (pFile != nullptr && iSize > 0)
    {
        ClientCore::ClientConfigFile oClient{String("/nonexistent/VLMClient.cfg")};
        const uint32_t n = oClient.ReadStream(pFile);
        if (n > ClientCore::ClientConfigFile::kMaxEntries) __builtin_trap();
        for (uint32_t i = 0; i < n; ++i)
        {
            if (oClient.GetKeyAt(i).GetLength() > ClientCore::ClientConfigFile::kMaxLineLength) __builtin_trap();
        }
        std::rewind(pFile);
        Player::PlayerSettings o;
        Player::ReadPlayerConfig(pFile, o);
    }
    if (pFile != nullptr) std::fclose(pFile);

    // The bytes up to the first zero as a command line and as a proxy text.
    const std::string sLine(reinterpret_cast<const char *>(pData), iSize);
    String aTable[Player::kMaxArguments];
    uint32_t iCount = 0;
    Player::SplitCommandLine(sLine.c_str(), iCount, aTable);
    if (iCount > Player::kMaxArguments) __builtin_trap();
    // The bytes as the program's arguments, split at zero bytes
    std::vector<std::string> aWords(1, std::string());
    for (size_t i = 0; i < iSize && aWords.size() < 64; ++i)
    {
        if (pData[i] == 0) aWords.emplace_back();
        else aWords.back() += char(pData[i]);
    }
    std::vector<const char *> aArgv(1, "VLMEngine");
    for (const std::string &s : aWords) aArgv.push_back(s.c_str());
    String aWordTable[Player::kMaxArguments];
    uint32_t iWords = 0;
    Player::SplitProgramArguments(int(aArgv.size()), aArgv.data(), iWords, aWordTable);
    if (iWords > Player::kMaxArguments) __builtin_trap();
    String sHost;
    int32_t iPort = 0;
    ClientCore::ParseProxyServerText(sLine.c_str(), sHost, iPort);
    ClientCore::NormalizeProxyVariable(sLine.c_str(), sHost);
    return 0;
}
