#pragma once
// One running particle emitter of a particle system resource. It owns two lists of particle
// records in one block: the front list, which the renderer reads and only the main thread writes,
// and the working list, which the simulation step writes. Each frame the main thread copies the
// front list into the working list and hands the step to the particle updater thread (or runs it
// itself for synchronous systems and systems that collide with colliders); a later frame copies
// the result back, so what is drawn is one step behind the simulation.
//
// Threading: only the main thread calls the public operations. At hand-off the main thread copies
// everything the step reads (the system's values, the instance's settings, the scene's ambient
// colour, the active fields, the parent transform) into a snapshot; the worker reads only that
// snapshot and the step's own members, and stores "finished" (release) as its last write.
// Everything that could free or reshape those members first waits for a running step.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderable.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXParticleField;
class GFXParticleSystem;
class GFXParticleSystemUpdater;
class GFXParticleScene;
class Transform;

class GFXParticleSystemInstance : public GFXRenderable
{
public:
    static constexpr uint16_t kStatePaused              = 0x2;
    static constexpr uint16_t kStateReinitPending       = 0x4;
    static constexpr uint16_t kOptionKillBox            = 0x2;
    static constexpr uint16_t kOptionCustomForce        = 0x4;

    // Lifetime
                        GFXParticleSystemInstance   ( );
                       ~GFXParticleSystemInstance   ( ) override;           // waits for a running step
                        GFXParticleSystemInstance   ( const GFXParticleSystemInstance & ) = delete;
    GFXParticleSystemInstance &operator=            ( const GFXParticleSystemInstance & ) = delete;

    // Shared setting: when off no particle turns
    static void         SetRotationsEnabled         ( bool b )                  { bRotationsEnabled.store(b, std::memory_order_relaxed); }
    static bool         AreRotationsEnabled         ( )                         { return bRotationsEnabled.load(std::memory_order_relaxed); }
    static bool         GetRotationsEnabled         ( )                         { return AreRotationsEnabled(); }

    // System resource
    GFXParticleSystem  *GetParticleSystem           ( )                         { return pParticleSystem; }
    const GFXParticleSystem *GetParticleSystem      ( ) const                   { return pParticleSystem; }
    void                SetParticleSystem           ( GFXParticleSystem *p );   // counted; waits for a running step

    // Front list, for the renderer
    const GFXParticle  *GetParticleList             ( ) const                   { return pFrontList; }
    uint16_t            GetParticleCount            ( ) const                   { return iCapacity; }
    uint16_t            GetParticleAliveCount       ( ) const                   { return iAliveCount; }
    const Box          &GetBoundingBox              ( ) const                   { return oBoundingBox; }

    // Emitter placement (in the emitting object's space) and factors
    const Vector3      &GetEmitterPosition          ( ) const                   { return vEmitterPosition; }
    void                SetEmitterPosition          ( const Vector3 &v )        { vEmitterPosition = v; }
    const Quaternion   &GetEmitterOrientation       ( ) const                   { return qEmitterOrientation; }
    void                SetEmitterOrientation       ( const Quaternion &q )     { qEmitterOrientation = q; }
    void                SetEmitterParentTransform   ( const Transform *p )      { pParentTransform = p; }
    const Transform    *GetEmitterParentTransform   ( ) const                   { return pParentTransform; }
    float               GetEmitterGenerationRate    ( ) const                   { return fGenerationRateFactor; }
    void                SetEmitterGenerationRate    ( float f );                // 0 .. 1
    float               GetEmitterScaleFactor       ( ) const                   { return fScaleFactor; }
    void                SetEmitterScaleFactor       ( float f )                 { fScaleFactor = f > 0.0f ? f : 0.0f; }
    float               GetEmitterLifeTimeFactor    ( ) const                   { return fLifeTimeFactor; }
    void                SetEmitterLifeTimeFactor    ( float f )                 { fLifeTimeFactor = f > 0.0001f ? f : 0.0001f; }
    float               GetEmitterInitialSpeedFactor( ) const                   { return fInitialSpeedFactor * 0.125f; }
    void                SetEmitterInitialSpeedFactor( float f )                 { fInitialSpeedFactor = f > 0.0f ? 8.0f * f : 0.0f; }
    float               GetEmitterInitialSpeedFactorStored( ) const             { return fInitialSpeedFactor; }
    bool                GetEmitterUseKillBox        ( ) const                   { return (iOptions & kOptionKillBox) != 0; }
    void                SetEmitterUseKillBox        ( bool b )                  { SetOption(kOptionKillBox, b); }
    const Box          &GetEmitterKillBox           ( ) const                   { return oKillBox; }
    void                SetEmitterKillBox           ( const Box &o )            { oKillBox = o; }
    bool                GetEmitterUseCustomForce    ( ) const                   { return (iOptions & kOptionCustomForce) != 0; }
    void                SetEmitterUseCustomForce    ( bool b )                  { SetOption(kOptionCustomForce, b); }
    const Vector3      &GetEmitterCustomForce       ( ) const                   { return vCustomForce; }
    void                SetEmitterCustomForce       ( const Vector3 &v )        { vCustomForce = v; }

