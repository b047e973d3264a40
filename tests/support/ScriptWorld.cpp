/*
 * Runs Lua snippets inside a live game and turns what they return into text a test can compare.
 * The constructor prepares the kernel's devices, the players, a model with an onCall handler and
 * the objects that scripts can get handles on; the destructor puts the shared kernel state back.
 * Call passes its source to onCall, whose Lua compiles and runs it and hands the outcome to
 * __report, which writes it into the world. The Lua callbacks and the log callbacks find their
 * data through file-level variables, so one world may exist at a time.
 */
#include "support/ScriptWorld.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

#include <lua.hpp>

#include <cstdio>
#include <set>

using namespace Corvane::EngineCore;

namespace VelmoTest {

namespace {

// A lua_CFunction receives just the lua_State, so the static callbacks find their world here. Set
// by the constructor, null again after the destructor.
ScriptWorld *pCurrentWorld = nullptr;

// The game's frame times, pinned after each frame: the rendering measures the real time
struct GameClock : Game
{
    // Naming a base member through the derived class passes the access check for protected
    // members, while the pointer keeps the base class's member type. It therefore applies to pGame
    // without a cast.
    static constexpr auto pLast = &GameClock::fLastFrameTime;
    static constexpr auto pAverage = &GameClock::fAverageFrameTime;
};
// Filled by the plain-function callbacks below and emptied by TakeLog. It outlives a world, so the
// constructor has to clear it.
std::vector<std::string> aLogLines;

void OnMessage( int c, const char *p ) { aLogLines.push_back("message " + std::to_string(c) + " " + p); }
void OnWarning( int c, const char *p ) { aLogLines.push_back("warning " + std::to_string(c) + " " + p); }
void OnError( int c, const char *p )   { aLogLines.push_back("error " + std::to_string(c) + " " + p); }

std::string Quote( const char *p, size_t n )
{
    std::string s = "\"";
    for (size_t i = 0; i < n; ++i)
    {
        // Unsigned, so bytes above 0x7F give 128 to 255 and not a negative number. The escape has
        // three decimal digits, as Lua reads them: a newline followed by the digit 1 becomes
        // \0101, which stays unambiguous.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '"' || c == '\\') { s += '\\'; s += char(c); }
        else if (c < 0x20 || c >= 0x7F) { char a[8]; std::snprintf(a, sizeof a, "\\%03u", c); s += a; }
        else s += char(c);
    }
    return s + "\"";
}

// Every package and record name, as string constants of the harness model's byte code
std::string NamesBody( )
{
    // Lua accepts the comma after the last table entry, so no entry needs special treatment. A
    // null script API leaves an empty table.
    std::string s = "local names = {";
    const ScriptAPI *pAPI = Kernel::GetInstance()->GetAIScriptAPI();
    for (uint32_t i = 0; pAPI && i < pAPI->GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = pAPI->GetPackageAt(i);
        s += std::string(" \"") + p->GetName() + "\",";
        for (uint32_t k = 0; k < p->GetFunctionCount(); ++k) s += std::string(" \"") + p->GetFunctionAt(k)->pName + "\",";
        for (uint32_t k = 0; k < p->GetConstantCount(); ++k) s += std::string(" \"") + p->GetConstantAt(k)->pName + "\",";
    }
    return s + " } return names";
}

} // namespace

ScriptWorld::ScriptWorld( )
{
    pCurrentWorld = this;
    Kernel &k = *Kernel::GetInstance();
    pSavedLogFile = Log::pOutputFile;
    Log::SetOutputFile(nullptr);

    // If Init fails, construction goes on without a render target being selected.
    if (k.pGFXDevice->Init(0, 0, kWidth, kHeight, false, true, 0, false, nullptr, false, false, true))
    {
        GFXRenderTarget *pTarget = k.pGFXDevice->GetDefaultRenderTarget();
        if (pTarget && k.pGFXDevice->GetCurrentRenderTarget() != pTarget) k.pGFXDevice->SetRenderTarget(pTarget);
        if (pTarget) GFXDeviceContext::SetCurrent(pTarget->GetDeviceContext());
    }
    oSound.Init();
    // oSound is a member of this world, so the kernel must get its former device back before the
    // world is gone.
    pSavedSound = k.pSNDDevice;
    k.pSNDDevice = &oSound;

    // Needed before the first frame as well, since Frames sets the times only after a frame has
    // run.
    pGame->*GameClock::pLast = pGame->*GameClock::pAverage = kFrameTime;
    pUser = pGame->CreatePlayer(0, 0, 0);
    pSecondUser = pGame->CreatePlayer(1, 0, 0);
    pDistantUser = pGame->CreatePlayer(2, 0, 0);
    if (pDistantUser) pDistantUser->SetLocal(false);

    pModel = Model("Harness");
    AIVariable v;
    v.Set(0.0f);                            Variable(pModel, "n", v);
    v.SetStringValue(String(""));           Variable(pModel, "s", v);
    v.Set(false);                           Variable(pModel, "b", v);
    v.SetType(AIVariable::eTypeTable);      Variable(pModel, "t", v);
    v.SetType(AIVariable::eTypeObject);     Variable(pModel, "o", v);
    v.SetType(AIVariable::eTypeHashTable);  Variable(pModel, "h", v);
    v.SetType(AIVariable::eTypeXMLObject);  Variable(pModel, "x", v);
    // Syntax and runtime errors take the same path: loadstring gives nil and a message, pcall
    // gives false and a message, and both arrive as __report(false, message). The chunk "return 1,
    // 'a'" arrives as __report(true, 1, 'a').
    Handler(pModel, "onCall", "sCode",
            "local f, e = loadstring(sCode) if not f then __report(false, e) return end __report(pcall(f))");
    Handler(pModel, "onNames", "", NamesBody());

    lua_State *S = L();
    // The handlers look these globals up by name when they run, so they must be registered before
    // the first onCall.
    lua_register(S, "__report", Report);
    lua_register(S, "__handle", MakeHandle);
    lua_register(S, "__text", MakeText);
    lua_register(S, "__nested", CallNested);
    if (pUser && pUser->GetAIController()) pInstance = pUser->GetAIController()->AddAIInstance(pModel);
    if (pInstance) pInstance->RunOneFrame();

    // Live objects for the handle kinds that have one
    pScene = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    pObject = pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);     // the game's: object values resolve to it
    // aLive takes raw pointers to the values inside these three variables, so their types must
    // stay as set here until the destructor.
    oTable.SetType(AIVariable::eTypeTable);
    oHashTable.SetType(AIVariable::eTypeHashTable);
    oXML.SetType(AIVariable::eTypeXMLObject);
    if (oXML.GetXMLObjectValue()) oXML.GetXMLObjectValue()->CreateFromString(kXMLText);
    pPixelMap = k.pResourceFactory->CreateTemporaryResource(Resource::kTypePixelMap);
    pMesh = k.pResourceFactory->CreateTemporaryResource(Resource::kTypeMesh);
    aLive[AIStack::kHandleObject]     = pObject;
    aLive[AIStack::kHandleUser]       = pUser;
    aLive[AIStack::kHandleScene]      = pScene;
    // LiveObject finds this element again by its tag, so both places must use the same string.
    if (pUser && pUser->GetHUDTree()) aLive[AIStack::kHandleHUDComponent] = pUser->GetHUDTree()->CreateElement(0, "harness");
    aLive[AIStack::kHandleTable]      = oTable.GetTableValue();
    aLive[AIStack::kHandleServer]     = reinterpret_cast<void *>(uintptr_t(1));        // identifiers, never read through
    aLive[AIStack::kHandleSession]    = reinterpret_cast<void *>(uintptr_t(1));
    aLive[AIStack::kHandleHashTable]  = oHashTable.GetHashTableValue();
    aLive[AIStack::kHandleXMLObject]  = oXML.GetXMLObjectValue();
    if (XMLObject *x = oXML.GetXMLObjectValue())
    {
        XMLNode *pRoot = x->GetDocument().GetChild(0u);
        aLive[AIStack::kHandleXMLElement]   = pRoot;
        aLive[AIStack::kHandleXMLAttribute] = pRoot ? pRoot->GetAttr(0u) : nullptr;
    }
    aLive[AIStack::kHandlePixelMap]   = pPixelMap;
    aLive[AIStack::kHandleMesh]       = pMesh;

