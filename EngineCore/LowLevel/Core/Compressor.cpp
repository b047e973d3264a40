/*
 * Wraps zlib for both directions and decodes NRV2B streams itself, with one in-out length serving
 * as capacity and result. The zlib calls convert that length to the library's type and back,
 * whereas the NRV2B decoder pulls control bits and bytes from a Nrv2bReader and builds matches out
 * of bytes it has already written to the target. Success there means reaching the end mark with
 * the input used up.
 */
#include "EngineCore/LowLevel/Core/Compressor.h"

#include "EngineCore/LowLevel/Core/Log.h"

#include <zlib.h>

namespace Corvane { namespace EngineCore {

bool Compressor::DecompressZLIB( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength )
{
    uLongf iLength = iTargetLength;
    const int iResult = uncompress(pTarget, &iLength, pSource, iSourceLength);
    // Stored on failure too, so a caller must test the result and set the capacity again before a
    // retry.
    iTargetLength = uint32_t(iLength);
    return iResult == Z_OK;
}

bool Compressor::CompressZLIB( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength )
{
    uLongf iLength = iTargetLength;
    const int iResult = compress2(pTarget, &iLength, pSource, iSourceLength, Z_BEST_COMPRESSION);
    iTargetLength = uint32_t(iLength);
    return iResult == Z_OK;
}

bool Compressor::CompressUCL( const uint8_t *, uint32_t, uint8_t *, uint32_t & )
{
    Log::Warning(0, "UCL compression not supported anymore, use ZLIB instead...");
    return false;
}

namespace {

// Bit and byte reader of the 8-bit NRV2B stream: control bits come a byte at a time, most
// significant first, interleaved with the literal and offset bytes. Every read is checked.
class Nrv2bReader
{
public:
                Nrv2bReader     ( const uint8_t *p, uint32_t n )    : pSource(p), iLength(n) { }

    bool        Bit             ( uint32_t &b )
    {
        // The 1 added below the byte is a marker: after eight bits it has moved up to bit 7 and
        // the low seven bits are 0, which asks for the next byte. Byte 0xA0 loads as 0x141 and
        // yields 1, then 0x282 yields 0 and 0x504 yields 1. The initial 0 also forces a load.
        if ((iBits & 0x7F) == 0)
        {
            if (iPosition >= iLength) return false;
            iBits = uint32_t(pSource[iPosition++]) * 2 + 1;
        }
        else
        {
            iBits *= 2;
        }
        b = (iBits >> 8) & 1;
        return true;
    }
    bool        Byte            ( uint32_t &v )
    {
        if (iPosition >= iLength) return false;
        v = pSource[iPosition++];
        return true;
    }
    bool        AllConsumed     ( ) const                           { return iPosition == iLength; }

private:
    const uint8_t *pSource;
    uint32_t    iLength;
    uint32_t    iPosition       = 0;
    uint32_t    iBits           = 0;
};

} // namespace

bool Compressor::DecompressUCL( const uint8_t *pSource, uint32_t iSourceLength, uint8_t *pTarget, uint32_t &iTargetLength )
{
    const uint32_t iCapacity = iTargetLength;
    uint32_t iOut = 0;
    uint32_t iLastOffset = 1;
    Nrv2bReader oIn(pSource, pSource ? iSourceLength : 0);
    bool bResult = false;

    for (;;)
    {
        uint32_t b = 0, v = 0;
        if (!oIn.Bit(b)) break;
        if (b)
        {
            if (iOut >= iCapacity || !oIn.Byte(v)) break;
            pTarget[iOut++] = uint8_t(v);
            continue;
        }

        // Offset code: gamma number, 2 repeats the last offset.
        uint32_t m = 1;
        bool bOk = true;
        // Data bits alternate with stop bits: 1, 0, 0, 1 makes m 3, then 6, and stops.
        do
        {
            if (!oIn.Bit(b)) { bOk = false; break; }
            m = m * 2 + b;
            // Keeps the offset below within 32 bits: the largest m gives 0xFFFFFF * 256, and a
            // byte of 0xFF then makes exactly the end mark.
            if (m > kMaxGammaValue) { bOk = false; break; }
            if (!oIn.Bit(b)) { bOk = false; break; }
        } while (!b);
        if (!bOk) break;

        uint32_t iOffset;
        if (m == 2)
        {
            iOffset = iLastOffset;
        }
        else
        {
            if (!oIn.Byte(v)) break;
            iOffset = (m - 3) * 256 + v;
            if (iOffset == 0xFFFFFFFFu)
            {
                bResult = oIn.AllConsumed();
                break;
            }
            // Offsets are stored one too small, since a distance of 0 is useless: m = 4 and v = 5
            // give 261, then 262.
            iLastOffset = ++iOffset;
        }

        // Length: two bits, or a gamma number + 2 when both are 0.
        uint64_t iLen = 0;
        if (!oIn.Bit(b)) break;
        iLen = b;
        if (!oIn.Bit(b)) break;
        iLen = iLen * 2 + b;
        if (iLen == 0)
        {
            // Carries on where the two bits end: they cover 1 to 3, and the shortest gamma number,
            // 2, becomes 4, a copy of 5 bytes.
            iLen = 1;
            do
            {
                if (!oIn.Bit(b)) { bOk = false; break; }
                iLen = iLen * 2 + b;
                if (iLen >= iCapacity) { bOk = false; break; }
                if (!oIn.Bit(b)) { bOk = false; break; }
            } while (!b);
            if (!bOk) break;
            iLen += 2;
        }
        if (iOffset > 0xD00) ++iLen;

        // The match copies iLen + 1 bytes, byte by byte so that an overlap repeats data.
        if (iOut + iLen + 1 > iCapacity || iOffset > iOut) break;
        const uint8_t *pFrom = pTarget + iOut - iOffset;
        for (uint32_t i = 0; i <= iLen; ++i) pTarget[iOut + i] = pFrom[i];
        iOut += uint32_t(iLen) + 1;
    }
    // Bytes written before a failure are counted as well.
    iTargetLength = iOut;
    return bResult;
}

}} // namespace Corvane::EngineCore
