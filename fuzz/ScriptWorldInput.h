#pragma once
// Shared by the fuzz targets that run script or native calls in the script test world: what one
// input leaves behind goes after it, so that the next input finds the world as the first did and
// the input frees about as much as it took (the leak check then stays quiet). Always the log; as
// the target asks, the Lua garbage (a full collection of the world's state costs about 0.2 ms, a
// good part of an input: it runs when the input's Lua values took a heap block, which the leak
// check would count, or when garbage in the string pools has grown past a bound; only for
// targets whose calls make Lua values) and the world's other records (the sound
// back-end's, taken under the device's lock that the converter thread holds while it calls the
// back-end, and the user's HUD, its "harness" component made again), and what lies behind the
// world's live handles (its table and hashtable emptied, its XML document and pixel map as they
// were made, its mesh without subsets, its object's shape without curves) with the users an
// input made: what one input fills makes the next one costlier, up to the bounds, and what an
// input leaves makes libFuzzer scan the whole heap for leaks.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ScriptWorld.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

struct SoundDeviceLock : Corvane::EngineCore::SNDDevice
{
    static constexpr auto pLock = &SoundDeviceLock::oDeviceLock;
};

enum : uint32_t
{
    kForgetLuaGarbage   = 1,
    kForgetWorldRecords = 2,
    kForgetWorldValues  = 4,
};

constexpr uint16_t kWorldPixels = 8;                        // the side of the world's pixel map in the targets

// Lua's requests of more than the string pools' largest block are heap blocks: the state's
// allocator is wrapped to count them
class LuaHeapBlocks
{
public:
    static constexpr size_t kPooledBytes   = sizeof(Corvane::EngineCore::StringManager::MemoryBlock256);
    static constexpr int    kPooledGarbage = 256;                   // kilobytes of pooled garbage kept at most

    // Collects when the input took a heap block or the pooled garbage passed its bound
    static void CollectIfLeft( lua_State *L )
    {
        if (L != pState) Watch(L);
        if (iTaken != 0 || lua_gc(L, LUA_GCCOUNT, 0) > iAfterCollection + kPooledGarbage) Collect(L);
    }

private:
    static void Watch( lua_State *L )
    {
        fAllocate = lua_getallocf(L, &pAllocator);
        lua_setallocf(L, Allocate, pAllocator);
        pState = L;
        Collect(L);
    }
    static void Collect( lua_State *L )
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        iAfterCollection = lua_gc(L, LUA_GCCOUNT, 0);
        iTaken = 0;
    }
    static void *Allocate( void *pUser, void *p, size_t iOld, size_t iNew )
    {
        if (iNew > kPooledBytes) ++iTaken;
        return fAllocate(pUser, p, iOld, iNew);
    }

    static inline lua_State    *pState           = nullptr;
    static inline lua_Alloc     fAllocate        = nullptr;
    static inline void         *pAllocator       = nullptr;
    static inline uint32_t      iTaken           = 0;               // heap blocks asked for since the last collection
    static inline int           iAfterCollection = 0;               // kilobytes in use after it
};

inline void ForgetScriptInput( VelmoTest::ScriptWorld &w, uint32_t iWhat )
{
    if (iWhat & kForgetWorldRecords)
    {
        Corvane::EngineCore::Thread::Mutex &oLock = w.oSound.*SoundDeviceLock::pLock;
        oLock.Lock();
        w.oAudio.Take();
        w.oAudio.TakeJournal();
        oLock.Unlock();
        if (Corvane::EngineCore::HUDTree *t = w.pUser ? w.pUser->GetHUDTree() : nullptr)
        {
            t->Reset();
            t->CreateElement(0, "harness");
        }
    }
    if (iWhat & kForgetWorldValues)
    {
        using namespace Corvane::EngineCore;
        if (void *p = w.LiveObject(AIStack::kHandleTable)) static_cast<AIVariable::TableType *>(p)->RemoveAll(true, true);
        if (void *p = w.LiveObject(AIStack::kHandleHashTable)) static_cast<AIVariable::HashTableType *>(p)->RemoveAll(true);
        if (void *p = w.LiveObject(AIStack::kHandleXMLObject)) static_cast<XMLObject *>(p)->CreateFromString(VelmoTest::ScriptWorld::kXMLText);
        GFXPixelMap *m = static_cast<GFXPixelMap *>(w.LiveObject(AIStack::kHandlePixelMap));
        if (m && (m->GetWidth() != kWorldPixels || m->GetHeight() != kWorldPixels)) m->Resize(kWorldPixels, kWorldPixels);
        if (void *p = w.LiveObject(AIStack::kHandleMesh)) static_cast<GFXMesh *>(p)->DestroyAllSubsets();
        if (ObjectShapeAttributes *a = w.pObject ? w.pObject->GetShapeAttributes() : nullptr)
            for (uint32_t i = a->GetCurveCount(); i-- > 0; ) a->RemoveCurveAt(i);
        for (uint32_t i = w.pGame ? w.pGame->GetPlayerCount() : 0; i-- > 0; )        // users the input made
        {
            GamePlayer *u = w.pGame->GetPlayerAt(i);
            if (u && u != w.pUser && u != w.pSecondUser && u != w.pDistantUser) w.pGame->DestroyPlayer(u->GetID());
        }
    }
    if (iWhat & kForgetLuaGarbage) LuaHeapBlocks::CollectIfLeft(w.L());
    w.TakeLog();                                                // last: what the steps above logged goes too
}

} // namespace FuzzSupport
