#pragma once
// Shared by the fuzz targets that run script or native calls in the script test world: what one
// input leaves behind goes after it, so that the next input finds the world as the first did and
// the input frees about as much as it took (the leak check then stays quiet): the Lua garbage (when
// the input made Lua values: a full collection of the world's state is a good part of an input), the
// log, the sound back-end's records (taken under the device's lock, which the converter thread holds
// while it calls the back-end) and the user's HUD (its "harness" component made again).

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "support/ScriptWorld.h"

#include <lua.hpp>

namespace FuzzSupport {

struct SoundDeviceLock : Corvane::EngineCore::SNDDevice
{
    static constexpr auto pLock = &SoundDeviceLock::oDeviceLock;
};

inline void ForgetScriptInput( VelmoTest::ScriptWorld &w, bool bLuaGarbage )
{
    w.TakeLog();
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
    if (bLuaGarbage) lua_gc(w.L(), LUA_GCCOLLECT, 0);
}

} // namespace FuzzSupport
