#include "EngineCore/Network/Zvbin/ZVBINFrame.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

uint32_t U32At( const uint8_t *p )
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;                                                       // the wire and the machine are little-endian
}

void PutU32( uint8_t *p, uint32_t v )
{
    std::memcpy(p, &v, 4);
}

void AppendHeader( Buffer &oOut, const char *pTag, char cKind, uint32_t iLength, uint32_t iSender, uint32_t iTarget )
{
    uint8_t a[ZVBINFrame::kHeaderSize];
    PutZVBINFrameHeader(a, pTag, cKind, iLength, iSender, iTarget);
    oOut.AddData(ZVBINFrame::kHeaderSize, a);
}

// A read may bring thousands of small frames: their buffer grows by half at least, not frame by
// frame, so that its storage stays near the bytes it holds (what the receive budget counts)
void AppendGrowing( Buffer &oOut, uint32_t n, const uint8_t *p )
{
    const uint64_t iNeeded = uint64_t(oOut.GetDataSize()) + n;
    if (iNeeded > oOut.GetCapacity())
    {
        const uint64_t iGrown = std::max<uint64_t>({ iNeeded, uint64_t(oOut.GetCapacity()) * 3 / 2, ZVBINRequest::kKeptReceiveCapacity });
        if (iGrown <= 0xFFFFFFFFull) oOut.Reserve(uint32_t(iGrown));
    }
    oOut.AddData(n, p);
}

const char *TagOf( const ZVBINConnectionManager *pManager )
{
    return pManager ? pManager->GetFrameTag() : ZVBINFrame::kTagDefault;
}

// The first tag at or after iFrom, or -1
int64_t FindTag( const uint8_t *pData, uint32_t iFrom, uint32_t iSize )
{
    while (iSize - iFrom >= 4)
    {
        const void *q = std::memchr(pData + iFrom, 'Q', iSize - iFrom - 3);
        if (q == nullptr) return -1;
        const uint32_t i = uint32_t(static_cast<const uint8_t *>(q) - pData);
        if (IsZVBINFrameTagAt(pData + i)) return i;
        iFrom = i + 1;
    }
    return -1;
}

// The size cap of a kind's payload; 0 for a kind whose length must match its content
uint32_t CapOf( uint8_t cKind )
{
    switch (cKind)
    {
    case 'M': case 'B': case 'C': return ZVBINFrame::kMaxRecordLength;
    case 'N': return ZVBINFrame::kMaxVoiceBytes + ZVBINFrame::kVoicePrefixSize;
    default:  return ZVBINFrame::kMaxOtherLength;
    }
}

// What one parse knows of the players and the other connections
struct Routing
{
    ZVBINRequest           &oConnection;
    ZVBINConnectionManager *pManager;
    Array<ZVBINConnectionManager::PlayerEntry, 0> aNone;            // the players without a manager
    const Array<ZVBINConnectionManager::PlayerEntry, 0> *pPlayers = nullptr;
    uint32_t                iBoundSender    = ZVBINRequest::kNoUser;

