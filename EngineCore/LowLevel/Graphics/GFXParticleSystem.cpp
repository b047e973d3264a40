/*
 * Keeps the parameters of a particle system as a resource that can be loaded, saved and shared by
 * counted references. Float settings are clamped or converted to bytes when they are set. Load
 * reads a file into a FileFields record that starts from the present values and copies it to the
 * members only once the whole read has succeeded, so a damaged file leaves the parameters as they
 * were. Save writes the same fields in the same order, so the two must change together. The
 * texture is held by a counted reference that changes in SetParticleTexture.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogResources = 3;

// Every field of the file, read whole before any member changes.
struct FileFields
{
    // The types matter: they select the stream operators that read the file, and the casts in Save
    // select the matching ones for writing. A type changed here has to change there too.
    unsigned int    iFlags = 0;
    unsigned char   iEmitterType = 0;
    float           aParams[3] = { };
    unsigned short  iMaxCount = 0;
    unsigned char   iInitiallyAlive = 0, iGenerationRate = 0, iInitialSpeed = 0, iInitialSpeedRandom = 0;
    unsigned char   iLifeTime = 0, iLifeTimeRandom = 0;
    signed char     iGravity = 0;
    unsigned char   iGravityRandom = 0;
    signed char     iFriction = 0;
    unsigned char   iTime1 = 0, iTime2 = 0;
    GFXColor        aColors[4];
    float           aSizes[4] = { };
    String          sTexture;
    float           fScale = 0.0f;
    unsigned char   iUnused = 0, iRotationSpeed = 0, iRotationSpeedRandom = 0, iPriority = 0, iScaleRandom = 0;
    float           fSoftness = 0.0f, fInitialSpeedFactor = 0.0f;
    unsigned char   iSheetRows = 0, iSheetColumns = 0, iCustomForceRandom = 0;
    float           fSheetFrequency = 0.0f, fInitialDelay = 0.0f, fDuration = 0.0f, fAspectRatio = 0.0f;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXParticleSystem::GFXParticleSystem( ) : Resource(kTypeParticleSystem)
{
    iFlags = kFlagSavable;
    // Yellow, red, dark grey, all opaque, then transparent black
    aColors[0].SetR8G8B8A8(0xFFFF22FFu);
    aColors[1].SetR8G8B8A8(0xFF2222FFu);
    aColors[2].SetR8G8B8A8(0x222222FFu);
    aColors[3].SetR8G8B8A8(0x00000000u);
}

GFXParticleSystem::~GFXParticleSystem( )
{
    // Gives back the reference to the texture, if there is one.
    SetParticleTexture(nullptr);
}

bool GFXParticleSystem::Create( GFXParticleSystem **ppOut )
{
    GFXParticleSystem *p = Memory::New<GFXParticleSystem>();
    // Written on failure too, so the caller's pointer is then null and not left with an old value.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate particle system");
        return false;
    }
    return true;
}

void GFXParticleSystem::Release( )
{
    if (!DropReference()) return;
    GFXParticleSystem *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Parameters

uint8_t GFXParticleSystem::ToUnsigned( float f )
{
    // NaN fails the first test and gives 0
    if (!(f > 0.0f)) return 0;
    // The ends are handled before the cast, because converting a float that doesn't fit the
    // integer type is undefined behaviour in C++.
    if (f >= 1.0f) return 255;
    // The cast cuts the fraction off: 0.5 gives 127.5 and is stored as 127.
    return uint8_t(f * 255.0f);
}

// Maps -1 to 1 onto -127 to 127. The range is symmetric, so -128 is never produced.
int8_t GFXParticleSystem::ToSigned( float f )
{
    if (f >= 1.0f) return 127;
    if (f <= -1.0f) return -127;
    // NaN fails both comparisons above and is the one value unequal to itself; it must not reach
    // the cast.
    if (!(f == f)) return 0;
    return int8_t(f * 127.0f);
}

// Additive and modulate blending exclude each other in these two setters: switching one on clears
// the other, while switching one off leaves the other as it is.
void GFXParticleSystem::SetParticleUseAdditiveBlending( bool b )
{
    SetFlag(kFlagAdditiveBlending, b);
    if (b) SetFlag(kFlagModulateBlending, false);
}

void GFXParticleSystem::SetParticleUseModulateBlending( bool b )
{
    SetFlag(kFlagModulateBlending, b);
    if (b) SetFlag(kFlagAdditiveBlending, false);
}

void GFXParticleSystem::SetParticleScale( float f )
{
    // The test is written as "not greater", so NaN lands on the lower limit as well. The result is
    // always within 0.1 to 32.
    fScale = !(f > 0.1f) ? 0.1f : (f >= 32.0f ? 32.0f : f);
}

void GFXParticleSystem::SetParticleAspectRatio( float f )
{
    fAspectRatio = !(f > 0.1f) ? 0.1f : (f >= 10.0f ? 10.0f : f);
}

void GFXParticleSystem::SetParticleSoftness( float f )
{
    // Same pattern with 0 as the lower limit, so softness can be switched off entirely.
    fSoftness = !(f > 0.0f) ? 0.0f : (f >= 32.0f ? 32.0f : f);
}

void GFXParticleSystem::SetParticleTexture( GFXTexture *p )
{
    // Setting the present texture again changes no count.
    if (p == pTexture) return;
    // The new texture is counted before the old one is released, so it is already held whatever
    // that release frees.
    if (p) p->AddRef();
    if (pTexture) pTexture->Release();
    pTexture = p;
}

// ---------------------------------------------------------------------------------------------
// Resource operations

bool GFXParticleSystem::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool ) const
{
    if (eType != kTypeTexture && uint32_t(eType) != 0x7FFFFFFFu) return false;
    if (pTexture == nullptr || (bOnlyModified && !pTexture->HasBeenModified())) return false;
    const ResourceRef oRef(uint8_t(kTypeTexture), pTexture->GetName());
    return aRefs.AddIfNotPresent(oRef);
}

bool GFXParticleSystem::Load( )
{
    File f;
    uint8_t v = 0;
    if (!OpenForLoadAndCheckHeader(f, v, kFileVersion)) return false;

    // A newer file is read by the current rules (the header check has warned).
    if (v > kFileVersion) v = kFileVersion;

    // Absent fields keep the values the system has.
    FileFields r;
    // Only fields that some file version lacks are filled in here. Flags, counts, colours and
    // sizes are in files of every version and are always read.
    r.iEmitterType = iEmitterType;
    for (int i = 0; i < 3; ++i) r.aParams[i] = aEmitterParams[i];
    r.fScale = fScale;
    r.iUnused = iUnused; r.iRotationSpeed = iRotationSpeed; r.iRotationSpeedRandom = iRotationSpeedRandom;
    r.iPriority = iPriority; r.iScaleRandom = iScaleRandom; r.fSoftness = fSoftness; r.fInitialSpeedFactor = fInitialSpeedFactor;
    r.iSheetRows = iSheetRowCount; r.iSheetColumns = iSheetColumnCount; r.iCustomForceRandom = iCustomForceRandom;
    r.fSheetFrequency = fSheetFrequency; r.fInitialDelay = fGenerationInitialDelay; r.fDuration = fGenerationDuration;
    r.fAspectRatio = fAspectRatio;

    // The order of these reads is the file layout and must match Save exactly, since a single
    // field out of place shifts everything behind it.
    f >> r.iFlags >> r.iEmitterType;
    if (v >= 3) f >> r.aParams[0] >> r.aParams[1] >> r.aParams[2];
    f >> r.iMaxCount >> r.iInitiallyAlive >> r.iGenerationRate >> r.iInitialSpeed >> r.iInitialSpeedRandom;
    f >> r.iLifeTime >> r.iLifeTimeRandom >> r.iGravity >> r.iGravityRandom >> r.iFriction >> r.iTime1 >> r.iTime2;
    for (GFXColor &c : r.aColors) f >> c;
    for (float &s : r.aSizes) f >> s;
    // The name is read only if all fields before it arrived, and the later fields only if the name
    // did.
    const bool bNameRead = !f.HasReadError() && f.GetBoundedString(r.sTexture);
    if (bNameRead)
    {
        // Each version appended its fields to the end. A version 6 file supplies the scale, the
        // rotation fields and the priority, and the rest stays as filled in above. A new field
        // belongs at the end, with its own test and a higher kFileVersion.
        if (v >= 4)  f >> r.fScale;
        if (v >= 5)  f >> r.iUnused >> r.iRotationSpeed >> r.iRotationSpeedRandom;
        if (v >= 6)  f >> r.iPriority;
        if (v >= 7)  f >> r.iScaleRandom;
        if (v >= 8)  f >> r.fSoftness;
        if (v >= 9)  f >> r.fInitialSpeedFactor;
        if (v >= 10) f >> r.iSheetRows >> r.iSheetColumns;
        if (v >= 11) f >> r.iCustomForceRandom;
        if (v >= 12) f >> r.fSheetFrequency >> r.fInitialDelay >> r.fDuration;
        if (v >= 13) f >> r.fAspectRatio;
    }
    if (!bNameRead || f.HasReadError())
    {
        f.Close();
        Log::WarningF(kLogResources, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    f.Close();

    // Files older than the emitter parameters get the shape's old defaults.
    if (v < 3)
    {
        // Only the parameters named here are replaced. A cone, for example, sets the first, while
        // the other two keep the values the system had.
        switch (r.iEmitterType)
        {
        case kEmitterCone:   r.aParams[0] = 0.3926991f;                              break;
        case kEmitterDisc:   r.aParams[0] = -1.5707964f; r.aParams[1] = 50.0f;       break;
        case kEmitterRing:   r.aParams[0] = -1.5707964f; r.aParams[1] = 7.0f;        break;
        case kEmitterSphere: r.aParams[0] = -1.0f;       r.aParams[1] = 10.0f;       break;
        default:                                                                     break;
        }
    }
    // Files below version 2 start automatically, whatever their stored flags say.
    if (v < 2) r.iFlags |= kFlagAutoStart;

    // From here on nothing can fail for the parameters. The file's flags go to iSystemFlags;
    // iFlags, which the constructor sets to kFlagSavable, isn't part of the file.
    iSystemFlags = r.iFlags;
    iEmitterType = r.iEmitterType;
    for (int i = 0; i < 3; ++i) aEmitterParams[i] = r.aParams[i];
    iMaxCount = r.iMaxCount;
    iInitiallyAlive = r.iInitiallyAlive; iGenerationRate = r.iGenerationRate;
    iInitialSpeed = r.iInitialSpeed; iInitialSpeedRandom = r.iInitialSpeedRandom;
    iLifeTime = r.iLifeTime; iLifeTimeRandom = r.iLifeTimeRandom;
    iGravity = r.iGravity; iGravityRandom = r.iGravityRandom; iFriction = r.iFriction;
    iTime1 = r.iTime1; iTime2 = r.iTime2;
    for (int i = 0; i < 4; ++i) { aColors[i] = r.aColors[i]; aSizes[i] = r.aSizes[i]; }
    fScale = r.fScale;
    iUnused = r.iUnused; iRotationSpeed = r.iRotationSpeed; iRotationSpeedRandom = r.iRotationSpeedRandom;
    iPriority = r.iPriority; iScaleRandom = r.iScaleRandom; fSoftness = r.fSoftness; fInitialSpeedFactor = r.fInitialSpeedFactor;
    iSheetRowCount = r.iSheetRows; iSheetColumnCount = r.iSheetColumns; iCustomForceRandom = r.iCustomForceRandom;
    fSheetFrequency = r.fSheetFrequency; fGenerationInitialDelay = r.fInitialDelay; fGenerationDuration = r.fDuration;
    fAspectRatio = r.fAspectRatio;

    // An empty name keeps the texture there is; a name not found drops it.
    if (!r.sTexture.IsEmpty())
    {
        // The stored name lacks the pack name, so it is put in front before the lookup.
        String sFull = Kernel::GetInstance()->GetPackName();
        sFull += r.sTexture;
        ResourceFactory *pFactory = GetFactory();
        Resource *p = pFactory ? pFactory->GetResource(kTypeTexture, sFull) : nullptr;
        // The type is checked before the cast, so a resource of another kind counts as not found.
        SetParticleTexture(p != nullptr && p->GetType() == kTypeTexture ? static_cast<GFXTexture *>(p) : nullptr);
        // Drops the reference that came with the lookup. This has to follow SetParticleTexture,
        // which takes the system's own; released earlier, the texture could be freed before it is
        // held.
        if (p != nullptr) p->Release();
    }
    return true;
}

bool GFXParticleSystem::Reload( )
{
    // Load keeps the present texture when the file names none, so it is dropped first to let the
    // file alone decide. If Load then fails, the system has no texture but keeps its other
    // parameters.
    SetParticleTexture(nullptr);
    return Load();
}

// Writes every field at kFileVersion, including those that were absent from the older file a
// system may have come from, so its next load passes all the version tests.
bool GFXParticleSystem::Save( )
{
    File f;
    if (!OpenForSaveAndSaveHeader(f, kFileVersion)) return false;
    f << (unsigned int)iSystemFlags << (unsigned char)iEmitterType << aEmitterParams[0] << aEmitterParams[1] << aEmitterParams[2];
    f << (unsigned short)iMaxCount << (unsigned char)iInitiallyAlive << (unsigned char)iGenerationRate;
    f << (unsigned char)iInitialSpeed << (unsigned char)iInitialSpeedRandom << (unsigned char)iLifeTime << (unsigned char)iLifeTimeRandom;
    f << (signed char)iGravity << (unsigned char)iGravityRandom << (signed char)iFriction << (unsigned char)iTime1 << (unsigned char)iTime2;
    for (const GFXColor &c : aColors) f << c;
    for (float s : aSizes) f << s;
    // Without a texture an empty name is written, which keeps the fields behind it in their
    // places.
    f << (pTexture ? pTexture->GetNameForSave() : String());
    f << fScale << (unsigned char)iUnused << (unsigned char)iRotationSpeed << (unsigned char)iRotationSpeedRandom;
    f << (unsigned char)iPriority << (unsigned char)iScaleRandom << fSoftness << fInitialSpeedFactor;
    f << (unsigned char)iSheetRowCount << (unsigned char)iSheetColumnCount << (unsigned char)iCustomForceRandom;
    f << fSheetFrequency << fGenerationInitialDelay << fGenerationDuration << fAspectRatio;
    f.Close();
    return true;
}

}} // namespace Corvane::EngineCore
