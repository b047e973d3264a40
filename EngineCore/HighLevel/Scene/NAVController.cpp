#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

bool NAVController::RunOneFramePathFinding( float )
{
    return true;
}

bool NAVController::Reinit( )
{
    return true;
}

bool NAVController::Copy( const NAVController *pSource )
{
    if (pSource == nullptr) return false;
    iCurrentNode    = pSource->iCurrentNode;
    fCurrentSpeed   = pSource->fCurrentSpeed;
    iTargetNode     = pSource->iTargetNode;
    fAcceleration   = pSource->fAcceleration;
    fSpeedLimit     = pSource->fSpeedLimit;
    fMaxWaitTime    = pSource->fMaxWaitTime;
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
