/*
 * Keeps an emitter's settings as plain members behind inline getters and setters, with one 32-bit
 * mask for the on/off options. Setters clamp or convert where a value has a limited range, and
 * getters turn stored bytes back into floats, so a value read back can differ slightly from the
 * one set. Nothing here advances time: GFXParticleSystemInstance holds a counted reference to the
 * object, and its PrepareStep copies the values a step needs into a snapshot. A change therefore
 * reaches the particles with the next step prepared, not in the middle of a running one.
 */
#pragma once
// Particle system resource: the description of an emitter and of the particles it makes (shape,
// rates, lifetimes, forces, colours and sizes over the lifetime, the texture and how it blends).
// It holds no particles: GFXParticleSystemInstance does, and reads these values each step. Most
// values are stored in one byte: unsigned b for b / 255, signed s for s / 127. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// The header only stores and passes a pointer to the texture, so this declaration is enough; code
// that calls into the texture needs its full header.
class GFXTexture;

// One object can serve several instances at once, so it holds nothing about a single emitter in
// the world: placement, elapsed time, pause state and the per-instance factors live in
// GFXParticleSystemInstance. A setter called here thus affects each instance that uses the object.
class GFXParticleSystem : public Resource
{
public:
    // The numbers are written out and the underlying type is one byte, so a value fits
    // iEmitterType and keeps its meaning if the list is reordered. p0 and p1 are aEmitterParams[0]
    // and aEmitterParams[1]; PrepareStep hands these two to the step together with the type.
    enum EmitterType : uint8_t
    {
        kEmitterPoint   = 0,                                        // random direction
        kEmitterCone    = 1,                                        // around -Z, p0 half-angle
        kEmitterDisc    = 2,                                        // XY plane, p0 direction angle, p1 radius
        kEmitterRing    = 3,                                        // XY plane, p0 direction angle, p1 radius
        kEmitterSphere  = 4,                                        // p0 speed factor, p1 radius
        kEmitterLine    = 5,                                        // along X, p0 direction angle, p1 half-length
    };

    static constexpr uint8_t  kFileVersion                  = 13;
    // Each constant is one distinct bit, which SetFlag relies on to clear an option without
    // touching another. PrepareStep copies the whole mask into the step's iFlags, so a new option
    // reaches the step without a new snapshot field. Bit 0x80 has no name here.
    static constexpr uint32_t kFlagAdditiveBlending         = 0x1;
    static constexpr uint32_t kFlagObjectTransform          = 0x2;
    static constexpr uint32_t kFlagAutoStart                = 0x4;
    static constexpr uint32_t kFlagCollideTerrain           = 0x8;
    static constexpr uint32_t kFlagFacingUp                 = 0x10;
    static constexpr uint32_t kFlagCollideColliders         = 0x20;
    static constexpr uint32_t kFlagDestroyOnCollision       = 0x40;
    static constexpr uint32_t kFlagSynchronousUpdate        = 0x100;
    static constexpr uint32_t kFlagVelocityOriented         = 0x200;
    static constexpr uint32_t kFlagModulateBySceneAmbient   = 0x400;
    static constexpr uint32_t kFlagForceFullResolution      = 0x800;
    static constexpr uint32_t kFlagVelocityScaled           = 0x1000;
    static constexpr uint32_t kFlagSheetUseLifeTime         = 0x2000;
    static constexpr uint32_t kFlagGenerationUseDuration    = 0x4000;
    static constexpr uint32_t kFlagModulateBlending         = 0x8000;

    // Lifetime
    static bool         Create                      ( GFXParticleSystem **ppOut );  // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bNested ) const override;
    uint32_t            ComputeDeviceMemoryUsed     ( ) const override          { return 0; }
    uint32_t            ComputeSystemMemoryUsed     ( ) const override          { return 28; }
    bool                Load                        ( ) override;               // members unchanged when the file is bad
    bool                Reload                      ( ) override;               // texture released first
    bool                Save                        ( ) override;               // always the current version

