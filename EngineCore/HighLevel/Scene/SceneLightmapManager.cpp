/*
 * Keeps one lightmap per object ID, shows it on the object's mesh instance as a texture and stores
 * the set in a section of the scene file. Pixels come in through AddLightmap, also when they are
 * read from an image or the scene file; they are brought to 24 bits, cut to the size limit and
 * made into a texture. In authoring mode an entry also keeps the pixels as given, and export,
 * resizing and saving work from that copy. Apart from this, static lights can be baked into the
 * vertex colours of a mesh subset.
 */
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kTextureResourceType = 1;

// A counted block of n bytes, or null when n does not fit 32 bits or memory is short
uint8_t *AllocBytes( uint64_t n )
{
    // Zero bytes give null too, so an image without texels fails like one that finds no memory.
    // Callers multiply in 64 bits so that a large size is caught here instead of wrapping: 65535 x
    // 65535 x 3 is 12884508675, above the 32-bit limit.
    uint8_t *p = nullptr;
    if (n == 0 || n > 0xFFFFFFFFull || !Memory::AllocSizedBlock(uint32_t(n), p)) return nullptr;
    return p;
}

// Clears the caller's pointer, so a second call on it does nothing.
void FreeBytes( uint8_t *&p )
{
    if (p) Memory::FreeSizedBlock(p);
    p = nullptr;
}

// Frees what the entry owns but leaves the entry in the map; the caller removes it or empties the
// map afterwards.
void FreeEntry( SceneLightmapManager::Lightmap &o )
{
    FreeBytes(o.pPixels);
    if (o.pTexture) o.pTexture->Release();
    o.pTexture = nullptr;
}

GFXMeshInstance *InstanceOf( Object *p )
{
    // Gives null for a null object, for one that is not a shape and for an instance without a
    // mesh, so callers can pass in a lookup result untested and use the mesh directly.
    ObjectShapeAttributes *s = p && (p->GetType() & Object::kTypeShape) ? p->GetShapeAttributes() : nullptr;
    GFXMeshInstance *i = s ? s->GetMeshInstance() : nullptr;
    return i && i->GetMesh() ? i : nullptr;
}

// The 24-bit texels of a lightmap's pixels: the pixels themselves for format 0, a new block
// (pOwned, for the caller to free) for format 1, null for other formats or a failed allocation
const uint8_t *Texels24( uint32_t eFormat, uint16_t w, uint16_t h, const void *pPixels, uint8_t *&pOwned )
{
    pOwned = nullptr;
    if (pPixels == nullptr) return nullptr;
    if (eFormat == SceneLightmapManager::kLightmapFormatR8G8B8) return static_cast<const uint8_t *>(pPixels);
    if (eFormat != SceneLightmapManager::kLightmapFormatR5G6B5) return nullptr;
    pOwned = AllocBytes(uint64_t(w) * h * 3);
    // A failed decompression frees the block and clears pOwned, so the result is null, as after a
    // failed allocation.
    if (pOwned && !ImageUtils::DecompressR5G6B5(w, h, 3, static_cast<const uint16_t *>(pPixels), pOwned)) FreeBytes(pOwned);
    return pOwned;
}

