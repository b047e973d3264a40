#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

void DYNController::OnObjectUpdate( )
{
    iPendingChanges |= kPendingTransform;
}

bool DYNController::Reinit( )
{
    return true;
}

bool DYNController::Copy( const DYNController * )
{
    return true;
}

bool DYNController::Load( File &oFile, uint8_t )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool DYNController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
