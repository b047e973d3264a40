// Object selection with the group and hierarchy rules, selection queries and patterns, rectangle
// selection, the copy buffer and the to-be-deleted records.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/Frustum.h"

#include <algorithm>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The topmost ancestor; null for an object without a parent
Object *RootOf( Object *p )
{
    if (!p->HasParent()) return nullptr;
    Object *pRoot = p->GetParent();
    while (pRoot->HasParent() && pRoot->GetParent() != nullptr) pRoot = pRoot->GetParent();
    return pRoot;
}

bool IsGroup( const Object *p )
{
    return (p->GetType() & Object::kTypeGroup) != 0;
}

bool IsInSubtreeOf( const Object *p, const Object *pGroup )
{
    for (const Object *q = p->GetParent(); q != nullptr; q = q->GetParent())
        if (q == pGroup) return true;
    return false;
}

} // namespace

void SceneEditionManager::SetScene( Scene *p )
{
    pScene = p;
    for (uint32_t i = 0; i < oSelections.GetCount(); ++i)
        for (const SelectionItem &o : *oSelections.GetAt(i)) o.iFoundGeneration = 0;
}

Object *SceneEditionManager::FindObject( uint32_t iID ) const
{
    return pScene ? pScene->GetObjectWithID(iID) : nullptr;
}

void SceneEditionManager::SetObjectFlags( Object *p, bool bSelected, bool bImplicitly )
{
    if (ObjectEditionData *pData = p->GetEditionData()) pData->SetSelected(bSelected, bImplicitly);
}

bool SceneEditionManager::IsObjectSelected( const Object *pObject ) const
{
    const ObjectEditionData *pData = pObject ? pObject->GetEditionData() : nullptr;
    return pData != nullptr && pData->IsSelected();
}

// ------------------------------------------------------------------------------------------------
// Selecting objects

void SceneEditionManager::SelectObject( Object *pObject, bool bSelect )
{
    if (pObject == nullptr) return;
    // Under group mode 0 a child stands for its whole hierarchy, reached through the root
    if (Object *pRoot = RootOf(pObject); pRoot != nullptr && eGroupMode == kGroupModeWhole)
    {
        if (eSelectionMode == kSelectionModeRoot) ToggleObjectSelection(pRoot);
        ComputeToolConstraints();
        return;
    }
    if (IsGroup(pObject) && eGroupMode == kGroupModeWhole)
    {
        SetGroupSelected(pObject, bSelect);
    }
    else if (bSelect)
    {
        SelectItem(SelectionItem(kItemObject, pObject->GetID(), 0, 0), true);
        SetObjectFlags(pObject, true, false);
    }
    else
    {
        SelectItem(SelectionItem(kItemObject, pObject->GetID(), 0, 0), false);
        SetObjectFlags(pObject, false, false);
    }
    ComputeToolConstraints();
}

void SceneEditionManager::ToggleObjectSelection( Object *pObject )
{
    if (pObject != nullptr) SelectObject(pObject, !IsObjectSelected(pObject));
}

