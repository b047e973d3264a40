// Received voice: a relay server forwards each block to the users who listen to its sender, and
// every side plays the blocks it hears through one voice stream per connection.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/Network/NetworkEnvironment.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINFrame.h"
#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr uint32_t kLogNetwork = 116;

uint32_t U32At( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The object that hears relayed voice: the game's audio listener, else the default user's active
// camera (the objects the sound device listens from), else none
const Object *VoiceListener( const NetworkEnvironment &e )
{
    const Game *g = e.GetGame();
    if (g == nullptr) return nullptr;
    if (const Object *p = g->GetGlobalAudioListenerObject()) return p;
    const GamePlayer *pDefault = g->GetDefaultPlayer();
    return pDefault ? pDefault->GetActiveCamera() : nullptr;
}

// The voice dump files' prefix: fixed storage, read by the main thread only
char aVoiceDumpPrefix[1024] = { };

} // namespace

void ZVBINRequest::SetVoiceDumpPrefix( const char *pPrefix )
{
    const size_t n = pPrefix ? std::strlen(pPrefix) : 0;
    if (n >= sizeof(aVoiceDumpPrefix) - 16) { aVoiceDumpPrefix[0] = 0; return; }    // no room for the suffix
    std::memcpy(aVoiceDumpPrefix, pPrefix ? pPrefix : "", n + 1);
}

void ZVBINRequest::DumpVoiceBlock( bool bSent, const uint8_t *pAudio, uint32_t iSize )
{
    if (aVoiceDumpPrefix[0] == 0 || pAudio == nullptr || iSize == 0) return;
    char aPath[sizeof(aVoiceDumpPrefix) + 16];                      // the prefix and its longest suffix
    std::snprintf(aPath, sizeof(aPath), "%s.%s", aVoiceDumpPrefix, bSent ? "sent" : "received");
    std::FILE *f = std::fopen(aPath, "ab");
    if (f == nullptr) return;
    std::fwrite(pAudio, 1, iSize, f);
    std::fclose(f);
}

void ZVBINRequest::DestroyVoiceStream( )
{
    if (pVoiceStream == nullptr) return;
    Memory::Delete(pVoiceStream);                                   // leaves its converter first
    pVoiceStream = nullptr;
}

void ZVBINRequest::ComputeVoicePanning( const Vector3 &vSource, const Vector3 &vListener, const Vector3 &vListenerXAxis,
                                        float r, float f, float &fLeft, float &fRight )
{
    const Vector3 d = vSource - vListener;
    const float fDistance = d.Length();
    // Attenuation starts at the reference distance and stops growing at the maximum; a reference
    // distance beyond the maximum leaves the voice whole. A zero denominator (no reference distance,
    // and no distance or no rolloff) is no attenuation either.
    const float fClamped = std::max(r, std::min(fDistance, kMaxVoiceDistance));
    const float fDenominator = (fClamped - r) * f + r;
    float fGain = fDenominator > 0.0f ? r / fDenominator : 1.0f;
    if (!std::isfinite(fGain)) fGain = 1.0f;
    // The side: a source on the listener has none (a zero vector has no direction)
    float s = 0.0f;
    if (fDistance > 0.0f)
    {
        const float e = vListenerXAxis.DotProduct(d.Normalized());
        s = e * std::fabs(e);
        if (!std::isfinite(s)) s = 0.0f;
    }
    fLeft   = std::clamp((1.0f - s) * fGain, 0.2f, 1.0f);
    fRight  = std::clamp((1.0f + s) * fGain, 0.2f, 1.0f);
}

// A server takes a voice frame only from the connection bound to its sender: the sender's own
// message connection, or a connection that carries no user's messages, from the same host as the
// sender's message connection, which belongs to the first admitted user it carries voice for
// while no other open connection is that user's voice route. Its own loop-back carries its local
// users' voice.
bool ZVBINRequest::AcceptVoiceSender( ZVBINConnectionManager &m, uint32_t iSender, bool bCarriesMessages )
{
    if (bOpenedHere) return true;
    ZVBINRequest *pMessages = m.GetUserConnection(iSender);
    bool bAccepted;
    if (pMessages == this)                  bAccepted = true;
    else if (bCarriesMessages)              bAccepted = false;
    else if (iVoiceSender != kNoUser)       bAccepted = iVoiceSender == iSender;
    else
    {
        const ZVBINRequest *pVoice = m.GetUserStreamConnection(iSender);
        // Only from the host of the user's message connection: no other peer claims a voice first
        bAccepted = pMessages != nullptr && iPeerAddress != 0 && pMessages->GetPeerAddress() == iPeerAddress
                 && (pVoice == nullptr || pVoice == this);
        if (bAccepted)
        {
            iVoiceSender = iSender;
            bAdmitted = true;                                       // bound to an admitted user: no hello to wait for
        }
    }
    if (!bAccepted && ClaimUnboundSenderWarning())
        Log::WarningF(kLogNetwork, "Relay voice of user %u dropped: not bound to this connection", iSender);
    return bAccepted;
}

