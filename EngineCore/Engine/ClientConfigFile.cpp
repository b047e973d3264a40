/*
 * Keeps a key=value text file as a fixed table in memory and writes it back from there.
 * Construction reads the file: ReadStream cuts the bytes into lines and AddLine turns each usable
 * one into an entry. Look-ups and edits go through Find and touch only the table, so a change
 * reaches the disk when Write is called. Section lines, lines without an equals sign and trimmed
 * blanks are not stored, so a read followed by a Write drops them from the file.
 */
#include "EngineCore/Engine/ClientConfigFile.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

bool IsTrimmed( char c )
{
    // The carriage return counts as a blank, so lines ending in CR LF give the same keys and
    // values as lines ending in a line feed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

ClientConfigFile::ClientConfigFile( const String &sGivenPath )
{
    sPath = sGivenPath.IsEmpty() ? GetDefaultPath() : sGivenPath;
    Read();
}

String ClientConfigFile::GetDefaultPath( )
{
    const String &sWorkPath = Kernel::GetInstance()->GetWorkPath();
    if (sWorkPath.IsEmpty()) return String();
    return sWorkPath + "VLMClient.cfg";
}

// A line ends at a line feed once it holds a character; a line feed that arrives while the line is
// empty becomes its first character (so the key after an empty line carries it until trimmed).
// Lines longer than the buffer keep their start; a last line without a line feed is not read.
uint32_t ClientConfigFile::Read( )
{
    // Reset before the early returns, so a failed second read leaves an empty table and not the
    // entries of the read before.
    iCount = 0;
    if (sPath.IsEmpty()) return 0;
    FILE *pFile = std::fopen(sPath.GetBuffer(), "rb");
    if (pFile == nullptr) return 0;
    ReadStream(pFile);
    std::fclose(pFile);
    return iCount;
}

uint32_t ClientConfigFile::ReadStream( FILE *pFile )
{
    iCount = 0;
    if (pFile == nullptr) return 0;
    char aLine[kMaxLineLength + 1];
    // Lives outside the chunk loop: a line that straddles two 4096-byte chunks goes on filling
    // where it stopped.
    uint32_t n = 0;
    char aChunk[4096];
    size_t iRead;
    while ((iRead = std::fread(aChunk, 1, sizeof(aChunk), pFile)) > 0)
    {
        for (size_t i = 0; i < iRead; ++i)
        {
            const char c = aChunk[i];
            // With "a=1\n\nb=2\n" the first feed ends "a=1", the second is stored, and the third
            // ends "\nb=2", whose key trims to "b".
            if (c == '\n' && n > 0)
            {
                AddLine(aLine, n);
                n = 0;
            }
            else if (n < kMaxLineLength) aLine[n++] = c;
        }
    }
    return iCount;
}

void ClientConfigFile::AddLine( const char *pLine, uint32_t n )
{
    // Reading the first character needs n above 0, which ReadStream ensures.
    if (pLine[0] == '[' || iCount >= kMaxEntries) return;
    // The line has no terminator, hence the bounded search. The first equals sign splits it:
    // "a=b=c" gives the key "a" and the value "b=c".
    const char *pEquals = static_cast<const char *>(std::memchr(pLine, '=', n));
    if (pEquals == nullptr) return;

    // Trimmed at the end first, then at the start.
    const char *pKey = pLine, *pKeyEnd = pEquals;
    while (pKeyEnd > pKey && IsTrimmed(pKeyEnd[-1])) --pKeyEnd;
    while (pKey < pKeyEnd && IsTrimmed(*pKey)) ++pKey;
    const char *pValue = pEquals + 1, *pValueEnd = pLine + n;
    while (pValueEnd > pValue && IsTrimmed(pValueEnd[-1])) --pValueEnd;
    while (pValue < pValueEnd && IsTrimmed(*pValue)) ++pValue;

    Entry &e = aEntries[iCount++];
    // Emptied first because resetting iCount leaves the old strings in their slots.
    e.sKey.Empty();
    e.sKey.AddData(uint32_t(pKeyEnd - pKey), pKey);
    e.sValue.Empty();
    e.sValue.AddData(uint32_t(pValueEnd - pValue), pValue);
}

uint32_t ClientConfigFile::Write( )
{
    if (sPath.IsEmpty()) return 0;
    Buffer oText;
    // The whole text is built before the disk is touched, so an append that fails leaves the file
    // as it was.
    for (uint32_t i = 0; i < iCount; ++i)
    {
        const String &k = aEntries[i].sKey, &v = aEntries[i].sValue;
        if (!oText.AddData(k.GetLength(), k.GetSafeBuffer()) || !oText.AddData(1, "=") ||
            !oText.AddData(v.GetLength(), v.GetSafeBuffer()) || !oText.AddData(1, "\n")) return 0;
    }
    // Written beside the file and renamed over it: an interrupted save keeps the old file.
    if (!FileUtils::SaveFileBuffer(FileUtils::kPool0, sPath, oText)) return 0;
    return iCount;
}

int ClientConfigFile::Find( const char *pKey ) const
{
    if (pKey == nullptr) return -1;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        if (std::strcmp(aEntries[i].sKey.GetSafeBuffer(), pKey) == 0) return int(i);
    }
    return -1;
}

bool ClientConfigFile::GetString( const char *pKey, String &sOut ) const
{
    const int i = Find(pKey);
    if (i < 0) return false;
    sOut = aEntries[i].sValue;
    return true;
}

bool ClientConfigFile::GetInteger( const char *pKey, int32_t &iOut ) const
{
    const int i = Find(pKey);
    if (i < 0) return false;
    // True tells that the key exists, not that its value is a number.
    iOut = ParseInteger(aEntries[i].sValue.GetSafeBuffer());
    return true;
}

int32_t ClientConfigFile::ParseInteger( const char *p )
{
    return ParseDecimalInteger(p);
}

bool ClientConfigFile::SetString( const char *pKey, const String &sValue )
{
    if (pKey == nullptr) return false;
    const int i = Find(pKey);
    if (i >= 0)
    {
        // Replaced in place, so the entry keeps its position in the saved file; new keys go to the
        // end.
        aEntries[i].sValue = sValue;
        return true;
    }
    if (iCount >= kMaxEntries) return false;
    Entry &e = aEntries[iCount++];
    e.sKey = pKey;
    e.sValue = sValue;
    return true;
}

bool ClientConfigFile::SetInteger( const char *pKey, int32_t iValue )
{
    // The longest text, "-2147483648", takes 11 characters and the terminator.
    char aText[16];
    std::snprintf(aText, sizeof(aText), "%i", int(iValue));
    return SetString(pKey, String(aText));
}

}} // namespace Corvane::ClientCore
