// The particle step: emission, ageing, forces, fields and collisions on the working list. It runs
// on the updater thread or, for synchronous and collider systems, on the main thread, and reads
// only the snapshot taken at hand-off, the working list and the step's own members.
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleScene.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kPi = 3.14159265358979f;

// Float to integer by truncation toward zero, defined for every input: out of range and NaN
// saturate (NaN to 0), so that hostile parameters never reach an undefined conversion.
template<class T> T Trunc( float f, float fLow, float fHigh )
{
    // NaN fails every comparison, so it lands here with values at or below fLow, and f == f then
    // tells the two apart. With bounds -127 and 127, NaN gives 0 while -300 gives -127.
    if (!(f > fLow)) return f == f ? T(fLow) : T(0);
    // Written negated like the line above, so the cast below sees only values strictly between the
    // bounds. Both bounds must themselves fit T, because they are cast unchecked.
    if (!(f < fHigh)) return T(fHigh);
    return T(f);
}

float RandRange( float a, float b )     { return Math::Rand(a, b); }
float RandScale( float x )              { return x * Math::Rand(); }

} // namespace

// Spends time banked by earlier steps on new records at the end of the working list. Every call to
// CreateOneParticle is preceded by a capacity test, since that method appends without one.
void GFXParticleSystemInstance::CreateSomeParticles( float dt )
{
    const StepInput &o = oStep;
    if (!bInitiallyAliveCreated)
    {
        // The initial burst is a fraction of the capacity: 0.25 of 200 records gives 50. The loop
        // still stops at a full list.
        const uint16_t n = Trunc<uint16_t>(o.fInitiallyAlive * float(iCapacity), 0.0f, 65535.0f);
        for (uint32_t i = 0; i < n && iWorkingCount < iCapacity; ++i) CreateOneParticle();
        // Set even when the burst was empty, so later steps don't try it again while the flag
        // stays set.
        bInitiallyAliveCreated = true;
    }
    if (iWorkingCount < iCapacity)
    {
        const float fRate = o.fGenerationRate * o.fGenerationRateFactor;
        // Keeps a zero or negligible rate out of the division below.
        if (fRate > 1e-6f)
        {
            // The rate is a share of the maximum count per second. A rate of 0.5 with a maximum of
            // 100 gives 50 particles a second, a period of 0.02. With 0.05 seconds banked, the
            // loop creates two and leaves about 0.01 for a later step.
            const float fPeriod = 1.0f / (fRate * float(o.iMaxCount));
            while (fEmissionAccumulator > fPeriod && iWorkingCount < iCapacity)
            {
                CreateOneParticle();
                fEmissionAccumulator -= fPeriod;
            }
        }
    }
    // Added after the loop, so this step's time is first available to the next call.
    fEmissionAccumulator += dt;
}