// Children first, in order, each flagged implicitly selected, a child group's subtree right after
// the child's own item, the group itself last. Hierarchies come from files: the walk keeps its own
// stack instead of recursing.
void SceneEditionManager::SetGroupSelected( Object *pGroup, bool bSelect )
{
    if (pGroup == nullptr) return;
    struct Frame { Object *pGroup; uint32_t iCount, iNext; };
    auto Open = []( Object *g ) -> Frame
    {
        const ObjectGroupAttributes *a = g->GetGroupAttributes();
        return Frame{ g, a ? a->GetSubObjectCount() : 0, 0 };
    };
    std::vector<Frame> aStack;
    aStack.push_back(Open(pGroup));
    while (!aStack.empty())
    {
        Frame &f = aStack.back();
        const ObjectGroupAttributes *a = f.pGroup->GetGroupAttributes();
        if (f.iNext < f.iCount && a != nullptr && f.iNext < a->GetSubObjectCount())
        {
            Object *c = a->GetSubObjectAt(f.iNext++);
            if (c == nullptr) continue;
            const bool bFlagged = IsObjectSelected(c);
            if (bSelect)
            {
                if (!bFlagged) SelectItem(SelectionItem(kItemObject, c->GetID(), 0, 0), true);
                SetObjectFlags(c, true, true);
            }
            else
            {
                if (bFlagged) SelectItem(SelectionItem(kItemObject, c->GetID(), 0, 0), false);
                SetObjectFlags(c, false, false);
            }
            if (IsGroup(c)) aStack.push_back(Open(c));              // f is not used past this point
            continue;
        }
        Object *g = f.pGroup;
        aStack.pop_back();
        if (bSelect)
        {
            if (!IsObjectSelected(g)) SelectItem(SelectionItem(kItemObject, g->GetID(), 0, 0), true);
            SetObjectFlags(g, true, false);                         // bit 0; an implicit flag stays
        }
        else
        {
            SetObjectFlags(g, false, false);
            SelectItem(SelectionItem(kItemObject, g->GetID(), 0, 0), false);
        }
    }
}

// The lists are rebuilt from the selected flags that the objects' edition data carry (a scene
// loaded in authoring mode brings them back); the flags themselves are the source and stay as
// they are, the implicit one included.
void SceneEditionManager::RebuildObjectSelectionFromScene( )
{
    ClearItemSelection(kItemObject);
    if (pScene == nullptr) return;
    SceneObjectIterator it(pScene);
    for (Object *p = it.GetFirstObject(Object::kTypeAny); p != nullptr; p = it.GetNextObject())
        if (IsObjectSelected(p)) SelectItem(SelectionItem(kItemObject, p->GetID(), 0, 0), true);
}

// ------------------------------------------------------------------------------------------------
// Queries

uint32_t SceneEditionManager::SearchSelectedObjectCount( uint32_t iType ) const
{
    return GetSelectedItemCount(SelectionItemType(ObjectListType(iType)));
}

bool SceneEditionManager::AreAllSelectedObjectsOfClass( uint32_t iType ) const
{
    return SearchSelectedObjectCount(iType) == GetSelectedObjectCount();
}

bool SceneEditionManager::IsSelectionMatchingPattern( SelectionPattern e ) const
{
    const uint32_t n = GetSelectedObjectCount();
    switch (uint32_t(e))
    {
    case 0: return n == 0;
    case 1: return n == 1;
    case 3: return n > 1;
    case 4: return pMainObject != nullptr && IsItemSelected(SelectionItem(kItemObject, pMainObject->GetID(), 0, 0));
    case 5: return GetSelectedItemCount(kItemGroup) != 0;
    case 2:
    {
        // A selected group holding in its subtree every other selected object still in the scene
        const ItemList *pList = GetList(kItemObject);
        if (pList == nullptr || pScene == nullptr) return false;
        for (const SelectionItem &g : *pList)
        {
            const Object *pGroup = FindObject(g.iKey);
            if (pGroup == nullptr || !IsGroup(pGroup)) continue;
            bool bAll = true;
            for (const SelectionItem &o : *pList)
            {
                const Object *p = FindObject(o.iKey);
                if (p != nullptr && p != pGroup && !IsInSubtreeOf(p, pGroup)) { bAll = false; break; }
            }
            if (bAll) return true;
        }
        return false;
    }
    default: return false;
    }
}

Object *SceneEditionManager::GetFirstSelectedObject( uint32_t iType, bool b )
{
    const SelectionItem o = GetFirstSelectedItem(SelectionItemType(ObjectListType(iType)), b);
    return o.IsNull() ? nullptr : FindObject(o.iKey);
}

Object *SceneEditionManager::GetLastSelectedObject( uint32_t iType, bool b )
{
    const SelectionItem o = GetLastSelectedItem(SelectionItemType(ObjectListType(iType)), b);
    return o.IsNull() ? nullptr : FindObject(o.iKey);
}

