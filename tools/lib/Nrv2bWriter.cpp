#include "tools/lib/Nrv2bWriter.h"

#include <cassert>
#include <cstring>

namespace Corvane { namespace Tools {

// A control byte is reserved where the reader will fetch it: the moment its first bit is needed.
void Nrv2bWriter::PutBit( uint32_t b )
{
    if (iBitCount == 8)
    {
        iBitByte = aOut.size();
        aOut.push_back(0);
        iBitCount = 0;
    }
    if (b) aOut[iBitByte] |= uint8_t(0x80 >> iBitCount);
    ++iBitCount;
}

void Nrv2bWriter::PutGamma( uint32_t v )
{
    assert(v >= 2);
    int iTop = 31;
    while (!(v >> iTop)) --iTop;
    for (int i = iTop - 1; i >= 0; --i)
    {
        PutBit((v >> i) & 1);
        PutBit(i == 0 ? 1 : 0);
    }
}

void Nrv2bWriter::Literal( uint8_t b )
{
    PutBit(1);
    PutByte(b);
}

void Nrv2bWriter::PutLength( uint32_t iOffset, uint32_t iLength )
{
    const uint32_t l = iLength - 1 - (iOffset > 0xD00 ? 1 : 0);
    assert(l >= 1);
    if (l < 4)
    {
        PutBit(l >> 1);
        PutBit(l & 1);
    }
    else
    {
        PutBit(0);
        PutBit(0);
        PutGamma(l - 2);
    }
}

void Nrv2bWriter::Match( uint32_t iOffset, uint32_t iLength )
{
    PutBit(0);
    const uint32_t mm = iOffset - 1;
    PutGamma((mm >> 8) + 3);
    PutByte(uint8_t(mm & 0xFF));
    PutLength(iOffset, iLength);
    iLastOffset = iOffset;
}

void Nrv2bWriter::RepeatMatch( uint32_t iLength )
{
    PutBit(0);
    PutGamma(2);
    PutLength(iLastOffset, iLength);
}

void Nrv2bWriter::End( )
{
    PutBit(0);
    PutGamma(0x1000002);
    PutByte(0xFF);
}

std::vector<uint8_t> Nrv2bWriter::Compress( const uint8_t *p, uint32_t n )
{
    Nrv2bWriter w;
    std::vector<int64_t> aHead(1 << 16, -1);
    auto fHash = [p](uint32_t i) { return ((uint32_t(p[i]) << 8 | p[i + 1]) * 2654435761u ^ p[i + 2] * 40503u) & 0xFFFF; };
    uint32_t i = 0;
    while (i < n)
    {
        uint32_t iBestLength = 0, iBestOffset = 0;
        if (i + 3 <= n)
        {
            const uint32_t h = fHash(i);
            const int64_t iCandidate = aHead[h];
            aHead[h] = i;
            if (iCandidate >= 0 && i - uint32_t(iCandidate) <= 0xFFFFFF)
            {
                uint32_t l = 0;
                while (i + l < n && p[uint32_t(iCandidate) + l] == p[i + l]) ++l;
                if (l >= 3) { iBestLength = l; iBestOffset = i - uint32_t(iCandidate); }
            }
        }
        if (iBestLength)
        {
            w.Match(iBestOffset, iBestLength);
            for (uint32_t k = 1; k < iBestLength && i + k + 3 <= n; ++k) aHead[fHash(i + k)] = i + k;
            i += iBestLength;
        }
        else
        {
            w.Literal(p[i++]);
        }
    }
    w.End();
    return w.aOut;
}

}} // namespace Corvane::Tools
