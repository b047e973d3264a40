// Buffers a mesh instance builds at run time and never saves: one interleaved vertex stream per
// subset (shared vertices, the instance's colours and lightmap coordinates) for devices that draw
// instances from a single stream, and dynamic index buffers refilled from the subsets' culling trees.
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogRendering = 2;
using VB = GFXVertexBuffer;

// Pads the array with null entries until slot i exists. With 2 entries and i = 4, n is 3 and the
// count becomes 5. A null slot means that nothing has been built for that subset yet.
template<class T> bool GrowTo( Array<T *, kMemDefault> &a, uint32_t i )
{
    if (i < a.GetCount()) return true;
    const uint32_t n = i + 1 - a.GetCount();
    if (!a.Reserve(n)) return false;
    for (uint32_t k = 0; k < n; ++k) a.Add(nullptr);
    return true;
}

// Every need defaults to false, so without a device the formats are the single-texture ones in the
// plain order.
struct DeviceNeeds { bool bMultitexture = false, bReversed = false, bA8R8G8B8 = false; };

DeviceNeeds GetDeviceNeeds( )
{
    DeviceNeeds o;
    if (const GFXDevice *p = Kernel::GetInstance()->pGFXDevice)
    {
        const GFXDevice::Caps &c = *p->GetCaps();
        o.bMultitexture = c.bMultitexture;
        o.bReversed     = c.bReversedVertexLayouts;
        o.bA8R8G8B8     = c.bBGRAVertexColors;
    }
    return o;
}

// The interleaved layout by device, second texture set, skin weights and lightmap coordinates.
VB::VertexFormat InterleavedFormat( const DeviceNeeds &d, bool bSecondSet, bool bSkin, bool bLightMap )
{
    // The reversed order exists here only for the unskinned layout with one texture set; the other
    // formats ignore bReversed.
    const VB::VertexFormat ePlain = d.bReversed ? VB::kVertexFormatTCNP : VB::kVertexFormatPNCT;
    // Without multitexture there is room for one set only, so a second set and lightmap
    // coordinates are left out whatever the arguments say.
    if (!d.bMultitexture)   return bSkin ? VB::kVertexFormatPNCTWM : ePlain;
    if (!bSecondSet)
    {
        if (!bSkin)         return bLightMap ? VB::kVertexFormatPNCTT : ePlain;
        return bLightMap ? VB::kVertexFormatPNCTTWM : VB::kVertexFormatPNCTWM;
    }
    // A lightmap adds one more set behind the subset's own: two sets give PNCTT without it and
    // PNCTTT with it.
    if (!bSkin)             return bLightMap ? VB::kVertexFormatPNCTTT : VB::kVertexFormatPNCTT;
    return bLightMap ? VB::kVertexFormatPNCTTTWM : VB::kVertexFormatPNCTTWM;
}

// One component copied from every vertex of a locked source into a locked target.
struct Copied { int32_t iFrom, iTo; uint32_t n; };

} // namespace

// ---------------------------------------------------------------------------------------------
// Interleaved vertex buffers

GFXVertexBuffer *GFXMeshInstance::GetRuntimeInterleavedVB( uint32_t i )
{
    if (pMesh == nullptr || i >= pMesh->GetSubsetCount()) return nullptr;
    GFXVertexBuffer *pVB = pMesh->GetSubsetAt(i)->GetVB();
    if (pVB == nullptr) return nullptr;
    // The subset's own buffer is enough unless it has a second texture set, the instance has
    // colours for it, or lightmap texturing is on and lightmap coordinates exist.
    const bool bNeeded = pVB->HasTexCoordInfos(1) || HasColorVB(i) ||
                         ((iState & kStateLightMapTexture) && GetLightMapVB(i) != nullptr);
    if (!bNeeded) return pVB;
    // A built buffer is handed out again without comparing it with its sources. After a change of
    // colours, lightmap coordinates or vertices it has to be cleared first to be rebuilt.
    if (GFXVertexBuffer *p = GetBuiltRuntimeInterleavedVB(i)) return p;
    // A failed build falls back to the subset's own vertices, so null comes back only for a
    // missing mesh, a bad index or a subset without vertices.
    return BuildRuntimeInterleavedVB(i) ? aInterleavedVBs[i] : pVB;
}