// A 24-bit texture of w x h texels, resampled to at most iLimit on each side; false when it could
// not be made
bool FillTexture( GFXTexture &t, uint16_t w, uint16_t h, const uint8_t *pTexels, uint32_t iLimit )
{
    GFXColor oBlack;
    oBlack.SetR8G8B8A8(0x000000FFu);
    if (w <= iLimit && h <= iLimit)
        return t.CreateColor24(w, h, 1, GFXTexture::kUsageStatic, 0, oBlack, pTexels, uint64_t(w) * h * 3, GFXTexture::kFormatR8G8B8, 1);
    // The sides are cut separately, so the proportions can change: 2048 x 512 with a limit of 1024
    // becomes 1024 x 512.
    const uint16_t nw = uint16_t(std::min<uint32_t>(w, iLimit)), nh = uint16_t(std::min<uint32_t>(h, iLimit));
    uint8_t *pResampled = AllocBytes(uint64_t(nw) * nh * 3);
    if (pResampled == nullptr) return false;
    ImageUtils::Resample(w, h, 3, pTexels, nw, nh, pResampled, 0);
    const bool bOk = t.CreateColor24(nw, nh, 1, GFXTexture::kUsageStatic, 0, oBlack, pResampled, uint64_t(nw) * nh * 3, GFXTexture::kFormatR8G8B8, 1);
    FreeBytes(pResampled);
    return bOk;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Entries

Object *SceneLightmapManager::FindShapeWithMesh( uint32_t iObjectID ) const
{
    Object *p = pScene ? pScene->GetObjectWithID(iObjectID) : nullptr;
    return InstanceOf(p) ? p : nullptr;
}

uint32_t SceneLightmapManager::GetSizeLimit( ) const
{
    const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    // Without a device, or with one that reports no texture size, the limit is 0, which
    // AddLightmap takes as lightmaps being off.
    uint32_t iLimit = pDevice && pDevice->GetCaps()->iMaxTextureSize > 0 ? uint32_t(pDevice->GetCaps()->iMaxTextureSize) : 0;
    if (const Game *pGame = Kernel::GetInstance()->GetCurrentGame())
    {
        const uint32_t v = pGame->GetOption(Game::kOptionMaxLightmapSize);
        // An option of 0 turns lightmaps off whatever the device can do; otherwise the smaller
        // limit wins. A device limit of 4096 and an option of 1024 give 1024.
        if (v == 0) return 0;
        iLimit = std::min(iLimit, Math::GetNearestPowerOf2(v, false));
    }
    return iLimit;
}

// True means that the entry now exists, not that its texture could be filled. The old entry goes
// first, so it is lost even when the object is not found, and pPixels must not point to the block
// that entry holds. The caller keeps ownership of pPixels.
bool SceneLightmapManager::AddLightmap( uint32_t iObjectID, LightmapFormat eFormat, uint16_t w, uint16_t h, const void *pPixels )
{
    RemoveLightmap(iObjectID);
    Object *pObject = FindShapeWithMesh(iObjectID);
    if (pObject == nullptr || !oLightmaps.AddEmpty(iObjectID)) return false;
    GFXMeshInstance *pInstance = InstanceOf(pObject);
    Lightmap &o = *oLightmaps.Get(iObjectID);
    // Starts from a fresh Lightmap because FreeEntry will look at pPixels, which is assigned below
    // in authoring mode alone.
    o = Lightmap();
    o.eFormat = eFormat;
    o.iWidth = w;
    o.iHeight = h;
    ResourceFactory *pFactory = Resource::GetFactory();
    o.pTexture = pFactory ? static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTextureResourceType)) : nullptr;

    uint8_t *pOwned = nullptr;
    const uint8_t *pTexels = o.pTexture ? Texels24(eFormat, w, h, pPixels, pOwned) : nullptr;
    if (pTexels)
    {
        const uint32_t iLimit = GetSizeLimit();
        if (iLimit == 0) pInstance->SetLightMapTexture(nullptr);   // lightmaps are off
        else if (FillTexture(*o.pTexture, w, h, pTexels, iLimit)) pInstance->SetLightMapTexture(o.pTexture);
    }
    FreeBytes(pOwned);

    // The copy keeps the given format and full size, whatever limit was applied to the texture. An
    // entry without it cannot be exported or resized, and is saved with size 0.
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring && pPixels)
        if ((o.pPixels = AllocBytes(o.GetPixelBytes())) != nullptr) std::memcpy(o.pPixels, pPixels, size_t(o.GetPixelBytes()));
    return true;
}

void SceneLightmapManager::RemoveLightmap( uint32_t iObjectID )
{
    Lightmap *p = oLightmaps.Get(iObjectID);
    if (p == nullptr) return;
    // Must come before the removal, which would lose the pointers the entry owns.
    FreeEntry(*p);
    oLightmaps.Remove(iObjectID);
}

void SceneLightmapManager::Clear( )
{
    for (uint32_t i = 0; i < oLightmaps.GetCount(); ++i) FreeEntry(*oLightmaps.GetAt(i));
    oLightmaps.RemoveAll();
}

