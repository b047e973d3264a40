// The material file reader on hostile bytes. The first input byte sets the device capabilities
// (bit 0 multitexture, bit 1 fragment programs); the rest is the material file, loaded through the
// resource factory from a scratch work folder. A material that loads is saved, reloaded and saved
// again: both files must be the same, and a second material read from the first must compare
// equal when neither holds a modifier (modifiers compare by identity).
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class CapsDevice : public GFXDevice
{
public:
    Caps &MutableCaps( ) { return oCaps; }
};

struct Sandbox
{
    Sandbox( )
    {
        char aTemplate[] = "/tmp/velmo-matfuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        sFolder = sRoot + "/Resources/" + oFactory.GetDirectory(Resource::kTypeMaterial).GetSafeBuffer();
        std::filesystem::create_directories(sFolder);
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        Kernel::GetInstance()->SetWorkPath(String(sRoot.c_str()));
    }
    ~Sandbox( )
    {
        Kernel::GetInstance()->pResourceFactory = nullptr;
        Kernel::GetInstance()->pGFXDevice = nullptr;
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
    std::string Path( const char *pName ) const { return sFolder + pName + ".mat"; }
    std::string sRoot, sFolder;
    ResourceFactory oFactory;
    CapsDevice oDevice;
};

std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool WriteAll( const std::string &sPath, const void *p, size_t n )
{
    FILE *f = std::fopen(sPath.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite(p, 1, n, f);
    std::fclose(f);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (oBox.sRoot.empty()) return 0;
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
