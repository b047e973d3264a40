// The scene edition settings block on hostile bytes, loaded into a manager bound to a small scene:
// never crashes or reads past the bytes; a block that loads is saved and loaded into a fresh
// manager, which must save the same block (layer colours, adjusted by every load, adjusted once
// more on the first side).
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

std::string Saved( const SceneEditionManager &m )
{
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    return std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
}

Scene *SmallScene( )
{
    Scene *p = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("FuzzEdited"));
    for (int i = 0; i < 3; ++i) p->CreateObject(Object::kTypeDummy);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static const bool bKernel = Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
    static Scene *pScene = bKernel ? SmallScene() : nullptr;
    if (pScene == nullptr) return 0;

    File f;
    f.OpenForSave("", true);
    if (iSize) f.GetStream().AddData(uint32_t(iSize), pData);
    f.Goto(0);
    SceneEditionManager a;
    a.SetScene(pScene);
    const bool bLoaded = a.Load(f);
    if (f.GetOffset() > f.GetLength() || f.HasReadError()) std::abort();
    if (!bLoaded) return 0;

    const std::string sFirst = Saved(a);
    for (uint16_t i = 0; i < a.GetLayerCount(); ++i) a.SetLayerColor(i, a.GetLayerColor(i));
    const std::string sExpected = Saved(a);
    File g;
    g.OpenForSave("", true);
    g.GetStream().AddData(uint32_t(sFirst.size()), reinterpret_cast<const uint8_t *>(sFirst.data()));
    g.Goto(0);
    SceneEditionManager b;
    b.SetScene(pScene);
    if (!b.Load(g) || g.GetOffset() != g.GetLength()) std::abort();
    if (Saved(b) != sExpected) std::abort();
    return 0;
}
