#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Application.h"

namespace Corvane { namespace EngineCore {

// Packages join in this order, each as its class lands (cache after collider):
// ai, animation, application, camera, collider, cache, debug, dynamics, group, hashtable, hud,
// input, light, log, math, mesh, microphone, music, navigation, network, object, pixelmap,
// projector, scene, sensor, server, session, sfx, shape, sound, string, system, table, user,
// video, xml.
AIScriptAPI::AIScriptAPI( )
{
    RegisterPackage(&AIScriptAPI_AI::oInstance);
    RegisterPackage(&AIScriptAPI_Application::oInstance);
}

AIScriptAPI::~AIScriptAPI( )
{
    aPackages.RemoveAll();
}

}} // namespace Corvane::EngineCore
