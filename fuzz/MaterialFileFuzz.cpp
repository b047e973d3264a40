// The material file reader on hostile bytes. The first input byte sets the device capabilities
// (bit 0 multitexture, bit 1 fragment programs); the rest is the material file, loaded through the
// resource factory from a scratch work folder. A material that loads is saved, reloaded and saved
// again: both files must be the same, and a second material read from the first must compare
// equal when neither holds a modifier (modifiers compare by identity).
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class CapsDevice : public GFXDevice
{
public:
    Caps &MutableCaps( ) { return oCaps; }
};

// The material folder, and a device whose capabilities the input sets.
struct Sandbox : ResourceFuzz::Sandbox
{
    Sandbox( ) : ResourceFuzz::Sandbox({ Resource::kTypeMaterial }) { Kernel::GetInstance()->pGFXDevice = &oDevice; }
    ~Sandbox( ) { Kernel::GetInstance()->pGFXDevice = nullptr; }
    std::string Path( const char *pName ) const { return ResourceFuzz::Sandbox::Path(Resource::kTypeMaterial, pName); }
    CapsDevice oDevice;
};

using ResourceFuzz::ReadAll;
using ResourceFuzz::WriteAll;

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (!oBox.IsReady()) return 0;
    oBox.oDevice.MutableCaps().bMultitexture = (pData[0] & 1) != 0;
    oBox.oDevice.MutableCaps().bFragmentPrograms = (pData[0] & 2) != 0;
    if (!WriteAll(oBox.Path("F"), pData + 1, iSize - 1)) return 0;

    GFXMaterial *p = static_cast<GFXMaterial *>(oBox.oFactory.GetResource(Resource::kTypeMaterial, String("F")));
    if (p == nullptr) return 0;
    if (p->Save())
    {
        const std::string sFirst = ReadAll(oBox.Path("F"));
        if (!p->Reload() || !p->Save() || ReadAll(oBox.Path("F")) != sFirst) std::abort();
        WriteAll(oBox.Path("G"), sFirst.data(), sFirst.size());
        GFXMaterial *q = static_cast<GFXMaterial *>(oBox.oFactory.GetResource(Resource::kTypeMaterial, String("G")));
        if (q == nullptr) std::abort();
        // A NaN or infinite parameter never compares equal within a tolerance, not even to itself: the saved
        // bytes were checked above.
        bool bNaN = !std::isfinite(p->GetPreLightingEmissionFactor());
        for (uint8_t i = 0; i < 4; ++i) bNaN = bNaN || !std::isfinite(p->GetTextureEffectParameter(i));
        if (!bNaN && !p->HasEffectMap0Modifier() && !p->HasEffectMap1Modifier() && !p->Compare(q)) std::abort();
        q->Release();
    }
    p->Release();
    return 0;
}
