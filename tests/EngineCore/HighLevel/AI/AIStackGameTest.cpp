/*
 * Runs the AI stack inside a real game of the kernel, to check how object arguments reach Lua and
 * when models are registered with the stack. SetUp initialises the kernel, creates an empty game,
 * loads a small script API into its stack and makes the game current. Models loaded or reloaded
 * while a game is current end up registered in its Lua state; without one they don't.
 */
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace {

// Reaches a protected member without a cast: naming it through the derived class passes the access
// check, yet the pointer has type "member of Game", so it can be applied to a plain Game.
struct GameAccess : Game
{
    static constexpr auto pRuntimeObjects = &GameAccess::aRuntimeObjects;
};

int Nothing( lua_State * ) { return 0; }

class AIPackage : public ScriptAPIPackage
{
public:
    const char *GetName( ) const override { return "ai"; }
    uint32_t GetFunctionCount( ) const override { return 1; }
    uint32_t GetConstantCount( ) const override { return 0; }
    const ScriptAPIFunction *GetFunctionAt( uint32_t ) const override { return &oFunction; }
    const ScriptAPIConstant *GetConstantAt( uint32_t ) const override { return nullptr; }
    // The only function of the package, which is why GetFunctionAt ignores its index.
    ScriptAPIFunction oFunction { "setget", Nothing, "", "", "", 0 };
};

// A game of the kernel holding the stack, current while the test runs
class AIStackGameTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Log::Enable(false);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        pGame = k.pGameFactory->CreateEmptyGame();
        pStack = pGame->GetAIStack();
        oAPI.RegisterPackage(&oPackage);
        pStack->LoadScriptAPI(&oAPI);
        k.pCurrentGame = pGame;                     // the kernel takes the creation reference
    }
    void TearDown( ) override
    {
        // Runs before the fixture's members are destroyed, so the game and its stack go while the
        // API and the package they were given still exist.
        k.Shutdown();
        Log::Enable(true);
    }

    Kernel     &k = *Kernel::GetInstance();
    Game       *pGame = nullptr;
    AIStack    *pStack = nullptr;
    AIPackage   oPackage;
    ScriptAPI   oAPI;
};

TEST_F(AIStackGameTest, ObjectArgumentsBecomeHandlesUnlessGone)
{
    // The object is also entered in the game's runtime objects under the same identifier it was
    // created with.
    Object *r = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0x80000009u);
    (pGame->*GameAccess::pRuntimeObjects).Add(0x80000009u, r);
    lua_State *L = pStack->GetLuaState();
    ASSERT_EQ(luaL_dostring(L, "function f(a, b) seen, n = a, b end"), 0);
    AIVariable a[2];
    a[0].SetObjectValue(r);
    a[1].Set(4.0f);
    ASSERT_TRUE(pStack->CallFunction(Array<String, 0>(), String(), String("f"), 2, a));
    lua_getglobal(L, "seen");
    ASSERT_TRUE(lua_islightuserdata(L, -1));
    // The light userdata is no address: its pointer value is the handle number itself, so it is
    // cast back to an integer and looked up in the table.
    const uint32_t h = uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    ASSERT_NE(pStack->GetTemporaryHandle(h), nullptr);
    EXPECT_EQ(pStack->GetTemporaryHandle(h)->iKind, uint32_t(AIStack::kHandleObject));
    EXPECT_EQ(pStack->GetTemporaryHandle(h)->pPointer, r);

    // An object marked for deletion arrives as nil and takes no new handle, so the count stays at
    // 1. The 4.0 behind it still lands in its own place.
    r->SetToBeDeleted(true);
    ASSERT_TRUE(pStack->CallFunction(Array<String, 0>(), String(), String("f"), 2, a));
    lua_getglobal(L, "seen");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "n");
    EXPECT_EQ(lua_tonumber(L, -1), 4.0);
    lua_settop(L, 0);
    EXPECT_EQ(pStack->GetTemporaryHandleCount(), 1u);
    r->SetToBeDeleted(false);
}

TEST_F(AIStackGameTest, ModelsLoadedWhileAGameRunsAreRegisteredAndReloadUnregisters)
{
    VelmoTest::TempTree oTree;
    oTree.AddFolder("Resources/AIModels");
    // The kernel is shared, so the old work path is kept and put back at the end.
    const String sOldPath = k.GetWorkPath();
    k.SetWorkPath(String((oTree.Root() + "/").c_str()));
    VelmoTest::ByteWriter w;
    w.Header("NcX", 10).U32(0).U32(1).BeginSection().Str("speed").U32(1).Str("").F32(1).U8(0).U8(0).Str("").EndSection()
     .U32(0).U32(0).U32(0).U32(0);
    oTree.AddFile("Resources/AIModels/Hero.aim", w.String());
    AIModel *p = static_cast<AIModel *>(k.pResourceFactory->GetResource(Resource::kTypeAIModel, String("Hero")));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(pStack->IsAIModelRegistered(p));
    // The model's variable shows up in Lua as a function in the model's table, not as a plain
    // value.
    ASSERT_EQ(luaL_dostring(pStack->GetLuaState(), "return type(Hero.speed)"), 0);
    EXPECT_STREQ(lua_tostring(pStack->GetLuaState(), -1), "function");
    ASSERT_TRUE(p->Reload());                       // unregistered, loaded, registered again
    EXPECT_TRUE(pStack->IsAIModelRegistered(p));
    // With no current game, Reload still unregisters the model but has no stack to register it
    // with again.
    k.pCurrentGame = nullptr;
    ASSERT_TRUE(p->Reload());
    EXPECT_FALSE(pStack->IsAIModelRegistered(p));
    // The kernel holds the game's creation reference through this pointer, so it must be back
    // before Shutdown.
    k.pCurrentGame = pGame;
    p->Release();
    k.SetWorkPath(sOldPath);
}

} // namespace
