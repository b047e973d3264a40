#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

Scene::Scene( )
{
}

Scene::~Scene( )
{
    StopPreloading(true);
    Clear();
    if (!sName.IsEmpty()) Log::MessageF(0, "Closed Scene '%s'", sName.GetSafeBuffer());
    if (SceneFactory *pFactory = GetFactory()) pFactory->RemoveScene(this);
}

void Scene::Release( )
{
    if (!DropReference()) return;
    Scene *pThis = this;
    Memory::Delete(pThis);
}

SceneFactory *Scene::GetFactory( )
{
    return Kernel::GetInstance()->GetSceneFactory();
}

bool Scene::Load( )
{
    // The scene file reader comes with the scene file: until then no scene loads.
    return false;
}

void Scene::Clear( )
{
    RemoveAllPlayers();
    SetActiveCamera(nullptr);
    Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->bInitialized && pKernel->GetSceneToRenderOnMainRenderTarget() == this)
        pKernel->SetSceneToRenderOnMainRenderTarget(nullptr);
    RemoveAllObjects();
    iNextObjectID = 1;
    iStateFlags = 0;
    aLocalPlayersActiveCameras.RemoveAll();
}

void Scene::Reinit( )
{
    Log::MessageF(0, "Scene '%s' reinitialized", sName.GetSafeBuffer());
}

bool Scene::RunOneFrame( float, uint32_t )
{
    return true;
}

bool Scene::AddObject( Object *pObject )
{
    return AddObject(pObject, pObject && !pObject->IsRuntime());
}

bool Scene::AddObject( Object *pObject, bool bTakeNewID )
{
    if (pObject == nullptr) return false;
    const uint32_t iObjectID = bTakeNewID ? iNextObjectID++ : pObject->GetID();
    if (iObjectID == 0)
    {
        Log::Warning(0, "Skipping object with invalid ID");
        return false;
    }
    if (!aObjects.Add(iObjectID, pObject)) return false;
    pObject->SetID(iObjectID);
    if (pObject->GetScene() != this) pObject->SetScene(this);
    pObject->GetTransform().Invalidate();
    return true;
}

bool Scene::RemoveObject( Object *pObject, bool )
{
    if (pObject == nullptr) return false;
    Object **pEntry = aObjects.Get(pObject->GetID());
    if (pEntry == nullptr || *pEntry != pObject)
    {
        Log::WarningF(0, "Trying to remove an object which is not in the scene (ID:%x)", pObject->GetID());
        return false;
    }
    aObjects.Remove(pObject->GetID());
    if (pObject->GetScene()) pObject->SetScene(nullptr);
    return true;
}

bool Scene::RemoveAllObjects( )
{
    // Each object drops the scene's reference: at 0 it goes back to the object pool. The table is
    // emptied first so that nothing reached from a release finds a dead entry.
    IntegerHashTable<Object *, kMemSceneObject> aOld;
    aOld.Copy(aObjects);
    aObjects.RemoveAll();
    for (uint32_t i = 0; i < aOld.GetCount(); ++i)
    {
        Object *p = *aOld.GetAt(i);
        if (p->GetScene() == this) p->SetScene(nullptr);
    }
    // The camera reference is given back here too, so that a direct call loses no reference.
    SetActiveCamera(nullptr);
    iNextObjectID = 1;
    return true;
}

Object *Scene::GetObjectWithID( uint32_t iObjectID ) const
{
    Object *const *p = aObjects.Get(iObjectID);
    return p ? *p : nullptr;
}

void Scene::DeactivateAllObjects( )
{
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (p->IsActive()) p->SetActive(false);
    }
}

void Scene::SetActiveCamera( Object *pCamera )
{
    if (pCamera == pActiveCamera) return;
    if (pActiveCamera) pActiveCamera->Release();
    pActiveCamera = pCamera;
    if (pCamera) pCamera->AddRef();
}

bool Scene::StartPreloading( const Array<String, 0> &, uint8_t )
{
    return false;
}

void Scene::StopPreloading( bool )
{
}

float Scene::StepPreloading( )
{
    return 1.0f;
}

float Scene::GetPreloadingStatus( ) const
{
    return 1.0f;
}

bool Scene::SearchReferencedResources( uint32_t, uint32_t, Array<ResourceRef, 0> &, bool, bool, bool ) const
{
    return false;
}

bool Scene::SearchReferencedObjectModels( uint32_t, Array<ObjectModel *, 0> &, bool ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