void SceneLightmapManager::RemoveUnusedLightmaps( )
{
    for (uint32_t i = 0; i < oLightmaps.GetCount(); )
    {
        // A lightmap is in use when at least one subset of its object's mesh has a light map
        // vertex buffer. An ID that leads to no object or no mesh counts as unused.
        const GFXMeshInstance *pInstance = InstanceOf(pScene ? pScene->GetObjectWithID(*oLightmaps.GetKeyAt(i)) : nullptr);
        bool bUsed = false;
        for (uint32_t k = 0; pInstance && !bUsed && k < pInstance->GetMesh()->GetSubsetCount(); ++k) bUsed = pInstance->GetLightMapVB(k) != nullptr;
        if (bUsed) { ++i; continue; }
        FreeEntry(*oLightmaps.GetAt(i));
        // Removal brings the next entry to i, so the index stays where it is.
        oLightmaps.RemoveAt(i);
    }
}

// ------------------------------------------------------------------------------------------------
// Image files and sizes

bool SceneLightmapManager::ExportLightmapToFile( uint32_t iObjectID, const String &sPath ) const
{
    const Lightmap *p = GetLightmap(iObjectID);
    if (p == nullptr || p->pPixels == nullptr) return false;
    uint8_t *pOwned = nullptr;
    // For 24-bit pixels the texels are the entry's own block and pOwned stays null, so the
    // FreeBytes below does not touch the entry.
    const uint8_t *pTexels = Texels24(p->eFormat, p->iWidth, p->iHeight, p->pPixels, pOwned);
    const bool bOk = pTexels && ImageUtils::WriteTGA(sPath.GetSafeBuffer(), p->iWidth, p->iHeight, 3, pTexels, true, false);
    FreeBytes(pOwned);
    return bOk;
}

bool SceneLightmapManager::ImportLightmapFromFile( uint32_t iObjectID, const String &sPath )
{
    File f;
    if (!f.OpenForLoad(sPath.GetSafeBuffer(), true) || f.GetLength() == 0) { f.Close(); return false; }
    const uint8_t *pData = f.GetStream().GetData(0);
    const uint32_t n = f.GetLength();
    // The header must be there, and the texels it announces must fit the file's bytes
    bool bOk = pData && n >= 18;
    // The TGA header holds width and height as little-endian 16-bit values at bytes 12 and 14, and
    // the bits per pixel at byte 16. Width bytes 00 02 read as 512.
    const uint16_t w = bOk ? uint16_t(pData[12] | (pData[13] << 8)) : 0, h = bOk ? uint16_t(pData[14] | (pData[15] << 8)) : 0;
    const uint8_t iDepth = bOk ? pData[16] : 0;
    // The header decides how much is allocated, so it is held against the file length first: 256 x
    // 256 at 24 bits needs 196608 bytes. A file smaller than its unpacked texels is refused, a
    // run-length encoded one included.
    bOk = bOk && (iDepth == 24 || iDepth == 32) && uint64_t(w) * h * (iDepth / 8) <= n;
    uint8_t *pTexels = bOk ? AllocBytes(uint64_t(w) * h * 3) : nullptr;
    if (pTexels && iDepth == 24) bOk = ImageUtils::DecompressTGA(pData, n, w, h, pTexels);
    else if (pTexels)
    {
        // A 32-bit image is decoded with its alpha into a block of its own and then converted,
        // because the entry is added as 24-bit.
        uint8_t *pDecoded = AllocBytes(uint64_t(w) * h * 4);
        bOk = pDecoded && ImageUtils::DecompressTGA(pData, n, w, h, pDecoded) &&
              ImageUtils::Convert(w, h, pDecoded, ImageUtils::kPixelFormatR8G8B8A8, pTexels, ImageUtils::kPixelFormatR8G8B8);
        FreeBytes(pDecoded);
    }
    else bOk = false;
    // pData points into the file's stream, so the file may be closed only after decoding.
    f.Close();
    if (bOk)
    {
        // An image that failed to decode does not get here, so the object keeps the lightmap it
        // had.
        RemoveLightmap(iObjectID);
        bOk = AddLightmap(iObjectID, kLightmapFormatR8G8B8, w, h, pTexels);
    }
    FreeBytes(pTexels);
    return bOk;
}

