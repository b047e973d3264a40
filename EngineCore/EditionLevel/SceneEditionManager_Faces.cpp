// Face selection on a previewed shape: the temporary copy that shows the selected triangles, face
// toggling, and the split of the picked subset into two new meshes.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

using VB = GFXVertexBuffer;

GFXMesh *MeshOf( const Object *p )
{
    const ObjectShapeAttributes *pShape = p ? p->GetShapeAttributes() : nullptr;
    return pShape ? pShape->GetMesh() : nullptr;
}

GFXVertexBuffer *FirstSubsetVB( const GFXMesh *pMesh )
{
    return (pMesh && pMesh->GetSubsetCount() != 0) ? pMesh->GetSubsetAt(0)->GetVB() : nullptr;
}

// The components copied between two buffers: position, normal and texture coordinate sets 0 to
// 2, where both have them, each through its buffer's own offset
class VertexCopier
{
public:
    VertexCopier( const VB &oTo, const VB &oFrom )
    {
        static constexpr struct { VB::Component e; uint8_t n; } kParts[] =
        {
            { VB::kPosition, 12 }, { VB::kNormal, 12 }, { VB::kTexCoord0, 8 }, { VB::kTexCoord1, 8 }, { VB::kTexCoord2, 8 },
        };
        for (const auto &c : kParts)
            if (oTo.GetOffset(c.e) >= 0 && oFrom.GetOffset(c.e) >= 0)
                aParts[iCount++] = { uint8_t(oTo.GetOffset(c.e)), uint8_t(oFrom.GetOffset(c.e)), c.n };
    }
    void Copy( VB &oTo, uint32_t d, const VB &oFrom, uint32_t s ) const      // both locked
    {
        uint8_t *pTo = oTo.GetLockedData(d);
        const uint8_t *pFrom = oFrom.GetLockedData(s);
        for (uint32_t i = 0; i < iCount; ++i)
        {
            // Fixed sizes let the compiler copy with plain moves
            if (aParts[i].n == 12) std::memcpy(pTo + aParts[i].iTo, pFrom + aParts[i].iFrom, 12);
            else                   std::memcpy(pTo + aParts[i].iTo, pFrom + aParts[i].iFrom, 8);
        }
    }

private:
    struct Part { uint8_t iTo, iFrom, n; };
    Part        aParts[5] = { };
    uint32_t    iCount = 0;
};

Vector3 PositionOf( const VB &o, uint32_t i )
{
    const float *p = o.GetPosition(i);
    return Vector3(p[0], p[1], p[2]);
}

// Drops the reference of a new mesh no one else was given
void ReleaseMesh( GFXMesh *&p )
{
    if (p != nullptr) p->Release();
    p = nullptr;
}

} // namespace

GFXVertexBuffer *SceneEditionManager::GetPreviewBuffer( ) const
{
    return FirstSubsetVB(MeshOf(pTemporaryPreviewObject));
}

// ------------------------------------------------------------------------------------------------
// Preview

// The temporary object is created and set up in the same call, so that the first face toggled
// finds its buffer. A null object ends the preview; the temporary object stays until Clear.
void SceneEditionManager::SetTemporaryPreviewObject( Object *pObject )
{
    if (pObject == nullptr)
    {
        if (pTemporaryPreviewObject == nullptr && pPreviewObject == nullptr) return;
        EmptyList(kItemMeshFace, false);
        pPreviewObject = nullptr;
        return;
    }
    if (pObject == pPreviewObject || (pObject->GetType() & uint32_t(kItemShape)) == 0) return;
    EmptyList(kItemMeshFace, false);
    pPreviewObject = pObject;
    if (pTemporaryPreviewObject == nullptr)
        if (ObjectFactory *pFactory = Scene::GetObjectFactory())
            pTemporaryPreviewObject = pFactory->CreateObject(pObject->GetType(), 0);
    if (pTemporaryPreviewObject != nullptr) SetUpPreviewCopy(*pObject);
}

