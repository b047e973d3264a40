// Package "sfx" through the Lua harness. The world holds: object 1, a parent turned by 90 degrees
// about Y, scaled by 2 and moved to (10, 0, 0); object 2, its sfx child with emitter 0 (a system
// that starts by itself), emitter 1 (one that does not) and a trail; object 3, a plain object;
// object 4, an sfx object without emitters at (10, 0, 0). Every case runs twice: with synchronous
// systems, and with systems that the kernel's particle updater thread steps (the ThreadSanitizer
// run of scripts/test.sh covers that one).
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "support/ObjectScriptCase.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptObjects;
using VelmoTest::ScriptWorld;

namespace Corvane { namespace EngineCore {
// Hands out the field objects themselves, so that a test can take a reference and watch the count.
// The accessors check no index, so the field must have been added before.
struct ObjectAttributesTestAccess
{
    static GFXParticleAttractorField *Attractor( ObjectSfxAttributes &a, uint32_t i ) { return a.aAttractorFields[i]; }
    static GFXParticleVortexField *Vortex( ObjectSfxAttributes &a, uint32_t i )       { return a.aVortexFields[i]; }
};
}}

namespace {

// The harness calls scripts without running the game; the game's frames run the user's scene only
// while it runs
struct RunningGame : Game
{
    // Naming the member through a derived class is what lets code outside Game form the pointer if
    // the member is protected. The result is a pointer to a member of Game, so it applies to any
    // Game object and no RunningGame is ever made.
    static constexpr auto pRunning = &RunningGame::bRunning;
};

// The objects and resources of every test, made in a world
struct SfxScene
{
    // Makes the resources first, then the objects, then the emitters and the trail, and moves the
    // objects last. A failed ASSERT returns from this function only and leaves the scene half
    // built, which is why Destroy checks its pointers.
    void Build( ScriptWorld &w, ScriptObjects &o, bool bSynchronous )
    {
        // Both systems get the same settings; only the automatic start, switched off below for
        // pManual, tells them apart.
        for (GFXParticleSystem **pp : { &pAuto, &pManual })
        {
            ASSERT_TRUE(GFXParticleSystem::Create(pp));
            GFXParticleSystem *s = *pp;
            // Selects the mode under test: true steps the system within the frame, false leaves
            // the step to the updater thread.
            s->SetSystemUseSynchronousUpdate(bSynchronous);
            s->SetParticleMaxCount(32);
            s->SetParticleInitialyAlive(0.5f);
            // No delay before the first birth, so that a few frames are enough for the cases to
            // find living particles.
            s->SetParticleGenerationInitialDelay(0.0f);
            s->SetParticleLifeTime(0.05f);              // about 1.6 s
            // The random parts are all set to zero, so that lifetimes and positions do not vary
            // from run to run.
            s->SetParticleLifeTimeRandom(0.0f);
            s->SetParticleInitialSpeed(0.0f);           // particles stay where they are born
            s->SetParticleInitialSpeedRandom(0.0f);
            // Without this, particles would drift from their birth place, and the case that looks
            // for one within 1e-4 of (10, 0, 0) after six frames would fail.
            s->SetParticleGravity(0.0f);
            s->SetParticleGravityRandom(0.0f);
        }
        // This emitter must show 0 particles until a script starts it.
        pManual->SetSystemUseAutoStart(false);
        ASSERT_TRUE(GFXPolygonTrail::Create(&pTrail));
        o.Attach(w);
        // Stored as soon as the objects are attached and before the next check that may return
        // early, so that Destroy can undo the scene and the running flag.
        pWorld = &w;
        ASSERT_TRUE(w.pUser && w.pGame);
        w.pUser->SetScene(w.pScene);                                // the game's frames run the scene's objects
        w.pGame->*RunningGame::pRunning = true;
        // The order of these four calls gives the numbers used in the scripts: __obj(1) is the
        // parent, __obj(2) the sfx child, __obj(3) the plain object and __obj(4) the moved one.
        // Swapping two lines would redirect every script.
        pParent = o.Make(Object::kTypeDummy);
        pSfx = o.Make(Object::kTypeSfx);
        pPlain = o.Make(Object::kTypeDummy);
        pMoved = o.Make(Object::kTypeSfx);
        ASSERT_TRUE(pParent && pSfx && pPlain && pMoved && pSfx->GetSfxAttributes());
        ObjectSfxAttributes *a = pSfx->GetSfxAttributes();
        // The order of creation sets the indices: the self-starting system becomes emitter 0 and
        // the manual one emitter 1.
        ASSERT_TRUE(a->CreateParticleEmitter(pAuto) && a->CreateParticleEmitter(pManual) && a->CreatePolygonTrail(pTrail));
        // The child is attached before the parent is turned, scaled and moved, so it follows all
        // three and keeps an identity transform of its own. The empty text expected here means
        // that the script ran without an error or a result.
        ASSERT_EQ(w.Call("object.setParent(__obj(2), __obj(1), false) object.setRotation(__obj(1), 0, 90, 0, object.kGlobalSpace) "
                         "object.setScale(__obj(1), 2, 2, 2) object.setTranslation(__obj(1), 10, 0, 0, object.kGlobalSpace) "
                         "object.setTranslation(__obj(4), 10, 0, 0, object.kGlobalSpace)"), "");
    }
    // Takes the scene from the user and stops the game before the objects go, so that no frame
    // runs over objects being removed. The scene's own references to the resources are given back
    // after that.
    void Destroy( ScriptObjects &o )
    {
        if (pWorld && pWorld->pUser) pWorld->pUser->SetScene(nullptr);
        if (pWorld && pWorld->pGame) pWorld->pGame->*RunningGame::pRunning = false;
        o.Detach();
        for (GFXParticleSystem *p : { pAuto, pManual }) if (p) p->Release();
        if (pTrail) pTrail->Release();
        // Cleared pointers make a second call release nothing twice.
        pAuto = pManual = nullptr;
        pTrail = nullptr;
    }
    // Game frames; each waits for the updater's steps, so that the next frame hands their results back
    void Frames( uint32_t n ) const
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            pWorld->Frames(1);
            // Without an updater there is nothing to wait for. Code that wants a step still in
            // flight must call the world's own Frames instead, as StopRightAfterAHandOff does.
            if (GFXParticleSystemUpdater *u = Kernel::GetInstance()->GetParticleSystemUpdater()) u->Flush();
        }
    }
    // Looks the emitter up again at each call. The sfx object must still have its attributes,
    // since the result of GetSfxAttributes is used unchecked; after DestroySfxAttributes neither
    // this nor Trail may be called.
    GFXParticleSystemInstance *Emitter( uint32_t i ) const  { return pSfx->GetSfxAttributes()->GetParticleEmitterAt(i); }
    GFXPolygonTrailInstance *Trail( ) const                 { return pSfx->GetSfxAttributes()->GetPolygonTrailAt(0); }

    // One reference to each resource is held here from Build until Destroy, beside those the
    // emitters and the trail may take.
    GFXParticleSystem  *pAuto = nullptr, *pManual = nullptr;
    GFXPolygonTrail    *pTrail = nullptr;
    // Borrowed from the caller, who must keep the world alive until Destroy has run.
    ScriptWorld        *pWorld = nullptr;
    Object             *pParent = nullptr, *pSfx = nullptr, *pPlain = nullptr, *pMoved = nullptr;
};

