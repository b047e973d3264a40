#include "EngineCore/Network/NetworkManager.h"

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/SystemInfo.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "Platform/Posix/Process_Posix.h"

#include <cstring>
#include <strings.h>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

NetworkManager::~NetworkManager( )
{
    bStopped = true;
    if (pKernel)
    {
        pKernel->SetOpenURLCallback(nullptr, nullptr);
        pKernel->SetNetworkCreateHostCallback(nullptr, nullptr);
        pKernel->SetNetworkSearchLANServerCallback(nullptr, nullptr);
        pKernel->SetNetworkAuthenticateCallback(nullptr, nullptr);
        pKernel->SetNetworkDisconnectCallback(nullptr, nullptr);
    }
    if (pHTTP) Memory::Delete(pHTTP);
    pHTTP = nullptr;
    ReapOpeners();
    if (pRelay) Memory::Delete(pRelay);
    if (pClientEnvironment && pClientEnvironment->GetNetworkManager() == this) pClientEnvironment->SetNetworkManager(nullptr);
    pClientEnvironment = nullptr;
}

bool NetworkManager::Init( Kernel *pNewKernel, ClientEnvironment *pEnvironment )
{
    pKernel = pNewKernel;
    pClientEnvironment = pEnvironment;
    if (pHTTP == nullptr) pHTTP = Memory::New<HTTPConnectionManager>();
    if (pHTTP) pHTTP->SetOwner(this);
    // The relay connection's frame tag
    std::memcpy(aRelayFrameTag, pKernel && pKernel->GetMode() != 0 ? "QXN5" : "QXS5", 5);
    if (pRelay == nullptr) pRelay = Memory::New<ZVBINConnectionManager>();
    if (pRelay)
    {
        pRelay->SetNetworkManager(this);
        pRelay->SetFrameTag(aRelayFrameTag);
    }

    String sHost;
    int32_t iPort = 0;
    if (ReadSystemProxySettings(sHost, iPort))
    {
        if (!sHost.IsEmpty())
        {
            Log::MessageF(0, "Socks Proxy Host : %s ", sHost.GetBuffer());
            Log::MessageF(0, "Socks Proxy Port : %i ", iPort);
            sProxyHost = sHost;
            iProxyPort = iPort;
        }
        else
        {
            sProxyHost = String();
            iProxyPort = -1;
        }
    }
    if (pKernel)
    {
        pKernel->SetOpenURLCallback(OnOpenURL, this);
        pKernel->SetNetworkCreateHostCallback(OnCreateHost, this);
        pKernel->SetNetworkSearchLANServerCallback(OnSearchLANServers, this);
        pKernel->SetNetworkAuthenticateCallback(OnAuthenticate, this);
        pKernel->SetNetworkDisconnectCallback(OnDisconnect, this);
    }
    return true;
}

void NetworkManager::Update( )
{
    // The relay thread routes frames by a snapshot of the players, taken here once per frame
    if (pRelay) pRelay->RefreshPlayerTable(pClientEnvironment);
    if (pHTTP) pHTTP->Update();
    if (pKernel && pKernel->bInitialized) BuildHostName();
    String sWarning;
    {
        std::lock_guard<std::mutex> oLock(oPendingWarningLock);
        if (!sPendingWarning.IsEmpty())
        {
            sWarning = sPendingWarning;
            sPendingWarning = String();
        }
    }
    if (!sWarning.IsEmpty())
    {
        Log::Warning(116, sWarning.GetBuffer());
        oTables.iServerStatus = 0;
        oTables.iSessionStatus = 0;
    }
    if (!aOpeners.empty()) ReapOpeners();
}

void NetworkManager::ClearServers( )
{
    oTables.aServers.RemoveAll();
    if (pKernel && pKernel->pNetworkInfos) pKernel->pNetworkInfos->aServers.RemoveAll();
}

