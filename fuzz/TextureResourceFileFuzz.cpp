// The readers of texture clips (".txc"), render maps (".rmp") and texture cubes (".tcm") on hostile
// bytes. The first input byte picks the reader; the rest is the resource file, loaded through the
// resource factory from a scratch work folder. A clip's frame names resolve to nothing there.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kTypes[3] = { Resource::kTypeTextureClip, Resource::kTypeRenderMap, Resource::kTypeTextureCube };

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ kTypes[0], kTypes[1], kTypes[2] });
    if (!oBox.IsReady()) return 0;
    const uint32_t iType = kTypes[pData[0] % 3];

    // One file named "F" at a time, so that a run depends on its input only.
    for (uint32_t t : kTypes)
        if (t != iType) std::remove(oBox.Path(t, "F").c_str());
    if (!ResourceFuzz::WriteAll(oBox.Path(iType, "F"), pData + 1, iSize - 1)) return 0;

    if (Resource *p = oBox.oFactory.GetResource(iType, String("F")))
    {
        if (iType == Resource::kTypeTextureClip)
        {
            // Any time picks a frame within the clip, or none for an empty one.
            const GFXTextureClip *c = static_cast<const GFXTextureClip *>(p);
            for (float t : { 0.0f, -3.5f, 1e30f, float(pData[0]) })
                if (c->GetTextureCount() == 0 ? c->GetTextureAtTime(t) != nullptr : c->GetTextureAtTime(t) == nullptr) std::abort();
        }
        p->Release();
    }
    return 0;
}
