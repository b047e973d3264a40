// The mesh instance record on hostile bytes. The first input byte gives the object record version
// (1 to 52), the second the device capabilities (bit 0 multitexture, bit 1 interleaved buffers at
// load, bit 2 A8R8G8B8 colours, bit 3 reversed layouts); the rest is the record, read against a
// two-subset mesh "Box" and the materials "Red" and "Blue" of a scratch resource tree. A record that
// loads is saved and loaded again at the current version; saving that gives the same bytes again.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::EngineCore;

namespace {

class CapsDevice : public GFXDevice
{
public:
    Caps &MutableCaps( ) { return oCaps; }
};

void AddSubset( GFXMesh *m, uint32_t n )
{
    GFXVertexBuffer *p = nullptr;
    if (GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, n, &p))
        if (GFXMeshSubset *s = m->CreateSubset()) s->SetVB(p);
    if (p) p->Release();
}

struct Sandbox : ResourceFuzz::Sandbox
{
    Sandbox( ) : ResourceFuzz::Sandbox({ Resource::kTypeMesh, Resource::kTypeMaterial })
    {
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        if (!IsReady()) return;
        pMesh = static_cast<GFXMesh *>(oFactory.CreatePersistantResource(Resource::kTypeMesh, String("Box")));
        AddSubset(pMesh, 3);
        AddSubset(pMesh, 4);
        pRed  = static_cast<GFXMaterial *>(oFactory.CreatePersistantResource(Resource::kTypeMaterial, String("Red")));
        pBlue = static_cast<GFXMaterial *>(oFactory.CreatePersistantResource(Resource::kTypeMaterial, String("Blue")));
        pBlue->SetPreLightingReceiver(true);
        pBlue->SetPreLightingType(GFXMaterial::kPreLightingTypeLightmap);
    }
    ~Sandbox( )
    {
        Kernel::GetInstance()->pGFXDevice = nullptr;
    }
    CapsDevice   oDevice;
    GFXMesh     *pMesh = nullptr;
    GFXMaterial *pRed = nullptr, *pBlue = nullptr;
};

bool LoadFrom( GFXMeshInstance &o, const uint8_t *p, size_t n, uint8_t iVersion )
{
    File f;
    f.OpenForSave("", true);
    if (n) f.GetStream().AddData(uint32_t(n), p);
    f.Goto(0);
    return o.Load(f, iVersion);
}

std::string SaveOf( GFXMeshInstance &o )
{
    File f;
    f.OpenForSave("", true);
    o.Save(f);
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static Sandbox oBox;
    if (!oBox.IsReady()) return 0;
    const uint8_t iVersion = uint8_t(1 + pData[0] % 52);
    GFXDevice::Caps &c = oBox.oDevice.MutableCaps();
    c.bMultitexture             = (pData[1] & 1) != 0;
    c.bInterleaveAtLoad         = (pData[1] & 2) != 0;
    c.bBGRAVertexColors         = (pData[1] & 4) != 0;
    c.bReversedVertexLayouts    = (pData[1] & 8) != 0;
    // Old records promote the shared materials: every run starts from the same ones.
    oBox.pRed->SetPreLightingReceiver(false);
    oBox.pRed->SetPreLightingType(GFXMaterial::kPreLightingTypeVertexColors);

    GFXMeshInstance o;
    if (!LoadFrom(o, pData + 2, iSize - 2, iVersion)) return 0;
    for (uint32_t i = 0; i < 3; ++i)
    {
        o.GetRuntimeInterleavedVB(i);
        o.CreateRuntimeDynamicIB(i);
        o.ChooseIB(i, 1.0f);
    }
    GFXMeshInstance oCopy;
    oCopy.Copy(&o);

    const std::string sFirst = SaveOf(o);
    GFXMeshInstance q;
    if (!LoadFrom(q, reinterpret_cast<const uint8_t *>(sFirst.data()), sFirst.size(), 52)) std::abort();
    const std::string sSecond = SaveOf(q);
    GFXMeshInstance r;
    if (!LoadFrom(r, reinterpret_cast<const uint8_t *>(sSecond.data()), sSecond.size(), 52)) std::abort();
    if (SaveOf(r) != sSecond) std::abort();
    return 0;
}