// Builds one record in the emitter's own axes, then applies the emitter orientation and finally,
// if wanted, the parent transform. The caller must have checked that iWorkingCount is below
// iCapacity.
void GFXParticleSystemInstance::CreateOneParticle( )
{
    const StepInput &o = oStep;
    GFXParticle &p = pWorkingList[iWorkingCount++];
    // The slot may still hold a dead particle's data. Angle and rotation speed are written only
    // for turning systems, so they rely on this clear to start at 0.
    std::memset(static_cast<void *>(&p), 0, sizeof(p));
    const Vector3 E = o.vEmitterPosition;
    const float p0 = o.fParam0, p1 = o.fParam1;
    Vector3 vPosition = E, vDirection(0.0f, 0.0f, 0.0f);

    // Types past the line behave as points.
    switch (o.iEmitterType)
    {
    case GFXParticleSystem::kEmitterCone:
    {
        // The angle from the emitter's -Z axis is scaled by p0, and fPhi turns the direction
        // around that axis. A theta of 0 points straight along -Z.
        const float fTheta = RandScale(p0), fPhi = RandRange(-kPi, kPi);
        const float fSinTheta = Math::FastSin(fTheta);
        vDirection = Vector3(fSinTheta * Math::FastSin(fPhi), fSinTheta * Math::FastCos(fPhi), -Math::FastCos(fTheta));
        break;
    }
    case GFXParticleSystem::kEmitterDisc:
    case GFXParticleSystem::kEmitterRing:
    {
        // A disc draws its radius from p1, while a ring puts each particle exactly at p1. Position
        // and direction share fPhi, so particles lean outward by p0 from -Z: 0 goes straight
        // ahead, a quarter turn goes directly away from the centre.
        const float r = o.iEmitterType == GFXParticleSystem::kEmitterDisc ? RandScale(p1) : p1;
        const float fPhi = RandRange(-kPi, kPi);
        const float c = Math::FastCos(fPhi), s = Math::FastSin(fPhi);
        vPosition = E + Vector3(r * c, r * s, 0.0f);
        const float fSin0 = Math::FastSin(p0);
        vDirection = Vector3(fSin0 * c, fSin0 * s, -Math::FastCos(p0));
        break;
    }
    case GFXParticleSystem::kEmitterSphere:
    {
        const float a = RandRange(-kPi, kPi), b = RandRange(-kPi, kPi);
        const float fCosB = Math::FastCos(b);
        vPosition = E + Vector3(p1 * Math::FastCos(a) * fCosB, p1 * Math::FastSin(a) * fCosB, p1 * Math::FastSin(b));
        vDirection = vPosition * p0;
        break;
    }
    case GFXParticleSystem::kEmitterLine:
        vPosition = E + Vector3(RandRange(-p1, p1), 0.0f, 0.0f);
        vDirection = Vector3(0.0f, Math::FastSin(p0), -Math::FastCos(p0));
        break;
    default:
    {
        // Only the direction of this random vector matters, because SetLength below replaces its
        // length.
        const float x = RandRange(-1.0f, 1.0f), y = RandRange(-1.0f, 1.0f), z = RandRange(-1.0f, 1.0f);
        vDirection = Vector3(x, y, z);
        break;
    }
    }

    p.fAge = 0.0f;
    // Lifetime is a byte in age units, which pass at 8 per second with a lifetime factor of 1. A
    // setting of 0.5 without randomness truncates 127.5 to 127, about 16 seconds; the longest,
    // 255, lasts about 32.
    p.iLifeTime = Trunc<uint8_t>(o.fLifeTime * 255.0f * (1.0f - RandRange(0.0f, o.fLifeTimeRandom)), 0.0f, 255.0f);
    p.iGravity = Trunc<int8_t>(o.fGravity * 127.0f * (1.0f - RandRange(0.0f, o.fGravityRandom)), -127.0f, 127.0f);
    // The instance's factor is held at eight times the value given to its setter, so a setter
    // value of 1 and a system speed of 0.5 give 4 units per second when fSpeedFactor is 1.
    const float fSpeed = o.fInitialSpeed * (o.fSpeedFactor * o.fInitialSpeedFactor) * (1.0f - RandRange(0.0f, o.fInitialSpeedRandom));
    vDirection.SetLength(fSpeed);
    p.iScale = Trunc<uint8_t>((1.0f - RandRange(0.0f, o.fScaleRandom)) * 255.0f, 0.0f, 255.0f);
    // Provisional: the particle loop handles new records in the same step and recomputes the size
    // with the system and instance scales.
    p.fSize = o.aSizes[0] * float(p.iScale) / 255.0f;
    p.oColor = o.aColors[0];
    if (o.fRotationSpeed > 1e-6f)
    {
        // Angles stay within 0 to 65534 because the turning code wraps them modulo 65535.
        p.iAngle = Trunc<uint16_t>(RandRange(0.0f, 65535.0f), 0.0f, 65534.0f);
        const float fSign = RandRange(-1.0f, 1.0f);
        const float fSigned = fSign > 0.0f ? 1.0f : (fSign < 0.0f ? -1.0f : 0.0f);
        p.iRotationSpeed = Trunc<int8_t>((1.0f - RandRange(0.0f, o.fRotationSpeedRandom)) * 127.0f * fSigned, -127.0f, 127.0f);
    }
    // Fixed at birth: a particle created while the custom force is off keeps factor 0 and does not
    // react if the force is switched on later.
    p.iCustomForceFactor = o.bUseCustomForce ? Trunc<uint8_t>((1.0f - RandRange(0.0f, o.fCustomForceRandom)) * 255.0f, 0.0f, 255.0f) : 0;

    // The rotation pivots on the emitter position, so E is taken out first and added back. It must
    // precede the parent transform, since E is given in the parent's space.
    if (!o.qEmitterOrientation.IsNeutral())
    {
        vPosition = E + o.qEmitterOrientation.TransformVector(vPosition - E);
        vDirection = o.qEmitterOrientation.TransformVector(vDirection);
    }
    // Without the object transform flag, particles are placed in the world once, at birth, and
    // later parent movement leaves them behind. With it they stay in object space. Velocity takes
    // only rotation and shear, so the parent's scale doesn't alter the speed.
    if (o.bHasParent && !(o.iFlags & GFXParticleSystem::kFlagObjectTransform))
    {
        vPosition = o.oParentFull.Apply(vPosition);
        if (vDirection.x != 0.0f || vDirection.y != 0.0f || vDirection.z != 0.0f) vDirection = o.oParentRotationShear.ApplyLinear(vDirection);
    }
    p.vPosition = vPosition;
    p.vVelocity = vDirection;
}

