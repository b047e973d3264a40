// The polygon trail file and a trail instance's record on hostile bytes. Input: a 16-bit
// little-endian length n, n bytes of ".tra" file (loaded as trail "T" through the resource
// factory from a scratch work folder), then the instance record. A trail that loads is saved and
// reloaded (the two saved files must be the same); a record that loads is stepped twenty times.
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"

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

    // The trail is held for the whole input so that the record finds it, whatever the record's
    // own lookups create meanwhile.
    GFXPolygonTrail *p = static_cast<GFXPolygonTrail *>(oBox.oFactory.GetResource(Resource::kTypeTrail, String("T")));
    if (p != nullptr && p->Save())
    {
        const std::string sFirst = ReadAll(oBox.Path("T"));
        if (!p->Reload() || !p->Save() || ReadAll(oBox.Path("T")) != sFirst) std::abort();
        // Large rings cost time without finding more: the fuzzer keeps them small.
        p->SetSegmentMaxCount(uint16_t(p->GetSegmentMaxCount() % 512));
    }

    File f;
    f.OpenForSave("", true);
    if (iSize - 2 - n > 0) f.GetStream().AddData(uint32_t(iSize - 2 - n), pData + 2 + n);
    f.Goto(0);
    {
        Transform t;
        t.SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
        t.SetScale(Vector3(2.0f, 0.5f, 1.0f));
        GFXPolygonTrailInstance o;
        if (o.Load(f))
        {
            o.SetParentTransform(&t);
            o.Play();
            for (int k = 0; k < 20; ++k)
            {
                if (k == 7) o.Pause();
                if (k == 9) o.Play();
                if (k == 13) o.Stop();
                if (k == 14) o.Play();
                o.RunOneFrame(0.05f * float(k % 5));
                const uint16_t iCount = o.GetSegmentCount();
                if (o.GetSegmentAliveCount() > iCount || (iCount && o.GetSegmentAliveFirst() >= iCount)) std::abort();
            }
            Array<ResourceRef, 0> aRefs;
            o.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false);
            o.SetParentTransform(nullptr);
        }
    }
    if (p != nullptr) p->Release();
    return 0;
}
