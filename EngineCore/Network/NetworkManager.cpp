/*
 * Connects the Kernel's network requests to an HTTP connection manager and a relay connection
 * manager and keeps the server tables they share. Init creates both managers and installs static
 * callbacks, which find this object through their user pointer; Update then drives the managers
 * once per frame. Configuration replies pass through OnConfigurationReply into
 * LoadNetworkConfiguration, which fills oTables, and BuildHostName carries changes between these
 * tables and the Kernel's record in both directions. A search or an authentication sets the
 * network status to pending, and a configuration reply moves a pending status to authenticated or
 * none.
 */
#include "EngineCore/Network/NetworkManager.h"

#include "EngineCore/Network/NetworkEnvironment.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Process_Posix.h"

#include <cstring>
#include <strings.h>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

// The port that, with an empty host, drops the relay connection
static constexpr int32_t kDisconnectPort = 65535;

// The Kernel and the environment given to Init must still exist here, since both are called. The
// callbacks are removed first because they carry this object's address and must not fire while its
// managers are being deleted.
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
    // Drops the openers that have ended; those still running are not stopped.
    ReapOpeners();
    if (pRelay) Memory::Delete(pRelay);
    // The link is cleared only while it names this manager, so one that was already given to
    // another manager survives.
    if (pClientEnvironment && pClientEnvironment->GetNetworkManager() == this) pClientEnvironment->SetNetworkManager(nullptr);
    pClientEnvironment = nullptr;
}

// A second call keeps the managers that exist and replaces only the Kernel and the environment.
// The result is true even when a manager could not be allocated, so other methods must test pHTTP
// and pRelay before use.
bool NetworkManager::Init( Kernel *pNewKernel, NetworkEnvironment *pEnvironment )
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
        // The tag consists of four characters and a closing zero. A missing Kernel counts as mode
        // 0 and gives "QXS5".
        pRelay->SetFrameTag(aRelayFrameTag);
    }

    String sHost;
    int32_t iPort = 0;
    // There are three outcomes: settings with a host replace the proxy, settings with an empty
    // host switch it off (port -1), and no settings at all leave the present values alone.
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
    if (pRelay)
    {
        pRelay->Update();
        pRelay->RefreshPlayerTable(pClientEnvironment);
    }
    // Runs before BuildHostName, so that whatever a reply delivered in this call changes in the
    // tables reaches the Kernel's record in the same frame.
    if (pHTTP) pHTTP->Update();
    if (pKernel && pKernel->bInitialized) BuildHostName();
    String sWarning;
    {
        // The text is taken out under the lock and logged after the lock is released, so a thread
        // in SetPendingWarning waits for a copy at most, not for the log.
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
        // BuildHostName has already run in this frame, so the Kernel's copies of these two
        // statuses follow in the next one.
        oTables.iServerStatus = 0;
        oTables.iSessionStatus = 0;
    }
    if (!aOpeners.empty()) ReapOpeners();
}

// Both lists must be emptied together. BuildHostName adds to each list what only the other one
// has, so servers left on one side would come back.
void NetworkManager::ClearServers( )
{
    oTables.aServers.RemoveAll();
    if (pKernel && pKernel->pNetworkInfos) pKernel->pNetworkInfos->aServers.RemoveAll();
}

// Returns servers, sessions, statuses and pings to their start values on both sides, then cancels
// the HTTP connections and restarts the relay. The manager counts as stopped throughout and stays
// so afterwards unless bRestart is true.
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
    // The Kernel's environment address is not cleared above. This pass compares its key with the
    // zeroed one and, when they differ, enters that server again, without its old session.
    BuildHostName();
    if (pHTTP) pHTTP->CancelAllConnections(bRestart);
    if (pRelay) pRelay->Restart();
    bStopped = !bRestart;
}

