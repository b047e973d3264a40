#include "EngineCore/Network/Http/HTTPConnectionManager.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/URLEscape.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPCookies.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/ServerTables.h"
#include "Platform/Posix/Socket_Posix.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

static constexpr int kNetworkCategory = 116;
static constexpr int kTransferCategory = 102;

namespace {

void SleepMilliseconds( uint32_t n )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(n));
}

bool IsRedirectStatus( const String &sHeaders )
{
    const int32_t iCode = GetHTTPStatusCode(sHeaders);
    return iCode == 301 || iCode == 302 || iCode == 307;
}

void SetRedirectFailure( HTTPRequest &r, HTTPTransferFailure::Cause e )
{
    HTTPTransferFailure o;
    o.eCause = e;
    o.sHost = r.GetConnectHost();
    o.iPort = r.GetConnectPort();
    o.bAnswered = true;
    o.iCode = int32_t(HTTPConnectionManager::kMaxRedirects);
    r.SetFailure(o);
}

} // namespace

HTTPConnectionManager::HTTPConnectionManager( )
{
    SetName("HTTPConnections");
    aChannels.AddEmpty(kChannelCount, false);
    for (uint32_t i = 0; i < kChannelCount; ++i) aChannels[i] = nullptr;
}

HTTPConnectionManager::~HTTPConnectionManager( )
{
    bStopThread.store(true);
    oWake.Signal();
    while (IsRunning()) SleepMilliseconds(1);
    for (HTTPRequest *p : aQueue) Memory::Delete(p);
    aQueue.RemoveAll();
    for (uint32_t i = 0; i < aChannels.GetCount(); ++i)
    {
        CloseChannel(i);
        if (aChannels[i]) Memory::Delete(aChannels[i]);
        aChannels[i] = nullptr;
    }
}

void HTTPConnectionManager::SetMaxRequests( int32_t n )
{
    iMaxConcurrent = uint16_t(n < 1 ? 1 : n > kMaxRequestLimit ? kMaxRequestLimit : n);
}

uint32_t HTTPConnectionManager::GetOccupiedChannelCount( ) const
{
    uint32_t n = 0;
    for (const HTTPRequest *p : aChannels) if (p) ++n;
    return n;
}

// The channels change on the main thread only; the flag is the thread's atomic
bool HTTPConnectionManager::HasConnected( const void *pRequester ) const
{
    for (const HTTPRequest *p : aChannels) if (p && !p->IsFinished() && p->GetDataArg1() == pRequester && p->HasConnected()) return true;
    return false;
}

void HTTPConnectionManager::LockWaiting( )
{
    if (oLock.TryLock()) return;
    iLockWaits.fetch_add(1);
    oLock.Lock();
}

// ---------------------------------------------------------------------------------------------
// Creation (main thread)

String HTTPConnectionManager::GetHostCookie( const String &sHost, uint32_t &iHostKey )
{
    iHostKey = 0;
    if (pOwner == nullptr) return String();
    ServerTables &o = pOwner->GetServerTables();
    ServerInfos *p = o.FindHost(sHost);
    if (p == nullptr) p = o.AddHost(sHost, String());
    if (p == nullptr) return String();
    iHostKey = p->iKey;
    return p->sSession;
}

bool HTTPConnectionManager::PrepareRequest( const String &sURL, const String &sCookie, String &sHost, int32_t &iPort, bool &bSecure,
                                            String &sUseCookie, uint32_t &iHostKey )
{
    bool bValid = false;
    ParseURL(sURL, sHost, iPort, bSecure, &bValid);
    iHostKey = 0;
    sUseCookie = String();
    if (pOwner == nullptr || pOwner->GetClientType() == 0) return bValid;
    const String sEntryCookie = GetHostCookie(sHost, iHostKey);
    sUseCookie = sCookie.IsEmpty() ? sEntryCookie : sCookie;
    return bValid;
}

bool HTTPConnectionManager::QueueRequest( HTTPRequest *p, const String &sHost, int32_t iPort, bool bSecure, uint32_t iHostKey,
                                          HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                          HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                          HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                          HTTPRequest::FailureCallback pFailure )
{
    p->SetDataCallback(pData, pData1, pData2);
    p->SetPauseCallback(pPause, pPause1, pPause2);
    p->SetCancelCallback(pCancel, pCancel1, pCancel2);
    p->SetFailureCallback(pFailure);
    p->SetHostKey(iHostKey);
    p->SetTransport(iTransport);
    p->SetHost(sHost, iPort, bSecure);
    if (aQueue.Add(p) != aQueue.kInvalidIndex) return true;
    Memory::Delete(p);
    return false;
}

