// Hostile chunk tree records read into a terrain of 4 x 4 chunks, then selections (with node
// meshes built and node textures asked for under the names read, through the pack path and the
// download path), a save and height queries over what was read: a tree section of a scene file
// may hold anything.
//
// Bytes: the file version, then the records as the terrain section holds them.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstddef>
#include <cstdint>

using namespace Corvane::EngineCore;

namespace {

struct World
{
    Terrain *pTerrain = nullptr;
    Object *pCamera = nullptr;
    World( )
    {
        if (!Kernel::GetInstance()->Init(Kernel::kModeClient)) return;
        pTerrain = new Terrain;
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t c = 0; c < 4; ++c)
            {
                uint32_t i = 0;
                if (!pTerrain->AddChunk(i)) continue;
                pTerrain->SetChunkBoundingBoxAt(i, Box(Vector3(32.0f * float(c), 0, 32.0f * float(r)), Vector3(32.0f * float(c + 1), 8, 32.0f * float(r + 1))));
                pTerrain->GetChunkGeometryMapAt(i)->SetSize(3);
            }
        pTerrain->RebuildChunkTree();
        pCamera = Object::GetFactory()->CreateObject(Object::kTypeCamera, 0);
        if (pCamera)
        {
            pCamera->GetTransform().SetTranslation(Vector3(16, 20, 16), Transform::kGlobalSpace);
            pCamera->Update(true);
            pCamera->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 1 || iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static World o;
    if (o.pTerrain == nullptr || o.pCamera == nullptr) return 0;
    TerrainChunkTree &t = *o.pTerrain->GetChunkTree();

    File f;
    f.OpenForSave("", true);
    f.GetStream().AddData(uint32_t(iSize - 1), pData + 1);
    f.Goto(0);
    t.Load(f, pData[0], o.pTerrain);
    f.Discard();

    // Everything but the file's own hostility: a threshold of 0 visits every node read
    t.SetNodeScreenSizeThreshold(0.0f);
    Array<Object *, 0> aCameras;
    aCameras.Add(o.pCamera);
    o.pTerrain->SetDatasURL(String());
    t.Update(aCameras);
    t.Update(aCameras);
    o.pTerrain->SetDatasURL(String("http://127.0.0.1/t"));         // no cache hooks: every status reads -1
    t.Update(aCameras);
    t.Update(aCameras);
    o.pTerrain->SetDatasURL(String());
    t.HandleVisualQualityChange();
    float h = 0.0f;
    for (float x : { -1.0f, 0.0f, 70.0f, 128.0f })
        o.pTerrain->GetHeight(x, x, h);
    File g;
    g.OpenForSave("", true);
    t.Save(g);
    g.Discard();
    return 0;
}
