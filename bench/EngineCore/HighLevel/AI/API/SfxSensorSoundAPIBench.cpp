// Script packages from a Lua loop of 1,000,000 calls, in the script test world, against a raw
// lua_CFunction doing the same resolve, work and push (target: at most 2x): sensor.getBoxCenterAt
// in global space on a box sensor of a turned and moved object, sfx.getParticleEmitterGenerationRateAt
// on the second emitter of an object, sound.isPlaying on a looping sound of an object's bank.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Sound/SNDSound.h"
#include "support/ObjectScriptCase.h"
#include "support/ScriptBenchLoop.h"

using namespace Corvane::EngineCore;

namespace {

// A sound that loads without a file
class BenchSound : public SNDSound
{
public:
    bool Load( ) override { return true; }
    // Frees the object once DropReference reports that no reference is left; Memory::Delete pairs
    // with the Memory::New in Setting.
    void Release( ) override { if (DropReference()) { BenchSound *p = this; Memory::Delete(p); } }
};

struct Setting
{
    // The world must outlive the script objects attached to it, so it is declared before them.
    VelmoTest::ScriptWorld  w;
    VelmoTest::ScriptObjects o;
    Object *pSensors = nullptr, *pSfx = nullptr, *pSounds = nullptr;
    GFXParticleSystem *pSystem = nullptr;
    SoundBank *pBank = nullptr;

    // Sets up one object per package. A step that fails is skipped and leaves its pointer null;
    // without the sensor object the constructor stops at once, and the other two stay null as
    // well.
    Setting( )
    {
        o.Attach(w);
        pSensors = o.Make(Object::kTypeDummy);
        if (pSensors == nullptr || !pSensors->CreateSensorAttributes()) return;
        uint32_t i = 0;
        ObjectSensorAttributes *a = pSensors->GetSensorAttributes();
        if (a->CreateSensor(i)) a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f, -2.0f, -3.0f), Vector3(3.0f, 2.0f, 1.0f)));
        pSensors->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), Transform::kGlobalSpace);

        pSfx = o.Make(Object::kTypeSfx);
        if (pSfx && GFXParticleSystem::Create(&pSystem))
        {
            // Two emitters share one particle system. The first keeps the rate it was created with
            // and the second gets 0.5, which differs from the 1.0 that the raw function returns
            // when it finds no emitter.
            pSfx->GetSfxAttributes()->CreateParticleEmitter(pSystem);
            if (GFXParticleSystemInstance *e = pSfx->GetSfxAttributes()->CreateParticleEmitter(pSystem)) e->SetEmitterGenerationRate(0.5f);
        }

        pSounds = o.Make(Object::kTypeDummy);
        BenchSound *pSound = Memory::New<BenchSound>();
        if (pSounds && pSound && SoundBank::Create(&pBank) && pSounds->CreateSoundController())
        {
            // The sound goes into slot 0 before the controller gets the bank, and playing comes
            // last, since it names the sound by its slot. It is started looping so that it does
            // not run out while the calls are measured.
            pBank->SetSound(0, pSound);
            pSounds->GetSoundController()->SetSoundBank(pBank);
            pSounds->GetSoundController()->PlaySoundA(0, 1.0f, true, 1.0f);
        }
        // Gives up the constructor's own reference whether or not the bank received the sound, so
        // a failed setup does not leak it.
        if (pSound) pSound->Release();
    }
    // Takes the bank off the controller, then detaches the objects, and only then releases the
    // bank and the particle system those objects used. The world is still alive throughout, as
    // members are destroyed after this body.
    ~Setting( )
    {
        if (pSounds && pSounds->GetSoundController()) pSounds->GetSoundController()->SetSoundBank(nullptr);
        o.Detach();
        if (pBank) pBank->Release();
        if (pSystem) pSystem->Release();
    }
};

// Built on first use. The benchmarks evaluate it while preparing the arguments of RunScriptLoop,
// so setup is over before the loop starts.
Setting &World( )
{
    static Setting s;
    return s;
}

Object *RawObject( lua_State *L )    { return VelmoTest::RawObjectAt(World().w, L, 1); }

