/*
 * Runs the client's per-frame work and routes outgoing messages between the relay session and the
 * host's hooks. Update is the driver: it applies a received environment document, announces local
 * users, flushes host events, starts pending HUD actions and sends captured voice, in that order.
 * Flushed messages enter through DispatchFlushedMessage, which offers them to the relay first and
 * turns to a hook only for those the relay did not take. Network sends look up their connection in
 * the ZVBIN connection manager, and without one nothing is sent. The HUD queues hold their entries
 * until the default player's action can be started.
 */
#include "EngineCore/Engine/ClientEnvironment.h"

#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

// ---------------------------------------------------------------------------------------------
// Frame

void ClientEnvironment::Update( )
{
    if (pGame == nullptr) return;
    if (!IsEmpty())
    {
        XMLNode *pRoot = GetDocument().RootElement();
        if (pRoot) ReadPlayerEnvironment(pRoot->GetChild("VE"), pGame);
        // Emptied even when the document has no root element; otherwise the same content would be
        // read again on the next frame.
        Empty();
    }
    if (IsRelaySessionActive()) AnnounceLocalUsers();
    FlushHostEvents();
    RunPendingHUDActionCommands();
    RunPendingHUDActionCalls();
    SendVoiceStreams();
}

// Missing network infos count as no session, so callers need no null test of their own.
bool ClientEnvironment::IsRelaySessionActive( )
{
    const Kernel::NetworkInfos *p = Kernel::GetInstance()->GetNetworkInfos();
    return p && p->iCurrentSessionStatus == 2;
}

// The session's main connection: the message connection, once connected or looping back
static ZVBINRequest *MainConnection( ZVBINConnectionManager *m )
{
    ZVBINRequest *c = m ? m->GetMessageConnection() : nullptr;
    return c && !c->IsClosed() && (c->IsConnected() || c->IsLoopBack()) ? c : nullptr;
}

// Gives each local player other than the default one a place on the main connection. Registering
// makes GetUserConnection return a connection for that ID, which is what keeps the hello request
// from going out again every frame. While the main connection is not ready nothing is registered,
// so the next Update tries again.
void ClientEnvironment::AnnounceLocalUsers( )
{
    ZVBINConnectionManager *m = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr;
    ZVBINRequest *c = MainConnection(m);
    if (c == nullptr) return;
    const uint32_t iDefault = pGame->GetDefaultPlayerID();
    for (uint32_t i = 0; i < pGame->GetPlayerCount(); ++i)
    {
        const GamePlayer *p = pGame->GetPlayerAt(i);
        if (p == nullptr || !p->IsLocal() || p->GetID() == iDefault || m->GetUserConnection(p->GetID())) continue;
        m->RegisterUserConnection(c, p->GetID());
        c->SendRequest(false, 0, ZVBINRequest::kRequestHello2, p->GetID());
    }
}