    Call("return");                                                 // the model's registration, before the capture
    Log::Enable(true);
    Log::SetMessageCallback(OnMessage);
    Log::SetWarningCallback(OnWarning);
    Log::SetErrorCallback(OnError);
    // Drops whatever was left by an earlier world, so the first TakeLog starts empty.
    aLogLines.clear();
}

ScriptWorld::~ScriptWorld( )
{
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    Log::Enable(false);
    Kernel &k = *Kernel::GetInstance();
    // Handles hold raw pointers to the objects released below, so they go first.
    if (pStack) pStack->Reset();
    oTable.SetType(AIVariable::eTypeNil);
    oHashTable.SetType(AIVariable::eTypeNil);
    oXML.SetType(AIVariable::eTypeNil);
    if (pPixelMap) pPixelMap->Release();
    if (pMesh) pMesh->Release();
    if (pScene) pScene->Release();
    // The players go while this world's sound device is still installed; the old device then
    // returns before this one shuts down, so the kernel never names a device that is already shut
    // down.
    pGame->DestroyAllPlayers();
    k.pSNDDevice = pSavedSound;
    oSound.Shutdown();
    Log::SetOutputFile(pSavedLogFile);
    pCurrentWorld = nullptr;
}

std::string ScriptWorld::Call( const std::string &sCode )
{
    // Preset so that a handler that never reaches __report cannot leave the previous call's result
    // to be read as this one's.
    sResult = "error: the harness instance did not run";
    iResultCount = 0;
    if (pInstance == nullptr) return sResult;
    AIVariable a;
    // Passed as a C string, which ends at the first zero byte: a script that needs one writes it
    // as a Lua escape.
    a.SetStringValue(String(sCode.c_str()));
    pInstance->CallHandler("onCall", 1, &a);
    return sResult;
}