void NetworkManager::Reset( bool bRestart )
{
    bStopped = true;
    ServerTables &t = oTables;
    t.iNetworkStatus = t.iServerStatus = t.iSessionStatus = 0;
    t.iConnectedServerID = t.iCurrentSessionID = 0;
    t.iEnvironmentServerKey = t.iDataServerKey = 0;
    t.aHosts.RemoveAll();
    ClearServers();
    if (pKernel && pKernel->pNetworkInfos)
    {
        Kernel::NetworkInfos &o = *pKernel->pNetworkInfos;
        o.iStatus = o.iCurrentServer = o.iCurrentServerStatus = 0;
        o.fCurrentPingDelay = o.fAveragePingDelay = 0.0f;
        o.iCurrentSession = o.iCurrentSessionStatus = 0;
    }
    BuildHostName();
    if (pHTTP) pHTTP->CancelAllConnections(bRestart);
    bStopped = !bRestart;
}

void NetworkManager::SplitHostAndPort( const String &sText, String &sHost, int32_t &iPort )
{
    const int iColon = sText.FindFirst(':');
    if (iColon < 0 || uint32_t(iColon) >= sText.GetLength())
    {
        sHost = sText;
        iPort = kDefaultServerPort;
        return;
    }
    sHost = sText.Left(uint32_t(iColon));
    // Only a plain decimal number of a usable port counts
    const char *p = sText.GetBuffer() + iColon + 1;
    const uint32_t n = sText.GetLength() - uint32_t(iColon) - 1;
    int64_t iValue = 0;
    bool bValid = n > 0 && n <= 5;
    for (uint32_t i = 0; i < n && bValid; ++i)
    {
        bValid = p[i] >= '0' && p[i] <= '9';
        iValue = iValue * 10 + (p[i] - '0');
    }
    iPort = bValid && iValue >= 1 && iValue <= 65535 ? int32_t(iValue) : -1;
}

ServerInfos *NetworkManager::GetHostEntry( uint32_t iKey )
{
    if (iKey == 0) return nullptr;
    ServerInfos *p = oTables.aHosts.Get(iKey);
    if (p == nullptr && oTables.aHosts.AddEmpty(iKey)) p = oTables.aHosts.Get(iKey);
    if (p) p->iKey = iKey;
    return p;
}

ServerInfos *NetworkManager::GetEnvironmentServerInfos( ) { return GetHostEntry(oTables.iEnvironmentServerKey); }
ServerInfos *NetworkManager::GetAuthServerInfos( )        { return GetHostEntry(oTables.iAuthServerKey); }
ServerInfos *NetworkManager::GetDataServerInfos( )        { return GetHostEntry(oTables.iDataServerKey); }

ServerInfos *NetworkManager::GetConnectedServerInfos( )
{
    return oTables.iConnectedServerID ? oTables.aServers.Get(oTables.iConnectedServerID) : nullptr;
}