// Gives each case a fresh scene. Frames is overridden so that the frames a table entry asks for
// also wait for the updater; otherwise the threaded run could read counts from an unfinished step.
class SfxCaseTest : public VelmoTest::ScriptCaseTest
{
protected:
    void Prepare( ScriptWorld &w ) override     { oScene.Build(w, oObjects, bSynchronous); }
    void Finish( ScriptWorld & ) override       { oScene.Destroy(oObjects); }
    void Frames( uint32_t n ) override          { oScene.Frames(n); }
    ScriptObjects oObjects;
    SfxScene    oScene;
    // Read in Prepare, which runs after construction, so a derived fixture can still change it in
    // its constructor.
    bool        bSynchronous = true;
};

// Runs the same cases with the updater thread. The flag is assigned in the constructor body, after
// the base class has set it to true.
class SfxThreadedCaseTest : public SfxCaseTest
{
protected:
    SfxThreadedCaseTest( )                      { bSynchronous = false; }
};

// S the package, e the sfx child, n the plain object, m the moved sfx object without emitters
#define SFX "local S, e, n, m = sfx, __obj(2), __obj(3), __obj(4) "
// Builds Lua source, not a C++ call: the index is turned into text and joined to the neighbouring
// literals. ALIVE(1) becomes "S.getParticleEmitterAliveParticleCountAt(e, 1)", so it works only
// after SFX, which declares S and e.
#define ALIVE(i) "S.getParticleEmitterAliveParticleCountAt(e, " #i ")"