    // Flags
    uint32_t            GetFlags                    ( ) const                   { return iSystemFlags; }
    bool                UseParticleAdditiveBlending ( ) const                   { return Has(kFlagAdditiveBlending); }
    bool                UseParticleModulateBlending ( ) const                   { return Has(kFlagModulateBlending); }
    // The instance treats particle positions as object space only when this flag is set and it
    // also has a parent transform. With the flag but no parent, PrepareStep picks the fields'
    // global vectors and UpdateBoundingBox converts nothing.
    bool                UseSystemObjectTransform    ( ) const                   { return Has(kFlagObjectTransform); }
    // Looked at when the system is attached: without the flag, SetParticleSystem leaves the
    // instance paused and waiting for a restart. Changing the flag later does not by itself start
    // or stop an instance that already holds the system.
    bool                UseSystemAutoStart          ( ) const                   { return Has(kFlagAutoStart); }
    bool                UseCollisionsWithTerrain    ( ) const                   { return Has(kFlagCollideTerrain); }
    bool                UseFacingUpParticles        ( ) const                   { return Has(kFlagFacingUp); }
    // Besides its effect on particles, this flag keeps the step on the thread that calls
    // RunOneFrame; such a system is not pushed to the updater.
    bool                UseCollisionsWithColliders  ( ) const                   { return Has(kFlagCollideColliders); }
    bool                DestroyParticleOnCollision  ( ) const                   { return Has(kFlagDestroyOnCollision); }
    // With this flag RunOneFrame steps and collects the result in the same call. Otherwise, when
    // an updater exists, the result is picked up in a later frame.
    bool                UseSystemSynchronousUpdate  ( ) const                   { return Has(kFlagSynchronousUpdate); }
    bool                UseVelocityOrientedParticles( ) const                   { return Has(kFlagVelocityOriented); }
    // PrepareStep multiplies the snapshot's four colours by the scene's ambient colour when this
    // is set and a scene is given. The colours stored here stay as they are, so the tint does not
    // build up from step to step.
    bool                ModulateColorBySceneAmbient ( ) const                   { return Has(kFlagModulateBySceneAmbient); }
    bool                ForceFullResolutionRendering( ) const                   { return Has(kFlagForceFullResolution); }
    bool                UseVelocityScaledParticles  ( ) const                   { return Has(kFlagVelocityScaled); }
    bool                GetParticleTextureSheetUseLifeTime( ) const             { return Has(kFlagSheetUseLifeTime); }
    bool                GetParticleGenerationUseDuration( ) const               { return Has(kFlagGenerationUseDuration); }
    // Additive and modulating blending exclude each other, so both have setters declared apart
    // from the inline ones below, which change a single bit and leave the rest alone.
    void                SetParticleUseAdditiveBlending( bool b );               // setting clears modulating blending
    void                SetParticleUseModulateBlending( bool b );               // setting clears additive blending
    void                SetSystemUseObjectTransform ( bool b )                  { SetFlag(kFlagObjectTransform, b); }
    void                SetSystemUseAutoStart       ( bool b )                  { SetFlag(kFlagAutoStart, b); }
    void                SetSystemUseCollisionsWithTerrain( bool b )             { SetFlag(kFlagCollideTerrain, b); }
    void                SetSystemUseFacingUpParticles( bool b )                 { SetFlag(kFlagFacingUp, b); }
    void                SetSystemUseCollisionsWithColliders( bool b )           { SetFlag(kFlagCollideColliders, b); }
    void                SetSystemDestroyParticleOnCollision( bool b )           { SetFlag(kFlagDestroyOnCollision, b); }
    void                SetSystemUseSynchronousUpdate( bool b )                 { SetFlag(kFlagSynchronousUpdate, b); }
    void                SetSystemUseVelocityOrientedParticles( bool b )         { SetFlag(kFlagVelocityOriented, b); }
    void                SetSystemModulateColorBySceneAmbient( bool b )          { SetFlag(kFlagModulateBySceneAmbient, b); }
    void                SetSystemForceFullResolutionRendering( bool b )         { SetFlag(kFlagForceFullResolution, b); }
    void                SetSystemUseVelocityScaledParticles( bool b )           { SetFlag(kFlagVelocityScaled, b); }
    void                SetParticleTextureSheetUseLifeTime( bool b )            { SetFlag(kFlagSheetUseLifeTime, b); }
    void                SetParticleGenerationUseDuration( bool b )              { SetFlag(kFlagGenerationUseDuration, b); }

    // Emitter
    uint8_t             GetEmitterType              ( ) const                   { return iEmitterType; }
    // Takes a plain byte and stores it unchecked, so the caller has to stay within EmitterType.
    void                SetEmitterType              ( uint8_t i )               { iEmitterType = i; }
    // An index of 3 or more reads as 0 and is ignored by the setter, so a loop that runs too far
    // cannot touch the neighbouring members.
    float               GetEmitterParam             ( uint32_t i ) const        { return i < 3 ? aEmitterParams[i] : 0.0f; }
    void                SetEmitterParam             ( uint32_t i, float f )     { if (i < 3) aEmitterParams[i] = f; }
    uint8_t             GetPriority                 ( ) const                   { return iPriority; }
    void                SetPriority                 ( uint8_t i )               { iPriority = i; }

