/*
 * Keeps the list of persistent scenes and hands them out by name. A lookup walks the list and adds
 * a reference to a match; without one it creates a scene, names it and lists it. Naming goes
 * through one routine that refuses a name already listed, which is what keeps a lookup by name
 * unambiguous. Load and unload events are passed to the host's callbacks with the scene's name.
 */
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Corvane { namespace EngineCore {

SceneFactory::SceneFactory( )
{
    sRootDirectory = "Scenes/";
}

SceneFactory::~SceneFactory( )
{
    aScenes.RemoveAll();
}

Scene *SceneFactory::GetScene( const String &sName )
{
    for (Scene *p : aScenes)
    {
        if (p->GetName() == sName)
        {
            p->AddRef();
            return p;
        }
    }
    return CreatePersistantScene(sName);
}

Scene *SceneFactory::CreatePersistantScene( const String &sName )
{
    Scene *p = Memory::New<Scene>();
    if (p == nullptr) return nullptr;
    if (!SetScenePersistant(p, sName) || aScenes.Add(p) == Array<Scene *, 0>::kInvalidIndex)
    {
        // A taken name and a failed add end alike: the new scene's only reference is dropped and
        // the caller gets null.
        p->Release();
        return nullptr;
    }
    return p;
}

SceneFactory &SceneFactory::operator=( const SceneFactory &o )
{
    if (&o == this) return *this;
    aScenes.Copy(o.aScenes);
    sRootDirectory = o.sRootDirectory;
    pLoadedCallback = o.pLoadedCallback;
    pLoadedUserData = o.pLoadedUserData;
    pUnloadedCallback = o.pUnloadedCallback;
    pUnloadedUserData = o.pUnloadedUserData;
    return *this;
}

Scene *SceneFactory::CreateTemporaryScene( const String *pName )
{
    Scene *p = Memory::New<Scene>();
    if (p && pName) p->sName = *pName;
    return p;
}

void SceneFactory::OnSceneLoaded( Scene *pScene ) const
{
    if (pLoadedCallback && pScene) pLoadedCallback(pScene->GetName(), pLoadedUserData);
}

void SceneFactory::OnSceneUnloaded( Scene *pScene ) const
{
    if (pUnloadedCallback && pScene) pUnloadedCallback(pScene->GetName(), pUnloadedUserData);
}

bool SceneFactory::SetScenePersistant( Scene *pScene, const String &sName )
{
    // The check comes before the first write, so a refused scene keeps its name, ID and flags.
    for (const Scene *p : aScenes)
        if (p->GetName() == sName) return false;
    pScene->sName = sName;
    // An empty name is not hashed and gets ID 0.
    pScene->iID = sName.IsEmpty() ? 0 : Crc32::Compute(sName.GetLength(), sName.GetBuffer(), 0);
    pScene->iStateFlags |= Scene::kStatePersistent;
    return true;
}

void SceneFactory::DumpContent( ) const
{
    Log::Message(0, "========================");
    Log::Message(0, "Dumping Scene Factory :");
    Log::Message(0, "========================");
    Log::MessageF(0, "Scenes (%d) :", int(aScenes.GetCount()));
    for (const Scene *p : aScenes)
        Log::MessageF(0, "    -> '%s' (%d)", p->GetName().IsEmpty() ? "Unknown" : p->GetName().GetSafeBuffer(), int(p->GetRefCount()));
    Log::Message(0, "========================");
}

}} // namespace Corvane::EngineCore