// Emission runs before the particle loop, so new particles also age and move in this step. A null
// pScene simply turns terrain and collider tests off.
void GFXParticleSystemInstance::UpdateParticles( float dt, const GFXParticleScene *pScene )
{
    const StepInput &o = oStep;

    // 1. Emission
    const bool bDuration = (o.iFlags & GFXParticleSystem::kFlagGenerationUseDuration) != 0;
    // Pausing stops emission only; living particles continue to age and move. With a start of 1
    // and a duration of 2, emission runs while elapsed time is strictly between 1 and 3.
    if (!o.bPaused && o.fStartTime < o.fElapsedTime && (!bDuration || o.fElapsedTime < o.fStartTime + o.fGenerationDuration))
        CreateSomeParticles(dt);

    // 2. Values for the whole step
    float fFriction = o.fFriction * dt * 16.0f;
    // The clamp keeps a long step from removing more than the whole velocity, which would reverse
    // the particle's motion.
    fFriction = fFriction > 1.0f ? 1.0f : (fFriction < -1.0f ? -1.0f : fFriction);
    const bool bTerrain = (o.iFlags & GFXParticleSystem::kFlagCollideTerrain) && pScene && pScene->HasParticleTerrain();
    const bool bColliders = (o.iFlags & GFXParticleSystem::kFlagCollideColliders) && pScene != nullptr;
    const bool bDestroy = (o.iFlags & GFXParticleSystem::kFlagDestroyOnCollision) != 0;
    const bool bObjectSpace = (o.iFlags & GFXParticleSystem::kFlagObjectTransform) && o.bHasParent;
    const bool bFields = !aStepFields.IsEmpty();
    const uint16_t iTurnSpeed = o.bRotationsEnabled ? Trunc<uint16_t>(o.fRotationSpeed * 65535.0f, 0.0f, 65535.0f) : 0;
    const float fTurnStep = float(iTurnSpeed) * (1.0f / 127.0f) * dt;
    const float fScale = o.fScale * o.fScaleFactor;
    // A lifetime factor of 2 halves ageing and so doubles the life of particles already alive. The
    // setter's lower limit of 0.0001 keeps the divisor above zero.
    const float fAgeStep = dt * 8.0f / o.fLifeTimeFactor;
    const float t1 = o.fTime1, t2 = o.fTime2;
    const GFXColor *c = o.aColors;
    const float *s = o.aSizes;

    // 3. Ray casts under the dynamics lock
    const GFXParticleScene *pColliders = bColliders && pScene->LockParticleColliders() ? pScene : nullptr;

    // 4. Every particle; a dead one takes the last record and its index is processed again
    uint32_t i = 0;
    while (i < iWorkingCount)
    {
        GFXParticle &p = pWorkingList[i];
        bool bDead = false;
        p.fAge += fAgeStep;
        if (p.fAge > float(p.iLifeTime)) bDead = true;
        if (!bDead && o.bUseKillBox && !o.oKillBox.Contains(p.vPosition)) bDead = true;
        if (!bDead && pColliders)
        {
            // The ray covers exactly the path the particle is about to travel, so the test has to
            // come before the position is advanced.
            Vector3 d = p.vVelocity * dt;
            Vector3 vOrigin = p.vPosition;
            // The live transform may be read here because steps that test colliders run on the
            // main thread.
            if (bObjectSpace && o.pParentTransform)
            {
                o.pParentTransform->LocalToGlobal(vOrigin, true, true, true, true);
                o.pParentTransform->LocalToGlobal(d, false, true, false, false);
            }
            const float fLength = d.Length();
            if (fLength > 1e-6f)
            {
                Vector3 vHitPoint, vHitNormal;
                if (pColliders->LaunchParticleRay(Ray3(vOrigin, d * (1.0f / fLength), fLength), vHitPoint, vHitNormal))
                {
                    // A surviving particle slides instead of bouncing: averaging the velocity with
                    // its mirror image cancels the part along the normal. For example, (3, -2, 0)
                    // against normal (0, 1, 0) becomes (3, 0, 0).
                    if (bDestroy) bDead = true;
                    else p.vVelocity = (p.vVelocity.Reflect(vHitNormal) + p.vVelocity) * 0.5f;
                }
            }
        }
        if (!bDead)
        {
            // The particle itself
            p.vPosition += p.vVelocity * dt;
            // Full gravity, 127, adds just under 4 units per second of downward speed each second;
            // negative values make particles rise.
            if (p.iGravity != 0) p.vVelocity.y -= dt * float(p.iGravity) * (1.0f / 32.0f);
            if (std::fabs(fFriction) > 1e-6f)
            {
                // Friction grows with age, from nothing at birth to its full value at the end of
                // life. Age cannot exceed lifetime here, so k stays within the clamped range.
                const float k = Math::InvIfNotNull(float(p.iLifeTime)) * p.fAge * fFriction;
                p.vVelocity -= p.vVelocity * k;
            }
            // The two times are fractions of the lifetime and split it into three blends. With a
            // lifetime of 200 and times 0.25 and 0.75, B is 50 and E is 150; age 100 is then
            // halfway between the second and third colours and sizes.
            const float L = float(p.iLifeTime), B = L * t1, E = L * t2;
            float u, fBase;
            GFXColor oColor;
            if (p.fAge < B)
            {
                u = p.fAge * (1.0f / B);
                oColor = c[0]; oColor.FadeToColor(c[1], u);
                fBase = s[0] + (s[1] - s[0]) * u;
            }
            else if (p.fAge < E)
            {
                u = (p.fAge - B) / (E - B + 1e-6f);
                oColor = c[1]; oColor.FadeToColor(c[2], u);
                fBase = s[1] + (s[2] - s[1]) * u;
            }
            else
            {
                // The small term matters when the second time is 1: a particle exactly at its last
                // age would otherwise divide zero by zero.
                u = (p.fAge - E) / (L - E + 1e-6f);
                oColor = c[2]; oColor.FadeToColor(c[3], u);
                fBase = s[2] + (s[3] - s[2]) * u;
            }
            p.oColor = oColor;
            p.fSize = float(p.iScale) * fScale * (1.0f / 255.0f) * fBase;
            if (iTurnSpeed != 0)
            {
                uint32_t v = Trunc<uint32_t>(float(p.iRotationSpeed < 0 ? -p.iRotationSpeed : p.iRotationSpeed) * fTurnStep, 0.0f, 65535.0f);
                // Guarantees visible progress when a slow turn or short step truncates to 0.
                if (v < 1) v = 1;
                // Adding 65535 before subtracting keeps the unsigned sum from wrapping below zero:
                // angle 10 less 20 becomes 65525.
                p.iAngle = p.iRotationSpeed > 0 ? uint16_t((uint32_t(p.iAngle) + v) % 65535u)
                                                : uint16_t((uint32_t(p.iAngle) + 65535u - v) % 65535u);
            }
            if (o.bUseCustomForce) p.vVelocity += o.vCustomForce * (float(p.iCustomForceFactor) * (1.0f / 255.0f) * dt);

            // Fields
            if (bFields)
            {
                for (const StepField &f : aStepFields)
                {
                    const Vector3 &x = p.vPosition;
                    if (f.iKind == GFXParticleField::kKindAttractor)
                    {
                        const Vector3 d = f.vPoint - x;
                        // d is not normalised, so the pull is distance / (1 + distance squared)
                        // times the strength: 0 at the point, strongest at distance 1 with 0.5,
                        // and 0.3 at distance 3.
                        const float k = 1.0f / (1.0f + d.DotProduct(d));
                        p.vVelocity += d * (k * dt * f.fStrength);
                    }
                    else
                    {
                        const Vector3 &a = f.vAxis;
                        const Vector3 d = x - f.vPoint;
                        const float g = a.DotProduct(d);
                        // For a unit axis, r points from the particle straight to the axis. With
                        // axis (0, 1, 0), centre at the origin and the particle at (2, 3, 0), g is
                        // 3 and r is (-2, 0, 0).
                        const Vector3 r = a * g - d;
                        const Vector3 n = r.Normalized();
                        const float q = d.DotProduct(d);
                        const float fAxial = f.fAxialDrop / (q * f.fAxialDropDamping + 1.0f);
                        const float fRadial = f.fRadialPull / (q * f.fRadialPullDamping + 1.0f);
                        const float fOrbital = f.fOrbitalSpeed / (f.fOrbitalSpeedDamping * q + 1.0f);
                        // The overall falloff uses distance from the axis, whereas the three
                        // damped terms above use distance from the centre.
                        const float fFalloff = f.fStrength / (r.DotProduct(r) + 1.0f);
                        // The cross product gives the direction around the axis. Orbital speed
                        // scales the radial pull as well, so at 0 only the axial term remains.
                        const Vector3 vAcceleration = (a * fAxial + (a.CrossProduct(n) + r * fRadial) * fOrbital) * fFalloff;
                        p.vVelocity += vAcceleration * dt;
                    }
                }
            }

            // Terrain
            if (bTerrain)
            {
                const Vector3 vProbe = bObjectSpace ? o.oParentFull.Apply(p.vPosition) : p.vPosition;
                float fHeight = 0.0f;
                Vector3 vNormal;
                if (pScene->GetParticleTerrainHeight(vProbe.x, vProbe.z, fHeight, vNormal) && fHeight > p.vPosition.y)
                {
                    if (bDestroy) bDead = true;
                    else
                    {
                        p.vPosition.y = fHeight;
                        p.vVelocity = (p.vVelocity.Reflect(vNormal) + p.vVelocity) * 0.5f;
                    }
                }
            }
        }
        if (bDead)
        {
            // With five particles and index 2 dying, the count drops to 4 and record 4 moves into
            // slot 2. That record hasn't been updated yet, so i must not advance. Particle order
            // is not preserved.
            --iWorkingCount;
            // When the dead particle is the last one there is nothing to move, and memcpy must not
            // be given overlapping ranges.
            if (i != iWorkingCount) std::memcpy(static_cast<void *>(&p), &pWorkingList[iWorkingCount], sizeof(GFXParticle));
            continue;
        }
        ++i;
    }

    // 5. Done: "finished" is the step's last write
    if (pColliders) pColliders->UnlockParticleColliders();
    // Pairs with the acquire load in IsUpdateFinished, so a thread that sees true also sees the
    // finished working list. From then on the main thread may reuse or free the lists, so no
    // member may be touched after this store.
    bStepFinished.store(true, std::memory_order_release);
}

}} // namespace Corvane::EngineCore
