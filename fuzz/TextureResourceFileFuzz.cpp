// The readers of texture clips (".txc"), render maps (".rmp") and texture cubes (".tcm") on hostile
// bytes. The first input byte picks the reader; the rest is the resource file, loaded through the
// resource factory from a scratch work folder. A clip's frame names resolve to nothing there.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kTypes[3] = { Resource::kTypeTextureClip, Resource::kTypeRenderMap, Resource::kTypeTextureCube };

struct Sandbox
{
    Sandbox( )
    {
        char aTemplate[] = "/tmp/velmo-texfuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        for (uint32_t t : kTypes)
            std::filesystem::create_directories(sRoot + "/Resources/" + oFactory.GetDirectory(t).GetSafeBuffer());
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        Kernel::GetInstance()->SetWorkPath(String(sRoot.c_str()));
    }
    ~Sandbox( )
    {
        Kernel::GetInstance()->pResourceFactory = nullptr;
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
    std::string         sRoot;
    ResourceFactory     oFactory;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (oBox.sRoot.empty()) return 0;
    const uint32_t iType = kTypes[pData[0] % 3];

    // One file named "F" at a time, so that a run depends on its input only.
    std::string sPath;
    for (uint32_t t : kTypes)
    {
        const std::string s = oBox.sRoot + "/Resources/" + oBox.oFactory.GetDirectory(t).GetSafeBuffer() + "F."
                            + oBox.oFactory.GetExtension(t, 0).GetSafeBuffer();
        if (t == iType) sPath = s;
        else std::remove(s.c_str());
    }
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(pData + 1, 1, iSize - 1, f);
    std::fclose(f);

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
