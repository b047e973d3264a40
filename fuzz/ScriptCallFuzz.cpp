// Script functions called with arbitrary values: the bytes choose registered functions and their
// arguments (nil, booleans, any float, short and long texts, handles of every kind, tables,
// functions and results of earlier calls). One game for the process, whose object is a skinned
// shape; each input is one outermost AI call. No script function may raise a Lua error. Named
// resources for the shape's looks: materials "M1" (texture "T" on effect map 0) and "M2" (movie
// "V"), clip "C" and pixel map "P".
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/Kernel.h"
#include "ScriptWorldInput.h"
#include "support/ScriptWorld.h"
#include "support/ShapeFixtures.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct Input
{
    const uint8_t  *p = nullptr;
    size_t          n = 0;
    bool            End     ( ) const   { return n == 0; }
    uint8_t         Byte    ( )         { if (n == 0) return 0; --n; return *p++; }
    uint32_t        Word    ( )         { uint32_t w = 0; for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i); return w; }
};

Input oInput;
VelmoTest::ScriptWorld *pWorld = nullptr;
std::vector<std::vector<std::pair<std::string, std::string>>> aPackages;   // in table order, stable across builds

// Calls per input: results of earlier calls feed later ones within an input; longer chains come
// from the fuzzer joining inputs, and each call's coverage costs libFuzzer a bookkeeping step
constexpr int kMaxCalls = 16;
constexpr int kMaxKept = 32;

// Long texts are made once and kept in a registry table (at most kMaxLongTextBytes in all): making
// and interning a megabyte for each argument would cost more than the calls that take it
constexpr size_t kMaxLongTextBytes = 64u << 20;
int iLongTexts = LUA_NOREF;
size_t iLongTextBytes = 0;

// An input's long texts together are at most 256 KiB (past every text bound of the script
// functions): a function scans, copies or checks a text's whole length, and megabytes on each call
// would be most of the input's time
constexpr size_t kMaxInputLongTextBytes = 256u << 10;
size_t iInputLongTextBytes = 0;

void PushLongText( lua_State *L, char c, size_t n )
{
    if (iLongTexts == LUA_NOREF || iLongTextBytes + n > kMaxLongTextBytes)
    {
        luaL_unref(L, LUA_REGISTRYINDEX, iLongTexts);
        lua_newtable(L);
        iLongTexts = luaL_ref(L, LUA_REGISTRYINDEX);
        iLongTextBytes = 0;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, iLongTexts);
    const int iKey = int(uint8_t(c)) << 20 | int(n >> 12);
    lua_rawgeti(L, -1, iKey);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        const std::string s(n, c);
        lua_pushlstring(L, s.data(), s.size());
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, iKey);
        iLongTextBytes += n;
    }
    lua_remove(L, -2);
}

void PushValue( lua_State *L, int iKept, int &nKept )
{
    const uint8_t k = oInput.Byte();
    switch (k % 10)
    {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, k & 0x10); break;
        case 2: { const uint32_t w = oInput.Word(); float f; std::memcpy(&f, &w, 4); lua_pushnumber(L, f); break; }
        case 3: lua_pushnumber(L, int8_t(oInput.Byte())); break;
        case 4:
        {
            char a[32];
            const uint8_t n = oInput.Byte() % sizeof a;
            for (uint8_t i = 0; i < n; ++i) a[i] = char(oInput.Byte());
            lua_pushlstring(L, a, n);
            break;
        }
        case 5:                                                                     // within the input's budget
        {
            const size_t n = std::min(size_t(oInput.Byte()) << 12, kMaxInputLongTextBytes - iInputLongTextBytes);
            iInputLongTextBytes += n;
            PushLongText(L, char('a' + k % 26), n);
            break;
        }
        case 6:
        {
            const uint8_t iKind = oInput.Byte() % 17;
            void *p = pWorld->LiveObject(iKind);
            if (p == nullptr) { lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(oInput.Byte()))); break; }
            const uint32_t h = pWorld->pStack->CreateTemporaryHandle(iKind, p, false);
            lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
            break;
        }
        case 7: lua_newtable(L); break;
        case 8: lua_pushvalue(L, iKept); break;                                     // a table value
        default:
            if (nKept == 0) { lua_pushnil(L); break; }
            lua_rawgeti(L, iKept, 1 + oInput.Byte() % nKept);
            break;
    }
}

