// The polygon trail file and a trail instance's record on hostile bytes. Input: a 16-bit
// little-endian length n, n bytes of ".tra" file (loaded as trail "T" through the resource
// factory from a scratch work folder), then the instance record. A trail that loads is saved and
// reloaded (the two saved files must be the same); a record that loads is stepped twenty times.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;
using ResourceFuzz::ReadAll;
using ResourceFuzz::WriteAll;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeTrail });
    if (!oBox.IsReady()) return 0;
    const std::string sTrail = oBox.Path(Resource::kTypeTrail, "T");
    const size_t n = std::min<size_t>(size_t(pData[0]) | (size_t(pData[1]) << 8), iSize - 2);
    if (!WriteAll(sTrail, pData + 2, n)) return 0;

    // The trail is held for the whole input so that the record finds it, whatever the record's
    // own lookups create meanwhile.
    GFXPolygonTrail *p = static_cast<GFXPolygonTrail *>(oBox.oFactory.GetResource(Resource::kTypeTrail, String("T")));
    if (p != nullptr && p->Save())
    {
        const std::string sFirst = ReadAll(sTrail);
        if (!p->Reload() || !p->Save() || ReadAll(sTrail) != sFirst) std::abort();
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
