// Packages light and navigation from a Lua loop of 1,000,000 calls, in the script test world,
// against raw lua_CFunctions that resolve the same handle entry and make the same engine calls
// (target: at most 2x): light.getColor of a light and navigation.getNode of a placed object.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "support/NavigationGrid.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"

using namespace Corvane::EngineCore;

namespace {

// Compares light and navigation getters called from Lua with raw functions that do the same work.
// One static Setting owns the script world and the two objects, a coloured light and a walker with
// a navigation controller. The benchmarks pass one of these to RunScriptLoop, and the raw
// functions turn the handle in argument 1 back into an object through the same world.
struct Setting
{
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pLight = nullptr, *pWalker = nullptr;

    Setting( )
    {
        // The object helper has to be attached to the world before Make is called below.
        o.Attach(w);
        NavigationGrid::Build(*w.pScene->GetNavigationManager(), 4, 4);
        pLight = o.Make(Object::kTypeLight);
        pWalker = o.Make(0);
        if (pLight) pLight->GetLightAttributes()->SetColor(GFXColor(0.25f, 0.5f, 0.75f, 1.0f));
        // The node is set because RawGetNode pushes nil for kNoNode and a number otherwise, and
        // the number path is the one to time.
        if (pWalker && pWalker->CreateNAVController()) pWalker->GetNAVController()->SetCurrentNode(5);
    }
    // The destructor body runs before the members are destroyed, so the world still exists while
    // the helper detaches.
    ~Setting( )                                                     { o.Detach(); }
};

Setting &World( )
{
    static Setting s;
    return s;
}

Object *RawObject( lua_State *L )    { return VelmoTest::RawObjectAt(World().w, L, 1); }

int RawGetColor( lua_State *L )
{
    const Object *p = RawObject(L);
    // The type bit is tested before the light attributes are fetched, so an object of another type
    // ends up as a null pointer here.
    const ObjectLightAttributes *a = (p && (p->GetType() & Object::kTypeLight)) ? p->GetLightAttributes() : nullptr;
    const GFXColor c = a ? a->GetColor() : GFXColor();
    // Three numbers are pushed even without a light, all zero then, so the result count stays at
    // 3.
    lua_pushnumber(L, a ? c.GetRF() : 0.0f);
    lua_pushnumber(L, a ? c.GetGF() : 0.0f);
    lua_pushnumber(L, a ? c.GetBF() : 0.0f);
    return 3;
}

int RawGetNode( lua_State *L )
{
    const Object *p = RawObject(L);
    const NAVController *c = (p && p->HasNAVController()) ? p->GetNAVController() : nullptr;
    // A missing object, a missing controller and a controller without a node all end in kNoNode,
    // so one test below covers them.
    const uint32_t i = c ? c->GetCurrentNode() : NAVController::kNoNode;
    if (i == NAVController::kNoNode) lua_pushnil(L); else lua_pushnumber(L, float(i));
    return 1;
}

void BM_LightGetColor_Script( benchmark::State &s )         { VelmoTest::RunScriptLoop(s, World().w, "light", "getColor", nullptr, World().pLight, "f(h)"); }
// The baseline passes null for package and function name and gives the C function instead; the
// call text "f(h)" is the same in both variants.
void BM_LightGetColor_RawBaseline( benchmark::State &s )    { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetColor, World().pLight, "f(h)"); }
void BM_NavigationGetNode_Script( benchmark::State &s )     { VelmoTest::RunScriptLoop(s, World().w, "navigation", "getNode", nullptr, World().pWalker, "f(h)"); }
void BM_NavigationGetNode_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetNode, World().pWalker, "f(h)"); }

} // namespace

// The iteration count is fixed at 3, which makes 3,000,000 calls per benchmark.
BENCHMARK(BM_LightGetColor_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LightGetColor_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NavigationGetNode_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NavigationGetNode_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
