#pragma once
// The client's network and cache managers as the cache tests start them: bound to the kernel, the
// cache folder under the kernel's work path, a client type set (so that copies may go to "file://"
// addresses) and sockets given up after 2 s.

#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Network/NetworkManager.h"

#include <memory>

namespace VelmoTest {

inline void StartCacheClient( Corvane::EngineCore::Kernel &k, std::unique_ptr<Corvane::ClientCore::NetworkManager> &pNetwork,
                              std::unique_ptr<Corvane::ClientCore::CacheManager> &pCache )
{
    pNetwork = std::make_unique<Corvane::ClientCore::NetworkManager>();
    pNetwork->Init(nullptr, nullptr);
    pNetwork->SetClientType(1);
    pNetwork->SetSocketTimeout(2);
    pCache = std::make_unique<Corvane::ClientCore::CacheManager>();
    pCache->Init(&k, pNetwork.get());
    pCache->SetCacheFolder(Corvane::EngineCore::String());
}

} // namespace VelmoTest