// The copy shows a temporary mesh of one subset whose buffer has the format and vertex count of
// the previewed mesh's first subset, with no usable vertex yet.
void SceneEditionManager::SetUpPreviewCopy( const Object &oSource )
{
    Object &t = *pTemporaryPreviewObject;
    t.Copy(oSource, true);
    ObjectShapeAttributes *pShape = t.GetShapeAttributes();
    ResourceFactory *pResources = Resource::GetFactory();
    if (pShape == nullptr || pResources == nullptr) return;
    pShape->DestroyMeshInstance();
    GFXMesh *pMesh = static_cast<GFXMesh *>(pResources->CreateTemporaryResource(Resource::kTypeMesh));
    if (pMesh == nullptr) return;
    GFXMeshSubset *pSubset = pMesh->CreateSubset();
    const VB *pModel = FirstSubsetVB(MeshOf(&oSource));
    VB *pVB = nullptr;
    if (pSubset != nullptr && pModel != nullptr)
    {
        if (VB::Create(pModel->GetVertexFormat(), VB::kUsageDynamic, 0, pModel->GetVertexCount(), &pVB))
        {
            pVB->SetUsableVertexCount(0);
            pSubset->SetVB(pVB);
        }
        if (pVB != nullptr) pVB->Release();
    }
    pShape->CreateMeshInstance(pMesh);
    pMesh->Release();
}

// ------------------------------------------------------------------------------------------------
// Face toggling

void SceneEditionManager::ToggleObjectFaceSelection( uint32_t iSubset, uint32_t iFace )
{
    if (iSubset != iPickedMeshSubset || pPreviewObject == nullptr) return;
    VB *pPreview = GetPreviewBuffer();
    const GFXMesh *pMesh = MeshOf(pPreviewObject);
    if (pPreview == nullptr || pMesh == nullptr || iSubset >= pMesh->GetSubsetCount()) return;
    const GFXMeshSubset &oSubset = *pMesh->GetSubsetAt(iSubset);
    VB *pSource = oSubset.GetVB();
    GFXIndexBuffer *pIB = oSubset.GetIB(0);
    // Faces are found again by their positions: both buffers need them
    if (pSource == nullptr || pPreview == pSource || pSource->GetPositionOffset() < 0 || pPreview->GetPositionOffset() < 0) return;
    if (iFace >= (pIB ? pIB->GetIndexCount() : pSource->GetVertexCount()) / 3) return;

    // Every buffer locked, or none
    const bool bPreview = pPreview->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone);
    const bool bSource  = bPreview && pSource->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone);
    const bool bIndices = bSource && (pIB == nullptr || pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone));
    uint32_t aCorner[3] = { };
    bool bOk = bIndices;
    for (uint32_t k = 0; k < 3 && bOk; ++k)
    {
        aCorner[k] = pIB ? pIB->GetIndex(3 * iFace + k) : 3 * iFace + k;
        bOk = aCorner[k] < pSource->GetVertexCount();
    }
    if (pIB != nullptr && bIndices) pIB->Unlock();
    const SelectionItem oItem(kItemMeshFace, pPreviewObject->GetID(), iSubset, iFace);
    const uint32_t n = pPreview->GetUsableVertexCount();
    const bool bSelected = IsItemSelected(oItem);
    // A face that does not fit in the preview buffer is not selected
    if (bOk && !bSelected && n + 3 > pPreview->GetVertexCount()) bOk = false;
    if (!bOk)
    {
        if (bSource) pSource->Unlock();
        if (bPreview) pPreview->Unlock();
        return;
    }

    if (bSelected)
    {
        const Vector3 a[3] = { PositionOf(*pSource, aCorner[0]), PositionOf(*pSource, aCorner[1]), PositionOf(*pSource, aCorner[2]) };
        bool bFound = false;
        for (uint32_t i = 0; i + 3 <= n && !bFound; i += 3)
        {
            if (!PositionOf(*pPreview, i).IsEqualTo(a[0], 1e-6f) || !PositionOf(*pPreview, i + 1).IsEqualTo(a[1], 1e-6f) ||
                !PositionOf(*pPreview, i + 2).IsEqualTo(a[2], 1e-6f)) continue;
            std::memmove(pPreview->GetLockedData(i), pPreview->GetLockedData(i + 3), size_t(n - i - 3) * pPreview->GetVertexSize());
            bFound = true;
        }
        pSource->Unlock();
        pPreview->Unlock();
        if (bFound)
        {
            pPreview->SetUsableVertexCount(n - 3);
            SelectItem(oItem, false);
        }
        pTemporaryPreviewObject->Update(true);
        return;
    }
    const VertexCopier oCopier(*pPreview, *pSource);
    for (uint32_t k = 0; k < 3; ++k) oCopier.Copy(*pPreview, n + k, *pSource, aCorner[k]);
    pSource->Unlock();
    pPreview->Unlock();
    pPreview->SetUsableVertexCount(n + 3);
    pTemporaryPreviewObject->Update(true);
    SelectItem(oItem, true);
}