// The line after the creation warning: the address (escaped, so that the log takes it as one line)
// and why
void HTTPConnectionManager::LogCreationFailure( const char *pKind, const String &sURL, bool bValidTarget )
{
    Log::WarningF(kNetworkCategory, "Failed to create HTTP %s Request.", pKind);
    Log::WarningF(kNetworkCategory, "%s: %s", URLEscape::Escaped(sURL).GetSafeBuffer(),
                  bValidTarget ? "the request cannot be made (a cookie or referer with a line break, or no memory)"
                               : "the address names no host and port that can be reached");
}

void HTTPConnectionManager::ReportFailure( HTTPRequest &r )
{
    if (!r.TakeFailureToReport()) return;
    Log::WarningF(kTransferCategory, "%s: %s", URLEscape::Escaped(r.GetURL()).GetSafeBuffer(), r.GetFailure().Describe().GetSafeBuffer());
}

bool HTTPConnectionManager::CreateHTTPGetRequest( HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                                  HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                                  HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                                  const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure )
{
    String sHost, sUseCookie;
    int32_t iPort = 0;
    bool bSecure = false;
    uint32_t iHostKey = 0;
    HTTPRequest *p = nullptr;
    const bool bValid = PrepareRequest(sURL, sCookie, sHost, iPort, bSecure, sUseCookie, iHostKey);
    if (bValid) p = HTTPRequest::CreateGet(pOwner, sURL, sUseCookie);
    if (p == nullptr)
    {
        LogCreationFailure("Get", sURL, bValid);
        return false;
    }
    return QueueRequest(p, sHost, iPort, bSecure, iHostKey, pData, pData1, pData2, pPause, pPause1, pPause2, pCancel, pCancel1, pCancel2, pFailure);
}

bool HTTPConnectionManager::CreateHTTPPostRequest( HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                                   HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                                   HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                                   const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure )
{
    String sHost, sUseCookie;
    int32_t iPort = 0;
    bool bSecure = false;
    uint32_t iHostKey = 0;
    HTTPRequest *p = nullptr;
    const bool bValid = PrepareRequest(sURL, sCookie, sHost, iPort, bSecure, sUseCookie, iHostKey);
    if (bValid) p = HTTPRequest::CreatePost(sURL, sUseCookie, oFormBuffer, pOwner);
    oFormBuffer.Empty(false);
    if (p == nullptr)
    {
        LogCreationFailure("Post", sURL, bValid);
        return false;
    }
    return QueueRequest(p, sHost, iPort, bSecure, iHostKey, pData, pData1, pData2, pPause, pPause1, pPause2, pCancel, pCancel1, pCancel2, pFailure);
}

bool HTTPConnectionManager::CreateHTTPFilePostRequest( const Buffer &oFile, const String &sFileName,
                                                       HTTPRequest::DataCallback pData, void *pData1, void *pData2,
                                                       HTTPRequest::ArgCallback pPause, void *pPause1, void *pPause2,
                                                       HTTPRequest::ArgCallback pCancel, void *pCancel1, void *pCancel2,
                                                       const String &sURL, const String &sCookie, HTTPRequest::FailureCallback pFailure )
{
    String sHost, sUseCookie;
    int32_t iPort = 0;
    bool bSecure = false;
    uint32_t iHostKey = 0;
    HTTPRequest *p = nullptr;
    const bool bValid = PrepareRequest(sURL, sCookie, sHost, iPort, bSecure, sUseCookie, iHostKey);
    if (bValid) p = HTTPRequest::CreateFilePost(sFileName, sURL, sUseCookie, oFile, pOwner);
    if (p == nullptr)
    {
        LogCreationFailure("File Post", sURL, bValid);
        return false;
    }
    return QueueRequest(p, sHost, iPort, bSecure, iHostKey, pData, pData1, pData2, pPause, pPause1, pPause2, pCancel, pCancel1, pCancel2, pFailure);
}

// ---------------------------------------------------------------------------------------------
// Form buffer