// Splits at the first colon: "relay:5000" gives "relay" and 5000, "relay" alone gets
// kDefaultServerPort, and "relay:", "relay:0" or "relay:50x" give port -1. The host is set even
// when the port is not usable; callers must check the port before they connect.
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
    // Five digits at most keep the value small; 70000 still passes this test and is refused by the
    // range check at the end.
    bool bValid = n > 0 && n <= 5;
    for (uint32_t i = 0; i < n && bValid; ++i)
    {
        bValid = p[i] >= '0' && p[i] <= '9';
        iValue = iValue * 10 + (p[i] - '0');
    }
    iPort = bValid && iValue >= 1 && iValue <= 65535 ? int32_t(iValue) : -1;
}

// Finds the entry for a key or adds an empty one; key 0 means "no server" and gives null, as does
// a failed insertion. Adding an entry may move the others, so a pointer from an earlier call must
// not be used after this one.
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

// Unlike the host entries above, a server is not created by asking for it: an unknown id gives
// null.
ServerInfos *NetworkManager::GetConnectedServerInfos( )
{
    return oTables.iConnectedServerID ? oTables.aServers.Get(oTables.iConnectedServerID) : nullptr;
}

// Keeps the tables and the Kernel's network record in step and turns the scripts' server and
// session requests into relay requests: the relay manager is pointed at the chosen server, and
// join or leave goes out on its server connection once the relay reports the server connected.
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
            // A server already in the tables keeps its entry, with its sessions and pings. One
            // that cannot be added now is passed over.
            if (t.aServers.Contains(iID) || !t.aServers.AddEmpty(iID)) continue;
            ServerInfos &e = *t.aServers.Get(iID);
            const Kernel::ServerInfos &o = *k.aServers.GetAt(i);
            e.iKey = iID;
            e.sName = o.sName;
            Log::MessageF(0, "----- BuildHostName %s - %s", e.sName.GetSafeBuffer(), e.sHost.GetSafeBuffer());
            SplitHostAndPort(e.sName, e.sHost, e.iPort);
            // Status 1 marks an open request, which lets step 7 of this same pass act on the
            // server the scripts have chosen.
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
            // Only the name goes across; host, port and session text stay in the network tables.
            k.aServers.Get(iID)->sName = t.aServers.Get(iID)->sName;
        }
    }

    // 4. The environment server
    const String &sEnvironment = k.sCurrentPlayerEnvironmentURL;
    // Only a changed key starts the work below. ReadServerEntry stores the key and the Kernel's
    // address together, so the session it received with them is not wiped here.
    const uint32_t iEnvironmentKey = ServerTables::GetKey(sEnvironment);
    if (iEnvironmentKey != t.iEnvironmentServerKey)
    {
        t.iEnvironmentServerKey = iEnvironmentKey;
        // Without a data server of its own, the client takes its data from the environment server.
        if (t.iDataServerKey == 0) t.iDataServerKey = iEnvironmentKey;
        ServerInfos *p = GetEnvironmentServerInfos();
        if (p && !(p->sHost == sEnvironment))
        {
            // The session belonged to the former address and must not be sent to the new one.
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
                // Known sessions pass this test as well, so their names and user counts are
                // refreshed in every pass, not just when they first appear.
                if (!pMirror->aSessions.Contains(iID) && !pMirror->aSessions.AddEmpty(iID)) continue;
                Kernel::SessionInfos &o = *pMirror->aSessions.Get(iID);
                o.sName = pConnected->aSessions.GetAt(i)->sName;
                o.iValue = pConnected->aSessions.GetAt(i)->iUserCount;
            }
            // Removes the mirror's sessions that the server no longer lists. The walk runs
            // backwards because RemoveAt shifts the entries behind the removed one.
            for (uint32_t i = pMirror->aSessions.GetCount(); i > 0; --i)
            {
                const uint32_t iID = *pMirror->aSessions.GetKeyAt(i - 1);
                if (pConnected->aSessions.Contains(iID)) continue;
                if (iID == k.iCurrentSession)
                {
                    // The session the scripts have selected is kept even when the server does not
                    // list it: it is copied into the server's list instead of being removed from
                    // the mirror.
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
        // The id is taken over before anything is sent, so the same request does not pass the test
        // again in the next frame. For example, scripts choosing server 7 while 0 is connected
        // point the relay once; after that the branch below only reports the relay's progress.
        t.iConnectedServerID = k.iCurrentServer;
        const ServerInfos *pServer = t.iConnectedServerID ? t.aServers.Get(t.iConnectedServerID) : nullptr;
        if (pServer && pServer->iPort >= 1 && pServer->iPort <= 65535)
        {
            t.iServerStatus = 1;
            k.iCurrentServerStatus = 1;
            if (pRelay) pRelay->SetHost(pServer->sHost, pServer->iPort);
        }
        else
        {
            // Id 0 drops the connection; an unknown id is forgotten; a server without a usable
            // port cannot be reached
            if (t.iConnectedServerID != 0 && pServer == nullptr) k.iCurrentServer = t.iConnectedServerID = 0;
            t.iServerStatus = 0;
            k.iCurrentServerStatus = 0;
            if (pRelay) pRelay->SetHost(String(), kDisconnectPort);
        }
    }
    else k.iCurrentServerStatus = t.iServerStatus;

    // 8. Session request
    if (k.iCurrentSessionStatus == 1 && k.iCurrentSession != t.iCurrentSessionID)
    {
        // While the server is not yet connected nothing is changed, so the request keeps its
        // status 1 and is looked at again in each later frame.
        if (t.iServerStatus == 2)
        {
            t.iCurrentSessionID = k.iCurrentSession;
            // Session id 0 means leaving: the status then goes straight to 0 and the leave message
            // is sent below in place of a join.
            t.iSessionStatus = k.iCurrentSessionStatus = t.iCurrentSessionID ? 1 : 0;
            ZVBINRequest *pServerConnection = pRelay ? pRelay->GetMessageConnection() : nullptr;
            if (pServerConnection)
                pServerConnection->SendRequest(false, 0, t.iCurrentSessionID ? ZVBINRequest::kRequestJoin : ZVBINRequest::kRequestLeave,
                                               ZVBINRequest::kNoUser);
        }
    }
    else k.iCurrentSessionStatus = t.iSessionStatus;
}

// ---------------------------------------------------------------------------------------------
// The Kernel's network requests

void NetworkManager::ReapOpeners( )
{
    // Counting down keeps the indexes still to be visited valid when an entry is erased.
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
    // With client type 0 only the hooks above can open an address; neither the replaceable opener
    // nor the desktop's is tried.
    if (iClientType == 0) return;
    // An address that passes begins with one of these three schemes, so it can never start with a
    // dash and be read by xdg-open as an option.
    if (!(StartsWith(sURL, "http://") || StartsWith(sURL, "https://") || StartsWith(sURL, "mailto:")))
    {
        Log::WarningF(116, "OpenURL : %s is not opened (only web and mail addresses are)", sURL.GetSafeBuffer());
        return;
    }
    // A replacement opener is asked after the scheme test and therefore sees web and mail
    // addresses only.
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
    // The process is remembered because an ended child stays in the process table until it is
    // collected; Update does that through ReapOpeners.
    aOpeners.push_back(iProcess);
}

void NetworkManager::OnOpenURL( const String &sURL, const String &sTarget, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p && p->pHTTP) p->OpenURL(sURL, sTarget);
}