// In a Lua list only the last call keeps all its results, so a kill box read in the middle yields
// just -9999 and one read at the end yields six numbers. Factors are bounded when stored: rates 2,
// -1 and NaN read back as 1, 0 and 0, and a life time factor of 0 or -1 becomes about 0.0001. An
// index of 2^32 reaches emitter 0, while 2^32 + 512 changes neither emitter, which leaves 0.5 and
// 1.
const ScriptCase aCases[] = {
    { "NeutralResults", "", 0,
      SFX "S.startAllParticleEmitters(n) S.setParticleEmitterGenerationRateAt(n, 0, 0.5) S.stopAllTrails(n) "
          "local r, hs = {}, { n, nil, __handle(4) } for k = 1, 3 do local h = hs[k] "
          "  r[#r + 1] = { S.getParticleEmitterCount(h), S.getParticleEmitterGenerationRateAt(h, 0), S.getParticleEmitterUniformScaleAt(h, 0), "
          "    S.getParticleEmitterLifeTimeFactorAt(h, 0), S.getParticleEmitterInitialSpeedFactorAt(h, 0), S.getParticleEmitterAliveParticleCountAt(h, 0), "
          "    S.getParticleEmitterUseKillBoxAt(h, 0), S.getParticleEmitterUseCustomForce(h, 0), S.addParticleAttractorField(h, 0), "
          "    S.addParticleVortexField(h), S.getParticleAttractorFieldCount(h), S.getTrailCount(h), S.getParticleVortexFieldStrength(h, 0), "
          "    S.getParticleAttractorFieldShapeType(h, 0) } end "
          "local x, y, z = S.getParticleEmitterAliveParticlePositionAt(n, 0, 0) "
          "return r[1][1], r[1][2], r[1][3], r[1][4], r[1][5], r[1][6], r[1][7], r[1][8], r[1][9], r[1][10], r[1][11], r[1][12], r[1][13], "
          "r[1][14], r[2][2], r[3][1], r[3][2], x, y, z, S.getParticleEmitterAliveParticleSizeAt(n, 0, 0), "
          "S.getParticleEmitterKillBoxAt(n, 0)",
      "0, 1, 1, 1, 1, 0, false, false, false, false, 0, 0, nil, nil, 1, 0, 1, nil, nil, nil, nil, -9999, -9999, -9999, 9999, 9999, 9999", "" },
    { "NeutralResultsPastTheEmitterCount", "", 0,
      SFX "S.setParticleEmitterUniformScaleAt(e, 2, 5) S.setParticleEmitterUseKillBoxAt(e, -1, true) "
          "return S.getParticleEmitterCount(e), S.getParticleEmitterUniformScaleAt(e, 2), S.getParticleEmitterUniformScaleAt(e, -1), "
          "S.getParticleEmitterUseKillBoxAt(e, -1), S.getParticleEmitterUseKillBoxAt(e, 0), S.getParticleEmitterKillBoxAt(e, 2), "
          "S.getParticleEmitterCustomForce(e, 2)",
      "2, 1, 1, false, false, -9999, 0, 0, 0", "" },
    { "FactorsAreBoundedAsStored", "", 0,
      SFX "local r = {} "
          "for _, v in ipairs({ 2, -1, 0/0, 0.25 }) do S.setParticleEmitterGenerationRateAt(e, 0, v) r[#r + 1] = S.getParticleEmitterGenerationRateAt(e, 0) end "
          "for _, v in ipairs({ -3, 0, 2.5 }) do S.setParticleEmitterUniformScaleAt(e, 0, v) r[#r + 1] = S.getParticleEmitterUniformScaleAt(e, 0) end "
          "for _, v in ipairs({ 0, -1, 3 }) do S.setParticleEmitterLifeTimeFactorAt(e, 0, v) r[#r + 1] = S.getParticleEmitterLifeTimeFactorAt(e, 0) end "
          "for _, v in ipairs({ 0.5, -2, 3 }) do S.setParticleEmitterInitialSpeedFactorAt(e, 0, v) r[#r + 1] = S.getParticleEmitterInitialSpeedFactorAt(e, 0) end "
          "return unpack(r)",
      "1, 0, 0, 0.25, 0, 0, 2.5, 9.99999975e-05, 9.99999975e-05, 3, 0.5, 0, 3", "" },
    { "AnIndexOfTwoToThe32NamesEmitterZero", "", 0,
      SFX "S.setParticleEmitterGenerationRateAt(e, 2^32, 0.5) S.setParticleEmitterGenerationRateAt(e, 2^32 + 512, 0.75) "
          "return S.getParticleEmitterGenerationRateAt(e, 0), S.getParticleEmitterGenerationRateAt(e, 1), S.getParticleEmitterGenerationRateAt(e, '1')",
      "0.5, 1, 1", "" },
    { "KillBoxKeepsItsCornersAsPassed", "", 0,
      SFX "S.setParticleEmitterKillBoxAt(e, 1, 5, 6, 7, -5, -6, -7) S.setParticleEmitterUseKillBoxAt(e, 1, 1) "
          "local a = { S.getParticleEmitterKillBoxAt(e, 1) } "
          "return a[1], a[2], a[3], a[4], a[5], a[6], S.getParticleEmitterUseKillBoxAt(e, 1), S.getParticleEmitterKillBoxAt(e, 0)",
      "5, 6, 7, -5, -6, -7, true, -9999, -9999, -9999, 9999, 9999, 9999", "" },
    { "CustomForceInLocalSpaceIsStoredUnchanged", "", 0,
      SFX "S.setParticleEmitterUseCustomForce(e, 0, true) S.setParticleEmitterCustomForce(e, 0, 1, 2, 3, 2) "
          "local a = { S.getParticleEmitterCustomForce(e, 0) } S.setParticleEmitterCustomForce(e, 1, -4, 5, 6, 7) "
          "S.setParticleEmitterCustomForce(m, 0, 1, 1, 1, 0) "
          "return a[1], a[2], a[3], S.getParticleEmitterUseCustomForce(e, 0), S.getParticleEmitterUseCustomForce(e, 1), S.getParticleEmitterCustomForce(e, 1)",
      "1, 2, 3, true, false, -4, 5, 6", "" },
    { "ManualEmitterWaitsForStart", "", 6,
      SFX "return " ALIVE(0) " > 0, " ALIVE(1),
      "true, 0", "" },
    { "StartRunsAStoppedEmitterAndPlayIsStart", "sfx.playParticleEmitterAt(__obj(2), 1)", 6,
      SFX "return " ALIVE(0) " > 0, " ALIVE(1) " > 0",
      "true, true", "" },
    { "StopEmptiesTheEmitterInTheSameFrame", "", 6,
      SFX "local a = " ALIVE(0) " S.stopParticleEmitterAt(e, 0) local b = " ALIVE(0) " S.startParticleEmitterAt(e, 0) "
          "local x = S.getParticleEmitterAliveParticlePositionAt(e, 0, 0) return a > 0, b, " ALIVE(0) ", x",
      "true, 0, 0, nil", "" },
    { "StopAllAndPauseAll", "sfx.startAllParticleEmitters(__obj(2))", 6,
      SFX "local a, b = " ALIVE(0) ", " ALIVE(1) " S.pauseAllParticleEmitters(e) local c = " ALIVE(1) " S.stopAllParticleEmitters(e) "
          "return a > 0, b > 0, c == b, " ALIVE(0) ", " ALIVE(1),
      "true, true, true, 0, 0", "" },
    { "AliveParticlesPastTheAliveCountReadNil", "", 6,
      SFX "local c = " ALIVE(0) " local x, y, z = S.getParticleEmitterAliveParticlePositionAt(e, 0, c - 1) "
          "local s = S.getParticleEmitterAliveParticleSizeAt(e, 0, 0) "
          "local px, py, pz = S.getParticleEmitterAliveParticlePositionAt(e, 0, c) "
          "return type(x), type(y), type(z), type(s), px, py, pz, S.getParticleEmitterAliveParticleSizeAt(e, 0, c), "
          "S.getParticleEmitterAliveParticleSizeAt(e, 0, -1), S.getParticleEmitterAliveParticlePositionAt(e, 1, 0)",
      "\"number\", \"number\", \"number\", \"number\", nil, nil, nil, nil, nil, nil, nil, nil", "" },
    { "ParticlesAreBornAtTheEmitterInGlobalSpace", "sfx.setParticleEmitterTranslationAt(__obj(2), 0, 0, 0, 0, object.kLocalSpace)", 6,
      SFX "local x, y, z = S.getParticleEmitterAliveParticlePositionAt(e, 0, 0) "
          "return math.abs(x - 10) < 1e-4, math.abs(y) < 1e-4, math.abs(z) < 1e-4",
      "true, true, true", "" },
    { "AttractorFieldsShiftWhenRemoved", "", 0,
      SFX "local ok = S.addParticleAttractorField(e, 257) S.addParticleAttractorField(e, -1) S.addParticleAttractorField(e, S.kShapeTypePoint) "
          "S.setParticleAttractorFieldStrength(e, 1, -3) S.setParticleAttractorFieldStrength(e, 2, 7) "
          "local t0, t1, s1 = S.getParticleAttractorFieldShapeType(e, 0), S.getParticleAttractorFieldShapeType(e, 1), S.getParticleAttractorFieldStrength(e, 0) "
          "S.removeParticleAttractorField(e, 0) S.removeParticleAttractorField(e, 2) S.removeParticleAttractorField(e, -1) "
          "local c, a0, a1 = S.getParticleAttractorFieldCount(e), S.getParticleAttractorFieldStrength(e, 0), S.getParticleAttractorFieldStrength(e, 1) "
          "local past = S.getParticleAttractorFieldStrength(e, c) S.removeAllParticleAttractorFields(e) "
          "return ok, t0, t1, s1, c, a0, a1, past, S.getParticleAttractorFieldShapeType(e, 0), S.getParticleAttractorFieldCount(e), S.kShapeTypePoint",
      "true, 1, 255, 1, 2, -3, 7, nil, nil, 0, 0", "" },
    { "AttractorPointCrossesSpaces", "", 0,
      SFX "S.addParticleAttractorField(m, 0) S.setParticleAttractorFieldPointPosition(m, 0, 10, 0, 0, 0) "
          "local a = { S.getParticleAttractorFieldPointPosition(m, 0, 2) } local b = { S.getParticleAttractorFieldPointPosition(m, 0, 0) } "
          "S.setParticleAttractorFieldPointPosition(m, 0, 1, 2, 3, 9) "
          "return a[1], a[2], a[3], b[1], b[2], b[3], S.getParticleAttractorFieldPointPosition(m, 0, 1), S.getParticleAttractorFieldPointPosition(m, 1, 2)",
      "0, 0, 0, 10, 0, 0, 11, nil, nil, nil", "" },
    { "VortexFieldDefaultsAndDampings", "", 0,
      SFX "local ok = S.addParticleVortexField(e) "
          "local d = { S.getParticleVortexFieldStrength(e, 0), S.getParticleVortexFieldOrbitalSpeed(e, 0), S.getParticleVortexFieldRadialPull(e, 0), "
          "  S.getParticleVortexFieldAxialDrop(e, 0), S.getParticleVortexFieldOrbitalSpeedDamping(e, 0), S.getParticleVortexFieldRadialPullDamping(e, 0), "
          "  S.getParticleVortexFieldAxialDropDamping(e, 0) } "
          "S.setParticleVortexFieldRadialPullDamping(e, 0, 1.5) local r1 = S.getParticleVortexFieldRadialPullDamping(e, 0) "
          "S.setParticleVortexFieldRadialPullDamping(e, 0, -0.2) local r2 = S.getParticleVortexFieldRadialPullDamping(e, 0) "
          "S.setParticleVortexFieldOrbitalSpeedDamping(e, 0, 0/0) S.setParticleVortexFieldAxialDropDamping(e, 0, 0.5) "
          "S.setParticleVortexFieldRadialPull(e, 0, -0.2) S.setParticleVortexFieldStrength(e, 0, 40) S.setParticleVortexFieldOrbitalSpeed(e, 0, -2) "
          "S.setParticleVortexFieldAxialDrop(e, 0, 1e30) S.setParticleVortexFieldStrength(e, 1, 5) "
          "return ok, d[1], d[2], d[3], d[4], d[5], d[6], d[7], r1, r2, S.getParticleVortexFieldOrbitalSpeedDamping(e, 0), "
          "S.getParticleVortexFieldAxialDropDamping(e, 0), S.getParticleVortexFieldRadialPull(e, 0), S.getParticleVortexFieldStrength(e, 0), "
          "S.getParticleVortexFieldOrbitalSpeed(e, 0), S.getParticleVortexFieldAxialDrop(e, 0), S.getParticleVortexFieldStrength(e, 1)",
      "true, 1, 1, 1, 1, 0.0500000007, 0.0500000007, 0.0500000007, 1, 0, 0, 0.5, -0.200000003, 40, -2, 1.00000002e+30, nil", "" },
    { "VortexFieldsShiftWhenRemoved", "", 0,
      SFX "S.addParticleVortexField(e) S.addParticleVortexField(e) S.setParticleVortexFieldStrength(e, 1, 3) "
          "S.removeParticleVortexField(e, 0) S.removeParticleVortexField(e, 1) local a = S.getParticleVortexFieldStrength(e, 0) "
          "local b = S.getParticleVortexFieldStrength(e, 1) S.removeAllParticleVortexFields(e) "
          "return a, b, S.getParticleVortexFieldStrength(e, 0)",
      "3, nil, nil", "" },
    { "HostileArgumentsOnRealEmittersFieldsAndTrails", "sfx.addParticleVortexField(__obj(2)) sfx.addParticleAttractorField(__obj(2), 0)", 2,
      SFX "local a = { 0/0, -1, 1e30, 2^32, -2^31, 'x', {}, 1, 0 } "
          "for name, f in pairs(S) do if type(f) == 'function' then for k = 1, 9 do "
          "  f(e, a[k], a[(k % 9) + 1], a[k], a[((k + 2) % 9) + 1], a[k], 0/0, -1, 1e30) end end end "
          "return S.getParticleEmitterCount(e), S.getTrailCount(e)",
      "2, 1", "" },
    { "TrailCount", "", 0,
      SFX "S.startTrailAt(e, 1) S.pauseTrailAt(e, -1) S.stopTrailAt(m, 0) S.setTrailAnchor0At(e, 5, 1, 1, 1, 0) "
          "return S.getTrailCount(e), S.getTrailCount(m), S.getTrailCount(n)",
      "1, 0, 0", "" },
};