// Form encoding: unreserved bytes as they are, a blank as "+", every other byte as "%XX"
void HTTPConnectionManager::AddFormValue( Buffer &o, const uint8_t *p, uint32_t n )
{
    static const char kHex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t c = p[i];
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (bPlain) o.AddData(1, &c);
        else if (c == ' ') o.AddData(1, "+");
        else
        {
            const char aEscape[3] = { '%', kHex[c >> 4], kHex[c & 15] };
            o.AddData(3, aEscape);
        }
    }
}

void HTTPConnectionManager::AddPostValue( const String &sKey, uint32_t iReserve, const String &sValue )
{
    if (iReserve) oFormBuffer.Reserve(oFormBuffer.GetDataSize() + iReserve);
    if (sKey.IsEmpty()) return;
    if (oFormBuffer.GetDataSize()) oFormBuffer.AddData(1, "&");
    AddFormValue(oFormBuffer, reinterpret_cast<const uint8_t *>(sKey.GetBuffer()), sKey.GetLength());
    oFormBuffer.AddData(1, "=");
    AddFormValue(oFormBuffer, reinterpret_cast<const uint8_t *>(sValue.GetSafeBuffer()), sValue.GetLength());
}

void HTTPConnectionManager::AddPostData( const String &sKey, uint32_t iReserve, const Buffer &oValue )
{
    if (iReserve) oFormBuffer.Reserve(oFormBuffer.GetDataSize() + iReserve);
    if (sKey.IsEmpty()) return;
    if (oFormBuffer.GetDataSize()) oFormBuffer.AddData(1, "&");
    AddFormValue(oFormBuffer, reinterpret_cast<const uint8_t *>(sKey.GetBuffer()), sKey.GetLength());
    oFormBuffer.AddData(1, "=");
    AddFormValue(oFormBuffer, oValue.GetData(), oValue.GetDataSize());
}

void HTTPConnectionManager::AddPostText( const String &sText )
{
    if (sText.GetLength()) oFormBuffer.AddData(sText.GetLength(), sText.GetBuffer());
}

// ---------------------------------------------------------------------------------------------
// Channels (main thread)

void HTTPConnectionManager::CloseChannel( uint32_t iChannel )
{
    if (iChannel >= aChannels.GetCount()) return;
    HTTPRequest *p = aChannels[iChannel];
    if (p == nullptr || p->IsFinished()) return;
    // The cookies the response set go to its host's entry and to the entries of the same host
    // (a URL entry of that host, or one of the same registered site); never to unrelated hosts
    if (pOwner && pOwner->GetClientType() != 0 && !p->GetCookies().IsEmpty() && p->GetHostKey() != 0)
    {
        ServerTables &o = pOwner->GetServerTables();
        ServerInfos *pEntry = o.aHosts.Get(p->GetHostKey());
        if (pEntry) HTTPCookies::Merge(pEntry->sSession, p->GetCookies());
        const String sHost = HTTPCookies::GetHostOf(p->GetURL());
        const String &sURL = p->GetURL();
        const int iDot = sURL.FindFirst('.');
        const String sTail = iDot >= 0 && uint32_t(iDot) < sURL.GetLength() ? sURL.Right(sURL.GetLength() - uint32_t(iDot)) : String();
        for (uint32_t i = 0; i < o.aHosts.GetCount(); ++i)
        {
            ServerInfos &e = *o.aHosts.GetAt(i);
            if (&e == pEntry) continue;
            const String sEntryHost = HTTPCookies::GetHostOf(e.sHost);
            const bool bSameHost = !sHost.IsEmpty() && sEntryHost == sHost;
            const bool bTail = !sTail.IsEmpty() && e.sHost.GetLength() >= sTail.GetLength()
                            && e.sHost.Right(sTail.GetLength()) == sTail && HTTPCookies::ShareRegistrableDomain(sEntryHost, sHost);
            if (bSameHost || bTail) HTTPCookies::Merge(e.sSession, p->GetCookies());
        }
    }
    p->SetFinished(true);
}

void HTTPConnectionManager::EndPendingStatus( )
{
    if (pOwner && pOwner->GetNetworkStatus() == ServerTables::kStatusPending) pOwner->SetNetworkStatus(ServerTables::kStatusNone);
}

void HTTPConnectionManager::FailChannel( uint32_t iChannel, HTTPRequest &r, bool bTimeout )
{
    if (!bTimeout) Log::WarningF(kTransferCategory, "%s failed", r.GetURL().GetSafeBuffer());
    r.SetFailed();
    r.DeliverData();
    EndPendingStatus();
    CloseChannel(iChannel);
}

