#pragma once
// Shared by the fuzz targets that run script or native calls in the script test world: what one
// input leaves behind goes after it, so that the next input finds the world as the first did and
// the input frees about as much as it took (the leak check then stays quiet). Always the log; as
// the target asks, the Lua garbage (a full collection of the world's state is a good part of an
// input: only for targets whose calls make Lua values) and the world's other records (the sound
// back-end's, taken under the device's lock that the converter thread holds while it calls the
// back-end, and the user's HUD, its "harness" component made again).

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ScriptWorld.h"

#include <lua.hpp>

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
};

inline void ForgetScriptInput( VelmoTest::ScriptWorld &w, uint32_t iWhat )
{
    w.TakeLog();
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
    if (iWhat & kForgetLuaGarbage) lua_gc(w.L(), LUA_GCCOLLECT, 0);
}

} // namespace FuzzSupport