bool GFXMeshInstance::BuildRuntimeInterleavedVB( uint32_t i )
{
    if (pMesh == nullptr || i >= pMesh->GetSubsetCount()) return false;
    GFXVertexBuffer *pSrc = pMesh->GetSubsetAt(i)->GetVB();
    if (pSrc == nullptr || !GrowTo(aInterleavedVBs, i)) return false;
    // A filled slot counts as success and is left untouched; ClearRuntimeInterleavedVB has to
    // empty it before a rebuild.
    if (aInterleavedVBs[i] != nullptr) return true;

    const DeviceNeeds d = GetDeviceNeeds();
    GFXVertexBuffer *pColors   = GetColorVB(i);
    // Dropping the lightmap here keeps the format choice and the copy further down in agreement,
    // as a device without multitexture gets a format with no set for it.
    GFXVertexBuffer *pLightMap = d.bMultitexture ? GetLightMapVB(i) : nullptr;
    const bool bSecondSet = pSrc->HasTexCoordInfos(1);
    const bool bSkin      = pSrc->HasSkinningInfos();
    const VB::VertexFormat eFormat = InterleavedFormat(d, bSecondSet, bSkin, pLightMap != nullptr);

    GFXVertexBuffer *pNew = nullptr;
    if (!GFXVertexBuffer::Create(eFormat, VB::kUsageStatic, 0, pSrc->GetVertexCount(), &pNew))
    {
        if (pNew) pNew->Release();
        return false;
    }
    // A buffer that cannot be filled is dropped, so that the subset draws from its own vertices.
    if (!pNew->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
    {
        pNew->Release();
        return false;
    }
    // The slot takes over the reference that Create returned, and ClearRuntimeInterleavedVB gives
    // it back.
    aInterleavedVBs[i] = pNew;
    const uint32_t n = pNew->GetVertexCount();
    const uint32_t iStride = pNew->GetVertexSize();
    uint8_t *pOut = pNew->GetLockedData(0);

    if (pSrc->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone))
    {
        // Six entries are the most the calls below can add: position, normal, two texture sets,
        // matrix indices and weights.
        Copied a[6];
        uint32_t c = 0;
        auto Add = [&]( VB::Component e, uint32_t iBytes ) {
            // A negative offset means that the format lacks the component. It is copied only when
            // both buffers have it, so the list may be shorter than the calls suggest.
            if (pSrc->GetOffset(e) >= 0 && pNew->GetOffset(e) >= 0) a[c++] = { pSrc->GetOffset(e), pNew->GetOffset(e), iBytes };
        };
        // The order of these calls matters: the block test below expects position, normal and
        // first set in entries 0, 1 and 2.
        Add(VB::kPosition, 12);
        Add(VB::kNormal, 12);
        Add(VB::kTexCoord0, 8);
        if (d.bMultitexture && bSecondSet) Add(VB::kTexCoord1, 8);
        if (bSkin) { Add(VB::kMatrixIndices, 4); Add(VB::kWeights, 4); }
        const uint8_t *pIn = pSrc->GetLockedData(0);
        const uint32_t iInStride = pSrc->GetVertexSize();
        // The usual subset layout (position, normal, first set side by side) is one block.
        if (c >= 3 && a[0].iFrom == 0 && a[1].iFrom == 12 && a[2].iFrom == 24 && a[0].iTo == 0 && a[1].iTo == 12 && a[2].iTo == 28 && a[0].n + a[1].n + a[2].n == 32)
        {
            for (uint32_t k = 0; k < n; ++k)
            {
                // Bytes 0 to 23 keep their place and bytes 24 to 31 move to 28 to 35. The gap at
                // 24 to 27 belongs to the colour, which is written later.
                std::memcpy(pOut + size_t(k) * iStride, pIn + size_t(k) * iInStride, 24);
                std::memcpy(pOut + size_t(k) * iStride + 28, pIn + size_t(k) * iInStride + 24, 8);
            }
            // The block covered the first three entries; a second set and skinning data, if
            // listed, follow one component at a time.
            for (uint32_t j = 3; j < c; ++j)
                for (uint32_t k = 0; k < n; ++k)
                    std::memcpy(pOut + size_t(k) * iStride + a[j].iTo, pIn + size_t(k) * iInStride + a[j].iFrom, a[j].n);
        }
        else
        {
            // Any other layout, such as a reversed target with the texture coordinates first, is
            // copied component by component with the offsets gathered above.
            for (uint32_t j = 0; j < c; ++j)
                for (uint32_t k = 0; k < n; ++k)
                    std::memcpy(pOut + size_t(k) * iStride + a[j].iTo, pIn + size_t(k) * iInStride + a[j].iFrom, a[j].n);
        }
        pSrc->Unlock();
    }

    // Colours and lightmap coordinates: at most the shorter buffer's vertices
    if (pColors && pColors->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone))
    {
        const uint32_t m = pColors->GetVertexCount() < n ? pColors->GetVertexCount() : n;
        const uint32_t iTo = uint32_t(pNew->GetColorOffset());
        const uint32_t iFrom = uint32_t(pColors->GetColorOffset());
        const uint32_t iInStride = pColors->GetVertexSize();
        const uint8_t *pIn = pColors->GetLockedData(0);
        if (d.bA8R8G8B8)
        {
            for (uint32_t k = 0; k < m; ++k)
            {
                const uint8_t *s = pIn + size_t(k) * iInStride + iFrom;
                // Moves the colour from R, G, B, A bytes to B, G, R, A. Source bytes 10 20 30 FF
                // (hex) give v = FF102030, stored as 30 20 10 FF. Writing single bytes makes the
                // result independent of the processor's byte order.
                const uint32_t v = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
                uint8_t *t = pOut + size_t(k) * iStride + iTo;
                t[0] = uint8_t(v); t[1] = uint8_t(v >> 8); t[2] = uint8_t(v >> 16); t[3] = uint8_t(v >> 24);
            }
        }
        else
        {
            for (uint32_t k = 0; k < m; ++k)
                std::memcpy(pOut + size_t(k) * iStride + iTo, pIn + size_t(k) * iInStride + iFrom, 4);
        }
        pColors->Unlock();
    }
    if (pLightMap && pLightMap->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone))
    {
        // Lightmap coordinates take the set after the subset's own: index 2 behind two sets, index
        // 1 behind one. This has to match the number of sets InterleavedFormat chose.
        const uint8_t iSet = bSecondSet ? 2 : 1;
        pNew->SetLightmapTexCoordIndex(iSet);
        const uint32_t m = pLightMap->GetVertexCount() < n ? pLightMap->GetVertexCount() : n;
        const uint32_t iTo = uint32_t(pNew->GetTexCoordOffset(iSet));
        // In the lightmap's own buffer the coordinates are set 0, whatever set they become in the
        // interleaved one.
        const uint32_t iFrom = uint32_t(pLightMap->GetTexCoordOffset(0));
        const uint32_t iInStride = pLightMap->GetVertexSize();
        const uint8_t *pIn = pLightMap->GetLockedData(0);
        for (uint32_t k = 0; k < m; ++k)
            std::memcpy(pOut + size_t(k) * iStride + iTo, pIn + size_t(k) * iInStride + iFrom, 8);
        pLightMap->Unlock();
    }
    pNew->Unlock();
    return true;
}

