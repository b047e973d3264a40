/*
 * Lets Lua test scripts make engine objects and hold them by handle. The registered functions are
 * static, so they reach the attached ScriptObjects through pCurrent, make or look up an object
 * there, and turn it into a handle from the world's AI stack. Attach must come first: without it
 * they return nil.
 */
#include "support/ObjectScriptCase.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"

#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace VelmoTest {

namespace {

ScriptObjects *pCurrent = nullptr;

int PushObject( lua_State *L, AIStack *pStack, Object *p )
{
    if (p == nullptr || pStack == nullptr) { lua_pushnil(L); return 1; }
    // The light userdata carries the handle number cast to a pointer, not an address to
    // dereference.
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(pStack->CreateTemporaryHandle(AIStack::kHandleObject, p, false))));
    return 1;
}

} // namespace

void ScriptObjects::Attach( ScriptWorld &w )
{
    pCurrent = this;
    pWorld = &w;
    lua_register(w.L(), "__object", NewObject);
    lua_register(w.L(), "__obj", ObjectHandle);
    lua_register(w.L(), "__runtime", NewRuntimeObject);
}

void ScriptObjects::Detach( )
{
    for (Object *p : aObjects) p->Release();
    aObjects.clear();
    // Another instance may have attached since, and its pCurrent must stay.
    if (pCurrent == this) pCurrent = nullptr;
    pWorld = nullptr;
}

Object *ScriptObjects::Make( uint32_t iType, bool bInScene, uint32_t iID )
{
    ObjectFactory *f = Kernel::GetInstance()->GetObjectFactory();
    Object *p = f ? f->CreateObject(iType, iID) : nullptr;
    if (p == nullptr) return nullptr;
    if (bInScene && pWorld && pWorld->pScene) pWorld->pScene->AddObject(p);
    aObjects.push_back(p);
    return p;
}

Object *ScriptObjects::MakeRuntime( )
{
    Object *p = pWorld ? pWorld->pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag) : nullptr;
    if (p == nullptr) return nullptr;
    // Detach releases each listed object once; this reference pays for that release.
    p->AddRef();
    aObjects.push_back(p);
    return p;
}

int ScriptObjects::NewRuntimeObject( lua_State *L )
{
    Object *p = pCurrent ? pCurrent->MakeRuntime() : nullptr;
    return PushObject(L, pCurrent && pCurrent->pWorld ? pCurrent->pWorld->pStack : nullptr, p);
}

int ScriptObjects::NewObject( lua_State *L )
{
    // An absent or nil second argument counts as true; only an explicit false keeps the object out
    // of the scene.
    const bool bInScene = lua_isnoneornil(L, 2) || lua_toboolean(L, 2);
    const lua_Number fType = lua_tonumber(L, 1), fID = lua_tonumber(L, 3);
    Object *p = pCurrent ? pCurrent->Make(uint32_t(fType), bInScene, uint32_t(fID)) : nullptr;
    return PushObject(L, pCurrent && pCurrent->pWorld ? pCurrent->pWorld->pStack : nullptr, p);
}

int ScriptObjects::ObjectHandle( lua_State *L )
{
    const lua_Number f = lua_tonumber(L, 1);
    // Script index 1 is At(0); testing f >= 1 first keeps 0 from wrapping to a huge index.
    Object *p = (pCurrent && f >= 1) ? pCurrent->At(size_t(f) - 1) : nullptr;
    return PushObject(L, pCurrent && pCurrent->pWorld ? pCurrent->pWorld->pStack : nullptr, p);
}

} // namespace VelmoTest
