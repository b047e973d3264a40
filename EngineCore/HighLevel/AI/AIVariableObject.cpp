// Object references of AIVariable, resolved through the current game.
#include "EngineCore/HighLevel/AI/AIVariable.h"

namespace Corvane { namespace EngineCore {

// No game exists in the engine yet: every reference resolves to no object.
Object *AIVariable::GetObjectValue( ) const
{
    return nullptr;
}

}} // namespace Corvane::EngineCore