// ------------------------------------------------------------------------------------------------
// Split

// n counts the selected faces of the picked subset below V / 3 (items of other subsets, other
// objects or past the triangles are left out), so that V - 3n never wraps; the copy loop reads
// the same marks, one per triangle, instead of asking the list for each. A true result always
// comes with both meshes in the out pointers; an empty side gets an empty buffer.
bool SceneEditionManager::ExplodeMeshFromSelection( GFXMesh **ppRest, GFXMesh **ppSelection, const String &sRestName, const String &sSelectionName )
{
    if (GetSelectedItemCount(kItemMeshFace) == 0 || pPreviewObject == nullptr || ppRest == nullptr || ppSelection == nullptr) return false;
    GFXMesh *pMesh = MeshOf(pPreviewObject);
    ResourceFactory *pResources = Resource::GetFactory();
    if (pMesh == nullptr || pResources == nullptr || iPickedMeshSubset >= pMesh->GetSubsetCount()) return false;
    GFXMeshSubset &oSubset = *pMesh->GetSubsetAt(iPickedMeshSubset);
    if (oSubset.GetIB(0) != nullptr) oSubset.RemoveIB();
    VB *pSource = oSubset.GetVB();
    // Without a buffer, or with the index buffer still there, the triangles cannot be read in order
    if (pSource == nullptr || oSubset.GetIB(0) != nullptr || !pSource->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone)) return false;

    // One pass over the face list marks the selected triangles and counts them
    const uint32_t iID = pPreviewObject->GetID(), V = pSource->GetVertexCount(), T = V / 3;
    std::vector<uint8_t> aSelected(T, 0);
    uint32_t n = 0;
    for (const SelectionItem &o : *GetList(kItemMeshFace))
    {
        if (o.iKey != iID || o.iSubKey1 != iPickedMeshSubset || o.iSubKey2 >= T || aSelected[o.iSubKey2]) continue;
        aSelected[o.iSubKey2] = 1;
        ++n;
    }

    const VB *pModel = FirstSubsetVB(pMesh);
    const VB::VertexFormat eFormat = (pModel ? pModel : pSource)->GetVertexFormat();
    GFXMesh *apMeshes[2] = { };                                     // rest, selection
    VB *apVBs[2] = { };
    const String *apNames[2] = { &sRestName, &sSelectionName };
    const uint32_t aCounts[2] = { V - 3 * n, 3 * n };
    for (uint32_t k = 0; k < 2; ++k)
    {
        apMeshes[k] = static_cast<GFXMesh *>(pResources->CreatePersistantResource(Resource::kTypeMesh, *apNames[k]));
        GFXMeshSubset *pSubset = apMeshes[k] ? apMeshes[k]->CreateSubset() : nullptr;
        VB *pVB = nullptr;
        if (pSubset != nullptr && VB::Create(eFormat, VB::kUsageStatic, 0, aCounts[k], &pVB))
        {
            pSubset->SetVB(pVB);
            apVBs[k] = pVB;
        }
        if (pVB != nullptr) pVB->Release();
    }

    // An empty buffer has nothing to write and cannot be locked: it counts as locked
    bool abLocked[2] = { };
    for (uint32_t k = 0; k < 2; ++k)
        abLocked[k] = apVBs[k] != nullptr && (aCounts[k] == 0 || apVBs[k]->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    const bool bResult = abLocked[0] && abLocked[1];
    if (bResult)
    {
        const VertexCopier oCopier(*apVBs[0], *pSource);            // both new buffers have one format
        uint32_t aNext[2] = { };
        for (uint32_t i = 0; i < T; ++i)
        {
            const uint32_t k = aSelected[i];
            for (uint32_t c = 0; c < 3; ++c) oCopier.Copy(*apVBs[k], aNext[k]++, *pSource, 3 * i + c);
        }
    }
    for (uint32_t k = 0; k < 2; ++k)
        if (abLocked[k] && aCounts[k] != 0) apVBs[k]->Unlock();
    if (bResult)
    {
        apMeshes[0]->Optimize();
        apMeshes[1]->Optimize();
        *ppRest = apMeshes[0];
        *ppSelection = apMeshes[1];
    }
    else
    {
        ReleaseMesh(apMeshes[0]);
        ReleaseMesh(apMeshes[1]);
    }
    pSource->Unlock();
    pMesh->Optimize();
    return bResult;
}

}} // namespace Corvane::EngineCore