// One table serves both modes, so an expectation may not depend on which thread steps the
// particles. Shape types read back as a byte: 257 gives 1 and -1 gives 255. With strengths 1, -3
// and 7, removing field 0 leaves -3 and 7, and index 2 is then past the end. An unknown space
// counts as local: (1, 2, 3) set with space 9 on the object at x = 10 reads 11 in parent space.
VELMO_SCRIPT_CASES(SfxCaseTest, Sfx, aCases)
VELMO_SCRIPT_CASES(SfxThreadedCaseTest, SfxThreaded, aCases)

// Values read in C++ from the emitters and fields after the Lua setters, worked out by hand under
// the turned and scaled parent (so that a getter undoing the same wrong conversion cannot hide a
// wrong setter). Parent: local X is global -Z, local Z is global X, scale 2, at (10, 0, 0).
class SfxWorldTest : public ::testing::TestWithParam<bool>
{
protected:
    // The world must exist before the scene is built in it. If a check in Build fails, the test
    // framework skips the test body but still calls TearDown.
    void SetUp( ) override
    {
        w = std::make_unique<ScriptWorld>();
        oScene.Build(*w, o, GetParam());
    }
    // The scene goes first, because Destroy still reaches the user and the game through the world.
    void TearDown( ) override                                       { oScene.Destroy(o); w.reset(); }
    // Puts the package and the sfx child in front of the script as S and e. The result is the
    // returned values as text, so a script that returns nothing gives "".
    std::string Call( const std::string &s )                        { return w->Call("local S, e = sfx, __obj(2) " + s); }