    // The reading thread keeps its copy of the players while they do not change; one parse looks
    // it up once
    const Array<ZVBINConnectionManager::PlayerEntry, 0> &Players( )
    {
        if (pPlayers) return *pPlayers;
        thread_local Array<ZVBINConnectionManager::PlayerEntry, 0> aCopy;
        thread_local uint32_t iCopied = 0;                          // generations are unique to a table
        if (pManager) pManager->CopyPlayerTableIfChanged(aCopy, iCopied);
        pPlayers = pManager ? &aCopy : &aNone;
        return *pPlayers;
    }
    bool IsLocal( uint32_t iUserID )
    {
        const ZVBINConnectionManager::PlayerEntry *p = ZVBINConnectionManager::FindPlayer(Players(), iUserID);
        return p && p->bLocal;
    }
    // A server relays and delivers a peer's message only from the user bound to the connection
    // it came on (its message route); another sender is dropped, the first one logged
    bool IsSenderBound( uint32_t iSender )
    {
        if (oConnection.IsOpenedHere() || pManager == nullptr || !pManager->IsServer() || iSender == iBoundSender) return true;
        if (pManager->GetUserConnection(iSender) == &oConnection)
        {
            iBoundSender = iSender;                                 // a run of frames from one user is looked up once
            return true;
        }
        if (oConnection.ClaimUnboundSenderWarning())
        {
            char aText[128];
            std::snprintf(aText, sizeof(aText), "Relay message of user %u dropped: not bound to this connection", iSender);
            oConnection.PostWarning(String(aText));
        }
        return false;
    }
    // The whole frame on every other open connection accepted from a peer that carries messages,
    // one copy shared by all of them
    void FanOut( const uint8_t *pFrame, uint32_t iSize )
    {
        if (pManager == nullptr || !pManager->IsServer()) return;
        ZVBINSharedFrames *pShared = nullptr;
        pManager->Lock();
        for (uint32_t i = 0; i < pManager->GetConnectionCount(); ++i)
        {
            ZVBINRequest *p = pManager->GetConnectionAt(i);
            if (p == nullptr || p == &oConnection || p->IsClosed() || p->IsOpenedHere()
                || !(p->GetConnectionKind() & ZVBINRequest::kKindMessages)) continue;
            p->QueueOutgoingFrame(iSize, pFrame, pShared);
        }
        pManager->Unlock();
        ZVBINSharedFrames::Release(pShared);
    }
    // The record rewritten as a user message for each local player (of the scene, when filtered).
    // A distant player has the frame from the fan-out; a user message to it would leave again by
    // its route, and its side (the sender's too) would get the broadcast twice.
    void DeliverToPlayers( uint8_t *pPayload, uint32_t iLength, bool bSceneFilter, uint32_t iSceneID, CommandBuffer *pOut )
    {
        if (pOut == nullptr) return;
        for (const auto &e : Players())
        {
            if (!e.bLocal || (bSceneFilter && e.iSceneID != iSceneID)) continue;
            pPayload[2] = MessageManager::kTypeUserHandler;
            PutU32(pPayload + 3, e.iUserID);
            AppendGrowing(*pOut, iLength, pPayload);
        }
    }
};

// A string of the record: u32 length with its terminator, the bytes, the terminator
[[gnu::always_inline]] inline bool StringAt( const uint8_t *pData, uint32_t iEnd, uint32_t &iPos, const char *&pText, uint32_t &iLength )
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


// A record that may reach the message destination: the frame's whole payload, of the kind's type,
// its model name and every argument inside it (tags 0 to 10 with their sizes, texts ending in 0)
bool IsAcceptableRecord( uint8_t cKind, const uint8_t *pPayload, uint32_t iLength )
{
    static constexpr uint8_t aWidths[MessageManager::kTagCount] = { 0, 1, 1, 1, 2, 2, 4, 4, 4, 0, 4 };
    if (iLength < 12 || 2 + (uint32_t(pPayload[0]) | (uint32_t(pPayload[1]) << 8)) != iLength) return false;
    const uint8_t iType = pPayload[2];
    const bool bType = cKind == 'M' ? iType == MessageManager::kTypeUserHandler
                     : cKind == 'B' ? iType == MessageManager::kTypeSceneHandler
                     : iType == MessageManager::kTypeUserHandler || iType == MessageManager::kTypeSceneHandler;
    if (!bType) return false;
    uint32_t iPos = 7, n;
    const char *pText;
    if (!StringAt(pPayload, iLength, iPos, pText, n) || iPos >= iLength) return false;
    for (uint32_t iCount = pPayload[iPos++]; iCount; --iCount)
    {
        if (iPos >= iLength) return false;
        const uint8_t iTag = pPayload[iPos++];
        if (iTag >= MessageManager::kTagCount) return false;
        if (iTag == MessageManager::kTagString) { if (!StringAt(pPayload, iLength, iPos, pText, n)) return false; }
        else if (aWidths[iTag] > iLength - iPos) return false;
        else iPos += aWidths[iTag];
    }
    return true;
}

} // namespace

