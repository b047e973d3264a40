/*
 * Builds, empties, copies and destroys a scene, and answers the terrain and ray questions of
 * particle systems. Construction puts the settings at their defaults before it creates the
 * managers, and destruction runs Clear while those managers still exist, because Clear works
 * through them. Copy goes through Clear as well, then refills terrain and managers, clones the
 * root objects and walks each clone in step with its source to carry over IDs, tags and lightmaps.
 * The particle ray calls form a bracket: rays are cast between a lock that returned true and its
 * unlock.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

// ------------------------------------------------------------------------------------------------
// Life

// Filled before any scene exists, as the engine library loads
constinit Scene::EditionHooks Scene::oEditionHooks;

Scene::Scene( )
{
    // With false, contrast and gamma are reset along with the rest. Many setting members have no
    // initializer in the class, so reading one before these two calls would give an indeterminate
    // value.
    ResetSettings(false);
    ResetOceanSettings();
    // A manager whose allocation fails stays null and the scene lives on without it, which is why
    // Clear, Reinit and Copy test these pointers before use.
    pSoundManager = Memory::New<SceneSoundManager>();
    if (pSoundManager) pSoundManager->SetScene(this);
    pNavigationManager = Memory::New<SceneNavigationManager>();
    if (pNavigationManager) pNavigationManager->SetScene(this);
    pDynamicsManager = Memory::New<SceneDynamicsManager>(this);
    pLightmapManager = Memory::New<SceneLightmapManager>(this);
    pSectorManager = Memory::New<SceneSectorManager>();
    if (pSectorManager) pSectorManager->SetScene(this);
    // Both conditions must hold, so a game outside authoring mode has a null edition manager. A
    // non-null one implies that hooks were set, and the destructor then calls pDestroy untested:
    // the two hooks have to be supplied together.
    if (Kernel::GetInstance()->GetMode() == Kernel::kModeAuthoring && oEditionHooks.pCreate) pEditionManager = oEditionHooks.pCreate(this);
}

Scene::~Scene( )
{
    StopPreloading(true);
    if (pEditionManager) oEditionHooks.pDestroy(pEditionManager);   // while its objects are still there
    pEditionManager = nullptr;
    Clear();
    Memory::Delete(pNavigationManager);
    Memory::Delete(pDynamicsManager);
    Memory::Delete(pLightmapManager);
    Memory::Delete(pSectorManager);
    Memory::Delete(pSoundManager);
    if (!sName.IsEmpty()) Log::MessageF(0, "Closed Scene '%s'", sName.GetSafeBuffer());
    // Clear has already reported the unload through OnSceneUnloaded; this later call takes the
    // scene itself off the factory, once nothing is left in it.
    if (SceneFactory *pFactory = GetFactory()) pFactory->RemoveScene(this);
}

void Scene::Release( )
{
    // DropReference answers true to the caller that gave up the last reference, and only that
    // caller goes on to delete.
    if (!DropReference()) return;
    // A named variable for Memory::Delete, since 'this' is not one. No member may be touched after
    // the delete.
    Scene *pThis = this;
    Memory::Delete(pThis);
}

SceneFactory *Scene::GetFactory( )
{
    return Kernel::GetInstance()->GetSceneFactory();
}

ObjectFactory *Scene::GetObjectFactory( )
{
    return Kernel::GetInstance()->GetObjectFactory();
}

ObjectModelFactory *Scene::GetObjectModelFactory( )
{
    return Kernel::GetInstance()->GetObjectModelFactory();
}

ResourceFactory *Scene::GetResourceFactory( )
{
    return Resource::GetFactory();
}

String Scene::ExtractPackName( bool bWithoutSlash ) const
{
    return sName.TrimAfterLastSlash(bWithoutSlash, true);
}

bool Scene::SetPersistant( const String &sNewName )
{
    // The factory does the work; without one the scene keeps its state and the answer is false.
    SceneFactory *pFactory = GetFactory();
    return pFactory && pFactory->SetScenePersistant(this, sNewName);
}

void Scene::Clear( )
{
    // 1. Players and camera
    RemoveAllPlayers();
    // The active camera is counted, so a reference kept here would hold that object alive past
    // RemoveAllObjects below.
    SetActiveCamera(nullptr);

    // 2. Background and sky textures
    SetBackgroundTexture(nullptr);
    SetBackgroundPixelMap(nullptr);
    // p refers to the array slot itself, so all six slots are emptied and not just a copy of each
    // pointer.
    for (GFXTexture *&p : apSkyBoxTextures) SetCountedTexture(p, nullptr);
    SetCloudsShadowMap(nullptr);
    // The value reads as red, green, blue and alpha, one byte each: 0x7F7F7FFF is 127, 127, 127
    // with alpha 255.
    oSkyBoxColor.SetR8G8B8A8(0x7F7F7FFF);

    // 3. Ocean and the kernel's scene to render
    DestroyOcean(false);
    Kernel *pKernel = Kernel::GetInstance();
    // The kernel must stop rendering this scene before its contents go. Another scene set as the
    // one to render is left in place.
    if (pKernel->bInitialized && pKernel->GetSceneToRenderOnMainRenderTarget() == this)
        pKernel->SetSceneToRenderOnMainRenderTarget(nullptr);

    // 4. Lightmaps, sectors, sound
    if (pLightmapManager) pLightmapManager->Clear();
    if (pSectorManager) pSectorManager->Clear();
    if (pSoundManager)
    {
        pSoundManager->Reinit();
        pSoundManager->RemoveAllReferencedMusics();
    }

    // 5. Objects, terrain, fast lists, dynamics, navigation data
    RemoveAllObjects();
    DestroyTerrain();
    // The per-kind lists point at the same objects as the main table, so they are emptied along
    // with it to leave no stale pointer for the object iterator.
    ClearFastAccessCacheForObject();
    if (pDynamicsManager) pDynamicsManager->Clear();
    if (pNavigationManager)
    {
        // Assigning a fresh manager resets the navigation data in one step. The back pointer is
        // set on the empty one first, so that the live manager still knows its scene after the
        // assignment.
        SceneNavigationManager oEmpty;
        oEmpty.SetScene(this);
        *pNavigationManager = oEmpty;
    }

    // 6. Identifiers and settings (contrast and gamma stay; three colours differ from construction)
    iNextObjectID = 1;
    // Runs before the assignments below so that they win over its defaults. 0x808080FF is 128 for
    // each colour channel, 0x8C808CFF is 140, 128, 140, and of the fog flags only distance fog
    // stays on.
    ResetSettings(true);
    oFogColor.SetR8G8B8A8(0x808080FF);
    oShadowAmbientColor.SetR8G8B8A8(0x808080FF);
    oBackgroundColor.SetR8G8B8A8(0x8C808CFF);
    iFogFlags = kFogDistance;
    // The slots are emptied directly and not through SetColorGradingLUT, which would restart the
    // crossfade.
    SetCountedTexture(pColorGradingLUT, nullptr);
    SetCountedTexture(pColorGradingPreviousLUT, nullptr);

    // 7. State and working lists
    iStateFlags = 0;
    // A tag holds a reference on its object, so a tag left behind would keep a removed object
    // alive.
    RemoveAllObjectTags();
    aScratchObjects.RemoveAll();
    aActiveSensors.RemoveAll();
    RemoveAllPlayers();
    aSensorPairs.RemoveAll();
    aSensorSweep.RemoveAll();
    aLocalPlayersActiveCameras.RemoveAll();

    // 8. The host hears of it
    if (SceneFactory *pFactory = GetFactory()) pFactory->OnSceneUnloaded(this);
}

void Scene::Reinit( )
{
    // The count is read on each pass, so the index stays in range even if the table shrinks during
    // the loop.
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        p->Reinit();
        // Has to follow Reinit, because the sector is worked out from the object as Reinit leaves
        // it.
        UpdateObjectSector(p);
    }
    if (pDynamicsManager) pDynamicsManager->Reinit();
    if (pSoundManager) pSoundManager->Reinit();
    Log::MessageF(0, "Scene '%s' reinitialized", sName.GetSafeBuffer());
}

bool Scene::CreateTerrain( )
{
    // The old terrain goes before the new one is allocated, so a false result leaves the scene
    // with no terrain at all.
    DestroyTerrain();
    pTerrain = Memory::New<Terrain>();
    if (pTerrain == nullptr) return false;
    pTerrain->SetScene(this);
    return true;
}

void Scene::DestroyTerrain( )
{
    // Copy comes here twice, through Clear and then CreateTerrain, so pTerrain must be null again
    // after the first pass.
    if (pTerrain) Memory::Delete(pTerrain);
}

// ------------------------------------------------------------------------------------------------
// Copy

bool Scene::Copy( const Scene &o )
{
    // Without this test, copying a scene onto itself would Clear the very source it is about to
    // read.
    if (&o == this) return true;
    StopPreloading(true);
    Clear();

    if (o.pTerrain && CreateTerrain()) pTerrain->Copy(o.pTerrain);
    if (pNavigationManager && o.pNavigationManager) pNavigationManager->Copy(*o.pNavigationManager);
    if (pSoundManager && o.pSoundManager) pSoundManager->Copy(*o.pSoundManager);
    if (pSectorManager) pSectorManager->Copy(o.pSectorManager);

    ObjectFactory *pFactory = GetObjectFactory();
    // Without an object factory the loop does not run: settings and managers are still copied and
    // the result is still true.
    for (uint32_t i = 0; pFactory && i < o.aObjects.GetCount(); ++i)
    {
        const Object *pSource = *o.aObjects.GetAt(i);
        // Children are skipped because their root's Copy brings them along; cloning them here too
        // would leave duplicates outside the group.
        if (pSource->HasParent()) continue;
        Object *pCopy = pFactory->CreateObject(pSource->GetType(), pSource->GetID());
        if (pCopy == nullptr) continue;
        pCopy->Copy(*pSource, true);
        // IDs go in before AddObject, which is told to keep them and files the object under its
        // ID.
        CopyRecursivelyObjectHierarchyIDs(pSource, pCopy);
        if (AddObject(pCopy, false))
        {
            if (pSource == o.pActiveCamera) SetActiveCamera(pCopy);
            // Tags and lightmaps need the copy's scene and its final ID, and both are known only
            // once AddObject has succeeded.
            CopyRecursivelyObjectHierarchyTags(pSource, pCopy);
            CopyRecursivelyObjectHierarchyLightmaps(pSource, pCopy);
        }
        pCopy->Update(true);
        // Drops the creation reference. The scene's own reference keeps an added object alive, and
        // a copy that could not be added is freed here.
        pCopy->Release();
    }
    // Clear put the counter back to 1, but the objects came in with their source IDs. If those run
    // from 1 to 40, the next generated ID would collide without this.
    ComputeNextValidObjectID();
    CopySettings(o);
    return true;
}

void Scene::CopyRecursivelyObjectHierarchyIDs( const Object *pSource, Object *pCopy )
{
    if (pSource == nullptr || pCopy == nullptr) return;
    pCopy->SetID(pSource->GetID());
    const ObjectGroupAttributes *s = pSource->GetGroupAttributes();
    const ObjectGroupAttributes *c = pCopy->GetGroupAttributes();
    // An object without group attributes is a leaf, and the walk ends there.
    if (s == nullptr || c == nullptr) return;
    // Children are paired by index up to the shorter count: with 5 in the source and 3 in the
    // copy, the first 3 pairs are visited.
    const uint32_t n = s->GetSubObjectCount() < c->GetSubObjectCount() ? s->GetSubObjectCount() : c->GetSubObjectCount();
    for (uint32_t i = 0; i < n; ++i)
        CopyRecursivelyObjectHierarchyIDs(s->GetSubObjectAt(i), c->GetSubObjectAt(i));
}

void Scene::CopyRecursivelyObjectHierarchyTags( const Object *pSource, Object *pCopy )
{
    if (pSource == nullptr || pCopy == nullptr) return;
    const Scene *pFrom = pSource->GetScene();
    Scene *pTo = pCopy->GetScene();
    // The tag is added by the copy's ID, so this walk must come after the IDs are copied. An
    // untagged source gives null and is passed over.
    if (pFrom && pTo)
        if (const String *pTag = pFrom->GetObjectTag(pSource)) pTo->AddObjectTag(*pTag, pCopy->GetID());
    const ObjectGroupAttributes *s = pSource->GetGroupAttributes();
    const ObjectGroupAttributes *c = pCopy->GetGroupAttributes();
    if (s == nullptr || c == nullptr) return;
    const uint32_t n = s->GetSubObjectCount() < c->GetSubObjectCount() ? s->GetSubObjectCount() : c->GetSubObjectCount();
    for (uint32_t i = 0; i < n; ++i)
        CopyRecursivelyObjectHierarchyTags(s->GetSubObjectAt(i), c->GetSubObjectAt(i));
}

void Scene::CopyRecursivelyObjectHierarchyLightmaps( const Object *pSource, Object *pCopy )
{
    if (pSource == nullptr || pCopy == nullptr) return;
    // The type bit is tested first, so shape attributes are asked only of shapes; a null here
    // falls through to the children below.
    const ObjectShapeAttributes *ss = (pSource->GetType() & Object::kTypeShape) ? pSource->GetShapeAttributes() : nullptr;
    ObjectShapeAttributes *cs = (pCopy->GetType() & Object::kTypeShape) ? pCopy->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *si = ss ? ss->GetMeshInstance() : nullptr;
    GFXMeshInstance *ci = cs ? cs->GetMeshInstance() : nullptr;
    const Scene *pFrom = pSource->GetScene();
    Scene *pTo = pCopy->GetScene();
    if (si && ci && si->GetMesh() && ci->GetMesh() && pFrom && pTo && pFrom->pLightmapManager && pTo->pLightmapManager)
    {
        const SceneLightmapManager::Lightmap *l = pFrom->pLightmapManager->GetLightmap(pSource->GetID());
        // The lightmap image goes first, filed under the copy's ID. If the source has none or the
        // add fails, no vertex buffer is copied for this object.
        if (l && pTo->pLightmapManager->AddLightmap(pCopy->GetID(), SceneLightmapManager::LightmapFormat(l->eFormat), l->iWidth, l->iHeight, l->pPixels))
        {
            const uint32_t n = std::min(si->GetMesh()->GetSubsetCount(), ci->GetMesh()->GetSubsetCount());
            for (uint32_t i = 0; i < n; ++i)
            {
                GFXVertexBuffer *v = si->GetLightMapVB(i), *w = nullptr;
                if (v == nullptr || !GFXVertexBuffer::Create(v->GetVertexFormat(), v->GetUsage(), v->GetDeviceFlags(), v->GetVertexCount(), &w)) continue;
                // A buffer with no vertices skips the locking and copying but is still attached
                // below.
                if (v->GetVertexCount() > 0 && v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone))
                {
                    if (w->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
                    {
                        // The source size fits the destination because w was created with the same
                        // vertex format and count.
                        std::memcpy(w->GetLockedData(0), v->GetLockedData(0), size_t(v->GetBufferSize()));
                        w->Unlock();
                    }
                    v->Unlock();
                }
                ci->SetLightMapVB(i, w);
                // Gives back the reference from Create, leaving the buffer to the mesh instance
                // that received it.
                w->Release();
            }
        }
    }
    const ObjectGroupAttributes *s = pSource->GetGroupAttributes();
    const ObjectGroupAttributes *c = pCopy->GetGroupAttributes();
    if (s == nullptr || c == nullptr) return;
    const uint32_t n = s->GetSubObjectCount() < c->GetSubObjectCount() ? s->GetSubObjectCount() : c->GetSubObjectCount();
    for (uint32_t i = 0; i < n; ++i)
        CopyRecursivelyObjectHierarchyLightmaps(s->GetSubObjectAt(i), c->GetSubObjectAt(i));
}

// ------------------------------------------------------------------------------------------------
// Camera

void Scene::SetActiveCamera( Object *pCamera )
{
    // Also protects the count: setting the same camera again would otherwise release it before
    // AddRef, and that could be its last reference.
    if (pCamera == pActiveCamera) return;
    if (pActiveCamera) pActiveCamera->Release();
    pActiveCamera = pCamera;
    if (pCamera)
    {
        pCamera->AddRef();
        // Distance clipping depends on where the camera is, so results from the old one are of no
        // use. Setting null skips this, as there is nothing to measure from.
        ForceDistanceClippingHardUpdate();
    }
}

// ---------------------------------------------------------------------------------------------
// What particle systems ask of the scene

bool Scene::GetParticleTerrainHeight( float x, float z, float &fHeight, Vector3 &vNormal ) const
{
    return pTerrain != nullptr && pTerrain->GetHeightAndNormal(x, z, fHeight, vNormal);
}

// Colliders count only with a dynamics manager to cast against
bool Scene::LockParticleColliders( ) const
{
    if (pDynamicsManager == nullptr) return false;
    SceneObjectIterator it(this);
    if (it.GetFirstObject(Object::kTypeCollider) == nullptr) return false;
    // The lock is the last step, so a false answer means nothing was locked and no unlock is due.
    pDynamicsManager->LockObjectStaticGeom();
    return true;
}

bool Scene::LaunchParticleRay( const Ray3 &oRay, Vector3 &vHitPoint, Vector3 &vHitNormal ) const
{
    // The hit object, distance and surface are asked for because the call needs somewhere to put
    // them, then dropped. The dynamics manager is used untested: call this only after
    // LockParticleColliders returned true.
    Object *pHit = nullptr;
    float fDistance = 0.0f;
    unsigned char iSurface = 0;
    return pDynamicsManager->LaunchRayOnObjectStaticGeom(oRay, pHit, vHitPoint, vHitNormal, fDistance, iSurface);
}

void Scene::UnlockParticleColliders( ) const
{
    pDynamicsManager->UnlockObjectStaticGeom();
}

}} // namespace Corvane::EngineCore
