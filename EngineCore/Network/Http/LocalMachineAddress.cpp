/*
 * Finds the IPv4 address or host name by which this machine can be named to others. Both public
 * getters fetch the host name and the interface addresses through one replaceable provider, held
 * in an atomic pointer, and fall back to the system's own when none is set. They differ in the
 * choice made from the list: one prefers private addresses and returns text, the other takes the
 * first usable value.
 */
#include "EngineCore/Network/Http/LocalMachineAddress.h"

#include "Platform/Posix/Socket_Posix.h"

#include <atomic>

namespace Corvane { namespace ClientCore {

using EngineCore::Socket_Posix;

static constexpr uint32_t kMaxAddresses = 64;

// The interfaces' addresses, not a look-up of the host name: on Debian that gives 127.0.1.1.
static int32_t GetSystemAddresses( String &sHostName, uint32_t *pAddresses, uint32_t iCapacity )
{
    if (!Socket_Posix::GetHostName(sHostName)) return -1;
    return int32_t(Socket_Posix::GetInterfaceAddresses(pAddresses, iCapacity));
}

static std::atomic<LocalAddressProvider> pProvider { nullptr };

void SetLocalAddressProvider( LocalAddressProvider p )
{
    pProvider.store(p, std::memory_order_release);
}

String ChooseLocalMachineAddress( const String &sHostName, const uint32_t *pAddresses, uint32_t iCount )
{
    String sResult = sHostName;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        if (pAddresses[i] == Socket_Posix::kAddressNone) continue;
        // Network order: the first byte of the dotted form is the lowest byte of the value
        const uint8_t a = uint8_t(pAddresses[i] & 0xFF), b = uint8_t((pAddresses[i] >> 8) & 0xFF);
        // The mask keeps the second byte's upper four bits: 172.20.x.x has 20 & 0xF0 = 16 and
        // matches, 172.32.x.x gives 32 and does not. The loop goes on after a match, so a later
        // private address replaces an earlier one.
        if (a == 10 || (a == 172 && (b & 0xF0) == 16) || (a == 192 && b == 168)) sResult = Socket_Posix::FormatAddress(pAddresses[i]);
    }
    return sResult;
}

String GetLocalMachineAddress( )
{
    LocalAddressProvider p = pProvider.load(std::memory_order_acquire);
    if (p == nullptr) p = GetSystemAddresses;
    String sHostName;
    uint32_t aAddresses[kMaxAddresses];
    const int32_t n = p(sHostName, aAddresses, kMaxAddresses);
    if (n < 0) return String();
    // A provider may report more addresses than the array holds; only the entries inside it are
    // read.
    return ChooseLocalMachineAddress(sHostName, aAddresses, uint32_t(n) < kMaxAddresses ? uint32_t(n) : kMaxAddresses);
}

uint32_t GetLocalAddress( )
{
    LocalAddressProvider p = pProvider.load(std::memory_order_acquire);
    if (p == nullptr) p = GetSystemAddresses;
    String sHostName;
    uint32_t aAddresses[kMaxAddresses];
    const int32_t n = p(sHostName, aAddresses, kMaxAddresses);
    // A failed provider returns -1, so the loop does not run and the result is all ones.
    for (int32_t i = 0; i < n && i < int32_t(kMaxAddresses); ++i)
        if (aAddresses[i] != 0xFFFFFFFFu) return aAddresses[i];
    return 0xFFFFFFFFu;
}

}} // namespace Corvane::ClientCore