int64_t FindZVBINFrameTag( const uint8_t *pData, uint32_t iFrom, uint32_t iSize )
{
    if (pData == nullptr || iFrom > iSize) return -1;
    return iSize - iFrom >= 4 && IsZVBINFrameTagAt(pData + iFrom) ? int64_t(iFrom) : FindTag(pData, iFrom, iSize);
}

bool WriteZVBINMessageFrame( Buffer *pOut, ZVBINConnectionManager *pManager, CommandBuffer &oRecords, uint32_t iSenderID, uint32_t iTargetID )
{
    const uint32_t iCursor = oRecords.GetReadCursorPosition(), iSize = oRecords.GetDataSize();
    const uint8_t *p = oRecords.GetData();
    if (iCursor > iSize || iSize - iCursor < 3)
    {
        oRecords.SetReadCursorPosition(iSize);
        return true;
    }
    const uint32_t iRecord = 2 + (uint32_t(p[iCursor]) | (uint32_t(p[iCursor + 1]) << 8));
    if (iRecord > iSize - iCursor)
    {
        oRecords.SetReadCursorPosition(iSize);                      // a cut record: nothing to frame
        return true;
    }
    if (pOut == nullptr)
    {
        oRecords.SetReadCursorPosition(iCursor + iRecord);
        return true;
    }
    const bool bBroadcast = p[iCursor + 2] == MessageManager::kTypeSceneHandler;
    pOut->Reserve(pOut->GetDataSize() + ZVBINFrame::kHeaderSize + iRecord);
    AppendHeader(*pOut, TagOf(pManager), bBroadcast ? 'B' : 'M', iRecord, iSenderID, iTargetID);
    pOut->AddData(iRecord, oRecords.GetData() + iCursor);
    if (bBroadcast) return false;                                   // the cursor stays on the record
    oRecords.SetReadCursorPosition(iCursor + iRecord);
    return true;
}

bool WriteZVBINStreamFrame( const Buffer &oAudio, Buffer &oOut, ZVBINConnectionManager *pManager, uint32_t iSenderID, uint32_t iFormat )
{
    const char *pTag = TagOf(pManager);
    const Buffer *pAudio = &oAudio;
    Buffer oLocalScratch;
    if (&oAudio == &oOut)                                          // the output is emptied first: keep the bytes aside
    {
        Buffer &oScratch = pManager ? pManager->GetVoiceScratch() : oLocalScratch;
        oScratch.Empty(false);
        oScratch.AddData(oAudio.GetDataSize(), oAudio.GetData());
        pAudio = &oScratch;
    }
    const uint32_t D = pAudio->GetDataSize();
    oOut.Empty(false);
    oOut.Reserve(ZVBINFrame::kHeaderSize + ZVBINFrame::kVoicePrefixSize + D);
    AppendHeader(oOut, pTag, 'N', D + ZVBINFrame::kVoicePrefixSize, iSenderID, 0);
    uint8_t a[ZVBINFrame::kVoicePrefixSize];
    PutU32(a, D);
    PutU32(a + 4, iFormat);
    oOut.AddData(ZVBINFrame::kVoicePrefixSize, a);
    if (D) oOut.AddData(D, pAudio->GetData());
    return true;
}

