#include "Player/PlayerConfig.h"
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"

#include <cstring>

namespace Corvane { namespace Player {

namespace {

const char kConfigName[] = "VLMClient.cfg";

bool Is( const char *pKey, const char *pName )
{
    return std::strcmp(pKey, pName) == 0;
}

void ApplyLine( char *pLine, uint32_t n, PlayerSettings &o )
{
    pLine[n] = 0;
    if (pLine[0] == '[') return;
    char *pEquals = static_cast<char *>(std::memchr(pLine, '=', n));
    if (pEquals == nullptr) return;
    *pEquals = 0;
    const char *pKey = pLine, *pValue = pEquals + 1;
    const uint32_t iValueLength = uint32_t(pLine + n - pValue);

    if (Is(pKey, "Fullscreen")) o.bFullscreen = Is(pValue, "1");
    else if (Is(pKey, "WindowResWidth") || Is(pKey, "WindowResHeight") || Is(pKey, "ResWidth") || Is(pKey, "ResHeight"))
    {
        const int32_t v = ClientCore::ClientConfigFile::ParseInteger(pValue);
        if (v <= 0) return;
        if (Is(pKey, "WindowResWidth"))         o.iWindowWidth = v;
        else if (Is(pKey, "WindowResHeight"))   o.iWindowHeight = v;
        else if (Is(pKey, "ResWidth"))          o.iFullscreenWidth = v;
        else                                    o.iFullscreenHeight = v;
    }
    else if (Is(pKey, "WorkingDirectory"))
    {
        o.sWorkFolder.Empty();
        o.sWorkFolder.AddData(iValueLength, pValue);
    }
    else if (Is(pKey, "UserWorkingDirectory"))
    {
        o.sWorkFolder = ClientCore::GetUserLocalDataBase();
        o.sWorkFolder.AddData(iValueLength, pValue);
    }
}

} // namespace

// Lines end at a line feed once they hold a character; a line feed met on an empty line becomes the
// line's first character, so the key after an empty line matches no name. A last line without a
// line feed is not read.
void ReadPlayerConfig( FILE *pFile, PlayerSettings &o )
{
    if (pFile == nullptr) return;
    char aLine[kMaxConfigLineLength + 1];
    uint32_t n = 0;
    int c;
    while ((c = std::getc(pFile)) != EOF)
    {
        if (c == '\r')
        {
            const int iNext = std::getc(pFile);
            if (iNext == '\n') c = '\n';
            else if (iNext != EOF) std::ungetc(iNext, pFile);
        }
        if (c == '\n' && n > 0)
        {
            ApplyLine(aLine, n, o);
            n = 0;
        }
        else if (n < kMaxConfigLineLength) aLine[n++] = char(c);
    }
}

bool ReadPlayerConfigFile( const String &sPath, PlayerSettings &o )
{
    if (sPath.IsEmpty()) return false;
    FILE *pFile = std::fopen(sPath.GetBuffer(), "rb");
    if (pFile == nullptr) return false;
    ReadPlayerConfig(pFile, o);
    std::fclose(pFile);
    return true;
}

void LookUpPlayerConfig( PlayerSettings &o, const String &sCurrentFolder )
{
    o.sWorkFolder = sCurrentFolder;
    if (!ReadPlayerConfigFile(sCurrentFolder + kConfigName, o))
    {
        o.sWorkFolder = ClientCore::GetUserPlayerFolder();
        if (!ReadPlayerConfigFile(o.sWorkFolder + kConfigName, o))
        {
            String sFolder = ClientCore::GetUserConfigBase();
            sFolder += "/Quarryfen/Player/";
            o.sWorkFolder = sFolder;
            ReadPlayerConfigFile(sFolder + kConfigName, o);
        }
    }
    // A key may have moved the work folder: its own file is read too. An empty folder names none
    // (it would read from the root of the file system).
    if (!o.sWorkFolder.IsEmpty()) ReadPlayerConfigFile(o.sWorkFolder + "/" + kConfigName, o);
}

}} // namespace Corvane::Player
