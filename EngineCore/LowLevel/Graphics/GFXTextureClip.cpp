/*
 * Keeps an ordered list of textures and picks one of them from an animation time. A texture in the
 * list carries one reference per slot it fills, taken by AddTexture and given back by the removal
 * methods, which the destructor also uses. Save writes the texture count, the names and the loop
 * time, and Load reads them in that same order. Load appends through AddTexture, so Reload empties
 * the list before calling it.
 */
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXTextureClip::GFXTextureClip( ) : Resource(kTypeTextureClip)
{
    iFlags = kFlagSavable;
}

GFXTextureClip::~GFXTextureClip( )
{
    RemoveAllTextures();
    aTextures.RemoveAll();
}

bool GFXTextureClip::Create( GFXTextureClip **ppOut )
{
    GFXTextureClip *p = Memory::New<GFXTextureClip>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate texture clip.");
        return false;
    }
    return true;
}

void GFXTextureClip::Release( )
{
    if (!DropReference()) return;
    GFXTextureClip *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Frames

bool GFXTextureClip::AddTexture( GFXTexture *p )
{
    if (p == nullptr) return false;
    // The reference is taken after the slot exists, so a failed add leaves the texture's count
    // untouched.
    if (aTextures.Add(p) == Array<GFXTexture *, 0>::kInvalidIndex) return false;
    p->AddRef();
    return true;
}

bool GFXTextureClip::AddTexture( GFXTexture *p, uint32_t & )
{
    return AddTexture(p);
}

void GFXTextureClip::RemoveAllTextures( )
{
    while (!aTextures.IsEmpty())
    {
        // The pointer leaves the array before its reference is dropped, so the list never holds a
        // texture that Release may have deleted.
        GFXTexture *p = aTextures[0];
        aTextures.RemoveFirst();
        p->Release();
    }
}

void GFXTextureClip::RemoveTexture( GFXTexture *p )
{
    if (p == nullptr) return;
    for (uint32_t i = 0; i < aTextures.GetCount(); )
    {
        // The index advances only past entries that stay, because a removal puts an unchecked
        // entry into slot i. Removing A from A, A, B takes slot 0 twice and gives back two
        // references.
        if (aTextures[i] != p) { ++i; continue; }
        aTextures.RemoveAt(i);
        p->Release();
    }
}

void GFXTextureClip::RemoveTextureAt( uint32_t i )
{
    GFXTexture *p = aTextures[i];
    aTextures.RemoveAt(i);
    p->Release();
}

GFXTexture *GFXTextureClip::GetTextureAtTime( float fTime ) const
{
    const uint32_t n = aTextures.GetCount();
    if (n == 0) return nullptr;
    // The fractional part of the cycle, in [0, 1) for negative times too; a time that is not a
    // finite number shows the first frame (converting it to an integer would be undefined).
    const float x = fTime * Math::InvIfNotNull(fLoopTime);
    if (!std::isfinite(x)) return aTextures[0];
    // With a loop time of 1 and four frames, time -0.25 gives -0.25 - (-1) = 0.75, which selects
    // frame 3.
    const float f = x - std::floor(x);
    uint32_t i = uint32_t(f * float(n));
    // For a tiny negative x the subtraction can round up to exactly 1, making i equal to n; that
    // wraps to the first frame.
    if (i >= n) i = 0;
    return aTextures[i];
}

// ---------------------------------------------------------------------------------------------
// Files

bool GFXTextureClip::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;

    // The whole file is read before any texture is fetched: a damaged one (cut short, or a count
    // its bytes cannot hold, each name taking at least its 4-byte length) leaves the clip as it was.
    uint32_t n = 0;
    oFile >> n;
    Array<String, 0> aNames;
    bool bOk = !oFile.HasReadError() && n <= oFile.GetReadBytesLeft() / 4 && aNames.Reserve(n);
    for (uint32_t i = 0; bOk && i < n; ++i)
    {
        String sTexture;
        bOk = oFile.GetBoundedString(sTexture) && aNames.Add(sTexture) != Array<String, 0>::kInvalidIndex;
    }
    // A version 1 file stores no loop time, so the clip's current value is kept.
    float fReadLoopTime = fLoopTime;
    if (iVersion >= 2) oFile >> fReadLoopTime;
    bOk = bOk && !oFile.HasReadError();
    oFile.Close();
    if (!bOk)
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }

    ResourceFactory *pFactory = GetFactory();
    const String &sPack = Kernel::GetInstance()->GetPackName();
    for (const String &sTexture : aNames)
    {
        Resource *p = pFactory ? pFactory->GetResource(kTypeTexture, sPack + sTexture) : nullptr;
        if (p == nullptr)
        {
            Log::Warning(3, "Could not load texture");
            // A missing texture is skipped and the load still succeeds, so the clip can end up
            // with fewer frames than the file names.
            continue;
        }
        AddTexture(static_cast<GFXTexture *>(p));
        // AddTexture took its own reference; this drops the one that came with the lookup.
        p->Release();
    }
    fLoopTime = fReadLoopTime;
    return true;
}

bool GFXTextureClip::Reload( )
{
    // If Load then fails, the clip stays empty but keeps its loop time.
    RemoveAllTextures();
    return Load();
}

bool GFXTextureClip::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    oFile << (unsigned int)aTextures.GetCount();
    for (const GFXTexture *p : aTextures) oFile << p->GetName();
    oFile << fLoopTime;
    oFile.Close();
    return true;
}

bool GFXTextureClip::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool ) const
{
    if (eType != kTypeTexture && uint32_t(eType) != 0x7FFFFFFFu) return false;
    bool bAdded = false;
    for (const GFXTexture *p : aTextures)
    {
        if (bOnlyModified && !p->HasBeenModified()) continue;
        const ResourceRef oRef(uint8_t(kTypeTexture), p->GetName());
        // A texture used for several frames is listed once, and the result is true only if this
        // call added something new.
        if (aRefs.Contains(oRef)) continue;
        if (aRefs.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex) bAdded = true;
    }
    return bAdded;
}

}} // namespace Corvane::EngineCore