// Shrinks the kept pixels as well as the texture, whereas the limit in AddLightmap affects the
// texture alone.
bool SceneLightmapManager::ResizeLightmaps( uint32_t iMaxSize )
{
    for (uint32_t i = 0; i < oLightmaps.GetCount(); ++i)
    {
        Lightmap &o = *oLightmaps.GetAt(i);
        if (o.pPixels == nullptr || o.pTexture == nullptr || o.eFormat != kLightmapFormatR8G8B8) continue;
        if (o.iWidth <= iMaxSize && o.iHeight <= iMaxSize) continue;
        // With iMaxSize 0 both sides become 0, AllocBytes gives null and the entry stays as it is.
        const uint16_t nw = uint16_t(std::min<uint32_t>(o.iWidth, iMaxSize)), nh = uint16_t(std::min<uint32_t>(o.iHeight, iMaxSize));
        uint8_t *pResampled = AllocBytes(uint64_t(nw) * nh * 3);
        if (pResampled == nullptr) continue;
        ImageUtils::Resample(o.iWidth, o.iHeight, 3, o.pPixels, nw, nh, pResampled, 0);
        // The old block goes once the new one is filled, so a failed allocation leaves the entry
        // intact.
        FreeBytes(o.pPixels);
        o.pPixels = pResampled;
        o.pTexture->Release();
        ResourceFactory *pFactory = Resource::GetFactory();
        o.pTexture = pFactory ? static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTextureResourceType)) : nullptr;
        if (o.pTexture)
        {
            GFXColor oBlack;
            oBlack.SetR8G8B8A8(0x000000FFu);
            o.pTexture->CreateColor24(nw, nh, 1, GFXTexture::kUsageStatic, 0, oBlack, o.pPixels, uint64_t(nw) * nh * 3, GFXTexture::kFormatR8G8B8, 1);
            if (GFXMeshInstance *pInstance = InstanceOf(pScene ? pScene->GetObjectWithID(*oLightmaps.GetKeyAt(i)) : nullptr))
                pInstance->SetLightMapTexture(o.pTexture);
        }
        Log::MessageF(0, "Resized light map from %dx%d to %dx%d for object %s", int(o.iWidth), int(o.iHeight), int(nw), int(nh), "Unknown");
        // The size changes last, since the resampling and the log line need the old one.
        o.iWidth = nw;
        o.iHeight = nh;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Static lights baked into vertex colours

