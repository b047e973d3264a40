#include "EngineCore/Network/NetworkManager.h"

#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/Engine/SystemInfo.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

NetworkManager::~NetworkManager( )
{
    bStopped = true;
    if (pHTTP) Memory::Delete(pHTTP);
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
    if (pRelay == nullptr) pRelay = Memory::New<ZVBINConnectionManager>();
    if (pRelay)
    {
        pRelay->SetNetworkManager(this);
        pRelay->SetFrameTag(pKernel && pKernel->GetMode() != 0 ? "QXN5" : "QXS5");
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
        iServerStatus = 0;
        iSessionStatus = 0;
    }
}

void NetworkManager::Reset( bool bRestart )
{
    bStopped = true;
    iNetworkStatus = iServerStatus = iSessionStatus = 0;
    iConnectedServerID = iCurrentSessionID = 0;
    iEnvironmentServerKey = iDataServerKey = 0;
    if (pKernel && pKernel->pNetworkInfos)
    {
        Kernel::NetworkInfos &o = *pKernel->pNetworkInfos;
        o.aServers.RemoveAll();
        o.iStatus = o.iCurrentServer = o.iCurrentServerStatus = 0;
        o.fCurrentPingDelay = o.fAveragePingDelay = 0.0f;
        o.iCurrentSession = o.iCurrentSessionStatus = 0;
    }
    BuildHostName();
    if (pHTTP) pHTTP->CancelAllConnections(bRestart);
    bStopped = !bRestart;
}

// Keeps the Kernel's network record in step. No relay connection exists to carry a server or
// session request out, so a request the scripts make stays pending; otherwise the Kernel's request
// statuses mirror the manager's.
void NetworkManager::BuildHostName( )
{
    if (pKernel == nullptr || pKernel->pNetworkInfos == nullptr) return;
    Kernel::NetworkInfos &o = *pKernel->pNetworkInfos;
    o.iStatus = iNetworkStatus;
    if (!(o.iCurrentServerStatus == 1 && o.iCurrentServer != iConnectedServerID)) o.iCurrentServerStatus = iServerStatus;
    if (!(o.iCurrentSessionStatus == 1 && o.iCurrentSession != iCurrentSessionID)) o.iCurrentSessionStatus = iSessionStatus;
}

// The document lands in the client environment, whose next update applies its environment
// element. Its server and user entries are read once the relay and HTTP layers exist.
int32_t NetworkManager::LoadNetworkConfiguration( const char *pData, int32_t iSize, bool bComplete )
{
    if (pClientEnvironment == nullptr || iSize == -2)
    {
        if (iNetworkStatus == 1) iNetworkStatus = 0;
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
    if (iNetworkStatus == 1) iNetworkStatus = 2;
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
