#pragma once
// Bounded reads for the edition blocks and file: each value is read only when it fits in what is
// left of the innermost open section (or of the stream); otherwise nothing moves and the read
// gives false. No read error is raised, so a short edition block never disturbs the blocks that
// its enclosing file reads after it.

#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class EditionBlockReader
{
public:
    static bool ReadU8          ( File &f, uint8_t &v )             { if (f.GetReadBytesLeft() < 1) return false; unsigned char c; f >> c; v = c; return true; }
    static bool ReadU16         ( File &f, uint16_t &v )            { if (f.GetReadBytesLeft() < 2) return false; unsigned short s; f >> s; v = s; return true; }
    static bool ReadU32         ( File &f, uint32_t &v )            { if (f.GetReadBytesLeft() < 4) return false; unsigned int i; f >> i; v = i; return true; }
    static bool ReadString      ( File &f, String &s );             // 32-bit count and bytes, both inside
    static bool ReadStringView  ( File &f, uint32_t &iOffset, uint32_t &iLength );  // where the bytes are, skipped
};

inline bool EditionBlockReader::ReadStringView( File &f, uint32_t &iOffset, uint32_t &iLength )
{
    const uint32_t iLeft = f.GetReadBytesLeft();
    if (iLeft < 4) return false;
    const uint32_t iStart = f.GetOffset();
    uint32_t n = 0;
    ReadU32(f, n);
    if (n > iLeft - 4)
    {
        f.Goto(iStart);
        return false;
    }
    iOffset = f.GetOffset();
    iLength = n;
    f.Forward(n);
    return true;
}

inline bool EditionBlockReader::ReadString( File &f, String &s )
{
    s.Empty();
    uint32_t iOffset = 0, iLength = 0;
    if (!ReadStringView(f, iOffset, iLength)) return false;
    if (iLength) s.AddData(iLength, reinterpret_cast<const char *>(f.GetStream().GetData(iOffset)));
    return true;
}

}} // namespace Corvane::EngineCore