// The object of the first item after the given object's item whose key differs (an object may
// hold several items of one list: parts with two sub-keys would stop a walk by sub-key). The
// cursor, when on one of the object's items, is where the walk starts from.
Object *SceneEditionManager::GetNextSelectedObject( const Object *pObject, uint32_t iType, bool )
{
    const ItemList *pList = GetList(ObjectListType(iType));
    if (pObject == nullptr || pList == nullptr) return nullptr;
    const ItemList &a = *pList;
    const uint32_t iID = pObject->GetID();
    uint32_t i = iItemCursor;
    if (!(i < a.GetCount() && a[i].iKey == iID))
    {
        for (i = 0; i < a.GetCount() && a[i].iKey != iID; ++i) { }
        if (i == a.GetCount()) return nullptr;
    }
    while (i < a.GetCount() && a[i].iKey == iID) ++i;
    if (i == a.GetCount()) return nullptr;
    iItemCursor = i;
    return FindObject(a[i].iKey);
}

// ------------------------------------------------------------------------------------------------
// Rectangle selection

void SceneEditionManager::SelectObjectInRectangle( bool bSelect )
{
    SelectInRectangle(false, bSelect);
}

void SceneEditionManager::ToggleInRectangleSelection( )
{
    SelectInRectangle(true, false);
}

void SceneEditionManager::SelectInRectangle( bool bToggle, bool bSelect )
{
    if (pScene == nullptr) return;
    Object *pCamera = pScene->GetActiveCamera();
    const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pCam == nullptr) return;
    const float x0 = std::min(vRectangleSelectionStart.x, vRectangleSelectionEnd.x);
    const float x1 = std::max(vRectangleSelectionStart.x, vRectangleSelectionEnd.x);
    const float y0 = std::min(vRectangleSelectionStart.y, vRectangleSelectionEnd.y);
    const float y1 = std::max(vRectangleSelectionStart.y, vRectangleSelectionEnd.y);
    const Frustum &oFrustum = pCam->GetFrustum();
    auto Inside = [&]( const Vector3 &v )
    {
        if (!oFrustum.IsInside(v, 0.0f)) return false;
        Vector3 p;
        pCam->ProjectPoint(p, v);
        return x0 < p.x && p.x < x1 && y0 < p.y && p.y < y1 && 0.0f < p.z && p.z < 1.0f;
    };
    auto Apply = [&]( const SelectionItem &o )
    {
        if (bToggle) ToggleItemSelection(o);
        else         SelectItem(o, bSelect);
    };

    switch (uint32_t(eSelectionFilter))
    {
    case kFilterNavigationNodes:
        if (SceneNavigationManager *pNav = pScene->GetNavigationManager())
            for (uint32_t i = 0; i < pNav->GetNodeCount(); ++i)
            {
                if (!Inside(pNav->GetNodePositionAt(i))) continue;
                Apply(SelectionItem(kItemNavigationNode, i, 0, 0));
                pNav->SetNodeSelectedAt(i, bToggle ? !pNav->IsNodeSelectedAt(i) : bSelect);
            }
        return;
    case kFilterTerrainRoadPoints:
        if (Terrain *pTerrain = pScene->GetTerrain())
            for (uint32_t l = 0; l < pTerrain->GetRoadLayerCount(); ++l)
                for (uint32_t r = 0; r < pTerrain->GetRoadLayerCurveCountAt(l); ++r)
                    if (const Curve3 *pCurve = pTerrain->GetRoadLayerPositionCurveAt(l, r))
                        for (uint32_t k = 0; k < pCurve->GetPointCount(); ++k)
                            if (Inside(pCurve->GetPointAt(k))) Apply(SelectionItem(kItemTerrainRoadPoint, l, r, k));
        return;
    case kFilterTerrainChunks:
        if (const Terrain *pTerrain = pScene->GetTerrain())
            for (uint32_t i = 0; i < pTerrain->GetChunkCount(); ++i)
                if (Inside(pTerrain->GetChunkBoundingBoxAt(i).GetCenter())) Apply(SelectionItem(kItemTerrainChunk, i, 0, 0));
        return;
    default:
        break;
    }

    static constexpr uint32_t kFilterBits[16] = { 0, 1, 2, 4, 8, 16, 32, 64, 0, 0, 0, 0, 0, 0, 0, 512 };
    const uint32_t iFilter = uint32_t(eSelectionFilter);
    if (iFilter >= 16 || (iFilter != 0 && kFilterBits[iFilter] == 0)) return;   // 8, 9, 11, 14 and beyond
    const uint32_t iBit = kFilterBits[iFilter];
    // The tool constraints depend only on the final selection: computed once, after the loop
    bool bSelected = false;
    bToolConstraintsDeferred = true;
    SceneObjectIterator it(pScene);
    for (Object *p = it.GetFirstObject(iFilter == 0 ? Object::kTypeAny : iBit); p != nullptr; p = it.GetNextObject())
    {
        // The box centre, else the translation (tested only when it is another point); the
        // cheaper position test first, as most objects of a scene lie outside the rectangle
        const Vector3 vCentre = p->GetBoundingBox().GetCenter();
        if (!Inside(vCentre))
        {
            const Vector3 vTranslation = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
            if (vTranslation == vCentre || !Inside(vTranslation)) continue;
        }
        if (p == pCamera || !TestObjectVisibility(p) || GetLayerFreeze(GetObjectLayer(p))) continue;
        // p comes from the scene's own walk: the lookup by its ID would give p
        pKnownSceneObject = p;
        if (bToggle) ToggleItemSelection(SelectionItem(int32_t(iBit), p->GetID(), 0, 0));
        else         SelectObject(p, bSelect);
        bSelected = bSelected || !bToggle;
        pKnownSceneObject = nullptr;
    }
    bToolConstraintsDeferred = false;
    if (bSelected) ComputeToolConstraints();
}

