#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool AnimController::RunOneFrame( float, const Object *, bool )
{
    return true;
}

bool AnimController::SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool ) const
{
    return false;
}

bool AnimController::Reinit( )
{
    return true;
}

bool AnimController::Copy( const AnimController * )
{
    return true;
}

bool AnimController::Load( File &oFile, uint8_t )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool AnimController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