    // Running
    bool                RunOneFrame                 ( float fSeconds, const GFXParticleScene *pScene );   // true while particles are alive
    void                Reinit                      ( );                        // waits for a running step
    void                Play                        ( )                         { iState &= uint16_t(~kStatePaused); }
    void                Pause                       ( )                         { iState |= kStatePaused; }
    void                Stop                        ( );                        // waits for a running step; empty now, reinitialised on the next frame
    bool                IsPaused                    ( ) const                   { return (iState & kStatePaused) != 0; }
    bool                IsUpdateRequested           ( ) const                   { return bStepRequested.load(std::memory_order_acquire); }
    bool                IsUpdateFinished            ( ) const                   { return bStepFinished.load(std::memory_order_acquire); }

    // The step, from the updater thread or the main thread, on the working list
    void                UpdateParticles             ( float fSeconds, const GFXParticleScene *pScene );

    // Force fields (counted; changes made while a step runs wait for the next frame)
    void                AddField                    ( GFXParticleField *p );
    void                RemoveField                 ( GFXParticleField *p );
    void                RemoveAllFields             ( );
    void                FlushPendingFields          ( );
    uint32_t            GetFieldCount               ( ) const                   { return aFields.GetCount(); }
    GFXParticleField   *GetFieldAt                  ( uint32_t i ) const        { return aFields[i]; }

