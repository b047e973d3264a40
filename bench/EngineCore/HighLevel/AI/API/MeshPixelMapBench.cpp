// Packages "mesh" and "pixelmap" from Lua loops in the script test world (target: at most 2x each):
// 65,536 mesh.setSubsetVertexPosition calls into a locked 65,536-vertex buffer against a raw
// lua_CFunction resolving the same handle entry and writing the same floats; 1,000,000
// pixelmap.setPixel calls on a locked 64 x 64 map against a raw lua_CFunction calling SetPixel.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/ScriptWorld.h"
#include "support/TextureBackend.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Times Lua loops that write vertices or pixels, once through the registered package function and
// once through a plain C function making the same kind of write. Both sides share one Setting,
// built on first use, whose vertex buffer and pixel map are locked at construction and stay
// locked, so no case times a lock. Loop turns a call text into a Lua chunk, passes the target as a
// temporary handle and times the runs of that chunk. The raw functions get back from that handle
// to their target through RawEntry.
constexpr int kVertices = 65536;

// The destructor body releases the map and the mesh while pTextures and w still exist; the members
// then go in reverse order, the texture backend before the world.
struct Setting
{
    VelmoTest::ScriptWorld  w;
    std::unique_ptr<TextureBackend> pTextures = std::make_unique<TextureBackend>();
    GFXMesh *pMesh = nullptr;
    GFXPixelMap *pMap = nullptr;

    Setting( )
    {
        ResourceFactory *f = Resource::GetFactory();
        pMesh = static_cast<GFXMesh *>(f->CreatePersistantResource(Resource::kTypeMesh, String("Bench")));
        GFXVertexBuffer *v = nullptr;
        GFXMeshSubset *s = pMesh ? pMesh->CreateSubset() : nullptr;
        if (s && GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kVertices, &v))
        {
            s->SetVB(v);
            // Drops the reference taken by Create. The Lock that follows still uses v, so from
            // here on the subset's hold must keep the buffer alive.
            v->Release();
            v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        }
        pMap = static_cast<GFXPixelMap *>(f->CreatePersistantResource(Resource::kTypePixelMap, String("BenchMap")));
        // Locked only once it has its 64 x 64 size; PIXEL_CALL stays inside these bounds.
        if (pMap && pMap->Resize(64, 64)) pMap->Lock();
    }
    ~Setting( )
    {
        if (pMap) pMap->Release();
        if (pMesh) pMesh->Release();
    }
};

Setting &World( )
{
    static Setting s;
    return s;
}

// The light userdata carries a handle number, not an address, so it is cast to an integer and
// looked up in the stack's table. Only the low byte of the entry's kind is compared; a value of
// another type, a missing entry or another kind gives null.
void *RawEntry( lua_State *L, int i, uint8_t iKind )
{
    if (!lua_islightuserdata(L, i)) return nullptr;
    const AIStack::Handle *e = World().w.pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i))));
    return (e && (e->iKind & 0xFF) == iKind) ? e->pPointer : nullptr;
}

int RawSetVertexPosition( lua_State *L )
{
    const GFXMesh *m = static_cast<GFXMesh *>(RawEntry(L, 1, AIStack::kHandleMesh));
    // For f(h, 0, 5, 5, -5, 0.5) this picks subset 0 and vertex 5, which then gets the position
    // (5, -5, 0.5).
    const uint32_t iSubset = uint32_t(lua_tonumber(L, 2)), iVertex = uint32_t(lua_tonumber(L, 3));
    GFXVertexBuffer *v = (m && iSubset < m->GetSubsetCount()) ? m->GetSubsetAt(iSubset)->GetVB() : nullptr;
    if (v && v->IsLocked() && iVertex < v->GetVertexCount())
        v->SetPosition(iVertex, float(lua_tonumber(L, 4)), float(lua_tonumber(L, 5)), float(lua_tonumber(L, 6)));
    return 0;
}

int RawSetPixel( lua_State *L )
{
    GFXPixelMap *p = static_cast<GFXPixelMap *>(RawEntry(L, 1, AIStack::kHandlePixelMap));
    GFXColor c;
    // The first channel lands in the top byte: 1, 2, 3, 4 pack to 0x01020304. Nothing is masked,
    // so each value must stay within 0 to 255.
    c.SetR8G8B8A8((uint32_t(lua_tonumber(L, 4)) << 24) | (uint32_t(lua_tonumber(L, 5)) << 16) | (uint32_t(lua_tonumber(L, 6)) << 8) | uint32_t(lua_tonumber(L, 7)));
    if (p) p->SetPixel(uint16_t(lua_tonumber(L, 2)), uint16_t(lua_tonumber(L, 3)), c);
    return 0;
}

// pCall uses f (the function) and h (the handle)
void Loop( benchmark::State &s, const char *pPackage, const char *pFunction, lua_CFunction pRaw, uint8_t iKind, void *pTarget,
           const char *pCall, int iCalls )
{
    VelmoTest::ScriptWorld &w = World().w;
    lua_State *L = w.L();
    // Lua's for includes its end value, hence iCalls - 1: 65,536 calls run i from 0 to 65,535.
    const std::string sChunk = "local f, h = ... for i = 0, " + std::to_string(iCalls - 1) + " do " + pCall + " end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    // With a raw function the two names are not read and may be null. The other path removes the
    // package table again, so the function sits right above the chunk either way.
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, pPackage); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    if (!lua_isfunction(L, iFunction) || pTarget == nullptr) { s.SkipWithError("not registered"); lua_settop(L, 0); return; }
    // One handle serves all iterations, so the stack is reset only after the loop.
    const uint32_t h = w.pStack->CreateTemporaryHandle(iKind, pTarget, false);
    for (auto _ : s)
    {
        // lua_call pops the function and its arguments, so copies are pushed and the originals
        // stay in place for the next iteration.
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 2, 0);
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

#define VERTEX_CALL "f(h, 0, i, i, -i, 0.5)"
// Walks the map row by row and starts over every 4,096 calls. The row is a fraction that the raw
// side's cast cuts off: i = 100 gives x = 36 and y = 1.5625, so pixel (36, 1).
#define PIXEL_CALL "f(h, i % 64, i % 4096 / 64, 1, 2, 3, 4)"

void BM_MeshSetVertexPosition_Script( benchmark::State &s )      { Loop(s, "mesh", "setSubsetVertexPosition", nullptr, AIStack::kHandleMesh, World().pMesh, VERTEX_CALL, kVertices); }
void BM_MeshSetVertexPosition_RawBaseline( benchmark::State &s ) { Loop(s, nullptr, nullptr, RawSetVertexPosition, AIStack::kHandleMesh, World().pMesh, VERTEX_CALL, kVertices); }
void BM_PixelMapSetPixel_Script( benchmark::State &s )           { Loop(s, "pixelmap", "setPixel", nullptr, AIStack::kHandlePixelMap, World().pMap, PIXEL_CALL, 1000000); }
void BM_PixelMapSetPixel_RawBaseline( benchmark::State &s )      { Loop(s, nullptr, nullptr, RawSetPixel, AIStack::kHandlePixelMap, World().pMap, PIXEL_CALL, 1000000); }

} // namespace

BENCHMARK(BM_MeshSetVertexPosition_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshSetVertexPosition_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
// With a million calls per iteration, the reported milliseconds read directly as nanoseconds per
// call; the vertex cases have to be divided by 65,536 instead.
BENCHMARK(BM_PixelMapSetPixel_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PixelMapSetPixel_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