// Frames the captured sound of one local player at a time in oVoiceStream. The buffer is shared by
// all of them, so it is emptied before each capture; leftovers would be framed as the next
// player's voice.
void ClientEnvironment::SendVoiceStreams( )
{
    if (pGame == nullptr) return;
    ZVBINConnectionManager *m = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr;
    for (uint32_t i = 0; i < pGame->GetPlayerCount(); ++i)
    {
        GamePlayer *p = pGame->GetPlayerAt(i);
        if (p == nullptr || !p->IsLocal()) continue;
        oVoiceStream.Empty(false);
        uint8_t iKind = 0;
        uint16_t iFrequency = 0;
        if (!p->FlushSoundDiffusionCaptureStream(oVoiceStream, iKind, iFrequency)) continue;
        const uint32_t iID = p->GetID();
        ZVBINRequest *pOwn = m ? m->GetUserConnection(iID) : nullptr;
        // Tested after the capture was taken, so sound recorded while nobody listens is dropped
        // here instead of reaching a listener added later.
        if (p->GetSoundDiffusionListUserCount() == 0 || m == nullptr) { oVoiceStream.Empty(false); continue; }
        // The listeners learn of a changed list before the voice that goes to them
        if (p->HasSoundDiffusionListBeenModified() && pOwn)
        {
            pOwn->SendRequest(false, 0, ZVBINRequest::kRequestVoiceListeners, iID);
            p->SetSoundDiffusionListModified(false);
        }
        // The buffer is both source and target: it holds raw sound before the call and the framed
        // block after it. The last argument packs kind and frequency into one number, kind in the
        // upper 16 bits: kind 1 at 16000 gives 65536 + 16000 = 81536.
        WriteZVBINStreamFrame(oVoiceStream, oVoiceStream, m, iID, uint32_t(iKind) * 65536u + iFrequency);
        bool bQueued = false;
        // A server queues the block for each listener itself. A client queues it once, on the
        // speaker's own connection, however many listeners there are.
        if (m->IsServer())
        {
            ZVBINSharedFrames *pShared = nullptr;                   // one copy of the block for every listener
            for (uint32_t k = 0; k < p->GetSoundDiffusionListUserCount(); ++k)
            {
                const uint32_t iListener = p->GetSoundDiffusionListUserIDAt(k);
                // A connection meant for streams is preferred; the listener's ordinary user
                // connection is the fallback, and a listener with neither is skipped.
                ZVBINRequest *c = m->GetUserStreamConnection(iListener);
                if (c == nullptr) c = m->GetUserConnection(iListener);
                if (c) c->QueueOutgoingStreamData(oVoiceStream.GetDataSize(), oVoiceStream.GetData(), pShared);
                bQueued = bQueued || c;
            }
            ZVBINSharedFrames::Release(pShared);
        }
        else
        {
            ZVBINRequest *c = m->GetUserStreamConnection(iID);
            if (c == nullptr) c = pOwn;
            if (c) c->QueueOutgoingStreamData(oVoiceStream.GetDataSize(), oVoiceStream.GetData());
            bQueued = c != nullptr;
        }
        constexpr uint32_t kAudioOffset = ZVBINFrame::kHeaderSize + ZVBINFrame::kVoicePrefixSize;
        // The dump gets the sound alone, without frame header and voice prefix. The size test also
        // keeps the subtraction from wrapping on a block that has nothing after them.
        if (bQueued && oVoiceStream.GetDataSize() > kAudioOffset)
            ZVBINRequest::DumpVoiceBlock(true, oVoiceStream.GetData() + kAudioOffset, oVoiceStream.GetDataSize() - kAudioOffset);
        oVoiceStream.Empty(false);
    }
}

// Tells the session where a local player now is: a scene ID other than 0 sends the scene request,
// 0 sends the present request. Nothing is stored when there is no session or connection, so such a
// change is not sent later from here.
void ClientEnvironment::OnPlayerSceneChanged( GamePlayer *pPlayer, void *pEnvironment )
{
    const ClientEnvironment *e = static_cast<const ClientEnvironment *>(pEnvironment);
    if (e == nullptr || pPlayer == nullptr || !pPlayer->IsLocal() || !IsRelaySessionActive()) return;
    ZVBINConnectionManager *m = e->pNetworkManager ? e->pNetworkManager->GetZVBINConnectionManager() : nullptr;
    ZVBINRequest *c = m ? m->GetUserConnection(pPlayer->GetID()) : nullptr;
    if (c == nullptr) return;
    c->SendRequest(false, 0, pPlayer->GetSceneID() ? ZVBINRequest::kRequestScene : ZVBINRequest::kRequestPresent, pPlayer->GetID());
}

