// The polygon trail file on hostile bytes. Input: a 16-bit little-endian length n, then n bytes of
// ".tra" file, loaded as trail "T" through the resource factory from a scratch work folder. A
// trail that loads is saved and reloaded: the two saved files must be the same.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Sandbox
{
    Sandbox( )
    {
        char aTemplate[] = "/tmp/velmo-trafuzz-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        sFolder = sRoot + "/Resources/" + oFactory.GetDirectory(Resource::kTypeTrail).GetSafeBuffer();
        std::filesystem::create_directories(sFolder);
        Kernel::GetInstance()->pResourceFactory = &oFactory;
        Kernel::GetInstance()->SetWorkPath(String(sRoot.c_str()));
    }
    ~Sandbox( )
    {
        Kernel::GetInstance()->pResourceFactory = nullptr;
        std::error_code e;
        if (!sRoot.empty()) std::filesystem::remove_all(sRoot, e);
    }
    std::string Path( const char *pName ) const { return sFolder + pName + ".tra"; }
    std::string sRoot, sFolder;
    ResourceFactory oFactory;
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
    if (iSize < 2 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (oBox.sRoot.empty()) return 0;
    const size_t n = std::min<size_t>(size_t(pData[0]) | (size_t(pData[1]) << 8), iSize - 2);
    if (!WriteAll(oBox.Path("T"), pData + 2, n)) return 0;

    GFXPolygonTrail *p = static_cast<GFXPolygonTrail *>(oBox.oFactory.GetResource(Resource::kTypeTrail, String("T")));
    if (p != nullptr && p->Save())
    {
        const std::string sFirst = ReadAll(oBox.Path("T"));
        if (!p->Reload() || !p->Save() || ReadAll(oBox.Path("T")) != sFirst) std::abort();
    }

    if (p != nullptr) p->Release();
    return 0;
}
