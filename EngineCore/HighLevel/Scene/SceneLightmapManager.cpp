#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool SceneLightmapManager::Load( File & )
{
    return true;
}

bool SceneLightmapManager::Save( File &oFile ) const
{
    oFile << kSectionVersion << uint32_t(0);
    return true;
}

}} // namespace Corvane::EngineCore
