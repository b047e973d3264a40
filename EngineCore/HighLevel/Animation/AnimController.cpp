#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/File.h"

namespace Corvane { namespace EngineCore {

const AnimController::Level AnimController::oNoLevel;

AnimController::AnimController( )
{
    aLevels[0].fLevel = 1.0f;
}

AnimController::~AnimController( )
{
    if (pAnimBank) pAnimBank->Release();
    pAnimBank = nullptr;
}

void AnimController::SetObjectChannel( const String &sName )
{
    iObjectChannelID = Crc32::Compute(sName.GetLength(), sName.GetBuffer(), 0);
    sObjectChannelName = sName;
}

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
