#include "EngineCore/Network/Zvbin/ZVBINFrame.h"

#include "EngineCore/LowLevel/Core/CommandBuffer.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

uint32_t U32At( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A string of the record: u32 length with its terminator, the bytes, the terminator
bool StringAt( const uint8_t *pData, uint32_t iEnd, uint32_t &iPos, const char *&pText, uint32_t &iLength )
{
    if (iEnd - iPos < 4) return false;
    const uint32_t n = U32At(pData + iPos);
    iPos += 4;
    if (n > iEnd - iPos) return false;
    pText = reinterpret_cast<const char *>(pData + iPos);
    iLength = n ? n - 1 : 0;
    if (n && pText[n - 1] != 0) return false;
    iPos += n;
    return true;
}

} // namespace

bool PeekAIMessageTargetID( const CommandBuffer &oBuffer, uint32_t &iUserID, uint32_t &iSceneID )
{
    const uint32_t iCursor = oBuffer.GetReadCursorPosition(), iSize = oBuffer.GetDataSize();
    if (iCursor > iSize || iSize - iCursor < 7) return false;
    const uint8_t *p = oBuffer.GetData() + iCursor;
    if (p[2] == 17) { iUserID  = U32At(p + 3); return true; }
    if (p[2] == 34) { iSceneID = U32At(p + 3); return true; }
    return false;
}

uint32_t PeekAIMessageHandlerName( const CommandBuffer &oBuffer, String &sName, uint8_t &iArgumentCount )
{
    const uint32_t iCursor = oBuffer.GetReadCursorPosition(), iSize = oBuffer.GetDataSize();
    if (iCursor > iSize || iSize - iCursor < 7) return 0;
    const uint8_t *pData = oBuffer.GetData();
    if (pData[iCursor + 2] != 17) return 0;
    const uint32_t iRecordEnd = iCursor + 2 + (uint32_t(pData[iCursor]) | (uint32_t(pData[iCursor + 1]) << 8));
    const uint32_t iEnd = iRecordEnd < iSize ? iRecordEnd : iSize;
    uint32_t iPos = iCursor + 7;
    const char *pModel, *pHandler;
    uint32_t nModel, nHandler;
    if (!StringAt(pData, iEnd, iPos, pModel, nModel) || iPos >= iEnd) return 0;
    iArgumentCount = pData[iPos++];
    if (iPos >= iEnd || pData[iPos++] != 9 || !StringAt(pData, iEnd, iPos, pHandler, nHandler)) return 0;
    sName = String();
    sName.AddData(nModel, pModel);
    sName.AddData(nHandler, pHandler);
    return iPos;
}

}} // namespace Corvane::ClientCore
