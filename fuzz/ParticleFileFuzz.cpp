// The particle system file and a particle instance's record on hostile bytes. Input: a 16-bit
// little-endian length n, n bytes of ".par" file (loaded as system "P" through the resource
// factory from a scratch work folder), then the instance record. A system that loads is saved and
// reloaded (the two saved files must be the same); a record that loads is stepped synchronously.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"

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
    Math::SetRandomSeed(1);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeParticleSystem });
    if (!oBox.IsReady()) return 0;
    const std::string sPath = oBox.Path(Resource::kTypeParticleSystem, "P");
    const size_t n = std::min<size_t>(size_t(pData[0]) | (size_t(pData[1]) << 8), iSize - 2);
    if (!WriteAll(sPath, pData + 2, n)) return 0;

    GFXParticleSystem *p = static_cast<GFXParticleSystem *>(oBox.oFactory.GetResource(Resource::kTypeParticleSystem, String("P")));
    if (p != nullptr && p->Save())
    {
        const std::string sFirst = ReadAll(sPath);
        if (!p->Reload() || !p->Save() || ReadAll(sPath) != sFirst) std::abort();
        // Large lists cost time without finding more; every step runs here, on this thread.
        p->SetParticleMaxCount(uint16_t(p->GetParticleMaxCount() % 300));
        p->SetSystemUseSynchronousUpdate(true);
    }

    File f;
    f.OpenForSave("", true);
    if (iSize - 2 - n > 0) f.GetStream().AddData(uint32_t(iSize - 2 - n), pData + 2 + n);
    f.Goto(0);
    {
        Transform t;
        t.SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
        t.SetScale(Vector3(2.0f, 0.5f, 1.0f));
        GFXParticleVortexField *v = GFXParticleVortexField::Create();
        GFXParticleSystemInstance o;
        if (o.Load(f) && v != nullptr)
        {
            v->SetFlags(GFXParticleField::kFlagActive);
            o.AddField(v);
            o.SetEmitterParentTransform(&t);
            o.SetEmitterUseKillBox(true);
            o.Play();
            for (int k = 0; k < 12; ++k)
            {
                if (k == 5) o.Pause();
                if (k == 6) o.Play();
                if (k == 8) o.Stop();
                if (k == 9) o.Play();
                o.RunOneFrame(0.05f * float(k % 4), nullptr);
                if (o.GetParticleAliveCount() > o.GetParticleCount()) std::abort();
            }
            Array<ResourceRef, 0> aRefs;
            o.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false);
            o.SetEmitterParentTransform(nullptr);
        }
        if (v) v->Release();
    }
    if (p != nullptr) p->Release();
    return 0;
}
