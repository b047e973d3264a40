// AI models in the Lua state of the AI stack.
#include "EngineCore/HighLevel/AI/AIStack.h"

#include "EngineCore/LowLevel/Core/Log.h"

namespace Corvane { namespace EngineCore {

bool AIStack::RegisterAIModelAPIDependencies( AIModel * ) { return false; }
bool AIStack::RegisterAIModel( AIModel * ) { return false; }
bool AIStack::RunScript( const Script *, AIModel * ) { return false; }
void AIStack::UnregisterAIModel( AIModel * ) { }

void AIStack::UnregisterAllAIModels( )
{
    oRegisteredAIModels.RemoveAll(false);
    oRegisteredGlobalTables.RemoveAll(false);
    Log::Message(1, "Unregistered all AIModels");
}

}} // namespace Corvane::EngineCore