void ScriptWorld::Frames( uint32_t n )
{
    Kernel &k = *Kernel::GetInstance();
    // A frame ends the game's current scope and gives back the kernel's reference: the world
    // lends one for each frame and makes the game current again
    for (uint32_t i = 0; i < n; ++i)
    {
        pGame->AddRef();
        pGame->RunOneFrame();
        // When the frame gave up the current game, the lent reference becomes the kernel's along
        // with the restored pointer. Otherwise it was not used up and is released, so the count is
        // balanced either way.
        if (k.pCurrentGame != pGame) k.pCurrentGame = pGame;
        else                         pGame->Release();
        k.Render(false);
        pGame->*GameClock::pLast = pGame->*GameClock::pAverage = kFrameTime;
    }
}

std::vector<std::string> ScriptWorld::TakeLog( )
{
    std::vector<std::string> a;
    // The swap leaves the shared list empty, so each line is handed out once.
    a.swap(aLogLines);
    return a;
}

void *ScriptWorld::LiveObject( uint8_t iKind ) const
{
    // Looked up in the live document each time: xml functions may have destroyed the last ones
    if (iKind == AIStack::kHandleXMLElement || iKind == AIStack::kHandleXMLAttribute)
    {
        const XMLObject *x = static_cast<const XMLObject *>(aLive[AIStack::kHandleXMLObject]);
        XMLNode *pRoot = x ? x->GetDocument().GetChild(0u) : nullptr;
        if (iKind == AIStack::kHandleXMLElement) return pRoot;
        return pRoot ? pRoot->GetAttr(0u) : nullptr;
    }
    // Found by its tag each time: hud functions may have destroyed it
    if (iKind == AIStack::kHandleHUDComponent)
        return (pUser && pUser->GetHUDTree()) ? pUser->GetHUDTree()->GetElementFromTag("harness") : nullptr;
    // 17 is the size of aLive and also the limit in MakeHandle; the three change together.
    return iKind < 17 ? aLive[iKind] : nullptr;
}

