// A SOCKS 4 proxy's reply as the exchange reads it, over a local socket pair. The first byte picks
// the least reply length (3 for HTTP requests, 8 for relay connections) and whether the writer holds
// the connection open after its bytes; the second byte is unused (it gave the size of the pieces a
// writer thread sent, which only changed the timing); the rest is the reply. The whole reply is in
// the socket before the exchange reads it (no thread per input), so a held connection needs only
// the shortest wait for more. A grant must rest on enough bytes whose second is 0x5A.
#include "EngineCore/Network/Http/Socks4Exchange.h"
#include "Platform/Posix/Socket_Posix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > 4096) return 0;
    const uint32_t iMinLength = (pData[0] & 1) ? 8 : 3;
    const bool bHold = (pData[0] & 2) != 0;
    const uint8_t *pReply = pData + 2;
    const size_t iReplySize = iSize - 2;

    int a[2];
    if (!Socket_Posix::CreatePair(a)) return 0;
    if (iReplySize && Socket_Posix::Send(a[1], pReply, iReplySize) != ssize_t(iReplySize)) std::abort();
    if (!bHold) close(a[1]);
    Buffer oReply;
    const Socks4Exchange::Result e = Socks4Exchange::ReadReply(a[0], iMinLength, bHold ? 1 : 2000, oReply);
    close(a[0]);
    if (bHold) close(a[1]);

    const uint32_t n = oReply.GetDataSize();
    if (n > iReplySize || (n && std::memcmp(oReply.GetData(), pReply, n) != 0)) std::abort();
    if (e == Socks4Exchange::kGranted && (n < iMinLength || n < 2 || oReply.GetData()[1] != 0x5A)) std::abort();
    if (e != Socks4Exchange::kGranted && e != Socks4Exchange::kDenied) std::abort();
    return 0;
}