    // Byte fractions: getters give the float, setters clamp and truncate
    float               GetParticleInitialyAlive    ( ) const                   { return Unsigned(iInitiallyAlive); }
    // The instance has a generation factor of its own, limited to 0 through 1. Both go into the
    // snapshot as separate values, so this fraction stays the same for the other instances of the
    // system.
    float               GetParticleGenerationRate   ( ) const                   { return Unsigned(iGenerationRate); }
    float               GetParticleInitialSpeed     ( ) const                   { return Unsigned(iInitialSpeed); }
    float               GetParticleInitialSpeedRandom( ) const                  { return Unsigned(iInitialSpeedRandom); }
    float               GetParticleLifeTime         ( ) const                   { return Unsigned(iLifeTime); }
    float               GetParticleLifeTimeRandom   ( ) const                   { return Unsigned(iLifeTimeRandom); }
    float               GetParticleRotationSpeed    ( ) const                   { return Unsigned(iRotationSpeed); }
    float               GetParticleRotationSpeedRandom( ) const                 { return Unsigned(iRotationSpeedRandom); }
    float               GetParticleGravityRandom    ( ) const                   { return Unsigned(iGravityRandom); }
    float               GetParticleCustomForceRandom( ) const                   { return Unsigned(iCustomForceRandom); }
    float               GetParticleScaleRandom      ( ) const                   { return Unsigned(iScaleRandom); }
    // Stored without any check against Time2, so keeping the two in ascending order is up to the
    // caller. The defaults read back as one third and two thirds.
    float               GetParticleTime1            ( ) const                   { return Unsigned(iTime1); }
    float               GetParticleTime2            ( ) const                   { return Unsigned(iTime2); }
    // Gravity and friction are the two signed fractions, so both can act in either direction; zero
    // is stored exactly.
    float               GetParticleGravity          ( ) const                   { return Signed(iGravity); }
    float               GetParticleFriction         ( ) const                   { return Signed(iFriction); }
    // One byte gives steps of 1 / 255, about 0.0039. Code that compares a getter's result with the
    // value it passed in must allow for that difference.
    void                SetParticleInitialyAlive    ( float f )                 { iInitiallyAlive = ToUnsigned(f); }
    void                SetParticleGenerationRate   ( float f )                 { iGenerationRate = ToUnsigned(f); }
    void                SetParticleInitialSpeed     ( float f )                 { iInitialSpeed = ToUnsigned(f); }
    void                SetParticleInitialSpeedRandom( float f )                { iInitialSpeedRandom = ToUnsigned(f); }
    void                SetParticleLifeTime         ( float f )                 { iLifeTime = ToUnsigned(f); }
    void                SetParticleLifeTimeRandom   ( float f )                 { iLifeTimeRandom = ToUnsigned(f); }
    void                SetParticleRotationSpeed    ( float f )                 { iRotationSpeed = ToUnsigned(f); }
    void                SetParticleRotationSpeedRandom( float f )               { iRotationSpeedRandom = ToUnsigned(f); }
    void                SetParticleGravityRandom    ( float f )                 { iGravityRandom = ToUnsigned(f); }
    void                SetParticleCustomForceRandom( float f )                 { iCustomForceRandom = ToUnsigned(f); }
    void                SetParticleScaleRandom      ( float f )                 { iScaleRandom = ToUnsigned(f); }
    void                SetParticleTime1            ( float f )                 { iTime1 = ToUnsigned(f); }
    void                SetParticleTime2            ( float f )                 { iTime2 = ToUnsigned(f); }
    // Signed values have steps of 1 / 127, about 0.0079, roughly twice as coarse as the unsigned
    // ones.
    void                SetParticleGravity          ( float f )                 { iGravity = ToSigned(f); }
    void                SetParticleFriction         ( float f )                 { iFriction = ToSigned(f); }

