// The binary payload of local player environment files from arbitrary bytes: read it, write the
// table back and read that again, which must give the same table.
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/LowLevel/Core/Buffer.h"

#include <cstdint>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    GamePlayer::Environment o;
    ClientEnvironment::ReadEnvironmentPayload(pData, uint32_t(iSize), o);
    Buffer b;
    if (!ClientEnvironment::BuildEnvironmentPayload(o, b)) return 0;
    GamePlayer::Environment o2;
    if (!ClientEnvironment::ReadEnvironmentPayload(b.GetData(), b.GetDataSize(), o2)) __builtin_trap();
    if (o2.GetCount() != o.GetCount()) __builtin_trap();
    return 0;
}
