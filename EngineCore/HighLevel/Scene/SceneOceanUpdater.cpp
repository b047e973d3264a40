#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"

namespace Corvane { namespace EngineCore {

SceneOceanUpdater::SceneOceanUpdater( )
{
}

SceneOceanUpdater::~SceneOceanUpdater( )
{
}

}} // namespace Corvane::EngineCore
