#include "EngineCore/LowLevel/Core/CommandBuffer.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "values are stored in native little-endian order");

CommandBuffer &CommandBuffer::operator=( const CommandBuffer &o )
{
    Buffer::operator=(o);
    iReadCursor = o.iReadCursor;
    bReadError  = o.bReadError;
    return *this;
}

void CommandBuffer::Put( uint32_t iOffset, const void *p, uint32_t n )
{
    if (iOffset == GetDataSize()) AddData(n, p);
    else                          WriteDataAt(n, p, iOffset);
}

void CommandBuffer::Write_string( uint32_t iOffset, const char *p )
{
    const uint64_t iLength = p ? uint64_t(std::strlen(p)) + 1 : 0;
    // The whole record must fit below 4 GiB: a wrapped offset would write the text over the start.
    if (uint64_t(iOffset) + 4 + iLength > 0xFFFFFFFFull) return;
    // A text inside this buffer moves when the length grows the storage: write it from a copy.
    if (iLength && IsOwnStorage(p))
    {
        Buffer oCopy;
        if (!oCopy.AddData(uint32_t(iLength), p)) return;
        Write_string(iOffset, reinterpret_cast<const char *>(oCopy.GetData()));
        return;
    }
    Put(iOffset, &iLength, 4);
    if (iLength) Put(iOffset + 4, p, uint32_t(iLength));
}

bool CommandBuffer::Take( uint32_t n, const uint8_t *&p )
{
    const uint32_t iSize = GetDataSize();
    if (iReadCursor > iSize || n > iSize - iReadCursor)
    {
        bReadError  = true;
        iReadCursor = iSize;
        return false;
    }
    p = GetData() + iReadCursor;
    iReadCursor += n;
    return true;
}

uint64_t CommandBuffer::Get( uint32_t n )
{
    const uint8_t *p = nullptr;
    uint64_t v = 0;
    if (Take(n, p)) std::memcpy(&v, p, n);
    return v;
}

const char *CommandBuffer::Read_string( )
{
    const uint32_t iLength = uint32_t(Get(4));
    if (iLength == 0) return "";
    const uint8_t *p = nullptr;
    if (!Take(iLength, p)) return "";
    // The stored terminator must be there, or the text would run on into the following values.
    if (p[iLength - 1] != 0)
    {
        bReadError = true;
        return "";
    }
    return reinterpret_cast<const char *>(p);
}

}} // namespace Corvane::EngineCore