// A redirect response: the request moves on to its Location as a new queued request. Relative
// Locations resolve against the redirected URL and keep its host, port and TLS; a move to another
// host takes that host's cookies; leaving TLS for plain HTTP and an 11th redirect fail.
bool HTTPConnectionManager::Redirect( uint32_t iChannel, HTTPRequest &r )
{
    String sLocation, sURL;
    if (!HTTPCookies::FindLocation(r.GetResponseHeaders(), sLocation)) return false;
    r.CollectCookies();
    String sHost;
    int32_t iPort = 0;
    bool bSecure = false, bValid = false;
    const bool bResolved = HTTPCookies::ResolveLocation(r.GetURL(), sLocation, sURL);
    if (bResolved) ParseURL(sURL, sHost, iPort, bSecure, &bValid);
    if (!bResolved || !bValid || (r.IsSecure() && !bSecure) || r.GetRedirectCount() >= kMaxRedirects)
    {
        const HTTPTransferFailure::Cause e = !bResolved || !bValid ? HTTPTransferFailure::kBadRedirect
                                           : r.IsSecure() && !bSecure ? HTTPTransferFailure::kInsecureRedirect : HTTPTransferFailure::kTooManyRedirects;
        SetRedirectFailure(r, e);
        FailChannel(iChannel, r, false);
        return true;
    }
    // The cookies the redirect set are kept before the next request is made
    CloseChannel(iChannel);
    const String sOldHost = HTTPCookies::GetHostOf(r.GetURL());
    HTTPRequest *pNew = nullptr;
    uint32_t iHostKey = r.GetHostKey();
    if (HTTPCookies::GetHostOf(sURL) == sOldHost) pNew = HTTPRequest::CreateRedirect(r, sURL, nullptr);
    else
    {
        String sCookie;
        if (pOwner && pOwner->GetClientType() != 0) sCookie = GetHostCookie(sHost, iHostKey);
        else iHostKey = 0;
        pNew = HTTPRequest::CreateRedirect(r, sURL, &sCookie);
    }
    if (pNew == nullptr)
    {
        // The old channel is closed already: its requester still learns the failure
        SetRedirectFailure(r, HTTPTransferFailure::kBadRedirect);
        Log::WarningF(kTransferCategory, "%s failed", r.GetURL().GetSafeBuffer());
        r.SetFailed();
        r.DeliverData();
        EndPendingStatus();
        return true;
    }
    pNew->SetHostKey(iHostKey);
    pNew->SetHost(sHost, iPort, bSecure);
    if (aQueue.Add(pNew) == aQueue.kInvalidIndex) Memory::Delete(pNew);
    return true;
}

void HTTPConnectionManager::Update( )
{
    // Everything below touches what the thread reads and writes: a busy lock leaves it all to the next frame
    if (!oLock.TryLock()) return;
    bInUpdate = true;
    bool bActivity = false;
    // A body that held the reading back and is taken now lets the thread read on
    bool bHeld = false;
    for (const HTTPRequest *p : aChannels)
        bHeld = bHeld || (p && !p->IsFinished() && p->HasHeaders() && p->GetResponseBody().GetDataSize() >= HTTPRequest::kMaxUndeliveredBody);

    // 1. Finished requests are freed
    for (uint32_t i = 0; i < aChannels.GetCount(); ++i)
    {
        HTTPRequest *p = aChannels[i];
        if (p == nullptr || !p->IsFinished()) continue;
        Memory::Delete(p);
        aChannels[i] = nullptr;
        bActivity = true;
    }

    // 2. Running requests; each failure delivered says why once
    for (uint32_t i = 0; i < aChannels.GetCount(); ++i)
    {
        HTTPRequest *p = aChannels[i];
        if (p == nullptr || p->IsFinished()) continue;
        if (UpdateChannel(i, *p)) bActivity = true;
        ReportFailure(*p);
    }

    // 3. At most one start, and only in a quiet frame (a start wakes the thread itself)
    if (!bActivity) StartQueuedRequest();
    EnsureThread();
    bInUpdate = false;
    oLock.Unlock();
    // Closed and freed channels need nothing of the thread: it drops them at its next look, and a
    // wake for them would cost a pass per transfer. A body taken that held the reading back does.
    if (bHeld) Wake();
}