// __fuzz(): runs the calls the input describes, keeping their results for later arguments
int Fuzz( lua_State *L )
{
    lua_newtable(L);
    const int iKept = lua_gettop(L);
    int nKept = 0;
    for (int iCall = 0; iCall < kMaxCalls && !oInput.End(); ++iCall)
    {
        // A package, then one of its functions: seeds keep their meaning as packages fill up
        const auto &aFunctions = aPackages[oInput.Byte() % aPackages.size()];
        if (aFunctions.empty()) continue;
        uint32_t iFunction = oInput.Byte();
        if (aFunctions.size() > 256) iFunction |= uint32_t(oInput.Byte()) << 8;
        const auto &f = aFunctions[iFunction % aFunctions.size()];
        lua_getglobal(L, f.first.c_str());
        if (!lua_istable(L, -1)) { lua_pop(L, 1); continue; }
        lua_getfield(L, -1, f.second.c_str());
        lua_remove(L, -2);
        if (!lua_isfunction(L, -1)) { lua_pop(L, 1); continue; }
        const int iBase = lua_gettop(L);
        const int iArgs = oInput.Byte() % 7;
        for (int a = 0; a < iArgs; ++a) PushValue(L, iKept, nKept);
        if (lua_pcall(L, iArgs, LUA_MULTRET, 0) != 0) __builtin_trap();            // script functions never raise
        for (int r = iBase; r <= lua_gettop(L) && nKept < kMaxKept; ++r)
        {
            lua_pushvalue(L, r);
            lua_rawseti(L, iKept, ++nKept);
        }
        lua_settop(L, iKept);
    }
    return 0;
}

// The world's object also gets camera attributes and an animation controller whose bank holds
// clip 1 (one named channel), so that the attribute packages reach their work
void EquipObject( Object *p )
{
    if (p == nullptr || !p->CreateCameraAttributes() || !p->CreateAnimController()) return;
    AnimBank *b = nullptr;
    AnimClip *c = nullptr;
    if (!AnimBank::Create(&b)) return;
    if (AnimClip::Create(&c))
    {
        c->AddChannel(String("root"));
        b->SetClip(1, c);
        c->Release();
    }
    p->GetAnimController()->SetAnimBank(b);
    b->Release();
}

// One reference each for the process, released before the world goes (made after it)
struct LookResources
{
    std::vector<Resource *> a;
    ~LookResources( )                       { for (Resource *r : a) r->Release(); }
    Resource *Make( uint32_t iType, const char *pName )
    {
        ResourceFactory *f = Resource::GetFactory();
        Resource *r = f ? f->CreatePersistantResource(iType, String(pName)) : nullptr;
        if (r) a.push_back(r);
        return r;
    }
};

void MakeLookResources( )
{
    static LookResources o;
    Resource *t = o.Make(Resource::kTypeTexture, "T"), *v = o.Make(Resource::kTypeMovie, "V");
    o.Make(Resource::kTypeTextureClip, "C");
    o.Make(Resource::kTypePixelMap, "P");
    GFXMaterial *m1 = static_cast<GFXMaterial *>(o.Make(Resource::kTypeMaterial, "M1"));
    GFXMaterial *m2 = static_cast<GFXMaterial *>(o.Make(Resource::kTypeMaterial, "M2"));
    if (m1 && t) m1->SetEffectMap0Texture(static_cast<GFXTexture *>(t));
    if (m2 && v) m2->SetEffectMap0Movie(static_cast<MOVMovie *>(v));
}

void Start( )
{
    static VelmoTest::ScriptWorld oWorld;
    pWorld = &oWorld;
    EquipObject(oWorld.pObject);
    ShapeFixtures::MakeSkinnedShape(oWorld.pObject);                             // the object handle names a skinned shape
    if (void *m = oWorld.LiveObject(AIStack::kHandlePixelMap))
        static_cast<GFXPixelMap *>(m)->Resize(FuzzSupport::kWorldPixels, FuzzSupport::kWorldPixels);  // with a texture when the device makes one: it locks
    MakeLookResources();
    const ScriptAPI *pAPI = Kernel::GetInstance()->GetAIScriptAPI();
    for (uint32_t i = 0; pAPI && i < pAPI->GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = pAPI->GetPackageAt(i);
        aPackages.emplace_back();
        for (uint32_t k = 0; k < p->GetFunctionCount(); ++k)
        {
            const char *pName = p->GetFunctionAt(k)->pName;
            if (p->GetFunctionAt(k)->bHidden) continue;                                 // Lua's own raise errors
            // Normals and tangents compare vertices pairwise: a buffer of the largest size a script
            // may make would run for hours, which is the script's own choice of work, not a fault
            if (std::strcmp(p->GetName(), "mesh") == 0 &&
                (std::strcmp(pName, "computeSubsetVertexNormals") == 0 || std::strcmp(pName, "computeSubsetVertexTangents") == 0))
                pName = "getSubsetCount";
            aPackages.back().emplace_back(p->GetName(), pName);
        }
    }
    lua_register(oWorld.L(), "__fuzz", Fuzz);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (pWorld == nullptr) Start();
    if (aPackages.empty() || iSize > 4096) return 0;
    oInput.p = pData;
    oInput.n = iSize;
    iInputLongTextBytes = 0;
    const std::string s = pWorld->Call("__fuzz()");
    if (s.rfind("error:", 0) == 0) __builtin_trap();
    FuzzSupport::ForgetScriptInput(*pWorld, FuzzSupport::kForgetLuaGarbage | FuzzSupport::kForgetWorldRecords | FuzzSupport::kForgetWorldValues);
    return 0;
}