std::string ScriptWorld::Canonical( lua_State *S, int iFirst, int iLast )
{
    // An empty range, as from a chunk that returns nothing, gives an empty text.
    std::string s;
    for (int i = iFirst; i <= iLast; ++i)
    {
        if (i > iFirst) s += ", ";
        switch (lua_type(S, i))
        {
            case LUA_TNIL:      s += "nil"; break;
            case LUA_TBOOLEAN:  s += lua_toboolean(S, i) ? "true" : "false"; break;
            case LUA_TNUMBER:
            {
                char a[40];
                // Nine significant digits tell any two floats apart. The number is narrowed first,
                // so 0.1 prints as 0.100000001 and 16777217 as 16777216.
                std::snprintf(a, sizeof a, "%.9g", double(float(lua_tonumber(S, i))));
                s += a;
                break;
            }
            case LUA_TSTRING:
            {
                size_t n = 0;
                const char *p = lua_tolstring(S, i, &n);
                s += Quote(p, n);
                break;
            }
            case LUA_TLIGHTUSERDATA:
            {
                const Game *g = Kernel::GetInstance()->GetCurrentGame();
                // The userdata carries a handle number, not an address; a value above 32 bits
                // cannot be one and prints as <h:none>. The low byte of iKind is the kind, so a
                // hashtable handle prints as <h:11>.
                const uintptr_t h = reinterpret_cast<uintptr_t>(lua_touserdata(S, i));
                const AIStack::Handle *e = (g && h <= 0xFFFFFFFFu) ? g->GetAIStack()->GetTemporaryHandle(uint32_t(h)) : nullptr;
                s += e ? "<h:" + std::to_string(e->iKind & 0xFFu) + ">" : std::string("<h:none>");
                break;
            }
            default:            s += std::string("<") + lua_typename(S, lua_type(S, i)) + ">"; break;
        }
    }
    return s;
}

// __report(ok, ...): what pcall gave
int ScriptWorld::Report( lua_State *S )
{
    ScriptWorld *w = pCurrentWorld;
    if (w == nullptr) return 0;
    const int n = lua_gettop(S);
    if (!lua_toboolean(S, 1))
    {
        // An error value that is neither a string nor a number, such as a table, gives "error: ?".
        w->sResult = std::string("error: ") + (lua_isstring(S, 2) ? lua_tostring(S, 2) : "?");
        w->iResultCount = 0;
        return 0;
    }
    // Slot 1 is pcall's flag: for (true, 1, 'a') n is 3, the count 2 and the printed slots 2 to 3.
    // With no arguments the test above already returned, so n - 1 cannot wrap.
    w->iResultCount = uint32_t(n - 1);
    // Printed while the call is still running, because its handles stop resolving once it returns.
    w->sResult = Canonical(S, 2, n);
    return 0;
}

int ScriptWorld::MakeHandle( lua_State *S )
{
    ScriptWorld *w = pCurrentWorld;
    const lua_Number f = lua_tonumber(S, 1);
    // The range is tested before the cast, as converting an out-of-range number is undefined.
    // Negative numbers, NaN and 17 or more become kind 0; 2.9 becomes 2.
    const uint8_t iKind = (f >= 0 && f < 17) ? uint8_t(f) : 0;
    void *p = w ? w->LiveObject(iKind) : nullptr;
    if (p == nullptr) { lua_pushnil(S); return 1; }
    const uint32_t h = w->pStack->CreateTemporaryHandle(iKind, p, false);
    lua_pushlightuserdata(S, reinterpret_cast<void *>(uintptr_t(h)));
    return 1;
}

int ScriptWorld::MakeText( lua_State *S )
{
    const lua_Number f = lua_tonumber(S, 1);
    // Lengths above 16 MiB, like zero and negative ones, give an empty text instead of a huge
    // allocation.
    const size_t n = (f > 0 && f <= 16 * 1024 * 1024) ? size_t(f) : 0;
    std::string s(n, 'x');
    lua_pushlstring(S, s.data(), s.size());
    return 1;
}

// The nested call's own report is overwritten by the running call's
int ScriptWorld::CallNested( lua_State *S )
{
    ScriptWorld *w = pCurrentWorld;
    if (w == nullptr || w->pInstance == nullptr || !lua_isstring(S, 1)) return 0;
    AIVariable a;
    a.SetStringValue(String(lua_tostring(S, 1)));
    // The outer chunk reports after this returns: "__nested('return 1') return 2" ends with the
    // result 2. Nothing is returned to the calling Lua code.
    w->pInstance->CallHandler("onCall", 1, &a);
    return 0;
}

} // namespace VelmoTest