    // Held by pointer, so that TearDown decides when the world ends, which is before the other two
    // members are destroyed.
    std::unique_ptr<ScriptWorld> w;
    ScriptObjects o;
    SfxScene    oScene;
};

// Allows a small difference, since turning by 90 degrees in floating point does not give exact
// zeros and ones.
void ExpectVector( const Vector3 &v, float x, float y, float z )
{
    EXPECT_NEAR(v.x, x, 1e-5f); EXPECT_NEAR(v.y, y, 1e-5f); EXPECT_NEAR(v.z, z, 1e-5f);
}

// A quaternion and its negative describe the same rotation, so w may be 1 or -1 and only its size
// is checked.
void ExpectIdentity( const Quaternion &q )
{
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);
    EXPECT_NEAR(q.x, 0.0f, 1e-5f); EXPECT_NEAR(q.y, 0.0f, 1e-5f); EXPECT_NEAR(q.z, 0.0f, 1e-5f);
}

TEST_P(SfxWorldTest, CustomForceIsADirectionThroughTheParentsInheritance)
{
    // The emitter stays the same throughout the test; only the child's transform changes around
    // it.
    GFXParticleSystemInstance *e = oScene.Emitter(0);
    // Global (0, 0, -2): the parent's X axis twice, so (1, 0, 0) after its scale, never translated
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, -2, 0)"), "");
    ExpectVector(e->GetEmitterCustomForce(), 1.0f, 0.0f, 0.0f);
    // The child turned like its parent: parent X is the child's Z
    ASSERT_EQ(w->Call("object.setRotation(__obj(2), 0, 90, 0, object.kParentSpace)"), "");
    // The force is set again after each change of the transform, so that the conversion goes
    // through the new one.
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, -2, 0)"), "");
    // The two turns add up to 180 degrees, so global -Z is the child's own Z; the length 2 is
    // divided by the parent's scale of 2.
    ExpectVector(e->GetEmitterCustomForce(), 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, -2, 1)"), "");
    // Space 1 is the parent's. Only the child's own turn counts, which makes the parent's -Z the
    // child's X, and the length stays 2 because the parent's scale is not involved.
    ExpectVector(e->GetEmitterCustomForce(), 2.0f, 0.0f, 0.0f);
    // Without the parent's scale the global vector keeps its length; without its rotation too it
    // goes through the child's own rotation only
    oScene.pSfx->GetTransform().SetInheritsScale(false);
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, -2, 0)"), "");
    // Still 180 degrees in all, so the direction is Z as before, but the length is no longer
    // halved.
    ExpectVector(e->GetEmitterCustomForce(), 0.0f, 0.0f, 2.0f);
    oScene.pSfx->GetTransform().SetInheritsRotation(false);
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, -2, 0)"), "");
    // Only the child's 90 degrees remain, and under such a turn global -Z is local X.
    ExpectVector(e->GetEmitterCustomForce(), 2.0f, 0.0f, 0.0f);
    // A zero vector has no direction, yet it must come back as plain zeros; compared as text, a
    // NaN would not pass.
    ASSERT_EQ(Call("S.setParticleEmitterCustomForce(e, 0, 0, 0, 0, 0) return S.getParticleEmitterCustomForce(e, 0)"), "0, 0, 0");
}

TEST_P(SfxWorldTest, PointsAndRotationsReachLocalSpace)
{
    // Global (10, 0, -2) is the parent's local (1, 0, 0), and the child sits at the parent's origin
    ASSERT_EQ(Call("S.setParticleEmitterTranslationAt(e, 0, 10, 0, -2, 0) S.setParticleEmitterTranslationAt(e, 1, 0, 0, -2, 1) "
                   "S.setTrailAnchor0At(e, 0, 10, 0, -2, 0) S.setTrailAnchor1At(e, 0, 4, 5, 6, 2) "
                   "S.addParticleVortexField(e) S.setParticleVortexFieldPosition(e, 0, 10, 4, 0, 0) "
                   "S.addParticleAttractorField(e, 0) S.setParticleAttractorFieldPointPosition(e, 0, 10, 0, -2, 0)"), "");
    // Step by step: (10, 0, -2) minus the parent's position is (0, 0, -2), turning it back gives
    // (2, 0, 0), and dividing by the scale gives (1, 0, 0). A force would skip the first step.
    ExpectVector(oScene.Emitter(0)->GetEmitterPosition(), 1.0f, 0.0f, 0.0f);
    // Set in parent space. The child has no transform of its own yet, so the point is stored as
    // given.
    ExpectVector(oScene.Emitter(1)->GetEmitterPosition(), 0.0f, 0.0f, -2.0f);
    ExpectVector(oScene.Trail()->GetAnchorPosition0(), 1.0f, 0.0f, 0.0f);
    // Space 2 is local, so nothing is converted.
    ExpectVector(oScene.Trail()->GetAnchorPosition1(), 4.0f, 5.0f, 6.0f);
    const ObjectSfxAttributes *a = oScene.pSfx->GetSfxAttributes();
    // (10, 4, 0) less the position is (0, 4, 0). A turn about Y leaves it alone, and the scale of
    // 2 halves it.
    ExpectVector(a->GetParticleVortexFieldLocalPosition(0), 0.0f, 2.0f, 0.0f);
    ExpectVector(a->GetParticleAttractorFieldLocalPointPosition(0), 1.0f, 0.0f, 0.0f);
    // The hidden setter takes the point as local
    ASSERT_EQ(Call("S.setParticleEmitterPositionAt(e, 1, 7, 8, 9)"), "");
    ExpectVector(oScene.Emitter(1)->GetEmitterPosition(), 7.0f, 8.0f, 9.0f);

    // A global turn equal to the parent's is no turn for the child; the hidden setter and local
    // space store the script's rotation as built
    ASSERT_EQ(Call("S.setParticleEmitterRotationAt(e, 0, 0, 90, 0, 0)"), "");
    ExpectIdentity(oScene.Emitter(0)->GetEmitterOrientation());
    ASSERT_EQ(Call("S.setParticleEmitterRotationAt(e, 0, 0, 90, 0, 2) S.setParticleEmitterOrientationAt(e, 1, 0, 90, 0)"), "");
    const Quaternion q0 = oScene.Emitter(0)->GetEmitterOrientation(), q1 = oScene.Emitter(1)->GetEmitterOrientation();
    // A turn of 90 degrees about Y has y = sin(45 degrees), the square root of 0.5; the sign is
    // free, as the negated quaternion is the same rotation.
    EXPECT_NEAR(std::fabs(q0.y), std::sqrt(0.5f), 1e-5f);
    // Exact equality is meant: both setters must build the rotation in the same way, with no
    // further multiplication that could change the last digit.
    EXPECT_EQ(q0.x, q1.x); EXPECT_EQ(q0.y, q1.y); EXPECT_EQ(q0.z, q1.z); EXPECT_EQ(q0.w, q1.w);
    // Parent space: the child's own turn only
    ASSERT_EQ(Call("S.setParticleEmitterRotationAt(e, 1, 0, 90, 0, 1)"), "");
    // The child is not turned yet, so parent space equals local space here. After the turn below,
    // the same call must cancel out to the identity.
    EXPECT_EQ(oScene.Emitter(1)->GetEmitterOrientation().y, q1.y);
    ASSERT_EQ(w->Call("object.setRotation(__obj(2), 0, 90, 0, object.kParentSpace)"), "");
    ASSERT_EQ(Call("S.setParticleEmitterRotationAt(e, 1, 0, 90, 0, 1)"), "");
    ExpectIdentity(oScene.Emitter(1)->GetEmitterOrientation());
}

