#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"

namespace Corvane { namespace EngineCore {

bool ObjectCameraAttributes::Load( File &oFile, uint8_t )
{
    return SkipSection(oFile);
}

bool ObjectCameraAttributes::Save( File &oFile ) const
{
    return SaveEmptySection(oFile);
}

bool ObjectCameraAttributes::ComputeBoundingBox( Box & ) const
{
    return false;
}

}} // namespace Corvane::EngineCore
