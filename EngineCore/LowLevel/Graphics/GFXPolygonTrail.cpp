/*
 * Builds, edits and stores the settings that running trails read. Load takes the fields into
 * locals, commits them together and then looks the texture up through the resource factory; Save
 * writes the same fields in the same order, so the two must change together. The texture is a
 * counted reference, and the destructor, Load and Reload all change it through SetTexture, which
 * keeps the count balanced.
 */
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogResources = 3;

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXPolygonTrail::GFXPolygonTrail( ) : Resource(kTypeTrail)
{
    // This is the inherited resource flag word, separate from iTrailFlags, which holds the
    // blending and start options that go into the file.
    iFlags = kFlagSavable;
    // Mid-grey fading out: alpha 128 at birth, 64 at the middle time, 0 at the end
    oSegmentStartColor.SetR8G8B8A8(0x80808080u);
    oSegmentMiddleColor.SetR8G8B8A8(0x80808040u);
    oSegmentEndColor.SetR8G8B8A8(0x80808000u);
}

GFXPolygonTrail::~GFXPolygonTrail( )
{
    SetTexture(nullptr);
}

bool GFXPolygonTrail::Create( GFXPolygonTrail **ppOut )
{
    GFXPolygonTrail *p = Memory::New<GFXPolygonTrail>();
    // Written before the null check, so after a failed allocation the caller holds a null pointer
    // and not an old value.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate polygon trail");
        return false;
    }
    return true;
}

void GFXPolygonTrail::Release( )
{
    // Deletion goes ahead only when DropReference returns true; no member may be touched after the
    // Delete below.
    if (!DropReference()) return;
    GFXPolygonTrail *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Parameters

float GFXPolygonTrail::GetSegmentMiddleTime( ) const
{
    return float(double(iSegmentMiddleTime) * (1.0 / 255.0));
}

// Example: 0.5 gives 127.5 and is stored as 127, which reads back as about 0.498. Out-of-range
// input wraps and is not clamped: 1.1 gives 280, whose low byte is 24.
void GFXPolygonTrail::SetSegmentMiddleTime( float f )
{
    // Truncated toward zero and kept to the low byte; values no integer can hold (NaN, huge) give 0
    // rather than an undefined conversion.
    const float fProduct = f * 255.0f;
    // The bound lies just under the int64_t limit of about 9.22e18. Any comparison with NaN is
    // false, so NaN takes the zero branch too.
    const int64_t iWhole = std::fabs(fProduct) < 9.0e18f ? int64_t(fProduct) : 0;
    iSegmentMiddleTime = uint8_t(uint64_t(iWhole) & 0xFFu);
}

// The trail takes a reference of its own, so a caller that already owns one still has to release
// it, as Load does.
void GFXPolygonTrail::SetTexture( GFXTexture *p )
{
    if (p == pTexture) return;
    if (p) p->AddRef();
    if (pTexture) pTexture->Release();
    pTexture = p;
}

// ---------------------------------------------------------------------------------------------
// Resource operations

bool GFXPolygonTrail::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool ) const
{
    if (eType != kTypeTexture && uint32_t(eType) != 0x7FFFFFFFu) return false;
    if (pTexture == nullptr || (bOnlyModified && !pTexture->HasBeenModified())) return false;
    const ResourceRef oRef(uint8_t(kTypeTexture), pTexture->GetName());
    return aRefs.AddIfNotPresent(oRef);
}

bool GFXPolygonTrail::Load( )
{
    File f;
    uint8_t v = 0;
    if (!OpenForLoadAndCheckHeader(f, v, kFileVersion)) return false;

    // Every field is read before any member changes, so that a truncated file leaves the trail as it was.
    unsigned int iReadFlags = 0, iStart = 0, iMiddle = 0, iEnd = 0;
    unsigned short iReadMaxCount = 0;
    unsigned char iReadMiddleTime = 0;
    float fReadLifeTime = 0.0f, fReadGenerationStep = 0.0f, fReadEndSpacing = 0.0f;
    String sTexture;
    // Order and widths must match Save: flags, 16-bit count, lifetime, middle-time byte, step,
    // three packed colours, end spacing, texture name.
    f >> iReadFlags >> iReadMaxCount >> fReadLifeTime >> iReadMiddleTime >> fReadGenerationStep;
    f >> iStart >> iMiddle >> iEnd >> fReadEndSpacing;
    // The name is not read once an earlier field has failed; the second error test below catches a
    // failure in the name itself.
    const bool bNameRead = !f.HasReadError() && f.GetBoundedString(sTexture);
    if (!bNameRead || f.HasReadError())
    {
        f.Close();
        Log::WarningF(kLogResources, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    f.Close();

    iTrailFlags             = iReadFlags;
    iSegmentMaxCount        = iReadMaxCount;
    fSegmentLifeTime        = fReadLifeTime;
    iSegmentMiddleTime      = iReadMiddleTime;
    fSegmentGenerationStep  = fReadGenerationStep;
    oSegmentStartColor.SetR8G8B8A8(iStart);
    oSegmentMiddleColor.SetR8G8B8A8(iMiddle);
    oSegmentEndColor.SetR8G8B8A8(iEnd);
    fSegmentEndSpacing      = fReadEndSpacing;

    // An empty name keeps the texture there is; a name not found drops it.
    if (!sTexture.IsEmpty())
    {
        // The stored name lacks the pack prefix, so it is added before the lookup.
        String sFull = Kernel::GetInstance()->GetPackName();
        sFull += sTexture;
        ResourceFactory *pFactory = GetFactory();
        Resource *p = pFactory ? pFactory->GetResource(kTypeTexture, sFull) : nullptr;
        // The type is checked before the cast, because the lookup returns a plain Resource. A
        // missing factory gives null and ends in the same branch as a name not found.
        if (p != nullptr && p->GetType() == kTypeTexture) SetTexture(static_cast<GFXTexture *>(p));
        else
        {
            SetTexture(nullptr);
            Log::Warning(kLogResources, "Could not load texture");
        }
        // Gives back the reference from the lookup, also for a resource of the wrong type.
        // SetTexture has added the trail's own by now, so the texture stays held.
        if (p != nullptr) p->Release();
    }
    return true;
}

bool GFXPolygonTrail::Reload( )
{
    // Load keeps the current texture when the stored name is empty, so dropping it first makes the
    // result depend on the file alone. If Load then fails, the other settings survive but the
    // texture is gone.
    SetTexture(nullptr);
    return Load();
}

bool GFXPolygonTrail::Save( )
{
    File f;
    if (!OpenForSaveAndSaveHeader(f, kFileVersion)) return false;
    f << (unsigned int)iTrailFlags << (unsigned short)iSegmentMaxCount << fSegmentLifeTime << (unsigned char)iSegmentMiddleTime;
    f << fSegmentGenerationStep << oSegmentStartColor << oSegmentMiddleColor << oSegmentEndColor << fSegmentEndSpacing;
    // A trail without a texture writes an empty name, which Load reads as no change of texture.
    f << (pTexture ? pTexture->GetNameForSave() : String());
    f.Close();
    return true;
}

}} // namespace Corvane::EngineCore
