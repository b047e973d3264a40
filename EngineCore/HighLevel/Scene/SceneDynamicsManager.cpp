#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool SceneDynamicsManager::Load( File &oFile )
{
    uint8_t iIgnored = 0;
    oFile >> iIgnored;
    return true;
}

bool SceneDynamicsManager::Save( File &oFile ) const
{
    oFile << uint8_t(1);
    return true;
}

}} // namespace Corvane::EngineCore
