/*
 * Reads environment variables and hands each usable value to a static setter in the engine. The
 * loopback address is also kept in one atomic, which the installed address provider reads back, so
 * the listener and the announced address agree. The exported C function forwards to the C++ one.
 */
#include "support/EngineTestSwitches.h"

#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/OpenAL/OpenALDevice_Alut.h"
#include "Platform/Posix/Socket_Posix.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace VelmoTest {

namespace {

using Corvane::EngineCore::Socket_Posix;
using Corvane::EngineCore::String;

// The machine as the relay sees it in these runs: "localhost" at the switch's address alone
std::atomic<uint32_t> iLoopbackAddress { 0 };
int32_t LoopbackAddresses( String &sHostName, uint32_t *pAddresses, uint32_t iCapacity )
{
    sHostName = String("localhost");
    if (iCapacity == 0) return 0;
    pAddresses[0] = iLoopbackAddress.load();
    return 1;
}

void InstallRelayLoopback( const char *pValue )
{
    uint32_t iAddress = 0;
    if (pValue == nullptr || !Socket_Posix::ParseDottedAddress(pValue, iAddress)) return;
    // Network order: the first byte of the dotted form is the lowest byte of the value
    const uint32_t iHost = iAddress >> 24;
    if ((iAddress & 0xFFu) != 127u || iHost == 0 || iHost == 255) return;
    // Stored before the provider goes in, so the provider cannot answer with the initial 0.
    iLoopbackAddress = iAddress;
    Corvane::ClientCore::ZVBINRequest::SetListenAddress(iAddress);
    Corvane::ClientCore::SetLocalAddressProvider(LoopbackAddresses);
}

} // namespace

void InstallEngineTestSwitches( )
{
    InstallRelayLoopback(std::getenv("VLM_TEST_RELAY_LOOPBACK"));
    // A variable set to the empty string counts as unset, here and for the two below.
    if (const char *p = std::getenv("VLM_TEST_VOICE_DUMP"); p && p[0]) Corvane::ClientCore::ZVBINRequest::SetVoiceDumpPrefix(p);
    if (const char *p = std::getenv("VLM_TEST_CAPTURE_FILE"); p && p[0]) Corvane::EngineCore::OpenALDevice_Alut::SetScriptedCaptureFile(p);
    if (const char *p = std::getenv("VLM_TEST_TRUST_FOLDER"); p && p[0]) Corvane::EngineCore::CodeSigning::SetTrustListFolder(p);
}

} // namespace VelmoTest

extern "C" void VelmoTest_InstallSwitches( )
{
    VelmoTest::InstallEngineTestSwitches();
}
