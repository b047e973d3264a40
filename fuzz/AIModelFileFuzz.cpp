// The AI model file reader (".aim", every version) on hostile bytes, then a save and a second read
// of what it kept. The first input byte picks the kernel mode (legacy scripts are bound or copied);
// the rest is the file, loaded from a scratch work folder.
#include "ResourceSandbox.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 20)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeAIModel, Resource::kTypeScript, Resource::kTypeXMLTemplate });
    if (!oBox.IsReady()) return 0;
    Kernel::GetInstance()->eMode = (pData[0] & 1) ? Kernel::kModeAuthoring : Kernel::kModeClient;

    if (!ResourceFuzz::WriteAll(oBox.Path(Resource::kTypeAIModel, "F"), pData + 1, iSize - 1)) return 0;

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