    // Plain values
    uint16_t            GetParticleMaxCount         ( ) const                   { return iMaxCount; }
    // RunOneFrame compares this with the capacity of its lists. A new count makes it free and
    // allocate them again and restart the emitter, so the living particles are lost. With 0 no
    // list is created and the instance shows no particles.
    void                SetParticleMaxCount         ( uint16_t n )              { iMaxCount = n; }
    // Reinit copies the delay into the instance's fStartTime, so a new value counts from the next
    // restart. When both the delay and the initially alive fraction are 0, Reinit adds a random
    // offset of up to one second instead.
    float               GetParticleGenerationInitialDelay( ) const              { return fGenerationInitialDelay; }
    float               GetParticleGenerationDuration( ) const                  { return fGenerationDuration; }
    float               GetParticleInitialSpeedFactor( ) const                  { return fInitialSpeedFactor; }
    // These three have a lower bound only. They are full floats, not byte fractions, so values
    // above 1 are kept exactly as given.
    void                SetParticleGenerationInitialDelay( float f )            { fGenerationInitialDelay = NotBelowZero(f); }
    void                SetParticleGenerationDuration( float f )                { fGenerationDuration = NotBelowZero(f); }
    void                SetParticleInitialSpeedFactor( float f )                { fInitialSpeedFactor = NotBelowZero(f); }
    float               GetParticleScale            ( ) const                   { return fScale; }
    // The scale also widens the margin of each instance's bounding box, in proportion: doubling it
    // doubles the margin.
    void                SetParticleScale            ( float f );                // 0.1 .. 32
    float               GetParticleAspectRatio      ( ) const                   { return fAspectRatio; }
    void                SetParticleAspectRatio      ( float f );                // 0.1 .. 10
    float               GetParticleSoftness         ( ) const                   { return fSoftness; }
    void                SetParticleSoftness         ( float f );                // 0 .. 32
    // Sizes are stored as given, with no clamping. The largest of the four sets the margin in
    // UpdateBoundingBox, so one big value enlarges the whole box even if few particles have that
    // size at the moment.
    float               GetParticleSize0            ( ) const                   { return aSizes[0]; }
    float               GetParticleSize1            ( ) const                   { return aSizes[1]; }
    float               GetParticleSize2            ( ) const                   { return aSizes[2]; }
    float               GetParticleSize3            ( ) const                   { return aSizes[3]; }
    void                SetParticleSize0            ( float f )                 { aSizes[0] = f; }
    void                SetParticleSize1            ( float f )                 { aSizes[1] = f; }
    void                SetParticleSize2            ( float f )                 { aSizes[2] = f; }
    void                SetParticleSize3            ( float f )                 { aSizes[3] = f; }
    GFXColor            GetParticleColor0           ( ) const                   { return aColors[0]; }
    GFXColor            GetParticleColor1           ( ) const                   { return aColors[1]; }
    GFXColor            GetParticleColor2           ( ) const                   { return aColors[2]; }
    GFXColor            GetParticleColor3           ( ) const                   { return aColors[3]; }
    void                SetParticleColor0           ( GFXColor c )              { aColors[0] = c; }
    void                SetParticleColor1           ( GFXColor c )              { aColors[1] = c; }
    void                SetParticleColor2           ( GFXColor c )              { aColors[2] = c; }
    void                SetParticleColor3           ( GFXColor c )              { aColors[3] = c; }

    // Texture and its sheet
    GFXTexture         *GetParticleTexture          ( ) const                   { return pTexture; }
    // The system holds a reference to its texture, while GetParticleTexture returns the bare
    // pointer without adding one. A caller that keeps the pointer beyond the life of this object
    // or past the next change of texture needs a reference of its own.
    void                SetParticleTexture          ( GFXTexture *p );          // counted; nothing when unchanged
    uint8_t             GetParticleTextureSheetRowCount( ) const                { return iSheetRowCount; }
    uint8_t             GetParticleTextureSheetColumnCount( ) const             { return iSheetColumnCount; }
    float               GetParticleTextureSheetFrequency( ) const               { return fSheetFrequency; }
    void                SetParticleTextureSheetRowCount( uint8_t n )            { iSheetRowCount = n; }
    void                SetParticleTextureSheetColumnCount( uint8_t n )         { iSheetColumnCount = n; }
    void                SetParticleTextureSheetFrequency( float f )             { fSheetFrequency = f; }
    // A sheet of one row and one column is the plain texture: 1 + 1 = 2 gives false, while one row
    // of two columns gives 3 and true. Adding as 32-bit values lets 255 + 255 come out as 510
    // instead of wrapping.
    bool                UseParticleTextureSheet     ( ) const                   { return uint32_t(iSheetRowCount) + iSheetColumnCount > 2; }

    // Stored raw values, for the step and the tests
    uint8_t             GetParticleLifeTimeByte     ( ) const                   { return iLifeTime; }
    // The raw byte allows an exact comparison, without the rounding that comes with the float
    // getters.
    int8_t              GetParticleGravityByte      ( ) const                   { return iGravity; }
    int8_t              GetParticleFrictionByte     ( ) const                   { return iFriction; }
    uint8_t             GetUnusedByte               ( ) const                   { return iUnused; }