    // The record inside the owner's file; Load is true only when the system was found
    bool                Load                        ( File &oFile );
    bool                Save                        ( File &oFile ) const;
    bool                SearchReferencedResources   ( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const;

private:
    friend class GFXParticleSystemUpdater;
    friend struct GFXParticleSystemInstanceTestAccess;             // tests and benchmarks

    // What one step reads, copied on the main thread at hand-off
    struct StepField
    {
        uint8_t         iKind;                                      // 0 attractor (point only), 1 vortex
        float           fStrength;
        Vector3         vPoint;                                     // attractor point or vortex centre
        Vector3         vAxis;                                      // vortex axis, used as stored
        float           fRadialPull, fRadialPullDamping, fAxialDrop, fAxialDropDamping, fOrbitalSpeed, fOrbitalSpeedDamping;
    };
    struct StepAffine                                               // a snapshot of a transform's effect: o + M v
    {
        Vector3         vOrigin, vX, vY, vZ;
        Vector3         Apply       ( const Vector3 &v ) const      { return vOrigin + vX * v.x + vY * v.y + vZ * v.z; }
        Vector3         ApplyLinear ( const Vector3 &v ) const      { return vX * v.x + vY * v.y + vZ * v.z; }
    };
    struct StepInput
    {
        uint32_t        iFlags;
        uint8_t         iEmitterType;
        float           fParam0, fParam1;
        uint16_t        iMaxCount;
        float           fInitiallyAlive, fGenerationRate, fInitialSpeed, fInitialSpeedRandom, fLifeTime, fLifeTimeRandom;
        float           fGravity, fGravityRandom, fFriction, fRotationSpeed, fRotationSpeedRandom, fCustomForceRandom;
        float           fScaleRandom, fTime1, fTime2, fSpeedFactor, fScale, fGenerationDuration;
        GFXColor        aColors[4];                                 // ambient applied when asked
        float           aSizes[4];
        bool            bPaused, bRotationsEnabled, bHasParent, bUseKillBox, bUseCustomForce;
        float           fStartTime, fElapsedTime;
        float           fGenerationRateFactor, fScaleFactor, fLifeTimeFactor, fInitialSpeedFactor;
        Vector3         vEmitterPosition;
        Quaternion      qEmitterOrientation;
        Box             oKillBox;
        Vector3         vCustomForce;
        StepAffine      oParentFull;                                // translation, rotation, scale, shear
        StepAffine      oParentRotationShear;                       // rotation and shear only
        const Transform *pParentTransform;                          // read on the main thread only (colliders)
    };

    void                PrepareStep                 ( const GFXParticleScene *pScene );
    bool                CreateParticleList          ( );
    void                DestroyParticleList         ( );
    void                WaitForStep                 ( ) const;
    void                CopyFrontToWorking          ( );                        // one block copy
    void                FinishStepOnMainThread      ( float fSeconds );
    void                CreateSomeParticles         ( float fSeconds );
    void                CreateOneParticle           ( );
    void                UpdateBoundingBox           ( float fFactor );
    void                MarkUpdateFinished          ( )                         { bStepFinished.store(true, std::memory_order_release); }
    void                SetOption                   ( uint16_t iBit, bool b )   { iOptions = b ? uint16_t(iOptions | iBit) : uint16_t(iOptions & ~iBit); }

    static inline std::atomic<bool> bRotationsEnabled { true };

    uint16_t            iState                      = 0;                    // main thread only
    uint16_t            iOptions                    = 0;
    GFXParticleSystem  *pParticleSystem             = nullptr;
    GFXParticle        *pFrontList                  = nullptr;              // start of the block
    uint16_t            iCapacity                   = 0;
    uint16_t            iAliveCount                 = 0;
    float               fEmissionAccumulator        = 0.0f;                 // step's
    float               fStartTime                  = 0.0f;
    float               fElapsedTime                = 0.0f;
    Vector3             vEmitterPosition            = Vector3(0.0f, 0.0f, 0.0f);
    Quaternion          qEmitterOrientation         = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    float               fGenerationRateFactor       = 1.0f;
    float               fScaleFactor                = 1.0f;
    float               fLifeTimeFactor             = 1.0f;
    float               fInitialSpeedFactor         = 8.0f;
    const Transform    *pParentTransform            = nullptr;              // not owned
    Box                 oBoundingBox                = Box(Vector3(0.0f), Vector3(0.0f));
    Box                 oKillBox                    = Box(Vector3(-9999.0f), Vector3(9999.0f));
    Vector3             vCustomForce                = Vector3(0.0f, 0.0f, 0.0f);
    GFXParticle        *pWorkingList                = nullptr;              // second half of the block
    uint16_t            iWorkingCount               = 0;                    // step's
    bool                bInitiallyAliveCreated      = false;                // step's
    float               fFrameTimeAccumulator       = 0.0f;
    std::atomic<bool>   bStepRequested              { false };
    std::atomic<bool>   bStepFinished               { false };
    Array<GFXParticleField *, kMemDefault> aFields;
    Array<GFXParticleField *, kMemDefault> aPendingFieldAdditions;
    Array<GFXParticleField *, kMemDefault> aPendingFieldRemovals;
    StepInput           oStep                       = { };
    Array<StepField, kMemDefault> aStepFields;
};

}} // namespace Corvane::EngineCore
