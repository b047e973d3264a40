// Local player environment files from arbitrary bytes: header, zlib stream, then the binary or XML
// payload. Whatever loads is written back as a file and must load again with the same variables.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstdint>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;

namespace { void Quiet( int, const char * ) { } }

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::SetMessageCallback(Quiet);
    Log::SetWarningCallback(Quiet);
    Buffer oFile;
    oFile.AddData(uint32_t(iSize), pData);
    ClientEnvironment e;
    if (!e.ReadLocalPlayerEnvironmentFile(String("fuzz.zvs"), oFile)) return 0;
    Buffer oPayload, oAgain;
    if (!ClientEnvironment::BuildEnvironmentPayload(e.GetLoadedEnvironment(), oPayload)) return 0;
    if (!ClientEnvironment::PackEnvironmentFile(oPayload, oAgain)) __builtin_trap();
    ClientEnvironment e2;
    if (!e2.ReadLocalPlayerEnvironmentFile(String("again.zvs"), oAgain)) __builtin_trap();
    if (e2.GetLoadedEnvironment().GetCount() != e.GetLoadedEnvironment().GetCount()) __builtin_trap();
    return 0;
}
