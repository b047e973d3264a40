#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool NAVController::RunOneFramePathFinding( float )
{
    return true;
}

void NAVController::ClearNodeList( )
{
}

bool NAVController::Reinit( )
{
    return true;
}

bool NAVController::Copy( const NAVController * )
{
    return true;
}

bool NAVController::Load( File &oFile, uint8_t )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool NAVController::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