// ------------------------------------------------------------------------------------------------
// Edit records

void SceneEditionManager::BackupObjectSelection( )
{
    ClearObjectSelectionBackup();
    const ItemList *pList = GetList(kItemObject);
    ObjectFactory *pFactory = Scene::GetObjectFactory();
    if (pList == nullptr || pFactory == nullptr) return;
    for (const SelectionItem &o : *pList)
    {
        Object *p = FindObject(o.iKey);
        if (p == nullptr || (p->HasParent() && eGroupMode == kGroupModeWhole)) continue;
        Object *pCopy = pFactory->CreateObject(p->GetType(), 0);
        if (pCopy == nullptr) continue;
        pCopy->Copy(*p, true);
        if (aCopyBuffer.Add(pCopy) == Array<Object *, 0>::kInvalidIndex) pCopy->Release();
    }
}

// Only an object of the bound scene that the list can hold is taken out: otherwise it stays where
// it is and the caller learns it (a removal without a record could not be undone).
bool SceneEditionManager::SetObjectAsToBeDeleted( Object *pObject )
{
    if (pObject == nullptr || pScene == nullptr || pScene->GetObjectWithID(pObject->GetID()) != pObject) return false;
    if (aToBeDeletedObjects.Add(pObject) == Array<Object *, 0>::kInvalidIndex) return false;
    pObject->AddRef();
    pScene->RemoveObject(pObject, true);
    return true;
}

Object *SceneEditionManager::RestoreLastToBeDeletedObject( )
{
    if (pScene == nullptr || aToBeDeletedObjects.IsEmpty()) return nullptr;
    Object *p = aToBeDeletedObjects.GetLast();
    // The scene takes its reference before the list drops its own; an object whose ID was taken
    // meanwhile stays recorded
    if (!pScene->RestoreObject(p)) return nullptr;
    aToBeDeletedObjects.RemoveLast();
    p->Release();
    return p;
}

}} // namespace Corvane::EngineCore
