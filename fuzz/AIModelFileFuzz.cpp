// The AI model file reader (".aim", every version) on hostile bytes, then a save and a second read
// of what it kept. The first input byte picks the kernel mode (legacy scripts are bound or copied);
// the rest is the file, loaded from a scratch work folder.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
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
        char aTemplate[] = "/tmp/velmo-aimfuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        for (uint32_t t : { uint32_t(Resource::kTypeAIModel), uint32_t(Resource::kTypeScript), uint32_t(Resource::kTypeXMLTemplate) })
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
    Kernel::GetInstance()->eMode = (pData[0] & 1) ? Kernel::kModeAuthoring : Kernel::kModeClient;

    const std::string sPath = oBox.sRoot + "/Resources/" + oBox.oFactory.GetDirectory(Resource::kTypeAIModel).GetSafeBuffer() + "F."
                            + oBox.oFactory.GetExtension(Resource::kTypeAIModel, 0).GetSafeBuffer();
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(pData + 1, 1, iSize - 1, f);
    std::fclose(f);

    AIModel *p = static_cast<AIModel *>(oBox.oFactory.CreatePersistantResource(Resource::kTypeAIModel, String("F")));
    if (p == nullptr) return 0;
    if (p->Load() && p->Save())
    {
        const uint32_t iVariables = p->GetVariablesCount();
        p->Reload();
        if (p->GetVariablesCount() != iVariables) std::abort();     // what was written reads back whole
    }
    p->Release();
    return 0;
}
