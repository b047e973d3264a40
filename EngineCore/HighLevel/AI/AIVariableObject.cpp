// Object references of AIVariable: stored as (scene ID, object ID), resolved through the current game.
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Corvane { namespace EngineCore {

void AIVariable::SetObjectValue( const Object *p )
{
    SetType(eTypeObject);
    u.oObject.iScene = u.oObject.iObject = 0;               // also when it referenced an object before
    if (p == nullptr) return;
    u.oObject.iScene  = p->GetScene() ? p->GetScene()->GetID() : 0;
    u.oObject.iObject = p->GetID();
}

// Null when the reference is empty, no game runs, the object is gone or marked for deletion.
Object *AIVariable::GetObjectValue( ) const
{
    if (iType != eTypeObject || u.oObject.iObject == 0) return nullptr;
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    if (pGame == nullptr) return nullptr;
    Object *p = pGame->GetObjectA(u.oObject.iObject, u.oObject.iScene);
    return (p && !p->IsToBeDeleted()) ? p : nullptr;
}

void AIVariable::InvalidateObjectReferences( const Object *p )
{
    if (p == nullptr) return;
    InvalidateObjectIDs(p->GetID(), p->GetScene() ? p->GetScene()->GetID() : 0, p->IsRuntime());
}

}} // namespace Corvane::EngineCore
