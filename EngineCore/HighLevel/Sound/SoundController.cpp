#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool SoundController::RunOneFrame( float )
{
    return true;
}

void SoundController::OnObjectUpdate( )
{
}

void SoundController::AutoPauseAllSounds( bool )
{
}

bool SoundController::SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool ) const
{
    return false;
}

bool SoundController::Reinit( )
{
    return true;
}

bool SoundController::Copy( const SoundController * )
{
    return true;
}

bool SoundController::Load( File &oFile, uint8_t )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool SoundController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