// Keeps the tables and the Kernel's network record in step and turns the scripts' server and
// session requests into relay requests. No relay manager exists yet: what would be sent to it is
// not, and a session request waits for a server connection that only the relay code reports.
void NetworkManager::BuildHostName( )
{
    if (pKernel == nullptr || pKernel->pNetworkInfos == nullptr) return;
    Kernel::NetworkInfos &k = *pKernel->pNetworkInfos;
    ServerTables &t = oTables;

    // 1. Status
    k.iStatus = t.iNetworkStatus;

    // 2. Servers the scripts added
    if (t.aServers.GetCount() < k.aServers.GetCount())
    {
        for (uint32_t i = 0; i < k.aServers.GetCount(); ++i)
        {
            const uint32_t iID = *k.aServers.GetKeyAt(i);
            if (t.aServers.Contains(iID) || !t.aServers.AddEmpty(iID)) continue;
            ServerInfos &e = *t.aServers.Get(iID);
            const Kernel::ServerInfos &o = *k.aServers.GetAt(i);
            e.iKey = iID;
            e.sName = o.sName;
            Log::MessageF(0, "----- BuildHostName %s - %s", e.sName.GetSafeBuffer(), e.sHost.GetSafeBuffer());
            SplitHostAndPort(e.sName, e.sHost, e.iPort);
            k.iCurrentServerStatus = 1;
            t.iServerStatus = 1;
        }
    }

    // 3. Servers the scripts do not know yet
    if (t.aServers.GetCount() > k.aServers.GetCount())
    {
        for (uint32_t i = 0; i < t.aServers.GetCount(); ++i)
        {
            const uint32_t iID = *t.aServers.GetKeyAt(i);
            if (k.aServers.Contains(iID) || !k.aServers.AddEmpty(iID)) continue;
            k.aServers.Get(iID)->sName = t.aServers.Get(iID)->sName;
        }
    }

    // 4. The environment server
    const String &sEnvironment = k.sCurrentPlayerEnvironmentURL;
    const uint32_t iEnvironmentKey = ServerTables::GetKey(sEnvironment);
    if (iEnvironmentKey != t.iEnvironmentServerKey)
    {
        t.iEnvironmentServerKey = iEnvironmentKey;
        if (t.iDataServerKey == 0) t.iDataServerKey = iEnvironmentKey;
        ServerInfos *p = GetEnvironmentServerInfos();
        if (p && !(p->sHost == sEnvironment))
        {
            p->sHost = sEnvironment;
            p->sSession = String();
        }
    }

    // 5. Sessions of the connected server
    ServerInfos *pConnected = GetConnectedServerInfos();
    if (t.iServerStatus == 2 && t.iSessionStatus != 2 && pConnected)
    {
        Kernel::ServerInfos *pMirror = k.aServers.Get(t.iConnectedServerID);
        if (pMirror)
        {
            for (uint32_t i = 0; i < pConnected->aSessions.GetCount(); ++i)
            {
                const uint32_t iID = *pConnected->aSessions.GetKeyAt(i);
                if (!pMirror->aSessions.Contains(iID) && !pMirror->aSessions.AddEmpty(iID)) continue;
                Kernel::SessionInfos &o = *pMirror->aSessions.Get(iID);
                o.sName = pConnected->aSessions.GetAt(i)->sName;
                o.iValue = pConnected->aSessions.GetAt(i)->iUserCount;
            }
            for (uint32_t i = pMirror->aSessions.GetCount(); i > 0; --i)
            {
                const uint32_t iID = *pMirror->aSessions.GetKeyAt(i - 1);
                if (pConnected->aSessions.Contains(iID)) continue;
                if (iID == k.iCurrentSession)
                {
                    if (!pConnected->aSessions.AddEmpty(iID)) continue;
                    SessionInfos &o = *pConnected->aSessions.Get(iID);
                    o.sName = pMirror->aSessions.GetAt(i - 1)->sName;
                    o.iUserCount = pMirror->aSessions.GetAt(i - 1)->iValue;
                }
                else pMirror->aSessions.RemoveAt(i - 1);
            }
        }
    }

    // 6. Pings
    if (t.iServerStatus == 2 && pConnected)
    {
        k.fCurrentPingDelay = pConnected->fPing;
        k.fAveragePingDelay = pConnected->fAveragePing;
    }

    // 7. Server request
    if (k.iCurrentServerStatus == 1 && k.iCurrentServer != t.iConnectedServerID)
    {
        t.iConnectedServerID = k.iCurrentServer;
        const ServerInfos *pServer = t.iConnectedServerID ? t.aServers.Get(t.iConnectedServerID) : nullptr;
        if (pServer && pServer->iPort >= 1 && pServer->iPort <= 65535)
        {
            t.iServerStatus = 1;
            k.iCurrentServerStatus = 1;
        }
        else
        {
            // Id 0 drops the connection; an unknown id is forgotten; a server without a usable
            // port cannot be reached
            if (t.iConnectedServerID != 0 && pServer == nullptr) k.iCurrentServer = t.iConnectedServerID = 0;
            t.iServerStatus = 0;
            k.iCurrentServerStatus = 0;
        }
    }
    else k.iCurrentServerStatus = t.iServerStatus;

    // 8. Session request
    if (k.iCurrentSessionStatus == 1 && k.iCurrentSession != t.iCurrentSessionID)
    {
        if (t.iServerStatus == 2)
        {
            t.iCurrentSessionID = k.iCurrentSession;
            t.iSessionStatus = k.iCurrentSessionStatus = t.iCurrentSessionID ? 1 : 0;
        }
    }
    else k.iCurrentSessionStatus = t.iSessionStatus;
}

// ---------------------------------------------------------------------------------------------
// The Kernel's network requests