// One running request's frame (the lock held): cancel, redirect, failure, delivery, pause or
// time-out; true when something happened
bool HTTPConnectionManager::UpdateChannel( uint32_t i, HTTPRequest &r )
{
    if (r.AskCancel())
    {
        if (!r.IsStatusOK() && r.IsComplete()) return false;
        r.SetFailed();
        CloseChannel(i);
        return true;
    }
    if (r.GetBytesTransferred() > 0) r.SetDataSeen(true);
    if (!r.IsRedirectChecked() && r.HasHeaders())
    {
        r.SetRedirectChecked(true);
        if (IsRedirectStatus(r.GetResponseHeaders()) && Redirect(i, r)) return true;
    }
    if (r.HasFailed())
    {
        r.SetFailed();
        r.DeliverData();
        EndPendingStatus();
        CloseChannel(i);
        return true;
    }
    if (r.IsComplete() && r.IsStatusOK())
    {
        if (r.DeliverData())
        {
            CloseChannel(i);
            return true;
        }
        if (!r.IsTimedOut()) return false;
        r.DeliverData();
        if (!r.IsLengthUnknown() && r.GetBytesDelivered() == 0) Log::WarningF(kTransferCategory, "%s timeout", r.GetURL().GetSafeBuffer());
        CloseChannel(i);
        return true;
    }
    if (r.IsComplete())
    {
        FailChannel(i, r, false);
        return true;
    }
    const bool bDone = r.DeliverData();
    if (bDone)
    {
        // A requester that is done with a transfer before its head came (it refused it) ends it too
        if (!r.HasHeaders() || r.GetDataCallback() || r.IsLengthUnknown())
        {
            CloseChannel(i);
            return true;
        }
        return false;
    }
    if (r.IsPaused())
    {
        HTTPRequest *pCopy = Memory::New<HTTPRequest>(pOwner);
        if (pCopy)
        {
            pCopy->CopyFrom(r);
            pCopy->SetChannel(-1);
            if (aQueue.Add(pCopy) == aQueue.kInvalidIndex) Memory::Delete(pCopy);
        }
        CloseChannel(i);
        return true;
    }
    // Time-out: a stopped owner ends every transfer at once
    const bool bStopped = pOwner && pOwner->IsStopped();
    if (!bStopped && !r.IsTimedOut()) return false;
    r.NoteTimeOut();
    const bool bNothing = r.GetBytesTransferred() == 0 && !r.IsDataSeen();
    bool bFail = bNothing;
    if (!bFail)
    {
        r.EndAtTimeOut();
        bFail = !r.DeliverData();
    }
    if (bFail)
    {
        r.SetFailed();
        r.DeliverData();
    }
    // Bytes missing from a known length fail it too (the end above delivered the failure)
    bFail = bFail || !r.IsStatusOK();
    EndPendingStatus();
    // A transfer that fails at its time-out always says so, also after part of it was delivered
    if (bFail || (!r.IsLengthUnknown() && r.GetBytesDelivered() == 0)) Log::WarningF(kTransferCategory, "%s timeout", r.GetURL().GetSafeBuffer());
    CloseChannel(i);
    return true;
}

void HTTPConnectionManager::StartQueuedRequest( )
{
    const uint32_t iOccupied = GetOccupiedChannelCount();
    const uint32_t iFree = iMaxConcurrent > iOccupied ? iMaxConcurrent - iOccupied : 0;
    if (iFree == 0 || aQueue.IsEmpty()) return;
    uint32_t iQueued = 0;
    for (uint32_t j = 0; j < iFree; ++j)
    {
        const uint32_t iSlot = (iCursor + j) % kChannelCount;
        if (aChannels[iSlot]) continue;
        for (;;)
        {
            if (iQueued >= aQueue.GetCount()) return;
            HTTPRequest *p = aQueue[iQueued];
            if (p->AskCancel())
            {
                if (aQueue.Remove(p)) Memory::Delete(p);
                return;
            }
            if (p->IsPaused())
            {
                p->SetPaused(p->AskPause());
                if (p->IsPaused())
                {
                    ++iQueued;
                    continue;
                }
            }
            break;
        }
        // The callbacks may have created or cancelled requests: the one chosen must still be there
        if (iQueued >= aQueue.GetCount()) return;
        HTTPRequest *pQueued = aQueue[iQueued];
        HTTPRequest *pNew = Memory::New<HTTPRequest>(pOwner);
        if (pNew == nullptr) return;
        pNew->CopyFrom(*pQueued);
        pNew->SetChannel(int32_t(iSlot));
        aQueue.RemoveAt(iQueued);
        Memory::Delete(pQueued);
        aChannels[iSlot] = pNew;
        pNew->RestartTimers();
        EnsureThread();
        Wake();
        iCursor = uint16_t((iCursor + 1) % kChannelCount);
        return;
    }
}