TEST_P(SfxWorldTest, FieldsAreCountedByTheEmittersPresentAndReleased)
{
    // Valid only until DestroySfxAttributes near the end of the test.
    ObjectSfxAttributes *a = oScene.pSfx->GetSfxAttributes();
    ASSERT_EQ(Call("return S.addParticleAttractorField(e, 0), S.addParticleVortexField(e)"), "true, true");
    GFXParticleAttractorField *f = ObjectAttributesTestAccess::Attractor(*a, 0);
    GFXParticleVortexField *v = ObjectAttributesTestAccess::Vortex(*a, 0);
    // The test's own references keep both fields alive after the scripts remove them; without
    // these, reading the counts later would touch freed objects.
    f->AddRef();
    v->AddRef();
    // The attribute and both emitters hold one each, beside the test's
    EXPECT_EQ(f->GetRefCount(), 4u);
    EXPECT_EQ(v->GetRefCount(), 4u);
    // A new emitter does not get the present fields
    ASSERT_TRUE(a->CreateParticleEmitter(oScene.pAuto));
    // This is the third emitter, made after the fields. As it holds none of them, the expected
    // counts stay at one for each of the first two emitters.
    EXPECT_EQ(a->GetParticleEmitterAt(2)->GetFieldCount(), 0u);
    // Runs steps with the fields in place, so that the removal below meets emitters already using
    // them.
    oScene.Frames(2);
    ASSERT_EQ(Call("S.removeParticleAttractorField(e, 0) S.removeAllParticleVortexFields(e) "
                   "return S.getParticleAttractorFieldCount(e)"), "0");
    oScene.Frames(2);                                                   // removals made during a step land now
    // From four references the attribute's one and the two emitters' are gone, which leaves the
    // test's.
    EXPECT_EQ(f->GetRefCount(), 1u);
    EXPECT_EQ(v->GetRefCount(), 1u);
    EXPECT_EQ(oScene.Emitter(0)->GetFieldCount(), 0u);
    // These were the last references, so f must not be used again, and v only after it is assigned
    // anew.
    f->Release();
    v->Release();

    // The attribute's destruction gives back every reference too
    ASSERT_EQ(Call("S.addParticleVortexField(e)"), "");
    // The list was emptied before, so the new field is at index 0.
    v = ObjectAttributesTestAccess::Vortex(*a, 0);
    v->AddRef();
    oScene.Frames(1);
    // From here on the pointer a is dangling, so only the test's reference to v and calls through
    // Lua are used.
    oScene.pSfx->DestroySfxAttributes();
    EXPECT_EQ(v->GetRefCount(), 1u);
    v->Release();
    // Without attributes the sfx object answers like a plain one: no emitters, and a field cannot
    // be added.
    EXPECT_EQ(Call("return S.getParticleEmitterCount(e), S.addParticleVortexField(e)"), "0, false");
}

TEST_P(SfxWorldTest, PausedEmittersLoseTheirParticlesAsTheyDie)
{
    // A tenth of the life time, about 0.16 s instead of 1.6 s, lets the particles die well within
    // the loop's limit of frames.
    ASSERT_EQ(Call("S.setParticleEmitterLifeTimeFactorAt(e, 0, 0.1)"), "");
    oScene.Frames(4);
    const uint16_t n = oScene.Emitter(0)->GetParticleAliveCount();
    // The rest of the test needs living particles: with none, the loop would end at once and show
    // nothing.
    ASSERT_GT(n, 0u);
    ASSERT_EQ(Call("S.pauseParticleEmitterAt(e, 0)"), "");
    EXPECT_EQ(oScene.Emitter(0)->GetParticleAliveCount(), n);      // pausing removes nothing
    // Holds the previous frame's count, so each frame is compared with the one before and a single
    // birth in between would show.
    uint16_t iLast = n;
    int iFrames = 0;
    // The limit only keeps a failing run from looping forever; the check after the loop tells
    // whether the count really reached 0.
    for (; iFrames < 200 && iLast > 0; ++iFrames)
    {
        oScene.Frames(1);
        const uint16_t c = oScene.Emitter(0)->GetParticleAliveCount();
        // None born while paused; with the updater the step handed off before the pause comes back first
        if (GetParam() || iFrames > 0) { EXPECT_LE(c, iLast) << "frame " << iFrames; }
        iLast = c;
    }
    EXPECT_EQ(iLast, 0u);
    // Running empty must not end the pause.
    EXPECT_TRUE(oScene.Emitter(0)->IsPaused());
}