// The connections a sender's voice goes to: every listener that is not local, on its voice route
// or else its message route, each connection once. What came through this server's own loop-back
// was already sent to the listeners by this side's client: it is only played. True when a
// listener is local.
bool ZVBINRequest::ResolveVoiceListeners( ZVBINConnectionManager &m, const NetworkEnvironment &e, const GamePlayer &oSender,
                                          Array<ZVBINRequest *, 0> &aOut )
{
    const bool bForward = !bOpenedHere;
    bool bLocal = false;
    aOut.RemoveAll(false);
    m.Lock();                                                       // one lock for all the routes
    const uint32_t iMark = m.NextWalkMark();                        // each connection taken once
    for (uint32_t i = 0; i < oSender.GetSoundDiffusionListUserCount(); ++i)
    {
        const uint32_t iListener = oSender.GetSoundDiffusionListUserIDAt(i);
        if (e.IsLocalPlayer(iListener)) { bLocal = true; continue; }
        if (!bForward) continue;
        ZVBINRequest *p = m.GetUserStreamConnection(iListener);
        if (p == nullptr) p = m.GetUserConnection(iListener);
        // A loop-back would land in this process's own buffers, maybe this very one
        if (p == nullptr || p->IsLoopBack() || !p->MarkWalk(iMark)) continue;
        aOut.Add(p);
    }
    m.Unlock();
    return bLocal;
}

// A new format sets the stream up anew with the block as its whole input (what it held was in the
// old format); otherwise the block joins the input, after the part the decoder has consumed.
void ZVBINRequest::PlayVoiceBlock( const NetworkEnvironment &e, const GamePlayer &oSender, const uint8_t *pAudio,
                                   uint32_t D, int iFrequency, int iChannelCount )
{
    SNDDevice *pDevice = Kernel::GetInstance()->pSNDDevice;
    if (pDevice == nullptr || D == 0) return;
    if (pVoiceStream == nullptr && (pVoiceStream = Memory::New<SNDStream>()) == nullptr) return;
    SNDStream &s = *pVoiceStream;
    if (s.GetAudioFrequency() != iFrequency || s.GetAudioChannelCount() != iChannelCount)
    {
        if (s.GetAudioFrequency() != 0) pDevice->UnregisterStream(&s);
        s.SetTask(SNDStream::kTaskDecode | SNDStream::kTaskMix);
        s.SetAudioChannelCount(iChannelCount);
        s.SetAudioFrequency(iFrequency);
        s.LockInputAudioBuffer();
        s.GetInputAudioBuffer().Empty(false);
        s.GetInputAudioBuffer().AddData(D, pAudio);
        s.UnlockInputAudioBuffer();
        DumpVoiceBlock(false, pAudio, D);
        pDevice->RegisterStream(&s);
        return;
    }
    float fLeft = 1.0f, fRight = 1.0f;
    const Object *pSource = oSender.GetSoundSourceObject();
    const Object *pListener = pSource ? VoiceListener(e) : nullptr;
    if (pListener)
    {
        const Transform &t = pListener->GetTransform();
        ComputeVoicePanning(pSource->GetTransform().GetTranslation(Transform::kGlobalSpace), t.GetTranslation(Transform::kGlobalSpace),
                            t.GetXAxis(Transform::kGlobalSpace), oSender.GetSoundSourceReferenceDistance(),
                            oSender.GetSoundSourceRolloffFactor(), fLeft, fRight);
    }
    s.LockInputAudioBuffer();
    s.SetAudioPanning(fLeft, fRight);
    s.ClearInputAudioBuffer();
    s.GetInputAudioBuffer().AddData(D, pAudio);
    s.UnlockInputAudioBuffer();
    DumpVoiceBlock(false, pAudio, D);
}