uint32_t ParseZVBINFrames( ZVBINRequest &oConnection, Buffer &oReceived, CommandBuffer *pAIMessages, Buffer *pSessionFrames, Buffer *pVoiceFrames )
{
    Routing r { oConnection, oConnection.GetConnectionManager(), { } };
    const uint32_t iSize = oReceived.GetDataSize();
    uint8_t *pData = oReceived.GetData();
    uint32_t iPosition = 0, iConsumed = 0;
    oConnection.ClearHeldForAdmission();
    while (iPosition < iSize)
    {
        const int64_t iTag = FindZVBINFrameTag(pData, iPosition, iSize);
        if (iTag < 0)
        {
            // No tag: drop all but the last 3 bytes, which may begin one
            if (iSize - iPosition > 3) iConsumed = iSize - 3;
            break;
        }
        const uint32_t iFrame = uint32_t(iTag);
        if (iSize - iFrame < ZVBINFrame::kHeaderSize)
        {
            iConsumed = iFrame;                                     // the bytes in front of the tag go
            break;
        }
        uint8_t *f = pData + iFrame;
        const uint8_t cKind = f[ZVBINFrame::kKindOffset];
        const uint32_t L = U32At(f + ZVBINFrame::kLengthOffset);
        if (L > CapOf(cKind))
        {
            oConnection.RejectReceivedFrame(true, cKind, L);
            break;
        }
        const uint64_t iFrameSize = uint64_t(ZVBINFrame::kHeaderSize) + L;
        // A peer not admitted yet: only what its admission needs, judged by the header; a frame
        // held for the admission stays, unread, with what follows it
        const bool bAwaiting = oConnection.IsAwaitingAdmission();
        if (bAwaiting && !oConnection.AcceptBeforeAdmission(cKind, L, U32At(f + ZVBINFrame::kSenderOffset), iFrame + iFrameSize))
        {
            if (oConnection.IsHeldForAdmission()) iConsumed = iFrame;
            break;
        }
        if (iFrameSize > iSize - iFrame)
        {
            iConsumed = iFrame;
            break;
        }
        uint8_t *pPayload = f + ZVBINFrame::kHeaderSize;
        const uint32_t iTarget = U32At(f + ZVBINFrame::kTargetOffset);
        bool bBad = false;
        switch (cKind)
        {
        case 'B':
        case 'C':
        case 'M':
            if (!IsAcceptableRecord(cKind, pPayload, L)) { bBad = true; break; }
            if (!r.IsSenderBound(U32At(f + ZVBINFrame::kSenderOffset))) break;
            if (cKind == 'M')
            {
                if (r.IsLocal(iTarget))
                {
                    if (pAIMessages) AppendGrowing(*pAIMessages, L, pPayload);
                }
                else if (r.pManager && r.pManager->IsServer())
                {
                    r.pManager->Lock();
                    ZVBINRequest *p = r.pManager->GetUserConnection(iTarget);
                    if (p && p != &oConnection && !p->IsLoopBack()) p->QueueOutgoingData(uint32_t(iFrameSize), f);
                    r.pManager->Unlock();
                }
                break;
            }
            if (cKind == 'B' || !oConnection.IsOpenedHere()) r.FanOut(f, uint32_t(iFrameSize));
            r.DeliverToPlayers(pPayload, L, cKind == 'B' && oConnection.GetClientSideVersion() >= 2, iTarget, pAIMessages);
            break;
        case 'N':
            if (L < ZVBINFrame::kVoicePrefixSize || U32At(pPayload) != L - ZVBINFrame::kVoicePrefixSize) { bBad = true; break; }
            if (pVoiceFrames) AppendGrowing(*pVoiceFrames, uint32_t(iFrameSize), f);
            break;
        case 'S':
        case 'T':
        case 'Y':
            oConnection.SetIdleCount(0);
            oConnection.RestartTimers();
            oConnection.SetWaiting(false);
            if (bAwaiting) oConnection.NoteRequestBeforeAdmission(iTarget);
            if (pSessionFrames)
            {
                AppendGrowing(*pSessionFrames, uint32_t(iFrameSize), f);
                oConnection.CountSessionFrame();
            }
            break;
        default:
            break;                                                  // unknown kinds are skipped by their length
        }
        if (bBad)
        {
            oConnection.RejectReceivedFrame(false, cKind, L);
            break;
        }
        iPosition = iFrame + uint32_t(iFrameSize);
        iConsumed = iPosition;
    }
    if (oConnection.IsAwaitingAdmission()) oConnection.CountBeforeAdmission(iConsumed, iSize);
    return iConsumed;
}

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
