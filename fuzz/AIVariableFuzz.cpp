// The stored form of script values from arbitrary bytes: load, copy, compare and store again.
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <cstdint>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    File oFile;
    oFile.OpenForSave("", true);
    if (iSize) oFile.GetStream().AddData(uint32_t(iSize), pData);
    oFile.Goto(0);
    AIVariable v;
    v.Load(oFile);
    const AIVariable w = v;
    if (!(w == v) && !v.IsNumber() && !v.IsTable()) __builtin_trap();   // NaN numbers differ from themselves
    File oOut;
    oOut.OpenForSave("", true);
    v.Save(oOut);
    return 0;
}