void NetworkManager::OnCreateHost( uint16_t iPort, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p && p->pRelay) p->pRelay->StartServer(iPort);
}

// Forgets the present server, session and server lists, then starts a scan on the given port. The
// status must be pending before the scan starts, since a scan that finds another status ends at
// its first step.
void NetworkManager::OnSearchLANServers( uint16_t iPort, void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr || p->pRelay == nullptr) return;
    ServerTables &t = p->oTables;
    t.iConnectedServerID = t.iCurrentSessionID = 0;
    t.iServerStatus = t.iSessionStatus = 0;
    p->ClearServers();
    t.iNetworkStatus = ServerTables::kStatusPending;
    // Written directly as well, so that scripts see the pending status without waiting for the
    // next BuildHostName.
    if (p->pKernel && p->pKernel->pNetworkInfos) p->pKernel->pNetworkInfos->iStatus = ServerTables::kStatusPending;
    p->pRelay->StartServerScan(iPort);
}

void NetworkManager::OnDisconnect( void *pThis )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr || p->pRelay == nullptr) return;
    ServerTables &t = p->oTables;
    // The status goes to 0 first: the scan restarted below then ends at its first step instead of
    // probing with a search status left pending
    t.iNetworkStatus = 0;
    p->pRelay->SetHost(String(), kDisconnectPort);
    p->pRelay->StartServerScan(kDisconnectPort);
    t.iNetworkStatus = t.iServerStatus = t.iSessionStatus = 0;
    t.iConnectedServerID = t.iEnvironmentServerKey = t.iDataServerKey = 0;
    t.aHosts.RemoveAll();
    p->ClearServers();
    if (p->pKernel && p->pKernel->pNetworkInfos)
    {
        // The selection and the address are cleared on the Kernel's side too; otherwise
        // BuildHostName below could read them as fresh requests and undo the disconnection.
        p->pKernel->pNetworkInfos->iCurrentServer = 0;
        p->pKernel->pNetworkInfos->sCurrentPlayerEnvironmentURL = String();
    }
    p->BuildHostName();
}