// The thread leaves once no request takes part; a request placed while it was leaving starts it again
void HTTPConnectionManager::EnsureThread( )
{
    if (IsRunning() || bStopThread.load()) return;
    for (const HTTPRequest *p : aChannels)
    {
        if (p && !p->IsFinished() && !p->HasFailed())
        {
            Start();
            return;
        }
    }
}

void HTTPConnectionManager::CancelRequestsOf( const void *pRequester )
{
    for (uint32_t i = 0; i < aChannels.GetCount(); ++i)
    {
        const HTTPRequest *p = aChannels[i];
        if (p && p->GetDataArg1() == pRequester) CloseChannel(i);
    }
    for (uint32_t i = aQueue.GetCount(); i > 0; --i)
    {
        HTTPRequest *p = aQueue[i - 1];
        if (p->GetDataArg1() != pRequester) continue;
        aQueue.RemoveAt(i - 1);
        Memory::Delete(p);
    }
}

void HTTPConnectionManager::CancelAllConnections( bool )
{
    bStopThread.store(true);
    LockWaiting();
    for (HTTPRequest *p : aQueue) Memory::Delete(p);
    aQueue.RemoveAll();
    for (uint32_t i = 0; i < aChannels.GetCount(); ++i)
    {
        HTTPRequest *p = aChannels[i];
        if (p == nullptr) continue;
        // From a callback inside Update the request is still in use: it is freed by the next Update
        if (bInUpdate) p->SetFinished(true);
        else
        {
            Memory::Delete(p);
            aChannels[i] = nullptr;
        }
    }
    if (aChannels.GetCount() != kChannelCount && !bInUpdate)
    {
        aChannels.RemoveAll();
        aChannels.AddEmpty(kChannelCount, false);
        for (uint32_t i = 0; i < kChannelCount; ++i) aChannels[i] = nullptr;
    }
    bStopThread.store(false);
    oLock.Unlock();
    Wake();
}

// ---------------------------------------------------------------------------------------------
// The thread

uint32_t HTTPConnectionManager::Run( )
{
    if (iTransport == HTTPRequest::kTransportTCP) PumpSockets();
    return 0;
}