// Scripts stop and restart emitters right after frames that handed steps to the updater, without
// waiting for them: Stop waits for a running step, and nothing of a thrown-away step comes back
TEST_P(SfxWorldTest, StopRightAfterAHandOff)
{
    // Needed for emitter 1, which does not start by itself.
    ASSERT_EQ(Call("S.startAllParticleEmitters(e)"), "");
    oScene.Frames(3);
    // Where the thread stands when the stop arrives differs from round to round, so the sequence
    // is repeated to meet different moments.
    for (int i = 0; i < 20; ++i)
    {
        // Uses the world's Frames on purpose, without the Flush of the scene's version, so a step
        // may still be running when the script below stops the emitters.
        w->Frames(1);
        // Emitter 0 is stopped twice, once alone and once with all, and the second stop must be
        // harmless. The sum n is taken before the restart and must be 0 at once. After the restart
        // no particle exists yet, so the position reads as three nils.
        EXPECT_EQ(Call("S.setParticleEmitterGenerationRateAt(e, 1, 0.5) S.stopParticleEmitterAt(e, 0) S.stopAllParticleEmitters(e) "
                       "local n = " "S.getParticleEmitterAliveParticleCountAt(e, 0) + S.getParticleEmitterAliveParticleCountAt(e, 1) "
                       "S.startAllParticleEmitters(e) return n, S.getParticleEmitterAliveParticlePositionAt(e, 0, 0)"), "0, nil, nil, nil");
        w->Frames(1);
        // A positive count here would mean that results of the step handed off before the stop had
        // been copied back.
        EXPECT_EQ(oScene.Emitter(0)->GetParticleAliveCount(), 0u) << "the frame after a stop reinitialises";
        // Lets the restarted emitters hand off new steps, so that the next round again stops
        // something in progress.
        w->Frames(2);
    }
    oScene.Frames(6);
    // After all the rounds the emitter must still produce particles, so a stop may not leave it
    // stuck.
    EXPECT_GT(oScene.Emitter(0)->GetParticleAliveCount(), 0u);
}

TEST_P(SfxWorldTest, TrailsStartPauseAndStop)
{
    GFXPolygonTrailInstance *t = oScene.Trail();
    // The first start is through the function for all trails and the later one through the index,
    // so both ways are covered.
    ASSERT_EQ(Call("S.startAllTrails(e)"), "");
    EXPECT_FALSE(t->IsPaused());
    oScene.Frames(8);
    ASSERT_EQ(Call("S.pauseTrailAt(e, 0)"), "");
    EXPECT_TRUE(t->IsPaused());
    ASSERT_EQ(Call("S.startTrailAt(e, 0)"), "");
    EXPECT_FALSE(t->IsPaused());
    oScene.Frames(8);
    // Taken just before the pause with no frame in between, so any difference afterwards would
    // come from the pause itself.
    const uint16_t n = t->GetSegmentAliveCount();
    ASSERT_EQ(Call("S.pauseAllTrails(e)"), "");
    EXPECT_TRUE(t->IsPaused());
    EXPECT_EQ(t->GetSegmentAliveCount(), n);
    // The trail is started first, so that the paused state seen afterwards comes from the stop and
    // not from the earlier pause.
    ASSERT_EQ(Call("S.startTrailAt(e, 0) S.stopTrailAt(e, 0)"), "");
    EXPECT_TRUE(t->IsPaused());
    // This is the difference between the two: pausing keeps the segments, while stopping pauses
    // and also removes them.
    EXPECT_EQ(t->GetSegmentAliveCount(), 0u);
    ASSERT_EQ(Call("S.startAllTrails(e) S.stopAllTrails(e)"), "");
    EXPECT_TRUE(t->IsPaused());
}