// The frames of one sender that follow each other are relayed together: its listeners' connections
// are looked up once, and each gets the run of whole frames, unchanged, in one piece
void ZVBINRequest::HandleVoiceFrames( )
{
    ZVBINConnectionManager *m = GetConnectionManager();
    const NetworkEnvironment *e = pManager ? pManager->GetClientEnvironment() : nullptr;
    const bool bServer = m && m->IsServer();
    // Relaying never appends to this connection's frames (a loop-back is never a listener's
    // route), so the run's bytes stay where they are; what comes later waits for the next update
    const uint32_t iSize = oVoiceFrames.GetDataSize();
    uint32_t iPos = 0;
    int iCarriesMessages = -1;                                      // looked up once, when a server needs it
    uint32_t aSenders[8];                                           // the last distinct senders taken
    uint32_t nSenders = 0;
    // The sender of the frames in hand: its player, whether it is taken, whether a listener is local
    uint32_t iSender = kNoUser;
    const GamePlayer *pSender = nullptr;
    bool bTaken = false, bLocalListener = true;
    uint32_t iRunStart = 0, iRunEnd = 0;                            // the frames to relay, not yet queued
    if (m) m->HoldWakes();                                          // the relay thread sends once the walk is done
    auto Relay = [&] {
        ZVBINSharedFrames *pShared = nullptr;                       // one copy of the run for every listener
        for (uint32_t i = 0; i < aVoiceTargets.GetCount() && iRunEnd > iRunStart; ++i)
            aVoiceTargets[i]->QueueOutgoingStreamData(iRunEnd - iRunStart, oVoiceFrames.GetData() + iRunStart, pShared);
        ZVBINSharedFrames::Release(pShared);
        iRunStart = iRunEnd = 0;
    };
    while (iSize - iPos > 4)
    {
        const uint8_t *pData = oVoiceFrames.GetData();
        const int64_t iTag = iSize - iPos >= 4 && IsZVBINFrameTagAt(pData + iPos) ? int64_t(iPos) : FindZVBINFrameTag(pData, iPos, iSize);
        if (iTag < 0) { iPos = iSize - 3; break; }                  // the last 3 bytes may begin a tag
        const uint32_t f = uint32_t(iTag);
        if (iSize - f < ZVBINFrame::kHeaderSize) { iPos = f; break; }
        const uint8_t *pFrame = pData + f;
        const uint32_t L = U32At(pFrame + ZVBINFrame::kLengthOffset);
        if (uint64_t(L) > iSize - f - ZVBINFrame::kHeaderSize) { iPos = f; break; }    // waits for the rest
        iPos = f + ZVBINFrame::kHeaderSize + L;
        if (pFrame[ZVBINFrame::kKindOffset] != 'N' || L < ZVBINFrame::kVoicePrefixSize) continue;
        const uint8_t *pPayload = pFrame + ZVBINFrame::kHeaderSize;
        const uint32_t D = U32At(pPayload);
        const uint32_t iFormat = U32At(pPayload + 4);
        if (D != L - ZVBINFrame::kVoicePrefixSize) continue;
        const int iFrequency = int(iFormat & 0xFFFF);
        const int iChannelCount = int((iFormat >> 16) & 0xFF);
        if ((iChannelCount != 1 && iChannelCount != 2) || iFrequency == 0) continue;
        const uint32_t iFrameSender = U32At(pFrame + ZVBINFrame::kSenderOffset);
        if (iFrameSender != iSender || pSender == nullptr)
        {
            Relay();
            iSender = iFrameSender;
            pSender = e ? e->GetPlayer(iSender) : nullptr;
            bTaken = pSender != nullptr;
            bLocalListener = true;
            aVoiceTargets.RemoveAll(false);
            if (bTaken && bServer)
            {
                if (iCarriesMessages < 0) iCarriesMessages = m->GetConnectionUserId(this) != kNoUser ? 1 : 0;
                bTaken = AcceptVoiceSender(*m, iSender, iCarriesMessages == 1);
                if (bTaken) bLocalListener = ResolveVoiceListeners(*m, *e, *pSender, aVoiceTargets);
            }
        }
        if (!bTaken) continue;
        if (bServer)
        {
            if (iRunEnd != f) { Relay(); iRunStart = f; }          // a run holds frames that follow each other
            iRunEnd = iPos;
        }
        if (bLocalListener) PlayVoiceBlock(*e, *pSender, pPayload + ZVBINFrame::kVoicePrefixSize, D, iFrequency, iChannelCount);
        if (std::find(aSenders, aSenders + nSenders, iSender) == aSenders + nSenders)
        {
            if (nSenders == 8) std::memmove(aSenders, aSenders + 1, 7 * sizeof(uint32_t));
            else ++nSenders;
            aSenders[nSenders - 1] = iSender;
        }
    }
    Relay();
    if (m) m->ReleaseWakes();
    aVoiceTargets.RemoveAll(false);
    if (iPos >= oVoiceFrames.GetDataSize()) oVoiceFrames.Empty(oVoiceFrames.GetCapacity() > kKeptReceiveCapacity);
    else if (iPos) oVoiceFrames.RemoveLeft(iPos);
    // The connection becomes the route of the voices it carried. One that carries messages keeps
    // them: only a voice-only connection is of the voice kind alone.
    if (m == nullptr || nSenders == 0) return;
    const uint8_t iKind = GetConnectionKind();
    for (uint32_t i = 0; i < nSenders; ++i) m->RegisterUserStreamConnection(this, aSenders[i]);
    SetConnectionKind((iKind & kKindMessages) ? uint8_t(iKind | kKindVoice) : kKindVoice);
}

}} // namespace Corvane::ClientCore
