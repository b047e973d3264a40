// Hostile terrain blocks of a scene file: the bytes inside the scene's terrain section given to
// Terrain::Load of a fresh terrain, then a save and a few height queries over what was read.
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeClient);
    if (!bKernel) return 0;

    auto t = std::make_unique<Terrain>();
    File f;
    f.OpenForSave("", true);
    if (iSize) f.GetStream().AddData(uint32_t(iSize), pData);
    f.Goto(0);
    t->Load(f);
    f.Discard();

    float h = 0.0f;
    for (float x : { -1.0f, 0.0f, 8.0f, 40.0f })
        t->GetHeight(x, x, h);
    File g;
    g.OpenForSave("", true);
    t->Save(g);
    g.Discard();
    return 0;
}