void GFXMeshInstance::ClearRuntimeInterleavedVB( uint32_t i )
{
    if (i >= aInterleavedVBs.GetCount() || aInterleavedVBs[i] == nullptr) return;
    GFXVertexBuffer *p = aInterleavedVBs[i];
    // The slot is emptied, not removed, because slots are addressed by subset index and the later
    // ones must not shift.
    aInterleavedVBs[i] = nullptr;
    p->Release();
}

void GFXMeshInstance::ClearRuntimeInterleavedVBs( )
{
    // The array holds plain pointers, so each reference is given back before the entries are
    // dropped.
    for (uint32_t k = aInterleavedVBs.GetCount(); k > 0; --k) ClearRuntimeInterleavedVB(k - 1);
    aInterleavedVBs.RemoveAll(true, true);
}

// ---------------------------------------------------------------------------------------------
// Dynamic index buffers

bool GFXMeshInstance::CreateRuntimeDynamicIB( uint32_t i )
{
    if (pMesh == nullptr || i >= pMesh->GetSubsetCount()) return false;
    GFXMeshSubset *s = pMesh->GetSubsetAt(i);
    const GFXVertexBuffer *pVB = s->GetVB();
    // A skinned instance moves its vertices away from the tree's boxes.
    if (pVB == nullptr || HasSkinningData()) return false;
    if (!GrowTo(aDynamicIBs, i)) return false;
    // An existing buffer is kept, so calling this again for the same subset costs nothing.
    if (aDynamicIBs[i] != nullptr) return true;
    if (pVB->GetVertexCount() > kMaxCullingVertices)
    {
        Log::Warning(kLogRendering, "Could not create culling tree (too much vertices)");
        return false;
    }
    // The tree belongs to the subset, not to this instance: the first instance that needs it
    // builds it and later ones reuse it.
    if (!s->HasCullingTree() && !s->BuildCullingTree(32)) return false;

    const GFXIndexBuffer *pIB = s->GetIB();
    // There is room for the whole subset, for the case that all of it is visible. A subset without
    // indices counts one index per vertex.
    const uint32_t n = pIB ? pIB->GetIndexCount() : pVB->GetVertexCount();
    GFXIndexBuffer *pNew = nullptr;
    if (!GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, n, &pNew))
    {
        if (pNew) pNew->Release();
        return false;
    }
    // No index is usable until UpdateRuntimeDynamicIB has filled the buffer from the tree.
    pNew->SetUsableIndexCount(0);
    aDynamicIBs[i] = pNew;
    iState |= kStateDynamicIBs;
    return true;
}

