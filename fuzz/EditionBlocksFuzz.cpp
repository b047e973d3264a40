// The game, object and shape edition blocks on hostile bytes (the first byte picks the block):
// never crashes or reads past the bytes; a block that loads is saved, loaded again and saved to
// the same bytes.
#include "EngineCore/EditionLevel/GameEditionData.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/Object/ObjectShapeEditionData.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Corvane::EngineCore;

namespace {

struct FuzzGame : GameEditionData { };
struct FuzzObject : ObjectEditionData { };

void OpenMemory( File &f )
{
    f.OpenForSave("", true);
}

bool Same( File &a, File &b )
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(), b.GetStream().GetData(), a.GetLength()) == 0);
}

template<class T> void RoundTrip( File &oIn )
{
    T a;
    const uint32_t iLength = oIn.GetLength();
    const bool bLoaded = a.Load(oIn);
    if (oIn.GetOffset() > iLength || oIn.HasReadError()) std::abort();
    if (!bLoaded) return;
    File oFirst, oSecond;
    OpenMemory(oFirst);
    a.Save(oFirst);
    oFirst.Goto(0);
    T b;
    if (!b.Load(oFirst) || oFirst.GetOffset() != oFirst.GetLength()) std::abort();
    OpenMemory(oSecond);
    b.Save(oSecond);
    if (!Same(oFirst, oSecond)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
    if (!bKernel) return 0;
    File f;
    OpenMemory(f);
    if (iSize > 1) f.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    f.Goto(0);
    switch (pData[0] % 3)
    {
        case 0:  RoundTrip<FuzzObject>(f); break;
        case 1:  RoundTrip<ObjectShapeEditionData>(f); break;
        default: RoundTrip<FuzzGame>(f); break;
    }
    return 0;
}
