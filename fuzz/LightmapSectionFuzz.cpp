// The scene lightmap section reader and the TGA lightmap import on hostile bytes, in authoring
// mode (pixels kept) on a null device with a small texture limit. Byte 0: bit 0 chooses the TGA
// import (the rest is the file) over the section (the rest is the section, read inside no frame).
// What a section kept is written, read back and written again: the two writings must be equal.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "../tests/support/GFXDeviceTestAccess.h"
#include "ScratchWorkPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

struct Setup
{
    GFXDeviceTestAccess *pDevice = nullptr;
    GFXDevice *pKernelDevice = nullptr;
    Scene *pScene = nullptr;
    Object *pShape = nullptr;
    FuzzSupport::ScratchWorkPath *pScratch = nullptr;

    Setup( )
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::Enable(false);
        Kernel &k = *Kernel::GetInstance();
        k.Init(Kernel::kModeAuthoring);
        pScratch = new FuzzSupport::ScratchWorkPath;
        pDevice = new GFXDeviceTestAccess;
        pDevice->DropOwnFactory();
        pDevice->Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
        pDevice->MutableCaps().iMaxTextureSize = 32;
        pKernelDevice = k.pGFXDevice;
        k.pGFXDevice = pDevice;
        pScene = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        // One shape (ID 1) whose subset uses a lightmap, so that its entries are kept
        GFXMesh *pMesh = nullptr;
        GFXMesh::Create(&pMesh);
        GFXMeshSubset *s = pMesh->CreateSubset();
        GFXVertexBuffer *v = nullptr, *t = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPC, GFXVertexBuffer::kUsageStatic, 0, 3, &v);
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatT, GFXVertexBuffer::kUsageStatic, 0, 3, &t);
        s->SetVB(v);
        pShape = pScene->CreateObject(Object::kTypeShape);
        pShape->GetShapeAttributes()->CreateMeshInstance(pMesh);
        pShape->GetShapeAttributes()->GetMeshInstance()->SetLightMapVB(0, t);
        v->Release();
        t->Release();
        pMesh->Release();
    }
    ~Setup( )
    {
        // The kernel gets its own device back before it shuts down
        Kernel &k = *Kernel::GetInstance();
        if (pScene) pScene->Release();
        k.pGFXDevice = pKernelDevice;
        delete pDevice;
        delete pScratch;
    }
};

bool Same( File &a, File &b )
{
    return a.GetLength() == b.GetLength()
        && (a.GetLength() == 0 || std::memcmp(a.GetStream().GetData(0), b.GetStream().GetData(0), a.GetLength()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    static Setup o;
    if (o.pScratch->sRoot.empty() || o.pShape == nullptr) return 0;
    SceneLightmapManager &m = *o.pScene->GetLightmapManager();
    if (pData[0] & 1)
    {
        const std::string sPath = o.pScratch->sRoot + "/in.tga", sOut = o.pScratch->sRoot + "/out.tga";
        FILE *f = std::fopen(sPath.c_str(), "wb");
        if (f == nullptr) return 0;
        std::fwrite(pData + 1, 1, iSize - 1, f);
        std::fclose(f);
        if (m.ImportLightmapFromFile(o.pShape->GetID(), String(sPath.c_str())))
        {
            const SceneLightmapManager::Lightmap *l = m.GetLightmap(o.pShape->GetID());
            if (l == nullptr || l->pPixels == nullptr) std::abort();
            m.ExportLightmapToFile(o.pShape->GetID(), String(sOut.c_str()));
            m.ResizeLightmaps(8);
        }
    }
    else
    {
        File oIn, a, b;
        oIn.OpenForSave("", true);
        oIn.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
        oIn.Goto(0);
        m.Load(oIn);
        if (oIn.GetOffset() > oIn.GetLength()) std::abort();
        a.OpenForSave("", true);
        m.Save(a);
        a.Goto(0);
        m.Clear();
        m.Load(a);
        b.OpenForSave("", true);
        m.Save(b);
        if (!Same(a, b)) std::abort();
        oIn.Discard();
        a.Discard();
        b.Discard();
    }
    m.Clear();
    return 0;
}
