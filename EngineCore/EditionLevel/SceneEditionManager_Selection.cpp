// Selection items and their lists: the generic operations and the object/attribute cascades.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManagerItemIndex.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

namespace Corvane { namespace EngineCore {

namespace {

// Keeps one ordered list of selected items per item type, each paired with an index that answers
// membership and key counts without a scan. Every change goes through AppendItem, RemoveItem,
// RemoveItemsWithKey or EmptyList, which update list and index together. SelectItem builds on them
// and keeps objects and their attribute items in step: selecting an object brings in its attribute
// items, and selecting an attribute item brings in its object. The reading methods return a
// default item when there is nothing to give, and the first, last and next calls share the cursor
// iItemCursor.
constexpr int32_t kAttributeListTypes[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };

// Accepts exactly the ten types listed above, the single bits from 1 to 512. Clearing the lowest
// set bit must leave nothing: 64 & 63 is 0 and passes, 96 & 95 is 64 and fails.
bool IsAttributeBit( int32_t t )
{
    return t > 0 && t <= 512 && (t & (t - 1)) == 0;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Lists and their indexes

SceneEditionManager::ItemList *SceneEditionManager::GetList( int32_t iType )
{
    // Null for a type that has no list; callers test for this before they use the list or its
    // index.
    return oSelections.Get(uint32_t(iType));
}

const SceneEditionManager::ItemList *SceneEditionManager::GetList( int32_t iType ) const
{
    return oSelections.Get(uint32_t(iType));
}

SceneEditionManager::ItemIndex *SceneEditionManager::GetIndex( int32_t iType ) const
{
    uint32_t i = 0;
    // A list and its index sit at the same position in oSelections and apIndexes. Callers check
    // only the list for null and then use the index, so a type added to one must be added to the
    // other.
    return oSelections.GetIndex(uint32_t(iType), i) ? apIndexes[i] : nullptr;
}

// An item already present keeps its place in the order. The list is filled before the index, so a
// failed addition leaves both without the item.
void SceneEditionManager::AppendItem( int32_t iType, const SelectionItem &o )
{
    ItemList *pList = GetList(iType);
    ItemIndex *pIndex = GetIndex(iType);
    if (pList == nullptr || pIndex->Contains(o)) return;
    SelectionItem oNew(o.iType, o.iKey, o.iSubKey1, o.iSubKey2);    // without an object found for another key
    if (pList->Add(oNew) == ItemList::kInvalidIndex) return;       // out of storage: left out
    pIndex->Add(o);
}

void SceneEditionManager::RemoveItem( int32_t iType, const SelectionItem &o )
{
    ItemList *pList = GetList(iType);
    ItemIndex *pIndex = GetIndex(iType);
    if (pList == nullptr || !pIndex->Contains(o)) return;
    // The most recent items are the likeliest to go: search from the end (items are unique)
    for (uint32_t i = pList->GetCount(); i-- > 0; )
    {
        if (!((*pList)[i] == o)) continue;
        pList->RemoveAt(i);
        break;
    }
    pIndex->Remove(o);
}

// Compacts the list in one pass and keeps the order of the rest. With keys 7, 3, 7, 5 and key 7 to
// remove, 3 and 5 move to the front, w ends at 2 and the last two entries are cut off. The key
// count from the index avoids the pass when there is nothing to remove.
void SceneEditionManager::RemoveItemsWithKey( int32_t iType, uint32_t iKey )
{
    ItemList *pList = GetList(iType);
    ItemIndex *pIndex = GetIndex(iType);
    if (pList == nullptr || pIndex->GetKeyCount(iKey) == 0) return;
    ItemList &a = *pList;
    uint32_t w = 0;
    for (uint32_t r = 0; r < a.GetCount(); ++r)
    {
        const SelectionItem o = a[r];
        if (o.iKey == iKey) pIndex->Remove(o);
        else                a[w++] = o;
    }
    a.RemoveAt(w, a.GetCount() - w);
}

void SceneEditionManager::EmptyList( int32_t iType, bool bFreeStorage )
{
    ItemList *pList = GetList(iType);
    if (pList == nullptr) return;
    pList->RemoveAll(bFreeStorage);
    GetIndex(iType)->Clear();
}

// ------------------------------------------------------------------------------------------------
// Reading the lists

SceneEditionManager::SelectionItem SceneEditionManager::GetFirstSelectedItem( SelectionItemType eType, bool )
{
    const ItemList *pList = GetList(eType);
    if (pList == nullptr || pList->IsEmpty()) return SelectionItem();
    // Starting the cursor here lets GetNextSelectedItem walk the list without searching at each
    // step.
    iItemCursor = 0;
    return pList->GetFirst();
}

SceneEditionManager::SelectionItem SceneEditionManager::GetLastSelectedItem( SelectionItemType eType, bool )
{
    const ItemList *pList = GetList(eType);
    if (pList == nullptr || pList->IsEmpty()) return SelectionItem();
    iItemCursor = pList->GetCount() - 1;
    return pList->GetLast();
}

// The cursor is shared by every list and a removal may leave it past the end: it is checked
// against the count before it is read, and the search is the fallback.
SceneEditionManager::SelectionItem SceneEditionManager::GetNextSelectedItem( const SelectionItem &oItem, bool )
{
    const ItemList *pList = GetList(oItem.iType);
    if (pList == nullptr) return SelectionItem();
    const ItemList &a = *pList;
    uint32_t i = iItemCursor;
    if (!(i < a.GetCount() && a[i] == oItem))
    {
        // The index rules out an item that is not selected before the list is scanned. The scan is
        // also what keeps two interleaved walks over different lists correct, at the price of a
        // search.
        if (!GetIndex(oItem.iType)->Contains(oItem)) return SelectionItem();
        for (i = 0; i < a.GetCount() && !(a[i] == oItem); ++i) { }
        if (i == a.GetCount()) return SelectionItem();
    }
    if (i + 1 >= a.GetCount()) return SelectionItem();
    iItemCursor = i + 1;
    return a[i + 1];
}

// Reads by position and leaves the cursor alone, so it can be used in the middle of a walk.
SceneEditionManager::SelectionItem SceneEditionManager::GetSelectedItemAt( SelectionItemType eType, uint32_t i ) const
{
    const ItemList *pList = GetList(eType);
    return (pList != nullptr && i < pList->GetCount()) ? (*pList)[i] : SelectionItem();
}

uint32_t SceneEditionManager::GetSelectedItemCount( SelectionItemType eType ) const
{
    const ItemList *pList = GetList(eType);
    return pList ? pList->GetCount() : 0;
}

bool SceneEditionManager::IsItemSelected( const SelectionItem &oItem ) const
{
    const ItemIndex *pIndex = GetIndex(oItem.iType);
    return pIndex != nullptr && pIndex->Contains(oItem);
}

// ------------------------------------------------------------------------------------------------
// Changing the selection

void SceneEditionManager::ClearItemSelection( SelectionItemType eType )
{
    if (GetList(eType) == nullptr) return;
    EmptyList(eType, false);
    // Attribute items go with their objects, so all ten lists are emptied, colliders included.
    // Clearing an attribute type alone does not touch the object list.
    if (eType == kItemObject)
    {
        for (int32_t t : kAttributeListTypes) EmptyList(t, false);
    }
    else if (eType == kItemNavigationNode && pScene != nullptr)
    {
        // Navigation nodes carry a selected flag of their own, which is reset on every node and
        // not just on those that were listed.
        if (SceneNavigationManager *pNavigation = pScene->GetNavigationManager())
            for (uint32_t i = 0; i < pNavigation->GetNodeCount(); ++i) pNavigation->SetNodeSelectedAt(i, false);
    }
}

void SceneEditionManager::ToggleItemSelection( const SelectionItem &oItem )
{
    if (GetList(oItem.iType) == nullptr) return;
    SelectItem(oItem, !IsItemSelected(oItem));
}

void SceneEditionManager::SelectItem( const SelectionItem &oItem, bool bSelect )
{
    if (bSelect) AppendItem(oItem.iType, oItem);
    else         RemoveItem(oItem.iType, oItem);

    // Any part of an object makes the object the most recent one; deselecting a part deselects it
    if (IsAttributeBit(oItem.iType))
    {
        // AppendItem would leave an object already listed in its old place, so it is removed first
        // and goes to the end. These are direct list operations, not a call to SelectItem, which
        // would cascade back into the attributes and replace the one part just chosen by all of
        // them.
        RemoveItemsWithKey(kItemObject, oItem.iKey);
        if (bSelect) AppendItem(kItemObject, SelectionItem(kItemObject, oItem.iKey, 0, 0));
    }
    else if (oItem.iType == kItemObject && pScene != nullptr)
    {
        // The known object saves the lookup by ID when it is the one meant. If the scene has no
        // object with this ID, only the object item changes and the attribute lists stay as they
        // are.
        const Object *p = (pKnownSceneObject != nullptr && pKnownSceneObject->GetID() == oItem.iKey) ? pKnownSceneObject
                                                                                                       : pScene->GetObjectWithID(oItem.iKey);
        if (p != nullptr) SelectAttributeItems(*p, bSelect);
    }
}

// An object's attribute items, in the order camera, group, light, sfx, shape, sensor, occluder,
// projector, reflector; colliders get items only when selected directly.
void SceneEditionManager::SelectAttributeItems( const Object &oObject, bool bSelect )
{
    static constexpr int32_t kOrder[] = { 1, 2, 4, 8, 16, 32, 64, 512, 256 };
    const uint32_t iID = oObject.GetID();
    for (int32_t t : kOrder)
    {
        // The bits of the object's type are the same values as the list types: type 18 is 16 + 2
        // and touches lists 2 and 16 only.
        if ((oObject.GetType() & uint32_t(t)) == 0) continue;
        // Old items go even when selecting, so the set is rebuilt from the object's present
        // content and no item remains for, say, an emitter it has lost.
        RemoveItemsWithKey(t, iID);
        if (!bSelect) continue;
        switch (t)
        {
        case kItemSfx:
            if (const ObjectSfxAttributes *pSfx = oObject.GetSfxAttributes())
            {
                // The first sub-key tells the kind and the second the index within it: two
                // emitters and one trail give (0,0), (0,1) and (2,0). An object with none of the
                // three gets no sfx item.
                for (uint32_t i = 0; i < pSfx->GetParticleEmitterCount(); ++i)        AppendItem(t, SelectionItem(t, iID, 0, i));
                for (uint32_t i = 0; i < pSfx->GetParticleAttractorFieldCount(); ++i) AppendItem(t, SelectionItem(t, iID, 1, i));
                for (uint32_t i = 0; i < pSfx->GetPolygonTrailCount(); ++i)           AppendItem(t, SelectionItem(t, iID, 2, i));
            }
            break;
        case kItemShape:
            // Sub-key 0 is the shape itself and 1 its curves, so a shape with two curves gives
            // (0,0), (1,0) and (1,1).
            AppendItem(t, SelectionItem(t, iID, 0, 0));
            if (const ObjectShapeAttributes *pShape = oObject.GetShapeAttributes())
                for (uint32_t i = 0; i < pShape->GetCurveCount(); ++i) AppendItem(t, SelectionItem(t, iID, 1, i));
            break;
        case kItemSensor:
            if (const ObjectSensorAttributes *pSensor = oObject.GetSensorAttributes())
                for (uint32_t i = 0; i < pSensor->GetSensorCount(); ++i) AppendItem(t, SelectionItem(t, iID, i, 0));
            break;
        default:
            AppendItem(t, SelectionItem(t, iID, 0, 0));
            break;
        }
    }
}

}} // namespace Corvane::EngineCore