void NetworkManager::ReapOpeners( )
{
    for (size_t i = aOpeners.size(); i > 0; --i)
        if (Process_Posix::HasEnded(aOpeners[i - 1])) aOpeners.erase(aOpeners.begin() + std::ptrdiff_t(i - 1));
}

static bool StartsWith( const String &s, const char *pPrefix )
{
    const uint32_t n = uint32_t(std::strlen(pPrefix));
    return s.GetLength() >= n && strncasecmp(s.GetBuffer(), pPrefix, n) == 0;
}

// The host's hook first, for every URL; without one, only web and mail addresses go to the desktop's
// opener, as its single argument and without a shell. A file URL never reaches the system.
void NetworkManager::OpenURL( const String &sURL, const String &sTarget )
{
    if (sURL.IsEmpty()) return;
    const String sHookTarget = sTarget.IsEmpty() ? String("_self") : sTarget;
    if (pHTTP && pHTTP->GetOpenURLHook())
    {
        pHTTP->GetOpenURLHook()(sURL.GetSafeBuffer(), sHookTarget.GetSafeBuffer());
        return;
    }
    if (pHTTP && pHTTP->GetOpenURLHookWithData())
    {
        pHTTP->GetOpenURLHookWithData()(sURL.GetSafeBuffer(), sHookTarget.GetSafeBuffer(), pHTTP->GetOpenURLUserData());
        return;
    }
    if (iClientType == 0) return;
    if (!(StartsWith(sURL, "http://") || StartsWith(sURL, "https://") || StartsWith(sURL, "mailto:")))
    {
        Log::WarningF(116, "OpenURL : %s is not opened (only web and mail addresses are)", sURL.GetSafeBuffer());
        return;
    }
    if (pURLOpener)
    {
        pURLOpener(sURL, pURLOpenerUserData);
        return;
    }
    const pid_t iProcess = Process_Posix::Start("xdg-open", sURL.GetSafeBuffer(), nullptr);
    if (iProcess == 0)
    {
        Log::WarningF(116, "OpenURL : no program to open %s (xdg-open)", sURL.GetSafeBuffer());
        return;
    }
    aOpeners.push_back(iProcess);
}

void NetworkManager::OnOpenURL( const String &sURL, const String &sTarget, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p && p->pHTTP) p->OpenURL(sURL, sTarget);
}

// Hosting and searching need the relay manager, which is not there yet
void NetworkManager::OnCreateHost( uint16_t, void * )
{
}

void NetworkManager::OnSearchLANServers( uint16_t, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr) return;
    ServerTables &t = p->oTables;
    t.iConnectedServerID = t.iCurrentSessionID = 0;
    t.iServerStatus = t.iSessionStatus = 0;
    p->ClearServers();
    // No scan can run without the relay manager: the status is not left pending
}

void NetworkManager::OnDisconnect( void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr) return;
    ServerTables &t = p->oTables;
    t.iNetworkStatus = t.iServerStatus = t.iSessionStatus = 0;
    t.iConnectedServerID = t.iEnvironmentServerKey = t.iDataServerKey = 0;
    t.aHosts.RemoveAll();
    p->ClearServers();
    if (p->pKernel && p->pKernel->pNetworkInfos)
    {
        p->pKernel->pNetworkInfos->iCurrentServer = 0;
        p->pKernel->pNetworkInfos->sCurrentPlayerEnvironmentURL = String();
    }
    p->BuildHostName();
}

static int32_t OnNetworkConfiguration( const uint8_t *pData, int32_t iSize, uint32_t, bool bComplete, const String &, void *, void *pThis )
{
    return static_cast<NetworkManager *>(pThis)->LoadNetworkConfiguration(reinterpret_cast<const char *>(pData), iSize, bComplete);
}