// Waits in poll on the channels' sockets and on the wake event the main thread signals when it
// places a request or takes a body that held the reading back. The pass interval is only the
// longest wait when nothing happens (1 ms after activity, growing by 1 ms per idle pass to 500 ms);
// a pass that moved bytes goes straight on to the next wait.
void HTTPConnectionManager::PumpSockets( )
{
    Socket_Posix::WaitEntry aWait[kChannelCount + 1];
    HTTPRequest *aRequests[kChannelCount];
    int aSockets[kChannelCount];
    bool aBuffered[kChannelCount];
    while (!bStopThread.load())
    {
        uint32_t n = 0;
        bool bBuffered = false, bConnected = false;
        oLock.Lock();
        for (uint32_t i = 0; i < aChannels.GetCount() && n < kChannelCount; ++i)
        {
            HTTPRequest *p = aChannels[i];
            if (p == nullptr || p->IsFinished() || p->HasFailed()) continue;
            if (p->GetSocket() < 0)
            {
                p->Connect();
                if (p->GetSocket() < 0) continue;
                // A socket just connected takes the request text at once
                if (p->IsToSend() && p->SendStep()) bConnected = true;
            }
            Socket_Posix::WaitEntry &e = aWait[n];
            e = Socket_Posix::WaitEntry();
            e.bWrite = p->IsToSend();
            // A body the requester has not taken holds the reading back
            e.bRead = !(p->HasHeaders() && p->GetResponseBody().GetDataSize() >= HTTPRequest::kMaxUndeliveredBody) && !p->IsComplete();
            // A socket nothing is asked of stays out of the wait: its hang-up would end every wait
            e.iSocket = e.bRead || e.bWrite ? p->GetSocket() : -1;
            aSockets[n] = p->GetSocket();
            // Records OpenSSL holds whole are ready whatever the socket says
            aBuffered[n] = e.bRead && p->HasBufferedData();
            bBuffered = bBuffered || aBuffered[n];
            aRequests[n] = p;
            ++n;
        }
        oLock.Unlock();
        if (n == 0)
        {
            // No request takes part: the thread ends, after lingering one longest pass for a next
            // request (a page's requests come one after another; each would start a thread anew)
            Socket_Posix::WaitEntry w;
            w.iSocket = oWake.GetDescriptor();
            w.bRead = true;
            if (w.iSocket < 0 || Socket_Posix::WaitReady(&w, 1, kMaxThreadSleep * 1000u) <= 0) break;
            oWake.Drain();
            continue;
        }

        Socket_Posix::WaitEntry &w = aWait[n];
        w = Socket_Posix::WaitEntry();
        w.iSocket = oWake.GetDescriptor();
        w.bRead = true;
        if (bConnected) iThreadSleep.store(kMinThreadSleep, std::memory_order_relaxed);
        const uint32_t iSleep = iThreadSleep.load(std::memory_order_relaxed);
        const int iReady = Socket_Posix::WaitReady(aWait, w.iSocket >= 0 ? n + 1 : n, bBuffered ? 0 : iSleep * 1000u);
        iPasses.fetch_add(1, std::memory_order_relaxed);
        bool bSockets = bBuffered;
        for (uint32_t k = 0; k < n && iReady > 0 && !bSockets; ++k) bSockets = aWait[k].bReadable || aWait[k].bWritable || aWait[k].bInvalid;
        // A signal is drained before the next look, so that work placed after that look signals
        // again and ends the next wait
        if (iReady > 0 && w.bReadable) oWake.Drain();
        if (!bSockets)
        {
            // Woken for new work: looked at at once. Nothing at all: the next wait is longer
            if (iReady <= 0) iThreadSleep.store(iSleep + 1 < kMaxThreadSleep ? iSleep + 1 : kMaxThreadSleep, std::memory_order_relaxed);
            continue;
        }
        iThreadSleep.store(kMinThreadSleep, std::memory_order_relaxed);
        bool bMoved = false;
        oLock.Lock();
        for (uint32_t k = 0; k < n; ++k)
        {
            HTTPRequest *p = aRequests[k];
            const Socket_Posix::WaitEntry &e = aWait[k];
            // The main thread may have freed or replaced the request meanwhile
            bool bPresent = false;
            for (uint32_t i = 0; i < aChannels.GetCount() && !bPresent; ++i) bPresent = aChannels[i] == p;
            if (!bPresent || p->IsFinished() || p->GetSocket() != aSockets[k] || (iReady > 0 && e.bInvalid)) continue;
            const uint64_t iBefore = p->GetBytesTransferred();
            const bool bHeadBefore = p->HasHeaders(), bCompleteBefore = p->IsComplete();
            if (iReady > 0 && e.bWritable && p->IsToSend()) p->SendStep();
            if (iReady > 0 && e.bReadable && e.bRead) p->ReceiveStep(true);
            else if (aBuffered[k]) p->ReceiveStep(false);
            bMoved = bMoved || p->GetBytesTransferred() != iBefore || p->HasHeaders() != bHeadBefore || p->IsComplete() != bCompleteBefore
                  || p->HasError();
        }
        oLock.Unlock();
        // The main thread learns of results without polling for them
        if (bMoved) oResults.Signal();
    }
    oResults.Signal();
}

void HTTPConnectionManager::Wake( )
{
    oWake.Signal();
}

bool HTTPConnectionManager::WaitForResults( uint32_t iMilliseconds )
{
    if (!aQueue.IsEmpty()) return true;                         // a start is due at the next Update
    Socket_Posix::WaitEntry e;
    e.iSocket = oResults.GetDescriptor();
    e.bRead = true;
    if (e.iSocket < 0) return oResults.Drain();
    // Read only when signalled: a wait that timed out costs no further call
    if (!oResults.IsSignalled() && (Socket_Posix::WaitReady(&e, 1, iMilliseconds * 1000u) <= 0 || !e.bReadable)) return false;
    return oResults.Drain();
}

}} // namespace Corvane::ClientCore
