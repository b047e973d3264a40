/*
 * Lets AI scripts and native plug-ins work on a scene: its objects, users and tags, runtime
 * objects, broadcast events, ray casts, terrain, dynamics, ocean and the many look settings. The
 * operations come first and hold the behaviour, including the neutral answers for a missing scene;
 * the Lua functions and the native callbacks after them only resolve handles, convert arguments
 * and push results. Numeric and per-channel look settings go through tables indexed by
 * enumerators, so enumerator order and row order have to agree. Resources and models looked up by
 * name arrive with a reference that the operation releases after handing them on. Events are built
 * argument by argument in the game's message manager and then sent, so each recipient needs its
 * own build and send.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeCallbackOf.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// The game is looked up on each call and not cached. Callers have to handle null.
Game *CurrentGame( )
{
    return Kernel::GetInstance()->GetCurrentGame();
}

// The message being built in m: the event name, then the values
void PushEvent( MessageManager &m, const char *pEvent, const ScriptEventArguments &a )
{
    // The event name has to go in first, with the values following in the order the script gave
    // them. A null name is sent as empty text, so the argument count stays one more than the value
    // count.
    m.PushMessageArgument(pEvent ? pEvent : "");
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(m, a[i]);
}

} // namespace

// Operations: objects, users and tags --------------------------------------------------------------

const String *AIScriptAPI_Scene::GetSceneName( const Scene *p )         { return p ? &p->GetName() : nullptr; }
// Like the other plain getters here, a scene that did not resolve counts as an empty one, so a
// script loop over its objects runs zero times.
uint32_t AIScriptAPI_Scene::GetObjectCount( const Scene *p )            { return p ? p->GetObjectCount() : 0u; }
// Null stands for a missing scene here, and the bindings pass it on as an object handle without a
// further test.
Object *AIScriptAPI_Scene::GetObjectAt( const Scene *p, uint32_t i )    { return p ? p->GetObjectAt(i) : nullptr; }
uint32_t AIScriptAPI_Scene::GetUserCount( const Scene *p )              { return p ? p->GetPlayerCount() : 0u; }

// The scene only yields a player's ID for a position; the current game turns that ID into the
// player. Both are therefore needed, and either one missing gives null.
GamePlayer *AIScriptAPI_Scene::GetUserAt( const Scene *p, uint32_t i )
{
    const Game *pGame = CurrentGame();
    // The position is checked before it is used: with two users, 0 and 1 are accepted and 2 gives
    // null.
    if (p == nullptr || pGame == nullptr || i >= p->GetPlayerCount()) return nullptr;
    return pGame->GetPlayer(p->GetPlayerIDAt(i));
}

uint32_t AIScriptAPI_Scene::GetTaggedObjectCount( const Scene *p )      { return p ? p->GetTaggedObjectCount() : 0u; }
Object *AIScriptAPI_Scene::GetTaggedObjectAt( const Scene *p, uint32_t i ) { return p ? p->GetTaggedObjectAt(i) : nullptr; }
// Takes the same position as GetTaggedObjectAt, so a script can walk objects and their tags side
// by side with one index.
const String *AIScriptAPI_Scene::GetTaggedObjectTagAt( const Scene *p, uint32_t i ) { return p ? p->GetObjectTagAt(i) : nullptr; }
Object *AIScriptAPI_Scene::GetTaggedObject( const Scene *p, const String &sTag ) { return p ? p->GetTaggedObject(sTag) : nullptr; }

const String *AIScriptAPI_Scene::GetObjectTag( const Scene *p, const Object *pObject )
{
    // An object that belongs to another scene is treated as untagged, so the lookup is made only
    // for this scene's own objects.
    if (p == nullptr || pObject == nullptr || pObject->GetScene() != p) return nullptr;
    return p->GetObjectTag(pObject);
}

// Sets or clears a tag. A non-empty text adds the tag and returns what the scene reports; an empty
// text removes the object's tag and returns true, also when it had none. False without an attempt
// means a missing scene or object, or an object of another scene.
bool AIScriptAPI_Scene::SetObjectTag( Scene *p, Object *pObject, const String &sTag )
{
    if (p == nullptr || pObject == nullptr || pObject->GetScene() != p) return false;
    // The tag table is keyed by object ID here, so the object has to have its final ID before it
    // is tagged.
    if (!sTag.IsEmpty()) return p->AddObjectTag(sTag, pObject->GetID());
    // The scene removes tags by their text, not by object, so the current text has to be looked up
    // first.
    if (const String *pOld = p->GetObjectTag(pObject))
    {
        const String sOld = *pOld;                                  // the table entry goes with the tag
        p->RemoveObjectTag(sOld);
    }
    return true;
}

// Operations: runtime objects ---------------------------------------------------------------------

Object *AIScriptAPI_Scene::CreateRuntimeObject( Scene *p, const String &sModel )
{
    // Creates an object from a model, or a bare one for an empty name, and puts it in the scene.
    // Null comes back without a scene or game, for an unknown model, or when the game cannot
    // create the object.
    Game *pGame = CurrentGame();
    if (p == nullptr || pGame == nullptr) return nullptr;
    Object *pObject = nullptr;
    // An empty model name asks for an object without a model. Only this branch sets the visibility
    // explicitly; with a model, it is left to the creation from that model.
    if (sModel.IsEmpty())
    {
        pObject = pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
        if (pObject) pObject->SetVisible(true);
    }
    else
    {
        ObjectModelFactory *f = Kernel::GetInstance()->GetObjectModelFactory();
        // The name is completed against the running AI model before the lookup, so a script can
        // name models of its own package briefly. The model arrives with a reference held for this
        // function.
        ObjectModel *pModel = f ? f->GetObjectModel(ScriptAPICall::ResolveRunningAIModelResourceName(sModel)) : nullptr;
        // An unknown name ends the call before anything is created, so there is nothing to undo.
        if (pModel == nullptr) return nullptr;
        pObject = pGame->CreateRuntimeObject(pModel, Object::kRuntimeIDFlag);
        // Gives back the lookup's reference whether or not the creation worked, so a failed
        // creation does not leave the model held.
        pModel->Release();
    }
    if (pObject) p->AddObject(pObject);                             // a runtime object keeps its ID
    return pObject;
}

// Takes the object out of everything that refers to it, first the tag table, then the parent's
// group, and destroys it last. The order matters because the earlier steps still need the live
// object.
void AIScriptAPI_Scene::DestroyRuntimeObject( Scene *p, Object *pObject )
{
    Game *pGame = CurrentGame();
    // Objects that were not made at run time are silently left alone, so a script cannot destroy
    // the scene's authored objects with this call.
    if (p == nullptr || pObject == nullptr || pGame == nullptr || !pObject->IsRuntime()) return;
    if (const String *pTag = p->GetObjectTag(pObject))
    {
        // The tag is copied because the pointer refers to the table's own text, which the removal
        // below takes away while it is still being used as the key.
        const String sTag = *pTag;
        p->RemoveObjectTag(sTag);
    }
    if (Object *pParent = pObject->GetParent())
    {
        // The extra reference keeps the parent alive while its child and possibly its group
        // attributes are removed. The Release below balances it on both paths.
        pParent->AddRef();
        if (ObjectGroupAttributes *pGroup = pParent->GetGroupAttributes())
        {
            pGroup->RemoveSubObject(pObject, false);
            // A group that has lost its last child stops being a group. With two children left
            // after the removal, the attributes stay.
            if (pGroup->GetSubObjectCount() == 0) pParent->DestroyGroupAttributes();
        }
        pParent->Release();
    }
    // The object is named by its ID, which is read here while the object still exists. The pointer
    // must not be used after this call.
    pGame->DestroyRuntimeObject(pObject->GetID(), true, true);
}

// Merges the objects of a group into one new runtime object. The group is only the source here:
// this function neither removes nor destroys it.
Object *AIScriptAPI_Scene::CombineRuntimeObjectsGroup( Scene *p, Object *pGroup )
{
    Game *pGame = CurrentGame();
    if (p == nullptr || pGroup == nullptr || pGame == nullptr) return nullptr;
    // The target is created without a model, because its content comes from the combination below.
    Object *pObject = pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
    if (pObject == nullptr) return nullptr;
    // The target exists before the combination is tried, so a failure has to destroy it again;
    // otherwise each failed call would leave an empty object in the game.
    if (!Object::CombineObjectsGroup(pGroup, pObject, String(), true))
    {
        pGame->DestroyRuntimeObject(pObject->GetID(), false, true);
        return nullptr;
    }
    // The object joins the scene only after it has been filled, so a failed combination leaves the
    // scene as it was.
    p->AddObject(pObject);
    return pObject;
}

// Operations: events to all -----------------------------------------------------------------------

void AIScriptAPI_Scene::SendEventToAllUsers( const Scene *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    // Sends the event to the scene itself and then to each local player who is in that scene.
    // Without a game or message manager nothing is sent.
    const Game *pGame = CurrentGame();
    MessageManager *m = pGame ? pGame->GetMessageManager() : nullptr;
    if (p == nullptr || m == nullptr) return;
    // The null is replaced once here, because the same model name is used for all sends below.
    if (pModel == nullptr) pModel = "";
    // The message is built in the manager shared by the game, so nothing else may push arguments
    // between this call and the send that follows it.
    PushEvent(*m, pEvent, a);
    // The scene gets its message first and once, even when no local player is present.
    m->SendAIMessage(p, pModel, MessageManager::kTypeSceneHandler);
    for (uint32_t i = 0; i < pGame->GetLocalPlayerCount(); ++i)
    {
        const GamePlayer *pUser = pGame->GetLocalPlayerAt(i);
        // Local players who are not in this scene are skipped. The test comes before the push, so
        // no half-built message is left behind for a skipped player.
        if (pUser == nullptr || !p->ContainsPlayer(pUser->GetID())) continue;
        // The arguments are pushed anew for each player, because each send goes out with the
        // arguments built just before it.
        PushEvent(*m, pEvent, a);
        m->SendAIMessage(pUser, pModel, MessageManager::kTypeUserHandler);
    }
}

// Sends the event to the AI instances of the scene's objects, either those of one named model or,
// for the name "*", those whose model handles the event.
void AIScriptAPI_Scene::SendEventToAllObjects( const Scene *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    const Game *pGame = CurrentGame();
    MessageManager *m = pGame ? pGame->GetMessageManager() : nullptr;
    // An empty model name sends nothing here, unlike the version for users, which passes an empty
    // name on.
    if (p == nullptr || m == nullptr || pModel == nullptr || pModel[0] == '\0') return;
    // Only the exact text "*" is the wildcard. Something like "Door*" is compared as an ordinary
    // model name.
    const bool bAny = std::strcmp(pModel, "*") == 0;
    // Both strings are built once before the loops, because they are compared against each
    // instance of each object. With the wildcard the model name is not looked at.
    const String sModel(bAny ? "" : pModel), sEvent(pEvent ? pEvent : "");
    SceneObjectIterator it(p);
    // The walk is limited to objects with an AI controller, of whatever object type.
    for (Object *pObject = it.GetFirstObjectWithAIController(Object::kTypeAny); pObject; pObject = it.GetNextObject())
    {
        const AIController *c = pObject->GetAIController();
        if (c == nullptr) continue;
        // An object can run several models at once, and each match gets its own message: with "*",
        // two instances whose models both handle the event make two messages for that object.
        for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
        {
            const AIInstance *pInstance = c->GetAIInstanceAt(i);
            const AIModel *pInstanceModel = pInstance ? pInstance->GetModel() : nullptr;
            if (pInstanceModel == nullptr) continue;
            // The two modes filter differently. The wildcard asks whether the model has a handler
            // for the event; a named model is matched by name alone, and the message is sent
            // without looking for a handler.
            if (bAny ? !pInstanceModel->HasHandler(sEvent) : !(pInstanceModel->GetName() == sModel)) continue;
            PushEvent(*m, pEvent, a);
            // The instance's own model name is used, not the script's text, so the wildcard also
            // produces messages addressed to a definite model.
            m->SendAIMessage(pObject, pInstanceModel->GetName().GetBuffer(), MessageManager::kTypeObjectHandler);
        }
    }
}

// Operations: ray casts ---------------------------------------------------------------------------

namespace {

// The least length used for sensor and terrain casts. A request of 0 or of -3 is cast with this
// value, while 5 stays 5.
constexpr float kMinSensorRayLength = 0.00001f;

// Sensor and chunk casts: a short or NaN length becomes the least one
float LengthenedRay( float f )  { return f > kMinSensorRayLength ? f : kMinSensorRayLength; }

} // namespace

// Makes the direction a unit vector, so only its heading counts and the reach comes from fLength
// alone: direction (0, 0, 5) with length 10 reaches 10 units, not 50.
Ray3 AIScriptAPI_Scene::BuildRay( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength )
{
    return Ray3(vOrigin, vDirection.Normalized(), fLength);
}

// Casts against the static collision geometry. The length is passed on as given, without the
// minimum that the sensor and terrain casts apply.
bool AIScriptAPI_Scene::GetFirstHitCollider( Scene *p, const RayArguments &r, RayHit &h )
{
    SceneDynamicsManager *m = p ? p->GetDynamicsManager() : nullptr;
    if (m == nullptr) return false;
    Object *pHit = nullptr;
    unsigned char iSurface = 0;
    // Point, normal and distance are written straight into the caller's hit by the cast; the
    // object and the surface ID go through locals and are copied only after a hit.
    if (!m->LaunchRayOnObjectStaticGeom(BuildRay(r.vOrigin, r.vDirection, r.fLength), pHit, h.vPoint, h.vNormal, h.fDistance, iSurface)) return false;
    h.pObject = pHit;
    h.iID = iSurface;
    return true;
}

// The same cast limited to one surface ID. The ID reported in the hit is the one asked for, since
// the cast gives none back.
bool AIScriptAPI_Scene::GetFirstHitColliderWithID( Scene *p, const RayArguments &r, uint8_t iSurfaceID, RayHit &h )
{
    SceneDynamicsManager *m = p ? p->GetDynamicsManager() : nullptr;
    if (m == nullptr) return false;
    Object *pHit = nullptr;
    if (!m->LaunchRayOnObjectStaticGeomWithSurfaceID(BuildRay(r.vOrigin, r.vDirection, r.fLength), pHit, h.vPoint, h.vNormal, h.fDistance, iSurfaceID)) return false;
    h.pObject = pHit;
    h.iID = iSurfaceID;
    return true;
}

namespace {

// A sensor hit: the squared distance made a distance, kept only within the given length
bool SensorHit( bool bHit, Object *pHit, float fSqrDistance, uint8_t iID, float fLength, AIScriptAPI_Scene::RayHit &h )
{
    // Shared last step of the three sensor casts. It fills only object, distance and ID, so the
    // bindings for sensors ask for neither point nor normal.
    if (!bHit) return false;
    // The root is taken only after a hit, since the value means nothing for a miss. A squared
    // distance of 9 becomes 3.
    const float d = std::sqrt(fSqrDistance);
    // The cast may have used a longer ray than requested, so the result is compared with the
    // original length: a distance of 3 is kept for a length of 5 and dropped for a length of 2.
    if (d > fLength) return false;
    h.pObject = pHit;
    h.fDistance = d;
    h.iID = iID;
    return true;
}

} // namespace

// Casts against sensors and reports the nearest one the scene finds, with its ID. This needs only
// the scene itself, not its dynamics manager.
bool AIScriptAPI_Scene::GetFirstHitSensor( Scene *p, const RayArguments &r, RayHit &h )
{
    if (p == nullptr) return false;
    Object *pHit = nullptr;
    float d = 0.0f;
    uint8_t iID = 0;
    const bool b = p->GetFirstHitSensorObject(BuildRay(r.vOrigin, r.vDirection, LengthenedRay(r.fLength)), pHit, d, iID);
    // The length handed on here is the script's own one, not the lengthened one, which is what
    // makes the check in SensorHit meaningful.
    return SensorHit(b, pHit, d, iID, r.fLength, h);
}

// Limits the cast to sensors with one ID, and reports that ID back because the scene call returns
// none.
bool AIScriptAPI_Scene::GetFirstHitSensorWithID( Scene *p, const RayArguments &r, uint8_t iSensorID, RayHit &h )
{
    if (p == nullptr) return false;
    Object *pHit = nullptr;
    float d = 0.0f;
    const bool b = p->GetFirstHitSensorObjectWithID(BuildRay(r.vOrigin, r.vDirection, LengthenedRay(r.fLength)), pHit, d, iSensorID);
    return SensorHit(b, pHit, d, iSensorID, r.fLength, h);
}

// Limits the cast to sensors whose ID lies between two values. The ID of the sensor found is not
// known beforehand, so it comes back through iID.
bool AIScriptAPI_Scene::GetFirstHitSensorWithIDInRange( Scene *p, const RayArguments &r, uint8_t iMin, uint8_t iMax, RayHit &h )
{
    if (p == nullptr) return false;
    Object *pHit = nullptr;
    float d = 0.0f;
    uint8_t iID = 0;
    const bool b = p->GetFirstHitSensorObjectWithIDInRange(BuildRay(r.vOrigin, r.vDirection, LengthenedRay(r.fLength)), pHit, d, iID, iMin, iMax);
    return SensorHit(b, pHit, d, iID, r.fLength, h);
}

// Casts against the terrain geometry. It reports a chunk number in place of an object, so
// h.pObject is not set here.
bool AIScriptAPI_Scene::GetFirstHitTerrainChunk( Scene *p, const RayArguments &r, RayHit &h )
{
    SceneDynamicsManager *m = p ? p->GetDynamicsManager() : nullptr;
    if (m == nullptr) return false;
    unsigned iChunk = 0;
    unsigned char iSurface = 0;
    float d = 0.0f;
    // The distance goes into a local, so h.fDistance changes only for an accepted hit. Point and
    // normal are written directly and may have changed even when the function returns false, so
    // callers must test the result before reading them.
    if (!m->LaunchRayOnTerrainStaticGeom(BuildRay(r.vOrigin, r.vDirection, LengthenedRay(r.fLength)), iChunk, h.vPoint, h.vNormal, d, iSurface)) return false;
    // This distance is used as it comes, with no square root. The comparison undoes the
    // lengthening of the ray, as in the sensor casts.
    if (d > r.fLength) return false;
    h.iChunk = iChunk;
    h.fDistance = d;
    h.iID = iSurface;
    return true;
}

// Operations: terrain ------------------------------------------------------------------------------

namespace {

// Joins the two reasons for having no terrain, no scene and a scene without one, into a single
// null that the functions below test.
Terrain *TerrainOf( const Scene *p )  { return p ? p->GetTerrain() : nullptr; }

} // namespace

// Returns false without a terrain and also when the terrain has no height for the point. The
// height should be read only after true.
bool AIScriptAPI_Scene::GetTerrainHeight( const Scene *p, float x, float z, float &fHeight )
{
    const Terrain *t = TerrainOf(p);
    return t && t->GetHeight(x, z, fHeight);
}

Vector3 AIScriptAPI_Scene::GetTerrainNormal( const Scene *p, float x, float z )
{
    // Straight up is the answer for a missing terrain, so scripts get a usable unit vector in that
    // case too.
    Vector3 v(0.0f, 1.0f, 0.0f);
    if (const Terrain *t = TerrainOf(p)) t->GetNormal(x, z, v);     // unchanged outside the terrain
    return v;
}

// The value -1 marks a missing terrain and so stays distinct from a progress of 0 for a terrain
// that has just begun to load.
float AIScriptAPI_Scene::GetTerrainStatus( const Scene *p )
{
    const Terrain *t = TerrainOf(p);
    return t ? t->GetLoadingProgress() : -1.0f;
}

void AIScriptAPI_Scene::SetTerrainTextureFilteringMode( Scene *p, uint8_t i )     { if (Terrain *t = TerrainOf(p)) t->SetTextureFilteringMode(i); }
// What scripts call the LOD switch threshold is the terrain's node screen size threshold.
void AIScriptAPI_Scene::SetTerrainLODSwitchThreshold( Scene *p, float f )         { if (Terrain *t = TerrainOf(p)) t->SetNodeScreenSizeThreshold(f); }

// Sets the limit of one vegetation layer. What scripts call instances are anchors to the terrain.
void AIScriptAPI_Scene::SetTerrainVegetationLayerMaxVisibleInstances( Scene *p, uint32_t iLayer, uint32_t n )
{
    Terrain *t = TerrainOf(p);
    // The index comes from a script and is checked here before use: with three layers, 3 and above
    // are ignored. The two setters that follow repeat the same guard.
    if (t && iLayer < t->GetVegetationLayerCount()) t->SetVegetationLayerMaxVisibleAnchorsAt(iLayer, n);
}

void AIScriptAPI_Scene::SetTerrainVegetationLayerVisible( Scene *p, uint32_t iLayer, bool b )
{
    Terrain *t = TerrainOf(p);
    if (t && iLayer < t->GetVegetationLayerCount()) t->SetVegetationLayerEnabledAt(iLayer, b);
}

void AIScriptAPI_Scene::SetTerrainVegetationLayerTextureFilteringMode( Scene *p, uint32_t iLayer, uint8_t i )
{
    Terrain *t = TerrainOf(p);
    // The setting concerns the grass textures of the layer.
    if (t && iLayer < t->GetVegetationLayerCount()) t->SetVegetationLayerGrassTextureFilteringModeAt(iLayer, i);
}

uint32_t AIScriptAPI_Scene::GetTerrainVegetationLayerCount( const Scene *p )
{
    const Terrain *t = TerrainOf(p);
    // A missing terrain has zero layers, which agrees with the setters above rejecting every index
    // in that case.
    return t ? t->GetVegetationLayerCount() : 0u;
}

// Operations: dynamics and settings ---------------------------------------------------------------

namespace {

// One null covers both a missing scene and a scene without a dynamics manager, so the setters
// below drop the value and the getters fall back to a default.
SceneDynamicsManager *DynamicsOf( const Scene *p )   { return p ? p->GetDynamicsManager() : nullptr; }

} // namespace

void AIScriptAPI_Scene::SetDynamicsTimeStep( Scene *p, float f )
{
    if (SceneDynamicsManager *d = DynamicsOf(p)) d->SetFixedTimeStep(f);
}

float AIScriptAPI_Scene::GetDynamicsTimeStep( const Scene *p )
{
    const SceneDynamicsManager *d = DynamicsOf(p);
    // Without a manager the engine's default step is returned and not 0, so a script that divides
    // by the step still gets a usable number.
    return d ? d->GetFixedTimeStep() : SceneDynamicsManager::kDefaultFixedTimeStep;
}

void AIScriptAPI_Scene::SetDynamicsIterationsPerStep( Scene *p, uint32_t n )
{
    // The count is passed on as it comes; no limit is applied at this level.
    if (SceneDynamicsManager *d = DynamicsOf(p)) d->SetIterationsPerStep(n);
}

uint32_t AIScriptAPI_Scene::GetDynamicsIterationsPerStep( const Scene *p )
{
    const SceneDynamicsManager *d = DynamicsOf(p);
    // Falls back to the default count for the same reason as the time step: the answer describes a
    // default simulation, not a missing one.
    return d ? d->GetIterationsPerStep() : SceneDynamicsManager::kDefaultIterations;
}

void AIScriptAPI_Scene::SetDynamicsGravity( Scene *p, const Vector3 &v )
{
    if (SceneDynamicsManager *d = DynamicsOf(p)) d->SetGlobalGravity(v);
}

Vector3 AIScriptAPI_Scene::GetDynamicsGravity( const Scene *p )
{
    const SceneDynamicsManager *d = DynamicsOf(p);
    // Here the fallback is zero gravity and not a default constant, unlike the time step and
    // iteration getters above.
    return d ? d->GetGlobalGravity() : Vector3(0.0f, 0.0f, 0.0f);
}

void AIScriptAPI_Scene::SetPaused( Scene *p, bool b )           { if (p) p->SetPaused(b); }
// A missing scene counts as not paused.
bool AIScriptAPI_Scene::IsPaused( const Scene *p )              { return p && p->IsPaused(); }

// One entry point for eight settings, chosen by enumerator. The script names and the scene's names
// differ: a "min" size becomes the scene's clip size, and a shadow "max" distance becomes its clip
// distance.
void AIScriptAPI_Scene::SetThreshold( Scene *p, Threshold e, float f )
{
    if (p == nullptr) return;
    // There is no default label, so compilers that check enumerations can point out a new
    // enumerator that has no case here.
    switch (e)
    {
        case kPerPixelLightingMinScreenSize:    p->SetClipPerPixelLightingScreenSize(f); break;
        case kNormalMappingMinScreenSize:       p->SetClipNormalMappingScreenSize(f); break;
        case kNormalMappingFadeScreenSize:      p->SetFadeNormalMappingScreenSize(f); break;
        case kSpecularLightingMinScreenSize:    p->SetClipSpecularLightingScreenSize(f); break;
        case kSpecularLightingFadeScreenSize:   p->SetFadeSpecularLightingScreenSize(f); break;
        case kDynamicShadowsFadeDistance:       p->SetShadowFadeDistance(f); break;
        case kDynamicShadowsMaxDistance:        p->SetShadowClipDistance(f); break;
        case kPotentiallyOccludedObjectMaxSize: p->SetPotentiallyOccludedObjectMaxSize(f); break;
        // The count is listed only to complete the switch, and does nothing.
        case kThresholdCount:                   break;
    }
}

// Mirrors the setter. A new threshold needs a case in both functions, with a fallback chosen for a
// missing scene.
float AIScriptAPI_Scene::GetThreshold( const Scene *p, Threshold e )
{
    // The scene is tested inside each case because the fallback depends on the setting: 0 for the
    // screen sizes, 9999 for the two shadow distances and the occluded object size.
    switch (e)
    {
        case kPerPixelLightingMinScreenSize:    return p ? p->GetClipPerPixelLightingScreenSize() : 0.0f;
        case kNormalMappingMinScreenSize:       return p ? p->GetClipNormalMappingScreenSize() : 0.0f;
        case kNormalMappingFadeScreenSize:      return p ? p->GetFadeNormalMappingScreenSize() : 0.0f;
        case kSpecularLightingMinScreenSize:    return p ? p->GetClipSpecularLightingScreenSize() : 0.0f;
        case kSpecularLightingFadeScreenSize:   return p ? p->GetFadeSpecularLightingScreenSize() : 0.0f;
        case kDynamicShadowsFadeDistance:       return p ? p->GetShadowFadeDistance() : 9999.0f;
        case kDynamicShadowsMaxDistance:        return p ? p->GetShadowClipDistance() : 9999.0f;
        case kPotentiallyOccludedObjectMaxSize: return p ? p->GetPotentiallyOccludedObjectMaxSize() : 9999.0f;
        case kThresholdCount:                   break;
    }
    // Reached only for the count or for a value outside the enumeration.
    return 0.0f;
}

bool AIScriptAPI_Scene::SetSoundReverbPreset( Scene *p, uint32_t iPreset )
{
    SceneSoundManager *s = p ? p->GetSoundManager() : nullptr;
    // False covers a missing scene, a missing sound manager and a preset the manager does not
    // accept, so the script cannot tell these apart.
    return s && s->SetSoundReverbPreset(iPreset);
}

void AIScriptAPI_Scene::SetSoundReverbLevel( Scene *p, float f )
{
    // Unlike the preset setter this reports nothing, so a missing sound manager goes unnoticed by
    // the caller.
    if (SceneSoundManager *s = p ? p->GetSoundManager() : nullptr) s->SetSoundReverbLevel(f);
}

void AIScriptAPI_Scene::Sectorize( Scene *p )
{
    // The variable is declared in the condition, so a missing scene and a missing sector manager
    // both end in the same null test.
    if (SceneSectorManager *s = p ? p->GetSectorManager() : nullptr) s->Sectorize();
}

// Operations: look settings -------------------------------------------------------------------------

namespace {

// Not above lo (NaN included) gives lo, not below hi gives hi
float Clamp( float f, float lo, float hi )  { return !(f > lo) ? lo : (f < hi ? f : hi); }

// One setting of a table row: the scene's setter and getter
struct LookNumberAccess
{
    // Plain function pointers suffice because the lambdas in the table capture nothing and convert
    // to them.
    void  (*pSet)( Scene &, float );
    float (*pGet)( const Scene & );
    // The value a getter reports when the scene is missing. Rows that give no third entry get 0;
    // only the last row of the table below overrides it, with 9999.
    float fNeutral = 0.0f;                                          // unresolved
};

// Indexed directly by LookNumber, so the rows must stand in the order of the enumerators. A new
// enumerator needs its row at the same place: a row left out at the end would hold null pointers,
// and the first call through it would crash. One setter limits its input, the ocean depth
// attenuation, where 40 is stored as 32 and both -1 and NaN as 0.
const LookNumberAccess aLookNumbers[AIScriptAPI_Scene::kLookNumberCount] =
{
    { [] ( Scene &s, float f ) { s.SetFogDensity(f); },             [] ( const Scene &s ) { return s.GetFogDensity(); } },
    { [] ( Scene &s, float f ) { s.SetDistanceFogStart(f); },       [] ( const Scene &s ) { return s.GetDistanceFogStart(); } },
    { [] ( Scene &s, float f ) { s.SetHeightFogLevel(f); },         [] ( const Scene &s ) { return s.GetHeightFogLevel(); } },
    { [] ( Scene &s, float f ) { s.SetHeightFogDensityFactor(f); }, [] ( const Scene &s ) { return s.GetHeightFogDensityFactor(); } },
    { [] ( Scene &s, float f ) { s.SetContrastMaster(f); },         [] ( const Scene &s ) { return s.GetContrastMaster(); } },
    { [] ( Scene &s, float f ) { s.SetGammaMaster(f); },            [] ( const Scene &s ) { return s.GetGammaMaster(); } },
    { [] ( Scene &s, float f ) { s.SetBloomExposure(f); },          [] ( const Scene &s ) { return s.GetBloomExposure(); } },
    { [] ( Scene &s, float f ) { s.SetBloomThreshold(f); },         [] ( const Scene &s ) { return s.GetBloomThreshold(); } },
    { [] ( Scene &s, float f ) { s.SetBloomColoring(f); },          [] ( const Scene &s ) { return s.GetBloomColoring(); } },
    { [] ( Scene &s, float f ) { s.SetBloomMotionBlur(f); },        [] ( const Scene &s ) { return s.GetBloomMotionBlur(); } },
    { [] ( Scene &s, float f ) { s.SetSSAOMaster(f); },             [] ( const Scene &s ) { return s.GetSSAOMaster(); } },
    { [] ( Scene &s, float f ) { s.SetSSAODistance(f); },           [] ( const Scene &s ) { return s.GetSSAODistance(); } },
    { [] ( Scene &s, float f ) { s.SetSSAOSamples(f); },            [] ( const Scene &s ) { return s.GetSSAOSamples(); } },
    { [] ( Scene &s, float f ) { s.SetSSAODepthBias(f); },          [] ( const Scene &s ) { return s.GetSSAODepthBias(); } },
    { [] ( Scene &s, float f ) { s.SetColorGradingMaster(f); },     [] ( const Scene &s ) { return s.GetColorGradingMaster(); } },
    { [] ( Scene &s, float f ) { s.SetColorGradingLUTCrossfadeTime(f); }, [] ( const Scene &s ) { return s.GetColorGradingLUTCrossfadeTime(); } },
    { [] ( Scene &s, float f ) { s.SetOceanWavesAmplitude(f); },    [] ( const Scene &s ) { return s.GetOceanWavesAmplitude(); } },
    { [] ( Scene &s, float f ) { s.SetOceanWavesMeanHeight(f); },   [] ( const Scene &s ) { return s.GetOceanWavesMeanHeight(); } },
    { [] ( Scene &s, float f ) { s.SetOceanWavesWindSpeed(f); },    [] ( const Scene &s ) { return s.GetOceanWavesWindSpeed(); } },
    { [] ( Scene &s, float f ) { s.SetOceanUnderwaterFogDensity(f); }, [] ( const Scene &s ) { return s.GetOceanUnderwaterFogDensity(); } },
    { [] ( Scene &s, float f ) { s.SetOceanFoamMapTiling(f); },     [] ( const Scene &s ) { return s.GetOceanFoamMapTiling(); } },
    { [] ( Scene &s, float f ) { s.SetOceanNormalMapTiling(f); },   [] ( const Scene &s ) { return s.GetOceanNormalMapTiling(); } },
    { [] ( Scene &s, float f ) { s.SetOceanReflectionNoiseScale(f); }, [] ( const Scene &s ) { return s.GetOceanReflectionNoiseScale(); } },
    { [] ( Scene &s, float f ) { s.SetOceanRefractionNoiseScale(f); }, [] ( const Scene &s ) { return s.GetOceanRefractionNoiseScale(); } },
    { [] ( Scene &s, float f ) { s.SetOceanFresnelPower(f); },      [] ( const Scene &s ) { return s.GetOceanFresnelPower(); } },
    { [] ( Scene &s, float f ) { s.SetOceanFresnelBias(f); },       [] ( const Scene &s ) { return s.GetOceanFresnelBias(); } },
    { [] ( Scene &s, float f ) { s.SetOceanReflectorOffset(f); },   [] ( const Scene &s ) { return s.GetOceanReflectorOffset(); } },
    { [] ( Scene &s, float f ) { s.SetOceanDepthAttenuationFactor(Clamp(f, 0.0f, 32.0f)); }, [] ( const Scene &s ) { return s.GetOceanDepthAttenuationFactor(); } },
    { [] ( Scene &s, float f ) { s.SetOceanReflectedObjectsMaxSurfaceDistance(f); }, [] ( const Scene &s ) { return s.GetOceanReflectedObjectsMaxSurfaceDistance(); }, 9999.0f },
};

// Red, green, blue, master of one channel group (no master: null)
struct LookChannelsAccess
{
    // The position is the channel: 0 red, 1 green, 2 blue, 3 master. A group without a master has
    // null at position 3 in both arrays, and callers must test that entry before calling it.
    void  (*apSet[4])( Scene &, float );
    float (*apGet[4])( const Scene & );
};

// Rows follow the order of the LookChannels enumerators, as in the table above. The last row, the
// ambient occlusion colour, is the one without a master.
const LookChannelsAccess aLookChannels[AIScriptAPI_Scene::kLookChannelsCount] =
{
    { { [] ( Scene &s, float f ) { s.SetLevelsRed(f); }, [] ( Scene &s, float f ) { s.SetLevelsGreen(f); },
        [] ( Scene &s, float f ) { s.SetLevelsBlue(f); }, [] ( Scene &s, float f ) { s.SetLevelsMaster(f); } },
      { [] ( const Scene &s ) { return s.GetLevelsRed(); }, [] ( const Scene &s ) { return s.GetLevelsGreen(); },
        [] ( const Scene &s ) { return s.GetLevelsBlue(); }, [] ( const Scene &s ) { return s.GetLevelsMaster(); } } },
    { { [] ( Scene &s, float f ) { s.SetSaturationRed(f); }, [] ( Scene &s, float f ) { s.SetSaturationGreen(f); },
        [] ( Scene &s, float f ) { s.SetSaturationBlue(f); }, [] ( Scene &s, float f ) { s.SetSaturationMaster(f); } },
      { [] ( const Scene &s ) { return s.GetSaturationRed(); }, [] ( const Scene &s ) { return s.GetSaturationGreen(); },
        [] ( const Scene &s ) { return s.GetSaturationBlue(); }, [] ( const Scene &s ) { return s.GetSaturationMaster(); } } },
    { { [] ( Scene &s, float f ) { s.SetMonochromeRed(f); }, [] ( Scene &s, float f ) { s.SetMonochromeGreen(f); },
        [] ( Scene &s, float f ) { s.SetMonochromeBlue(f); }, [] ( Scene &s, float f ) { s.SetMonochromeMaster(f); } },
      { [] ( const Scene &s ) { return s.GetMonochromeRed(); }, [] ( const Scene &s ) { return s.GetMonochromeGreen(); },
        [] ( const Scene &s ) { return s.GetMonochromeBlue(); }, [] ( const Scene &s ) { return s.GetMonochromeMaster(); } } },
    { { [] ( Scene &s, float f ) { s.SetSSAORed(f); }, [] ( Scene &s, float f ) { s.SetSSAOGreen(f); },
        [] ( Scene &s, float f ) { s.SetSSAOBlue(f); }, nullptr },
      { [] ( const Scene &s ) { return s.GetSSAORed(); }, [] ( const Scene &s ) { return s.GetSSAOGreen(); },
        [] ( const Scene &s ) { return s.GetSSAOBlue(); }, nullptr } },
};

// Reads a look colour as the scene stores it. Its counterpart for writing is SetLookColor, and a
// new colour needs a case in both.
GFXColor LookColorOf( const Scene &s, AIScriptAPI_Scene::LookColor e )
{
    switch (e)
    {
        case AIScriptAPI_Scene::kBackgroundColor:       return s.GetBackgroundColor();
        case AIScriptAPI_Scene::kSkyBoxColor:           return s.GetSkyBoxColor();
        case AIScriptAPI_Scene::kAmbientColor:          return s.GetAmbientColor();
        case AIScriptAPI_Scene::kShadowAmbientColor:    return s.GetShadowAmbientColor();
        case AIScriptAPI_Scene::kFogColor:              return s.GetFogColor();
        case AIScriptAPI_Scene::kOceanUnderwaterFogColor: return s.GetOceanUnderwaterFogColor();
        case AIScriptAPI_Scene::kLookColorCount:        break;
    }
    // Transparent black for the count or a value outside the enumeration, so the caller has a
    // defined colour to unpack.
    return GFXColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// A colour byte read back: byte / 255
float Component( uint32_t iByte )   { return float(iByte & 0xFFu) / 255.0f; }

// The resource of a script's name, completed against the running model's namespaces (a reference)
Resource *FindResource( uint32_t iType, const String &sName )
{
    // Callers own one reference to a non-null result and must release it once they have handed the
    // resource on. Null means no factory or no resource of that name and type.
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    return f ? f->GetResource(iType, ScriptAPICall::ResolveRunningAIModelResourceName(sName)) : nullptr;
}

} // namespace

void AIScriptAPI_Scene::SetLookColor( Scene *p, LookColor e, float r, float g, float b )
{
    if (p == nullptr) return;
    // Scripts give three components, so the colour starts out opaque. This opacity is stored for
    // each colour except the background.
    GFXColor c(r, g, b, 1.0f);
    switch (e)
    {
        // The background keeps its own opacity, which scripts set separately through
        // SetBackgroundOpacity. Its byte is copied from the current colour so that repeated colour
        // changes do not shift it by rounding.
        case kBackgroundColor:      c.SetA8(uint8_t(p->GetBackgroundColor().GetR8G8B8A8() & 0xFFu)); p->SetBackgroundColor(c); break;
        case kSkyBoxColor:          p->SetSkyBoxColor(c); break;
        case kAmbientColor:         p->SetAmbientColor(c); break;
        case kShadowAmbientColor:   p->SetShadowAmbientColor(c); break;
        case kFogColor:             p->SetFogColor(c); break;
        case kOceanUnderwaterFogColor: p->SetOceanUnderwaterFogColor(c); break;
        case kLookColorCount:       break;
    }
}

// Returns the colour as it was stored, in steps of 1/255, so a component may differ slightly from
// the number a script set.
Vector3 AIScriptAPI_Scene::GetLookColor( const Scene *p, LookColor e )
{
    if (p == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
    const uint32_t c = LookColorOf(*p, e).GetR8G8B8A8();
    // Red is the top byte, then green, then blue. For 0xFF800040 the shifts give 255, 128 and 0,
    // so the result is 1, about 0.502 and 0. Component masks the higher bits, which is why the
    // shifted values need no mask here.
    return Vector3(Component(c >> 24), Component(c >> 16), Component(c >> 8));
}

// The background colour and its opacity are one value in the scene, so the colour is read, changed
// and written back whole.
void AIScriptAPI_Scene::SetBackgroundOpacity( Scene *p, float f )
{
    if (p == nullptr) return;
    GFXColor c = p->GetBackgroundColor();
    c.SetAF(f);
    p->SetBackgroundColor(c);
}

// The opacity is the low byte, so no shift is needed. A missing scene reads as opaque.
float AIScriptAPI_Scene::GetBackgroundOpacity( const Scene *p )   { return p ? Component(p->GetBackgroundColor().GetR8G8B8A8()) : 1.0f; }

void AIScriptAPI_Scene::SetLookNumber( Scene *p, LookNumber e, float f )
{
    // The enumerator is used as an array index, so it is checked first. The count itself is not a
    // valid row.
    if (p && e < kLookNumberCount) aLookNumbers[e].pSet(*p, f);
}

float AIScriptAPI_Scene::GetLookNumber( const Scene *p, LookNumber e )
{
    // This check has to come before the scene test, because the fallback for a missing scene is
    // read from the table as well.
    if (e >= kLookNumberCount) return 0.0f;
    return p ? aLookNumbers[e].pGet(*p) : aLookNumbers[e].fNeutral;
}

// Writes one group of channels. For a group without a master, fMaster is ignored.
void AIScriptAPI_Scene::SetLookChannels( Scene *p, LookChannels e, float r, float g, float b, float fMaster )
{
    if (p == nullptr || e >= kLookChannelsCount) return;
    const LookChannelsAccess &a = aLookChannels[e];
    // The only entry that may be null is the master's, so it alone is tested; the three colour
    // channels are present in each row.
    if (a.apSet[3]) a.apSet[3](*p, fMaster);
    a.apSet[0](*p, r);
    a.apSet[1](*p, g);
    a.apSet[2](*p, b);
}

// Fills four numbers: red, green, blue and master. The result tells whether the scene was read;
// the array is defined either way.
bool AIScriptAPI_Scene::GetLookChannels( const Scene *p, LookChannels e, float (&a)[4] )
{
    // Clearing first lets callers ignore the result and push the numbers directly, and gives 0 for
    // a master that the group does not have.
    for (float &f : a) f = 0.0f;
    if (p == nullptr || e >= kLookChannelsCount) return false;
    // A missing master getter is skipped and leaves its 0 in place.
    for (int i = 0; i < 4; ++i) if (aLookChannels[e].apGet[i]) a[i] = aLookChannels[e].apGet[i](*p);
    return true;
}

// An empty name removes the texture, while a name that is not found leaves the current one. A
// misspelt name therefore shows up as no change.
void AIScriptAPI_Scene::SetBackgroundTexture( Scene *p, const String &sName )
{
    if (p == nullptr) return;
    if (sName.IsEmpty()) { p->SetBackgroundTexture(nullptr); return; }
    if (Resource *r = FindResource(Resource::kTypeTexture, sName))
    {
        p->SetBackgroundTexture(static_cast<GFXTexture *>(r));
        // The reference from the lookup ends here, after the scene has been given the texture.
        r->Release();
    }
}

// Follows the same rules as SetBackgroundTexture, for a pixel map: empty removes, unknown keeps.
void AIScriptAPI_Scene::SetBackgroundPixelMap( Scene *p, const String &sName )
{
    if (p == nullptr) return;
    if (sName.IsEmpty()) { p->SetBackgroundPixelMap(nullptr); return; }
    if (Resource *r = FindResource(Resource::kTypePixelMap, sName))
    {
        p->SetBackgroundPixelMap(static_cast<GFXPixelMap *>(r));
        r->Release();
    }
}

void AIScriptAPI_Scene::SetBackgroundTextureUVOffset( Scene *p, const Vector2 &v )  { if (p) p->SetBackgroundTextureUVOffset(v); }
void AIScriptAPI_Scene::SetBackgroundTextureUVScale( Scene *p, const Vector2 &v )   { if (p) p->SetBackgroundTextureUVScale(v); }
void AIScriptAPI_Scene::SetBackgroundTextureFilteringMode( Scene *p, uint8_t i )    { if (p) p->SetBackgroundTextureFilteringMode(i); }

// The two directions are separate settings in the scene, so both are written on each call.
void AIScriptAPI_Scene::SetBackgroundTextureAddressingMode( Scene *p, uint8_t iU, uint8_t iV )
{
    if (p == nullptr) return;
    p->SetBackgroundTextureWrapU(iU);
    p->SetBackgroundTextureWrapV(iV);
}

// Sets one of the six faces. Unlike the background texture, a name that is not found clears the
// face, because the null result of the lookup is passed on.
void AIScriptAPI_Scene::SetSkyBoxFaceMap( Scene *p, uint8_t iFace, const String &sName )
{
    if (p == nullptr) return;
    Resource *r = sName.IsEmpty() ? nullptr : FindResource(Resource::kTypeTexture, sName);
    GFXTexture *t = static_cast<GFXTexture *>(r);
    // The numbers go round the horizon first and then up and down: 0 is -Z, 1 is +X, 2 is +Z, 3 is
    // -X, 4 is +Y and 5 is -Y. Scripts depend on this numbering.
    switch (iFace)
    {
        case 0: p->SetSkyBoxTextureNegativeZ(t); break;
        case 1: p->SetSkyBoxTexturePositiveX(t); break;
        case 2: p->SetSkyBoxTexturePositiveZ(t); break;
        case 3: p->SetSkyBoxTextureNegativeX(t); break;
        case 4: p->SetSkyBoxTexturePositiveY(t); break;
        case 5: p->SetSkyBoxTextureNegativeY(t); break;
        default: break;
    }
    // Placed after the switch so that the reference is given back for an unknown face number too,
    // where the texture was looked up but not used.
    if (r) r->Release();
}

// Covers the two scrolling speeds of the ocean maps; a value that is neither has no effect.
void AIScriptAPI_Scene::SetLookVector( Scene *p, LookVector e, const Vector2 &v )
{
    if (p == nullptr) return;
    if (e == kOceanFoamMapScrollingSpeed)          p->SetOceanFoamMapScrollingSpeed(v);
    else if (e == kOceanNormalMapScrollingSpeed)   p->SetOceanNormalMapScrollingSpeed(v);
}

Vector2 AIScriptAPI_Scene::GetLookVector( const Scene *p, LookVector e )
{
    if (p && e == kOceanFoamMapScrollingSpeed)     return p->GetOceanFoamMapScrollingSpeed();
    if (p && e == kOceanNormalMapScrollingSpeed)   return p->GetOceanNormalMapScrollingSpeed();
    // Reached without a scene or for an unknown enumerator; a zero speed means the map does not
    // scroll.
    return Vector2(0.0f, 0.0f);
}

// Operations: ocean ---------------------------------------------------------------------------------

bool AIScriptAPI_Scene::CreateOcean( Scene *p, uint16_t iGridSize, float fUnitSize, float fWavesTiling )
{
    // False without a scene; otherwise the scene decides and its answer is returned.
    return p && p->CreateOcean(iGridSize, fUnitSize, fWavesTiling);
}

void AIScriptAPI_Scene::DestroyOcean( Scene *p )                    { if (p) p->DestroyOcean(false); }

float AIScriptAPI_Scene::GetOceanHeight( const Scene *p, float x, float z )
{
    // The ocean is tested first, so the height function is called only when there is one. A result
    // of 0 can thus mean either no ocean or a surface at 0.
    return (p && p->HasOcean()) ? p->GetOceanHeightAtPoint(x, z) : 0.0f;
}

Vector3 AIScriptAPI_Scene::GetOceanNormal( const Scene *p, float x, float z )
{
    // Without an ocean the surface counts as flat, with the normal pointing straight up.
    return (p && p->HasOcean()) ? p->GetOceanNormalAtPoint(x, z) : Vector3(0.0f, 1.0f, 0.0f);
}

void AIScriptAPI_Scene::SetOceanSurfaceColor( Scene *p, float r, float g, float b )
{
    // The surface colour belongs to the reflector, so an ocean without one ignores the call. The
    // other three functions for this colour and its factor use the same condition.
    if (p == nullptr || p->GetOceanReflector() == nullptr) return;
    GFXColor c(r, g, b, 1.0f);
    // The opacity byte of this colour holds the factor set by SetOceanSurfaceColorFactor. Copying
    // it keeps a colour change from resetting the factor to 1.
    c.SetA8(uint8_t(p->GetOceanReflectionColor().GetR8G8B8A8() & 0xFFu));
    p->SetOceanReflectionColor(c);
}

Vector3 AIScriptAPI_Scene::GetOceanSurfaceColor( const Scene *p )
{
    if (p == nullptr || p->GetOceanReflector() == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
    const uint32_t c = p->GetOceanReflectionColor().GetR8G8B8A8();
    // Unpacked as in GetLookColor; the low byte is left out because it is the factor and has its
    // own getter.
    return Vector3(Component(c >> 24), Component(c >> 16), Component(c >> 8));
}

void AIScriptAPI_Scene::SetOceanSurfaceColorFactor( Scene *p, float f )
{
    if (p == nullptr || p->GetOceanReflector() == nullptr) return;
    GFXColor c = p->GetOceanReflectionColor();
    // The factor is limited to 0 to 1 before it goes into the opacity: 1.5 is stored as 1, and NaN
    // as 0.
    c.SetAF(Clamp(f, 0.0f, 1.0f));
    p->SetOceanReflectionColor(c);
}

float AIScriptAPI_Scene::GetOceanSurfaceColorFactor( const Scene *p )
{
    // Read back from one byte, so the result is a multiple of 1/255.
    return (p && p->GetOceanReflector()) ? Component(p->GetOceanReflectionColor().GetR8G8B8A8()) : 0.0f;
}

// This pair asks for an ocean and not for a reflector, unlike the colour functions above.
void AIScriptAPI_Scene::SetOceanSurfaceColorMaxDistance( Scene *p, float f )    { if (p && p->HasOcean()) p->SetOceanFullReflectionDistance(f); }
float AIScriptAPI_Scene::GetOceanSurfaceColorMaxDistance( const Scene *p )      { return (p && p->HasOcean()) ? p->GetOceanFullReflectionDistance() : 0.0f; }

// An empty name and an unknown one both remove the foam map, as with the sky box faces and unlike
// the colour grading texture.
void AIScriptAPI_Scene::SetOceanFoamMap( Scene *p, const String &sName )
{
    if (p == nullptr) return;
    Resource *r = sName.IsEmpty() ? nullptr : FindResource(Resource::kTypeTexture, sName);
    p->SetOceanFoamMap(static_cast<GFXTexture *>(r));
    // The test is needed because the lookup may have been skipped or have failed.
    if (r) r->Release();
}

void AIScriptAPI_Scene::SetOceanUseFramebufferAsRefractionMap( Scene *p, bool b ) { if (p) p->SetOceanUseFramebufferForRefraction(b); }
bool AIScriptAPI_Scene::GetOceanUseFramebufferAsRefractionMap( const Scene *p )   { return p && p->GetOceanUseFramebufferForRefraction(); }

void AIScriptAPI_Scene::SetColorGradingTexture( Scene *p, const String &sName )
{
    if (p == nullptr) return;
    if (sName.IsEmpty()) { p->SetColorGradingLUT(nullptr); return; }   // a fade to none when one is set
    // A name that is not found leaves the current grading texture in place, and no fade is
    // started.
    if (Resource *r = FindResource(Resource::kTypeTexture, sName))
    {
        p->SetColorGradingLUT(static_cast<GFXTexture *>(r));
        r->Release();
    }
}

void AIScriptAPI_Scene::SetColorGradingFilteringMode( Scene *p, uint8_t i )     { if (p) p->SetColorGradingLUTFilteringMode(i); }
// The fallback 0 is also a possible mode number, so it does not prove that the scene is missing.
uint8_t AIScriptAPI_Scene::GetColorGradingFilteringMode( const Scene *p )       { return p ? p->GetColorGradingLUTFilteringMode() : 0; }

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// Many functions below share their names with the operations. The S:: prefix selects the
// operation; without it a binding would refer to itself.
typedef AIScriptAPI_Scene S;

// The kind passed to the read is what justifies the cast, so the two have to match in each of
// these helpers.
Scene *SceneAt( lua_State *L, int i )   { return static_cast<Scene *>(ReadHandle(L, i, AIStack::kHandleScene)); }
Object *ObjectAt( lua_State *L, int i ) { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

// A text argument as a String; a missing one is the empty text
String TextAt( lua_State *L, int i )
{
    const char *p = ReadText(L, i);
    // String is built from a non-null pointer in all cases, so the operations see an empty name
    // and apply their rule for it, such as removing a texture.
    return String(p ? p : "");
}

// Scripts get empty text and not nil when there is no name or tag, so they can use the result as a
// string without testing it.
void PushTextOrEmpty( lua_State *L, const String *p )
{
    if (p) PushString(L, *p);
    else   PushText(L, "");
}

// A null object is passed on without a branch, so a binding can hand over an operation's result
// directly.
void PushObject( lua_State *L, Object *p )  { PushHandle(L, AIStack::kHandleObject, p); }

int PushVector( lua_State *L, const Vector3 &v )
{
    PushNumber(L, v.x);
    PushNumber(L, v.y);
    PushNumber(L, v.z);
    // Returns the number of values pushed, so a binding can return this call's result as its own.
    return 3;
}

// Objects, users and tags

int GetName( lua_State *L )                 { PushTextOrEmpty(L, S::GetSceneName(SceneAt(L, 1))); return 1; }
int GetUserCount( lua_State *L )            { PushUnsigned(L, S::GetUserCount(SceneAt(L, 1))); return 1; }
// The pushed kind is the user handle, because the operation returns a player and not an object.
int GetUserAt( lua_State *L )               { PushHandle(L, AIStack::kHandleUser, S::GetUserAt(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetObjectCount( lua_State *L )          { PushUnsigned(L, S::GetObjectCount(SceneAt(L, 1))); return 1; }
int GetObjectAt( lua_State *L )             { PushObject(L, S::GetObjectAt(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetTaggedObjectCount( lua_State *L )    { PushUnsigned(L, S::GetTaggedObjectCount(SceneAt(L, 1))); return 1; }
int GetTaggedObjectAt( lua_State *L )       { PushObject(L, S::GetTaggedObjectAt(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetTaggedObjectTagAt( lua_State *L )    { PushTextOrEmpty(L, S::GetTaggedObjectTagAt(SceneAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetTaggedObject( lua_State *L )         { PushObject(L, S::GetTaggedObject(SceneAt(L, 1), TextAt(L, 2))); return 1; }
int GetObjectTag( lua_State *L )            { PushTextOrEmpty(L, S::GetObjectTag(SceneAt(L, 1), ObjectAt(L, 2))); return 1; }
// The result reaches the script, which can tell a refused tag from an accepted one.
int SetObjectTag( lua_State *L )            { PushBoolean(L, S::SetObjectTag(SceneAt(L, 1), ObjectAt(L, 2), TextAt(L, 3))); return 1; }

// Runtime objects

int CreateRuntimeObject( lua_State *L )     { PushObject(L, S::CreateRuntimeObject(SceneAt(L, 1), TextAt(L, 2))); return 1; }
// Nothing is pushed, so the script is not told when the call was ignored, for example for an
// object not made at run time.
int DestroyRuntimeObject( lua_State *L )    { S::DestroyRuntimeObject(SceneAt(L, 1), ObjectAt(L, 2)); return 0; }
int CombineRuntimeObjectsGroup( lua_State *L ) { PushObject(L, S::CombineRuntimeObjectsGroup(SceneAt(L, 1), ObjectAt(L, 2))); return 1; }

// Events to all: the values after the event name, skipped ones logged as warnings without prefix

typedef void (*SendToAll)( const Scene *, const char *, const char *, const ScriptEventArguments & );

// Common body of the two broadcasts; the operation to run comes in as a function pointer, since
// both share one signature.
int SendEvent( lua_State *L, SendToAll fSend )
{
    const Scene *p = SceneAt(L, 1);
    // Leaving here, before the values are read, also means that no warnings about skipped values
    // are logged for a missing scene.
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    // Arguments 1 to 3 are scene, model and event name, so the values start at 4.
    a.Read(L, 4, false, "");
    fSend(p, pModel, pEvent, a);
    return 0;
}

int SendEventToAllUsers( lua_State *L )     { return SendEvent(L, S::SendEventToAllUsers); }
int SendEventToAllObjects( lua_State *L )   { return SendEvent(L, S::SendEventToAllObjects); }

// Dynamics and settings

int SetDynamicsTimeStep( lua_State *L )     { S::SetDynamicsTimeStep(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetDynamicsTimeStep( lua_State *L )     { PushNumber(L, S::GetDynamicsTimeStep(SceneAt(L, 1))); return 1; }
// Read as a whole number, whereas the time step above is read as a fraction.
int SetDynamicsIterationsPerStep( lua_State *L ) { S::SetDynamicsIterationsPerStep(SceneAt(L, 1), ReadInteger(L, 2)); return 0; }
int GetDynamicsIterationsPerStep( lua_State *L ) { PushUnsigned(L, S::GetDynamicsIterationsPerStep(SceneAt(L, 1))); return 1; }

int SetDynamicsGravity( lua_State *L )
{
    // The reads name their argument positions, so the order in which the compiler evaluates them
    // makes no difference.
    S::SetDynamicsGravity(SceneAt(L, 1), Vector3(ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)));
    return 0;
}

int GetDynamicsGravity( lua_State *L )
{
    return PushVector(L, S::GetDynamicsGravity(SceneAt(L, 1)));
}

int SetPaused( lua_State *L )               { S::SetPaused(SceneAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsPaused( lua_State *L )                { PushBoolean(L, S::IsPaused(SceneAt(L, 1))); return 1; }

// The enumerator is a template argument because a Lua function receives only the state: each
// setting needs a function of its own, and the template supplies it without a hand-written body.
template <S::Threshold e> int SetThreshold( lua_State *L ) { S::SetThreshold(SceneAt(L, 1), e, ReadNumber(L, 2)); return 0; }
template <S::Threshold e> int GetThreshold( lua_State *L ) { PushNumber(L, S::GetThreshold(SceneAt(L, 1), e)); return 1; }

// Makes the named pair of functions for one threshold. The name must match the enumerator without
// its leading k, so a mismatch fails to compile.
#define SCENE_THRESHOLD( Name )                                                                 \
    int Set##Name( lua_State *L )   { return SetThreshold<S::k##Name>(L); }                     \
    int Get##Name( lua_State *L )   { return GetThreshold<S::k##Name>(L); }
SCENE_THRESHOLD(PerPixelLightingMinScreenSize)
SCENE_THRESHOLD(NormalMappingMinScreenSize)
SCENE_THRESHOLD(NormalMappingFadeScreenSize)
SCENE_THRESHOLD(SpecularLightingMinScreenSize)
SCENE_THRESHOLD(SpecularLightingFadeScreenSize)
SCENE_THRESHOLD(DynamicShadowsFadeDistance)
SCENE_THRESHOLD(DynamicShadowsMaxDistance)
SCENE_THRESHOLD(PotentiallyOccludedObjectMaxSize)
#undef SCENE_THRESHOLD

int SetSoundReverbPreset( lua_State *L )    { PushBoolean(L, S::SetSoundReverbPreset(SceneAt(L, 1), ReadInteger(L, 2))); return 1; }
int SetSoundReverbLevel( lua_State *L )     { S::SetSoundReverbLevel(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int Sectorize( lua_State *L )               { S::Sectorize(SceneAt(L, 1)); return 0; }

// Look settings, from the tables of the operations

template <S::LookColor e> int SetColor( lua_State *L )
{
    // The colour's three components are arguments 2 to 4. Opacity has no argument here.
    S::SetLookColor(SceneAt(L, 1), e, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4));
    return 0;
}

template <S::LookColor e> int GetColor( lua_State *L )
{
    return PushVector(L, S::GetLookColor(SceneAt(L, 1), e));
}

// Reads a fractional number. The ambient occlusion sample count does not use this setter, because
// it has to be read as a whole number.
template <S::LookNumber e> int SetLookNumber( lua_State *L ) { S::SetLookNumber(SceneAt(L, 1), e, ReadNumber(L, 2)); return 0; }
template <S::LookNumber e> int GetLookNumber( lua_State *L ) { PushNumber(L, S::GetLookNumber(SceneAt(L, 1), e)); return 1; }

template <S::LookChannels e> int SetChannels( lua_State *L )
{
    // Five arguments are read for each group. For the ambient occlusion colour the fifth has no
    // effect, since that group has no master.
    S::SetLookChannels(SceneAt(L, 1), e, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5));
    return 0;
}

// The second template argument is the number of results: 4 with a master, 3 without.
template <S::LookChannels e, int n> int GetChannels( lua_State *L )
{
    float a[4];
    // The result is not needed, because the array is filled with zeros when the scene is missing.
    // The number of values a script receives is thus the same in both cases.
    S::GetLookChannels(SceneAt(L, 1), e, a);
    for (int i = 0; i < n; ++i) PushNumber(L, a[i]);
    return n;
}

// Pairs each script name with the enumerator of the same name, as the threshold macro does. The
// macros are undefined again after use so that they do not reach the code below.
#define SCENE_LOOK_COLOR( Name )                                                                \
    int Set##Name( lua_State *L )   { return SetColor<S::k##Name>(L); }                         \
    int Get##Name( lua_State *L )   { return GetColor<S::k##Name>(L); }
SCENE_LOOK_COLOR(BackgroundColor)
SCENE_LOOK_COLOR(SkyBoxColor)
SCENE_LOOK_COLOR(AmbientColor)
SCENE_LOOK_COLOR(ShadowAmbientColor)
SCENE_LOOK_COLOR(FogColor)
SCENE_LOOK_COLOR(OceanUnderwaterFogColor)
#undef SCENE_LOOK_COLOR

#define SCENE_LOOK_NUMBER( Name )                                                               \
    int Set##Name( lua_State *L )   { return SetLookNumber<S::k##Name>(L); }                    \
    int Get##Name( lua_State *L )   { return GetLookNumber<S::k##Name>(L); }
SCENE_LOOK_NUMBER(FogDensity)
SCENE_LOOK_NUMBER(DistanceFogStart)
SCENE_LOOK_NUMBER(HeightFogLevel)
SCENE_LOOK_NUMBER(HeightFogDensityFactor)
SCENE_LOOK_NUMBER(ColorContrast)
SCENE_LOOK_NUMBER(GammaCorrection)
SCENE_LOOK_NUMBER(BloomIntensity)
SCENE_LOOK_NUMBER(BloomThreshold)
SCENE_LOOK_NUMBER(BloomColoring)
SCENE_LOOK_NUMBER(BloomMotionBlurFactor)
SCENE_LOOK_NUMBER(AmbientOcclusionIntensity)
SCENE_LOOK_NUMBER(AmbientOcclusionDistance)
SCENE_LOOK_NUMBER(AmbientOcclusionDepthBias)
SCENE_LOOK_NUMBER(ColorGradingIntensity)
SCENE_LOOK_NUMBER(ColorGradingFadeTime)
SCENE_LOOK_NUMBER(OceanWavesAmplitude)
SCENE_LOOK_NUMBER(OceanWavesMeanHeight)
SCENE_LOOK_NUMBER(OceanWavesFrequency)
SCENE_LOOK_NUMBER(OceanUnderwaterFogDensity)
SCENE_LOOK_NUMBER(OceanFoamMapTiling)
SCENE_LOOK_NUMBER(OceanNormalMapTiling)
SCENE_LOOK_NUMBER(OceanReflectionNoiseScale)
SCENE_LOOK_NUMBER(OceanRefractionNoiseScale)
SCENE_LOOK_NUMBER(OceanFresnelPower)
SCENE_LOOK_NUMBER(OceanFresnelBias)
SCENE_LOOK_NUMBER(OceanReflectorBias)
SCENE_LOOK_NUMBER(OceanDepthAttenuationFactor)
SCENE_LOOK_NUMBER(OceanReflectedObjectsMaxSurfaceDistance)
#undef SCENE_LOOK_NUMBER

#define SCENE_LOOK_CHANNELS( Name, n )                                                          \
    int Set##Name( lua_State *L )   { return SetChannels<S::k##Name>(L); }                      \
    int Get##Name( lua_State *L )   { return GetChannels<S::k##Name, n>(L); }
SCENE_LOOK_CHANNELS(ColorLevels, 4)
SCENE_LOOK_CHANNELS(ColorSaturation, 4)
SCENE_LOOK_CHANNELS(MonochromeFilter, 4)
SCENE_LOOK_CHANNELS(AmbientOcclusionColor, 3)
#undef SCENE_LOOK_CHANNELS

template <S::LookVector e> int SetVector( lua_State *L ) { S::SetLookVector(SceneAt(L, 1), e, Vector2(ReadNumber(L, 2), ReadNumber(L, 3))); return 0; }
// Returns two numbers, and two zeros for a missing scene.
template <S::LookVector e> int GetVector( lua_State *L )
{
    const Vector2 v = S::GetLookVector(SceneAt(L, 1), e);
    PushNumber(L, v.x);
    PushNumber(L, v.y);
    return 2;
}
// Written out by hand, as only two settings are vectors of this kind.
int SetOceanFoamMapScrollingSpeed( lua_State *L )   { return SetVector<S::kOceanFoamMapScrollingSpeed>(L); }
int GetOceanFoamMapScrollingSpeed( lua_State *L )   { return GetVector<S::kOceanFoamMapScrollingSpeed>(L); }
int SetOceanNormalMapScrollingSpeed( lua_State *L ) { return SetVector<S::kOceanNormalMapScrollingSpeed>(L); }
int GetOceanNormalMapScrollingSpeed( lua_State *L ) { return GetVector<S::kOceanNormalMapScrollingSpeed>(L); }

// Ocean
int CreateOcean( lua_State *L )             { PushBoolean(L, S::CreateOcean(SceneAt(L, 1), ReadShort(L, 2), ReadNumber(L, 3), ReadNumber(L, 4))); return 1; }
int DestroyOcean( lua_State *L )            { S::DestroyOcean(SceneAt(L, 1)); return 0; }
// The two coordinates are x and z; height is the axis being asked for.
int GetOceanHeight( lua_State *L )          { PushNumber(L, S::GetOceanHeight(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3))); return 1; }

int GetOceanNormal( lua_State *L )
{
    return PushVector(L, S::GetOceanNormal(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)));
}

int SetOceanSurfaceColor( lua_State *L )    { S::SetOceanSurfaceColor(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)); return 0; }

int GetOceanSurfaceColor( lua_State *L )
{
    // Pushes three numbers even without a reflector, when they are all 0.
    return PushVector(L, S::GetOceanSurfaceColor(SceneAt(L, 1)));
}

int SetOceanSurfaceColorFactor( lua_State *L ) { S::SetOceanSurfaceColorFactor(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetOceanSurfaceColorFactor( lua_State *L ) { PushNumber(L, S::GetOceanSurfaceColorFactor(SceneAt(L, 1))); return 1; }
int SetOceanSurfaceColorMaxDistance( lua_State *L ) { S::SetOceanSurfaceColorMaxDistance(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetOceanSurfaceColorMaxDistance( lua_State *L ) { PushNumber(L, S::GetOceanSurfaceColorMaxDistance(SceneAt(L, 1))); return 1; }
int SetOceanFoamMap( lua_State *L )         { S::SetOceanFoamMap(SceneAt(L, 1), TextAt(L, 2)); return 0; }
int SetOceanUseFramebufferAsRefractionMap( lua_State *L ) { S::SetOceanUseFramebufferAsRefractionMap(SceneAt(L, 1), ReadBoolean(L, 2)); return 0; }
int GetOceanUseFramebufferAsRefractionMap( lua_State *L ) { PushBoolean(L, S::GetOceanUseFramebufferAsRefractionMap(SceneAt(L, 1))); return 1; }

// The count read as an unsigned whole number first: -1 is 4294967295
int SetAmbientOcclusionSampleCount( lua_State *L )
{
    // The conversion to float comes second and rounds large counts: -1 is read as 4294967295 and
    // arrives as 4294967296.
    S::SetLookNumber(SceneAt(L, 1), S::kAmbientOcclusionSampleCount, float(ReadInteger(L, 2)));
    return 0;
}
// Reading needs no special handling, so the general getter for numbers is used.
int GetAmbientOcclusionSampleCount( lua_State *L ) { return GetLookNumber<S::kAmbientOcclusionSampleCount>(L); }

int SetBackgroundOpacity( lua_State *L )    { S::SetBackgroundOpacity(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetBackgroundOpacity( lua_State *L )    { PushNumber(L, S::GetBackgroundOpacity(SceneAt(L, 1))); return 1; }
int SetBackgroundTexture( lua_State *L )    { S::SetBackgroundTexture(SceneAt(L, 1), TextAt(L, 2)); return 0; }
int SetBackgroundPixelMap( lua_State *L )   { S::SetBackgroundPixelMap(SceneAt(L, 1), TextAt(L, 2)); return 0; }
int SetBackgroundTextureUVOffset( lua_State *L ) { S::SetBackgroundTextureUVOffset(SceneAt(L, 1), Vector2(ReadNumber(L, 2), ReadNumber(L, 3))); return 0; }
int SetBackgroundTextureUVScale( lua_State *L )  { S::SetBackgroundTextureUVScale(SceneAt(L, 1), Vector2(ReadNumber(L, 2), ReadNumber(L, 3))); return 0; }
// Each mode is read as a byte, first for U and then for V.
int SetBackgroundTextureAddressingMode( lua_State *L ) { S::SetBackgroundTextureAddressingMode(SceneAt(L, 1), ReadByte(L, 2), ReadByte(L, 3)); return 0; }
int SetBackgroundTextureFilteringMode( lua_State *L )  { S::SetBackgroundTextureFilteringMode(SceneAt(L, 1), ReadByte(L, 2)); return 0; }
// The face number comes before the texture name, so the name is argument 3 here and not 2.
int SetSkyBoxFaceMap( lua_State *L )        { S::SetSkyBoxFaceMap(SceneAt(L, 1), ReadByte(L, 2), TextAt(L, 3)); return 0; }
int SetColorGradingTexture( lua_State *L )  { S::SetColorGradingTexture(SceneAt(L, 1), TextAt(L, 2)); return 0; }
int SetColorGradingFilteringMode( lua_State *L ) { S::SetColorGradingFilteringMode(SceneAt(L, 1), ReadByte(L, 2)); return 0; }
int GetColorGradingFilteringMode( lua_State *L ) { PushUnsigned(L, S::GetColorGradingFilteringMode(SceneAt(L, 1))); return 1; }

// Ray casts: the seven ray numbers from index 2; misses push nil (false) and the row's zeros

S::RayArguments RayAt( lua_State *L )
{
    // Arguments 2 to 4 are the origin, 5 to 7 the direction and 8 the length. Any further
    // arguments of a ray cast, such as an ID, therefore begin at 9.
    S::RayArguments r;
    r.vOrigin = Vector3(ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4));
    r.vDirection = Vector3(ReadNumber(L, 5), ReadNumber(L, 6), ReadNumber(L, 7));
    r.fLength = ReadNumber(L, 8);
    return r;
}

// Pushes as many values as a hit would, so a script can assign the results to the same variables
// in both cases. nZeros is the hit's result count minus one: a hit with 3 results needs 2.
int PushMiss( lua_State *L, int nZeros, bool bBoolean = false )
{
    // The first value tells hit from miss: nil in place of an object or chunk, or false for the
    // one function that answers with a boolean.
    if (bBoolean) PushBoolean(L, false);
    else          PushNil(L);
    for (int i = 0; i < nZeros; ++i) PushNumber(L, 0.0f);
    return nZeros + 1;
}

// Object, distance, the ID when asked, then point and normal when asked
int PushObjectHit( lua_State *L, const S::RayHit &h, bool bID, bool bPoint )
{
    PushObject(L, h.pObject);
    PushNumber(L, h.fDistance);
    if (bID) PushUnsigned(L, h.iID);
    // Object and distance make 2 results, and the ID makes 3.
    if (!bPoint) return bID ? 3 : 2;
    PushVector(L, h.vPoint);
    PushVector(L, h.vNormal);
    // Point and normal add six numbers: 2 + 6 is 8, and 9 with the ID. A change here must be
    // matched by the zeros given to PushMiss.
    return bID ? 9 : 8;
}

int GetFirstHitCollider( lua_State *L )
{
    S::RayHit h;
    // Three results in both cases: object, distance and surface ID for a hit, nil and two zeros
    // for a miss. Only one side of the conditional runs, so the hit is not read after a miss.
    return S::GetFirstHitCollider(SceneAt(L, 1), RayAt(L), h) ? PushObjectHit(L, h, true, false) : PushMiss(L, 2);
}

int GetFirstHitColliderEx( lua_State *L )
{
    S::RayHit h;
    // The same cast as above with point and normal added: nine results, so a miss pushes nil and
    // eight zeros.
    return S::GetFirstHitCollider(SceneAt(L, 1), RayAt(L), h) ? PushObjectHit(L, h, true, true) : PushMiss(L, 8);
}

int GetFirstHitColliderWithID( lua_State *L )
{
    S::RayHit h;
    // The surface ID is argument 9, right after the ray. It is not returned, as the script already
    // knows it, which leaves two results.
    return S::GetFirstHitColliderWithID(SceneAt(L, 1), RayAt(L), ReadByte(L, 9), h) ? PushObjectHit(L, h, false, false) : PushMiss(L, 1);
}

int GetFirstHitColliderWithIDEx( lua_State *L )
{
    S::RayHit h;
    // Object, distance, point and normal make eight results, matched by nil and seven zeros.
    return S::GetFirstHitColliderWithID(SceneAt(L, 1), RayAt(L), ReadByte(L, 9), h) ? PushObjectHit(L, h, false, true) : PushMiss(L, 7);
}

// An older-style result order differs from the other casts: the success flag first, then point and
// normal, and the distance last. The object is not returned.
int LaunchRay( lua_State *L )
{
    S::RayHit h;
    // One flag and seven zeros make the same eight results as a hit.
    if (!S::GetFirstHitCollider(SceneAt(L, 1), RayAt(L), h)) return PushMiss(L, 7, true);
    PushBoolean(L, true);
    PushVector(L, h.vPoint);
    PushVector(L, h.vNormal);
    PushNumber(L, h.fDistance);
    return 8;
}

int GetFirstHitSensor( lua_State *L )
{
    S::RayHit h;
    // There is no Ex version for sensors, because a sensor hit carries no point or normal.
    return S::GetFirstHitSensor(SceneAt(L, 1), RayAt(L), h) ? PushObjectHit(L, h, true, false) : PushMiss(L, 2);
}

int GetFirstHitSensorWithID( lua_State *L )
{
    S::RayHit h;
    return S::GetFirstHitSensorWithID(SceneAt(L, 1), RayAt(L), ReadByte(L, 9), h) ? PushObjectHit(L, h, false, false) : PushMiss(L, 1);
}

int GetFirstHitSensorWithIDInRange( lua_State *L )
{
    S::RayHit h;
    // Arguments 9 and 10 are the lowest and highest ID. The sensor's own ID is returned, since the
    // range leaves it open.
    const bool b = S::GetFirstHitSensorWithIDInRange(SceneAt(L, 1), RayAt(L), ReadByte(L, 9), ReadByte(L, 10), h);
    return b ? PushObjectHit(L, h, true, false) : PushMiss(L, 2);
}

int GetFirstHitTerrainChunk( lua_State *L )
{
    S::RayHit h;
    if (!S::GetFirstHitTerrainChunk(SceneAt(L, 1), RayAt(L), h)) return PushMiss(L, 2);
    // The first result is a chunk number and not a handle. Chunk 0 is a valid hit, so a script has
    // to compare with nil to detect a miss.
    PushUnsigned(L, h.iChunk);
    PushNumber(L, h.fDistance);
    PushUnsigned(L, h.iID);
    return 3;
}

// Terrain

int GetTerrainHeight( lua_State *L )
{
    float f = 0.0f;
    // Nil marks a point without terrain, so a real height of 0 remains distinguishable.
    if (S::GetTerrainHeight(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), f)) PushNumber(L, f);
    else                                                                             PushNil(L);
    return 1;
}

int GetTerrainNormal( lua_State *L )        { return PushVector(L, S::GetTerrainNormal(SceneAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3))); }
// Passes on -1 for a missing terrain, so scripts should test for a negative number before treating
// the result as progress.
int GetTerrainStatus( lua_State *L )        { PushNumber(L, S::GetTerrainStatus(SceneAt(L, 1))); return 1; }
int SetTerrainTextureFilteringMode( lua_State *L ) { S::SetTerrainTextureFilteringMode(SceneAt(L, 1), ReadByte(L, 2)); return 0; }
int SetTerrainLODSwitchThreshold( lua_State *L )   { S::SetTerrainLODSwitchThreshold(SceneAt(L, 1), ReadNumber(L, 2)); return 0; }
// The layer is read as an index and the limit as a whole number; the range check of the layer is
// made in the operation.
int SetTerrainVegetationLayerMaxVisibleInstances( lua_State *L ) { S::SetTerrainVegetationLayerMaxVisibleInstances(SceneAt(L, 1), ReadIndex(L, 2), ReadInteger(L, 3)); return 0; }
int SetTerrainVegetationLayerVisible( lua_State *L ) { S::SetTerrainVegetationLayerVisible(SceneAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int SetTerrainVegetationLayerTextureFilteringMode( lua_State *L ) { S::SetTerrainVegetationLayerTextureFilteringMode(SceneAt(L, 1), ReadIndex(L, 2), ReadByte(L, 3)); return 0; }
int GetTerrainVegetationLayerCount( lua_State *L ) { PushUnsigned(L, S::GetTerrainVegetationLayerCount(SceneAt(L, 1))); return 1; }

} // namespace

// Native binding: users, objects and tags, ray casts and terrain, dynamics, pause, thresholds,
// sectors and the look settings (launchRay and the two reverb setters have no identifier in the
// native table: plug-ins cannot reach them) -----------------------------------------------------

namespace {

using P = AIScriptAPI_Scene;

// Argument 0 is the scene in each native callback of this package, so no position is passed in.
Scene *NScene( const NativeArgs &a )                    { return static_cast<Scene *>(a.ReadHandle(0, AIStack::kHandleScene)); }
// Positions count from 0 here: the object that is argument 2 in Lua is argument 1 in this layer.
Object *NObject( const NativeArgs &a, uint32_t k )      { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
String NString( const NativeArgs &a, uint32_t k )       { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }
// The native helpers correspond to the Lua push helpers above. They return no count, because the
// results object keeps track of what was pushed.
void NPushObject( NativeResults &r, Object *p )         { r.PushHandle(AIStack::kHandleObject, p); }
// Missing text is pushed as empty text, the same as in Lua, so both layers give the same answer.
void NPushText( NativeResults &r, const String *p )     { if (p) r.PushString(*p); else r.PushText(""); }
void NPushVector( NativeResults &r, const Vector3 &v )  { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }

// The seven ray numbers from argument 1
P::RayArguments NRay( const NativeArgs &a )
{
    // The same seven numbers as RayAt, one position lower: origin 1 to 3, direction 4 to 6, length
    // 7. Additional IDs therefore start at 8.
    P::RayArguments o;
    o.vOrigin = Vector3(a.ReadNumber(1), a.ReadNumber(2), a.ReadNumber(3));
    o.vDirection = Vector3(a.ReadNumber(4), a.ReadNumber(5), a.ReadNumber(6));
    o.fLength = a.ReadNumber(7);
    return o;
}

// A miss: nil and the row's zeros; a hit: object, distance, the ID when asked, point and normal when asked
void NMiss( NativeResults &r, int nZeros )              { r.PushNil(); for (int i = 0; i < nZeros; ++i) r.PushNumber(0.0f); }
// Pushes 2, 3, 8 or 9 values depending on the two flags. The zeros passed to NMiss in the rows
// below have to be one less than that, as in the Lua layer.
void NHit( NativeResults &r, const P::RayHit &h, bool bID, bool bPoint )
{
    NPushObject(r, h.pObject);
    r.PushNumber(h.fDistance);
    if (bID) r.PushUnsigned(h.iID);
    if (bPoint) { NPushVector(r, h.vPoint); NPushVector(r, h.vNormal); }
}

// Shortens the rows below, which read their arguments through A and push results through R. A
// row's body may hold several statements, and the two event rows use an early return of 0, meaning
// no results.
#define VELMO_NATIVE( Name, ... ) VELMO_NATIVE_CALLBACK_BODY(Name, __VA_ARGS__)

// Users, objects and tags
VELMO_NATIVE(GetName,                   NPushText(R, P::GetSceneName(NScene(A))))
VELMO_NATIVE(GetUserCount,              R.PushUnsigned(P::GetUserCount(NScene(A))))
VELMO_NATIVE(GetUserAt,                 R.PushHandle(AIStack::kHandleUser, P::GetUserAt(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(GetObjectCount,            R.PushUnsigned(P::GetObjectCount(NScene(A))))
VELMO_NATIVE(GetObjectAt,               NPushObject(R, P::GetObjectAt(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(GetTaggedObjectCount,      R.PushUnsigned(P::GetTaggedObjectCount(NScene(A))))
VELMO_NATIVE(GetTaggedObjectAt,         NPushObject(R, P::GetTaggedObjectAt(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(GetTaggedObjectTagAt,      NPushText(R, P::GetTaggedObjectTagAt(NScene(A), A.ReadIndex(1))))
VELMO_NATIVE(GetTaggedObject,           NPushObject(R, P::GetTaggedObject(NScene(A), NString(A, 1))))
VELMO_NATIVE(GetObjectTag,              NPushText(R, P::GetObjectTag(NScene(A), NObject(A, 1))))
VELMO_NATIVE(SetObjectTag,              R.PushBoolean(P::SetObjectTag(NScene(A), NObject(A, 1), NString(A, 2))))
VELMO_NATIVE(CreateRuntimeObject,       NPushObject(R, P::CreateRuntimeObject(NScene(A), NString(A, 1))))
VELMO_NATIVE(DestroyRuntimeObject,      P::DestroyRuntimeObject(NScene(A), NObject(A, 1)))
VELMO_NATIVE(CombineRuntimeObjectsGroup, NPushObject(R, P::CombineRuntimeObjectsGroup(NScene(A), NObject(A, 1))))

// Events to all: the values after the event name, skipped ones logged as warnings without prefix
VELMO_NATIVE(SendEventToAllUsers,
             const Scene *p = NScene(A); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, false, "");
             P::SendEventToAllUsers(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))
VELMO_NATIVE(SendEventToAllObjects,
             const Scene *p = NScene(A); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, false, "");
             P::SendEventToAllObjects(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))

// Ray casts
VELMO_NATIVE(GetFirstHitCollider,
             P::RayHit h; if (P::GetFirstHitCollider(NScene(A), NRay(A), h)) NHit(R, h, true, false); else NMiss(R, 2))
VELMO_NATIVE(GetFirstHitColliderEx,
             P::RayHit h; if (P::GetFirstHitCollider(NScene(A), NRay(A), h)) NHit(R, h, true, true); else NMiss(R, 8))
VELMO_NATIVE(GetFirstHitColliderWithID,
             P::RayHit h; if (P::GetFirstHitColliderWithID(NScene(A), NRay(A), A.ReadByte(8), h)) NHit(R, h, false, false); else NMiss(R, 1))
VELMO_NATIVE(GetFirstHitColliderWithIDEx,
             P::RayHit h; if (P::GetFirstHitColliderWithID(NScene(A), NRay(A), A.ReadByte(8), h)) NHit(R, h, false, true); else NMiss(R, 7))
VELMO_NATIVE(GetFirstHitSensor,
             P::RayHit h; if (P::GetFirstHitSensor(NScene(A), NRay(A), h)) NHit(R, h, true, false); else NMiss(R, 2))
VELMO_NATIVE(GetFirstHitSensorWithID,
             P::RayHit h; if (P::GetFirstHitSensorWithID(NScene(A), NRay(A), A.ReadByte(8), h)) NHit(R, h, false, false); else NMiss(R, 1))
VELMO_NATIVE(GetFirstHitSensorWithIDInRange,
             P::RayHit h;
             if (P::GetFirstHitSensorWithIDInRange(NScene(A), NRay(A), A.ReadByte(8), A.ReadByte(9), h)) NHit(R, h, true, false); else NMiss(R, 2))
VELMO_NATIVE(GetFirstHitTerrainChunk,
             P::RayHit h;
             if (!P::GetFirstHitTerrainChunk(NScene(A), NRay(A), h)) NMiss(R, 2);
             else { R.PushUnsigned(h.iChunk); R.PushNumber(h.fDistance); R.PushUnsigned(h.iID); })

// Terrain
VELMO_NATIVE(GetTerrainHeight,
             float f = 0.0f; if (P::GetTerrainHeight(NScene(A), A.ReadNumber(1), A.ReadNumber(2), f)) R.PushNumber(f); else R.PushNil())
VELMO_NATIVE(GetTerrainNormal,          NPushVector(R, P::GetTerrainNormal(NScene(A), A.ReadNumber(1), A.ReadNumber(2))))
VELMO_NATIVE(GetTerrainStatus,          R.PushNumber(P::GetTerrainStatus(NScene(A))))
VELMO_NATIVE(SetTerrainTextureFilteringMode, P::SetTerrainTextureFilteringMode(NScene(A), A.ReadByte(1)))
VELMO_NATIVE(SetTerrainLODSwitchThreshold, P::SetTerrainLODSwitchThreshold(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(SetTerrainVegetationLayerMaxVisibleInstances, P::SetTerrainVegetationLayerMaxVisibleInstances(NScene(A), A.ReadIndex(1), A.ReadIndex(2)))
VELMO_NATIVE(SetTerrainVegetationLayerVisible, P::SetTerrainVegetationLayerVisible(NScene(A), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(SetTerrainVegetationLayerTextureFilteringMode, P::SetTerrainVegetationLayerTextureFilteringMode(NScene(A), A.ReadIndex(1), A.ReadByte(2)))
VELMO_NATIVE(GetTerrainVegetationLayerCount, R.PushUnsigned(P::GetTerrainVegetationLayerCount(NScene(A))))

// Dynamics, pause, thresholds and sectors
VELMO_NATIVE(SetDynamicsTimeStep,       P::SetDynamicsTimeStep(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(GetDynamicsTimeStep,       R.PushNumber(P::GetDynamicsTimeStep(NScene(A))))
VELMO_NATIVE(SetDynamicsIterationsPerStep, P::SetDynamicsIterationsPerStep(NScene(A), A.ReadIndex(1)))
VELMO_NATIVE(GetDynamicsIterationsPerStep, R.PushUnsigned(P::GetDynamicsIterationsPerStep(NScene(A))))
VELMO_NATIVE(SetDynamicsGravity,        P::SetDynamicsGravity(NScene(A), Vector3(A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3))))
VELMO_NATIVE(GetDynamicsGravity,        NPushVector(R, P::GetDynamicsGravity(NScene(A))))
VELMO_NATIVE(SetPaused,                 P::SetPaused(NScene(A), A.ReadBoolean(1)))
VELMO_NATIVE(IsPaused,                  R.PushBoolean(P::IsPaused(NScene(A))))
VELMO_NATIVE(Sectorize,                 P::Sectorize(NScene(A)))

#define VELMO_NATIVE_THRESHOLD( Name )                                                          \
    VELMO_NATIVE(Set##Name, P::SetThreshold(NScene(A), P::k##Name, A.ReadNumber(1)))            \
    VELMO_NATIVE(Get##Name, R.PushNumber(P::GetThreshold(NScene(A), P::k##Name)))
VELMO_NATIVE_THRESHOLD(PerPixelLightingMinScreenSize)
VELMO_NATIVE_THRESHOLD(NormalMappingMinScreenSize)
VELMO_NATIVE_THRESHOLD(NormalMappingFadeScreenSize)
VELMO_NATIVE_THRESHOLD(SpecularLightingMinScreenSize)
VELMO_NATIVE_THRESHOLD(SpecularLightingFadeScreenSize)
VELMO_NATIVE_THRESHOLD(DynamicShadowsFadeDistance)
VELMO_NATIVE_THRESHOLD(DynamicShadowsMaxDistance)
VELMO_NATIVE_THRESHOLD(PotentiallyOccludedObjectMaxSize)
#undef VELMO_NATIVE_THRESHOLD

// Look settings: background, sky box, ambience and fog, ocean and post-render effects, from the
// tables of the operations
void NPushVector2( NativeResults &r, const Vector2 &v ) { r.PushNumber(v.x); r.PushNumber(v.y); }
// The native form of GetChannels. The count is an ordinary parameter here, and 3 leaves out the
// master that the ambient occlusion colour does not have.
void NPushChannels( NativeResults &r, const Scene *p, P::LookChannels e, int n )
{
    float a[4];
    // Runs for a missing scene as well: the array is then all zeros, and n of them are pushed.
    P::GetLookChannels(p, e, a);
    for (int i = 0; i < n; ++i) r.PushNumber(a[i]);
}

// Makes the Set and Get callbacks for one colour from its name, which must match the enumerator
// after its k. The two rows use the same operations as the Lua pair, so both layers stay in step.
#define VELMO_NATIVE_LOOK_COLOR( Name )                                                         \
    VELMO_NATIVE(Set##Name, P::SetLookColor(NScene(A), P::k##Name, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3))) \
    VELMO_NATIVE(Get##Name, NPushVector(R, P::GetLookColor(NScene(A), P::k##Name)))
// This list and the Lua list of colours have to be extended together when a colour is added.
VELMO_NATIVE_LOOK_COLOR(BackgroundColor)
VELMO_NATIVE_LOOK_COLOR(SkyBoxColor)
VELMO_NATIVE_LOOK_COLOR(AmbientColor)
VELMO_NATIVE_LOOK_COLOR(ShadowAmbientColor)
VELMO_NATIVE_LOOK_COLOR(FogColor)
VELMO_NATIVE_LOOK_COLOR(OceanUnderwaterFogColor)
#undef VELMO_NATIVE_LOOK_COLOR

#define VELMO_NATIVE_LOOK_NUMBER( Name )                                                        \
    VELMO_NATIVE(Set##Name, P::SetLookNumber(NScene(A), P::k##Name, A.ReadNumber(1)))           \
    VELMO_NATIVE(Get##Name, R.PushNumber(P::GetLookNumber(NScene(A), P::k##Name)))
VELMO_NATIVE_LOOK_NUMBER(FogDensity)
VELMO_NATIVE_LOOK_NUMBER(DistanceFogStart)
VELMO_NATIVE_LOOK_NUMBER(HeightFogLevel)
VELMO_NATIVE_LOOK_NUMBER(HeightFogDensityFactor)
VELMO_NATIVE_LOOK_NUMBER(ColorContrast)
VELMO_NATIVE_LOOK_NUMBER(GammaCorrection)
VELMO_NATIVE_LOOK_NUMBER(BloomIntensity)
VELMO_NATIVE_LOOK_NUMBER(BloomThreshold)
VELMO_NATIVE_LOOK_NUMBER(BloomColoring)
VELMO_NATIVE_LOOK_NUMBER(BloomMotionBlurFactor)
VELMO_NATIVE_LOOK_NUMBER(AmbientOcclusionIntensity)
VELMO_NATIVE_LOOK_NUMBER(AmbientOcclusionDistance)
VELMO_NATIVE_LOOK_NUMBER(AmbientOcclusionDepthBias)
VELMO_NATIVE_LOOK_NUMBER(ColorGradingIntensity)
VELMO_NATIVE_LOOK_NUMBER(ColorGradingFadeTime)
VELMO_NATIVE_LOOK_NUMBER(OceanWavesAmplitude)
VELMO_NATIVE_LOOK_NUMBER(OceanWavesMeanHeight)
VELMO_NATIVE_LOOK_NUMBER(OceanWavesFrequency)
VELMO_NATIVE_LOOK_NUMBER(OceanUnderwaterFogDensity)
VELMO_NATIVE_LOOK_NUMBER(OceanFoamMapTiling)
VELMO_NATIVE_LOOK_NUMBER(OceanNormalMapTiling)
VELMO_NATIVE_LOOK_NUMBER(OceanReflectionNoiseScale)
VELMO_NATIVE_LOOK_NUMBER(OceanRefractionNoiseScale)
VELMO_NATIVE_LOOK_NUMBER(OceanFresnelPower)
VELMO_NATIVE_LOOK_NUMBER(OceanFresnelBias)
VELMO_NATIVE_LOOK_NUMBER(OceanReflectorBias)
VELMO_NATIVE_LOOK_NUMBER(OceanDepthAttenuationFactor)
VELMO_NATIVE_LOOK_NUMBER(OceanReflectedObjectsMaxSurfaceDistance)
#undef VELMO_NATIVE_LOOK_NUMBER

#define VELMO_NATIVE_LOOK_CHANNELS( Name, n )                                                   \
    VELMO_NATIVE(Set##Name, P::SetLookChannels(NScene(A), P::k##Name, A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3), A.ReadNumber(4))) \
    VELMO_NATIVE(Get##Name, NPushChannels(R, NScene(A), P::k##Name, n))
VELMO_NATIVE_LOOK_CHANNELS(ColorLevels, 4)
VELMO_NATIVE_LOOK_CHANNELS(ColorSaturation, 4)
VELMO_NATIVE_LOOK_CHANNELS(MonochromeFilter, 4)
VELMO_NATIVE_LOOK_CHANNELS(AmbientOcclusionColor, 3)
#undef VELMO_NATIVE_LOOK_CHANNELS

#define VELMO_NATIVE_LOOK_VECTOR( Name )                                                        \
    VELMO_NATIVE(Set##Name, P::SetLookVector(NScene(A), P::k##Name, Vector2(A.ReadNumber(1), A.ReadNumber(2)))) \
    VELMO_NATIVE(Get##Name, NPushVector2(R, P::GetLookVector(NScene(A), P::k##Name)))
VELMO_NATIVE_LOOK_VECTOR(OceanFoamMapScrollingSpeed)
VELMO_NATIVE_LOOK_VECTOR(OceanNormalMapScrollingSpeed)
#undef VELMO_NATIVE_LOOK_VECTOR

// The sample count read as an unsigned whole number first: -1 is 4294967295
VELMO_NATIVE(SetAmbientOcclusionSampleCount, P::SetLookNumber(NScene(A), P::kAmbientOcclusionSampleCount, float(A.ReadIndex(1))))
VELMO_NATIVE(GetAmbientOcclusionSampleCount, R.PushNumber(P::GetLookNumber(NScene(A), P::kAmbientOcclusionSampleCount)))

// Background, sky box and colour grading maps and modes
VELMO_NATIVE(SetBackgroundOpacity,      P::SetBackgroundOpacity(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(GetBackgroundOpacity,      R.PushNumber(P::GetBackgroundOpacity(NScene(A))))
VELMO_NATIVE(SetBackgroundTexture,      P::SetBackgroundTexture(NScene(A), NString(A, 1)))
VELMO_NATIVE(SetBackgroundPixelMap,     P::SetBackgroundPixelMap(NScene(A), NString(A, 1)))
VELMO_NATIVE(SetBackgroundTextureUVOffset, P::SetBackgroundTextureUVOffset(NScene(A), Vector2(A.ReadNumber(1), A.ReadNumber(2))))
VELMO_NATIVE(SetBackgroundTextureUVScale, P::SetBackgroundTextureUVScale(NScene(A), Vector2(A.ReadNumber(1), A.ReadNumber(2))))
VELMO_NATIVE(SetBackgroundTextureAddressingMode, P::SetBackgroundTextureAddressingMode(NScene(A), A.ReadByte(1), A.ReadByte(2)))
VELMO_NATIVE(SetBackgroundTextureFilteringMode, P::SetBackgroundTextureFilteringMode(NScene(A), A.ReadByte(1)))
VELMO_NATIVE(SetSkyBoxFaceMap,          P::SetSkyBoxFaceMap(NScene(A), A.ReadByte(1), NString(A, 2)))
VELMO_NATIVE(SetColorGradingTexture,    P::SetColorGradingTexture(NScene(A), NString(A, 1)))
VELMO_NATIVE(SetColorGradingFilteringMode, P::SetColorGradingFilteringMode(NScene(A), A.ReadByte(1)))
VELMO_NATIVE(GetColorGradingFilteringMode, R.PushUnsigned(P::GetColorGradingFilteringMode(NScene(A))))

// Ocean
VELMO_NATIVE(CreateOcean,               R.PushBoolean(P::CreateOcean(NScene(A), A.ReadShort(1), A.ReadNumber(2), A.ReadNumber(3))))
VELMO_NATIVE(DestroyOcean,              P::DestroyOcean(NScene(A)))
VELMO_NATIVE(GetOceanHeight,            R.PushNumber(P::GetOceanHeight(NScene(A), A.ReadNumber(1), A.ReadNumber(2))))
VELMO_NATIVE(GetOceanNormal,            NPushVector(R, P::GetOceanNormal(NScene(A), A.ReadNumber(1), A.ReadNumber(2))))
VELMO_NATIVE(SetOceanSurfaceColor,      P::SetOceanSurfaceColor(NScene(A), A.ReadNumber(1), A.ReadNumber(2), A.ReadNumber(3)))
VELMO_NATIVE(GetOceanSurfaceColor,      NPushVector(R, P::GetOceanSurfaceColor(NScene(A))))
VELMO_NATIVE(SetOceanSurfaceColorFactor, P::SetOceanSurfaceColorFactor(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(GetOceanSurfaceColorFactor, R.PushNumber(P::GetOceanSurfaceColorFactor(NScene(A))))
VELMO_NATIVE(SetOceanSurfaceColorMaxDistance, P::SetOceanSurfaceColorMaxDistance(NScene(A), A.ReadNumber(1)))
VELMO_NATIVE(GetOceanSurfaceColorMaxDistance, R.PushNumber(P::GetOceanSurfaceColorMaxDistance(NScene(A))))
VELMO_NATIVE(SetOceanFoamMap,           P::SetOceanFoamMap(NScene(A), NString(A, 1)))
VELMO_NATIVE(SetOceanUseFramebufferAsRefractionMap, P::SetOceanUseFramebufferAsRefractionMap(NScene(A), A.ReadBoolean(1)))
VELMO_NATIVE(GetOceanUseFramebufferAsRefractionMap, R.PushBoolean(P::GetOceanUseFramebufferAsRefractionMap(NScene(A))))
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Selects the record list for this package and must precede the include below. The callbacks and
// Lua functions above have internal linkage, so whatever refers to them has to be compiled in this
// translation unit and after them.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