// The parameter reaches Build as bSynchronous. Two separate instantiations give each mode a
// readable name in the test output.
INSTANTIATE_TEST_SUITE_P(Synchronous, SfxWorldTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(UpdaterThread, SfxWorldTest, ::testing::Values(false));

// The record table, transcribed from the package's two tables
const struct { const char *pName, *pParameters, *pResults; bool bHidden; } aGoldenFunctions[] = {
    { "getParticleEmitterCount", "hObject", "nCount", false },
    { "startParticleEmitterAt", "hObject, nIndex", "", false },
    { "startAllParticleEmitters", "hObject", "", false },
    { "stopParticleEmitterAt", "hObject, nIndex", "", false },
    { "stopAllParticleEmitters", "hObject", "", false },
    { "pauseParticleEmitterAt", "hObject, nIndex", "", false },
    { "pauseAllParticleEmitters", "hObject", "", false },
    { "setParticleEmitterTranslationAt", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "setParticleEmitterRotationAt", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "setParticleEmitterUniformScaleAt", "hObject, nIndex, nScale", "", false },
    { "setParticleEmitterGenerationRateAt", "hObject, nIndex, nRate", "", false },
    { "setParticleEmitterLifeTimeFactorAt", "hObject, nIndex, nFactor", "", false },
    { "setParticleEmitterInitialSpeedFactorAt", "hObject, nIndex, nFactor", "", false },
    { "getParticleEmitterUniformScaleAt", "hObject, nIndex", "nScale", false },
    { "getParticleEmitterGenerationRateAt", "hObject, nIndex", "nRate", false },
    { "getParticleEmitterLifeTimeFactorAt", "hObject, nIndex", "nFactor", false },
    { "getParticleEmitterInitialSpeedFactorAt", "hObject, nIndex", "nFactor", false },
    { "getParticleEmitterAliveParticleCountAt", "hObject, nIndex", "nCount", false },
    { "getParticleEmitterAliveParticlePositionAt", "hObject, nIndex, nParticle", "x, y, z", false },
    { "getParticleEmitterAliveParticleSizeAt", "hObject, nIndex, nParticle", "nSize", false },
    { "setParticleEmitterKillBoxAt", "hObject, nIndex, xmin, ymin, zmin, xmax, ymax, zmax", "", false },
    { "getParticleEmitterKillBoxAt", "hObject, nIndex", "xmin, ymin, zmin, xmax, ymax, zmax", false },
    { "setParticleEmitterUseKillBoxAt", "hObject, nIndex, bUse", "", false },
    { "getParticleEmitterUseKillBoxAt", "hObject, nIndex", "bUse", false },
    { "setParticleEmitterUseCustomForce", "hObject, nIndex, bUse", "", false },
    { "getParticleEmitterUseCustomForce", "hObject, nIndex", "bUse", false },
    { "setParticleEmitterCustomForce", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "getParticleEmitterCustomForce", "hObject, nIndex", "x, y, z", false },
    { "addParticleAttractorField", "hObject, kShapeType", "bOK", false },
    { "removeParticleAttractorField", "hObject, nIndex", "", false },
    { "removeAllParticleAttractorFields", "hObject", "", false },
    { "getParticleAttractorFieldCount", "hObject", "nCount", false },
    { "getParticleAttractorFieldShapeType", "hObject, nIndex", "kShapeType", false },
    { "setParticleAttractorFieldStrength", "hObject, nIndex, nStrength", "", false },
    { "getParticleAttractorFieldStrength", "hObject, nIndex", "nStrength", false },
    { "setParticleAttractorFieldPointPosition", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "getParticleAttractorFieldPointPosition", "hObject, nIndex, kSpace", "x, y, z", false },
    { "addParticleVortexField", "hObject", "bOK", false },
    { "removeParticleVortexField", "hObject, nIndex", "", false },
    { "removeAllParticleVortexFields", "hObject", "", false },
    { "setParticleVortexFieldStrength", "hObject, nIndex, nStrength", "", false },
    { "getParticleVortexFieldStrength", "hObject, nIndex", "nStrength", false },
    { "setParticleVortexFieldOrbitalSpeed", "hObject, nIndex, nSpeed", "", false },
    { "getParticleVortexFieldOrbitalSpeed", "hObject, nIndex", "nSpeed", false },
    { "setParticleVortexFieldOrbitalSpeedDamping", "hObject, nIndex, nValue", "", false },
    { "getParticleVortexFieldOrbitalSpeedDamping", "hObject, nIndex", "nValue", false },
    { "setParticleVortexFieldRadialPull", "hObject, nIndex, nValue", "", false },
    { "getParticleVortexFieldRadialPull", "hObject, nIndex", "nValue", false },
    { "setParticleVortexFieldRadialPullDamping", "hObject, nIndex, nValue", "", false },
    { "getParticleVortexFieldRadialPullDamping", "hObject, nIndex", "nValue", false },
    { "setParticleVortexFieldAxialDrop", "hObject, nIndex, nValue", "", false },
    { "getParticleVortexFieldAxialDrop", "hObject, nIndex", "nValue", false },
    { "setParticleVortexFieldAxialDropDamping", "hObject, nIndex, nValue", "", false },
    { "getParticleVortexFieldAxialDropDamping", "hObject, nIndex", "nValue", false },
    { "setParticleVortexFieldPosition", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "getTrailCount", "hObject", "nCount", false },
    { "setTrailAnchor0At", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "setTrailAnchor1At", "hObject, nIndex, x, y, z, kSpace", "", false },
    { "startTrailAt", "hObject, nIndex", "", false },
    { "pauseTrailAt", "hObject, nIndex", "", false },
    { "stopTrailAt", "hObject, nIndex", "", false },
    { "startAllTrails", "hObject", "", false },
    { "pauseAllTrails", "hObject", "", false },
    { "stopAllTrails", "hObject", "", false },
    { "setParticleEmitterPositionAt", "hObject, nIndex, x, y, z", "", true },
    { "setParticleEmitterOrientationAt", "hObject, nIndex, x, y, z", "", true },
    { "playParticleEmitterAt", "hObject, nIndex", "", true },
};

// Compares the package's records with the table above by position, so inserting, removing or
// reordering a function requires the same change in the table.
TEST(AIScriptAPI_SfxRecordsTest, RecordsMatchTheTranscribedTable)
{
    const AIScriptAPI_Sfx &p = AIScriptAPI_Sfx::oInstance;
    EXPECT_STREQ(p.GetName(), "sfx");
    ASSERT_EQ(p.GetFunctionCount(), 67u);
    // Both sizes are asserted before the loop, because the loop runs to the package's count and
    // indexes the table with it; a shorter table would be read past its end.
    ASSERT_EQ(std::size(aGoldenFunctions), 67u);
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction &f = *p.GetFunctionAt(i);
        // Adds the expected name to every failure in this round, which otherwise would not say
        // which record differs.
        SCOPED_TRACE(aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pName, aGoldenFunctions[i].pName);
        EXPECT_STREQ(f.pParameterNames, aGoldenFunctions[i].pParameters);
        EXPECT_STREQ(f.pResultNames, aGoldenFunctions[i].pResults);
        EXPECT_EQ(bool(f.bHidden), aGoldenFunctions[i].bHidden);
        EXPECT_STREQ(f.pNote, "");
    }
    // Pins one position by number as well, so that a shift made equally in the package and in the
    // table would still be noticed.
    EXPECT_STREQ(p.GetFunctionAt(54)->pName, "setParticleVortexFieldPosition");
    // The hidden playParticleEmitterAt, the last record, must share its callback with
    // startParticleEmitterAt at index 1: it is a second name, not a second implementation.
    EXPECT_EQ(p.GetFunctionAt(66)->pFunction, p.GetFunctionAt(1)->pFunction);
    ASSERT_EQ(p.GetConstantCount(), 1u);
    EXPECT_STREQ(p.GetConstantAt(0)->pName, "kShapeTypePoint");
    EXPECT_EQ(p.GetConstantAt(0)->uValue.fNumber, 0.0f);
    EXPECT_FALSE(p.GetConstantAt(0)->bHidden);
}

} // namespace
