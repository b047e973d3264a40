// Packages camera and animation from a Lua loop of 1,000,000 calls, in the script test world,
// against raw lua_CFunctions that resolve the same handle entry and make the same engine calls
// (target: at most 2x): camera.projectPoint of a placed camera (the matrices computed again for
// the display, the point projected and turned back, three numbers pushed) and
// animation.getPlaybackLevel of an animated object's layer.
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"

#include <cmath>

using namespace Corvane::EngineCore;

namespace {

// Compares a costly camera call and a cheap animation getter, both made from Lua, with raw
// functions that follow the same steps. A static Setting builds the world, a camera moved to z =
// 10 and a dummy object with an animation controller. Each script benchmark and its baseline use
// the same object and the same call text, so the difference between them lies in the path from Lua
// to the engine.
struct Setting
{
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pCamera = nullptr, *pAnimated = nullptr;

    Setting( )
    {
        o.Attach(w);
        pCamera = o.Make(Object::kTypeCamera);
        pAnimated = o.Make(Object::kTypeDummy);
        if (pCamera) pCamera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 10.0f), Transform::kGlobalSpace);
        // Layer 2 is the layer that the benchmarks read with "f(h, 2)".
        if (pAnimated && pAnimated->CreateAnimController()) pAnimated->GetAnimController()->ChangePlaybackLevel(2, 0.5f);
    }
    // Detaching happens in the destructor body, while the world and the helper are both still
    // alive.
    ~Setting( )                                                     { o.Detach(); }
};

Setting &World( )
{
    static Setting s;
    return s;
}

Object *RawObject( lua_State *L )    { return VelmoTest::RawObjectAt(World().w, L, 1); }

// The package's own steps, written out: the display's aspect, the matrices, the projection turned back
int RawProjectPoint( lua_State *L )
{
    Object *p = RawObject(L);
    ObjectCameraAttributes *a = (p && (p->GetType() & Object::kTypeCamera)) ? p->GetCameraAttributes() : nullptr;
    const Vector3 v(float(lua_tonumber(L, 2)), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4)));
    // Stays at zero when the handle names no camera, so three numbers are pushed in every case.
    Vector3 r(0.0f, 0.0f, 0.0f);
    if (a)
    {
        const GFXDevice *d = Kernel::GetInstance()->pGFXDevice;
        const int16_t iRotation = d->GetViewportRotation();
        GFXRenderTarget *t = d->GetDefaultRenderTarget();
        const GFXViewport &vp = *t->GetViewport();
        // A camera with a render map uses aspect 1. Otherwise the aspect is visible height over
        // width, divided by the stretch factor: a 1280 by 720 target with a full 1 by 1 viewport
        // and stretch 1 gives 720 / 1280 = 0.5625. The size tests prevent a division by zero; if
        // one fails, the matrices are not recomputed and the projection uses those already there.
        if (a->GetRenderMap()) a->ComputeMatrices(1.0f, iRotation);
        else if (t->GetWidth() && t->GetHeight() && vp.fWidth >= 0.001f && vp.fHeight >= 0.001f)
            a->ComputeMatrices((float(t->GetHeight()) * vp.fHeight) / (float(t->GetWidth()) * vp.fWidth) / d->GetDisplayHorizontalStretchFactor(), iRotation);
        Vector3 o;
        a->ProjectPoint(o, v);
        // Turns the projected point back by the viewport rotation and leaves z alone. For a
        // projected (0.2, 0.5), -90 gives (0.5, -0.2), 90 gives (-0.5, 0.2) and 180 gives (-0.2,
        // -0.5); other values keep the point.
        switch (iRotation)
        {
            case -90:   r = Vector3(o.y, -o.x, o.z); break;
            case 90:    r = Vector3(-o.y, o.x, o.z); break;
            case 180:   r = Vector3(-o.x, -o.y, o.z); break;
            default:    r = o; break;
        }
    }
    lua_pushnumber(L, r.x);
    lua_pushnumber(L, r.y);
    lua_pushnumber(L, r.z);
    return 3;
}

int RawGetPlaybackLevel( lua_State *L )
{
    const Object *p = RawObject(L);
    const AnimController *c = (p && p->HasAnimController()) ? p->GetAnimController() : nullptr;
    const double f = lua_tonumber(L, 2);
    // Converting a double outside the int32 range is undefined in C++, so such values become 0, as
    // does NaN, which fails both comparisons. The lower bound is -2147483649 because fractions
    // just above it still truncate to the smallest int32. The uint8_t cast then keeps the low 8
    // bits: 258 becomes 2 and -1 becomes 255.
    const uint8_t i = (f > -2147483649.0 && f < 2147483648.0) ? uint8_t(int32_t(f)) : 0;
    // The layer is checked against kLayerCount before the controller is asked; a bad layer or a
    // missing controller yields 0.
    lua_pushnumber(L, (c && i < AnimController::kLayerCount) ? c->GetPlaybackLevel(i) : 0.0f);
    return 1;
}

// World() is evaluated for the arguments, so the setting is built before RunScriptLoop starts.
void BM_CameraProjectPoint_Script( benchmark::State &s )            { VelmoTest::RunScriptLoop(s, World().w, "camera", "projectPoint", nullptr, World().pCamera, "f(h, 1.5, 2, 0)"); }
void BM_CameraProjectPoint_RawBaseline( benchmark::State &s )       { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawProjectPoint, World().pCamera, "f(h, 1.5, 2, 0)"); }
void BM_AnimationGetPlaybackLevel_Script( benchmark::State &s )     { VelmoTest::RunScriptLoop(s, World().w, "animation", "getPlaybackLevel", nullptr, World().pAnimated, "f(h, 2)"); }
void BM_AnimationGetPlaybackLevel_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetPlaybackLevel, World().pAnimated, "f(h, 2)"); }

} // namespace

BENCHMARK(BM_CameraProjectPoint_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CameraProjectPoint_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnimationGetPlaybackLevel_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnimationGetPlaybackLevel_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
