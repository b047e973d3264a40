// The height-map file (".hmp") on hostile bytes: the input is the file of map "H", which already
// holds 2 x 1 values when it is loaded. A failed load must leave them as they were; a map that
// loads is sampled at a few points, saved, reloaded and saved again (the two files must match).
#include "ResourceSandbox.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;
using ResourceFuzz::ReadAll;
using ResourceFuzz::WriteAll;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeHeightMap });
    if (!oBox.IsReady()) return 0;
    const std::string sPath = oBox.Path(Resource::kTypeHeightMap, "H");
    if (!WriteAll(sPath, pData, iSize)) return 0;

    TerrainHeightMap *p = static_cast<TerrainHeightMap *>(oBox.oFactory.CreatePersistantResource(Resource::kTypeHeightMap, String("H")));
    if (p == nullptr || !p->SetSize(2, 1)) std::abort();
    p->SetValue(0, 0, 1.0f);
    p->SetValue(1, 0, 2.0f);
    if (!p->Load())
    {
        if (p->GetWidth() != 2 || p->GetHeight() != 1 || p->GetValue(0, 0) != 1.0f || p->GetValue(1, 0) != 2.0f) std::abort();
        p->Release();
        return 0;
    }

    for (float u : { 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, -1.0f, 2.0f })
        for (float v : { 0.0f, 0.4f, 1.0f })
        {
            const float f = p->GetInterpolatedValue(u, v);
            if (p->GetWidth() == 0 || p->GetHeight() == 0) { if (f != 1.0f) std::abort(); }
        }
    float fMin = 0.0f, fMax = 0.0f;
    p->FindValueRange(fMin, fMax);
    if (p->Save())
    {
        const std::string sFirst = ReadAll(sPath);
        if (!p->Reload() || !p->Save() || ReadAll(sPath) != sFirst) std::abort();
    }
    p->Release();
    return 0;
}
