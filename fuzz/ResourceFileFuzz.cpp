// The readers of animation clips (".ani"), animation banks (".anb") and sound banks (".snb") on
// hostile bytes. The first input byte picks the reader (and, for clips, whether the player bakes
// the tracks); the rest is the resource file, loaded through the resource factory from a scratch
// work folder.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kTypes[3] = { Resource::kTypeAnimClip, Resource::kTypeAnimBank, Resource::kTypeSoundBank };

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ kTypes[0], kTypes[1], kTypes[2] });
    if (!oBox.IsReady()) return 0;

    const uint32_t iType = kTypes[pData[0] % 3];
    Kernel::GetInstance()->eMode = (pData[0] & 0x80) ? Kernel::kModeAuthoring : Kernel::kModeClient;

    // One file named "F" at a time, so that a run depends on its input only (a bank naming "F"
    // meets itself or nothing)
    for (uint32_t t : kTypes)
        if (t != iType) std::remove(oBox.Path(t, "F").c_str());
    if (!ResourceFuzz::WriteAll(oBox.Path(iType, "F"), pData + 1, iSize - 1)) return 0;

    if (Resource *p = oBox.oFactory.GetResource(iType, String("F")))
    {
        p->ComputeSystemMemoryUsed();
        p->Release();
    }
    return 0;
}