// The result does not say that a configuration was applied. False means an empty address or a file
// whose content was refused; an unreadable file, a missing network manager and a request still
// under way all return true.
bool ClientEnvironment::LoadEnvironment( const String &sAddress, bool bChecked )
{
    if (sAddress.IsEmpty()) return false;
    const bool bCheckedFile = bChecked && FileConfinement::IsFileAddress(sAddress);
    if (bCheckedFile || sAddress.Contains(ConstString("file:/")))
    {
        Buffer oData;
        if (bCheckedFile)
        {
            // The path its check resolved, opened as it is: a file that no longer opens there stays unread
            if (FileConfinement::ReadResolved(sAddress.Mid(7, sAddress.GetLength() - 7), sAddress, oData) != FileConfinement::kDone) return true;
        }
        else
        {
            String sPath(sAddress);
            FileUtils::ConvertToValidFileName(sPath);
            // "file:///abs" keeps its leading "/" on this platform
            if (std::strncmp(sAddress.GetSafeBuffer(), "file:///", 8) == 0 && sPath.GetLength() && sPath.GetBuffer()[0] != '\\')
                sPath = String("/") + sPath;
            if (!FileUtils::LoadFileBuffer(FileUtils::kPool0, sPath, oData)) return true;
        }
        if (pNetworkManager == nullptr) return true;
        // Loading happens at once for files, and a negative result is the one failure passed on to
        // the caller.
        return pNetworkManager->LoadNetworkConfiguration(reinterpret_cast<const char *>(oData.GetData()), int32_t(oData.GetDataSize()), true) >= 0;
    }
    // Other addresses: a GET whose reply is the configuration, applied when it arrives
    if (pNetworkManager && pNetworkManager->GetHTTPConnectionManager())
        pNetworkManager->CreateHTTPGetRequest(pNetworkManager->MakeAbsoluteURL(sAddress, String()), true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Flushed messages and host hooks

bool ClientEnvironment::DispatchFlushedMessage( CommandBuffer &oMessages, void *pEnvironment )
{
    // pEnvironment is the environment given along with this callback. The result is true only when
    // the relay both took the message and reported it consumed; a message given to a hook still
    // returns false.
    ClientEnvironment *e = static_cast<ClientEnvironment *>(pEnvironment);
    if (e == nullptr || oMessages.GetDataSize() == 0) return false;
    bool bSent = false;
    // Without an active session SendToRelay is not called at all and bSent stays false, so the
    // message goes on to the hooks.
    const bool bConsumed = IsRelaySessionActive() && e->SendToRelay(oMessages, bSent);
    if (bSent) return bConsumed;
    // Reached for messages to local users, for those without a route and for all messages outside
    // a session. The test spares decoding the handler name when no hook is installed.
    if (!e->aHooks.IsEmpty()) e->CallHook(oMessages);
    return false;
}

// A broadcast is framed from the default user and queued once on every open peer connection that
// carries messages (a server) or on the main connection (a client); the writer leaves it to be
// delivered here too. A message to a distant user with a route leaves by that route, unchanged.
bool ClientEnvironment::SendToRelay( CommandBuffer &oMessages, bool &bSent )
{
    ZVBINConnectionManager *m = pNetworkManager ? pNetworkManager->GetZVBINConnectionManager() : nullptr;
    uint32_t iUserID = 0, iSceneID = 0;
    // Target user and scene are only peeked at, so on a false return the message is still whole
    // for CallHook.
    if (m == nullptr || pGame == nullptr || !PeekAIMessageTargetID(oMessages, iUserID, iSceneID)) return false;
    // A scene ID other than 0 marks a broadcast and is tested before the user ID. bSent is set
    // whether or not a peer is open, so a broadcast in a session does not reach the hooks.
    if (iSceneID != 0)
    {
        bSent = true;
        return SendBroadcastToRelay(*m, oMessages, iSceneID);
    }
    // Local targets are left alone before any route is looked up, because a local user can have a
    // registered connection too (see AnnounceLocalUsers) and the message would otherwise leave by
    // it.
    if (IsLocalPlayer(iUserID)) return false;
    // Framed once, straight into the route's queue
    ZVBINRequest *c = m->GetUserConnectionOnMainThread(iUserID);
    if (c == nullptr) return false;
    bSent = true;
    return c->QueueMessageFrame(oMessages, pGame->GetDefaultPlayerID(), iUserID);
}

// Builds the frame in oNetworkFrames, a member reused for each broadcast and therefore emptied
// before and after. The result comes from the frame writer, not from the queueing, so it is the
// same with no peer connected.
bool ClientEnvironment::SendBroadcastToRelay( ZVBINConnectionManager &m, CommandBuffer &oMessages, uint32_t iSceneID )
{
    oNetworkFrames.Empty(false);
    const bool bConsumed = WriteZVBINMessageFrame(&oNetworkFrames, &m, oMessages, pGame->GetDefaultPlayerID(), iSceneID);
    if (m.IsServer())
    {
        ZVBINSharedFrames *pShared = nullptr;                       // one copy for every peer
        // The lock is held over the whole walk, so that count and indices stay valid while
        // connections come and go.
        m.Lock();
        for (uint32_t i = 0; i < m.GetConnectionCount(); ++i)
        {
            ZVBINRequest *c = m.GetConnectionAt(i);
            if (c->IsOpenedHere() || c->IsClosed() || !(c->GetConnectionKind() & ZVBINRequest::kKindMessages)) continue;
            c->QueueOutgoingFrame(oNetworkFrames.GetDataSize(), oNetworkFrames.GetData(), pShared);
        }
        m.Unlock();
        ZVBINSharedFrames::Release(pShared);
    }
    else if (ZVBINRequest *c = MainConnection(&m)) c->QueueOutgoingFrame(oNetworkFrames.GetDataSize(), oNetworkFrames.GetData());
    oNetworkFrames.Empty(false);
    return bConsumed;
}

// Finds the hook whose key equals the name peeked from the message, decodes the arguments into
// aHookArguments and calls it. The slots are members, overwritten by the next message, so a hook
// must copy what it wants to keep.
void ClientEnvironment::CallHook( CommandBuffer &oMessages )
{
    String sKey;
    uint8_t iCount = 0;
    const uint32_t iArguments = PeekAIMessageHandlerName(oMessages, sKey, iCount);
    if (iArguments == 0) return;
    EventHook *pHook = aHooks.Get(sKey);
    if (pHook == nullptr || *pHook == nullptr) return;
    void **ppUserData = aHookUserData.Get(sKey);

    // The arguments after the handler name, inside the record, into at most 64 slots
    const uint8_t *pData = oMessages.GetData();
    // A record starts with its length in two bytes, low byte first, which do not count themselves:
    // a length of 23 at cursor 0 ends the record at 25. The end is then cut to the buffer size, so
    // a length that claims too much cannot lead the reads past the data.
    const uint32_t iCursor = oMessages.GetReadCursorPosition();
    const uint32_t iRecordEnd = iCursor + 2 + (uint32_t(pData[iCursor]) | (uint32_t(pData[iCursor + 1]) << 8));
    const uint32_t iEnd = iRecordEnd < oMessages.GetDataSize() ? iRecordEnd : oMessages.GetDataSize();
    // iCount includes the handler name, so a count of 3 leaves two arguments. Zero is handled
    // apart because 0 - 1 would wrap to a huge number.
    const uint32_t n = iCount == 0 ? 0 : (uint32_t(iCount) - 1 > kMaxHookArguments ? kMaxHookArguments : uint32_t(iCount) - 1);
    uint32_t iPos = iArguments;
    bool bReadable = true;
    // Reads k bytes, low byte first: 34 12 gives 0x1234. The subtraction wraps if iPos is past
    // iEnd, which the second comparison catches. After one failure bReadable stays false and each
    // later read fails too, since the position of the next argument is no longer known.
    auto Take = [&]( uint32_t k, uint32_t &v ) {
        if (!bReadable || iEnd - iPos < k || iPos > iEnd) { bReadable = false; return false; }
        v = 0;
        for (uint32_t b = 0; b < k; ++b) v |= uint32_t(pData[iPos + b]) << (8 * b);
        iPos += k;
        return true;
    };
    for (uint32_t i = 0; i < n; ++i)
    {
        VLMX::AIVariable &a = aHookArguments[i];
        // Reset first, so a slot that cannot be read reaches the hook as a default variable and
        // not as a value from an earlier message.
        a = VLMX::AIVariable();
        uint32_t iTag = 0, v = 0;
        if (!Take(1, iTag)) continue;
        switch (iTag)
        {
        case 1: if (Take(1, v)) a.SetBooleanValue(v != 0); break;
        // The cast decides the sign: byte 0xFF is -1 here and 255 under tag 3.
        case 2: if (Take(1, v)) a.SetNumberValue(float(int8_t(v)));   break;
        case 3: if (Take(1, v)) a.SetNumberValue(float(uint8_t(v)));  break;
        case 4: if (Take(2, v)) a.SetNumberValue(float(int16_t(v)));  break;
        case 5: if (Take(2, v)) a.SetNumberValue(float(uint16_t(v))); break;
        case 6: if (Take(4, v)) a.SetNumberValue(float(int32_t(v)));  break;
        case 7: if (Take(4, v)) a.SetNumberValue(float(v));           break;
        // These four bytes are the bits of a float, so they are copied, not converted: 0x3F800000
        // gives 1.0, where tag 7 would give 1065353216.
        case 8: if (Take(4, v)) { float f; std::memcpy(&f, &v, 4); a.SetNumberValue(f); } break;
        case 9:
            if (Take(4, v))
            {
                // The length counts the closing zero, so "ab" is stored with 3. Length and final
                // zero are checked first because SetStringValue gets a bare pointer and no length.
                if (v == 0 || v > iEnd - iPos || pData[iPos + v - 1] != 0) { bReadable = false; break; }
                a.SetStringValue(reinterpret_cast<const char *>(pData + iPos));
                iPos += v;
            }
            break;
        default: bReadable = false; break;                          // an unknown tag: its size is unknown
        }
    }
    (*pHook)(uint8_t(n), aHookArguments, ppUserData ? *ppUserData : nullptr);
}

// ---------------------------------------------------------------------------------------------
// HUD actions

ClientEnvironment::ArgumentKind ClientEnvironment::ClassifyHUDActionArgument( const String &sText, bool bQuotesMakeStrings,
                                                                               bool &b, float &f, String &s )
{
    // Quotes are looked at before the other forms, so a quoted "12" stays the string 12 while a
    // plain 12 becomes a number. Only the output that belongs to the returned kind is meant to be
    // used.
    if (bQuotesMakeStrings && sText.GetLength() && sText.GetBuffer()[0] == '"')
    {
        s = sText.GetLength() >= 2 ? sText.Mid(1, sText.GetLength() - 2) : String();
        return kArgumentString;
    }
    if (sText.IsBoolean(&b)) return kArgumentBoolean;
    if (sText.IsFloat() && sText.IsFloat(&f)) return kArgumentNumber;
    s = sText;
    return kArgumentString;
}

// Splits the text at commas into at most iCount arguments and builds the form shown in the log:
// tag "open", count 2 and "1,true" give the texts 1 and true and the log text "open(1, true)".
// With fewer commas than the count asks for, fewer arguments result. Spaces are kept, and quotes
// do not protect a comma.
void ClientEnvironment::ParseHUDActionCommand( const String &sTag, uint32_t iCount, const String &sArguments, HUDActionArguments &o )
{
    o.aTexts.RemoveAll();
    o.sCallText = sTag;
    if (iCount == 0) return;
    o.sCallText += "(";
    uint32_t iPos = 0;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        const int iComma = iPos <= sArguments.GetLength() ? sArguments.FindFirst(",", iPos, sArguments.GetLength(), true, false) : -1;
        if (iComma < 0)
        {
            const String sLast = iPos < sArguments.GetLength() ? sArguments.Mid(iPos, sArguments.GetLength() - iPos) : String();
            o.aTexts.Add(sLast);
            o.sCallText += sLast;
            break;
        }
        const String sSegment = sArguments.Mid(iPos, uint32_t(iComma) - iPos);
        o.aTexts.Add(sSegment);
        o.sCallText += sSegment;
        o.sCallText += ", ";
        iPos = uint32_t(iComma) + 1;
    }
    o.sCallText += ")";
}

// The arguments are already separate here, so a comma inside one does no splitting. "open" with a
// and b is logged as "open : a, b".
void ClientEnvironment::ParseHUDActionCall( const PendingHUDActionCall &oCall, HUDActionArguments &o )
{
    o.aTexts.RemoveAll();
    o.sCallText = oCall.sTag;
    // The count is stored as the caller gave it, but CallHUDAction fills four texts at most, so
    // reading stops there.
    const uint32_t n = oCall.iArgumentCount < 4 ? oCall.iArgumentCount : 4;
    for (uint32_t i = 0; i < n; ++i)
    {
        o.aTexts.Add(oCall.aArguments[i]);
        o.sCallText += i == 0 ? " : " : ", ";
        o.sCallText += oCall.aArguments[i];
    }
}

namespace {

void PushArguments( HUDAction &oAction, const Array<String, 0> &aTexts, bool bQuotesMakeStrings )
{
    // The action belongs to the HUD tree and is used again, so arguments of its previous call have
    // to go first.
    oAction.ClearCallArguments();
    for (uint32_t i = 0; i < aTexts.GetCount(); ++i)
    {
        bool b = false;
        float f = 0.0f;
        String s;
        switch (ClientEnvironment::ClassifyHUDActionArgument(aTexts[i], bQuotesMakeStrings, b, f, s))
        {
        case ClientEnvironment::kArgumentBoolean: oAction.PushCallArgumentBoolean(b); break;
        case ClientEnvironment::kArgumentNumber:  oAction.PushCallArgumentNumber(f);  break;
        default:                                  oAction.PushCallArgumentString(s);  break;
        }
    }
}

} // namespace

// Starts queued commands in order of arrival. c refers to the head of the queue, so it must not be
// used once RemoveAt has run. Without a HUD tree the command is still removed, and the log shows
// an empty call.
bool ClientEnvironment::RunPendingHUDActionCommands( )
{
    if (pGame == nullptr) return false;
    while (aPendingCommands.GetCount())
    {
        const PendingHUDActionCommand &c = aPendingCommands[0];
        if (c.sTag.IsEmpty()) { aPendingCommands.RemoveAt(0); continue; }
        if (c.iArgumentCount >= 5)
        {
            Log::Warning(0, "too much LUA arguments (max = 4)");
            aPendingCommands.RemoveAt(0);
            continue;
        }
        String sText;
        GamePlayer *pPlayer = pGame->GetDefaultPlayer();
        HUDTree *pTree = pPlayer ? pPlayer->GetHUDTree() : nullptr;
        if (pTree)
        {
            HUDAction *pAction = pTree->GetActionFromTag(c.sTag);
            if (pAction == nullptr)
            {
                Log::WarningF(0, "No Action found named %s", c.sTag.GetSafeBuffer());
                aPendingCommands.RemoveAt(0);
                continue;
            }
            if (pAction->IsRunning())
            {
                Log::WarningF(0, "Action %s already running", c.sTag.GetSafeBuffer());
                // The command stays at the head and is tried again on the next Update. Everything
                // queued behind it waits as well, which keeps the order.
                return true;
            }
            HUDActionArguments o;
            ParseHUDActionCommand(c.sTag, c.iArgumentCount, c.sArguments, o);
            PushArguments(*pAction, o.aTexts, false);
            pTree->CallAction(pAction);
            sText = o.sCallText;
        }
        Log::MessageF(0, "Lua call : %s ", sText.GetSafeBuffer());
        aPendingCommands.RemoveAt(0);
    }
    return true;
}

// Works like RunPendingHUDActionCommands on a queue of its own, so a running action that holds up
// one queue does not hold up the other. Here quotes mark strings, and calls with more than four
// arguments are cut short, not refused.
bool ClientEnvironment::RunPendingHUDActionCalls( )
{
    if (pGame == nullptr) return false;
    while (aPendingCalls.GetCount())
    {
        const PendingHUDActionCall &c = aPendingCalls[0];
        if (c.sTag.IsEmpty()) { aPendingCalls.RemoveAt(0); continue; }
        String sText;
        GamePlayer *pPlayer = pGame->GetDefaultPlayer();
        HUDTree *pTree = pPlayer ? pPlayer->GetHUDTree() : nullptr;
        if (pTree)
        {
            HUDAction *pAction = pTree->GetActionFromTag(c.sTag);
            if (pAction == nullptr)
            {
                Log::WarningF(0, "No Action found named %s", c.sTag.GetSafeBuffer());
                aPendingCalls.RemoveAt(0);
                continue;
            }
            if (pAction->IsRunning())
            {
                Log::WarningF(0, "Action %s already running", c.sTag.GetSafeBuffer());
                return true;
            }
            HUDActionArguments o;
            ParseHUDActionCall(c, o);
            PushArguments(*pAction, o.aTexts, true);
            pTree->CallAction(pAction);
            sText = o.sCallText;
        }
        Log::MessageF(0, "Lua call : %s ", sText.GetSafeBuffer());
        aPendingCalls.RemoveAt(0);
    }
    return true;
}

}} // namespace Corvane::ClientCore
