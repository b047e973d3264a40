// The HUD template file reader (".hud", every version) on hostile bytes: the input is the file of
// template "T" in a scratch work folder, loaded through the resource factory. A template that
// loads is saved, reloaded from what was saved and saved again (the two saved files must be the
// same), then searched for its references.
#include "ResourceSandbox.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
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
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeHUDTemplate });
    if (!oBox.IsReady()) return 0;
    const std::string sFile = oBox.Path(Resource::kTypeHUDTemplate, "T");
    if (!WriteAll(sFile, pData, iSize)) return 0;

    HUDTemplate *p = static_cast<HUDTemplate *>(oBox.oFactory.GetResource(Resource::kTypeHUDTemplate, String("T")));
    if (p == nullptr) return 0;
    if (p->Save())
    {
        const std::string sFirst = ReadAll(sFile);
        if (!p->Reload() || !p->Save() || ReadAll(sFile) != sFirst) std::abort();
    }
    Array<ResourceRef, 0> aRefs;
    p->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, true);
    p->Release();
    return 0;
}
