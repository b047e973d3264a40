/*
 * Builds, resets and destroys the editing state of a scene, and gives Scene the hooks to create,
 * destroy, load and save it. The selection is a table of item lists keyed by type, paired by
 * position with apIndexes, so an item removed from a list must also leave the index at the same
 * place. Clear returns the state to its defaults, and the destructor runs it before freeing the
 * containers. Object references are dropped only after ForgetReleasedObject has cleared the plain
 * pointers to the same object.
 */
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/SceneEditionManagerItemIndex.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/LowLevel/Core/ContainerInstantiation.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

// The containers of the manager
using SelectionItemList = Array<SceneEditionManager::SelectionItem, 0>;
template class Array<SceneEditionManager::SelectionItem, 0>;
VELMO_SORTED_TABLE(IntegerHashTable, unsigned int, SelectionItemList, 0)
VELMO_ARRAY_OF_UNCOMPARABLE(SceneEditionManager::Layer, 0)
VELMO_ARRAY_OF_UNCOMPARABLE(GFXVertexV1N1T2, 0)

namespace {

// The sixteen list types, in the order the lists are made
constexpr int32_t kListTypes[SceneEditionManager::kSelectionListCount] =
{
    -5, -4, -3, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512,
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Life

SceneEditionManager::SceneEditionManager( )
{
    // Every list is added before the loop below pairs them by position, so no later insertion can
    // shift a list away from its index. Negative types are stored as unsigned keys, -5 as
    // 0xFFFFFFFB, and cast back to int32_t when read.
    for (int32_t t : kListTypes) oSelections.AddEmpty(uint32_t(t));
    // One index per list, at the list's place in the table; a list without one is dropped, so that
    // every list present has its index.
    for (uint32_t i = 0; i < oSelections.GetCount(); )
    {
        apIndexes[i] = Memory::New<ItemIndex>();
        if (apIndexes[i] != nullptr) { ++i; continue; }
        // i stays where it is: the next list moves into this place and the same slot of apIndexes
        // is tried for it.
        oSelections.RemoveAt(i);
    }
    uint16_t iLayer = 0;
    AddLayer(iLayer);
}

SceneEditionManager::~SceneEditionManager( )
{
    // Must come first: Clear still needs the selection lists and their indexes, and it releases
    // the objects and the vertex buffer. A scene that is set must still be usable here, because
    // the object selection is cleared through it.
    Clear();
    oSelections.RemoveAll(true);
    for (ItemIndex *&p : apIndexes) Memory::Delete(p);
    aSelectedTerrainModifiers.RemoveAll(true);
    aSelectedTerrainVegetationLayers.RemoveAll(true);
    aSelectedTerrainMaterialLayers.RemoveAll(true);
    aSelectedTerrainRoadLayers.RemoveAll(true);
    aCopyBuffer.RemoveAll(true);
    aLayers.RemoveAll(true);
    aPaintBrushInnerCircle.RemoveAll(true);
    aPaintBrushOuterCircle.RemoveAll(true);
    aPaintBrushSplatVertices.RemoveAll(true);
    aDisplayFilterWords.RemoveAll(true);
}

void SceneEditionManager::Clear( )
{
    SetDisplayFilterString(String());
    RemoveAllLayers();
    for (bool &b : abAxisConstraints) b = false;
    ClearObjectSelection(true);

    EmptyList(kItemTerrainChunk, false);
    aSelectedTerrainMaterialLayers.RemoveAll(false);
    aSelectedTerrainModifiers.RemoveAll(false);
    aSelectedTerrainRoadLayers.RemoveAll(false);
    EmptyList(kItemTerrainRoadPoint, false);
    aSelectedTerrainVegetationLayers.RemoveAll(false);

    ClearObjectSelectionBackup();
    ReleaseToBeDeletedObjects();

    if (pPaintBrushSplatVB != nullptr)
    {
        pPaintBrushSplatVB->Release();
        pPaintBrushSplatVB = nullptr;
    }
    if (pTemporaryPreviewObject != nullptr)
    {
        Object *p = pTemporaryPreviewObject;
        // The member is cleared before the release, which may destroy the object.
        pTemporaryPreviewObject = nullptr;
        ForgetReleasedObject(p);
        p->Release();
    }

    eToolMode = ToolMode(0);
    eToolOption = ToolOption(0);
    iToolSelectedAxis = 0;
    eTranslationToolAxisMode = TranslationToolAxisMode(0);
    eTranslationToolSnapMode = TranslationToolSnapMode(0);
    pPickedObject = nullptr;
    pPickedMaterial = nullptr;
    pPickedParticleSystem = nullptr;
    iPickedMeshSubset = kNone;
    iPickedTerrainChunk = kNone;
    eGroupMode = kGroupModeWhole;
    bSelectionGrayed = false;
    bToolDisabled = false;
    bToolInUse = false;
    eSelectionMode = kSelectionModeRoot;
    eSelectionFilter = kFilterObjects;
    iDisplayFilterMask = kDefaultDisplayFilterMask;
    eMeasureMode = MeasureMode(0);
}

// ------------------------------------------------------------------------------------------------
// Object selection records

void SceneEditionManager::ClearObjectSelection( bool bFromScene )
{
    // Items hold object IDs that only the scene can resolve, so without a scene the object
    // selection stays as it is.
    if (pScene == nullptr) return;
    if (bFromScene)
    {
        ClearObjectSelectionFromScene();
        return;
    }
    if (const ItemList *pObjects = GetList(kItemObject))
    {
        // The flags are cleared before the list is emptied, since the list supplies the IDs. An ID
        // that no longer resolves is skipped.
        for (const SelectionItem &o : *pObjects)
        {
            Object *p = pScene->GetObjectWithID(o.iKey);
            ObjectEditionData *pData = p ? p->GetEditionData() : nullptr;
            if (pData != nullptr) pData->SetSelected(false, false);
        }
    }
    ClearItemSelection(kItemObject);
}

// Deselecting every scene object one by one, in one pass over each list: the object list loses the
// object item of each scene object, each attribute list the items of the scene objects whose type
// has that bit (the collider list is never touched by an object's deselection).
void SceneEditionManager::ClearObjectSelectionFromScene( )
{
    for (uint32_t i = 0; i < oSelections.GetCount(); ++i)
    {
        const int32_t iType = int32_t(*oSelections.GetKeyAt(i));
        // Negative types are not objects' attribute bits, so those lists are left alone.
        if (iType < 0 || iType == kItemCollider) continue;
        ItemList &a = *oSelections.GetAt(i);
        ItemIndex &x = *apIndexes[i];
        // Compacts the list in place: r reads, w writes, and kept items retain their order. For A,
        // B, C with B dropped, A and C end up in front, w is 2 and the last entry is cut off.
        uint32_t w = 0;
        for (uint32_t r = 0; r < a.GetCount(); ++r)
        {
            const SelectionItem o = a[r];
            const Object *p = pScene->GetObjectWithID(o.iKey);
            // An item whose ID finds no object is kept. In the object list only the plain item
            // goes, the one with zeros beside its key.
            const bool bDrop = p != nullptr && (iType == kItemObject ? o == SelectionItem(0, o.iKey, 0, 0)
                                                                     : (p->GetType() & uint32_t(iType)) != 0);
            if (bDrop) x.Remove(o);
            else       a[w++] = o;
        }
        a.RemoveAt(w, a.GetCount() - w);
    }
    SceneObjectIterator it(pScene);
    // Visits all scene objects, not just the listed ones, so a selected flag without a matching
    // item is cleared too.
    for (Object *p = it.GetFirstObject(Object::kTypeAny); p != nullptr; p = it.GetNextObject())
        if (ObjectEditionData *pData = p->GetEditionData()) pData->SetSelected(false, false);
}

void SceneEditionManager::ClearObjectSelectionBackup( )
{
    for (Object *p : aCopyBuffer)
    {
        // Done before Release, after which the object may no longer exist.
        ForgetReleasedObject(p);
        p->Release();
    }
    aCopyBuffer.RemoveAll(false);
}

void SceneEditionManager::ReleaseToBeDeletedObjects( )
{
    for (Object *p : aToBeDeletedObjects)
    {
        ForgetReleasedObject(p);
        p->Release();
    }
    aToBeDeletedObjects.RemoveAll(true);
}

// The plain object pointers must not outlive a reference the manager drops.
void SceneEditionManager::ForgetReleasedObject( const Object *p )
{
    // Compares addresses only and never reads the object.
    if (pMainObject == p)       pMainObject = nullptr;
    if (pPreviewObject == p)    pPreviewObject = nullptr;
    if (pPickedObject == p)     pPickedObject = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Attachment to scenes

void SceneEditionManager::AttachToScenes( )
{
    Scene::EditionHooks o;
    o.pCreate = []( Scene *pScene ) -> SceneEditionManager * {
        SceneEditionManager *p = Memory::New<SceneEditionManager>();
        // The scene is set before the manager is handed over, because ClearObjectSelection does
        // nothing without one. A failed allocation returns null.
        if (p) p->SetScene(pScene);
        return p;
    };
    o.pDestroy = []( SceneEditionManager *p ) { Memory::Delete(p); };
    o.pLoad = []( SceneEditionManager &m, File &f ) { return m.Load(f); };
    o.pSave = []( const SceneEditionManager &m, File &f ) { m.Save(f); };
    Scene::SetEditionHooks(o);
}

}} // namespace Corvane::EngineCore
