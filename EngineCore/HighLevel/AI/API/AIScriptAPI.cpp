/*
 * Builds the engine's list of script packages from static instances, one per package class, and
 * empties that list on destruction. The constructor lays the instances out in a local array,
 * reserves room for them and hands them one by one to RegisterPackage, so the array's order is the
 * registration order. The include order above has no effect on it.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Cache.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Debug.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HashTable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Math.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Microphone.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Network.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Video.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.h"

#include <iterator>

namespace Corvane { namespace EngineCore {

// All 36 packages, in their fixed order ("ai" first, "cache" after "collider"), so that package
// indexes never move.
AIScriptAPI::AIScriptAPI( )
{
    // A row's position matters: counting from 0, AI is 0, Collider 4, Cache 5 and Debug 6. A
    // package inserted between two others would shift all those after it, so a new one belongs at
    // the end. The array lasts only for this constructor, but the pointers in it stay good because
    // each oInstance is a static member. Every class listed must derive from ScriptAPIPackage for
    // its address to convert.
    ScriptAPIPackage *const aAll[] =
    {
        &AIScriptAPI_AI::oInstance,
        &AIScriptAPI_Animation::oInstance,
        &AIScriptAPI_Application::oInstance,
        &AIScriptAPI_Camera::oInstance,
        &AIScriptAPI_Collider::oInstance,
        &AIScriptAPI_Cache::oInstance,
        &AIScriptAPI_Debug::oInstance,
        &AIScriptAPI_Dynamics::oInstance,
        &AIScriptAPI_Group::oInstance,
        &AIScriptAPI_HashTable::oInstance,
        &AIScriptAPI_HUD::oInstance,
        &AIScriptAPI_Input::oInstance,
        &AIScriptAPI_Light::oInstance,
        &AIScriptAPI_Log::oInstance,
        &AIScriptAPI_Math::oInstance,
        &AIScriptAPI_Mesh::oInstance,
        &AIScriptAPI_Microphone::oInstance,
        &AIScriptAPI_Music::oInstance,
        &AIScriptAPI_Navigation::oInstance,
        &AIScriptAPI_Network::oInstance,
        &AIScriptAPI_Object::oInstance,
        &AIScriptAPI_PixelMap::oInstance,
        &AIScriptAPI_Projector::oInstance,
        &AIScriptAPI_Scene::oInstance,
        &AIScriptAPI_Sensor::oInstance,
        &AIScriptAPI_Server::oInstance,
        &AIScriptAPI_Session::oInstance,
        &AIScriptAPI_Sfx::oInstance,
        &AIScriptAPI_Shape::oInstance,
        &AIScriptAPI_Sound::oInstance,
        &AIScriptAPI_String::oInstance,
        &AIScriptAPI_System::oInstance,
        &AIScriptAPI_Table::oInstance,
        &AIScriptAPI_User::oInstance,
        &AIScriptAPI_Video::oInstance,
        &AIScriptAPI_XML::oInstance,
    };
    // The count comes from the array itself, 36 with the present rows, so adding a row needs no
    // change here.
    aPackages.Reserve(uint32_t(std::size(aAll)));
    // Goes from the first row to the last; sorting or filtering here would break the fixed order.
    for (ScriptAPIPackage *p : aAll) RegisterPackage(p);
}

// The instances have static storage and are not owned by this object, so the destructor must not
// delete them; it only clears the list.
AIScriptAPI::~AIScriptAPI( )
{
    aPackages.RemoveAll();
}

}} // namespace Corvane::EngineCore