// Posts the login to the given URL or, when that is empty, to the authentication server already
// known. The answer is a configuration document, handled by OnConfigurationReply. With neither
// address the call ends early: the connection data is already cleared by then, but the network
// status is untouched, so nothing waits for a reply.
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
    // The first authentication registers its address, so a later call with an empty URL finds it
    // again.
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
    // The session text received for this server goes along as the cookie; a newly entered server
    // has none.
    const String sCookie = pAuth ? pAuth->sSession : String();
    p->pHTTP->CreateHTTPPostRequest(OnConfigurationReply, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sAbsolute, sCookie);
}

// ---------------------------------------------------------------------------------------------
// Network configuration documents

namespace {

constexpr int kLogConfiguration = 102;
constexpr int kLogMalformed     = 115;

bool IsNamed( const XMLNode &o, const char *pShort, const char *pLong, const char *pOther = nullptr )
{
    // Texts and comments between the elements are children too and must not be taken for entries.
    if (o.GetType() != XMLNode::kTypeElement) return false;
    const String &s = o.GetName();
    return s == pShort || s == pLong || (pOther && s == pOther);
}

// The first child element with one of the names, the short form first
const XMLNode *ChildNamed( const XMLNode &o, const char *pShort, const char *pLong )
{
    const XMLNode *p = o.GetChild(pShort);
    return p ? p : o.GetChild(pLong);
}

// The first non-empty value among the names; an empty value counts as absent
String AttributeText( const XMLNode &o, const char *pShort, const char *pLong, const char *pOther = nullptr )
{
    // pOther may be null while a later name in the list is still to be tried, so a null name is
    // skipped rather than ending the search.
    for (const char *pName : { pShort, pLong, pOther, pShort })
    {
        if (pName == nullptr) continue;
        const char *v = o.Attribute(pName);
        if (v && v[0]) return String(v);
    }
    return String();
}

bool IsText( const String &s, const char *p ) { return strcasecmp(s.GetSafeBuffer(), p) == 0; }

// A plain decimal number of 32 bits; false for anything else
bool ReadUserID( const String &s, uint32_t &iOut )
{
    // The text must consist of digits to its end: "42" gives 42, while "", "42x" and "-1" are
    // refused. The limit is tested after each digit, so the 64-bit value cannot overflow:
    // "4294967295" is read, "4294967296" is not.
    const char *p = s.GetSafeBuffer();
    uint64_t v = 0;
    uint32_t n = 0;
    for (; p[n] >= '0' && p[n] <= '9'; ++n)
    {
        v = v * 10 + uint64_t(p[n] - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    if (n == 0 || p[n] != 0) return false;
    iOut = uint32_t(v);
    return true;
}

bool IsBlank( char c ) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

// Passes the reply on to the manager in pThis. A negative size or a null pointer with a size is
// sorted out by LoadNetworkConfiguration.
int32_t NetworkManager::OnConfigurationReply( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bComplete,
                                              const String &, void *pThis, void * )
{
    NetworkManager *p = static_cast<NetworkManager *>(pThis);
    if (p == nullptr) return HTTPRequest::kDataRejected;
    return p->LoadNetworkConfiguration(reinterpret_cast<const char *>(pData), iSize, bComplete, iContentLength);
}

// Session tokens must not reach the log file: the value of every "s", "session" or "ids"
// attribute is replaced, whatever element carries it
void NetworkManager::HideSessionTexts( const String &sText, Buffer &oOut )
{
    // Order does not matter although "s" is also the start of "session": after "s" the next
    // character must be a blank or '=', so "session=" fails the first name and goes on to the
    // second. Case does matter.
    static const char *const kNames[] = { "s", "session", "ids" };
    const char *p = sText.GetSafeBuffer();
    const uint32_t n = sText.GetLength();
    oOut.Empty(false);
    oOut.Reserve(n + 1);
    uint32_t iCopied = 0;
    // Starts at 1 because an attribute name must follow a blank, which is looked for one place
    // back.
    for (uint32_t i = 1; i < n; ++i)
    {
        if (!IsBlank(p[i - 1])) continue;
        for (const char *pName : kNames)
        {
            const uint32_t iName = uint32_t(std::strlen(pName));
            if (n - i <= iName || std::strncmp(p + i, pName, iName) != 0) continue;
            uint32_t k = i + iName;
            while (k < n && IsBlank(p[k])) ++k;
            if (k >= n || p[k] != '=') continue;
            ++k;
            while (k < n && IsBlank(p[k])) ++k;
            if (k >= n || (p[k] != '"' && p[k] != '\'')) continue;
            const char cQuote = p[k++];
            const char *pEnd = static_cast<const char *>(std::memchr(p + k, cQuote, n - k));
            // Copies everything up to and including the opening quote, then puts stars in place of
            // the value: s="abc" becomes s="***". iCopied moves to the closing quote, which goes
            // out with the next piece.
            oOut.AddData(k - iCopied, p + iCopied);
            oOut.AddData(3, "***");
            // A value without a closing quote hides the whole rest of the text, since nobody can
            // tell where it ends.
            iCopied = pEnd ? uint32_t(pEnd - p) : n;
            i = iCopied;
            break;
        }
    }
    oOut.AddData(n - iCopied, p + iCopied);
    // The buffer is logged as a C string, so it needs this closing zero.
    oOut.AddData(1, "");
}

// Takes one configuration reply: waits until it is whole, decodes and logs it, replaces the
// environment document and reads servers and users from it. Servers come before users because
// ReadUsers looks at the server and host tables to decide whether a status of none may rise.
int32_t NetworkManager::LoadNetworkConfiguration( const char *pData, int32_t iSize, bool bComplete, uint32_t iContentLength )
{
    ServerTables &t = oTables;
    auto Fail = [&t]
    {
        // Only a pending status falls back to none; a refresh that fails leaves an authenticated
        // client authenticated.
        if (t.iNetworkStatus == ServerTables::kStatusPending) t.iNetworkStatus = ServerTables::kStatusNone;
        return HTTPRequest::kDataRejected;
    };
    // 1. A failed transfer; a reply too large to hold whole, refused as soon as its length shows
    if (pClientEnvironment == nullptr || iSize < 0 || (iSize > 0 && pData == nullptr)) return Fail();
    // The announced length is checked along with the received size, so an oversized reply is
    // refused with its first part.
    if (uint32_t(iSize) > kMaxConfigurationSize || iContentLength > kMaxConfigurationSize) return Fail();
    // 2. The whole reply first
    if (!bComplete || iSize == 0) return HTTPRequest::kDataWait;

    // 3. The text, decoded
    String sText;
    sText.AddData(uint32_t(iSize), pData);
    sText.URLDecode();
    Log::Message(kLogConfiguration, "Network Environement");
    // Must follow the decoding: quotes and equal signs still written as percent codes would not be
    // recognised and the tokens would be logged.
    HideSessionTexts(sText, oLogText);
    Log::Message(kLogConfiguration, reinterpret_cast<const char *>(oLogText.GetData()));

    // 4. The document replaces the client environment's. One that does not parse ends the request
    // as failed: a pending status would otherwise wait for a reply that never comes.
    if (!pClientEnvironment->IsEmpty()) pClientEnvironment->Empty();
    if (!pClientEnvironment->CreateFromString(sText.GetSafeBuffer()) || pClientEnvironment->GetDocument().RootElement() == nullptr)
    {
        XMLDoc &oDocument = pClientEnvironment->GetDocument();
        pClientEnvironment->Empty();
        Log::MessageF(kLogConfiguration, "incomplete XML : %s", oDocument.Error() ? oDocument.ErrorDesc() : "no document element");
        oDocument.ClearError();
        return Fail();
    }
    const XMLNode &oRoot = *pClientEnvironment->GetDocument().RootElement();

    // 5. Servers
    if (const XMLNode *pNetwork = ChildNamed(oRoot, "N", "Network"))
        for (uint32_t i = 0; i < pNetwork->GetChildCount(); ++i) ReadServerEntry(*pNetwork->GetChild(i));

    // 6. Users
    if (const XMLNode *pUsers = ChildNamed(oRoot, "U", "Users")) ReadUsers(*pUsers);

    // 7. Done
    if (t.iNetworkStatus == ServerTables::kStatusPending) t.iNetworkStatus = ServerTables::kStatusAuthenticated;
    return HTTPRequest::kDataDone;
}

// Files one child of the network element by its name: relay servers go into aServers, the
// environment, authentication and data servers into aHosts. Other elements are ignored. One
// without an address changes no table.
void NetworkManager::ReadServerEntry( const XMLNode &o )
{
    ServerTables &t = oTables;
    const String sAddress = AttributeText(o, "u", "url");
    const String sSession = AttributeText(o, "s", "session", "ids");
    Game *pGame = pClientEnvironment ? pClientEnvironment->GetGame() : nullptr;
    Kernel::NetworkInfos *pInfos = pKernel ? pKernel->pNetworkInfos : nullptr;
    if (IsNamed(o, "SS", "VLMServer", "S"))
    {
        if (sAddress.IsEmpty()) return;
        const String sName = AttributeText(o, "n", "name");
        // The name is the identity: a second entry with the same name overwrites host, port and
        // session text but keeps the sessions collected so far.
        const uint32_t iID = ServerTables::GetKey(sName);
        if (!t.aServers.Contains(iID) && !t.aServers.AddEmpty(iID)) return;
        ServerInfos &e = *t.aServers.Get(iID);
        SplitHostAndPort(sAddress, e.sHost, e.iPort);
        e.sName = sName;
        e.sSession = sSession;
        e.iKey = iID;
        if (!sSession.IsEmpty())
        {
            const uint32_t iSessionID = ServerTables::GetKey(sSession);
            // A session text sent with a server also becomes one of its sessions, under the key
            // made from that text, so scripts can select it.
            if (e.aSessions.Contains(iSessionID) || e.aSessions.AddEmpty(iSessionID)) e.aSessions.Get(iSessionID)->sName = sSession;
        }
    }
    else if (IsNamed(o, "ES", "EnvServer", "I"))
    {
        if (sAddress.IsEmpty())
        {
            Log::Warning(kLogMalformed, "Malformed network configuration (Environnement Server address missing).");
            return;
        }
        // Any value but "POST", a missing one included, gives 0. The option is set before the
        // LOCAL test and so applies to a local environment as well.
        if (pGame) pGame->SetOption(Game::kOptionDistantEnvironmentSendMethod, IsText(AttributeText(o, "m", "method"), "POST") ? 1 : 0, true);
        if (IsText(sAddress, "LOCAL"))
        {
            t.iEnvironmentServerKey = 0;
            // The Kernel's address too, or the next frame would bring the old server back
            if (pInfos) pInfos->sCurrentPlayerEnvironmentURL = String();
            return;
        }
        t.iEnvironmentServerKey = ServerTables::GetKey(sAddress);
        // A data server already set, by a DS element for instance, is kept.
        if (t.iDataServerKey == 0) t.iDataServerKey = t.iEnvironmentServerKey;
        if (pInfos) pInfos->sCurrentPlayerEnvironmentURL = sAddress;
        // The pointer is used at once and not kept, because the next entry added may move this
        // one. An entry without a session attribute clears the stored session.
        if (ServerInfos *p = GetHostEntry(t.iEnvironmentServerKey)) { p->sHost = sAddress; p->sSession = sSession; }
    }
    else if (IsNamed(o, "AS", "AuthServer"))
    {
        if (sAddress.IsEmpty())
        {
            Log::Warning(kLogMalformed, "Malformed network configuration (Authenticate Server address missing).");
            return;
        }
        t.iAuthServerKey = ServerTables::GetKey(sAddress);
        // OnAuthenticate uses this address when it is given none, and sends this session as the
        // cookie.
        if (ServerInfos *p = GetHostEntry(t.iAuthServerKey)) { p->sHost = sAddress; p->sSession = sSession; }
    }
    else if (IsNamed(o, "DS", "DataServer"))
    {
        if (sAddress.IsEmpty())
        {
            Log::Warning(kLogMalformed, "Malformed network configuration (Data Server address missing).");
            return;
        }
        if (IsText(sAddress, "LOCAL"))
        {
            t.iDataServerKey = 0;
            return;
        }
        t.iDataServerKey = ServerTables::GetKey(sAddress);
        if (ServerInfos *p = GetHostEntry(t.iDataServerKey)) { p->sHost = sAddress; p->sSession = sSession; }
    }
}

// Gives the local player the id the server assigned and settles the network status. Elements other
// than the local user are skipped.
void NetworkManager::ReadUsers( const XMLNode &oUsers )
{
    ServerTables &t = oTables;
    for (uint32_t i = 0; i < oUsers.GetChildCount(); ++i)
    {
        const XMLNode &o = *oUsers.GetChild(i);
        if (!IsNamed(o, "L", "Local")) continue;
        const String sID = AttributeText(o, "idu", "userId");
        uint32_t iID = 0;
        if (sID.IsEmpty())
        {
            Log::Warning(kLogMalformed, "Malformed network configuration (User id missing).");
            continue;
        }
        // "INVALID", the invalid id, and a text that is no 32-bit decimal number refuse the user
        if (IsText(sID, "INVALID") || !ReadUserID(sID, iID) || iID == 0xFFFFFFFFu)
        {
            // Lowering the status here also keeps the last step of LoadNetworkConfiguration from
            // raising it, since that step acts on a pending status only.
            if (t.iNetworkStatus == ServerTables::kStatusPending) t.iNetworkStatus = ServerTables::kStatusNone;
            continue;
        }
        // A valid user also lifts a status of none, provided some server or host is known. So
        // after a refused entry, a later valid one in the same document can still authenticate the
        // client.
        if (t.iNetworkStatus == ServerTables::kStatusPending
         || (t.iNetworkStatus == ServerTables::kStatusNone && (t.aServers.GetCount() || t.aHosts.GetCount())))
            t.iNetworkStatus = ServerTables::kStatusAuthenticated;
        Game *pGame = pClientEnvironment ? pClientEnvironment->GetGame() : nullptr;
        if (pGame)
        {
            Log::MessageF(kLogConfiguration, "Local User : %i", int32_t(iID));
            pClientEnvironment->ChangePlayerID(pGame->GetDefaultPlayerID(), iID);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Requests of the client environment. Addresses and sessions are copied first: callers pass the
// texts of host entries, and making a request may add a host entry, which moves the others.

bool NetworkManager::CreateHTTPGetRequest( const String &sURL, bool bConfigurationReply )
{
    if (pHTTP == nullptr) return false;
    const String sAddress = sURL;
    pHTTP->CreateHTTPGetRequest(bConfigurationReply ? OnConfigurationReply : nullptr, this, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sAddress, String());
    return true;
}

bool NetworkManager::CreateHTTPPostRequest( const String &sURL, const String &sSession, bool bConfigurationReply )
{
    if (pHTTP == nullptr) return false;
    const String sAddress = sURL, sCookie = sSession;
    pHTTP->CreateHTTPPostRequest(bConfigurationReply ? OnConfigurationReply : nullptr, this, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sAddress, sCookie);
    return true;
}

bool NetworkManager::CreateHTTPFilePostRequest( const Buffer &oFile, const String &sFileName, const String &sURL, const String &sSession )
{
    if (pHTTP == nullptr) return false;
    const String sAddress = sURL, sCookie = sSession;
    pHTTP->CreateHTTPFilePostRequest(oFile, sFileName, nullptr, this, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sAddress, sCookie);
    return true;
}

// Looks up without creating, unlike GetEnvironmentServerInfos, and may give null. The pointer
// holds only until the host table changes.
const ServerInfos *NetworkManager::FindEnvironmentServer( ) const
{
    return oTables.iEnvironmentServerKey ? oTables.aHosts.Get(oTables.iEnvironmentServerKey) : nullptr;
}

const ServerInfos *NetworkManager::FindDataServer( ) const
{
    // The environment server stands in while no data server is set, which is also the state after
    // a data server address of "LOCAL".
    const uint32_t iKey = oTables.iDataServerKey ? oTables.iDataServerKey : oTables.iEnvironmentServerKey;
    return iKey ? oTables.aHosts.Get(iKey) : nullptr;
}

void NetworkManager::SetSourcePage( const String &sURL )
{
    // The first page that is accepted stays; later calls change nothing.
    if (pHTTP == nullptr || !pHTTP->GetSourcePage().IsEmpty()) return;
    if (sURL.FindFirst("http://", 0, sURL.GetLength(), false, false) < 0) return;
    const int iSlash = sURL.FindLast('/');
    const String sPage = iSlash >= 0 ? sURL.Left(uint32_t(iSlash) + 1) : sURL;
    pHTTP->SetSourcePage(sPage);
    sReferer = sPage;
    Log::MessageF(0, "change Source Page to %s ", sPage.GetBuffer());
}

// Completes a relative address from sBase or, when that is empty, from the source page. With
// neither, the address comes back unchanged. No slash is added between the parts, so a base for
// relative names must end in one.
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

// Any thread may leave a warning here for Update to log. There is room for one: a second text set
// before the next frame replaces the first.
void NetworkManager::SetPendingWarning( const String &s )
{
    std::lock_guard<std::mutex> oLock(oPendingWarningLock);
    sPendingWarning = s;
}

// Without a hook the connection counts as awake.
bool NetworkManager::WakeUpConnection( ) const
{
    return pWakeUpConnection ? pWakeUpConnection(pWakeUpConnectionUserData) : true;
}

}} // namespace Corvane::ClientCore
