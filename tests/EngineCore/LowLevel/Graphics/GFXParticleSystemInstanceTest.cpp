/*
 * Drives particle system instances frame by frame and checks emission, the motion and death of
 * particles, fields, collisions, saving and loading, and waiting for a step on the worker. A test
 * sets up a GFXParticleSystem, gives it to an instance and calls RunOneFrame: the first call
 * builds empty lists, the second normally gives birth to the initial particles, and later ones
 * move them. The systems use synchronous update, so a frame's result can be read as soon as the
 * call returns. One fixture installs a resource factory in the kernel; the other starts the whole
 * kernel with a scene for terrain, colliders and ambient colour.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/TerrainChunkFixture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace Corvane { namespace EngineCore {
// Reaches the two step flags, the start time and the finishing call of an instance, so that the
// tests can play the part of the worker.
struct GFXParticleSystemInstanceTestAccess
{
    // Make the instance believe a step is running on the worker, or that it has finished
    static void SetStepRunning( GFXParticleSystemInstance &o, bool bRunning )
    {
        // A step counts as running while it is requested and not finished. With both flags true,
        // the next RunOneFrame finds an instance whose worker step is done.
        o.bStepRequested.store(true);
        o.bStepFinished.store(!bRunning);
    }
    static float StartTime( const GFXParticleSystemInstance &o ) { return o.fStartTime; }
    static void FinishStep( GFXParticleSystemInstance &o )          { o.MarkUpdateFinished(); }
};
}} // namespace Corvane::EngineCore

namespace {

using Access = GFXParticleSystemInstanceTestAccess;

// Holds the kernel set-up for tests that need resources but no scene. Instances are locals of the
// test bodies, so they are gone before TearDown counts what is still loaded.
class GFXParticleSystemInstanceTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        // The kernel is a singleton that outlives the test, so TearDown takes this pointer out
        // again before oFactory is destroyed.
        k->pResourceFactory = &oFactory;
        t.AddFolder("Resources/Particles");
        Log::Enable(false);
        Math::SetRandomSeed(12345);
    }
    void TearDown( ) override
    {
        Log::Enable(true);
        for (Resource *p : aHeld) p->Release();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // A synchronous system that the test holds: no randomness unless asked, long-lived particles
    GFXParticleSystem *System( const char *pName, uint16_t iMax = 16 )
    {
        // aHeld takes over the reference from the factory and TearDown releases it, so a test must
        // not release the system itself.
        auto *p = static_cast<GFXParticleSystem *>(oFactory.CreatePersistantResource(Resource::kTypeParticleSystem, String(pName)));
        EXPECT_NE(p, nullptr);
        aHeld.push_back(p);
        p->SetSystemUseSynchronousUpdate(true);
        p->SetParticleMaxCount(iMax);
        p->SetParticleInitialyAlive(0.0f);
        p->SetParticleGenerationRate(0.0f);
        p->SetParticleLifeTime(1.0f);
        for (auto f : { &GFXParticleSystem::SetParticleLifeTimeRandom, &GFXParticleSystem::SetParticleInitialSpeedRandom,
                        &GFXParticleSystem::SetParticleGravityRandom, &GFXParticleSystem::SetParticleScaleRandom,
                        &GFXParticleSystem::SetParticleRotationSpeedRandom, &GFXParticleSystem::SetParticleCustomForceRandom })
            (p->*f)(0.0f);
        p->SetParticleGenerationInitialDelay(0.001f);               // no random start offset
        return p;
    }
    // One particle at rest at the emitter after two frames (lists, then the first step)
    GFXParticleSystem *OneAtRest( const char *pName )
    {
        GFXParticleSystem *s = System(pName, 1);
        s->SetParticleInitialyAlive(1.0f);
        s->SetParticleInitialSpeed(0.0f);
        s->SetParticleGenerationInitialDelay(0.0f);                 // something alive at start: no offset
        return s;
    }

    TempTree                t;
    ResourceFactory         oFactory;
    std::vector<Resource *> aHeld;
};

const GFXParticle &First( const GFXParticleSystemInstance &o ) { return o.GetParticleList()[0]; }

} // namespace

TEST_F(GFXParticleSystemInstanceTest, EmitterSettersClampAndScale)
{
    GFXParticleSystemInstance o;
    EXPECT_EQ(o.GetEmitterInitialSpeedFactor(), 1.0f);
    o.SetEmitterInitialSpeedFactor(2.0f);
    EXPECT_EQ(o.GetEmitterInitialSpeedFactor(), 2.0f);
    // The factor is stored times 8: 2 becomes 16, and the getter divides again. Expected speeds
    // further down are 8 times the system's setting for the same reason.
    EXPECT_EQ(o.GetEmitterInitialSpeedFactorStored(), 16.0f);
    o.SetEmitterInitialSpeedFactor(-1.0f);
    EXPECT_EQ(o.GetEmitterInitialSpeedFactorStored(), 0.0f);

    // The lifetime factor has a floor of 0.0001 and not 0, because ageing divides by it. The
    // generation rate is held to 0..1; the scale factor has a floor of 0 and passes 5 unchanged.
    struct { void (GFXParticleSystemInstance::*pSet)( float ); float (GFXParticleSystemInstance::*pGet)( ) const; float fIn, fOut; } const aCases[] = {
        { &GFXParticleSystemInstance::SetEmitterLifeTimeFactor, &GFXParticleSystemInstance::GetEmitterLifeTimeFactor, 0.0f, 0.0001f },
        { &GFXParticleSystemInstance::SetEmitterLifeTimeFactor, &GFXParticleSystemInstance::GetEmitterLifeTimeFactor, 3.0f, 3.0f },
        { &GFXParticleSystemInstance::SetEmitterGenerationRate, &GFXParticleSystemInstance::GetEmitterGenerationRate, 1.5f, 1.0f },
        { &GFXParticleSystemInstance::SetEmitterGenerationRate, &GFXParticleSystemInstance::GetEmitterGenerationRate, -1.0f, 0.0f },
        { &GFXParticleSystemInstance::SetEmitterGenerationRate, &GFXParticleSystemInstance::GetEmitterGenerationRate, 0.25f, 0.25f },
        { &GFXParticleSystemInstance::SetEmitterScaleFactor, &GFXParticleSystemInstance::GetEmitterScaleFactor, -2.0f, 0.0f },
        { &GFXParticleSystemInstance::SetEmitterScaleFactor, &GFXParticleSystemInstance::GetEmitterScaleFactor, 5.0f, 5.0f },
    };
    for (const auto &c : aCases)
    {
        (o.*c.pSet)(c.fIn);
        EXPECT_EQ((o.*c.pGet)(), c.fOut) << c.fIn;
    }
    EXPECT_EQ(o.GetEmitterKillBox().min.x, -9999.0f);
    EXPECT_EQ(o.GetEmitterKillBox().max.z, 9999.0f);
}

TEST_F(GFXParticleSystemInstanceTest, EmissionTable)
{
    struct Case
    {
        const char *pWhat;
        std::function<void( GFXParticleSystem * )> fSetUp;
        bool bPlay;
        float dt;
        std::vector<int> aAlive;                                    // after each frame
    };
    // In the half case 100 x 128 / 255 is 50.2, so 50 are born. At rate 1 of 128 a 0.1 s frame
    // spans 12.8 intervals: 12 come first and 25 in total after the next frame, not 24, since the
    // fraction carries over. With a maximum of 4 the interval is 0.25 s, and the counts 1, 3, 4
    // show the last growth cut short by the full list. Each row starts with 0, because the first
    // frame builds the lists.
    const Case aCases[] = {
        { "half (byte 128) of 100 alive at the first step", [](GFXParticleSystem *s) { s->SetParticleMaxCount(100); s->SetParticleInitialyAlive(128.5f / 255.0f); },
          false, 0.1f, { 0, 50, 50 } },
        { "rate 1 of 128 emits every 1/128 s", [](GFXParticleSystem *s) { s->SetParticleMaxCount(128); s->SetParticleGenerationRate(1.0f); },
          false, 0.1f, { 0, 0, 12, 25 } },
        { "full list stops emitting", [](GFXParticleSystem *s) { s->SetParticleMaxCount(4); s->SetParticleGenerationRate(1.0f); },
          false, 0.5f, { 0, 0, 1, 3, 4, 4 } },
        { "no auto start: nothing until played", [](GFXParticleSystem *s) { s->SetParticleInitialyAlive(1.0f); s->SetSystemUseAutoStart(false); },
          false, 0.1f, { 0, 0, 0, 0 } },
        { "no auto start, played", [](GFXParticleSystem *s) { s->SetParticleInitialyAlive(1.0f); s->SetSystemUseAutoStart(false); },
          true, 0.1f, { 0, 16, 16 } },
        { "initial delay holds emission", [](GFXParticleSystem *s) { s->SetParticleInitialyAlive(1.0f); s->SetParticleGenerationInitialDelay(0.25f); },
          false, 0.1f, { 0, 0, 0, 16 } },
        { "duration ends emission", [](GFXParticleSystem *s) { s->SetParticleMaxCount(128); s->SetParticleGenerationRate(1.0f);
                                                             // The rate case above first emits in its third
                                                             // frame; with a duration of 0.15 s that frame is
                                                             // already too late, so the count stays 0.
                                                             s->SetParticleGenerationUseDuration(true); s->SetParticleGenerationDuration(0.15f); },
          false, 0.1f, { 0, 0, 0, 0 } },
        { "max count 0 makes nothing", [](GFXParticleSystem *s) { s->SetParticleMaxCount(0); s->SetParticleInitialyAlive(1.0f); },
          false, 0.1f, { 0, 0, 0 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        GFXParticleSystem *s = System(c.pWhat);
        c.fSetUp(s);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        if (c.bPlay) o.Play();
        for (size_t k = 0; k < c.aAlive.size(); ++k)
        {
            // The return value says whether a particle is alive after the frame, so one list of
            // counts serves both checks.
            EXPECT_EQ(o.RunOneFrame(c.dt, nullptr), c.aAlive[k] != 0) << k;
            EXPECT_EQ(o.GetParticleAliveCount(), c.aAlive[k]) << k;
        }
        EXPECT_EQ(o.GetParticleCount(), s->GetParticleMaxCount());
    }
}

TEST_F(GFXParticleSystemInstanceTest, StartOffsetStopAndCapacityChange)
{
    // Nothing alive at start and no delay: the start is spread by a random second.
    GFXParticleSystem *s = System("s");
    // Both conditions matter: System starts with nothing alive, and this line removes the delay
    // that would otherwise rule out the random offset.
    s->SetParticleGenerationInitialDelay(0.0f);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.RunOneFrame(0.1f, nullptr);
    const float fStart = Access::StartTime(o);
    EXPECT_GT(fStart, 0.0f);
    EXPECT_LE(fStart, 1.0f);

    // Stop empties at once and pauses; the next frame reinitialises.
    s->SetParticleInitialyAlive(1.0f);
    s->SetParticleGenerationInitialDelay(0.0f);
    GFXParticleSystemInstance q;
    q.SetParticleSystem(s);
    q.RunOneFrame(0.1f, nullptr);
    EXPECT_TRUE(q.RunOneFrame(0.1f, nullptr));
    q.Stop();
    EXPECT_EQ(q.GetParticleAliveCount(), 0);
    EXPECT_TRUE(q.IsPaused());
    // This frame runs while paused and rebuilds the lists, so after Play a single frame is enough
    // for the 16 to appear.
    EXPECT_FALSE(q.RunOneFrame(0.1f, nullptr));
    q.Play();
    EXPECT_TRUE(q.RunOneFrame(0.1f, nullptr));
    EXPECT_EQ(q.GetParticleAliveCount(), 16);

    // A new maximum count rebuilds the lists empty.
    s->SetParticleMaxCount(8);
    // The rebuild takes up one frame with nothing alive; the 8 particles come in the following
    // one.
    EXPECT_FALSE(q.RunOneFrame(0.1f, nullptr));
    EXPECT_EQ(q.GetParticleCount(), 8);
    EXPECT_TRUE(q.RunOneFrame(0.1f, nullptr));
    EXPECT_EQ(q.GetParticleAliveCount(), 8);

    // Without a system the lists go.
    q.SetParticleSystem(nullptr);
    EXPECT_FALSE(q.RunOneFrame(0.1f, nullptr));
    EXPECT_EQ(q.GetParticleList(), nullptr);
}

// Each case checks one rule of the step by comparing a particle before and after a single frame.
// Several expected values use the particle's stored fields, such as iGravity, so that the rounding
// of a setting to a small integer does not enter the comparison.
TEST_F(GFXParticleSystemInstanceTest, ParticleStepTable)
{
    struct Case
    {
        const char *pWhat;
        std::function<void( GFXParticleSystem *, GFXParticleSystemInstance & )> fSetUp;
        float dt;
        std::function<void( const GFXParticle &before, const GFXParticle &after, float dt )> fCheck;
    };
    const Case aCases[] = {
        { "gravity g takes g/32 per second", [](GFXParticleSystem *s, GFXParticleSystemInstance &) { s->SetParticleGravity(32.5f / 127.0f); }, 0.5f,
          [](const GFXParticle &b, const GFXParticle &a, float dt) {
              EXPECT_GT(b.iGravity, 30);
              // Gravity counts in 32nds: a stored 32 takes 0.5 off the upward velocity in a 0.5 s
              // step.
              EXPECT_FLOAT_EQ(a.vVelocity.y - b.vVelocity.y, -dt * float(b.iGravity) / 32.0f);
              // The position moves by the velocity from before the step, so a change of velocity
              // shows in the position one frame later.
              EXPECT_FLOAT_EQ(a.vPosition.y - b.vPosition.y, dt * b.vVelocity.y); } },
        { "friction scales by age over lifetime", [](GFXParticleSystem *s, GFXParticleSystemInstance &o) {
              // The small lifetime factor makes a 1/16 s step add 8 to the age, (1/16) x 8 /
              // (1/16), so the friction is large enough to see after a few frames.
              s->SetParticleFriction(1.0f); s->SetParticleInitialSpeed(1.0f); o.SetEmitterLifeTimeFactor(0.0625f); }, 1.0f / 16.0f,
          [](const GFXParticle &b, const GFXParticle &a, float) {
              // Friction grows with age: the velocity loses the share age / lifetime times the
              // setting, and the age is the one after this step's ageing.
              const float k = (1.0f / float(b.iLifeTime)) * a.fAge * 1.0f;
              EXPECT_FLOAT_EQ(a.vVelocity.x, b.vVelocity.x - b.vVelocity.x * k);
              EXPECT_GT(b.vVelocity.Length(), 0.0f); } },
        { "ageing in eighths over the lifetime factor", [](GFXParticleSystem *, GFXParticleSystemInstance &o) { o.SetEmitterLifeTimeFactor(2.0f); }, 0.5f,
          [](const GFXParticle &b, const GFXParticle &a, float dt) { EXPECT_FLOAT_EQ(a.fAge - b.fAge, dt * 8.0f / 2.0f); } },
        { "time 1 = 0 starts from colour 1", [](GFXParticleSystem *s, GFXParticleSystemInstance &) {
              // With time 1 at 0 the first stage has no length, and a blend over it would divide
              // by zero, so the particle must begin in the stage from 1 to 2. Both ends are equal
              // there, which makes the result independent of the blend.
              s->SetParticleTime1(0.0f); s->SetParticleTime2(1.0f);
              GFXColor c; c.SetR8G8B8A8(0x10203040u); s->SetParticleColor1(c); s->SetParticleColor2(c); s->SetParticleSize1(2.0f); s->SetParticleSize2(2.0f); }, 0.1f,
          [](const GFXParticle &, const GFXParticle &a, float) {
              EXPECT_EQ(a.oColor.GetR8G8B8A8(), 0x10203040u);
              EXPECT_FLOAT_EQ(a.fSize, 2.0f); } },
        { "size from scale and stage", [](GFXParticleSystem *s, GFXParticleSystemInstance &o) {
              // Scale 2 times the emitter's 1.5 is 3, multiplied by the particle's own iScale over
              // 255. Sizes 0 and 1 are equal, so the age does not matter.
              s->SetParticleScale(2.0f); o.SetEmitterScaleFactor(1.5f); s->SetParticleSize0(1.0f); s->SetParticleSize1(1.0f); }, 0.1f,
          [](const GFXParticle &, const GFXParticle &a, float) { EXPECT_FLOAT_EQ(a.fSize, float(a.iScale) * 3.0f * (1.0f / 255.0f)); } },
        { "custom force by its factor", [](GFXParticleSystem *, GFXParticleSystemInstance &o) {
              o.SetEmitterUseCustomForce(true); o.SetEmitterCustomForce(Vector3(0.0f, 0.0f, 4.0f)); }, 0.25f,
          [](const GFXParticle &b, const GFXParticle &a, float dt) {
              // The factor is a byte: 255 applies the whole force, so 0.25 s at 4 adds 1 to the z
              // velocity.
              EXPECT_EQ(b.iCustomForceFactor, 255);
              EXPECT_FLOAT_EQ(a.vVelocity.z - b.vVelocity.z, 4.0f * dt); } },
        { "rotation turns by speed x step, at least 1", [](GFXParticleSystem *s, GFXParticleSystemInstance &) { s->SetParticleRotationSpeed(1.0f); }, 0.001f,
          [](const GFXParticle &b, const GFXParticle &a, float) {
              ASSERT_NE(b.iRotationSpeed, 0);
              // The angle runs over 65535 steps and may wrap between the frames. Adding 65535
              // keeps the difference from going negative; for a particle turning the other way,
              // 65470 is read as 65535 - 65470 = 65.
              const int d = (int(a.iAngle) - int(b.iAngle) + 65535) % 65535;
              EXPECT_EQ(b.iRotationSpeed > 0 ? d : 65535 - d, 65); } },       // trunc(127 x 65535/127 x 0.001)
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        GFXParticleSystem *s = OneAtRest(c.pWhat);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        c.fSetUp(s, o);
        o.RunOneFrame(c.dt, nullptr);
        ASSERT_TRUE(o.RunOneFrame(c.dt, nullptr));
        // A copy, since the next frame changes the list that First refers to.
        const GFXParticle b = First(o);
        ASSERT_TRUE(o.RunOneFrame(c.dt, nullptr));
        c.fCheck(b, First(o), c.dt);
    }
}

TEST_F(GFXParticleSystemInstanceTest, DeathAtLifetimeKillBoxAndRemovalByTheLastRecord)
{
    // Age equal to the lifetime lives; above it dies.
    GFXParticleSystem *s = OneAtRest("life");
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.SetEmitterLifeTimeFactor(8.0f);                               // one eighth per second
    o.RunOneFrame(1.0f, nullptr);
    ASSERT_TRUE(o.RunOneFrame(1.0f, nullptr));
    const int iLife = First(o).iLifeTime;
    ASSERT_GT(iLife, 2);
    s->SetParticleInitialyAlive(0.0f);
    // The age goes up by 1 a frame: 1 x 8 / 8. It is already 1 after the frame of birth, so iLife
    // - 1 more frames bring it to exactly iLife, where the particle still lives; the next frame
    // ends it. Whole numbers this small are exact in a float, which allows EXPECT_EQ.
    for (int k = 1; k < iLife; ++k) ASSERT_TRUE(o.RunOneFrame(1.0f, nullptr)) << k;
    EXPECT_EQ(First(o).fAge, float(iLife));
    EXPECT_FALSE(o.RunOneFrame(1.0f, nullptr));

    // Kill box at the origin: particles at rest there live, moving ones die at their next step.
    for (float fSpeed : { 0.0f, 1.0f })
    {
        GFXParticleSystem *k = System(fSpeed > 0.0f ? "moving" : "still");
        k->SetParticleInitialyAlive(1.0f);
        k->SetParticleInitialSpeed(fSpeed);
        GFXParticleSystemInstance q;
        q.SetParticleSystem(k);
        q.SetEmitterUseKillBox(true);
        // A box of no size: the point itself counts as inside, so a particle that stays at the
        // emitter lives.
        q.SetEmitterKillBox(Box(Vector3(0.0f), Vector3(0.0f)));
        q.RunOneFrame(0.1f, nullptr);
        EXPECT_TRUE(q.RunOneFrame(0.1f, nullptr));
        EXPECT_EQ(q.RunOneFrame(0.1f, nullptr), fSpeed == 0.0f) << fSpeed;
    }

    // Particles of differing lifetimes: the dead are replaced by the last records, none lost.
    GFXParticleSystem *m = System("mixed", 64);
    m->SetParticleInitialyAlive(1.0f);
    m->SetParticleLifeTime(0.05f);
    m->SetParticleLifeTimeRandom(1.0f);
    GFXParticleSystemInstance r;
    r.SetParticleSystem(m);
    r.SetEmitterLifeTimeFactor(8.0f);
    r.RunOneFrame(1.0f, nullptr);
    r.RunOneFrame(1.0f, nullptr);
    for (int k = 0; k < 14; ++k)
    {
        r.RunOneFrame(1.0f, nullptr);
        // Looks at the live range after removals: a dead record left inside the count would have
        // an age over its lifetime.
        for (uint32_t i = 0; i < r.GetParticleAliveCount(); ++i) EXPECT_LE(r.GetParticleList()[i].fAge, float(r.GetParticleList()[i].iLifeTime));
    }
    EXPECT_EQ(r.GetParticleAliveCount(), 0);
}

TEST_F(GFXParticleSystemInstanceTest, EmitterShapesPlaceAndAimParticles)
{
    // The second parameter is a radius for types 2 and 3, a distance for type 4 and the reach
    // along x for type 5. In type 3 the first is the angle between the velocity and -Z. Type 9
    // falls to the default check below: its particles are expected at the emitter itself, like
    // those of type 0.
    struct { uint8_t iType; float p0, p1; } const aCases[] = { { 0, 0, 0 }, { 1, 0.5f, 0 }, { 2, 0.3f, 5.0f }, { 3, 0.3f, 5.0f }, { 4, 2.0f, 3.0f }, { 5, 0.7f, 4.0f }, { 9, 0, 0 } };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(int(c.iType));
        GFXParticleSystem *s = System(("shape" + std::to_string(c.iType)).c_str(), 32);
        s->SetParticleInitialyAlive(1.0f);
        s->SetParticleInitialSpeed(1.0f);
        s->SetEmitterType(c.iType);
        s->SetEmitterParam(0, c.p0);
        s->SetEmitterParam(1, c.p1);
        s->SetParticleGenerationInitialDelay(0.0f);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        const Vector3 E(10.0f, 20.0f, 30.0f);
        o.SetEmitterPosition(E);
        // A millionth of a second moves a particle by less than 0.00001 at these speeds, so the
        // positions checked are in effect those of birth.
        o.RunOneFrame(1e-6f, nullptr);
        ASSERT_TRUE(o.RunOneFrame(1e-6f, nullptr));
        const float fSpeed = 8.0f * GFXParticleSystem::Unsigned(255);
        for (uint32_t i = 0; i < o.GetParticleAliveCount(); ++i)
        {
            const GFXParticle &p = o.GetParticleList()[i];
            const Vector3 d = p.vPosition - E;
            switch (c.iType)
            {
            case 2: EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y), c.p1 + 1e-3f); EXPECT_NEAR(d.z, 0.0f, 1e-3f); break;
            case 3: EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), c.p1, 1e-2f); EXPECT_NEAR(p.vVelocity.z, -fSpeed * std::cos(c.p0), 1e-2f); break;
            case 4: EXPECT_NEAR(d.Length(), c.p1, 1e-2f); break;
            case 5: EXPECT_LE(std::fabs(d.x), c.p1); EXPECT_NEAR(p.vVelocity.x, 0.0f, 1e-4f); break;
            case 1: EXPECT_LT(p.vVelocity.z, 0.0f); EXPECT_NEAR(d.Length(), 0.0f, 1e-3f); break;
            default: EXPECT_NEAR(d.Length(), 0.0f, 1e-3f); break;
            }
            EXPECT_NEAR(p.vVelocity.Length(), fSpeed, 1e-3f);
        }
    }
}

TEST_F(GFXParticleSystemInstanceTest, OrientationAndParentTransformPlaceNewParticles)
{
    GFXParticleSystem *s = System("placed", 4);
    s->SetParticleInitialyAlive(1.0f);
    s->SetEmitterType(GFXParticleSystem::kEmitterLine);
    s->SetEmitterParam(0, 0.0f);                                    // straight down -Z
    s->SetParticleGenerationInitialDelay(0.0f);
    // This t hides the fixture's TempTree of the same name. The scale of 2 is set so that a
    // velocity scaled along with the object would come out twice as long.
    Transform t;
    t.SetTranslation(1.0f, 2.0f, 3.0f, Transform::kGlobalSpace);
    t.SetScale(Vector3(2.0f, 2.0f, 2.0f));
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.SetEmitterParentTransform(&t);
    o.RunOneFrame(1e-6f, nullptr);
    ASSERT_TRUE(o.RunOneFrame(1e-6f, nullptr));
    const GFXParticle &p = First(o);
    EXPECT_NEAR(p.vPosition.y, 2.0f, 1e-3f);                        // emitter at the object's origin
    EXPECT_NEAR(p.vPosition.z, 3.0f, 1e-2f);
    EXPECT_LT(p.vVelocity.z, 0.0f);
    // Velocity through rotation and shear only: not scaled by 2
    EXPECT_NEAR(p.vVelocity.Length(), 8.0f * s->GetParticleInitialSpeed(), 1e-3f);
    // The box follows the particles in global space
    EXPECT_TRUE(o.GetBoundingBox().Contains(p.vPosition));
    o.SetEmitterParentTransform(nullptr);
}

TEST_F(GFXParticleSystemInstanceTest, BoundingBoxIsTheParticleGrownByTheMargin)
{
    GFXParticleSystem *s = OneAtRest("box");
    s->SetParticleScale(2.0f);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.SetEmitterScaleFactor(0.5f);
    o.SetEmitterPosition(Vector3(1.0f, 2.0f, 3.0f));
    o.RunOneFrame(0.1f, nullptr);
    ASSERT_TRUE(o.RunOneFrame(0.1f, nullptr));
    // 2 x 1.44 x 0.5 x 1 = 1.44, so around the emitter at (1, 2, 3) the box starts at -0.44 in x
    // and ends at 3.44 in y and 4.44 in z.
    const float m = 2.0f * 1.44f * 0.5f * 1.0f;                     // largest size is size 1
    const Box &b = o.GetBoundingBox();
    EXPECT_FLOAT_EQ(b.min.x, 1.0f - m);
    EXPECT_FLOAT_EQ(b.max.y, 2.0f + m);
    EXPECT_FLOAT_EQ(b.max.z, 3.0f + m);
}

TEST_F(GFXParticleSystemInstanceTest, AttractorAndVortexFields)
{
    struct Case { const char *pWhat; bool bVortex; Vector3 vPoint; float fStrength; Vector3 vExpected; };
    // k is about 0.952, so the vortex row expects about (-0.454, 0.476, 0.476) per second, which a
    // 0.5 s step halves.
    const float k = 1.0f / 1.05f;
    const Case aCases[] = {
        { "attractor at distance 1: half its strength", false, Vector3(1.0f, 0.0f, 0.0f), 2.0f, Vector3(1.0f, 0.0f, 0.0f) },
        { "attractor at distance 0: nothing", false, Vector3(0.0f, 0.0f, 0.0f), 2.0f, Vector3(0.0f, 0.0f, 0.0f) },
        { "vortex around +Y through (-1, 0, 0)", true, Vector3(-1.0f, 0.0f, 0.0f), 1.0f, Vector3(-0.5f * k * k, 0.5f * k, 0.5f * k) },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        GFXParticleSystem *s = OneAtRest(c.pWhat);
        GFXParticleField *f = nullptr;
        if (c.bVortex)
        {
            GFXParticleVortexField *v = GFXParticleVortexField::Create();
            v->SetGlobalPosition(c.vPoint);
            f = v;
        }
        else
        {
            GFXParticleAttractorField *a = GFXParticleAttractorField::Create(GFXParticleAttractorField::kShapePoint);
            a->SetGlobalVectorA(c.vPoint);
            f = a;
        }
        f->SetStrength(c.fStrength);
        f->SetFlags(GFXParticleField::kFlagActive);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        o.AddField(f);
        // Adding the same field twice must count once: one reference for the test and one for the
        // instance.
        o.AddField(f);
        EXPECT_EQ(f->GetRefCount(), 2u);
        const float dt = 0.5f;
        o.RunOneFrame(dt, nullptr);
        // The field already acts in the frame of birth, so after this call the velocity is one
        // step's worth: strength 2 at distance 1 gives 1 per second, which is 0.5 here.
        ASSERT_TRUE(o.RunOneFrame(dt, nullptr));
        // Particle at the origin, at rest before the field acted
        const Vector3 v = First(o).vVelocity;
        EXPECT_NEAR(v.x, c.vExpected.x * dt, 1e-5f);
        EXPECT_NEAR(v.y, c.vExpected.y * dt, 1e-5f);
        EXPECT_NEAR(v.z, c.vExpected.z * dt, 1e-5f);

        // An inactive field does nothing
        f->SetFlags(0);
        const Vector3 w = First(o).vVelocity;
        ASSERT_TRUE(o.RunOneFrame(dt, nullptr));
        EXPECT_EQ(First(o).vVelocity, w);
        o.RemoveField(f);
        EXPECT_EQ(f->GetRefCount(), 1u);
        f->Release();
    }
}

// While a step runs, the field list stays as it is and changes are queued, with an opposite
// request cancelling the one before. The reference counts tell which requests are held: a stays at
// 2 until its removal is carried out.
TEST_F(GFXParticleSystemInstanceTest, FieldChangesDuringAWorkerStepWaitForTheNextFrame)
{
    GFXParticleSystem *s = OneAtRest("fields");
    GFXParticleAttractorField *a = GFXParticleAttractorField::Create(0);
    GFXParticleAttractorField *b = GFXParticleAttractorField::Create(0);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.RunOneFrame(0.1f, nullptr);
    o.RunOneFrame(0.1f, nullptr);
    o.AddField(a);

    Access::SetStepRunning(o, true);
    o.RemoveField(a);                                               // pending
    o.AddField(b);
    o.RemoveField(b);                                               // cancelled
    o.AddField(a);                                                  // cancels the removal
    o.RemoveField(a);
    EXPECT_EQ(o.GetFieldCount(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    o.AddField(b);
    EXPECT_EQ(b->GetRefCount(), 2u);

    // From here the step counts as finished, and the next frame applies the queue: a leaves and b
    // enters, which keeps the count at 1.
    Access::SetStepRunning(o, false);
    o.RunOneFrame(0.1f, nullptr);
    ASSERT_EQ(o.GetFieldCount(), 1u);
    EXPECT_EQ(o.GetFieldAt(0), b);
    EXPECT_EQ(a->GetRefCount(), 1u);
    o.RemoveAllFields();
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();
    b->Release();
}

// Stop clears the alive count only once a step running on the worker has finished
TEST_F(GFXParticleSystemInstanceTest, StopWaitsForARunningStep)
{
    GFXParticleSystem *s = System("s");
    s->SetParticleInitialyAlive(1.0f);
    s->SetParticleGenerationInitialDelay(0.0f);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.RunOneFrame(0.1f, nullptr);
    ASSERT_TRUE(o.RunOneFrame(0.1f, nullptr));

    Access::SetStepRunning(o, true);
    std::atomic<bool> bFinished { false };
    // bFinished is set before FinishStep lets Stop go on, so if Stop returned with it still false,
    // it did not wait. The 50 ms give Stop time to be entered first. The thread uses o and
    // bFinished by reference and has to be joined before they go out of scope.
    std::thread t([&] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); bFinished = true; Access::FinishStep(o); });
    o.Stop();
    EXPECT_TRUE(bFinished.load());
    EXPECT_TRUE(o.IsUpdateFinished());
    EXPECT_EQ(o.GetParticleAliveCount(), 0);
    EXPECT_TRUE(o.IsPaused());
    t.join();
    // The finished step's list is thrown away by the reinitialisation of the next frame
    EXPECT_FALSE(o.RunOneFrame(0.1f, nullptr));
    EXPECT_EQ(o.GetParticleAliveCount(), 0);
}

TEST_F(GFXParticleSystemInstanceTest, RecordRoundTripAndReferences)
{
    GFXParticleSystem *s = System("pack/sys");
    GFXTexture *pTex = static_cast<GFXTexture *>(oFactory.CreatePersistantResource(Resource::kTypeTexture, String("tex")));
    aHeld.push_back(pTex);
    s->SetParticleTexture(pTex);

    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.SetEmitterPosition(Vector3(1.0f, 2.0f, 3.0f));
    o.SetEmitterOrientation(Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // Saved with the name as the system has it; read back with the current pack name in front.
    struct { const char *pPack; bool bFound; } const aCases[] = { { "", true }, { "pack/", false } };
    // The saved name is pack/sys. With pack/ pushed, Load looks for pack/pack/sys, finds nothing
    // and returns false.
    for (const auto &c : aCases)
    {
        File f;
        f.OpenForSave("", true);
        ASSERT_TRUE(o.Save(f));
        f.Goto(0);
        Kernel::GetInstance()->PushPackName(String(c.pPack));
        GFXParticleSystemInstance q;
        const bool bLoaded = q.Load(f);
        Kernel::GetInstance()->PopPackName();
        EXPECT_EQ(bLoaded, c.bFound) << c.pPack;
        EXPECT_EQ(q.GetParticleSystem(), c.bFound ? s : nullptr);
        EXPECT_EQ(q.GetEmitterPosition(), Vector3(1.0f, 2.0f, 3.0f));   // placement kept either way
        EXPECT_EQ(q.GetEmitterOrientation().y, 0.70710677f);
    }
    // A truncated record fails and keeps the placement.
    File g;
    g.OpenForSave("", true);
    ASSERT_TRUE(o.Save(g));
    // Cuts the last 4 bytes. A record that ends early must leave the position as constructed, so
    // it cannot be assigned before the whole record has been read.
    g.GetStream().SetDataSize(g.GetStream().GetDataSize() - 4);
    g.Goto(0);
    GFXParticleSystemInstance u;
    EXPECT_FALSE(u.Load(g));
    EXPECT_EQ(u.GetEmitterPosition(), Vector3(0.0f, 0.0f, 0.0f));

    Array<ResourceRef, 0> aRefs;
    EXPECT_TRUE(o.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false));
    EXPECT_EQ(aRefs.GetCount(), 2u);                                // the system and its texture
    EXPECT_FALSE(o.SearchReferencedResources(Resource::kTypeParticleSystem, aRefs, false));
    GFXParticleSystemInstance v;
    EXPECT_FALSE(v.SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false));
    s->SetParticleTexture(nullptr);
}

// Scene-side inputs: the terrain, the ambient colour
class GFXParticleSystemSceneTest : public ::testing::Test
{
protected:
    // Here Init and Shutdown run the whole kernel instead of setting single fields, and the scene
    // has to be released between them.
    Kernel &k = *Kernel::GetInstance();
    Scene *pScene = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        Log::Enable(false);
        Math::SetRandomSeed(777);
        pScene = k.GetSceneFactory()->GetScene(String("S"));
        ASSERT_NE(pScene, nullptr);
    }
    void TearDown( ) override
    {
        Log::Enable(true);
        pScene->Release();
        k.Shutdown();
    }
    GFXParticleSystem *System( )
    {
        GFXParticleSystem *s = nullptr;
        // Made without a factory, so the test releases it after taking it off the instance. It
        // holds one particle, born in the second frame, which lets a check read record 0 directly.
        EXPECT_TRUE(GFXParticleSystem::Create(&s));
        s->SetSystemUseSynchronousUpdate(true);
        s->SetParticleMaxCount(1);
        s->SetParticleInitialyAlive(1.0f);
        s->SetParticleGenerationRate(0.0f);
        s->SetParticleLifeTime(1.0f);
        s->SetParticleLifeTimeRandom(0.0f);
        s->SetParticleInitialSpeedRandom(0.0f);
        s->SetParticleGenerationInitialDelay(0.001f);
        return s;
    }
};

TEST_F(GFXParticleSystemSceneTest, TerrainCollisionsSlideOrDestroy)
{
    ASSERT_TRUE(pScene->CreateTerrain());
    const float aHeights[4] = { 5.0f, 5.0f, 5.0f, 5.0f };
    // A flat chunk, 20 by 20, with its 2 x 2 heights at 5, the top of the box. The query at x = 11
    // lies outside and must fail; (1, 2) lies inside.
    ASSERT_TRUE(AddTestChunk(*pScene->GetTerrain(), Box(Vector3(-10.0f, 0.0f, -10.0f), Vector3(10.0f, 5.0f, 10.0f)), Vector3(0.0f), 2, aHeights));
    pScene->GetTerrain()->GetChunkGeometryMapAt(0)->ComputeNormals(false);     // the map's normals are the answer
    float h = 0.0f;
    Vector3 n;
    EXPECT_FALSE(pScene->GetTerrain()->GetHeightAndNormal(11.0f, 0.0f, h, n));
    ASSERT_TRUE(pScene->GetTerrain()->GetHeightAndNormal(1.0f, 2.0f, h, n));
    EXPECT_EQ(h, 5.0f);
    EXPECT_EQ(n, Vector3(0.0f, 1.0f, 0.0f));

    for (bool bDestroy : { false, true })
    {
        SCOPED_TRACE(bDestroy);
        GFXParticleSystem *s = System();
        s->SetSystemUseCollisionsWithTerrain(true);
        s->SetSystemDestroyParticleOnCollision(bDestroy);
        s->SetParticleInitialSpeed(0.0f);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        o.RunOneFrame(0.1f, pScene);
        // The collision is handled within the frame of birth: the sliding particle is lifted to 5,
        // while the destroyed one leaves nothing alive and the call returns false.
        EXPECT_EQ(o.RunOneFrame(0.1f, pScene), !bDestroy);          // born below the ground at y = 0
        if (!bDestroy) { EXPECT_EQ(o.GetParticleList()[0].vPosition.y, 5.0f); }
        o.SetParticleSystem(nullptr);
        s->Release();
    }
}

// A particle shot down at a collider plate half a unit below its emitter bounces off it (its speed
// along the plate's normal cancels) or dies; without the plate it falls through.
TEST_F(GFXParticleSystemSceneTest, ColliderCollisionsBounceOrDestroy)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    // This winding makes both triangles face up, towards the falling particle.
    const std::vector<uint32_t> aIndices = { 0, 2, 1, 0, 3, 2 };
    MeshFixtures::Fill(*m->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, { { -1, 0, -1 }, { 1, 0, -1 }, { 1, 0, 1 }, { -1, 0, 1 } }, &aIndices);
    struct Case { bool bPlate, bDestroy; };
    // The case without a plate is the control: it shows that the particle would pass y = -0.5 in
    // the same time, so staying above it is the plate's doing.
    for (const Case &c : { Case{ false, false }, Case{ true, false }, Case{ true, true } })
    {
        SCOPED_TRACE(testing::Message() << "plate " << c.bPlate << " destroy " << c.bDestroy);
        Object *pPlate = nullptr;
        if (c.bPlate)
        {
            pPlate = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
            ASSERT_NE(pPlate, nullptr);
            pPlate->GetTransform().SetTranslation(Vector3(0.0f, -0.5f, 0.0f), Transform::kGlobalSpace);
            pPlate->Update(true);
            pPlate->GetShapeAttributes()->CreateMeshInstance(m.get());
            // The collider geometry is created last, once the transform is updated and the mesh
            // instance exists.
            pScene->GetDynamicsManager()->CreateObjectStaticGeom(pPlate);
        }
        GFXParticleSystem *s = System();
        s->SetSystemUseCollisionsWithColliders(true);
        s->SetSystemDestroyParticleOnCollision(c.bDestroy);
        s->SetEmitterType(GFXParticleSystem::kEmitterLine);     // straight down, from the emitter itself
        s->SetEmitterParam(0, -1.5707964f);
        s->SetEmitterParam(1, 0.0f);
        // One 0.1 s step must carry the particle past the plate 0.5 below, so its speed has to be
        // above 5 units a second; a slower one would not reach the plate and the case would test
        // nothing.
        s->SetParticleInitialSpeed(10.0f);
        GFXParticleSystemInstance o;
        o.SetParticleSystem(s);
        o.RunOneFrame(0.1f, pScene);
        EXPECT_EQ(o.RunOneFrame(0.1f, pScene), !c.bDestroy);
        if (!c.bDestroy)
        {
            const float y = o.GetParticleList()[0].vPosition.y;
            if (c.bPlate) { EXPECT_GT(y, -0.5f); }
            else { EXPECT_LT(y, -0.5f); }
        }
        o.SetParticleSystem(nullptr);
        s->Release();
        // Otherwise the plate would still be in the scene for the next case.
        if (pPlate) pScene->RemoveObject(pPlate, true);
    }
}

TEST_F(GFXParticleSystemSceneTest, AmbientColourModulatesTheStages)
{
    GFXColor oAmbient;
    oAmbient.SetR8G8B8A8(0x80FF00FFu);
    pScene->SetAmbientColor(oAmbient);
    GFXParticleSystem *s = System();
    s->SetSystemModulateColorBySceneAmbient(true);
    GFXColor c;
    c.SetR8G8B8A8(0xFFFFFFFFu);
    // The same colour in the four stages keeps the blend by age out of the result.
    for (auto f : { &GFXParticleSystem::SetParticleColor0, &GFXParticleSystem::SetParticleColor1, &GFXParticleSystem::SetParticleColor2, &GFXParticleSystem::SetParticleColor3 })
        (s->*f)(c);
    GFXParticleSystemInstance o;
    o.SetParticleSystem(s);
    o.RunOneFrame(0.1f, pScene);
    ASSERT_TRUE(o.RunOneFrame(0.1f, pScene));
    // The expected value comes from GFXColor's own multiplication, so the check is on whether the
    // ambient colour is applied, not on how the bytes are rounded.
    EXPECT_EQ(o.GetParticleList()[0].oColor.GetR8G8B8A8(), (c * oAmbient).GetR8G8B8A8());
    o.SetParticleSystem(nullptr);
    s->Release();
}