// Returns three numbers, or three nils if the object has no sensors or the index is out of range.
// The script's third argument is not read: this side converts to global space in every successful
// call.
int RawGetBoxCenterAt( lua_State *L )
{
    const Object *p = RawObject(L);
    const ObjectSensorAttributes *a = (p && (p->GetType() & Object::kTypeSensor)) ? p->GetSensorAttributes() : nullptr;
    const uint32_t i = uint32_t(lua_tonumber(L, 2));
    if (a == nullptr || i >= a->GetSensorCount()) { lua_pushnil(L); lua_pushnil(L); lua_pushnil(L); return 3; }
    const Box &b = a->GetSensorLocalBoxAt(i);
    // Half the sum of the corners on each axis: the box from (-1, -2, -3) to (3, 2, 1) has its
    // local centre at (1, 0, -1). The result is a separate vector, so transforming it in place
    // leaves the sensor's stored box alone.
    Vector3 v((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f);
    p->GetTransform().LocalToGlobal(v, true, true, true, true);
    lua_pushnumber(L, v.x); lua_pushnumber(L, v.y); lua_pushnumber(L, v.z);
    return 3;
}

// Checks the type flag before asking for the attributes and the index before reading the emitter;
// if either check fails, the result is 1.0, not nil.
int RawGetParticleEmitterGenerationRateAt( lua_State *L )
{
    const Object *p = RawObject(L);
    const ObjectSfxAttributes *a = (p && (p->GetType() & Object::kTypeSfx)) ? p->GetSfxAttributes() : nullptr;
    const uint32_t i = uint32_t(lua_tonumber(L, 2));
    lua_pushnumber(L, (a && i < a->GetParticleEmitterCount()) ? a->GetParticleEmitterAt(i)->GetEmitterGenerationRate() : 1.0f);
    return 1;
}

int RawIsPlaying( lua_State *L )
{
    const Object *p = RawObject(L);
    const SoundController *c = (p && p->HasSoundController()) ? p->GetSoundController() : nullptr;
    const uint32_t i = uint32_t(lua_tonumber(L, 2));
    // The order of the tests matters: controller, then bank, then slot range, and the sound itself
    // is queried only after all three hold. Any failed test pushes false.
    lua_pushboolean(L, c && c->GetSoundBank() && i < c->GetSoundSlotCount() && c->IsSoundPlaying(i));
    return 1;
}

// The second argument is the sensor index and the third, 0, selects global space. Both sides run
// the same call text on the same object.
void BM_SensorGetBoxCenterAt_Script( benchmark::State &s )      { VelmoTest::RunScriptLoop(s, World().w, "sensor", "getBoxCenterAt", nullptr, World().pSensors, "f(h, 0, 0)"); }
void BM_SensorGetBoxCenterAt_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetBoxCenterAt, World().pSensors, "f(h, 0, 0)"); }

// Index 1 is the second emitter, the one whose rate was set to 0.5.
void BM_SfxGetParticleEmitterGenerationRateAt_Script( benchmark::State &s )      { VelmoTest::RunScriptLoop(s, World().w, "sfx", "getParticleEmitterGenerationRateAt", nullptr, World().pSfx, "f(h, 1)"); }
void BM_SfxGetParticleEmitterGenerationRateAt_RawBaseline( benchmark::State &s ) { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawGetParticleEmitterGenerationRateAt, World().pSfx, "f(h, 1)"); }
void BM_SoundIsPlaying_Script( benchmark::State &s )        { VelmoTest::RunScriptLoop(s, World().w, "sound", "isPlaying", nullptr, World().pSounds, "f(h, 0)"); }
void BM_SoundIsPlaying_RawBaseline( benchmark::State &s )   { VelmoTest::RunScriptLoop(s, World().w, nullptr, nullptr, RawIsPlaying, World().pSounds, "f(h, 0)"); }

} // namespace

// Three iterations are enough to give a time, as each one is a whole Lua loop of 1,000,000 calls.
BENCHMARK(BM_SensorGetBoxCenterAt_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SensorGetBoxCenterAt_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SfxGetParticleEmitterGenerationRateAt_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SfxGetParticleEmitterGenerationRateAt_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoundIsPlaying_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoundIsPlaying_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