void NetworkManager::OnAuthenticate( const String &sGivenURL, const String &sLogin, const String &sPassword, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr || p->pHTTP == nullptr) return;
    ServerTables &t = p->oTables;
    t.iConnectedServerID = t.iServerStatus = t.iCurrentSessionID = t.iSessionStatus = 0;
    p->ClearServers();
    String sURL = sGivenURL;
    ServerInfos *pAuth = t.iAuthServerKey ? t.aHosts.Get(t.iAuthServerKey) : nullptr;
    if (sURL.IsEmpty() && pAuth) sURL = pAuth->sHost;
    if (sURL.IsEmpty()) return;
    if (pAuth == nullptr)
    {
        t.iAuthServerKey = ServerTables::GetKey(sURL);
        pAuth = p->GetAuthServerInfos();
        if (pAuth) pAuth->sHost = sURL;
    }
    t.iNetworkStatus = ServerTables::kStatusPending;
    const String sAbsolute = p->MakeAbsoluteURL(sURL, String());
    if (StartsWith(sAbsolute, "http://"))
        Log::WarningF(116, "Authentication : credentials are sent to %s without encryption", sAbsolute.GetSafeBuffer());
    p->pHTTP->AddPostValue(String("LOGIN"), 0, sLogin);
    p->pHTTP->AddPostValue(String("PWD"), 0, sPassword);
    const String sCookie = pAuth ? pAuth->sSession : String();
    p->pHTTP->CreateHTTPPostRequest(OnNetworkConfiguration, nullptr, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sAbsolute, sCookie);
}

// The document lands in the client environment, whose next update applies its environment
// element. Its server and user entries are read once the relay and HTTP layers exist.
int32_t NetworkManager::LoadNetworkConfiguration( const char *pData, int32_t iSize, bool bComplete )
{
    if (pClientEnvironment == nullptr || iSize == -2)
    {
        if (oTables.iNetworkStatus == 1) oTables.iNetworkStatus = 0;
        return -2;
    }
    if (!bComplete || iSize <= 0 || pData == nullptr) return -16;
    String sText;
    sText.AddData(uint32_t(iSize), pData);
    sText.URLDecode();
    Log::Message(102, "Network Environement");
    Log::Message(102, sText.GetSafeBuffer());
    pClientEnvironment->Empty();
    if (!pClientEnvironment->CreateFromString(sText.GetSafeBuffer()))
    {
        pClientEnvironment->Empty();
        Log::MessageF(102, "incomplete XML : %s", "the document could not be parsed");
        return iSize > 0 ? iSize : 1;
    }
    if (oTables.iNetworkStatus == 1) oTables.iNetworkStatus = 2;
    return 0;
}

void NetworkManager::SetSourcePage( const String &sURL )
{
    if (pHTTP == nullptr || !pHTTP->GetSourcePage().IsEmpty()) return;
    if (sURL.FindFirst("http://", 0, sURL.GetLength(), false, false) < 0) return;
    const int iSlash = sURL.FindLast('/');
    const String sPage = iSlash >= 0 ? sURL.Left(uint32_t(iSlash) + 1) : sURL;
    pHTTP->SetSourcePage(sPage);
    sReferer = sPage;
    Log::MessageF(0, "change Source Page to %s ", sPage.GetBuffer());
}

String NetworkManager::MakeAbsoluteURL( const String &sURL, const String &sBase ) const
{
    if (sURL.Contains(ConstString("://"))) return sURL;
    String sRoot = sBase;
    if (sRoot.IsEmpty() && pHTTP) sRoot = pHTTP->GetSourcePage();
    if (sRoot.IsEmpty()) return sURL;
    if (sURL.GetLength() && sURL.GetBuffer()[0] == '/')
    {
        const int iSlash = sRoot.GetLength() > 10 ? sRoot.FindFirst("/", 10, sRoot.GetLength(), true, false) : -1;
        return (iSlash >= 0 ? sRoot.Left(uint32_t(iSlash)) : sRoot) + sURL;
    }
    return sRoot + sURL;
}

void NetworkManager::SetMaxRequests( int32_t n )
{
    if (pHTTP) pHTTP->SetMaxRequests(n);
}

void NetworkManager::SetPendingWarning( const String &s )
{
    std::lock_guard<std::mutex> oLock(oPendingWarningLock);
    sPendingWarning = s;
}

bool NetworkManager::WakeUpConnection( ) const
{
    return pWakeUpConnection ? pWakeUpConnection(pWakeUpConnectionUserData) : true;
}

}} // namespace Corvane::ClientCore
