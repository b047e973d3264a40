// The readers of animation clips (".ani"), animation banks (".anb") and sound banks (".snb") on
// hostile bytes. The first input byte picks the reader (and, for clips, whether the player bakes
// the tracks); the rest is the resource file, loaded through the resource factory from a scratch
// work folder.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Sandbox
{
    Sandbox( )
    {
        char aTemplate[] = "/tmp/velmo-resfuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        for (uint32_t t : { uint32_t(Resource::kTypeAnimClip), uint32_t(Resource::kTypeAnimBank), uint32_t(Resource::kTypeSoundBank) })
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
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (oBox.sRoot.empty()) return 0;

    const uint32_t aTypes[3] = { Resource::kTypeAnimClip, Resource::kTypeAnimBank, Resource::kTypeSoundBank };
    const uint32_t iType = aTypes[pData[0] % 3];
    Kernel::GetInstance()->eMode = (pData[0] & 0x80) ? Kernel::kModeAuthoring : Kernel::kModeClient;

    // One file named "F" at a time, so that a run depends on its input only (a bank naming "F"
    // meets itself or nothing)
    std::string sPath;
    for (uint32_t t : aTypes)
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
        p->ComputeSystemMemoryUsed();
        p->Release();
    }
    return 0;
}