bool SceneLightmapManager::ComputeVertexColors( uint32_t iObjectID, uint32_t iSubset )
{
    Object *pObject = pScene ? pScene->GetObjectWithID(iObjectID) : nullptr;
    ObjectShapeAttributes *pShape = pObject && (pObject->GetType() & Object::kTypeShape) ? pObject->GetShapeAttributes() : nullptr;
    GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    const GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
    if (pMesh == nullptr || iSubset >= pMesh->GetSubsetCount() || pMesh->GetSubsetAt(iSubset) == nullptr) return false;
    GFXVertexBuffer *pVB = pMesh->GetSubsetAt(iSubset)->GetVB();
    GFXVertexBuffer *pCB = pInstance->GetColorVB(iSubset);
    const GFXMaterial *pMaterial = pInstance->GetMaterial(iSubset);
    if (pVB == nullptr || pCB == nullptr || pMaterial == nullptr || !pMaterial->IsPreLightingReceiver()) return false;
    // One index runs through both buffers, so their vertex counts must match. Positions are read
    // and colours written; a buffer that is locked for the opposite use is refused.
    if (pVB->GetVertexCount() != pCB->GetVertexCount() || pVB->IsLockedForWriting() || pCB->IsLockedForReading()) return false;
    // A lock someone else holds is used as it is only when it starts at the first vertex
    if ((pVB->IsLocked() && pVB->GetLockOffset() != 0) || (pCB->IsLocked() && pCB->GetLockOffset() != 0) || !pVB->HasPositionInfos()) return false;
    const uint32_t n = pVB->GetVertexCount();
    // A fitting lock that is already held is shared and left in place. The locks taken here, and
    // no others, are released, both at the end and when the second one fails.
    const bool bLockVB = !pVB->IsLockedForReading(), bLockCB = !pCB->IsLockedForWriting();
    if (bLockVB && !pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    if (bLockCB && !pCB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        if (bLockVB) pVB->Unlock();
        return false;
    }

    // The static lights that reach this object
    Array<const Object *, kMemDefault> aLights;
    for (uint32_t i = 0; i < pScene->GetObjectCount(); ++i)
    {
        const Object *p = pScene->GetObjectAt(i);
        const ObjectLightAttributes *l = p && (p->GetType() & Object::kTypeLight) ? p->GetLightAttributes() : nullptr;
        if (l == nullptr || !p->IsVisible() || (l->GetClipMask().GetBits() & pInstance->GetLightMask().GetBits()) == 0) continue;
        // The shift drops the alpha byte, so a light whose red, green and blue are 0 is left out:
        // 0x000000FF becomes 0.
        if (!l->IsActive() || !l->DoAffectObjects() || l->IsDynamic() || (l->GetColor().GetR8G8B8A8() >> 8) == 0) continue;
        // A parent-only light must hang directly under this object. For a group light it is enough
        // that the light's parent is an ancestor of the object.
        if (l->DoAffectParentOnly() && p->GetParent() != pObject) continue;
        if (l->DoAffectGroupOnly() && (p->GetParent() == nullptr || !p->GetParent()->IsAncestorOf(pObject))) continue;
        aLights.Add(p);
    }

    // What a vertex shows with no light on it; the lights add to this.
    const GFXColor oBase = pMaterial->GetEmissive() + pMaterial->GetAmbient() * pScene->GetAmbientColor();
    const Transform &t = pObject->GetTransform();
    for (uint32_t v = 0; v < n; ++v)
    {
        const float *pp = pVB->GetPosition(v);
        Vector3 vPosition(pp[0], pp[1], pp[2]), vNormal(0.0f);
        // Without normals vNormal stays zero, so the dot products below are 0, fail the 0.001 test
        // and leave the vertex with the base colour.
        if (pVB->HasNormalInfos()) { const float *pn = pVB->GetNormal(v); vNormal.Set(pn[0], pn[1], pn[2]); }
        t.LocalToGlobal(vPosition, true, true, true, true);
        t.LocalToGlobal(vNormal, false, true, true, true);
        // The transform can change the length of the normal, and the dot product is the cosine of
        // the angle for unit vectors alone. A zero normal is left as it is, to avoid dividing by
        // zero.
        const float fNormal = vNormal.Length();
        if (fNormal > 0.0f) vNormal = vNormal * (1.0f / fNormal);
        GFXColor oColor = oBase;
        for (const Object *p : aLights)
        {
            const ObjectLightAttributes &l = *p->GetLightAttributes();
            float fIntensity = 0.0f;
            if (l.GetType() == 1)
            {
                const float d2 = p->SqrDistTo(vPosition), r = l.GetRange();
                // Leaving out lights at or beyond their range keeps simple attenuation above 0,
                // and a range of 0 is caught here before the divisions by r. Complex attenuation
                // has no such limit; its cutoff ends it.
                if (!l.UseComplexAttenuation() && d2 >= r * r) continue;
                Vector3 vL = p->GetTransform().GetTranslation(Transform::kGlobalSpace) - vPosition;
                const float fL = vL.Length();
                if (fL > 0.0f) vL = vL * (1.0f / fL);
                const float fDot = vNormal.DotProduct(vL);
                if (fDot <= 0.001f) continue;
                const float d = std::sqrt(d2);
                float a;
                // With d = 5 and r = 10, the stronger form gives 0.5 * 0.5 = 0.25 and the other 1
                // - 0.25 = 0.75.
                if (!l.UseComplexAttenuation()) a = l.UseStrongerAttenuation() ? (1.0f - d / r) * (1.0f - d / r) : 1.0f - (d / r) * (d / r);
                else
                {
                    // The result is not held to 1: r = 10, a square factor of 0.5, a linear factor
                    // of 1 and d = 2 give 10 / (2 + 2) = 2.5.
                    a = r / (l.GetComplexSquareAttenuation() * d2 + l.GetComplexLinearAttenuation() * d);
                    if (!(l.GetComplexAttenuationCutoff() < a)) continue;
                }
                fIntensity = fDot * a;
            }
            else if (l.GetType() == 2)
            {
                // Negated, the direction points from the surface towards the light, as vL does
                // above. Distance and range play no part for this type.
                const Vector3 vL = -p->GetTransform().GetDirection(Transform::kGlobalSpace);
                const float fDot = vNormal.DotProduct(vL);
                if (fDot <= 0.001f) continue;
                fIntensity = fDot;
            }
            else continue;
            if (fIntensity > 0.0f) oColor += l.GetColor() * pMaterial->GetDiffuse() * fIntensity;
        }
        pCB->SetColorRGB(v, oColor);
    }
    if (bLockCB) pCB->Unlock();
    if (bLockVB) pVB->Unlock();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Scene file section

bool SceneLightmapManager::Save( File &oFile )
{
    // Must come before the count is written, so that the count matches the entries that follow.
    RemoveUnusedLightmaps();
    oFile << kSectionVersion << (unsigned int)oLightmaps.GetCount();
    for (uint32_t i = 0; i < oLightmaps.GetCount(); ++i)
    {
        const Lightmap &o = *oLightmaps.GetAt(i);
        const uint32_t s = o.pPixels ? uint32_t(o.GetPixelBytes()) : 0;
        // The casts fix the field widths at 4 + 1 + 2 + 2 + 4 = 13 bytes. Load reads the same
        // widths in the same order and counts on that total, so a change here has to be mirrored
        // there.
        oFile << (unsigned int)*oLightmaps.GetKeyAt(i) << (unsigned char)o.eFormat << (unsigned short)o.iWidth << (unsigned short)o.iHeight << (unsigned int)s;
        if (s > 0) oFile.WriteCompressedBuffer(o.pPixels, s, 1);
    }
    return true;
}

bool SceneLightmapManager::Load( File &oFile )
{
    unsigned char iVersion = 0;
    unsigned int n = 0;
    oFile >> iVersion >> n;
    // Every entry takes at least 13 bytes: a count beyond what is left is cut to it
    n = std::min<unsigned int>(n, oFile.GetReadBytesLeft() / 13);
    const auto Skip = [ ]( ) { Log::Warning(3, "Corrupted lightmap entry skipped"); };
    for (unsigned int i = 0; i < n && oFile.GetReadBytesLeft() >= 13; ++i)
    {
        unsigned int iID = 0, s = 0, z = 0;
        unsigned char eFormat = 0;
        unsigned short w = 0, h = 0;
        oFile >> iID >> eFormat >> w >> h >> s;
        // An entry saved without pixels has nothing after its 13 bytes and adds no lightmap.
        if (s == 0) continue;
        if (iVersion >= 2)
        {
            if (oFile.GetReadBytesLeft() < 4) { Skip(); break; }
            oFile >> z;
        }
        // From version 2 on, a 4-byte packed size and a zlib stream follow the fields; in a lower
        // version the s bytes of pixels follow as they are.
        const uint32_t iStored = iVersion >= 2 ? z : s;
        if (iStored > oFile.GetReadBytesLeft()) { Skip(); break; }   // runs past the section
        // The position is noted and the stored bytes are passed over before the remaining checks,
        // so a rejected entry leaves the file at the next one and the loop can go on. A size that
        // runs past the section gives no such place, hence the break above.
        const uint32_t iAt = oFile.GetOffset();
        oFile.Forward(iStored);
        // Lends its GetPixelBytes to check s against the format and size just read. The packed
        // size must be plausible as well: for s = 12288, z = 11 allows 11 * 1032 + 64 = 11416 and
        // is refused, while z = 12 allows 12448 and passes.
        Lightmap oShape;
        oShape.eFormat = eFormat;
        oShape.iWidth = w;
        oShape.iHeight = h;
        // A zlib stream inflates to at most 1032 times its size: no buffer for more than that
        if (uint64_t(s) != oShape.GetPixelBytes() || (iVersion >= 2 && uint64_t(s) > uint64_t(z) * 1032u + 64u)) { Skip(); continue; }
        uint8_t *pPixels = AllocBytes(s);
        if (pPixels == nullptr) { Skip(); continue; }
        const uint8_t *pStored = oFile.GetStream().GetData(iAt);
        bool bOk = true;
        if (iVersion >= 2)
        {
            // uncompress takes the room available in iInflated and puts the bytes written there,
            // so a stream that ends short of s is refused too.
            uLongf iInflated = uLongf(s);
            bOk = z > 0 && uncompress(pPixels, &iInflated, pStored, uLong(z)) == Z_OK && iInflated == s;
        }
        else std::memcpy(pPixels, pStored, s);
        // AddLightmap refuses an ID that has no shape with a mesh, so the scene's objects must be
        // in place before this section is read. An entry already held for the ID is replaced.
        if (bOk) AddLightmap(iID, LightmapFormat(eFormat), w, h, pPixels);
        else Skip();
        FreeBytes(pPixels);
    }
    // Skipped entries do not make the load fail.
    return true;
}

}} // namespace Corvane::EngineCore
