#include "EngineCore/Network/ServerTables.h"

#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/Network/Http/HTTPCookies.h"

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

uint32_t ServerTables::GetKey( const String &s )
{
    return Crc32::Compute(s.GetLength(), s.GetBuffer(), 0);
}

ServerInfos *ServerTables::FindHost( const String &sHost )
{
    return aHosts.Get(GetKey(sHost));
}

ServerInfos *ServerTables::AddHost( const String &sHost, const String &sSession )
{
    const uint32_t iKey = GetKey(sHost);
    ServerInfos *p = aHosts.Get(iKey);
    if (p == nullptr)
    {
        if (!aHosts.AddEmpty(iKey)) return nullptr;
        p = aHosts.Get(iKey);
        if (p == nullptr) return nullptr;
    }
    p->iKey = iKey;
    p->sHost = sHost;
    p->sSession = sSession;
    if (!sSession.IsEmpty() || sHost.IsEmpty()) return p;
    // A new host of a known site starts with that site's cookies; other hosts' never travel
    const String sOwnHost = HTTPCookies::GetHostOf(sHost);
    for (uint32_t i = 0; i < aHosts.GetCount(); ++i)
    {
        const ServerInfos &o = *aHosts.GetAt(i);
        if (o.iKey == iKey || o.sSession.IsEmpty()) continue;
        if (!HTTPCookies::ShareRegistrableDomain(sOwnHost, HTTPCookies::GetHostOf(o.sHost))) continue;
        p->sSession = o.sSession;
        break;
    }
    return p;
}

}} // namespace Corvane::ClientCore
