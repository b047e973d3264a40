#include "EngineCore/Network/Http/HTTPConnectionManager.h"

namespace Corvane { namespace ClientCore {

void HTTPConnectionManager::SetMaxRequests( int32_t n )
{
    iMaxConcurrent = uint16_t(n < 1 ? 1 : n > kMaxRequestLimit ? kMaxRequestLimit : n);
}

}} // namespace Corvane::ClientCore
