#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"

namespace Corvane { namespace EngineCore {

GFXParticleSystemUpdater::GFXParticleSystemUpdater( )
{
}

GFXParticleSystemUpdater::~GFXParticleSystemUpdater( )
{
}

}} // namespace Corvane::EngineCore