    // The product is formed in double and rounded once to float, so 255 gives exactly 1, 51 gives
    // 0.2 and 0 gives 0. Doing it in float could change the last bits of the results.
    static float        Unsigned                    ( uint8_t b )               { return float(double(b) * (1.0 / 255.0)); }
    // Dividing by 127 makes 127 and -127 land on 1 and -1, with 0 exact in between. The byte -128
    // would come out slightly below -1, at about -1.008, so code that relies on the range must not
    // store it.
    static float        Signed                      ( int8_t s )                { return float(double(s) * (1.0 / 127.0)); }

private:
    // Constructor and destructor are private, so outside code can neither place a system on the
    // stack nor delete it. The friendship lets Memory run them, and the reference count stays in
    // charge of the object's life.
    friend class Memory;
                        GFXParticleSystem           ( );
                       ~GFXParticleSystem           ( ) override;
    bool                Has                         ( uint32_t iBit ) const     { return (iSystemFlags & iBit) != 0; }
    // Changes one bit and knows nothing of the excluding blending pair. For example, clearing 0x4
    // in a mask of 0x5 leaves 0x1, and clearing it again changes nothing.
    void                SetFlag                     ( uint32_t iBit, bool b )   { iSystemFlags = b ? (iSystemFlags | iBit) : (iSystemFlags & ~iBit); }
    // The counterparts of Unsigned and Signed: each pair must use the same divisor, 255 or 127, or
    // values would drift each time they are read and set again.
    static uint8_t      ToUnsigned                  ( float f );
    static int8_t       ToSigned                    ( float f );
    // Written as a test for being above zero, so that NaN, for which each comparison is false,
    // also becomes 0. An input of -2 gives 0 and 2.5 stays 2.5.
    static float        NotBelowZero                ( float f )                 { return f > 0.0f ? f : 0.0f; }

    // A new system starts by itself and has every other option off, so its particles are simulated
    // in world space.
    uint32_t            iSystemFlags                = kFlagAutoStart;
    // Null means no texture. The pointer stands for one counted reference, so assigning it
    // directly instead of through SetParticleTexture would upset the count.
    GFXTexture         *pTexture                    = nullptr;
    uint8_t             iPriority                   = 127;
    uint8_t             iEmitterType                = kEmitterPoint;
    uint8_t             iSheetColumnCount           = 1;
    uint8_t             iSheetRowCount              = 1;
    // The getter and setter carry the bound 3 as a literal; changing the size of this array means
    // changing both.
    float               aEmitterParams[3]           = { 0.0f, 0.0f, 0.0f };
    uint8_t             iCustomForceRandom          = 128;
    int8_t              iFriction                   = 0;
    // One half has no exact byte: 128 reads back as about 0.502 and 127 as about 0.498. The other
    // defaults of 128 among the byte fractions read the same way.
    uint8_t             iInitiallyAlive             = 128;
    uint8_t             iGenerationRate             = 128;
    // A plain count, not a fraction. Sixteen bits limit it to 65535, which the instance relies on
    // when it sizes its two lists.
    uint16_t            iMaxCount                   = 128;
    uint8_t             iInitialSpeed               = 128;
    uint8_t             iLifeTime                   = 128;
    int8_t              iGravity                    = 0;
    uint8_t             iRotationSpeed              = 0;
    uint8_t             iUnused                     = 0;                        // kept with the file only
    uint8_t             iInitialSpeedRandom         = 128;
    uint8_t             iLifeTimeRandom             = 128;
    uint8_t             iGravityRandom              = 128;
    uint8_t             iRotationSpeedRandom        = 128;
    // 85 / 255 is one third and 170 / 255 is two thirds, so the default times cut the range from 0
    // to 1 into three equal parts.
    uint8_t             iTime1                      = 85;
    uint8_t             iTime2                      = 170;
    GFXColor            aColors[4];
    // With these defaults the largest size is 1, which is the value that counts for the bounding
    // box margin.
    float               aSizes[4]                   = { 0.1f, 1.0f, 0.5f, 0.0f };
    float               fSoftness                   = 0.5f;
    float               fSheetFrequency             = 1.0f;
    float               fGenerationInitialDelay     = 0.0f;
    float               fGenerationDuration         = 1.0f;
    // The byte in iInitialSpeed cannot express more than 1; this factor can. The snapshot carries
    // both, along with the instance's own speed factor.
    float               fInitialSpeedFactor         = 1.0f;
    float               fAspectRatio                = 1.0f;
    float               fScale                      = 1.0f;
    uint8_t             iScaleRandom                = 128;
};

}} // namespace Corvane::EngineCore