void GFXMeshInstance::DestroyRuntimeDynamicIB( uint32_t i )
{
    if (i >= aDynamicIBs.GetCount() || aDynamicIBs[i] == nullptr) return;
    GFXIndexBuffer *p = aDynamicIBs[i];
    // This leaves kStateDynamicIBs set even when the last buffer goes; only
    // DestroyRuntimeDynamicIBs clears it. Loops over the slots therefore have to expect null
    // entries.
    aDynamicIBs[i] = nullptr;
    p->Release();
}

void GFXMeshInstance::DestroyRuntimeDynamicIBs( )
{
    for (uint32_t k = aDynamicIBs.GetCount(); k > 0; --k) DestroyRuntimeDynamicIB(k - 1);
    aDynamicIBs.RemoveAll(true, true);
    iState = uint8_t(iState & ~kStateDynamicIBs);
}

bool GFXMeshInstance::UpdateRuntimeDynamicIB( uint32_t i, const Frustum &oFrustum, const Matrix44 *pMatrix )
{
    if (pMesh == nullptr || i >= pMesh->GetSubsetCount()) return false;
    // GetCullingTree goes by the subset's flag, so once the tree has been removed the update fails
    // and the buffer keeps its previous indices.
    const GFXCullingTree *pTree = pMesh->GetSubsetAt(i)->GetCullingTree();
    GFXIndexBuffer *pIB = GetRuntimeDynamicIB(i);
    if (pTree == nullptr || pIB == nullptr) return false;
    return pTree->UpdateIB(pIB, oFrustum, pMatrix);
}

bool GFXMeshInstance::UpdateRuntimeDynamicIBs( const Frustum &oFrustum, const Matrix44 *pMatrix )
{
    // An instance without dynamic buffers has nothing to refill, which counts as success.
    if (!HasRuntimeDynamicIBs()) return true;
    bool bAll = true;
    // Empty slots are skipped, and a failing subset does not stop the others; it only turns the
    // result false.
    for (uint32_t i = 0; i < aDynamicIBs.GetCount(); ++i)
        if (aDynamicIBs[i] != nullptr && !UpdateRuntimeDynamicIB(i, oFrustum, pMatrix)) bAll = false;
    return bAll;
}

GFXIndexBuffer *GFXMeshInstance::ChooseIB( uint32_t i, float fScreenSize ) const
{
    // The culled indices stand for full detail, so they are used from a screen size of 1 upwards.
    // At 0.4, or when no dynamic buffer exists, the subset picks between its base indices and its
    // levels of detail.
    if (fScreenSize >= 1.0f)
        if (GFXIndexBuffer *p = GetRuntimeDynamicIB(i)) return p;
    if (pMesh == nullptr || i >= pMesh->GetSubsetCount()) return nullptr;
    return pMesh->GetSubsetAt(i)->ChooseIB(fScreenSize);
}

}} // namespace Corvane::EngineCore
